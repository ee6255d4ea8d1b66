# vorlutil.tcl: the status line and the procedures the core reports through.
#
# This is the minimal script set: enough of a user interface to start the
# program, look at the scene and drive the core through its vorl command.
# The core sets the globals coors and size (the coordinate read-outs) and
# adds to the menu .mbar.object.menu.texture (vorlpalette.tcl) and the
# labels .uvedit.info / .uvedit.info2 (vorluvedit.tcl).

set status_message ""
set last_message ""
set progress_text ""
set coors ""
set size ""

# The status line shows one line whatever the text holds; last_message
# keeps the text as the core sent it.
proc display_message {text} {
    set ::last_message $text
    set ::status_message [string map {"\n" " "} $text]
}

proc set_progress_bar {percent} {
    set ::progress_text [expr {$percent > 0 && $percent < 100 ? "$percent%" : ""}]
}

# Every status field reads a linked variable or one the core sets, so
# there is nothing to fetch here.
proc sync_ui {} {
}

# A row of a settings dialog w: the label in the first column, an entry of
# the variable in the second.
proc entry_row {w key label variable width row} {
    label $w.l_$key -text $label -anchor w
    entry $w.e_$key -textvariable $variable -width $width
    grid $w.l_$key -row $row -column 0 -sticky w
    grid $w.e_$key -row $row -column 1 -sticky ew
}

# Tk 8.6's spinbox bindings remember which part of the widget the last
# plain press of button 1 went to, and a drag reads it; a Shift or Control
# press makes no such note, so a drag after one, before any plain press,
# failed on the missing note. The entry part is what such a press is on
# when nothing says otherwise.
if {[namespace exists ::tk] && ![info exists ::tk::Priv(element)]} {
    set ::tk::Priv(element) entry
}

# Tk's message box grows with its text: a text taller than the screen puts
# the box's first line (its heading, such as "Load file:") above the top of
# the screen and its buttons below the bottom, and it cannot be answered. A
# text that would not fit goes into a box of the same words whose text
# scrolls between the heading and the buttons, which stay in view.
if {[namespace exists ::tk] && [auto_load ::tk::MessageBox] &&
        ![llength [info commands ::tk::vorl_whole_message_box]]} {
    rename ::tk::MessageBox ::tk::vorl_whole_message_box
    proc ::tk::MessageBox {args} {
        if {[message_box_text_room] < [message_box_text_height [message_box_option $args -message]]} {
            return [scrolled_message_box $args]
        }
        ::tk::vorl_whole_message_box {*}$args
    }
}

# The value of a tk_messageBox option among the words, or the fallback.
proc message_box_option {words name {fallback ""}} {
    foreach {option value} $words {
        if {$option eq $name} {
            return $value
        }
    }
    return $fallback
}

# The height the text takes as Tk's box lays it out (its caption font, its
# wrap length).
proc message_box_text_height {text} {
    set probe [ttk::label .vorl_message_probe -text $text -font TkCaptionFont -wraplength 3i \
        -justify left]
    set height [winfo reqheight $probe]
    destroy $probe
    return $height
}

# The height a box's text may take: three quarters of the screen, the rest
# left to the title bar, the heading and the buttons.
proc message_box_text_room {} {
    expr {[winfo screenheight .] * 3 / 4}
}

# The box of a long text: its first line as the heading, the rest in a
# text that scrolls, the buttons of -type. Results: the name of the button
# pressed, as tk_messageBox answers.
proc scrolled_message_box {words} {
    set lines [split [message_box_option $words -message] \n]
    set type [message_box_option $words -type ok]
    set buttons [dict get {ok ok okcancel {ok cancel} yesno {yes no}
        yesnocancel {yes no cancel} retrycancel {retry cancel}
        abortretryignore {abort retry ignore}} $type]
    set default [message_box_option $words -default [lindex $buttons 0]]
    set parent [message_box_option $words -parent .]
    set w .vorl_long_message
    destroy $w
    toplevel $w -class Dialog
    wm withdraw $w
    wm title $w [message_box_option $words -title]
    if {[winfo viewable [winfo toplevel $parent]]} {
        wm transient $w [winfo toplevel $parent]
    }
    ttk::label $w.heading -text [lindex $lines 0] -font TkCaptionFont -anchor w -justify left \
        -wraplength [expr {[winfo screenwidth .] / 2}]
    ttk::frame $w.buttons
    foreach name $buttons {
        ttk::button $w.buttons.$name -text [string totitle $name] \
            -default [expr {$name eq $default ? "active" : "normal"}] \
            -command [list set ::vorl_message_answer $name]
        pack $w.buttons.$name -side left -padx 4
    }
    ttk::frame $w.body
    text $w.body.text -wrap word -width 60 -font TkDefaultFont -relief flat \
        -yscrollcommand [list $w.body.scroll set]
    ttk::scrollbar $w.body.scroll -command [list $w.body.text yview]
    $w.body.text insert end [string trimleft [join [lrange $lines 1 end] \n] \n]
    $w.body.text configure -state disabled
    # Packed before the text, so that the heading and the buttons keep
    # their room whatever the text's size.
    pack $w.heading -side top -fill x -padx 12 -pady {12 6}
    pack $w.buttons -side bottom -pady 8
    pack $w.body -side top -fill both -expand 1 -padx 12
    pack $w.body.scroll -side right -fill y
    pack $w.body.text -side left -fill both -expand 1
    update idletasks
    set room [expr {[message_box_text_room] - [winfo reqheight $w.heading] -
        [winfo reqheight $w.buttons]}]
    set rows [expr {max(3, $room / [font metrics TkDefaultFont -linespace])}]
    $w.body.text configure -height $rows
    update idletasks
    wm geometry $w +[expr {max(0, ([winfo screenwidth .] - [winfo reqwidth $w]) / 2)}]+[expr {
        max(0, ([winfo screenheight .] - [winfo reqheight $w]) / 2)}]
    wm deiconify $w

    # Closing the window cancels, where the box can be cancelled.
    set cancel [expr {"cancel" in $buttons ? "cancel" : $type eq "ok" ? "ok" : ""}]
    if {$cancel ne ""} {
        wm protocol $w WM_DELETE_WINDOW [list set ::vorl_message_answer $cancel]
        bind $w <Escape> [list set ::vorl_message_answer $cancel]
    } else {
        wm protocol $w WM_DELETE_WINDOW { }
    }
    bind $w <Return> [list $w.buttons.$default invoke]
    set ::vorl_message_answer ""
    ::tk::SetFocusGrab $w $w.buttons.$default
    vwait ::vorl_message_answer
    ::tk::RestoreFocusGrab $w $w.buttons.$default
    return $::vorl_message_answer
}
