# vorl.tcl: the main window: menus, the mode bar, the views, the status
# line, and a command line that runs vorl sub-commands, with their answers
# in an output area above it.

toplevel .main
wm title .main "Vorl"
wm protocol .main WM_DELETE_WINDOW file_quit

# Most of the screen, never more than it: the views get the room.
wm geometry .main [expr {min(1400, [winfo screenwidth .main] * 9 / 10)}]x[expr {
    min(1100, [winfo screenheight .main] * 9 / 10)}]

menu .main.mbar -tearoff 0
.main configure -menu .main.mbar

# A menu entry that Control and the key run anywhere in the main window
# too (an upper-case key: Control, Shift and the key).
proc add_menu_command {menu label command key} {
    set accelerator [expr {[string is upper $key] ? "Ctrl+Shift+$key" :
        "Ctrl+[string toupper $key]"}]
    $menu add command -label $label -command $command -accelerator $accelerator
    bind .main <Control-Key-$key> $command
}

# A cascade of the parent menu; its path is the parent's and the name.
proc add_cascade {parent name label} {
    menu $parent.$name -tearoff 0
    $parent add cascade -label $label -menu $parent.$name
    return $parent.$name
}

# Entries from a list of labels and vorl words ("-" for a separator); each
# runs its words as the command line would.
proc add_vorl_entries {menu entries} {
    foreach {label words} $entries {
        if {$label eq "-"} {
            $menu add separator
        } else {
            $menu add command -label $label -command [list run_scene_command $words]
        }
    }
}

set file_menu [add_cascade .main.mbar file "File"]
add_menu_command $file_menu "New" file_new n
add_menu_command $file_menu "Open..." file_open o
add_menu_command $file_menu "Import..." file_import i
add_menu_command $file_menu "Save" file_save s
add_menu_command $file_menu "Save as..." file_save_as S
$file_menu add separator
add_menu_command $file_menu "Quit" file_quit q

# Undo and Redo stay the first two entries: the core renames them.
set edit_menu [add_cascade .main.mbar edit "Edit"]
add_menu_command $edit_menu "Undo" {run_scene_command undo} z
add_menu_command $edit_menu "Redo" {run_scene_command redo} Z
bind .main <Control-Key-y> {run_scene_command redo}
add_vorl_entries $edit_menu {
    - -
    "Cut" clipboard_cut
    "Copy" clipboard_copy
    "Paste" clipboard_paste
    "Duplicate" duplicate
    "Delete" delete
    - -
    "Hide selected" hide_selected
    "Hide unselected" hide_unselected
    "Show all" unhide
    "Lock selected" lock_selected
    "Lock unselected" lock_unselected
    "Unlock all" unlock
}

set view_menu [add_cascade .main.mbar view "View"]
add_vorl_entries $view_menu {
    "Fit all" views_fit_all
    "Fit selection" fit_selected_all
    "Centre on selection" goto_selected_all
    "Reset views" reset_views
}

# The modelling operations, a cascade for each kind; they act on the
# selection, and those that need values are typed on the command line.
set modelling_menu [add_cascade .main.mbar modelling "Modelling"]

set create_menu [add_cascade $modelling_menu create "Create"]
add_draw_mode_entries $create_menu $drawing_modes
add_vorl_entries $create_menu {
    - -
    "Cube at the origin" new_cube
}

set select_menu [add_cascade $modelling_menu select "Select"]
add_select_mode_entries $select_menu
add_vorl_entries $select_menu {
    - -
    "Select all" select_all
    "Select none" clear_selection
    "Select loop" select_loop
    "Select connected surfaces" select_surfaces_connected
    "Select boundary vertices" select_boundary_vertices
    "Select outer vertices" select_outer_vertices
}

