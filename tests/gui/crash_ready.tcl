# crash_ready.tcl: run inside vorl through VORL_SCRIPTS: once the program
# is up, puts two cubes into the scene and writes its process id to the
# file VORL_TEST_READY for the driver, which then sends it a fatal signal.
# The scene is drawn first and the program then sleeps, so that the signal
# finds the main thread waiting rather than inside the allocator, whose lock
# a handler that writes the scene would wait on until its time-out.
after 300 {
    load $::env(VORL_TEST_SCENE_EXT) Vorltestscene
    vorl test_add_cube first
    vorl test_add_cube "second cube"
    update
    set ready [open $::env(VORL_TEST_READY).part w]
    puts $ready [pid]
    close $ready
    file rename $::env(VORL_TEST_READY).part $::env(VORL_TEST_READY)
    after 600000
}
