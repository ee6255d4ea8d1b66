# vorlplugins.tcl: the menu items plug-ins add, in a Tools menu made when the
# first arrives, and the export menu.

proc tools_menu {} {
    if {![winfo exists .main.mbar.tools]} {
        menu .main.mbar.tools -tearoff 0
        .main.mbar add cascade -label "Tools" -menu .main.mbar.tools
    }
    return .main.mbar.tools
}

proc add_tools_menu_item {label command help} {
    [tools_menu] add command -label $label -command $command
}

proc add_export_menu_item {label command} {
    if {![winfo exists .main.mbar.file.export]} {
        menu .main.mbar.file.export -tearoff 0
        # After the entries that save, before the separator above Quit.
        set place [expr {[.main.mbar.file index "Quit"] - 1}]
        .main.mbar.file insert $place cascade -label "Export" -menu .main.mbar.file.export
    }
    .main.mbar.file.export add command -label $label -command $command
}