add_vorl_entries [add_cascade $modelling_menu surface "Surface"] {
    "Flip normals" surface_flip_normals
    "Change vertex order" surface_change_vertex_order
    "Smooth shading" {surface_set_shaded 1}
    "Flat shading" {surface_set_shaded 0}
    "Two-sided" {surface_set_twosided 1}
    "One-sided" {surface_set_twosided 0}
    "Type: polygon" {set_surface_type 0}
    "Type: closed line" {set_surface_type 1}
    "Type: line" {set_surface_type 2}
    - -
    "Bevel" surface_bevel
    "Indent" surface_indent
    "Spike" surface_spike
    "Make hole" surface_make_hole
    "Divide surfaces into quads" surface_subdivide
    "Spline surfaces" surface_spline
    "Combine surfaces" combine_surfaces
    "Flatten surfaces" flatten_surfaces
    "Slice surface across vertices" surface_slice
    - -
    "Cut away to new object" surface_create_object
    "Remove surfaces (keep vertices)" removesurface
    "Surface area" calc_surface_area
}

add_vorl_entries [add_cascade $modelling_menu mesh "Mesh"] {
    "Divide edge" divide_edge
    "Flip edge" flip_edge
    "Insert vertex at edge middles" insert_vertex
    "Quad from triangle pair" quad_from_triangle_pair
    "Create quad from three vertices" create_quad
    "Create surface from vertices" createsurface
    "Extrude edges" extrude_edges
    - -
    "Smooth vertices" smooth_vertices
    "Weld vertices" weld_vertices
    "Unweld vertices" unshare_vertices
    "Optimize vertices" optimize
    "Optimize surfaces" optimize_surfaces
    - -
    "Convex hull" convexhull
    "Delaunay triangulation (front, X-Y)" {delaunay 0}
    "Delaunay triangulation (side, Z-Y)" {delaunay 1}
    "Delaunay triangulation (top, X-Z)" {delaunay 2}
    "Reduce polygons to 50%" {reduce 50}
    "Reduce polygons to 25%" {reduce 25}
}

add_vorl_entries [add_cascade $modelling_menu shape "Mirror and revolve"] {
    "Mirror X" {mirror 0}
    "Mirror Y" {mirror 1}
    "Mirror Z" {mirror 2}
    "Mirror geometry, +X side" {object_mirror 0}
    "Mirror geometry, -X side" {object_mirror 3}
    "Mirror geometry, +Y side" {object_mirror 1}
    "Mirror geometry, -Y side" {object_mirror 4}
    "Mirror geometry, +Z side" {object_mirror 2}
    "Mirror geometry, -Z side" {object_mirror 5}
    - -
    "Revolve about X" {revolve 0}
    "Revolve about Y" {revolve 1}
    "Revolve about Z" {revolve 2}
    "Extrude along path" extrude_along_path
}

add_vorl_entries [add_cascade $modelling_menu object "Object"] {
    "Group" group
    "Ungroup" ungroup
    "Merge objects" object_merge
    "Fragment" object_fragment
    "Explode" {object_explode 1.0}
}

add_vorl_entries [add_cascade $modelling_menu boolean "Boolean"] {
    "Boolean union" {boolean union}
    "Boolean intersection" {boolean intersect}
    "Boolean subtract" {boolean subtract}
    "Boolean cut" {boolean cut}
    "Knife" {boolean knife}
    "Knife cut" {boolean knifecut}
}

add_vorl_entries [add_cascade $modelling_menu subdivide "Subdivide"] {
    "Subdivide" object_subdivision
    "Subdivision level up" {adjust_subdivision_level 1}
    "Subdivision level down" {adjust_subdivision_level -1}
    "Remake subdivisions" remake_subdivisions
    "Commit subdivisions" commit_subdivisions
}

# The loaded textures are listed in the menu the core adds them to.
set texture_menu [add_cascade $modelling_menu texture "Texture"]
add_vorl_entries $texture_menu {
    "Load texture..." file_select_texture
}
$texture_menu add cascade -label "Set texture" -menu $loaded_textures_menu \
    -state [expr {[$loaded_textures_menu index end] eq "none" ? "disabled" : "normal"}]
add_vorl_entries $texture_menu {
    "No texture" selected_texture_off
    - -
    "Unwrap texture coordinates (conformal)" object_lscm
    "Set texture seam on vertices" {vertices_set_uv_seam 1}
    "Clear texture seam on vertices" {vertices_set_uv_seam 0}
}
$texture_menu add command -label "Texture Coordinates Editor..." -command uv_editor_open

