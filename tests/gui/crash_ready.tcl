# crash_ready.tcl: run inside vorl through VORL_SCRIPTS: once the program
# is up, writes its process id to the file VORL_TEST_READY for the driver,
# which then sends it a fatal signal.
after 300 {
    set ready [open $::env(VORL_TEST_READY).part w]
    puts $ready [pid]
    close $ready
    file rename $::env(VORL_TEST_READY).part $::env(VORL_TEST_READY)
}
