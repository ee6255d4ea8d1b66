# mouse_views.tcl: run inside vorl through VORL_SCRIPTS, with red_cube.vorl on
# the command line. Pan, zoom and camera drags change what a view shows and
# leave the scene and the undo steps alone. Exits with 7 when every check
# passed, else 1.

source [file join [file dirname [info script]] mouse_helpers.tcl]
load $env(VORL_TEST_PIXELS_EXT) Vorltestpixels

# Every step the core names for the Undo menu.
set undo_names {}
rename set_undo_string scripts_set_undo_string
proc set_undo_string {name} {
    lappend ::undo_names $name
    scripts_set_undo_string $name
}

proc span_width {span} {
    expr {[lindex $span 1] - [lindex $span 0]}
}

proc orthographic_checks {cx cy} {
    set span [red_span 0 $cy]
    check "the cube spans 100 pixels at first: $span" \
        {[all_near $span [list [expr {$cx - 50}] [expr {$cx + 50}]] 2]}

    # Button 2 pans with the pointer.
    drag 0 2 $cx $cy [expr {$cx + 30}] [expr {$cy + 20}]
    set panned [red_span 0 [expr {$cy + 20}]]
    check "the pan moved the cube 30 pixels right: $panned" \
        {[all_near $panned [list [expr {$cx - 20}] [expr {$cx + 80}]] 2]}
    check "the cube left the old row's top: [red_span 0 [expr {$cy - 40}]]" \
        {[red_span 0 [expr {$cy - 40}]] eq "-1 -1"}

    # Button 3 up zooms in (20 steps of 1.01 about the window centre),
    # down zooms out again.
    drag 0 3 $cx $cy $cx [expr {$cy - 20}]
    set zoomed [red_span 0 [expr {$cy + 24}]]
    check "20 pixels up zoom in by 1.01^20: $zoomed" \
        {[near [span_width $zoomed] [expr {100 * pow(1.01, 20)}] 3]}
    drag 0 3 $cx $cy $cx [expr {$cy + 20}]
    check "20 pixels down zoom out again: [red_span 0 [expr {$cy + 20}]]" \
        {[near [span_width [red_span 0 [expr {$cy + 20}]]] 100 2]}

    # Without acceleration each motion is one step of zoom_factor_2d.
    set ::prefs_zoom_accelerated 0
    set ::prefs_zoom_factor_2d 1.25
    press 0 3 $cx $cy
    motion 0 $cx [expr {$cy - 1}] 3
    release 0 3 $cx [expr {$cy - 1}]
    check "one motion up zooms in by the factor: [red_span 0 [expr {$cy + 25}]]" \
        {[near [span_width [red_span 0 [expr {$cy + 25}]]] 125 2]}
    set ::prefs_zoom_accelerated 1

    # Alt with button 1 pans too.
    set before [red_span 0 [expr {$cy + 25}]]
    drag 0 1 $cx $cy [expr {$cx - 10}] $cy alt
    set after [red_span 0 [expr {$cy + 25}]]
    check "alt-drag pans: $before, then $after" \
        {[all_near $after [lmap x $before {expr {$x - 10}}] 1]}
}

proc camera_checks {} {
    lassign [centre_of 3] cx cy
    set camera [vorl view_get_camera 3]
    set rotation [vorl entity_get_value $camera rotation]
    drag 3 1 $cx $cy [expr {$cx + 15}] [expr {$cy + 10}] alt
    set turned [vorl entity_get_value $camera rotation]
    check "alt-drag turns the camera by the pointer's travel: $rotation, then $turned" \
        {[all_near $turned [list [expr {[lindex $rotation 0] + 10}] \
                               [expr {[lindex $rotation 1] + 15}] [lindex $rotation 2]] 1e-4]}

    # A walk camera is steered by rates that stop at the release.
    vorl view_camera_set_walk 3 1
    set view [vorl viewid_to_entity 3]
    set location [vorl entity_get_value $camera location]
    press 3 1 $cx $cy alt
    motion 3 $cx [expr {$cy - 20}] 1 alt
    set rate [vorl entity_get_value $view moverate]
    check "up moves forward at walk_move_speed per pixel: $rate" {[near $rate 0.4 1e-5]}
    after 100
    update
    release 3 1 $cx [expr {$cy - 20}] alt
    check "the release stops the walk: [vorl entity_get_value $view moverate]" \
        {[vorl entity_get_value $view moverate] == 0}
    check "the walk went somewhere" {[vorl entity_get_value $camera location] ne $location}
    vorl view_camera_set_walk 3 0
}

proc run_checks {} {
    vorl clear_selection
    lassign [centre_of 0] cx cy
    set before [digest]
    set ::undo_names {}
    orthographic_checks $cx $cy
    camera_checks
    check "the scene is as it was" {[digest] eq $before}
    check "no undo step was made: $::undo_names" {$::undo_names eq ""}
}

after idle {run_when_mapped run_checks}
