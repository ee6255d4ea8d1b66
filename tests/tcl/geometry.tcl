# geometry.tcl: scene helpers shared by transform.test and snap.test (after
# stubs.tcl): fresh fixture scenes, picks per select mode, round trips
# through undo and redo, and positions read back from the scene digest.

testConstraint digest [expr {[testConstraint vorltest] && ![catch {vorltest digest}]}]

# Every fixture scene (a cube, two cubes, a grid, groups three deep, a chain,
# a cube with two child cubes, a light), nothing selected, group mode, undo
# on with no steps; prepare runs before anything is selected.
proc fresh_scene {{prepare {}} {scene all}} {
    vorltest undo_levels 50
    vorltest reset
    vorltest fixture $scene
    uplevel #0 $prepare
    stub_reset
}

# Switches to the select mode and picks what the named objects stand for in
# it, in the order named (no names: select_all).
proc select_in {mode names} {
    vorl set_select_mode $mode
    if {![llength $names]} {
        vorl select_all
        return
    }
    set add 0
    foreach name $names {
        vorltest pick $add 0 [vorltest find $name]
        set add 1
    }
}

# A number to four decimals, without trailing zeros ("-0" is "0").
proc round4 {number} {
    set text [format %.4f $number]
    regsub {\.?0+$} $text {} text
    expr {$text eq "-0" ? 0 : $text}
}

