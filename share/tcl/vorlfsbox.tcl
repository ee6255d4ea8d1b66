# vorlfsbox.tcl: the file-name dialogs the core asks for. Each takes a title
# and a Tk file-types list and answers the chosen path, or "".

set system_dialogs 1
# The core sets fsBox(currentfilter) before some of the dialogs.
set fsBox(currentfilter) 0

# The dialogs open in the directory the program was started from (the
# working directory is VORL_HOME by now), then in the one last chosen from.
set file_dialog_directory [expr {[info exists vorl_start_directory] &&
    $vorl_start_directory ne "" ? $vorl_start_directory : [pwd]}]

# Called when the preference use_system_dialogs is off. Tk's own dialogs are
# the only ones here, so there is nothing to switch.
proc bypass_system_dialogs {} {
    set ::system_dialogs 0
}

proc dialog_parent {} {
    expr {[winfo exists .main] ? ".main" : "."}
}

# Runs a Tk file dialog (tk_getOpenFile, tk_getSaveFile) with the words
# every dialog here shares.
proc file_dialog {dialog title filetypes args} {
    set path [$dialog -title $title -filetypes $filetypes -parent [dialog_parent] \
        -initialdir $::file_dialog_directory {*}$args]
    if {$path ne ""} {
        set ::file_dialog_directory [file dirname $path]
    }
    return $path
}

proc get_loadfilename {title filetypes} {
    file_dialog tk_getOpenFile $title $filetypes
}

proc get_importfilename {title filetypes} {
    file_dialog tk_getOpenFile $title $filetypes
}

proc get_opentexturename {title filetypes} {
    file_dialog tk_getOpenFile $title $filetypes
}

proc get_savefilename {title filetypes} {
    file_dialog tk_getSaveFile $title $filetypes
}

proc get_exportfilename {title filetypes {initial ""}} {
    file_dialog tk_getSaveFile $title $filetypes -initialfile $initial
}

proc get_exportfolder {title} {
    tk_chooseDirectory -title $title -parent [dialog_parent] \
        -initialdir $::file_dialog_directory
}
