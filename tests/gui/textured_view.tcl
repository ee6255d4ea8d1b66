# textured_view.tcl: run inside vorl through VORL_SCRIPTS, with
# textured_cube.vorl (a white unit cube at the origin whose object names the
# texture two_colours.gif beside it: left half red, right half green, on
# every face) named on the command line. The perspective view (id 3) must
# show both colours of the texture on the cube, and the front view must too.
# Exits with 7 when every check passed, else 1.
source [file join [file dirname [info script]] view_checks.tcl]

# Lit texels of the texture: one channel clearly above the other two.
proc dominant {colour channel} {
    scan $colour "#%2x%2x%2x" r g b
    set values [list $r $g $b]
    set main [lindex $values $channel]
    set others [lreplace $values $channel $channel]
    expr {$main > 60 && $main > 2 * [lindex $others 0] && $main > 2 * [lindex $others 1]}
}

# Pixels of the view's middle, 60 pixels to each side, with red and with
# green dominant.
proc texture_colours {id} {
    set rows [vorltest_view_rows $id]
    set cx [expr {[llength [lindex $rows 0]] / 2}]
    set cy [expr {[llength $rows] / 2}]
    set red 0
    set green 0
    for {set y [expr {$cy - 60}]} {$y <= $cy + 60} {incr y} {
        set row [lindex $rows $y]
        for {set x [expr {$cx - 60}]} {$x <= $cx + 60} {incr x} {
            set colour [lindex $row $x]
            if {[dominant $colour 0]} { incr red }
            if {[dominant $colour 1]} { incr green }
        }
    }
    list $red $green
}

proc run_checks {} {
    vorl clear_selection
    foreach id {3 0} name {perspective front} {
        lassign [texture_colours $id] red green
        check "$name view: red texels on the cube ($red pixels)" [expr {$red > 200}]
        check "$name view: green texels on the cube ($green pixels)" [expr {$green > 200}]
    }
    exit [expr {$::failures == 0 ? 7 : 1}]
}

after idle [list after_views_mapped run_checks]
