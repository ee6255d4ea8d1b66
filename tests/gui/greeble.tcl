# greeble.tcl: run inside vorl through VORL_SCRIPTS with the staged plug-ins.
# Checks that the greeble plug-in added its menu item, sub-commands and
# dialog, that its dialog opens, that its realtime preview waits for a field
# being typed, and that a bad setting word is refused,
# then exits with 7 when every check passed, else 1 (failures on standard
# error).

# What failed, reported together at the end.
set ::failed {}

# The preview runs waiting to start.
proc pending_runs {} {
    set count 0
    foreach id [after info] {
        if {[lindex [after info $id] 0] eq "gbxgreeble_run 1"} {
            incr count
        }
    }
    return $count
}

proc run_checks {} {
    set tools .main.mbar.tools
    set labels {}
    for {set i 0} {$i <= [$tools index end]} {incr i} {
        catch {lappend labels [$tools entrycget $i -label]}
    }
    if {"Greeble..." ni $labels} {
        lappend ::failed "the Tools menu holds Greeble... ($labels)"
    }
    $tools invoke [lsearch -exact $labels "Greeble..."]
    if {![winfo exists .gbxgreeble.frmopt.gbxgreeble_realtime]} {
        lappend ::failed "the menu item opens the dialog"
    }
    # While a field is being typed it is not yet a number: the realtime
    # preview waits for it rather than stopping at it with a box.
    set ::gbxgreeble(realtime) 1
    # turning it on asked for a run of its own
    after cancel gbxgreeble_run 1
    foreach {key typed} {count_max "" count_max 2. count_max 2.5 count_max 1e2 seed 7} {
        set ::gbxgreeble($key) $typed
        if {[pending_runs] != 0} {
            lappend ::failed "a count that is not a whole number starts no preview run ($key $typed)"
        }
    }
    set ::gbxgreeble(count_max) 4
    if {[pending_runs] != 1} {
        lappend ::failed "a field that is a number again starts a preview run"
    }
    after cancel gbxgreeble_run 1
    set ::gbxgreeble(realtime) 0
    set before [llength [vorl object_get_children [vorl get_world]]]
    vorl gbxgreeble_go 0 0 1 100 70 100 1 10 1 100 -1 2 20 100 10 45 90 42 1|0|1|0|0|90
    if {[llength [vorl object_get_children [vorl get_world]]] != $before} {
        lappend ::failed "a negative count makes nothing"
    }
    gbxgreeble_close
    if {[winfo exists .gbxgreeble]} {
        lappend ::failed "closing the dialog"
    }
    foreach failure $::failed {
        puts stderr "FAILED: $failure"
    }
    exit [expr {[llength $::failed] == 0 ? 7 : 1}]
}

after idle run_checks
