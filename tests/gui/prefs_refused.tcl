# prefs_refused.tcl: run inside vorl through VORL_SCRIPTS with a damaged
# preferences file (gui_test.sh PrefsRefusedOnce): the values refused keep
# the earlier ones, the box that lists them comes once the window is up,
# and a script's field of view outside (0, 180) and half-typed numbers are
# refused too; with VORL_TEST_HEADER_REFUSED set, the file was refused whole. Exits 7 when the
# checks pass, else 1; the shell counts the boxes.

rename tk_messageBox test_tk_messageBox
proc tk_messageBox {args} {
    lappend ::window_up_at_box [expr {[winfo exists .main] && [winfo ismapped .main]}]
    test_tk_messageBox {*}$args
}

proc check_once_shown {} {
    if {![info exists ::window_up_at_box]} {
        after 100 check_once_shown
        return
    }
    # A refused header leaves the defaults.
    set fov [expr {[info exists ::env(VORL_TEST_HEADER_REFUSED)] ? 50 : 60}]
    set grid [expr {$fov == 50 ? 0.1 : 0.25}]
    set ok [expr {$::window_up_at_box eq "1" && $::prefs_fov == $fov && $::prefs_grid == $grid &&
                  $::prefs_meshx == 8 && $::prefs_blockx == 3 && $::prefs_col_grid == 0x454545}]
    # Half-typed numbers, which Tcl's link alone takes as 0 or 1.
    foreach {variable value} {prefs_fov 0 prefs_fov "" prefs_fov - prefs_default_crease_angle ""
                              prefs_meshx 2147483648 prefs_meshx -1} {
        set before [set ::$variable]
        if {[catch {set ::$variable $value}] == 0 || [set ::$variable] != $before} {
            puts stderr "FAILED: $variable took '$value'"
            set ok 0
        }
    }
    vorl reset_views
    if {!$ok} {
        puts stderr "FAILED: box at [set ::window_up_at_box], fov $::prefs_fov, grid\
            $::prefs_grid, meshx $::prefs_meshx"
    }
    exit [expr {$ok ? 7 : 1}]
}
after idle check_once_shown
