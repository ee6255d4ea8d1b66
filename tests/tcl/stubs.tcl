# stubs.tcl: the script procedures the core calls, as recorders, for the
# Tcl-level tests run by vorl_tclsh. Each .test file sources it first and
# ends with "cleanupTests" and "exit $::tests_failed".

package require tcltest 2.5
namespace import ::tcltest::*

# Every call the core made to a script procedure, oldest first, each as the
# list of its words.
set ::stub_calls {}

foreach proc_name {
    display_message sync_ui set_progress_bar add_palette_button
    remove_palette_button edit_colour_ui set_undo_string set_redo_string
    update_savefile_name bypass_system_dialogs show_tip
    set_select_mode_ui set_draw_mode_ui
} {
    proc $proc_name {args} [format {lappend ::stub_calls [linsert $args 0 %s]} $proc_name]
}
unset proc_name

# Nothing may block: the message box answers "ok" at once.
proc tk_messageBox {args} {
    lappend ::stub_calls [linsert $args 0 tk_messageBox]
    return ok
}

# The recorded calls (those of one procedure when it is named).
proc stub_calls {{proc_name ""}} {
    if {$proc_name eq ""} {
        return $::stub_calls
    }
    return [lmap call $::stub_calls {
        if {[lindex $call 0] ne $proc_name} continue
        set call
    }]
}

proc stub_reset {} {
    set ::stub_calls {}
}

# The texts of the message boxes the core showed.
proc stub_dialogs {} {
    return [lmap call [stub_calls tk_messageBox] {dict get [lrange $call 1 end] -message}]
}

# The answer of a script and the lines the core printed while it ran.
proc answer_and_output {script} {
    set output [vorltest stdout {set answer [uplevel 1 $script]}]
    list $answer $output
}

# After a step that is undone (a select mode change), runs the script on the
# selection as it is: answers the labels of the steps the script pushed and
# whether the undone step can still be redone.
proc redo_survives {script} {
    set mode [dict get [vorltest selection] mode]
    set other [expr {$mode == 1 ? 2 : 1}]
    vorl set_select_mode $other
    vorl undo
    stub_reset
    uplevel 1 $script
    set pushed [lmap call [stub_calls set_undo_string] {lindex $call 1}]
    vorl redo
    list $pushed [expr {[dict get [vorltest selection] mode] == $other}]
}

testConstraint vorltest [llength [info commands vorltest]]

# cleanupTests resets the counts, so the exit status is taken before.
set ::tests_failed 0
proc ::tcltest::cleanupTestsHook {} {
    set ::tests_failed [expr {$::tcltest::numTests(Failed) > 0}]
}
