# mouse_extrude.tcl: run inside vorl through VORL_SCRIPTS, with red_cube.vorl
# on the command line. The cube's front quad (z = 0.5) picked in the front
# view and extruded by a drag in the top view, where screen down is +z;
# clicks that extrude nothing. Exits with 7 when every check passed, else 1.

source [file join [file dirname [info script]] mouse_helpers.tcl]

proc counts {h} {
    list [llength [vorl object_get_vertices $h]] [llength [vorl object_get_surfaces $h]]
}

# The saved scene with each object's surfaces sorted.
proc digest_any_surface_order {} {
    set out ""
    set blocks {}
    # A SURF block runs to the next SURF line or to the object's "kids" line.
    foreach line [split [digest] "\n"] {
        if {[string match "SURF *" $line]} {
            lappend blocks $line
        } elseif {[llength $blocks] > 0 && ![string match "kids *" $line]} {
            lset blocks end "[lindex $blocks end]\n$line"
        } else {
            if {[llength $blocks] > 0} {
                append out [join [lsort $blocks] "\n"] "\n"
                set blocks {}
            }
            append out $line "\n"
        }
    }
    return $out
}

proc run_checks {} {
    set red [named redcube]
    vorl set_select_mode 2
    vorl clear_selection
    lassign [centre_of 0] cx cy
    click 0 1 $cx $cy
    check "the front quad is picked" {[vorl selection_get_num_surfaces] == 1}
    set before [digest_any_surface_order]
    set saved [digest]

    vorl set_draw_mode extrude
    lassign [centre_of 1] cx cy
    # The quad lies along the row z = 0.5, 50 pixels below the centre.
    drag 1 1 $cx [expr {$cy + 50}] $cx [expr {$cy + 80}]
    check "the status line tells the extrusion, not the move: $::status_message" {
        $::status_message eq "extrude done."}
    set after [digest_any_surface_order]
    check "one quad out: 4 new vertices, 4 walls and a cap for the quad: [counts $red]" \
        {[counts $red] eq "12 10"}
    check "the cap went 0.3 out: [bound $red]" \
        {[all_near [bound $red] {0.5 0.5 0.8 -0.5 -0.5 -0.5} 0.002]}
    check "the cap stays selected" {[vorl selection_get_num_surfaces] == 1}
    check "the mode is move after the extrusion: $::draw_mode" {$::draw_mode eq "move"}

    # The drag is one step, named after its extrusion; one undo gives back
    # the saved file byte for byte.
    check "the step is the extrusion: [undo_label]" {[undo_label] eq "Undo extrude"}
    vorl undo
    check "one undo takes the extrusion back" {[digest] eq $saved && [counts $red] eq "8 6"}
    vorl redo
    check "redo makes it again" {[digest_any_surface_order] eq $after}

    # On the grid the cap ends on it: the nudge the press gives the new
    # surfaces is taken back at the release.
    vorl undo
    set ::prefs_gridsnap 1
    set ::prefs_grid 0.1
    vorl set_draw_mode extrude
    drag 1 1 $cx [expr {$cy + 50}] $cx [expr {$cy + 78}]
    set ::prefs_gridsnap 0
    check "on the grid the cap went 0.3 out, square: [bound $red]" \
        {[all_near [bound $red] {0.5 0.5 0.8 -0.5 -0.5 -0.5} 1e-6]}
}

# A click in extrude mode extrudes nothing and stays in that mode; on a
# closed box selected whole, however often, it opens no dialog. A drag on
# the box says once that it cannot be extruded.
proc check_clicks {} {
    set red [named redcube]
    vorl set_select_mode 2
    vorl clear_selection
    lassign [centre_of 0] cx cy
    click 0 1 $cx $cy
    vorl set_draw_mode extrude
    lassign [centre_of 1] cx cy
    set before [digest]
    set step [undo_label]
    # The cap lies along the row z = 0.8, 80 pixels below the centre.
    click 1 1 $cx [expr {$cy + 80}]
    check "a click on the cap extrudes nothing" {[digest] eq $before && [undo_label] eq $step}
    check "the mode stays extrude: $::draw_mode" {$::draw_mode eq "extrude"}

    vorl select_all
    check "the closed box is selected whole" {[vorl selection_get_num_surfaces] == 10}
    set before [digest]
    set step [undo_label]
    set dialogs [llength $::test_dialogs]
    for {set i 0} {$i < 3} {incr i} {
        click 1 1 $cx [expr {$cy + 20}]
    }
    check "three clicks on a closed box: [expr {[llength $::test_dialogs] - $dialogs}] dialogs" \
        {[llength $::test_dialogs] == $dialogs}
    check "nor do they change it" {[digest] eq $before && [undo_label] eq $step}
    drag 1 1 $cx [expr {$cy + 20}] $cx [expr {$cy + 60}]
    check "a drag on it says once why not: [lrange $::test_dialogs $dialogs end]" {
        [lrange $::test_dialogs $dialogs end] eq
        {{Extrude failed: There are no external surface edges.}}}
    check "and changes nothing" {[digest] eq $before}
}

after idle {run_when_mapped {run_checks; check_clicks}}
