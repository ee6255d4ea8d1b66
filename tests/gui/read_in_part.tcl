# read_in_part.tcl: run inside vorl through VORL_SCRIPTS, after
# user_actions.tcl, with VORL_TEST_FILES/damaged.vorl named on the command
# line: a file the load read only in part. The scene counts as changed;
# Save asks before it writes over the file, and Quit asks. Exits with 7
# when every check passed, else 1 (the shell checks the file is untouched).

set damaged [file join $env(VORL_TEST_FILES) damaged.vorl]

when_up {
    check "the load said the file was read only in part ($::asked)" {
        [llength $::asked] == 1 && [string match "*was read in part*" [lindex $::asked 0 1]]
    }
    set ::asked {}
    check "the scene read in part counts as changed" {
        $::unsaved_changes == 1 && $::scene_read_in_part == 1 && $::savefile_name eq $damaged
    }

    # Save asks before it writes over the file; no keeps the file.
    answer question no
    file_save
    check "Save asked before writing over the file read in part" {[asked_kinds] eq {question}}
    check "the scene still counts as changed" {$::unsaved_changes == 1}

    # Quit asks; cancel stays.
    answer question cancel
    file_quit
    check "Quit asked" {[asked_kinds] eq {question}}

    # Quit, saving first: the save asks again, and no stops the quit.
    answer question yes
    answer question no
    file_quit
    check "Quit's save asked before writing over the file" {[asked_kinds] eq {question question}}

    exit [expr {$::failures ? 1 : 7}]
}
