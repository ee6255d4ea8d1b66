# mouse_drawing.tcl: run inside vorl through VORL_SCRIPTS, with red_cube.vorl
# on the command line. A user draws in the front view: a polygon click by
# click and its steps undone one by one, boxes dragged out (Control makes a
# cube), a sphere and a light placed by a click, lines finished by button 3
# and by a change of mode. Exits with 7 when every check passed, else 1.

source [file join [file dirname [info script]] mouse_helpers.tcl]

proc has_object {name} {
    expr {![catch {named $name}]}
}
proc vertex_count {name} {
    llength [string trim [vorl object_get_vertices [named $name]]]
}
# The size and the middle of the object's box, x y z each.
proc box_of {name} {
    lassign [bound [named $name]] x1 y1 z1 x0 y0 z0
    list [expr {$x1 - $x0}] [expr {$y1 - $y0}] [expr {$z1 - $z0}] \
        [expr {($x1 + $x0) / 2}] [expr {($y1 + $y0) / 2}] [expr {($z1 + $z0) / 2}]
}
# The pixel of the front view that shows model point (x, y).
proc at {x y} {
    lassign [centre_of 0] cx cy
    list [expr {$cx + round(100 * $x)}] [expr {$cy - round(100 * $y)}]
}

proc polygon_checks {} {
    vorl set_draw_mode move
    click 0 1 {*}[at 0 0]
    check "the red cube is selected before drawing: [selected_names]" \
        {[selected_names] eq "redcube"}
    set before [digest]
    vorl set_draw_mode polygon
    click 0 1 {*}[at 0.5 -0.9]
    click 0 1 {*}[at 1.5 -0.9]
    click 0 1 {*}[at 1.5 0.9]
    check "three clicks make three vertices" {[vertex_count poly] == 3}
    check "the mode stays polygon while drawing: $::draw_mode" {$::draw_mode eq "polygon"}
    click 0 3 {*}[at 1 0]
    check "button 3 finishes with the three: [vertex_count poly]" {[vertex_count poly] == 3}
    check "the polygon is selected: [selected_names]" {[selected_names] eq "poly"}
    check "the status line says so: $::status_message" {
        $::status_message eq "Object 'poly' selected (Vertices 3, Surfaces 1)"}
    check "the mode is move again: $::draw_mode" {$::draw_mode eq "move"}
    check "the corners are where the clicks were: [saved_vertices poly]" \
        {[all_near [join [saved_vertices poly]] {0.5 -0.9 0 1.5 -0.9 0 1.5 0.9 0}]}
    check "finishing is a step: [undo_label]" {[undo_label] eq "Undo end object drawing"}
    set after [digest]

    vorl undo
    check "the first undo gives the selection back: [selected_names]" \
        {[selected_names] eq "" && [vertex_count poly] == 3}
    vorl undo
    check "the next takes the last vertex" {[vertex_count poly] == 2}
    vorl undo
    vorl undo
    check "then the object goes: [children_of_world]" {![has_object poly]}
    check "the scene is as before drawing" {[digest] eq $before}
    foreach step {1 2 3 4} {
        vorl redo
    }
    check "redo draws it all again" {[digest] eq $after}
    foreach step {1 2 3 4} {
        vorl undo
    }
}

proc drag_checks {} {
    vorl clear_selection
    vorl set_draw_mode box
    drag 0 1 {*}[at -1.5 -1] {*}[at 0.5 0]
    check "a dragged box has the dragged size, its depth the mean: [box_of box]" \
        {[all_near [box_of box] {2 1 1.5 -0.5 -0.5 0.75}]}
    check "the box is selected: [selected_names]" {[selected_names] eq "box"}
    check "the status line says so: $::status_message" {
        $::status_message eq "Object 'box' selected (Vertices 8, Surfaces 6)"}
    check "the box is a step: [undo_label]" {[undo_label] eq "Undo add box"}
    check "the mode is move again: $::draw_mode" {$::draw_mode eq "move"}
    vorl undo
    check "undo takes the box away" {![has_object box]}

    vorl clear_selection
    vorl set_draw_mode box
    drag 0 1 {*}[at -1.5 -1] {*}[at 0.5 0] control
    check "with Control the box is a cube of the mean: [box_of box]" \
        {[all_near [box_of box] {1.5 1.5 1.5 -0.75 -0.25 0.75}]}
    vorl undo

    # A script selects the red cube while the box is dragged out: the
    # release sizes the box it drew, and one undo gives the scene back.
    vorl clear_selection
    set before [digest]
    set cube [bound [named redcube]]
    vorl set_draw_mode box
    press 0 1 {*}[at -1.5 -1]
    motion 0 {*}[at -0.5 -0.5] 1
    vorl object_select [named redcube]
    motion 0 {*}[at 0.5 0] 1
    release 0 1 {*}[at 0.5 0]
    check "the red cube selected during the drag stays as it was: [bound [named redcube]]" \
        {[bound [named redcube]] eq $cube}
    check "the box dragged out has the dragged size: [box_of box]" \
        {[all_near [box_of box] {2 1 1.5 -0.5 -0.5 0.75}]}
    vorl undo
    check "one undo gives the scene back" {[digest] eq $before}

    vorl clear_selection
    vorl set_draw_mode sphere
    click 0 1 {*}[at -1 0.5]
    check "a click without drag puts a unit sphere on it: [box_of sphere]" \
        {[all_near [box_of sphere] {1 1 1 -1 0.5 0}]}
    vorl undo
}

proc light_and_line_checks {} {
    vorl clear_selection
    vorl set_draw_mode light
    click 0 1 {*}[at 1 -1]
    set lights [string trim [vorl get_lights]]
    check "a click places one light: $lights" {[llength $lights] == 1}
    check "the light is where the click was: [vorl object_get_centre $lights]" \
        {[all_near [string trim [vorl object_get_centre $lights]] {1 -1 0}]}
    check "the light is selected: [selected_names]" {[selected_names] eq "light"}
    check "the status line says so: $::status_message" {
        [string match "Object 'light' selected *" $::status_message]}
    vorl undo
    check "undo takes the light away" {[string trim [vorl get_lights]] eq ""}

    # Drawing modes may be kept after an object is finished.
    set ::drawmode_preserve 1
    vorl set_draw_mode line
    click 0 1 {*}[at -1 -1]
    click 0 1 {*}[at 1 1]
    click 0 3 {*}[at 1 1]
    check "a kept mode stays line: $::draw_mode" {$::draw_mode eq "line"}
    check "the line has its two vertices" {[vertex_count line] == 2}
    set ::drawmode_preserve 0
    foreach step {end vertex start} {
        vorl undo
    }

    vorl set_draw_mode line
    click 0 1 {*}[at -1 1]
    click 0 1 {*}[at 0 1]
    vorl set_draw_mode box
    check "switching mode finishes the line with its vertices" \
        {[vertex_count line] == 2 && [selected_names] eq "line"}
    check "the new mode is in force: $::draw_mode" {$::draw_mode eq "box"}
    vorl set_draw_mode move
}

proc run_checks {} {
    vorl set_select_mode 1
    polygon_checks
    drag_checks
    light_and_line_checks
}

after idle {run_when_mapped run_checks}
