# vorl.tcl: the main window: menus, the views, the status line and a line
# that runs vorl sub-commands.

toplevel .main
wm title .main "Vorl"
wm protocol .main WM_DELETE_WINDOW file_quit

menu .main.mbar
.main configure -menu .main.mbar

menu .main.mbar.file -tearoff 0
.main.mbar add cascade -label "File" -menu .main.mbar.file
.main.mbar.file add command -label "Open..." -command file_open
.main.mbar.file add command -label "Save" -command file_save
.main.mbar.file add command -label "Save as..." -command file_save_as
.main.mbar.file add separator
.main.mbar.file add command -label "Quit" -command file_quit

menu .main.mbar.edit -tearoff 0
.main.mbar add cascade -label "Edit" -menu .main.mbar.edit
.main.mbar.edit add command -label "Undo" -command {vorl undo}
.main.mbar.edit add command -label "Redo" -command {vorl redo}

proc set_undo_string {name} {
    .main.mbar.edit entryconfigure 0 -label [string trim "Undo $name"]
}

proc set_redo_string {name} {
    .main.mbar.edit entryconfigure 1 -label [string trim "Redo $name"]
}

make_views .main.views

frame .main.status
label .main.status.message -textvariable status_message -anchor w
label .main.status.coors -textvariable coors -width 30 -anchor w
label .main.status.size -textvariable size -width 30 -anchor w
label .main.status.progress -textvariable progress_text -width 5
pack .main.status.message -side left -fill x -expand 1
pack .main.status.progress .main.status.size .main.status.coors -side right

# The words of the line are one vorl sub-command and its words; the answer
# goes to the status line.
set command_line ""
entry .main.command -textvariable command_line
bind .main.command <Return> run_command_line

proc run_command_line {} {
    if {[catch {vorl {*}$::command_line} answer]} {
        set answer "error: $answer"
    }
    display_message $answer
}

pack .main.command -side bottom -fill x
pack .main.status -side bottom -fill x
pack .main.views -side top -fill both -expand 1

# Runs each file named in VORL_SCRIPTS (colon-separated), in order.
proc process_user_scripts {} {
    if {![info exists ::env(VORL_SCRIPTS)]} return
    foreach path [split $::env(VORL_SCRIPTS) :] {
        if {$path ne ""} {
            uplevel #0 [list source $path]
        }
    }
}
