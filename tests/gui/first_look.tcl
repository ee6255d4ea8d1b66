# first_look.tcl: run inside vorl through VORL_SCRIPTS, after
# user_actions.tcl, with the xor_command and view_pixels test extensions
# (VORL_TEST_XOR_EXT, VORL_TEST_PIXELS_EXT) and red_cube.vorl named by
# VORL_TEST_MODEL. What a new user sees first: the window at its default
# size fits the screen and shows a long message whole; a cube made by a
# command shows at once; a model 200 units across, loaded, shows in the
# perspective view from outside. Exits with 7 when every check passed,
# else 1.

source [file join [file dirname [info script]] window_images.tcl]
load $env(VORL_TEST_XOR_EXT) Vorltestxor
load $env(VORL_TEST_PIXELS_EXT) Vorltestpixels

proc reddish {colour} {
    scan $colour "#%2x%2x%2x" r g b
    expr {$r > 60 && $r > 2 * $g && $r > 2 * $b}
}

proc check_window_size {} {
    update
    set w [winfo width .main]
    set h [winfo height .main]
    check "the window is larger than 640x650 ($w x $h)" {$w > 640 && $h > 650}
    check "the window lies on the screen ([winfo geometry .main])" {
        [winfo rootx .main] + $w <= [winfo screenwidth .main] &&
        [winfo rooty .main] + $h <= [winfo screenheight .main]}
}

proc check_long_message {} {
    set text "Load file: the file 'tower_of_bricks2.mpd' holds no objects."
    check "the message has 60 characters" {[string length $text] == 60}
    display_message $text
    update
    set label .main.status.message
    set room [expr {[winfo width $label] - 2 * ([$label cget -padx] +
        [$label cget -borderwidth] + [$label cget -highlightthickness])}]
    set needed [font measure [$label cget -font] $text]
    check "the status line shows it whole ($needed pixels in $room)" {$needed <= $room}
}

# The pixels of the front view's window that a command changed.
proc changed_by {script} {
    set before [window_image 0]
    uplevel #0 $script
    llength [changed_pixels $before [window_image 0]]
}

proc check_new_cube_shows {} {
    set typed [changed_by {type_line new_cube}]
    check "a cube typed on the command line shows at once ($typed pixels)" {$typed > 2000}
    vorl clear_all
    vorl redraw_all
    set called [changed_by {vorl new_cube}]
    check "a cube made by a script shows at once ($called pixels)" {$called > 2000}
    vorl clear_all
}

# The red cube 200 units across, its centre off the origin, saved and
# loaded into an empty scene.
proc check_large_model {} {
    set big [file join $::env(HOME) big.vorl]
    vorl load_file $::env(VORL_TEST_MODEL)
    vorl select_all
    vorl scale 200 200 200
    vorl move 300 -100 50
    vorl save_vorl $big
    vorl clear_all
    set ::prefs_fit_view_after_load 1
    vorl load_file $big
    update

    set camera [vorl view_get_camera 3]
    set origin [vorl entity_get_value $camera origin]
    check "the camera orbits the model's centre ($origin)" {
        abs([lindex $origin 0] - 300) < 0.01 && abs([lindex $origin 1] + 100) < 0.01 &&
        abs([lindex $origin 2] - 50) < 0.01}
    # The eye stands init3d from the scaled model: |init3d| / scale from the centre.
    set eye [expr {hypot(hypot($::prefs_init3d_x, $::prefs_init3d_y), $::prefs_init3d_z)}]
    set distance [expr {$eye / [vorl entity_get_value $camera scale]}]
    set radius [expr {sqrt(3) * 100}]
    check "the camera stands outside the model ($distance from its centre)" {$distance > $radius}

    set red 0
    set all 0
    foreach row [vorltest_view_rows 3] {
        foreach colour $row {
            incr all
            incr red [reddish $colour]
        }
    }
    set part [expr {double($red) / $all}]
    check "the model covers part of the perspective view ($part)" {$part > 0.05 && $part < 0.9}
}

proc run_first_look {} {
    check_window_size
    check_long_message
    check_new_cube_shows
    check_large_model
    exit [expr {$::failures == 0 ? 7 : 1}]
}

when_up run_first_look
