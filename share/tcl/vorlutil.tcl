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
