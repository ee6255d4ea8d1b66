# xor_overlay.tcl: run inside vorl through VORL_SCRIPTS, with red_cube.vorl
# named on the command line. Draws the XOR feedback shapes of the mouse code
# (rubber band, model line, crosses) and checks each in the windows' own
# pixels as the X server holds them, not in a GL buffer: the shape
# shows where it was drawn, nothing else changed, and drawing it again gives
# back the scene exactly. Exits with 7 when every check passed, else 1.

set prefs_fit_view_after_load 0
load $env(VORL_TEST_XOR_EXT) Vorltestxor

set failures 0
proc check {what ok} {
    if {!$ok} {
        puts stderr "FAILED: $what"
        incr ::failures
    }
}

set view_names {front top right 3d}
proc widget {id} {
    return .main.views.[lindex $::view_names $id]
}

# The window's pixels as the X server holds them (what xwd would read): a
# dict of width, height and data, RGB bytes, rows from the top.
proc window_image {id} {
    update
    vorltest_window_pixels [widget $id]
}

# The pixels (x y) where two images of one window differ.
proc changed_pixels {a b} {
    set width [dict get $a width]
    set bpl [expr {3 * $width}]
    set da [dict get $a data]
    set db [dict get $b data]
    set changed {}
    for {set y 0} {$y < [dict get $a height]} {incr y} {
        set first [expr {$y * $bpl}]
        set last [expr {$first + $bpl - 1}]
        set ra [string range $da $first $last]
        set rb [string range $db $first $last]
        if {$ra eq $rb} continue
        for {set x 0} {$x < $width} {incr x} {
            set i [expr {3 * $x}]
            if {[string range $ra $i $i+2] ne [string range $rb $i $i+2]} {
                lappend changed [list $x $y]
            }
        }
    }
    return $changed
}

proc scene_images {} {
    set images {}
    foreach id {0 1 2 3} { lappend images [window_image $id] }
    return $images
}

# Every changed pixel passes the test "inside x y" (a proc of two words);
# at least least of them changed; the other views are as in scene.
proc check_shape {what id scene inside least} {
    set changed [changed_pixels [lindex $scene $id] [window_image $id]]
    set outside 0
    foreach xy $changed {
        if {![{*}$inside {*}$xy]} { incr outside }
    }
    check "$what: [llength $changed] pixels changed in view $id, wanted $least or more" \
        [expr {[llength $changed] >= $least}]
    check "$what: $outside pixels changed away from the shape in view $id" \
        [expr {$outside == 0}]
}

proc check_views_as {what scene {ids {0 1 2 3}}} {
    foreach id $ids {
        set now [window_image $id]
        check "$what: view $id differs from the scene in\
            [llength [changed_pixels [lindex $scene $id] $now]] pixels" \
            [expr {[dict get $now data] eq [dict get [lindex $scene $id] data]}]
    }
}

# Near the outline of the rectangle x0..x1, y0..y1.
proc on_rect {x0 y0 x1 y1 x y} {
    expr {$x >= $x0 - 1 && $x <= $x1 + 1 && $y >= $y0 - 1 && $y <= $y1 + 1 &&
          ($x <= $x0 + 1 || $x >= $x1 - 1 || $y <= $y0 + 1 || $y >= $y1 - 1)}
}
# Within 2 pixels of the segment (x0, y0)-(x1, y1).
proc on_segment {x0 y0 x1 y1 x y} {
    set dx [expr {$x1 - $x0}]
    set dy [expr {$y1 - $y0}]
    set t [expr {(($x - $x0) * $dx + ($y - $y0) * $dy) / double($dx * $dx + $dy * $dy)}]
    set t [expr {min(1.0, max(0.0, $t))}]
    expr {hypot($x0 + $t * $dx - $x, $y0 + $t * $dy - $y) <= 2.0}
}
# On the arms of a cross of arm length a at (cx, cy).
proc on_cross {cx cy a x y} {
    set dx [expr {abs($x - $cx)}]
    set dy [expr {abs($y - $cy)}]
    expr {($dx <= $a + 1 && $dy <= 1) || ($dy <= $a + 1 && $dx <= 1)}
}
proc anywhere {x y} { return 1 }

