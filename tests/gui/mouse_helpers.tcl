# mouse_helpers.tcl: sourced by the mouse test scripts, which run inside vorl
# through VORL_SCRIPTS with red_cube.vorl (a unit cube "redcube" centred on
# the origin) on the command line. The pointer is driven with real X events
# sent to the views' Togl widgets; the scene is read back through vorl
# queries and saved files. Failures go to standard error and are counted.

set prefs_fit_view_after_load 0
set failures 0

# Evaluates the condition in the caller.
proc check {what condition} {
    if {![uplevel 1 [list expr $condition]]} {
        puts stderr "FAILED: $what"
        incr ::failures
    }
}

proc near {a b {tolerance 0.0101}} {
    expr {abs($a - $b) <= $tolerance}
}

# Each pair of the two lists within tolerance.
proc all_near {as bs {tolerance 0.0101}} {
    if {[llength $as] != [llength $bs]} { return 0 }
    foreach a $as b $bs {
        if {![near $a $b $tolerance]} { return 0 }
    }
    return 1
}

# --- the views of vorlview.tcl: 100 pixels to the unit, the origin at the
# centre ---

source [file join [file dirname [info script]] window_images.tcl]

proc centre_of {id} {
    set w [widget $id]
    list [expr {[winfo width $w] / 2}] [expr {[winfo height $w] / 2}]
}

# --- the pointer: X events on a view's widget ---

# The X state word of qualifier names (shift, control, alt) and held buttons.
proc state_word {qualifiers {buttons {}}} {
    set state 0
    foreach q $qualifiers {
        set state [expr {$state | [dict get {shift 1 control 4 alt 8} $q]}]
    }
    foreach b $buttons {
        set state [expr {$state | (128 << $b)}]
    }
    return $state
}

# held: the buttons already down.
proc press {id button x y {qualifiers {}} {held {}}} {
    event generate [widget $id] <ButtonPress-$button> -x $x -y $y \
        -state [state_word $qualifiers $held]
    update
}
proc motion {id x y {button {}} {qualifiers {}}} {
    event generate [widget $id] <Motion> -x $x -y $y -state [state_word $qualifiers $button]
    update
}
proc release {id button x y {qualifiers {}} {held {}}} {
    event generate [widget $id] <ButtonRelease-$button> -x $x -y $y \
        -state [state_word $qualifiers [concat $held $button]]
    update
}
proc click {id button x y {qualifiers {}}} {
    press $id $button $x $y $qualifiers
    release $id $button $x $y $qualifiers
}
# A press, motions in steps of at most 8 pixels and the release.
proc drag {id button x0 y0 x1 y1 {qualifiers {}}} {
    press $id $button $x0 $y0 $qualifiers
    set steps [expr {max(1, (max(abs($x1 - $x0), abs($y1 - $y0)) + 7) / 8)}]
    for {set i 1} {$i <= $steps} {incr i} {
        motion $id [expr {$x0 + ($x1 - $x0) * $i / $steps}] \
            [expr {$y0 + ($y1 - $y0) * $i / $steps}] $button $qualifiers
    }
    release $id $button $x1 $y1 $qualifiers
}

# --- the scene ---

# The scene as the native writer saves it.
proc digest {} {
    set path [file join $::env(HOME) digest.vorl]
    vorl save_vorl $path
    set f [open $path]
    set text [read $f]
    close $f
    file delete $path
    return $text
}

proc children_of_world {} {
    string trim [vorl object_get_children [vorl get_world]]
}
proc named {name} {
    foreach h [children_of_world] {
        if {[vorl object_get_name $h] eq $name} { return $h }
    }
    error "no object $name"
}
proc selected_names {} {
    lsort [lmap h [string trim [vorl get_selected_objects]] {vorl object_get_name $h}]
}
# max x y z, min x y z
proc bound {h} {
    string trim [vorl object_find_bound $h]
}
proc undo_label {} {
    .main.mbar.edit entrycget 0 -label
}

# The vertex positions of the named object in a saved file, as the writer
# keeps them (relative to the object's loc) plus its loc.
proc saved_vertices {name} {
    set lines [split [digest] "\n"]
    set at [lsearch -exact $lines "name \"$name\""]
    set loc {0 0 0}
    set vertices {}
    for {set i $at} {$i < [llength $lines]} {incr i} {
        set line [lindex $lines $i]
        if {[lindex $line 0] eq "loc"} {
            set loc [lrange $line 1 3]
        } elseif {[lindex $line 0] eq "numvert"} {
            for {set k 1} {$k <= [lindex $line 1]} {incr k} {
                lappend vertices [lmap c [lindex $lines [expr {$i + $k}]] l $loc {expr {$c + $l}}]
            }
            break
        }
    }
    return $vertices
}

# --- pixels (the view_pixels and xor_command test extensions) ---

# A lit surface of the red material: red clearly above green and blue.
proc reddish {colour} {
    scan $colour "#%2x%2x%2x" r g b
    expr {$r > 60 && $r > 2 * $g && $r > 2 * $b}
}
# The first and last reddish pixel of a row of the view as drawn now.
proc red_span {id y} {
    set row [lindex [vorltest_view_rows $id] $y]
    set first -1
    set last -1
    set x 0
    foreach colour $row {
        if {[reddish $colour]} {
            if {$first < 0} { set first $x }
            set last $x
        }
        incr x
    }
    list $first $last
}

# Tries of 100 ms while waiting for the window: 20 seconds on an idle
# machine, stretched by the build's time scale (VORL_TEST_TIME_SCALE).
proc waiting_tries {} {
    set scale 1
    if {[info exists ::env(VORL_TEST_TIME_SCALE)]} {
        set scale $::env(VORL_TEST_TIME_SCALE)
    }
    return [expr {200 * $scale}]
}

# Runs the checks once the four views are mapped at their full size, then
# exits with 7 when every check passed, else 1.
proc run_when_mapped {script {tries ""}} {
    if {$tries eq ""} {
        set tries [waiting_tries]
    }
    update
    set ready 1
    foreach id {0 1 2 3} {
        set w [widget $id]
        if {![winfo exists $w] || ![winfo ismapped $w] || [winfo width $w] < 200} {
            set ready 0
        }
    }
    if {!$ready && $tries > 0} {
        after 100 [list run_when_mapped $script [expr {$tries - 1}]]
        return
    }
    if {[catch {uplevel #0 $script} message]} {
        puts stderr "FAILED: $message\n$::errorInfo"
        exit 1
    }
    exit [expr {$::failures == 0 ? 7 : 1}]
}
