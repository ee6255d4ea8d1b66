# vorlops.tcl: the File operations: open, save, save as, quit.

set savefile_name ""
set vorl_filetypes {{{Vorl files} {.vorl}} {{All files} {*}}}

proc update_savefile_name {path} {
    set ::savefile_name $path
    if {[winfo exists .main]} {
        wm title .main "Vorl - [file tail $path]"
    }
}

proc file_open {} {
    set path [get_loadfilename "Open" $::vorl_filetypes]
    if {$path eq ""} return
    vorl load_vorl $path
    update_savefile_name $path
}

proc file_save {} {
    if {$::savefile_name eq ""} {
        file_save_as
        return
    }
    vorl save_vorl $::savefile_name
}

proc file_save_as {} {
    set path [get_savefilename "Save as" $::vorl_filetypes]
    if {$path eq ""} return
    vorl save_vorl $path
    update_savefile_name $path
}

proc file_quit {} {
    exit 0
}
