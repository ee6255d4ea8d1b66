# command_line.tcl: run inside vorl through VORL_SCRIPTS, after
# user_actions.tcl. The command line as a user types into it: its label,
# answers of any length in the output area while the window keeps its size,
# the history, help for an unknown word, and a handle copied from an answer
# into the next command. Exits with 7 when every check passed, else 1.

proc last_answer {} {
    set lines [split [string trimright [.main.output.text get 1.0 end] "\n"] "\n"]
    lindex $lines end
}

# The main window's size, and whether the command line shows inside it.
proc window_layout {} {
    update
    set entry .main.command.entry
    set inside [expr {[winfo ismapped $entry] &&
        [winfo rooty $entry] + [winfo height $entry] <= [winfo rooty .main] + [winfo height .main]}]
    list [winfo width .main] [winfo height .main] $inside [winfo reqheight .main.status.message]
}

proc run_command_line_checks {} {
    check "the command line has a label" \
        {[winfo exists .main.command.label] && [.main.command.label cget -text] ne ""}
    set layout [window_layout]
    check "the command line shows ($layout)" {[lindex $layout 2]}

    # A long answer and a long, many-line message.
    type_line "list"
    check "the line clears after Return" {[.main.command.entry get] eq ""}
    set output [.main.output.text get 1.0 end]
    check "the answer is in the output area" \
        {[string first "\nhelp  \"help <command>" $output] >= 0}
    check "the status line does not hold the answer" {[string first "help" $::status_message] < 0}
    display_message "[string repeat {a long message } 40]\nsecond line\nthird line"
    check "the window keeps its size and the command line ([window_layout], was $layout)" \
        {[window_layout] eq $layout}

    # History: Up walks back, Down forward, then to the line being typed.
    type_line "new_cube"
    set cube [last_answer]
    check "new_cube answers a handle ($cube)" {[string is wide -strict $cube]}
    type_text "xy"
    set seen {}
    foreach key {Up Up Up Down Down} {
        press $key
        lappend seen [.main.command.entry get]
    }
    check "Up and Down walk the history ($seen)" \
        {$seen eq {new_cube list list new_cube xy}}
    set ::command_line ""

    type_line "help no_such_word"
    check "help of an unknown word says so ([last_answer])" \
        {[string first "unknown command 'no_such_word'" [last_answer]] == 0}

    # The handle, selected in the output area, copied and pasted after a
    # typed word.
    set output .main.output.text
    set found [$output search -backwards -exact $cube end]
    $output tag add sel $found "$found + [string length $cube] chars"
    focus $output
    event generate $output <Control-Key-c>
    set before [$output get 1.0 end]
    press x $output
    check "the output area cannot be typed into" {[$output get 1.0 end] eq $before}
    type_text "object_get_name "
    event generate .main.command.entry <Control-Key-v>
    check "the handle is pasted ([.main.command.entry get])" \
        {[.main.command.entry get] eq "object_get_name $cube"}
    press Return
    set name [vorl object_get_name $cube]
    check "the pasted handle names the cube ([last_answer], not $name)" \
        {$name ne "" && [last_answer] eq $name}

    exit [expr {$::failures == 0 ? 7 : 1}]
}

when_up run_command_line_checks
