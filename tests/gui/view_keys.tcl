# view_keys.tcl: run inside vorl through VORL_SCRIPTS, after user_actions.tcl,
# with red_cube.vorl named on the command line. Keys pressed in the views of
# vorlview.tcl (front id 0, 3D id 3) as X key events, through the scripts'
# bindings: preferences flipped with their linked variables told, the
# selection, the camera and the background image. Exits with 7 when every
# check passed, else 1.

set front .main.views.front
set persp .main.views.3d

# Writes to a linked variable, as a widget bound to it would see them.
set written {}
foreach name {prefs_filled_orth prefs_view3dmode} {
    trace add variable ::$name write [list apply {{name args} {lappend ::written $name}} $name]
}

# The key as the X server would send it to the window with the focus;
# state is the X modifier mask (Shift 1, Control 4, Alt 8).
proc key {window keysym {state 0}} {
    event generate $window <KeyPress> -keysym $keysym -state $state
    event generate $window <KeyRelease> -keysym $keysym -state $state
    update
}

proc value {entity resource} {
    vorl entity_get_value $entity $resource
}

proc run_key_checks {} {
    global front persp
    set view0 [vorl viewid_to_entity 0]
    set camera [vorl view_get_camera 3]

    # The keys follow the pointer: into a view, back to the command line.
    event generate $front <Enter>
    check "the pointer over a view gives it the keys ([focus])" {[focus] eq $front}
    event generate .main.command.entry <Enter>
    check "the pointer over the command line gives it the keys ([focus])" \
        {[focus] eq ".main.command.entry"}

    # A click gives the view the keyboard.
    event generate $front <ButtonPress-1> -x 5 -y 5
    event generate $front <ButtonRelease-1> -x 5 -y 5
    update
    check "a click gives the front view the focus ([focus])" {[focus] eq $front}

    key $front w
    check "w: wireframe ($::prefs_filled_orth, $::status_message)" \
        {$::prefs_filled_orth == 0 && $::status_message eq "wireframe view"}
    check "w: the linked variable was written ($::written)" {$::written eq "prefs_filled_orth"}
    key $front W 1
    check "Shift+W is not taken in an orthographic view" {$::prefs_filled_orth == 0}
    key $front W
    check "W without Shift: filled again" {$::prefs_filled_orth == 1}

    key $front Left 8
    check "Alt+Left moves the background image ([value $view0 background_image_xoffset])" \
        {[value $view0 background_image_xoffset] == 1}

    vorl select_all
    key $front Escape
    check "Escape clears the selection" {[vorl selection_get_num_objects] == 0}
    vorl select_all
    key $front Delete
    check "Delete deletes the selection" \
        {[llength [vorl object_get_children [vorl get_world]]] == 0}
    vorl undo
    check "undo brings it back" {[llength [vorl object_get_children [vorl get_world]]] == 1}
    # Printed on standard output, checked by gui_test.sh.
    key $front question 1

    event generate $persp <Enter>
    update
    check "the keys follow the pointer into the 3D view ([focus])" {[focus] eq $persp}
    set ::written {}
    key $persp w
    check "w in the 3D view: wireframe ($::prefs_view3dmode, $::status_message)" \
        {$::prefs_view3dmode == 1 && $::status_message eq "wireframe view"}
    check "the linked variable was written ($::written)" {$::written eq "prefs_view3dmode"}
    key $persp Left
    check "Left spins the orbit camera ([value $camera rotation])" \
        {[lindex [value $camera rotation] 1] == -10}
    key $persp 2
    check "2 makes the camera walk" {[vorl view_camera_is_walk 3] == 1}
    set location [value $camera location]
    key $persp Up 8
    check "Alt+Up moves the walk camera up ([value $camera location], was $location)" \
        {abs([lindex [value $camera location] 1] - [lindex $location 1] - 0.2) < 1e-4}
    key $persp 1
    check "1 makes it orbit again" {[vorl view_camera_is_walk 3] == 0}

    exit [expr {$::failures == 0 ? 7 : 1}]
}

when_up run_key_checks
