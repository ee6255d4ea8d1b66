# long_box.tcl: run inside vorl through VORL_SCRIPTS with Tk's own message
# box, on a screen of any size. A box whose text is taller than the screen
# keeps its heading and its buttons on the screen and scrolls its text;
# it answers the button pressed as Tk's box does. A short text still gets
# Tk's box. Exits with 7 when every check passed, else 1.

set failures {}

# Notes what failed when the condition (an expression, run where check is
# called) is false.
proc check {what condition} {
    if {![uplevel 1 [list expr $condition]]} {
        lappend ::failures $what
    }
}

# The window's rectangle lies whole on the screen.
proc on_screen {w} {
    expr {[winfo rootx $w] >= 0 && [winfo rooty $w] >= 0 &&
        [winfo rootx $w] + [winfo width $w] <= [winfo screenwidth $w] &&
        [winfo rooty $w] + [winfo height $w] <= [winfo screenheight $w]}
}

# Runs script once the window w is shown, then presses the button; ends
# the test when w has not come within ten seconds.
proc when_shown {w button script {tries 200}} {
    if {![winfo exists $w] || ![winfo ismapped $w] || ![winfo ismapped $button]} {
        if {$tries == 0} {
            puts stderr "FAILED: $w was not shown"
            exit 1
        }
        after 50 [list when_shown $w $button $script [expr {$tries - 1}]]
        return
    }
    uplevel #0 $script
    $button invoke
}

# As a load box of 64 lines: a heading, a blank line, then the notes, some
# long enough to wrap.
set lines [list "Load file:" ""]
for {set i 1} {$i <= 64} {incr i} {
    lappend lines "line $i: a note about what the reader left out of the file[string repeat " and more" [expr {$i % 3 * 4}]]"
}
set long [join $lines \n]

set w .vorl_long_message
after idle [list when_shown $w $w.buttons.no {
    check "heading [$w.heading cget -text]" {[$w.heading cget -text] eq "Load file:"}
    foreach part [list $w.heading $w.buttons.yes $w.buttons.no $w.buttons.cancel] {
        check "$part on the screen" {[on_screen $part]}
    }
    check "the text scrolls" {[lindex [$w.body.text yview] 1] < 1}
    check "the text starts below the heading" {[string match "line 1:*" [$w.body.text get 1.0 1.end]]}
}]
set answer [tk_messageBox -title "Vorl message" -message $long -type yesnocancel -icon info \
    -parent .]
check "answer $answer" {$answer eq "no"}
check "the box is gone" {![winfo exists $w]}

# A short text: Tk's own box.
after idle [list when_shown .__tk__messagebox .__tk__messagebox.ok {}]
set answer [tk_messageBox -title "Vorl message" -message "Load file:\n\nshort" -type ok \
    -icon info -parent .]
check "short answer $answer" {$answer eq "ok"}

if {[llength $failures]} {
    puts stderr "FAILED: [join $failures {; }]"
    exit 1
}
exit 7
