# mouse_views_gone.tcl: run inside vorl through VORL_SCRIPTS, with red_cube.vorl
# on the command line. Views that go in the middle of a drag, and events
# sent to a view that is gone: nothing is committed, nothing dangles (the
# sanitizer build runs this too) and the next press elsewhere works.
# Exits with 7 when every check passed, else 1.

source [file join [file dirname [info script]] mouse_helpers.tcl]

proc select_red_in {id} {
    lassign [centre_of $id] cx cy
    vorl clear_selection
    click $id 1 $cx $cy
    check "a click in view $id selects the cube: [selected_names]" {[selected_names] eq "redcube"}
}

proc run_checks {} {
    vorl set_select_mode 1
    set before [digest]
    set label [undo_label]

    # A rubber band in the front view, whose view is destroyed under it;
    # the widget's later events reach nothing.
    lassign [centre_of 0] cx cy
    vorl clear_selection
    press 0 1 [expr {$cx - 120}] [expr {$cy - 90}]
    motion 0 [expr {$cx - 60}] [expr {$cy - 30}] 1
    vorl view_destroy 0
    motion 0 [expr {$cx - 20}] [expr {$cy - 10}] 1
    release 0 1 [expr {$cx - 20}] [expr {$cy - 10}]
    click 0 1 $cx $cy
    check "the gone view selects nothing: [selected_names]" {[selected_names] eq ""}
    select_red_in 1

    # A move in the top view whose widget is destroyed before the release.
    set label [undo_label]
    lassign [centre_of 1] cx cy
    press 1 1 [expr {$cx + 10}] [expr {$cy + 10}]
    motion 1 [expr {$cx + 40}] [expr {$cy + 30}] 1
    destroy [widget 1]
    update
    check "the move was not committed ([undo_label], was $label)" \
        {[digest] eq $before && [undo_label] eq $label}
    check "the selection's box is back: [vorl get_selection_centre]" \
        {[all_near [string trim [vorl get_selection_centre]] {0 0 0} 1e-6]}
    select_red_in 2

    # A move by surface in the right view, whose view is destroyed while
    # its vertices carry the preview's offsets.
    vorl set_select_mode 2
    lassign [centre_of 2] cx cy
    vorl clear_selection
    click 2 1 $cx $cy
    set label [undo_label]
    press 2 1 [expr {$cx + 5}] [expr {$cy + 5}]
    motion 2 [expr {$cx + 30}] [expr {$cy + 40}] 1
    vorl view_destroy 2
    release 2 1 [expr {$cx + 30}] [expr {$cy + 40}]
    check "the surface move was not committed ([undo_label], was $label)" \
        {[digest] eq $before && [undo_label] eq $label}
    vorl set_select_mode 1

    # A walk in the perspective view, whose widget goes while the walk timer
    # runs.
    vorl view_camera_set_walk 3 1
    set label [undo_label]
    lassign [centre_of 3] cx cy
    press 3 1 $cx $cy alt
    motion 3 $cx [expr {$cy - 30}] 1 alt
    destroy [widget 3]
    after 100
    update
    check "the scene is as it was ([undo_label], was $label)" \
        {[digest] eq $before && [undo_label] eq $label}
}

after idle {run_when_mapped run_checks}
