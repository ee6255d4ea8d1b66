# modelling_menu.tcl: run inside vorl through VORL_SCRIPTS, with
# red_cube.vorl on the command line. The entries of the Modelling menu's
# cascades run their sub-commands on the selection, each an undo step of its
# own.
# Exits with 7 when every check passed, else 1.

source [file join [file dirname [info script]] mouse_helpers.tcl]

# The menu and index of the entry with that label, in the menu or one of
# its cascades.
proc entry_of {label {menu .main.mbar.modelling}} {
    # An empty menu's last index is "none".
    set last [$menu index end]
    for {set i 0} {$last ne "none" && $i <= $last} {incr i} {
        switch -- [$menu type $i] {
            command {
                if {[$menu entrycget $i -label] eq $label} {
                    return [list $menu $i]
                }
            }
            cascade {
                if {![catch {entry_of $label [$menu entrycget $i -menu]} found]} {
                    return $found
                }
            }
        }
    }
    error "no menu entry $label"
}

proc choose {label} {
    lassign [entry_of $label] menu index
    $menu invoke $index
}

proc run_checks {} {
    set red [named redcube]
    vorl set_select_mode 1
    vorl clear_selection
    vorl object_select $red
    set before [saved_vertices redcube]

    choose "Mirror X"
    check "Mirror X is an undo step: [undo_label]" {[undo_label] eq "Undo flip X"}
    choose "Mirror X"
    check "mirrored twice, the cube is where it was" {[saved_vertices redcube] eq $before}

    vorl set_select_mode 2
    vorl clear_selection
    lassign [centre_of 0] cx cy
    click 0 1 $cx $cy
    check "the front quad is picked" {[vorl selection_get_num_surfaces] == 1}
    choose "Flat shading"
    check "Flat shading is an undo step: [undo_label]" {[string match "Undo *" [undo_label]]}
    set surfaces [llength [vorl object_get_surfaces $red]]
    choose "Bevel"
    check "Bevel makes four sides round the quad" {
        [llength [vorl object_get_surfaces $red]] == $surfaces + 4
    }
    vorl undo
    choose "Remove surfaces (keep vertices)"
    check "the quad is removed" {[llength [vorl object_get_surfaces $red]] == $surfaces - 1}
    vorl undo
    check "undo puts it back" {[llength [vorl object_get_surfaces $red]] == $surfaces}

    vorl set_select_mode 1
    vorl clear_selection
    vorl object_select $red
    choose "Unwrap texture coordinates (conformal)"
    check "the unwrap is an undo step: [undo_label]" {[undo_label] eq "Undo lscm"}
    vorl undo

    choose "3D text..."
    check "the 3D text dialog opens" {[winfo exists .ttfont]}
    set ::ttfont(text) "Hi \[exit 1\]"
    set ::ttfont(kind) bevel
    .ttfont.buttons.ok invoke
    check "OK sets the text as one step: [undo_label]" {[undo_label] eq "Undo create 3D/2D text"}
    check "the dialog closes" {![winfo exists .ttfont]}
    check "the group is named with the text, brackets and all" {
        [llength [vorl object_get_children [named "Hi \[exit 1\]"]]] == 11
    }
}

after idle {run_when_mapped run_checks}
