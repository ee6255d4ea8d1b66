# four_views.tcl: run inside vorl through VORL_SCRIPTS, with red_cube.vorl
# (a red unit cube centred on the origin) named on the command line. Reads
# back the pixels of the four views (front 0, top 1, right 2, 3D 3: ids and
# places of vorlview.tcl, scale 100) and checks the cube, the
# grid, the axis lines, the corner guide and the selection where they must
# be. Exits with 7 when every check passed, else 1. With VORL_TEST_SHOT set,
# also writes the four views as one PNG picture to that file.

source [file join [file dirname [info script]] view_checks.tcl]

proc rgb {colour} {
    scan $colour "#%2x%2x%2x" r g b
    list $r $g $b
}
proc hex {value} {
    format "#%06x" $value
}
proc near {colour wanted {tolerance 3}} {
    foreach a [rgb $colour] b [rgb $wanted] {
        if {abs($a - $b) > $tolerance} { return 0 }
    }
    return 1
}
# Pixels of the colour inside the box x0..x1, y0..y1 (inclusive).
proc count_in {rows wanted x0 y0 x1 y1 {tolerance 3}} {
    set n 0
    for {set y $y0} {$y <= $y1} {incr y} {
        set row [lindex $rows $y]
        for {set x $x0} {$x <= $x1} {incr x} {
            if {[near [lindex $row $x] $wanted $tolerance]} { incr n }
        }
    }
    return $n
}
# A lit surface of the red material: red clearly above green and blue.
proc reddish {colour} {
    lassign [rgb $colour] r g b
    expr {$r > 60 && $r > 2 * $g && $r > 2 * $b}
}

proc check_views {} {
    # A loaded model comes in selected.
    vorl clear_selection
    set background [hex $::prefs_col_background]
    set grid [hex $::prefs_col_grid]
    set axis [hex $::prefs_col_axis]
    set selected [hex $::prefs_col_selvert]
    foreach id {0 1 2} name {front top right} {
        set rows [vorltest_view_rows $id]
        set width [llength [lindex $rows 0]]
        set height [llength $rows]
        check "$name view: at least 200 x 200 pixels, not $width x $height" \
            [expr {$width >= 200 && $height >= 200}]
        # The world origin is at the centre, 100 pixels to the unit: the
        # cube spans 50 pixels to every side of it.
        set cx [expr {$width / 2}]
        set cy [expr {$height / 2}]
        foreach {dx dy} {0 0 -45 -45 45 45 -45 45} {
            set x [expr {$cx + $dx}]
            set y [expr {$cy + $dy}]
            check "$name view: cube at ($x, $y), not [lindex $rows $y $x]" \
                [reddish [lindex $rows $y $x]]
        }
        foreach {dx dy} {-60 0 60 0 0 -60 0 60} {
            set x [expr {$cx + $dx}]
            set y [expr {$cy + $dy}]
            check "$name view: no cube at ($x, $y)" [expr {![reddish [lindex $rows $y $x]]}]
        }
        # The origin's axis lines and the grid outside the cube.
        check "$name view: vertical axis line above the cube" \
            [expr {[count_in $rows $axis [expr {$cx - 2}] 20 [expr {$cx + 2}] 20] >= 2}]
        check "$name view: horizontal axis line left of the cube" \
            [expr {[count_in $rows $axis 20 [expr {$cy - 2}] 20 [expr {$cy + 2}]] >= 2}]
        set right [expr {$width - 1}]
        check "$name view: grid lines" [expr {[count_in $rows $grid 0 0 $right 40] > 100}]
        check "$name view: background between grid lines" \
            [expr {[count_in $rows $background 0 0 $right 40] > 100}]
        # The corner guide: two 22-pixel lines in the axis colours.
        set guide 0
        set bottom [expr {$height - 1}]
        foreach colour [list $::prefs_col_xaxis $::prefs_col_yaxis $::prefs_col_zaxis] {
            if {[count_in $rows [hex $colour] 0 [expr {$height - 40}] 45 $bottom 20] >= 15} {
                incr guide
            }
        }
        check "$name view: corner guide with two axes ($guide)" [expr {$guide >= 2}]
        check "$name view: nothing drawn as selected" \
            [expr {[count_in $rows $selected 0 0 $right $bottom 10] == 0}]
    }
    set rows [vorltest_view_rows 3]
    set cx [expr {[llength [lindex $rows 0]] / 2}]
    set cy [expr {[llength $rows] / 2}]
    # Beside the middle, where the cursor and the axis tripod cross the cube.
    foreach {dx dy} {-25 -25 25 25} {
        set x [expr {$cx + $dx}]
        set y [expr {$cy + $dy}]
        check "3D view: cube at ($x, $y), not [lindex $rows $y $x]" [reddish [lindex $rows $y $x]]
    }
    check "3D view: background in the corner" \
        [near [lindex $rows 5 [expr {2 * $cx - 5}]] [hex $::prefs_col_3dbackground]]

    vorl select_all
    foreach id {0 1 2 3} {
        set rows [vorltest_view_rows $id]
        set right [expr {[llength [lindex $rows 0]] - 1}]
        set bottom [expr {[llength $rows] - 1}]
        check "view $id: selection drawn" \
            [expr {[count_in $rows $selected 0 0 $right $bottom 10] > 50}]
    }
}

# The views in their places of vorlview.tcl: front and top above, right
# and 3D below.
proc write_picture {file} {
    set picture [image create photo]
    set y 0
    foreach pair {{0 1} {2 3}} {
        set x 0
        set tallest 0
        foreach id $pair {
            set rows [vorltest_view_rows $id]
            $picture put $rows -to $x $y
            incr x [llength [lindex $rows 0]]
            set tallest [expr {max($tallest, [llength $rows])}]
        }
        incr y $tallest
    }
    $picture write $file -format png
}

proc run_checks {} {
    if {[info exists ::env(VORL_TEST_SHOT)]} {
        vorl select_all
        # The 3D view from above and to the side.
        vorl entity_set_value [vorl view_get_camera 3] rotation "25 -35 0"
        write_picture $::env(VORL_TEST_SHOT)
        exit 7
    }
    check_views
    exit [expr {$::failures == 0 ? 7 : 1}]
}

after idle [list after_views_mapped run_checks]
