# no_dialogs.tcl: put in front of the first UI script by the GUI tests. A
# message box would wait for a user who is not there: this one answers "ok"
# at once, keeps the text in ::test_dialogs and appends it to the file named
# by VORL_TEST_DIALOGS.

set ::test_dialogs {}

proc tk_messageBox {args} {
    set text [expr {[dict exists $args -message] ? [dict get $args -message] : ""}]
    lappend ::test_dialogs $text
    if {[info exists ::env(VORL_TEST_DIALOGS)]} {
        set log [open $::env(VORL_TEST_DIALOGS) a]
        puts $log $text
        close $log
    }
    return ok
}
