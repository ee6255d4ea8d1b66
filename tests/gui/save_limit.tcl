# save_limit.tcl: run inside vorl through VORL_SCRIPTS under a file-size
# limit smaller than the scene: puts many cubes into the scene, saves it to
# VORL_TEST_SAVE and exits with 7 once the save has returned (the program
# was not killed by the limit), whatever the save answered.
after 300 {
    load $::env(VORL_TEST_SCENE_EXT) Vorltestscene
    for {set i 0} {$i < 600} {incr i} {
        vorl test_add_cube "cube $i"
    }
    vorl save_vorl $::env(VORL_TEST_SAVE)
    exit 7
}
