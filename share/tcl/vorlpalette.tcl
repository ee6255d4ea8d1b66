# vorlpalette.tcl: the palette and texture notices. The minimal set shows no
# palette; the core's calls are accepted and ignored.

proc add_palette_button {colour index} {
}

proc remove_palette_button {index} {
}

proc edit_colour_ui {index args} {
}

proc watch_texture {name} {
}
