# drag_scene_change.tcl: run inside vorl through VORL_SCRIPTS, after
# user_actions.tcl, on an empty scene. A drag in the front view held with
# real X events from xdotool while the scene is asked to change under it:
# the shortcuts and the view keys pressed during the drag are ignored, and
# work again after the release; a script's undo, redo or edit during the
# drag abandons it, and its release records nothing. A change that makes no
# undo step (subdivided copies remade, a crease) leaves the drag working on
# what is there; what is hidden it lets go of. A drag that ends where it
# started, of every kind, leaves every vertex position as it was to the last
# bit. After each, the history still undoes and redoes. Keys during a drag
# in the texture-coordinate editor do nothing either, and a new scene or
# selection ends its drag unapplied. Random gestures are one step each.
# The environment's VORL_DRAG_CHECKS names the group of checks to run (the
# groups run side by side as separate tests). Exits with 7 when every check
# passed, else 1.

load $env(VORL_TEST_SCENE_EXT) Vorltestscene

set front .main.views.front
set prefs_fit_view_after_load 0

# The screen pixel of the front view's centre moved by (dx, dy): the views
# show 100 pixels to the unit with the origin at the centre.
proc front_at {dx dy} {
    set w $::front
    list [expr {[winfo rootx $w] + [winfo width $w] / 2 + $dx}] \
        [expr {[winfo rooty $w] + [winfo height $w] / 2 + $dy}]
}

# The pixel offset from the view's centre of a scene x in the front view.
proc front_x {x} {
    expr {int(round($x * 100))}
}

proc bits {} {
    vorltest_position_bits
}

proc undo_label {} {
    .main.mbar.edit entrycget 0 -label
}

proc redo_label {} {
    .main.mbar.edit entrycget 1 -label
}

# The fault's scene: a cube and its duplicate, every vertex selected, each
# step of it on the history.
proc two_cubes_all_vertices {} {
    vorl clear_all
    vorl new_cube
    vorl set_select_mode 1
    vorl select_all
    vorl duplicate
    vorl set_select_mode 3
    vorl select_all
}

# Button 1 goes down on the selection in the front view and the pointer
# moves 30 pixels right; it stays down.
proc hold_move_drag {} {
    vorl set_draw_mode move
    xdo mousemove --sync {*}[front_at 10 10]
    xdo mousedown 1
    xdo mousemove --sync {*}[front_at 25 10]
    xdo mousemove --sync {*}[front_at 40 10]
}

proc let_go {} {
    xdo mouseup 1
}

# Takes the history back to count records, checks the scene is the one
# before the drag, then that a redo gives the dragged scene (when the drag
# made a step) and takes that back again.
proc history_still_works {what count before {after ""}} {
    for {set tries 0} {$::undo_count > $count && $tries < 5} {incr tries} {
        vorl undo
    }
    check "$what: undo leads back to the scene before the drag" {[bits] eq $before}
    if {$after ne ""} {
        vorl redo
        check "$what: redo gives the dragged scene ([redo_label])" {[bits] eq $after}
        vorl undo
        check "$what: and undo takes it back" {[bits] eq $before}
    }
}

# Each key: how often it is pressed during the drag, and the dialog
# answers it needs when pressed after the release (with changes unsaved).
set held_keys {
    ctrl+z 3 {}
    ctrl+y 1 {}
    ctrl+shift+z 1 {}
    ctrl+n 1 {question cancel}
    ctrl+o 1 {question cancel}
    ctrl+i 1 {import ""}
    ctrl+s 1 {save ""}
    ctrl+shift+s 1 {save ""}
    ctrl+q 1 {question cancel}
    Delete 1 {}
    o 1 {}
    bracketright 1 {}
    Up 1 {}
}