# The text (a digest, a list of points) with every number rounded to four
# decimals, so that scenes that went through rotations compare equal when
# they agree that far.
proc rounded {text} {
    set out ""
    set start 0
    foreach range [regexp -all -inline -indices {[-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?} $text] {
        lassign $range from to
        append out [string range $text $start [expr {$from - 1}]] \
            [round4 [string range $text $from $to]]
        set start [expr {$to + 1}]
    }
    append out [string range $text $start end]
}

# Whether the command changed the scene, whether undo gave back the scene
# before it, and whether redo gave back the scene after it; with tolerant
# set, compared to four decimals.
proc round_trip {command {tolerant 0}} {
    set digests {}
    foreach step [list {} $command undo redo] {
        if {[llength $step]} {
            vorl {*}$step
        }
        set digest [vorltest digest]
        lappend digests [expr {$tolerant ? [rounded $digest] : $digest}]
    }
    lassign $digests before after undone redone
    list [expr {$after ne $before}] [expr {$undone eq $before}] [expr {$redone eq $after}]
}

# For each select mode: a fresh scene, prepare, the mode's pick, then
# round_trip of the command. rows: {mode names} pairs.
proc round_trips {command rows {tolerant 0} {prepare {}}} {
    lmap row $rows {
        lassign $row mode names
        fresh_scene $prepare
        select_in $mode $names
        round_trip $command $tolerant
    }
}

# The digest after the command with undo on and with undo off must agree,
# and with undo off nothing is left to undo. Results: 1 when both hold.
proc same_without_undo {command row {prepare {}}} {
    lassign $row mode names
    set after {}
    foreach levels {50 0} {
        fresh_scene $prepare
        select_in $mode $names
        vorltest undo_levels $levels
        vorl {*}$command
        lappend after [vorltest digest]
    }
    vorltest undo_levels 50
    vorl undo
    expr {[lindex $after 0] eq [lindex $after 1] && [lindex [messages] end] eq "nothing to undo."}
}

# The lines the status line was sent, oldest first.
proc messages {} {
    lmap call [stub_calls display_message] {lindex $call 1}
}

# Undo steps pushed since the last stub_reset (each push names the newest
# step to the scripts).
proc pushed {} {
    lmap call [stub_calls set_undo_string] {lindex $call 1}
}

# The digest without the selection: only the geometry and the tree.
proc geometry {} {
    regsub -all { selected [0-9]+} [join [lrange [split [vorltest digest] \n] 1 end] \n] {}
}

# The digest lines of the named object's own vertices, as {x y z} points.
proc vertices_of {name} {
    set points {}
    set depth -1
    foreach line [split [vorltest digest] \n] {
        if {[regexp {^( *)object "([^"]*)"} $line -> indent object]} {
            set depth [expr {$object eq $name ? [string length $indent] : -1}]
        } elseif {$depth >= 0 && [regexp "^ {[expr {$depth + 2}]}vertex (\\S+) (\\S+) (\\S+)" \
                      $line -> x y z]} {
            lappend points [list $x $y $z]
        }
    }
    return $points
}

# The named object's loc as {x y z}.
proc loc_of {name} {
    foreach line [split [vorltest digest] \n] {
        if {[regexp "^ *object \"$name\" .* loc (\\S+) (\\S+) (\\S+) " $line -> x y z]} {
            return [list $x $y $z]
        }
    }
}

# The distinct values of one coordinate (0 x, 1 y, 2 z) of the named
# object's vertices, ascending.
proc coordinates {name axis} {
    lsort -real -unique [lmap point [vertices_of $name] {lindex $point $axis}]
}

# For each row {command modes}: the "far" scene (coordinates 1e9 beside 1,
# in one object and across a tree), everything selected in each mode, then
# round_trip compared bit for bit. Results: {command mode trip} for each
# run where the command changed nothing or undo or redo did not give the
# scene back exactly.
proc far_round_trips {rows} {
    set failures {}
    foreach row $rows {
        lassign $row command modes
        foreach mode $modes {
            fresh_scene {} far
            select_in $mode {}
            set trip [round_trip $command]
            if {$trip ne {1 1 1}} {
                lappend failures [list $command $mode $trip]
            }
        }
    }
    return $failures
}

# The digest with its lines sorted and its corners as points: undo puts
# vertices and surfaces back at either end of their object's lists, so only
# the set of lines is the same.
proc sorted_digest {} {
    join [lsort [split [vorltest digest attributes] \n]] \n
}

proc counts {name} {
    set object [vorltest describe [vorltest find $name]]
    list [dict get $object vertices] [dict get $object surfaces]
}

# A fresh scene of one object "piece" read from a native file of these
# vertices and surfaces (lists of vertex numbers; flags 0x30 polygons).
proc piece_scene {points surfaces {flags 0x30}} {
    set text "Vorlb\nMATERIAL \"piece\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.2 0.2 0.2  shi 128  trans 0\nOBJECT world\nkids 1\nOBJECT poly\nname \"piece\"\ncrease 45.000000\n"
    append text "numvert [llength $points]\n"
    foreach point $points {
        append text [join $point " "] \n
    }
    append text "numsurf [llength $surfaces]\n"
    foreach surface $surfaces {
        append text "SURF $flags\nmat 0\nrefs [llength $surface]\n"
        foreach index $surface {
            append text "$index 0 0\n"
        }
    }
    append text "kids 0\n"
    # One file per process: the Tcl tests run side by side.
    set path [file join [::tcltest::temporaryDirectory] piece-[pid].vorl]
    set file [open $path w]
    puts -nonewline $file $text
    close $file
    fresh_scene {} light
    vorl load_vorl $path
    file delete $path
    stub_reset
}

proc two_triangles {} {
    piece_scene {{0 0 0} {1 0 0} {0 1 0} {1 1 0}} {{0 1 2} {1 3 2}}
}

# Runs the command on the selection and answers the counts of the object,
# the steps pushed, the messages matching the pattern, and whether undo and
# redo gave back the scenes before and after.
proc run_round_trip {command name pattern} {
    set before [sorted_digest]
    vorl {*}$command
    set after [sorted_digest]
    set row [list [counts $name] [pushed] [lsearch -all -inline -regexp [messages] $pattern]]
    vorl undo
    lappend row [expr {[sorted_digest] eq $before}]
    vorl redo
    lappend row [expr {[sorted_digest] eq $after}]
}

# Saves the scene, makes the named polygon objects groups that hold the same
# geometry (as a VRML Separator is read) and loads it again into an empty
# scene, nothing selected, group mode, calls forgotten.
proc as_geometry_groups {names} {
    set path [file join [::tcltest::temporaryDirectory] geometry_groups.vorl]
    vorl save_vorl $path
    set file [open $path]
    set text [read $file]
    close $file
    foreach name $names {
        set text [string map [list "OBJECT poly\nname \"$name\"\n" "OBJECT group\nname \"$name\"\n"] $text]
    }
    set file [open $path w]
    puts -nonewline $file $text
    close $file
    vorltest reset
    vorl load_vorl $path
    file delete $path
    vorl clear_selection
    vorl set_select_mode 0
    stub_reset
}
