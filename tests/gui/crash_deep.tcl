# crash_deep.tcl: run inside vorl through VORL_SCRIPTS: once the program is
# in its main loop, puts a chain of VORL_TEST_DEPTH nested objects into the
# scene and sends the program a fatal signal, before anything draws the
# chain. (The first timer may still fire during the start-up's "update",
# while the emergency save is not set up yet; the second one runs later.)
after 300 {
    after 300 {
        load $::env(VORL_TEST_SCENE_EXT) Vorltestscene
        vorl test_add_chain $::env(VORL_TEST_DEPTH)
        vorl test_crash
    }
}
