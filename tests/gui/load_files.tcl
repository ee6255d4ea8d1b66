# load_files.tcl: run inside vorl through VORL_SCRIPTS after model files
# were named on the command line. Checks which file became current, saves
# the scene to VORL_TEST_SAVE for the caller to read back and exits with 7
# when the check passed, else 1.

proc run_checks {} {
    set failures 0
    if {![info exists ::savefile_name] || $::savefile_name ne $::env(VORL_TEST_LAST)} {
        puts stderr "FAILED: the current file is [expr {[info exists ::savefile_name] ?
            $::savefile_name : {not set}}], not $::env(VORL_TEST_LAST)"
        incr failures
    }
    vorl save_vorl $::env(VORL_TEST_SAVE)
    exit [expr {$failures == 0 ? 7 : 1}]
}

after idle run_checks
