# brickport.tcl: the brickport plug-in's dialogs. The plug-in sources it
# from its own directory and calls these procedures during an import:
#   brk_settings          the options and the part library, before reading
#   brk_abort_start/_test/_end
#                         the progress window .brickport_abort with its
#                         label .brickport_abort.status and a stop button
#   brk_del_vertex/brk_get_vertex/brk_set_vertex
#                         a table from point keys to vertex handles, kept
#                         for scripts (the import keeps its own)

# The positions of the option string the dialog edits. A position is on
# when its character is "1"; the plug-in reads 22 positions, and the
# others keep whatever they hold.
set brk_option_rows {
    1  "Put the model into a group named after the file"
    2  "Make each sub-file of the model an object of its own"
    5  "Leave out lines"
    10 "Leave out studs"
    11 "Use low-resolution studs"
    15 "Leave out triangles and quads"
    16 "Make one-sided surfaces, front and back"
    20 "Keep the sections of multi-part files"
    21 "Write every file read into one multi-part file (next import only)"
}
set brk_option_length 22

# The value of a preference of the plug-in; "" before the plug-in has
# registered it.
proc brk_pref {name} {
    if {[info exists ::prefs_$name]} {
        return [set ::prefs_$name]
    }
    return ""
}

# The option string padded with "0" to the length the plug-in reads.
proc brk_option_string {text} {
    set missing [expr {$::brk_option_length - [string length $text]}]
    if {$missing > 0} {
        append text [string repeat 0 $missing]
    }
    return $text
}

# Shows the import options and the part library's directory and waits.
# Results: "1" after OK, with prefs_brickport_settings (at least 22
# characters) and prefs_brickport_base_path filled; "0" after Cancel or
# closing the window, nothing changed.
proc brk_settings {} {
    set w .brk_settings
    destroy $w
    toplevel $w
    wm title $w "brickport import"
    set options [brk_option_string [brk_pref brickport_settings]]
    set row 0
    foreach {position label} $::brk_option_rows {
        set ::brk_settings_value($position) [expr {[string index $options $position] eq "1"}]
        checkbutton $w.c$position -text $label -variable ::brk_settings_value($position) \
            -anchor w
        grid $w.c$position -row $row -column 0 -columnspan 3 -sticky w
        incr row
    }
    set ::brk_settings_value(base_path) [brk_pref brickport_base_path]
    entry_row $w base_path "Part library" ::brk_settings_value(base_path) 40 $row
    button $w.browse -text "..." -command brk_settings_browse
    grid $w.browse -row $row -column 2
    incr row
    frame $w.buttons
    button $w.buttons.ok -text "OK" -command {brk_settings_close 1}
    button $w.buttons.cancel -text "Cancel" -command {brk_settings_close 0}
    pack $w.buttons.ok $w.buttons.cancel -side left -padx 4 -pady 4
    grid $w.buttons -row $row -column 0 -columnspan 3
    grid columnconfigure $w 1 -weight 1
    bind $w <Return> {brk_settings_close 1}
    bind $w <Escape> {brk_settings_close 0}
    wm protocol $w WM_DELETE_WINDOW {brk_settings_close 0}
    focus $w.buttons.ok
    grab $w
    set ::brk_settings_answer ""
    vwait ::brk_settings_answer
    return $::brk_settings_answer
}

proc brk_settings_browse {} {
    set directory [tk_chooseDirectory -title "Part library" -parent .brk_settings \
        -initialdir $::brk_settings_value(base_path)]
    if {$directory ne ""} {
        set ::brk_settings_value(base_path) $directory
    }
}

proc brk_settings_close {ok} {
    if {$ok} {
        set options [brk_option_string [brk_pref brickport_settings]]
        foreach {position label} $::brk_option_rows {
            set options [string replace $options $position $position \
                [expr {$::brk_settings_value($position) ? 1 : 0}]]
        }
        set ::prefs_brickport_settings $options
        set ::prefs_brickport_base_path $::brk_settings_value(base_path)
    }
    grab release .brk_settings
    destroy .brk_settings
    set ::brk_settings_answer [expr {$ok ? 1 : 0}]
}

# The program's scripts may bring their own.
if {[info commands centre_window_on_screen] eq ""} {
    proc centre_window_on_screen {w} {
        update idletasks
        set x [expr {max(0, ([winfo screenwidth $w] - [winfo reqwidth $w]) / 2)}]
        set y [expr {max(0, ([winfo screenheight $w] - [winfo reqheight $w]) / 2)}]
        wm geometry $w +$x+$y
    }
}

# The progress window. It holds the grab while the import runs, so that
# the events brk_abort_test lets through can reach nothing but its stop
# button.
proc brk_abort_start {} {
    set ::brk_abort_stopped 0
    set w .brickport_abort
    destroy $w
    toplevel $w
    wm title $w "brickport"
    label $w.status -text "Loading" -anchor w
    button $w.stop -text "Stop" -command brk_abort_stop
    pack $w.status -side top -fill x -padx 8 -pady 4
    pack $w.stop -side top -padx 8 -pady 4
    wm protocol $w WM_DELETE_WINDOW brk_abort_stop
    centre_window_on_screen $w
    grab $w
}

proc brk_abort_stop {} {
    set ::brk_abort_stopped 1
}

# Lets the window redraw and its button be pressed. Results: "1" once the
# stop button was pressed (or the window closed), else "0".
proc brk_abort_test {} {
    update
    expr {[info exists ::brk_abort_stopped] && $::brk_abort_stopped ? 1 : 0}
}

proc brk_abort_end {} {
    catch {grab release .brickport_abort}
    destroy .brickport_abort
}

proc brk_del_vertex {} {
    array unset ::brk_vertex
    array set ::brk_vertex {}
}

# Results: the handle stored under key, "" when none.
proc brk_get_vertex {key} {
    if {[info exists ::brk_vertex($key)]} {
        return $::brk_vertex($key)
    }
    return ""
}

proc brk_set_vertex {key handle} {
    set ::brk_vertex($key) $handle
}
