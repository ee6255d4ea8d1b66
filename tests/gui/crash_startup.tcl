# crash_startup.tcl: run inside vorl through VORL_SCRIPTS: while start-up
# still runs the user scripts (before the main loop), puts two cubes into
# the scene and makes the program fault, as a broken script or plug-in would.
load $::env(VORL_TEST_SCENE_EXT) Vorltestscene
vorl test_add_cube first
vorl test_add_cube "second cube"
vorl test_fault
