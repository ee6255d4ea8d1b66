# tk_bindings.tcl: run inside vorl through VORL_SCRIPTS with the staged
# plug-ins. Gestures that Tk 8.6's own bindings fail on, made in the
# program's dialogs: a Shift or Control press in a spinbox of the greeble
# dialog dragged out of it as the first press, and a Shift drag in the list
# of a file dialog. None may raise a background error. Exits with 7 when
# every check passed, else 1 (failures on standard error).

set ::failed {}
set ::errors {}
interp bgerror {} [list apply {{message options} {lappend ::errors $message}}]

proc descendants {w} {
    set all {}
    foreach child [winfo children $w] {
        lappend all $child {*}[descendants $child]
    }
    return $all
}

# A press with the modifier state, then the pointer leaving the widget with
# the button held, then the release: the drag that scrolls a spinbox.
proc press_and_drag_out {w state} {
    set y [expr {[winfo height $w] / 2}]
    event generate $w <ButtonPress-1> -x 2 -y $y -state $state
    event generate $w <Leave> -x [expr {[winfo width $w] + 20}] -y $y -state [expr {$state | 256}]
    after 120
    update
    event generate $w <ButtonRelease-1> -x 2 -y $y -state [expr {$state | 256}]
    update
}

proc spinbox_checks {} {
    gbxgreeble_dialog
    update
    set spinboxes [lmap w [descendants .gbxgreeble] {
        expr {[winfo class $w] eq "Spinbox" ? $w : [continue]}
    }]
    if {[llength $spinboxes] < 2} {
        lappend ::failed "the greeble dialog holds spinboxes ($spinboxes)"
        return
    }
    # No plain press has come before these in this run, as the fault needs.
    press_and_drag_out [lindex $spinboxes 0] 1
    press_and_drag_out [lindex $spinboxes 1] 4
    gbxgreeble_close
}

# Drives the open file dialog from inside its own wait: a Shift press on the
# list and a Shift drag over it, then Cancel.
proc drag_in_file_list {} {
    set dialog [lsearch -inline -glob [descendants .] *.__tk_filedialog]
    if {$dialog eq ""} {
        after 50 drag_in_file_list
        return
    }
    update
    set canvas [lindex [lmap w [descendants $dialog] {
        expr {[winfo class $w] eq "Canvas" ? $w : [continue]}
    }] 0]
    if {$canvas eq ""} {
        lappend ::failed "the file dialog shows its list"
    } else {
        set x [expr {[winfo width $canvas] / 3}]
        set y [expr {[winfo height $canvas] / 3}]
        event generate $canvas <Shift-ButtonPress-1> -x $x -y $y -state 1
        event generate $canvas <B1-Motion> -x [expr {$x + 10}] -y [expr {$y + 10}] -state 257
        event generate $canvas <ButtonRelease-1> -x [expr {$x + 10}] -y [expr {$y + 10}] -state 257
        update
    }
    ${dialog}.contents.f2.cancel invoke
}

proc file_list_checks {} {
    # Files for the list to show, in the folder the dialog opens in.
    foreach name {a b c} {
        close [open [file join $::file_dialog_directory $name.vorl] w]
    }
    after 50 drag_in_file_list
    get_loadfilename "Open" {{"Vorl" .vorl}}
}

proc run_checks {} {
    spinbox_checks
    file_list_checks
    foreach message $::errors {
        lappend ::failed "background error: $message"
    }
    foreach failure $::failed {
        puts stderr "FAILED: $failure"
    }
    exit [expr {[llength $::failed] == 0 ? 7 : 1}]
}

after idle run_checks
