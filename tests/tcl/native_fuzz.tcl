# native_fuzz.tcl: one hostile native file through load, edits, undo and save
# (after stubs.tcl and geometry.tcl). Used by native_fuzz.test over the
# corpus, and by tests/tools/fuzz_native.py over fresh mutations.

# The edits made to everything selected, in every select mode, each undone
# at once, and how the scenes before and after are compared: exactly, or
# as sorted lines where undo restores another order, as documented
# (polygons back at the head of their object's list after a triangulation,
# deleted objects at the end of the world's children).
set fuzz_edits {
    {{move 1 -2 3} exact}
    {{scale 2 0.5 3} exact}
    {{rotate 0 0 90} exact}
    {{surface_triangulate} sorted}
    {{clone_selection} exact}
    {{delete} sorted}
}

proc fuzz_digest {compare} {
    set digest [vorltest digest]
    if {$compare eq "sorted"} {
        return [join [lsort [split $digest \n]] \n]
    }
    return $digest
}

# Whether the world holds an object.
proc scene_has_objects {} {
    regexp -line {^  object } [vorltest digest]
}

# Loads the file into an empty scene: vorl load_file with undo on and
# nothing recorded. Results: the message boxes it showed.
proc fuzz_load {path} {
    vorltest undo_levels 50
    vorltest reset
    stub_reset
    vorl load_file $path
    stub_dialogs
}

# Loads the file; for each select mode and edit, loads it afresh, selects
# everything, edits and undoes; then loads it once more, saves the scene and
# loads the saved file. Results: "loads", or the last line of the dialog of
# a load that added nothing; then the problems found, each a list: a load
# that added nothing without one last dialog of the load that says why (or
# with more than one), an edit whose undo did not give the scene back, a
# save that failed, a saved scene that does not load.
proc fuzz_check {path save_path} {
    set problems {}
    set dialogs [fuzz_load $path]
    if {![scene_has_objects]} {
        # One dialog says why the load failed; another (a texture that
        # cannot be read) may come before it.
        set load_dialogs [lsearch -all -inline -regexp $dialogs {^(Load |import file|Sorry, there is no geometry importer)}]
        if {[llength $load_dialogs] != 1 || [lindex $dialogs end] ne [lindex $load_dialogs 0]} {
            lappend problems [list load dialogs $dialogs]
        }
        return [list [lindex [split [lindex $dialogs end] \n] end] $problems]
    }
    foreach mode {0 1 2 3} {
        foreach row $::fuzz_edits {
            lassign $row command compare
            fuzz_load $path
            vorl set_select_mode $mode
            vorl select_all
            set before [fuzz_digest $compare]
            stub_reset
            vorl {*}$command
            # An edit that changes nothing pushes no step: then there is
            # nothing to undo, and the scene must be as it was.
            if {[llength [pushed]]} {
                vorl undo
            }
            if {[fuzz_digest $compare] ne $before} {
                lappend problems [list undo $mode $command]
            }
        }
    }
    fuzz_load $path
    stub_reset
    file delete $save_path
    vorl save_vorl $save_path
    if {[llength [stub_dialogs]] || ![file exists $save_path]} {
        lappend problems [list save [stub_dialogs]]
    } elseif {[llength [fuzz_load $save_path]] || ![scene_has_objects]} {
        lappend problems [list reload [stub_dialogs]]
    }
    list loads $problems
}
