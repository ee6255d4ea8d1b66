# mouse_drags.tcl: run inside vorl through VORL_SCRIPTS, with red_cube.vorl on
# the command line. A user's mouse in the front view: selecting by clicks
# and rubber band, moving (by object and by surface, on and off the grid),
# resizing by a handle, rotating, a failed extrusion; each change undone.
# Every pixel is taken from the view's centre as its widget reports it
# (winfo), at the views' 100 pixels to the unit, so the checks hold for any
# pane size the fonts and the screen give. Exits with 7 when every check
# passed, else 1.

source [file join [file dirname [info script]] mouse_helpers.tcl]
load $env(VORL_TEST_XOR_EXT) Vorltestxor

# A second, smaller cube "small" right of the red one: x 0.9 to 1.3, y and
# z -0.2 to 0.2.
proc add_small_cube {} {
    set small [vorl new_cube]
    vorl set_select_mode 1
    vorl clear_selection
    vorl object_select $small
    vorl set_current_object_name small
    vorl scale 0.4 0.4 0.4
    vorl move 1.1 0 0
    vorl clear_selection
}

# A pixel of the front view far from both cubes, however large the view is:
# near its top left corner (the view is at least 200 pixels wide, the cubes
# reach 50 pixels left of its centre).
proc empty_spot {} {
    list 6 6
}

proc selection_checks {cx cy} {
    vorl clear_selection
    click 0 1 $cx $cy
    check "a click on the red cube selects it: [selected_names]" {[selected_names] eq "redcube"}
    click 0 1 [expr {$cx + 110}] $cy shift
    check "shift-click adds: [selected_names]" {[selected_names] eq "redcube small"}
    click 0 3 [expr {$cx - 30}] [expr {$cy + 30}] shift
    check "shift with button 3 removes: [selected_names]" {[selected_names] eq "small"}
    click 0 1 {*}[empty_spot]
    check "a click on empty space clears: [selected_names]" {[selected_names] eq ""}

    # A rectangle from right of the red cube to beyond the window's edge.
    set x0 [expr {$cx + 75}]
    set y0 [expr {$cy - 60}]
    set x1 [expr {2 * $cx + 40}]
    set y1 [expr {$cy + 60}]
    set before [window_image 0]
    press 0 1 $x0 $y0
    motion 0 $x1 $y1 1
    after 50
    set changed [changed_pixels $before [window_image 0]]
    set outside 0
    foreach xy $changed {
        if {![on_rect $x0 $y0 $x1 $y1 {*}$xy]} { incr outside }
    }
    check "the rubber band shows: [llength $changed] pixels changed" {[llength $changed] >= 200}
    check "the rubber band is all there is: $outside pixels changed off it" {$outside == 0}
    release 0 1 $x1 $y1
    check "a rubber band partly outside selects what it encloses: [selected_names]" \
        {[selected_names] eq "small"}

    # A paint stroke over both cubes picks at each motion and is one step.
    vorl clear_selection
    set count $::undo_count
    drag 0 1 $cx $cy [expr {$cx + 110}] $cy {control shift}
    check "a paint stroke picks what it passes over: [selected_names]" \
        {[selected_names] eq "redcube small"}
    check "the stroke is one step: [undo_label]" {
        $::undo_count == $count + 1 && [undo_label] eq "Undo change selection"}
    vorl undo
    check "one undo takes the stroke back: [selected_names]" {[selected_names] eq ""}
}

