# panes_filled.tcl: run inside vorl through VORL_SCRIPTS, with the
# xor_command test extension (VORL_TEST_XOR_EXT) and, when VORL_TEST_MODEL
# is set, red_cube.vorl on the command line. What the X server shows once
# the program has started and been left alone: every view painted over its
# whole pane (the widgets are made small and grow to their panes, and a
# frame drawn at the small size shows in a corner with the rest unpainted),
# and the cube in each view when it was loaded; after the window is
# resized, every view at once as a redraw of it would be. Nothing here
# draws a view before its check: only the program does. Exits with 7 when
# every check passed, else 1.

source [file join [file dirname [info script]] mouse_helpers.tcl]
load $env(VORL_TEST_XOR_EXT) Vorltestxor

# The byte triple of the pixel (x, y) of a window image.
proc pixel_at {image x y} {
    set i [expr {3 * ($y * [dict get $image width] + $x)}]
    binary scan [string range [dict get $image data] $i [expr {$i + 2}]] cu3 rgb
    return $rgb
}

# Of the pixels on a grid 8 apart over the window: how many show no frame
# (black, or the colour of the window's own background) and how many are
# the cube's red.
proc survey {id} {
    set image [window_image $id]
    lassign [winfo rgb . [. cget -background]] r g b
    set background [list [expr {$r >> 8}] [expr {$g >> 8}] [expr {$b >> 8}]]
    set unpainted 0
    set red 0
    set samples 0
    for {set y 0} {$y < [dict get $image height]} {incr y 8} {
        for {set x 0} {$x < [dict get $image width]} {incr x 8} {
            set rgb [pixel_at $image $x $y]
            incr samples
            if {$rgb eq {0 0 0} || $rgb eq $background} {
                incr unpainted
            }
            lassign $rgb r g b
            if {$r > 60 && $r > 2 * $g && $r > 2 * $b} {
                incr red
            }
        }
    }
    list $samples $unpainted $red
}

proc check_after_start {} {
    # The start-up's frames come at idle time, which window_image lets
    # come too; no input and no redraw asked for meanwhile.
    after 500 {set ::settled 1}
    vwait ::settled
    foreach id {0 1 2 3} {
        set w [widget $id]
        lassign [survey $id] samples unpainted red
        check "view $id ([winfo width $w] x [winfo height $w]) is painted over its\
            whole pane: $unpainted of $samples samples unpainted" {$unpainted == 0}
        if {[info exists ::env(VORL_TEST_MODEL)]} {
            check "view $id shows the cube: $red red samples" {$red > 0}
        }
    }
}

# The window made smaller, then larger: each view shows at once the frame
# a redraw of it at its new size gives.
# The two sizes are fractions of the screen, so that the window stays on
# screens of any size.
proc check_after_resizes {} {
    set width [winfo screenwidth .main]
    set height [winfo screenheight .main]
    foreach eighths {5 7} {
        set geometry [expr {$width * $eighths / 8}]x[expr {$height * $eighths / 8}]
        wm geometry .main $geometry
        after 300 {set ::settled 1}
        vwait ::settled
        set shown {}
        foreach id {0 1 2 3} {
            lappend shown [window_image $id]
        }
        vorl redraw_all
        foreach id {0 1 2 3} {
            set changed [llength [changed_pixels [lindex $shown $id] [window_image $id]]]
            check "at $geometry view $id shows its frame at its new size:\
                $changed pixels differ from a redraw" {$changed == 0}
        }
    }
}

after idle {run_when_mapped {check_after_start; check_after_resizes}}
