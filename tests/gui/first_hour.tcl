# first_hour.tcl: run inside vorl through VORL_SCRIPTS, after
# user_actions.tcl. A new user's first hour with the File menu, through its
# keys (Ctrl+N, O, I, S, Shift+S, Q) on the main window, the dialogs
# answered here.
# VORL_TEST_FILES names a directory with model.vorl (three objects),
# newer.vorl (one object, from a newer version of the format) and the
# damaged not_a_model.vorl, truncated.vorl (cut inside a surface) and
# directory.vorl (a directory); VORL_TEST_START the directory the program
# was started from. The driver compares the files afterwards.
#
# The last step changes the model and quits, answering Save to the
# question; before it the file VORL_TEST_PASSED is written when every check
# passed.

set files $env(VORL_TEST_FILES)
set model $files/model.vorl

proc scene_names {} {
    lmap object [vorl object_get_children [vorl get_world]] {vorl object_get_name $object}
}

# The scene's file as the scripts keep it, the title and unsaved_changes.
proc scene_file_state {} {
    list $::savefile_name [wm title .main] $::unsaved_changes
}

# The real Open dialog, before the test answers it: it shows the directory
# the program was started from, not VORL_HOME.
proc check_dialog_directory {} {
    set ::dialog_directory ""
    after 200 {
        set ::dialog_directory $::tk::dialog::file::__tk_filedialog(selectPath)
        .main.__tk_filedialog.contents.f2.cancel invoke
    }
    set chosen [scripts_get_loadfilename "Open" $::vorl_filetypes]
    check "the Open dialog shows $::env(VORL_TEST_START), not $::dialog_directory" \
        {$::dialog_directory eq $::env(VORL_TEST_START)}
    check "a cancelled dialog answers nothing ($chosen)" {$chosen eq ""}
}

proc damaged_files_change_nothing {} {
    set names_before [scene_names]
    set state_before [scene_file_state]
    foreach name {not_a_model.vorl truncated.vorl directory.vorl} {
        answer open $::files/$name
        press_control o
        # Why it failed is the reader's to say, in at most one notice.
        set kinds [asked_kinds]
        check "opening $name asked nothing more ($kinds)" {$kinds in {open {open notice}}}
        check "the status line says nothing was opened ($::status_message)" \
            {[string match "Open: nothing loaded from *" $::status_message]}
        check "a failed open of $name leaves the scene ([scene_names])" \
            {[scene_names] eq $names_before}
        check "a failed open of $name leaves the scene's file ([scene_file_state])" \
            {[scene_file_state] eq $state_before}
    }
}

proc run_first_hour {} {
    check_dialog_directory

    # Nothing open yet: damaged files do not become the file Save writes.
    damaged_files_change_nothing
    answer save ""
    press_control s
    check "Save asks for a name" {[asked_kinds] eq {save}}

    # Opening a model twice gives one copy, and no question: nothing changed.
    answer open $::model
    press_control o
    answer open $::model
    press_control o
    check "two opens asked only for the files" {[asked_kinds] eq {open open}}
    check "one copy of the model ([scene_names])" {[scene_names] eq {first second third}}
    check "the model is the scene's file ([scene_file_state])" \
        {[scene_file_state] eq [list $::model "Vorl - model.vorl" 0]}
    press_control s
    check "Save writes the model without asking" {[asked_kinds] eq {}}
    check "the model was written ($::status_message)" \
        {$::status_message eq "written file $::model"}

    # With a model open, a damaged file leaves it open and current.
    damaged_files_change_nothing

    # The notice of a file from a newer version shows once: Open reads the
    # file once, also when the scene held something.
    answer open $::files/newer.vorl
    press_control o
    check "one notice for the newer file" {[asked_kinds] eq {open notice}}
    check "the newer file replaced the scene ([scene_names])" {[scene_names] eq {future}}
    answer open $::model
    press_control o
    check "the model is open again" {[scene_names] eq {first second third}}
    asked_kinds

    # A failed Save as keeps the scene's file.
    answer save $::files/no/such/directory/copy.vorl
    press_control S
    check "a failed Save as says why" {[asked_kinds] eq {save notice}}
    check "a failed Save as keeps the scene's file ([scene_file_state])" \
        {[scene_file_state] eq [list $::model "Vorl - model.vorl" 0]}

    # Import adds to the scene and changes nothing else.
    answer import $::model
    press_control i
    check "Import asked for a file" {[asked_kinds] eq {import}}
    check "Import adds a second copy ([scene_names])" {[llength [scene_names]] == 6}
    check "Import keeps the scene's file, now changed ([scene_file_state])" \
        {[scene_file_state] eq [list $::model "Vorl - model.vorl" 1]}

    # New asks first; answering No discards the changes.
    answer question no
    press_control n
    check "New asked about the changes" {[asked_kinds] eq {question}}
    check "New empties the scene ([scene_names])" {[scene_names] eq {}}
    check "New leaves no file and nothing to undo" \
        {[scene_file_state] eq {{} Vorl 0} && $::undo_count == 0}

    # Change the model, then try to leave: Cancel keeps everything.
    answer open $::model
    press_control o
    type_line "select_all"
    type_line "move 0 0 1"
    check "a move from the command line is a change" {$::unsaved_changes == 1}
    answer question cancel
    press_control q
    answer question cancel
    eval [wm protocol .main WM_DELETE_WINDOW]
    answer question cancel
    press_control o
    check "Quit, closing the window and Open each asked, and Cancel stopped them" \
        {[asked_kinds] eq {open question question question}}
    check "the program still runs with the changed model" \
        {[winfo ismapped .main] && [llength [scene_names]] == 3 && $::unsaved_changes == 1}

    if {$::failures == 0} {
        close [open $::env(VORL_TEST_PASSED) w]
    }
    # Quit, saving the changes: the program ends here.
    answer question yes
    press_control q
    check "Quit ended the program" 0
    exit 1
}

when_up run_first_hour
