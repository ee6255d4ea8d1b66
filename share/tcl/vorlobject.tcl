# vorlobject.tcl: what the core tells the object, vertex and surface menus
# and the mode buttons. The minimal set has no such menus: plug-in items are
# kept in the Tools menu, modes only remembered.

set draw_mode ""
set select_mode ""

proc add_object_menu_item {label command help} {
    add_tools_menu_item $label $command $help
}

proc add_vertex_menu_item {label command help} {
    add_tools_menu_item $label $command $help
}

proc add_surface_menu_item {label command help} {
    add_tools_menu_item $label $command $help
}

proc set_draw_mode_ui {mode} {
    set ::draw_mode $mode
}

proc set_select_mode_ui {mode} {
    set ::select_mode $mode
}
