# subdivision_view.tcl: run inside vorl through VORL_SCRIPTS, with
# red_cube.vorl (a unit cube "redcube" centred on the origin) on the command
# line. At level 2, with the 3D preview of subdivisions on, the perspective
# view (id 3) shows the rounded refined surface: near the corners of the
# cube's outline the background shows where the cage covers them at level 0,
# and the middle shows the cube at both levels. With the preview off, the
# cage is drawn at level 2 too. With VORL_TEST_SHOT set, also writes the
# view at level 2 as a PNG picture to that file.
# Exits with 7 when every check passed, else 1.

source [file join [file dirname [info script]] mouse_helpers.tcl]
load $env(VORL_TEST_PIXELS_EXT) Vorltestpixels

# A reddish pixel with reddish pixels two rows above and below it: part of
# a surface, not of a thin line such as the red axis that leaves the cube.
proc solid_red {rows x y} {
    expr {[reddish [lindex $rows $y $x]] && [reddish [lindex $rows [expr {$y - 2}] $x]] &&
        [reddish [lindex $rows [expr {$y + 2}] $x]]}
}

# The box x0 y0 x1 y1 around the solid reddish pixels that join (side by
# side) one of four seeds a few pixels off the view's middle: the cube,
# which the axis lines cut into parts, without the red axis and its label
# beside it.
proc cube_box {rows} {
    set cx [expr {[llength [lindex $rows 0]] / 2}]
    set cy [expr {[llength $rows] / 2}]
    set todo {}
    foreach {dx dy} {-8 -8 8 -8 -8 8 8 8} {
        lappend todo [expr {$cx + $dx}] [expr {$cy + $dy}]
    }
    set box {100000 100000 -1 -1}
    array set seen {}
    while {[llength $todo]} {
        set todo [lassign $todo x y]
        if {[info exists seen($x,$y)] || ![solid_red $rows $x $y]} continue
        set seen($x,$y) 1
        lassign $box x0 y0 x1 y1
        set box [list [expr {min($x0, $x)}] [expr {min($y0, $y)}] \
            [expr {max($x1, $x)}] [expr {max($y1, $y)}]]
        lappend todo [expr {$x - 1}] $y [expr {$x + 1}] $y $x [expr {$y - 1}] $x [expr {$y + 1}]
    }
    return $box
}

# For each corner of the box, the reddish pixel nearest to it, moved a fifth
# of the way towards the box's centre: inside the cage's outline with a
# margin, and outside the refined surface, whose outline meets the
# diagonals at about two thirds of the way out to the cage's corners.
proc corner_probes {rows box} {
    lassign $box x0 y0 x1 y1
    set cx [expr {($x0 + $x1) / 2.0}]
    set cy [expr {($y0 + $y1) / 2.0}]
    set probes {}
    foreach {kx ky} [list $x0 $y0 $x1 $y0 $x0 $y1 $x1 $y1] {
        set best {}
        set nearest 1e9
        for {set y $y0} {$y <= $y1} {incr y} {
            set row [lindex $rows $y]
            for {set x $x0} {$x <= $x1} {incr x} {
                set d [expr {hypot($x - $kx, $y - $ky)}]
                if {$d < $nearest && [reddish [lindex $row $x]]} {
                    set nearest $d
                    set best [list $x $y]
                }
            }
        }
        lassign $best x y
        lappend probes [expr {round($x + 0.2 * ($cx - $x))}] \
            [expr {round($y + 0.2 * ($cy - $y))}]
    }
    return $probes
}

# Pixels a fifth of the box's half-size off its centre, diagonally (the
# cursor and the axis tripod cross the middle itself).
proc middle_probes {box} {
    lassign $box x0 y0 x1 y1
    set cx [expr {($x0 + $x1) / 2}]
    set cy [expr {($y0 + $y1) / 2}]
    set dx [expr {max(3, ($x1 - $x0) / 10)}]
    set dy [expr {max(3, ($y1 - $y0) / 10)}]
    list [expr {$cx - $dx}] [expr {$cy - $dy}] [expr {$cx + $dx}] [expr {$cy + $dy}] \
        [expr {$cx - $dx}] [expr {$cy + $dy}] [expr {$cx + $dx}] [expr {$cy - $dy}]
}

# Checks that the pixels at the probes are reddish (want 1) or not (0).
proc check_probes {what probes want} {
    set rows [vorltest_view_rows 3]
    foreach {x y} $probes {
        set colour [lindex $rows $y $x]
        check "$what: ($x, $y) is $colour" {[reddish $colour] == $want}
    }
}

proc run_checks {} {
    set cube [named redcube]
    vorl clear_selection
    set ::prefs_preview_subdivisions_3d 1
    set rows [vorltest_view_rows 3]
    set box [cube_box $rows]
    lassign $box x0 y0 x1 y1
    check "the cube is in the 3D view ($box)" {$x1 - $x0 >= 40 && $y1 - $y0 >= 40}
    if {$x1 - $x0 < 40 || $y1 - $y0 < 40} return
    set corners [corner_probes $rows $box]
    set middle [middle_probes $box]
    check_probes "level 0: the cage near its corners" $corners 1

    vorl object_set_subdivision_level $cube 2
    check "level 2 is taken: [vorl object_get_subdivision_level $cube]" {
        [vorl object_get_subdivision_level $cube] == 2}
    check_probes "level 2: background near the cage's corners" $corners 0
    check_probes "level 2: the surface in the middle" $middle 1
    if {[info exists ::env(VORL_TEST_SHOT)]} {
        set picture [image create photo]
        $picture put [vorltest_view_rows 3]
        $picture write $::env(VORL_TEST_SHOT) -format png
    }

    set ::prefs_preview_subdivisions_3d 0
    check_probes "level 2 without the preview: the cage" $corners 1
    set ::prefs_preview_subdivisions_3d 1
    vorl object_set_subdivision_level $cube 0
    check_probes "back at level 0: the cage" $corners 1
    check_probes "back at level 0: the middle" $middle 1
}

after idle {run_when_mapped run_checks}
