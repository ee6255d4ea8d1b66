# menu_steps.tcl: run inside vorl through VORL_SCRIPTS, after
# user_actions.tcl, with the texture two_colours.gif named by
# VORL_TEST_TEXTURE. Every entry of the menu bar is chosen in a sample,
# drawn with a fixed seed, of select modes and scenes (nothing selected,
# all, all locked, all hidden, one hidden and one selected). Each choice
# either changes the scene and pushes one step that one undo takes back,
# or changes nothing and pushes nothing; and the status line says what it
# did, or that it did nothing. Exits with 7 when every check passed, else 1.

# How many of the twenty combinations each entry is tried in.
set tries_per_entry 3
expr {srand(20261217)}

# Entries that leave the scene to another program or window, or run the
# history itself: Quit ends the program, Open and Import read files the
# user picks, the editors and the 3D text open windows of their own, the
# Tools are plug-ins' dialogs.
set left_out {
    {File Export "Google Earth KML..."} {File Quit} {File Open...} {File Import...} {Edit Undo} {Edit Redo}
    {Modelling Texture "Load texture..."} {Modelling Texture "Texture Coordinates Editor..."}
    {Modelling Create "3D text..."}
}
# In canonical form, as the paths are made.
set left_out [lmap path $left_out {lrange $path 0 end}]

# Entries whose change the file does not hold (the seams of the texture
# unwrap): their step is checked by undo and redo alone.
proc unsaved_change {path} {
    string match "*texture seam*" [lindex $path end]
}

# Entries that only move the views or choose a drawing mode: they change
# nothing of the scene and owe no status line (the views and the mode bar
# show what they did).
proc only_views {path} {
    expr {[lindex $path 0] eq "View" || [lrange $path 0 1] eq {Modelling Create}}
}

# Every command and radio entry below the menu, as {path menu index}.
proc entries_below {menu path} {
    set found {}
    set last [$menu index end]
    for {set i 0} {$last ne "none" && $i <= $last} {incr i} {
        set type [$menu type $i]
        if {$type in {separator tearoff}} continue
        set label [$menu entrycget $i -label]
        set inner [concat $path [list $label]]
        if {$type eq "cascade"} {
            lappend found {*}[entries_below [$menu entrycget $i -menu] $inner]
        } elseif {[$menu entrycget $i -state] ne "disabled"} {
            lappend found [list $inner $menu $i]
        }
    }
    return $found
}

# --- the dialogs: answered at once, their texts kept ---

set files $env(HOME)
proc get_exportfilename {title filetypes {initial ""}} {
    return [file join $::files exported]
}
proc get_savefilename {title filetypes} {
    return [file join $::files saved.vorl]
}
proc tk_messageBox {args} {
    set ::boxed [expr {[dict exists $args -message] ? [dict get $args -message] : ""}]
    # A question (New with unsaved changes) goes on without saving.
    expr {[dict exists $args -type] && [dict get $args -type] ne "ok" ? "no" : "ok"}
}

# --- the scenes ---

# The scene as a file holds it, with what is selected, hidden and locked.
proc scene_state {} {
    set path [file join $::files state.vorl]
    vorl save_vorl $path
    set f [open $path rb]
    set bytes [read $f]
    close $f
    set flags {}
    set pending [vorl object_get_children [vorl get_world]]
    while {[llength $pending]} {
        set pending [lassign $pending object]
        lappend flags [vorl object_get_name $object] [vorl object_is_selected $object] \
            [vorl object_is_hidden $object] [vorl object_is_locked $object]
        lappend pending {*}[vorl object_get_children $object]
    }
    list $bytes $::select_mode [vorl selection_get_info] $flags
}

proc named {name} {
    foreach object [vorl object_get_children [vorl get_world]] {
        if {[vorl object_get_name $object] eq $name} {
            return $object
        }
    }
    error "no object $name"
}