# The core names the records on top of the undo and redo lists whenever
# either list changes, which is whenever the scene changes.
proc set_undo_string {name} {
    .main.mbar.edit entryconfigure 0 -label [string trim "Undo $name"]
    mark_scene_changed
}

proc set_redo_string {name} {
    .main.mbar.edit entryconfigure 1 -label [string trim "Redo $name"]
    mark_scene_changed
}

make_views .main.views
make_mode_bar .main.modes

# The message asks for room for 60 characters and takes whatever more the
# read-outs leave; a fixed width keeps a long text from widening the window.
# Packed first, it keeps its room when the window is narrow and the
# read-outs give theirs up instead (the coordinates first): a message is
# said once, a coordinate again as the pointer moves. The progress field
# takes room only while it shows something.
frame .main.status
label .main.status.message -textvariable status_message -anchor w -width 60
label .main.status.coors -textvariable coors -width 30 -anchor w
label .main.status.size -textvariable size -width 30 -anchor w
label .main.status.progress -textvariable progress_text
pack .main.status.message -side left -fill x -expand 1
pack .main.status.progress .main.status.size .main.status.coors -side right

# The answers of the command line, any length, scrolled in a few lines of
# their own. Read-only, but a click gives it the focus, so that a selected
# answer (an object's handle) can be copied (Ctrl+C) and pasted (Ctrl+V)
# into the next command.
frame .main.output
text .main.output.text -height 6 -width 1 -wrap char -state disabled \
    -yscrollcommand {.main.output.scroll set}
scrollbar .main.output.scroll -command {.main.output.text yview}
pack .main.output.scroll -side right -fill y
pack .main.output.text -side left -fill both -expand 1

proc show_answer {command answer} {
    set output .main.output.text
    $output configure -state normal
    $output insert end "vorl $command\n"
    set answer [string trimright $answer "\n"]
    if {$answer ne ""} {
        $output insert end "$answer\n"
    }
    $output configure -state disabled
    $output see end
}

# The words of the line are one vorl sub-command and its words. Up and Down
# walk through the lines run before; the line being typed comes back after
# the newest.
set command_line ""
set command_history {}
set history_place 0
set history_typed ""

frame .main.command
label .main.command.label -text "Command: vorl"
entry .main.command.entry -textvariable command_line
pack .main.command.label -side left
pack .main.command.entry -side left -fill x -expand 1
bind .main.command.entry <Return> run_command_line
bind .main.command.entry <Up> {step_command_history -1}
bind .main.command.entry <Down> {step_command_history 1}
bind .main.command.entry <Enter> {take_focus_under_pointer %W}
yield_keys_to_views .main.command.entry
yield_keys_to_views .main.output.text

proc run_command_line {} {
    set line $::command_line
    set ::command_line ""
    if {[string trim $line] eq ""} return
    if {[lindex $::command_history end] ne $line} {
        lappend ::command_history $line
    }
    set ::history_place [llength $::command_history]
    set ::history_typed ""
    if {[catch {run_scene_command $line} answer]} {
        set answer "error: $answer"
    }
    show_answer $line $answer
}

proc step_command_history {step} {
    set newest [llength $::command_history]
    set place [expr {$::history_place + $step}]
    if {$place < 0 || $place > $newest} return
    if {$::history_place == $newest} {
        set ::history_typed $::command_line
    }
    set ::history_place $place
    set ::command_line [expr {$place == $newest ? $::history_typed :
        [lindex $::command_history $place]}]
    .main.command.entry icursor end
}

pack .main.command -side bottom -fill x
pack .main.status -side bottom -fill x
pack .main.output -side bottom -fill x
pack .main.modes -side left -fill y -padx 2 -pady 2
pack .main.views -side top -fill both -expand 1
focus .main.command.entry

# Runs each file named in VORL_SCRIPTS (colon-separated), in order.
proc process_user_scripts {} {
    if {![info exists ::env(VORL_SCRIPTS)]} return
    foreach path [split $::env(VORL_SCRIPTS) :] {
        if {$path ne ""} {
            uplevel #0 [list source $path]
        }
    }
}
