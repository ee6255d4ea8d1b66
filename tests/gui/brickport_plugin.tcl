# brickport_plugin.tcl: run inside vorl through VORL_SCRIPTS with the staged
# plug-ins. Checks that the brickport plug-in registered its importer and
# its preferences, and that its options dialog and progress window work
# with Tk's own widgets, then exits with 7 when every check passed, else 1
# (failures on standard error).

set ::failed {}

proc check {what ok} {
    if {!$ok} {
        lappend ::failed $what
    }
}

proc run_checks {} {
    set rows [vorl get_importer_info]
    check "the importer row ($rows)" [string match \
        "*\n.brk .dat .mpd\t\tbrickport Model File (Lego)\t\tplugin, version 1.1, by *" $rows]
    check "the preferences" [expr {[info exists ::prefs_brickport_settings] &&
        [info exists ::prefs_brickport_base_path]}]

    set ::prefs_brickport_settings ""
    after 100 {
        .brk_settings.c1 invoke
        .brk_settings.e_base_path insert 0 /parts
        .brk_settings.buttons.ok invoke
    }
    set answer [brk_settings]
    check "OK answers 1 ($answer)" [expr {$answer eq "1"}]
    check "the option string ($::prefs_brickport_settings)" \
        [expr {$::prefs_brickport_settings eq "0100000000000000000000"}]
    check "the part library ($::prefs_brickport_base_path)" \
        [expr {$::prefs_brickport_base_path eq "/parts"}]
    after 100 {.brk_settings.buttons.cancel invoke}
    set answer [brk_settings]
    check "Cancel answers 0 ($answer)" [expr {$answer eq "0"}]

    # the progress window as the import drives it
    brk_abort_start
    check "the progress window" [winfo exists .brickport_abort.status]
    .brickport_abort.status configure -width 20
    centre_window_on_screen .brickport_abort
    .brickport_abort.status configure -text "Loading :  50"
    check "not stopped" [expr {[brk_abort_test] eq "0"}]
    after 0 {.brickport_abort.stop invoke}
    check "the stop button stops" [expr {[brk_abort_test] eq "1"}]
    brk_abort_end
    check "the progress window goes" [expr {![winfo exists .brickport_abort]}]

    foreach failure $::failed {
        puts stderr "FAILED: $failure"
    }
    exit [expr {[llength $::failed] == 0 ? 7 : 1}]
}

# A script error ends the run at once instead of at the time limit.
after idle {
    if {[catch run_checks message]} {
        puts stderr "FAILED: $message"
        exit 1
    }
}