# Two cubes side by side, cube2 textured, in the select mode, in one of the
# scenes named above.
proc make_scene {mode scene} {
    vorl clear_all
    vorl set_select_mode 1
    foreach name {cube1 cube2} x {0 2} {
        vorl clear_selection
        vorl object_select [string trim [vorl new_cube]]
        vorl set_current_object_name $name
        vorl move $x 0 0
    }
    vorl texture_set 0
    vorl clear_selection
    switch -- $scene {
        all { vorl set_select_mode $mode; vorl select_all }
        locked { vorl select_all; vorl lock_selected; vorl set_select_mode $mode }
        hidden { vorl select_all; vorl hide_selected; vorl set_select_mode $mode }
        one {
            vorl object_select [named cube2]
            vorl hide_selected
            vorl clear_selection
            vorl object_select [named cube1]
            vorl set_select_mode $mode
        }
        default { vorl set_select_mode $mode }
    }
    set ::unsaved_changes 0
    update
}

# --- the checks ---

# Why the status after an entry is untrue ("" when it is true).
proc status_fault {path status changed} {
    if {$status eq "(unchanged)"} {
        return "the status still names the step before"
    }
    if {[string match *cancelled* $status]} {
        return "cancelled though nobody cancelled"
    }
    if {$changed && [lindex $path end] ne "Select none"} {
        if {[regexp {nothing selected|nothing to|already|\mno \w+ (\w+ )?selected|where they were} $status]} {
            return "a refusal after a change"
        }
    } elseif {[lindex $path end] ne "Surface area" &&
              [regexp {done$|: [1-9]|(added|created|inserted|removed|moved)[a-z ]*:? [1-9]} $status]} {
        return "claims a change that did not happen"
    }
    return ""
}

proc try_entry {path menu index mode scene} {
    make_scene $mode $scene
    set before [scene_state]
    set records $::undo_count
    set ::status_message "(unchanged)"
    $menu invoke $index
    update
    set status $::status_message
    set after [scene_state]
    set pushed [expr {$::undo_count != $records}]
    set changed [expr {$after ne $before}]
    set where "$path in mode $mode, $scene"
    if {[lindex $path 0] eq "File" && [lindex $path end] eq "New"} {
        # A new scene starts a new history: nothing to undo into.
        check "$where: says what it did ($status)" {![string match "nothing selected" $status]}
        return
    }
    if {[unsaved_change $path] && $pushed} {
        set changed 1
    }
    check "$where: [expr {$changed ? "a change without a step" : "a step that changes nothing"}]" \
        {$pushed == $changed}
    if {$changed && $pushed} {
        vorl undo
        update
        check "$where: one undo takes the whole change back" {[scene_state] eq $before}
        vorl redo
        update
        check "$where: redo makes the change again" {[scene_state] eq $after}
    }
    if {![only_views $path]} {
        set fault [status_fault $path $status $changed]
        check "$where: $fault: $status" {$fault eq ""}
    }
}

proc run_menu_steps {} {
    vorl add_new_texture $::env(VORL_TEST_TEXTURE) two_colours.gif
    set combinations {}
    foreach mode {0 1 2 3} {
        foreach scene {none all locked hidden one} {
            lappend combinations [list $mode $scene]
        }
    }
    set tried 0
    foreach entry [entries_below .main.mbar {}] {
        lassign $entry path menu index
        if {[lindex $path 0] eq "Tools" || $path in $::left_out} continue
        set pool $combinations
        for {set k 0} {$k < $::tries_per_entry} {incr k} {
            set at [expr {int(rand() * [llength $pool])}]
            try_entry $path $menu $index {*}[lindex $pool $at]
            set pool [lreplace $pool $at $at]
            incr tried
        }
    }
    check "the menus were tried ($tried choices)" {$tried > 100}
}

when_up {
    run_menu_steps
    exit [expr {$::failures == 0 ? 7 : 1}]
}
