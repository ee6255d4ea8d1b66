# vorlobject.tcl: the modes a mouse press in a view works in, shown in a
# mode bar and told by the core, and the menu items plug-ins add for
# objects, vertices and surfaces (kept in the Tools menu).

# The core names the current modes through set_draw_mode_ui and
# set_select_mode_ui; the mode bar's buttons show these two variables.
set draw_mode ""
set select_mode ""
# Counts the core's announcements of the edit mode, so that a request the
# core refused can be told from one that changed nothing.
set draw_mode_announcements 0

# The edit modes a user chooses: name, label. Move mode also selects (a
# click or a band on empty space) and resizes (a handle of the selection's
# box). The drawing modes make a new object: the first three by clicks,
# the others by dragging out its box; a light is placed by a click.
set edit_modes {
    move "Select/Move"
    rotate "Rotate"
    extrude "Extrude"
}
set drawing_modes {
    polygon "Polygon"
    polyline "Closed line"
    line "Line"
    circle "Circle"
    disk "Disk"
    rect "Rectangle"
    grid "Grid"
    mesh "Mesh"
    box "Box"
    cylinder "Cylinder"
    sphere "Sphere"
    block "Block"
    light "Light"
}
# The select modes: the core's code, name and label.
set select_modes {
    0 tree "Group"
    1 object "Object"
    2 surface "Surface"
    3 vertex "Vertex"
}

proc set_draw_mode_ui {mode} {
    set ::draw_mode $mode
    incr ::draw_mode_announcements
}

proc set_select_mode_ui {mode} {
    set ::select_mode $mode
}

# Buttons, one per mode, the current one pressed in, under a title for
# each kind. The buttons are named by their modes (.sphere, .select_vertex).
# The drawing and select modes stand two to a row, so that the whole bar
# fits beside the views on a screen of 1024x768 with any font.
proc make_mode_bar {bar} {
    frame $bar
    grid columnconfigure $bar {0 1} -uniform modes
    set sections {}
    foreach {title modes columns} [list "Mode" $::edit_modes 1 "Draw" $::drawing_modes 2] {
        set buttons {}
        foreach {mode label} $modes {
            lappend buttons $mode $label [list ::draw_mode $mode [list vorl set_draw_mode $mode]]
        }
        lappend sections $title $columns $buttons
    }
    set buttons {}
    foreach {code mode label} $::select_modes {
        lappend buttons select_$mode $label [list ::select_mode $mode \
            [list run_scene_command [list set_select_mode $code]]]
    }
    lappend sections "Select" 2 $buttons
    set row 0
    foreach {title columns buttons} $sections {
        label $bar.title_$title -text $title -anchor w
        grid $bar.title_$title -row $row -column 0 -columnspan 2 -sticky ew
        incr row
        set column 0
        foreach {name label choice} $buttons {
            lassign $choice variable value command
            radiobutton $bar.$name -text $label -variable $variable -value $value \
                -command $command -indicatoron 0 -anchor w -pady 1
            grid $bar.$name -row $row -column $column -columnspan [expr {3 - $columns}] \
                -sticky ew
            if {[incr column] == $columns} {
                set column 0
                incr row
            }
        }
        if {$column != 0} {
            incr row
        }
    }
    return $bar
}

# The same choices as radio entries of a menu.
proc add_draw_mode_entries {menu modes} {
    foreach {mode label} $modes {
        $menu add radiobutton -label $label -variable ::draw_mode -value $mode \
            -command [list vorl set_draw_mode $mode]
    }
}

proc add_select_mode_entries {menu} {
    foreach {code mode label} $::select_modes {
        $menu add radiobutton -label "$label mode" -variable ::select_mode -value $mode \
            -command [list run_scene_command [list set_select_mode $code]]
    }
}

proc add_object_menu_item {label command help} {
    add_tools_menu_item $label $command $help
}

proc add_vertex_menu_item {label command help} {
    add_tools_menu_item $label $command $help
}

proc add_surface_menu_item {label command help} {
    add_tools_menu_item $label $command $help
}