proc keys_during_drag_checks {} {
    two_cubes_all_vertices
    foreach {keys times answers} $::held_keys {
        set before [bits]
        set count $::undo_count
        set label [undo_label]
        asked_kinds
        hold_move_drag
        for {set i 0} {$i < $times} {incr i} {
            xdo key $keys
        }
        set asked [asked_kinds]
        check "$keys during the drag: nothing asked ($asked)" {$asked eq ""}
        check "$keys during the drag: no step ([undo_label])" {
            [undo_label] eq $label && $::undo_count == $count}
        check "$keys during the drag: the scene is as it was" {[bits] eq $before}
        let_go
        check "$keys: the drag's release is its step ([undo_label])" {
            [undo_label] eq "Undo move selection" && $::undo_count == $count + 1}
        set after [bits]
        check "$keys: the drag moved the selection" {$after ne $before}
        set ::unsaved_changes 1
        foreach {kind value} $answers {
            answer $kind $value
        }
        xdo key $keys
        check "$keys after the release: what it asked was answered" {[llength $::queued] == 0}
        history_still_works "$keys after the release" $count $before $after
    }
}

# Each script call during the drag, and whether the scene and history it
# leaves still hold the two selected cubes: the undo takes the selection
# back, the redo puts it back again, the delete takes the cubes away.
set scripted_changes {
    {vorl undo; vorl undo; vorl undo} undo
    {vorl undo; vorl redo} redo
    {vorl delete} delete
}

proc scripted_change_checks {} {
    foreach {script what} $::scripted_changes {
        two_cubes_all_vertices
        set before [bits]
        set count $::undo_count
        hold_move_drag
        uplevel #0 $script
        set changed [bits]
        set changed_count $::undo_count
        set changed_redo [redo_label]
        let_go
        check "$what during the drag: the release records nothing ([undo_label])" {
            $::undo_count == $changed_count && [redo_label] eq $changed_redo}
        check "$what during the drag: the release moves nothing" {[bits] eq $changed}
        xdo key ctrl+z
        xdo key ctrl+shift+z
        check "$what: Ctrl+Z and Ctrl+Shift+Z after the release give the scene back" {
            [bits] eq $changed}
        if {$what eq "undo"} {
            vorl redo; vorl redo; vorl redo
        } else {
            history_still_works $what $count $before
        }
        check "$what: the history leads back to the two selected cubes" {
            [bits] eq $before && [vorl selection_get_num_vertices] == 16}
    }
}

# The drags that end where they started: select mode, draw mode, then the
# press and the pixels passed through, as offsets from the front view's
# centre; "edge" stands for the x of the resize handle of the selection's
# right edge (20 pixels out from its box, 12 wide). The cube stands off
# the origin, and the turns about odd points, where p - c + c is not p.
set round_trips {
    {1 move {10 10} {40 10} {40 30} {10 10}}
    {2 move {10 10} {40 -20} {10 10}}
    {3 move {10 10} {-30 10} {10 10}}
    {4 move {10 10} {40 10} {10 10}}
    {1 rotate {15 15} {35 15} {15 15}}
    {2 rotate {15 15} {15 -30} {15 30} {15 15}}
    {3 rotate {28 -28} {8 -28} {28 -28}}
    {1 resize {edge 0} {edge+30 0} {edge 0}}
    {2 resize {edge 0} {edge-20 0} {edge 0}}
    {2 extrude {10 10} {40 10} {10 10}}
    {3 extrude {53 -52} {53 -22} {53 -52}}
}

# The trips of the draw modes given.
proc round_trip_checks {draw_modes} {
    set ::prefs_mouse_rotate_degs 5
    foreach trip $::round_trips {
        set path [lassign $trip select_mode draw_mode]
        if {$draw_mode ni $draw_modes} continue
        vorl clear_all
        vorl new_cube
        vorl move 0.03 0.02 0
        vorl set_select_mode $select_mode
        if {$draw_mode eq "extrude"} {
            # What a click where the drag starts picks: the front quad, the
            # cube's corner.
            vorl clear_selection
            xdo mousemove --sync {*}[front_at {*}[lindex $path 0]]
            xdo click 1
        } else {
            vorl select_all
        }
        set edge [expr {[front_x [lindex [string trim [vorl object_find_bound \
            [vorl object_get_children [vorl get_world]]]] 0]] + 14}]
        vorl set_draw_mode [expr {$draw_mode eq "resize" ? "move" : $draw_mode}]
        set before [bits]
        set count $::undo_count
        set label [undo_label]
        set path [lmap point $path {
            lmap offset $point {expr [string map [list edge $edge] $offset]}}]
        xdo mousemove --sync {*}[front_at {*}[lindex $path 0]]
        xdo mousedown 1
        foreach point [lrange $path 1 end] {
            xdo mousemove --sync {*}[front_at {*}$point]
        }
        let_go
        set what "select mode $select_mode, $draw_mode there and back"
        check "$what: every position as it was" {[bits] eq $before}
        check "$what: no step ([undo_label])" {
            $::undo_count == $count && [undo_label] eq $label}
        vorl undo
        vorl redo
        check "$what: the history still undoes and redoes" {[bits] eq $before}
    }
    vorl set_draw_mode move
}

