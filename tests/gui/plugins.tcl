# plugins.tcl: run inside vorl through VORL_SCRIPTS with the fixture
# plug-ins installed. Once the program is up, checks what the plug-ins
# added and how the core answers about them, then exits through Tcl, which
# must call the plug-ins' exit functions. Exits with 7 when every check
# passed, else 1; failures go to standard error (standard output belongs to
# the core).

set ::failures 0

proc check {what condition} {
    if {![uplevel 1 [list expr $condition]]} {
        puts stderr "FAILED: $what"
        incr ::failures
    }
}

proc run_checks {} {
    set plugins [file join $::VORL_HOME plugins]
    set loaded [vorl get_plugin_list]
    check "alpha, beta and command are loaded, in that order ($loaded)" {
        $loaded eq "\"$plugins/alpha.p\" \"$plugins/beta.p\" \"$plugins/command.p\" \n"
    }
    check "alpha's info" {[vorl get_plugin_info $plugins/alpha.p] eq "alpha info"}
    check "the Tools menu holds the plug-in's item" {
        [winfo exists .main.mbar.tools] &&
        [.main.mbar.tools entrycget 0 -label] eq "Fixture..."
    }
    # The item's command is the plug-in's own sub-command.
    .main.mbar.tools invoke 0
    vorl fixture_echo "from a script"
    # The importer the plug-in registered is reached through the core's own
    # sub-command: it adds one object named after the file.
    set before [llength [vorl object_get_children [vorl get_world]]]
    vorl load_file /nowhere/model.fxt
    set kids [vorl object_get_children [vorl get_world]]
    check "load_file reaches the plug-in's importer ([llength $kids] children)" {
        [llength $kids] == $before + 1 &&
        [vorl object_get_name [lindex $kids end]] eq "/nowhere/model.fxt"
    }
    # Loaded already: refused, so that its init and exit run once.
    vorl plugin_load $plugins/alpha.p
    exit [expr {$::failures == 0 ? 7 : 1}]
}

after idle run_checks
