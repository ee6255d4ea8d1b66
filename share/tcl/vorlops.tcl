# vorlops.tcl: the File operations: new, open, import, save, save as, quit.
#
# savefile_name is the scene's file, the one Save writes: the native file
# last opened or saved, "" for none. unsaved_changes (linked to the core)
# says whether the scene has changed since; New, Open and Quit ask before
# they would lose such changes.

set savefile_name ""
set vorl_filetypes {{{Vorl files} {.vorl}} {{All files} {*}}}

# Sub-commands that only answer, those that only move the views (each
# redraws what it moved) and the choice of edit mode: running one leaves
# the scene as it was.
set query_commands {help list get_* *_get_* *_is_* entitymanager_* viewid_to_entity
    view_window_name_to_viewid set_draw_mode fit_all views_fit_all fit_selected_all
    goto_selected_all reset_views view_fit_all view_fit_selected view_goto_selected
    view_reset zoomview redraw_* view_redraw}

proc mark_scene_changed {} {
    set ::unsaved_changes 1
}

proc command_changes_scene {word} {
    foreach pattern $::query_commands {
        if {[string match $pattern $word]} {
            return 0
        }
    }
    return 1
}

# Runs vorl with the words, as the command line and the menus do; a command
# that may change the scene, and was not refused for its words, leaves it
# marked changed and the views redrawn.
# Results: the command's answer. The core refuses an unknown edit mode with
# a line on standard output alone: the answer repeats it.
proc run_scene_command {words} {
    set announced $::draw_mode_announcements
    set refused $::words_refused
    set answer [vorl {*}$words]
    # A word refused for its words changed nothing.
    if {$::words_refused == $refused && [command_changes_scene [lindex $words 0]]} {
        mark_scene_changed
        vorl redraw_all
    }
    if {[lindex $words 0] eq "set_draw_mode" && [llength $words] == 2 &&
            $::draw_mode_announcements == $announced} {
        set answer "ERROR!!! mode [lindex $words 1] has no equiv number!"
    }
    return $answer
}

# The scene now matches the file at path; a scene that a load read only in
# part (scene_read_in_part, kept by the core) still counts as changed, so
# that Quit asks, and Save asks again before it writes over that file.
proc set_scene_file {path} {
    set ::savefile_name $path
    set ::unsaved_changes [expr {[info exists ::scene_read_in_part] && $::scene_read_in_part}]
    if {[winfo exists .main]} {
        wm title .main [expr {$path eq "" ? "Vorl" : "Vorl - [file tail $path]"}]
    }
}

# Called by the core with the model loaded from the command line. Save
# writes the native format, so a file of another format never becomes the
# file it overwrites.
proc update_savefile_name {path} {
    set_scene_file [expr {[string equal -nocase [file extension $path] .vorl] ? $path : ""}]
}

# Before something that would lose unsaved changes ("quitting", ...): asks
# whether to save them. Results: 1 when the caller may go on (saved,
# discarded, or nothing to lose), 0 when it must stop.
proc confirm_discard {doing} {
    if {!$::unsaved_changes} {
        return 1
    }
    set name [expr {$::savefile_name eq "" ? "the scene" : [file tail $::savefile_name]}]
    set answer [tk_messageBox -parent [dialog_parent] -title "Vorl" -icon warning \
        -type yesnocancel -default yes \
        -message "The changes to $name are not saved. Save them before $doing?"]
    switch -- $answer {
        yes { return [file_save] }
        no { return 1 }
        default { return 0 }
    }
}

# Replaces the scene with the file's, reading the file once. Results: 1
# when it did; 0 when nothing loaded (the reader has said why, or its
# options were cancelled, or memory ran out and the open was taken back),
# and the scene, its undo history and its file stay as they were. Only an
# answer of 1 means that the new scene stands.
proc open_scene {path} {
    if {[catch {vorl open_file $path} opened] || $opened ne "1"} {
        display_message "Open: nothing loaded from $path - the scene is unchanged"
        return 0
    }
    update_savefile_name $path
    return 1
}

# Writes the scene to path as a native file. Results: 1 when written (path
# is then the scene's file), 0 when not (the writer has said why).
proc save_scene {path} {
    set ::last_message ""
    vorl save_vorl $path
    if {$::last_message ne "written file $path"} {
        return 0
    }
    set_scene_file $path
    return 1
}

proc file_new {} {
    if {![confirm_discard "starting a new scene"]} return
    vorl clear_all
    vorl redraw_all
    set_scene_file ""
}

proc file_open {} {
    if {![confirm_discard "opening another file"]} return
    set path [get_loadfilename "Open" $::vorl_filetypes]
    if {$path ne ""} {
        open_scene $path
    }
}

# Adds a file's objects to the scene; the scene's file stays.
proc file_import {} {
    vorl load_file_select "Import"
}

# Results: 1 when the scene was saved.
proc file_save {} {
    if {$::savefile_name eq ""} {
        return [file_save_as]
    }
    save_scene $::savefile_name
}

proc file_save_as {} {
    set path [get_savefilename "Save as" $::vorl_filetypes]
    if {$path eq ""} {
        return 0
    }
    save_scene $path
}

# Settings are saved on the way out when save_settings_on_exit is on.
proc file_quit {} {
    if {![confirm_discard "quitting"]} return
    if {[info exists ::prefs_save_settings_on_exit] && $::prefs_save_settings_on_exit} {
        vorl save_settings
    }
    exit 0
}
