# vorlfsbox.tcl: the file-name dialogs the core asks for. Each takes a title
# and a Tk file-types list and answers the chosen path, or "".

set system_dialogs 1
# The core sets fsBox(currentfilter) before some of the dialogs.
set fsBox(currentfilter) 0

# Called when the preference use_system_dialogs is off. Tk's own dialogs are
# the only ones here, so there is nothing to switch.
proc bypass_system_dialogs {} {
    set ::system_dialogs 0
}

proc dialog_parent {} {
    expr {[winfo exists .main] ? ".main" : "."}
}

proc get_loadfilename {title filetypes} {
    tk_getOpenFile -title $title -filetypes $filetypes -parent [dialog_parent]
}

proc get_importfilename {title filetypes} {
    tk_getOpenFile -title $title -filetypes $filetypes -parent [dialog_parent]
}

proc get_opentexturename {title filetypes} {
    tk_getOpenFile -title $title -filetypes $filetypes -parent [dialog_parent]
}

proc get_savefilename {title filetypes} {
    tk_getSaveFile -title $title -filetypes $filetypes -parent [dialog_parent]
}

proc get_exportfilename {title filetypes {initial ""}} {
    tk_getSaveFile -title $title -filetypes $filetypes -initialfile $initial \
        -parent [dialog_parent]
}

proc get_exportfolder {title} {
    tk_chooseDirectory -title $title -parent [dialog_parent]
}