proc move_checks {cx cy} {
    set red [named redcube]
    vorl clear_selection
    click 0 1 $cx $cy
    set before [digest]
    drag 0 1 [expr {$cx + 10}] [expr {$cy + 10}] [expr {$cx + 47}] [expr {$cy - 13}]
    set centre [string trim [vorl object_get_centre $red]]
    check "a drag moves by the mapping: $centre" {[all_near $centre {0.37 0.23 0}]}
    check "the move is one step: [undo_label]" {[undo_label] eq "Undo move selection"}
    check "the mode stays move: $::draw_mode" {$::draw_mode eq "move"}
    vorl undo
    check "undo puts it back" {[digest] eq $before}

    # Snapped ends: (0.13, -0.08) to (0.1, -0.1), (0.47, 0.13) to (0.5, 0.1).
    set ::prefs_gridsnap 1
    set ::prefs_grid 0.1
    drag 0 1 [expr {$cx + 13}] [expr {$cy + 8}] [expr {$cx + 47}] [expr {$cy - 13}]
    set centre [string trim [vorl object_get_centre $red]]
    check "on the grid the move is in grid steps: $centre" {[all_near $centre {0.4 0.2 0} 1e-5]}
    set ::prefs_gridsnap 0
    vorl undo
    check "undo puts the snapped move back" {[digest] eq $before}

    # The step acts on what it moved, whatever the selection is now.
    drag 0 1 [expr {$cx + 10}] [expr {$cy + 10}] [expr {$cx + 30}] [expr {$cy + 10}]
    vorl unselect_by_name redcube
    vorl undo
    check "undo after the selection went moves it back" {[digest] eq $before}

    # A script selects the small cube during the drag: the release moves
    # what the press found selected, as the preview did.
    set small [bound [named small]]
    click 0 1 $cx $cy
    press 0 1 [expr {$cx + 10}] [expr {$cy + 10}]
    motion 0 [expr {$cx + 20}] [expr {$cy + 10}] 1
    vorl object_select [named small]
    motion 0 [expr {$cx + 30}] [expr {$cy + 10}] 1
    release 0 1 [expr {$cx + 30}] [expr {$cy + 10}]
    check "the cube selected during the drag stays: [bound [named small]]" \
        {[bound [named small]] eq $small}
    check "the dragged cube moved: [vorl object_get_centre $red]" \
        {[all_near [string trim [vorl object_get_centre $red]] {0.2 0 0}]}
    vorl undo
    check "one undo puts it back" {[digest] eq $before}
    vorl clear_selection

    # A second button during a drag is ignored; a press with no button held
    # ends a drag whose release never came, committing nothing.
    click 0 1 $cx $cy
    press 0 1 [expr {$cx + 10}] [expr {$cy + 10}]
    motion 0 [expr {$cx + 40}] [expr {$cy + 10}] 1
    press 0 3 [expr {$cx + 40}] [expr {$cy + 10}] {} 1
    release 0 3 [expr {$cx + 40}] [expr {$cy + 10}] {} 1
    motion 0 [expr {$cx + 50}] [expr {$cy + 10}] 1
    click 0 1 {*}[empty_spot]
    check "the unfinished move left nothing" {[digest] eq $before}
    check "the click after it cleared the selection: [selected_names]" {[selected_names] eq ""}
    check "the mode is move again: $::draw_mode" {$::draw_mode eq "move"}

    # By surface: the front quad's vertices move, the rest stays.
    vorl set_select_mode 2
    vorl clear_selection
    click 0 1 $cx $cy
    check "a click in surface mode picks the front quad" {[vorl selection_get_num_surfaces] == 1}
    drag 0 1 [expr {$cx + 5}] [expr {$cy + 5}] [expr {$cx + 25}] [expr {$cy + 35}]
    set moved [bound $red]
    check "the dragged quad carries the box: $moved" \
        {[all_near $moved {0.7 0.5 0.5 -0.5 -0.8 -0.5}]}
    set after [digest]
    vorl undo
    check "undo puts the quad back" {[digest] eq $before}
    vorl redo
    check "redo moves it again" {[digest] eq $after}
    vorl undo
    vorl set_select_mode 1
}

proc resize_and_rotate_checks {cx cy} {
    set red [named redcube]
    vorl clear_selection
    click 0 1 $cx $cy
    set before [digest]
    # The right edge's handle: 20 pixels out from the box, 12 wide, inwards.
    drag 0 1 [expr {$cx + 64}] $cy [expr {$cx + 89}] $cy
    check "the right handle widens to the right: [bound $red]" \
        {[all_near [bound $red] {0.75 0.5 0.5 -0.5 -0.5 -0.5}]}
    check "the resize is one step: [undo_label]" {[undo_label] eq "Undo size selection"}
    vorl undo
    check "undo puts the size back" {[digest] eq $before}

    # A script selects the small cube during the resize: the release sizes
    # what the press found selected.
    set small [bound [named small]]
    press 0 1 [expr {$cx + 64}] $cy
    motion 0 [expr {$cx + 75}] $cy 1
    vorl object_select [named small]
    motion 0 [expr {$cx + 89}] $cy 1
    release 0 1 [expr {$cx + 89}] $cy
    check "the cube selected during the resize keeps its size: [bound [named small]]" \
        {[bound [named small]] eq $small}
    check "the pressed cube widens: [bound $red]" \
        {[all_near [bound $red] {0.75 0.5 0.5 -0.5 -0.5 -0.5}]}
    vorl undo
    check "one undo puts it back" {[digest] eq $before}
    vorl object_deselect [named small]

    vorl set_draw_mode rotate
    set ::prefs_rotate_about_object_centre 1
    set ::prefs_mouse_rotate_degs 5
    drag 0 1 [expr {$cx + 10}] [expr {$cy + 10}] [expr {$cx + 19}] [expr {$cy + 10}]
    set r [expr {sqrt(0.5)}]
    check "9 pixels turn the cube by 45 degrees: [bound $red]" \
        {[all_near [bound $red] [list $r $r 0.5 -$r -$r -0.5] 1e-4]}
    # A drag to the right turns clockwise as seen from the front.
    set corner [lindex [saved_vertices redcube] 6]
    check "the top right front corner went right: $corner" \
        {[all_near $corner [list $r 0 0.5] 1e-4]}
    check "the mode stays rotate: $::draw_mode" {$::draw_mode eq "rotate"}
    vorl undo
    check "undo turns it back" {[digest] eq $before}
    set ::prefs_rotate_about_object_centre 0
    vorl set_draw_mode move
}

