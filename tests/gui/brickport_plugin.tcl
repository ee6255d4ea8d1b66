# brickport_plugin.tcl: run inside vorl through VORL_SCRIPTS with the staged
# plug-ins. Checks that the brickport plug-in registered its importer and
# its preferences, that its options dialog and progress window work with
# Tk's own widgets, and that File > Open of a brick model reads it once,
# then exits with 7 when every check passed, else 1 (failures on standard
# error).

set ::failed {}

proc check {what ok} {
    if {!$ok} {
        lappend ::failed $what
    }
}

proc run_checks {} {
    set rows [vorl get_importer_info]
    check "the importer row ($rows)" [string match \
        "*\n.brk .dat .mpd\t\tbrickport Model File (Lego)\t\tplugin, version 1.1, by *" $rows]
    check "the preferences" [expr {[info exists ::prefs_brickport_settings] &&
        [info exists ::prefs_brickport_base_path]}]

    set ::prefs_brickport_settings ""
    after 100 {
        .brk_settings.c1 invoke
        .brk_settings.e_base_path insert 0 /parts
        .brk_settings.buttons.ok invoke
    }
    set answer [brk_settings]
    check "OK answers 1 ($answer)" [expr {$answer eq "1"}]
    check "the option string ($::prefs_brickport_settings)" \
        [expr {$::prefs_brickport_settings eq "0100000000000000000000"}]
    check "the part library ($::prefs_brickport_base_path)" \
        [expr {$::prefs_brickport_base_path eq "/parts"}]
    after 100 {.brk_settings.buttons.cancel invoke}
    set answer [brk_settings]
    check "Cancel answers 0 ($answer)" [expr {$answer eq "0"}]

    # the progress window as the import drives it
    brk_abort_start
    check "the progress window" [winfo exists .brickport_abort.status]
    .brickport_abort.status configure -width 20
    centre_window_on_screen .brickport_abort
    .brickport_abort.status configure -text "Loading :  50"
    check "not stopped" [expr {[brk_abort_test] eq "0"}]
    after 0 {.brickport_abort.stop invoke}
    check "the stop button stops" [expr {[brk_abort_test] eq "1"}]
    brk_abort_end
    check "the progress window goes" [expr {![winfo exists .brickport_abort]}]

    load_checks
    open_checks

    foreach failure $::failed {
        puts stderr "FAILED: $failure"
    }
    exit [expr {[llength $::failed] == 0 ? 7 : 1}]
}

# The surfaces of an object and everything under it.
proc surfaces_under {object} {
    set count [llength [vorl object_get_surfaces $object]]
    foreach child [vorl object_get_children $object] {
        incr count [surfaces_under $child]
    }
    return $count
}

# Loads of the tower model through the options dialog: a cancel there adds
# nothing and shows no dialog; with no part library set, the parts are
# found in the folders beside the model and every brick comes in.
proc load_checks {} {
    set tower [file join $::env(HERE) .. fixtures plugins brickport tower.mpd]
    set world [vorl get_world]
    set before [vorl object_get_children $world]
    set ::test_dialogs {}
    after 100 {.brk_settings.buttons.cancel invoke}
    vorl load_file $tower
    check "a cancelled load adds nothing" [expr {[vorl object_get_children $world] eq $before}]
    check "a cancelled load says nothing ($::test_dialogs)" [expr {$::test_dialogs eq {}}]

    set ::prefs_brickport_base_path ""
    after 100 {.brk_settings.buttons.ok invoke}
    vorl load_file $tower
    set added [lrange [vorl object_get_children $world] [llength $before] end]
    set surfaces 0
    foreach object $added {
        incr surfaces [surfaces_under $object]
    }
    # four bricks of 128 triangles, 286 quads and 472 edge lines each
    check "the whole tower ($surfaces surfaces)" [expr {$surfaces == 4 * (128 + 286 + 472)}]
    check "no dialog for the tower ($::test_dialogs)" [expr {$::test_dialogs eq {}}]
}

# Counts the options dialogs and progress windows the plug-in shows, each
# dialog answered with the button named by ::settings_answer.
proc count_plugin_windows {} {
    set ::windows_shown {settings 0 progress 0}
    rename brk_settings shown_brk_settings
    proc brk_settings {} {
        dict incr ::windows_shown settings
        after 100 [list .brk_settings.buttons.$::settings_answer invoke]
        shown_brk_settings
    }
    rename brk_abort_start shown_brk_abort_start
    proc brk_abort_start {} {
        dict incr ::windows_shown progress
        shown_brk_abort_start
    }
}

# File > Open of the tower in a scene that holds something reads the file
# once: one options dialog and one progress window. The tower then is the
# whole scene, with its load the only step to undo; a cancelled Open leaves
# the scene and its undo history as they were.
proc open_checks {} {
    set tower [file join $::env(HERE) .. fixtures plugins brickport tower.mpd]
    set world [vorl get_world]
    check "the scene holds something before Open" \
        [expr {[llength [vorl object_get_children $world]] > 0 && $::undo_count > 0}]
    count_plugin_windows

    set ::settings_answer ok
    set opened [open_scene $tower]
    check "Open answers 1 ($opened)" [expr {$opened == 1}]
    check "Open read the file once ($::windows_shown)" \
        [expr {$::windows_shown eq {settings 1 progress 1}}]
    set world [vorl get_world]
    set scene [vorl object_get_children $world]
    set surfaces [surfaces_under $world]
    check "the tower alone is the scene ($surfaces surfaces)" \
        [expr {$surfaces == 4 * (128 + 286 + 472)}]
    check "the load is the one step to undo ($::undo_count)" [expr {$::undo_count == 1}]

    set ::windows_shown {settings 0 progress 0}
    set ::settings_answer cancel
    set opened [open_scene $tower]
    check "a cancelled Open answers 0 ($opened)" [expr {$opened == 0}]
    check "a cancelled Open asked once and read nothing ($::windows_shown)" \
        [expr {$::windows_shown eq {settings 1 progress 0}}]
    check "a cancelled Open leaves the scene" \
        [expr {[vorl get_world] eq $world && [vorl object_get_children $world] eq $scene}]
    check "a cancelled Open leaves the undo history ($::undo_count)" [expr {$::undo_count == 1}]
    check "a cancelled Open says so ($::status_message)" \
        [string match "Open: nothing loaded from *" $::status_message]
}

# A script error ends the run at once instead of at the time limit.
after idle {
    if {[catch run_checks message]} {
        puts stderr "FAILED: $message"
        exit 1
    }
}