# Changes run during a move drag of the whole of a cube at subdivision
# level 2 (in the select mode given), and what the release does then:
# "moves" when the change made no undo step and the drag goes on with what
# is there; "drops" when the change made no step but hid all the drag held
# (the drag lets go of what is hidden: nothing moves, no step); "let go"
# when the change is a step of its own (the drag ends there, as for any
# step). cube names the cube. A remake without a redraw of its own is
# rebuilt by the drag's next preview.
set unrecorded_changes {
    {vorl remake_subdivisions; vorl redraw_all} "a remake and a redraw" moves 3
    {vorl remake_subdivisions} "a remake redrawn by the drag" moves 3
    {vorl object_set_crease_angle $cube 30; vorl remake_subdivisions; vorl redraw_all}
        "a crease change" moves 3
    {vorl object_hide $cube; vorl redraw_all} "the object hidden" drops 3
    {vorl surfaces_hide_selected; vorl redraw_all} "the surfaces hidden" drops 3
    {vorl surfaces_hide_selected; vorl redraw_all} "the surfaces hidden in surface mode"
        drops 2
    {vorl object_set_subdivision_level $cube 3; vorl redraw_all} "a level raised" "let go" 3
    {vorl object_set_subdivision_level $cube 1; vorl redraw_all} "a level lowered" "let go" 3
}

proc unrecorded_change_checks {} {
    foreach {script what release select_mode} $::unrecorded_changes {
        vorl clear_all
        vorl new_cube
        set cube [lindex [vorl object_get_children [vorl get_world]] 0]
        vorl object_set_subdivision_level $cube 2
        vorl set_select_mode $select_mode
        vorl select_all
        vorl redraw_all
        update
        set before [bits]
        set count $::undo_count
        hold_move_drag
        eval $script
        set changed_count $::undo_count
        check "$what during the drag: a step of its own ($changed_count after $count)" {
            ($changed_count == $count) == ($release ne "let go")}
        set changed [bits]
        xdo mousemove --sync {*}[front_at 55 10]
        xdo mousemove --sync {*}[front_at 70 10]
        let_go
        set after [bits]
        if {$release eq "moves"} {
            check "$what during the drag: the release is the drag's step ([undo_label])" {
                [undo_label] eq "Undo move selection" && $::undo_count == $count + 1}
            check "$what during the drag: the release moved the vertices" {$after ne $before}
            history_still_works $what $count $before $after
        } else {
            check "$what during the drag: the release records nothing" {
                $::undo_count == $changed_count}
            check "$what during the drag: the release moves nothing" {$after eq $changed}
            history_still_works $what $count $before
        }
        vorl redraw_all
        update
    }
}

# Button 1 held on the selection in the middle of the texture-coordinate
# editor (every face of the loaded cube selected there), with real X
# events, and each key pressed during the hold: by the X server (xdotool)
# or by `event generate`, which names no held button. Nothing happens; once
# the button is up the drag's move is the one new step and the keys work.
set uv_held_keys {
    {xdo key ctrl+z} {xdo key ctrl+z} {xdo key ctrl+z} {xdo key ctrl+n}
    {event generate .uvedit.togl <Control-Key-z>} {event generate .main <Control-Key-z>}
    {event generate .uvedit.togl <Control-Key-n>}
}

proc uv_centre {} {
    set w .uvedit.togl
    list [expr {[winfo rootx $w] + [winfo width $w] / 2}] \
        [expr {[winfo rooty $w] + [winfo height $w] / 2}]
}

proc uv_cube_file {} {
    file join $::env(HERE) .. fixtures formats images uv_cube.vorl
}