proc failed_extrusion_checks {cx cy} {
    # One vertex is no surface to extrude: the drag does nothing until the
    # release gives the mode back.
    vorl set_select_mode 3
    vorl clear_selection
    click 0 1 [expr {$cx + 50}] [expr {$cy - 50}]
    check "a click picks a vertex" {[vorl selection_get_num_vertices] == 1}
    vorl set_draw_mode extrude
    set before [digest]
    set label [undo_label]
    press 0 1 [expr {$cx + 50}] [expr {$cy - 50}]
    motion 0 [expr {$cx + 80}] [expr {$cy - 20}] 1
    check "nothing moves after a failed start" {[digest] eq $before}
    release 0 1 [expr {$cx + 80}] [expr {$cy - 20}]
    check "nothing changed at the release" {[digest] eq $before && [undo_label] eq $label}
    check "the mode is extrude again: $::draw_mode" {$::draw_mode eq "extrude"}
    vorl set_draw_mode move
    vorl set_select_mode 1
}

# Selects in the select mode what the exact undo checks drag: the red cube;
# its front quad; two opposite corners of its front.
proc select_for_drag {select_mode cx cy} {
    vorl set_select_mode $select_mode
    vorl clear_selection
    switch $select_mode {
        1 {
            click 0 1 $cx $cy
            check "a click selects the red cube: [selected_names]" {[selected_names] eq "redcube"}
        }
        2 {
            click 0 1 $cx $cy
            check "a click picks the front quad" {[vorl selection_get_num_surfaces] == 1}
        }
        3 {
            click 0 1 [expr {$cx + 50}] [expr {$cy - 50}]
            click 0 1 [expr {$cx - 50}] [expr {$cy + 50}] shift
            check "two clicks pick two corners" {[vorl selection_get_num_vertices] == 2}
        }
    }
}

# Drags of odd pixel lengths, which land between the grid's and the
# numbers' round values, by object, surface and vertex: undo gives back the
# saved file byte for byte, and redo the dragged one.
proc exact_undo_checks {cx cy} {
    set ::prefs_rotate_about_object_centre 0
    set ::prefs_mouse_rotate_degs 5
    # Each drag: its draw mode, then press and release offsets from the
    # view's centre. The resize pulls the right edge's handle (20 pixels out
    # from the box, 12 wide) outwards.
    set drags {
        move {move 11 13 48 50}
        resize {move 64 3 81 3}
        rotate {rotate 11 -13 18 -13}
    }
    foreach {select_mode mode_name} {1 object 2 surface 3 vertex} {
        foreach {what drag} $drags {
            lassign $drag draw_mode x0 y0 x1 y1
            select_for_drag $select_mode $cx $cy
            vorl set_draw_mode $draw_mode
            set before [digest]
            drag 0 1 [expr {$cx + $x0}] [expr {$cy + $y0}] [expr {$cx + $x1}] [expr {$cy + $y1}]
            set after [digest]
            check "$mode_name $what: the drag changed the scene" {$after ne $before}
            vorl undo
            check "$mode_name $what: undo gives back the saved file" {[digest] eq $before}
            vorl redo
            check "$mode_name $what: redo gives back the dragged file" {[digest] eq $after}
            vorl undo
            check "$mode_name $what: undo once more" {[digest] eq $before}
            vorl set_draw_mode move
        }
    }
    vorl set_select_mode 1
    vorl clear_selection
}

proc run_checks {} {
    add_small_cube
    lassign [centre_of 0] cx cy
    selection_checks $cx $cy
    move_checks $cx $cy
    resize_and_rotate_checks $cx $cy
    exact_undo_checks $cx $cy
    failed_extrusion_checks $cx $cy
}

after idle {run_when_mapped run_checks}
