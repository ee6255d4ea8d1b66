# vorlpalette.tcl: the palette and texture notices. The minimal set shows no
# palette; the core's palette calls are accepted and ignored.

proc add_palette_button {colour index} {
}

proc remove_palette_button {index} {
}

proc edit_colour_ui {index args} {
}

# The core adds an entry for each texture it loads to the menu of this
# path, whose entry sets that texture on the selection; the Modelling menu
# shows it as a cascade. Its parents are menus that are never shown.
set loaded_textures_menu .mbar.object.menu.texture
foreach path {.mbar .mbar.object .mbar.object.menu .mbar.object.menu.texture} {
    menu $path -tearoff 0
}

# Called after each texture load: the cascade has entries from now on.
proc watch_texture {name} {
    set menu .main.mbar.modelling.texture
    if {[winfo exists $menu]} {
        $menu entryconfigure "Set texture" -state normal
    }
}