# The textured cube loaded alone, every face selected in the editor.
proc uv_editor_on_cube {} {
    vorl clear_all
    vorl load_vorl [uv_cube_file]
    vorl set_select_mode 1
    vorl select_all
    uv_editor_open
    for {set tries 0} {$tries < 100} {incr tries} {
        update
        if {[winfo ismapped .uvedit.togl] && [winfo width .uvedit.togl] > 1} break
        after 50
    }
    # The texture space fills most of the window, the box of every face
    # most of that: the window's middle lies on the selection.
    vorl uv_set_scale 50
    update
}

# Button 1 held on the selection in the editor, moved 20 pixels right and
# 15 up; it stays down.
proc hold_uv_move_drag {} {
    lassign [uv_centre] x y
    xdo mousemove --sync $x $y
    xdo mousedown 1
    xdo mousemove --sync [expr {$x + 20}] [expr {$y - 15}]
    update
}

proc uv_key_checks {} {
    uv_editor_on_cube
    set count $::undo_count
    set label [undo_label]
    set coordinates [vorl uv_get_bb_centre]
    set objects [vorl object_get_children [vorl get_world]]
    asked_kinds
    hold_uv_move_drag
    foreach key $::uv_held_keys {
        eval $key
        update
    }
    set asked [asked_kinds]
    check "keys during the editor's drag: nothing asked ($asked)" {$asked eq ""}
    check "keys during the editor's drag: no step ([undo_label])" {
        $::undo_count == $count && [undo_label] eq $label}
    check "keys during the editor's drag: the object is there" {
        [vorl object_get_children [vorl get_world]] eq $objects}
    let_go
    check "the editor's release is its step ([undo_label])" {
        [undo_label] eq "Undo move texture coords" && $::undo_count == $count + 1}
    focus -force .uvedit.togl
    event generate .uvedit.togl <Control-Key-z>
    update
    check "Ctrl+Z after the release takes the move back" {
        [vorl uv_get_bb_centre] eq $coordinates && $::undo_count == $count}
    uv_editor_close
}

# What a script does to the scene while the editor's move drag is held:
# the drag lets go of the selection it held, and its release changes no
# coordinates and makes no step, whatever the editor shows by then.
set uv_scene_changes {
    {vorl clear_all; vorl load_vorl [uv_cube_file]} "a new scene loaded"
    {vorl clear_all} "the scene cleared"
    {vorl set_select_mode 1; vorl clear_selection} "the selection cleared"
}

# The scene as saved: texture coordinates too.
proc saved_scene {} {
    set path [file join $::env(HOME) drag_scene.vorl]
    vorl save_vorl $path
    set text [exec cat $path]
    file delete $path
    return $text
}

proc uv_scene_checks {} {
    foreach {script what} $::uv_scene_changes {
        uv_editor_on_cube
        hold_uv_move_drag
        eval $script
        update
        set changed [saved_scene]
        set count $::undo_count
        set label [undo_label]
        let_go
        update
        check "$what during the editor's drag: the release moves nothing" {
            [saved_scene] eq $changed}
        check "$what during the editor's drag: the release makes no step ([undo_label])" {
            $::undo_count == $count && [undo_label] eq $label}
        uv_editor_close
    }
}

# What one undo must give back: the saved scene, the select mode and the
# selection.
proc scene_state {} {
    list [saved_scene] $::select_mode [vorl selection_get_num_objects] \
        [vorl selection_get_num_surfaces] [vorl selection_get_num_vertices]
}

# A random number of pixels from lo to hi, either way.
proc random_pixels {lo hi} {
    set n [expr {$lo + int(rand() * ($hi - $lo + 1))}]
    expr {rand() < 0.5 ? -$n : $n}
}

# Button 1 held from the front view's pixel (x, y) through (dx, dy) in two
# motions, then let go; qualifiers are held around it.
proc gesture_drag {x y dx dy {qualifiers {}}} {
    xdo mousemove --sync {*}[front_at $x $y]
    foreach key $qualifiers { xdo keydown $key }
    xdo mousedown 1
    xdo mousemove --sync {*}[front_at [expr {$x + $dx / 2}] [expr {$y + $dy / 2}]]
    xdo mousemove --sync {*}[front_at [expr {$x + $dx}] [expr {$y + $dy}]]
    let_go
    foreach key $qualifiers { xdo keyup $key }
    vorl set_draw_mode move
}