proc run_checks {} {
    vorl clear_selection
    vorl redraw_all
    set scene [scene_images]
    set w [dict get [lindex $scene 0] width]
    set h [dict get [lindex $scene 0] height]
    set cx [expr {$w / 2}]
    set cy [expr {$h / 2}]

    # The rubber band of a rectangle pick, solid and dashed.
    vorltest_xor rect 0 40 30 120 80
    check_shape "rubber band" 0 $scene {on_rect 40 30 160 110} 300
    check_views_as "rubber band elsewhere" $scene {1 2 3}
    vorltest_xor rect 0 40 30 120 80
    check_views_as "rubber band drawn twice" $scene
    vorltest_xor rect 0 160 110 -120 -80 stipple
    check_shape "dashed rubber band" 0 $scene {on_rect 40 30 160 110} 100
    vorltest_xor rect 0 160 110 -120 -80 stipple
    check_views_as "dashed rubber band drawn twice" $scene

    # A model line, in every view at once: front x y, top x -z, right -z y
    # (scale 100, origin at the centre).
    vorltest_xor line3d -1 -0.5 0.25 1 0.5 0.25
    check_shape "model line, front" 0 $scene \
        [list on_segment [expr {$cx - 100}] [expr {$cy + 50}] [expr {$cx + 100}] [expr {$cy - 50}]] 150
    check_shape "model line, top" 1 $scene \
        [list on_segment [expr {$cx - 100}] [expr {$cy + 25}] [expr {$cx + 100}] [expr {$cy + 25}]] 150
    check_shape "model line, right" 2 $scene \
        [list on_segment [expr {$cx - 25}] [expr {$cy + 50}] [expr {$cx - 25}] [expr {$cy - 50}]] 80
    check_shape "model line, perspective" 3 $scene anywhere 20
    set line [scene_images]

    # A second shape over the first: erasing it leaves the first.
    vorltest_xor rect 0 20 20 50 50
    vorltest_xor rect 0 20 20 50 50
    check_views_as "model line after a rubber band came and went" $line
    vorltest_xor line3d -1 -0.5 0.25 1 0.5 0.25
    check_views_as "model line drawn twice" $scene

    vorltest_xor line3d -1 0 0 1 0 0 stipple
    check_shape "dashed model line" 0 $scene \
        [list on_segment [expr {$cx - 100}] $cy [expr {$cx + 100}] $cy] 60
    vorltest_xor line3d -1 0 0 1 0 0 stipple
    check_views_as "dashed model line drawn twice" $scene

    # Crosses in the axis views only.
    vorltest_xor cross 0.5 0.5 0.5 12
    check_shape "cross, front" 0 $scene [list on_cross [expr {$cx + 50}] [expr {$cy - 50}] 12] 30
    check_shape "cross, top" 1 $scene [list on_cross [expr {$cx + 50}] [expr {$cy + 50}] 12] 30
    check_shape "cross, right" 2 $scene [list on_cross [expr {$cx - 50}] [expr {$cy - 50}] 12] 30
    check_views_as "cross, perspective" $scene {3}
    vorltest_xor cross 0.5 0.5 0.5 12
    check_views_as "cross drawn twice" $scene

    vorl set_3d_cursor 0.25 0 0
    vorl redraw_all
    set scene [scene_images]
    vorltest_xor cursor
    check_shape "cursor cross" 0 $scene [list on_cross [expr {$cx + 25}] $cy 12] 30
    vorltest_xor cursor
    check_views_as "cursor cross drawn twice" $scene

    # A redraw takes the marks away: the next call draws again.
    vorltest_xor rect 0 40 30 120 80
    vorl redraw_all
    check_views_as "rubber band after a redraw" $scene
    vorltest_xor rect 0 40 30 120 80
    check_shape "rubber band drawn after a redraw" 0 $scene {on_rect 40 30 160 110} 300
    vorltest_xor rect 0 40 30 120 80
    check_views_as "rubber band erased after a redraw" $scene

    exit [expr {$::failures == 0 ? 7 : 1}]
}

proc when_mapped {tries} {
    update
    set ready 1
    foreach name $::view_names {
        set w .main.views.$name
        if {![winfo exists $w] || ![winfo ismapped $w] || [winfo width $w] < 200} {
            set ready 0
        }
    }
    if {$ready || $tries <= 0} {
        if {[catch run_checks message]} {
            puts stderr "FAILED: $message"
            exit 1
        }
    } else {
        after 100 [list when_mapped [expr {$tries - 1}]]
    }
}
after idle [list when_mapped 200]