# Readies one gesture of the kind on the cube (which stands off the origin)
# in the select mode, moving by (dx, dy) pixels: what it acts on is
# selected (steps of their own). Results: the words of gesture_drag.
proc gesture_setup {kind select_mode dx dy} {
    vorl set_draw_mode move
    vorl set_select_mode $select_mode
    switch -- $kind {
        move {
            vorl select_all
            return [list 10 10 $dx $dy]
        }
        rotate {
            vorl select_all
            vorl set_draw_mode rotate
            return [list 15 15 $dx 0]
        }
        resize {
            vorl select_all
            set edge [expr {[front_x [lindex [string trim [vorl object_find_bound \
                [lindex [vorl object_get_children [vorl get_world]] 0]]] 0]] + 14}]
            return [list $edge 0 $dx 0]
        }
        extrude {
            # A click picks what lies under the press; the drag extrudes it.
            vorl set_select_mode 2
            vorl clear_selection
            xdo mousemove --sync {*}[front_at 10 10]
            xdo click 1
            vorl set_draw_mode extrude
            return [list 10 10 $dx $dy]
        }
        extrude_open {
            # The front quad deleted, the open box extruded from object mode.
            vorl set_select_mode 2
            vorl clear_selection
            xdo mousemove --sync {*}[front_at 10 10]
            xdo click 1
            vorl delete
            vorl set_select_mode 1
            vorl select_all
            vorl set_draw_mode extrude
            return [list 10 10 $dx $dy]
        }
        paint {
            vorl clear_selection
            return [list 10 10 $dx $dy {ctrl shift}]
        }
        box {
            vorl set_draw_mode box
            return [list -80 60 [expr {abs($dx)}] [expr {-abs($dy)}]]
        }
    }
}

# Random gestures, three on each of three fresh cubes, each one step: one undo gives
# back the scene and the selection before it exactly (the saved file byte
# for byte), one redo the scene after it. A gesture that changed nothing
# made no step.
proc random_gesture_checks {} {
    expr {srand(20261217)}
    set kinds {move rotate resize extrude extrude_open paint box}
    set ::prefs_mouse_rotate_degs 5
    # The gestures that changed something: a test of steps, not of clicks.
    set changed 0
    set made 0
    for {set round 0} {$round < 3} {incr round} {
        vorl clear_all
        vorl new_cube
        vorl move 0.03 0.02 0
        foreach _ {1 2 3} {
            # Every kind in turn, in random modes and by random distances.
            set kind [lindex $kinds [expr {$made % [llength $kinds]}]]
            set select_mode [expr {1 + int(rand() * 3)}]
            set dx [random_pixels 8 40]
            set dy [random_pixels 8 40]
            set what "round $round: $kind in select mode $select_mode by $dx $dy"
            set words [gesture_setup $kind $select_mode $dx $dy]
            set before [scene_state]
            set count $::undo_count
            set label [undo_label]
            gesture_drag {*}$words
            set after [scene_state]
            incr made
            if {$after eq $before} {
                check "$what: changed nothing, no step ([undo_label])" {
                    $::undo_count == $count && [undo_label] eq $label}
                continue
            }
            incr changed
            vorl undo
            check "$what: one undo gives back the scene before it" {[scene_state] eq $before}
            check "$what: and the step before it is the one to undo ([undo_label])" {
                [undo_label] eq $label}
            vorl redo
            check "$what: one redo gives the scene after it" {[scene_state] eq $after}
        }
    }
    check "most gestures changed the scene ($changed of $made)" {2 * $changed >= $made}
    vorl set_draw_mode move
}

proc run_drag_change_checks {} {
    switch -- $::env(VORL_DRAG_CHECKS) {
        keys { keys_during_drag_checks }
        scripted { scripted_change_checks }
        unrecorded { unrecorded_change_checks }
        moves_there_and_back { round_trip_checks move }
        turns_there_and_back { round_trip_checks rotate }
        sizes_there_and_back { round_trip_checks {resize extrude} }
        uv_keys { uv_key_checks }
        uv_scene { uv_scene_checks }
        random_gestures { random_gesture_checks }
        default { check "a group of checks named $::env(VORL_DRAG_CHECKS)" 0 }
    }
    exit [expr {$::failures == 0 ? 7 : 1}]
}

when_up run_drag_change_checks
