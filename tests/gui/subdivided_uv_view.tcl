# subdivided_uv_view.tcl: run inside vorl through VORL_SCRIPTS, with
# uv_cube.vorl (a unit cube "uvcube" textured with two_colours.gif, its faces
# on separate cells of the texture) on the command line. The cube is
# subdivided twice in the session and saved; its texture coordinates are
# then unwrapped, moved in the texture-coordinate editor and the move
# undone, and the perspective view (id 3) read back after each step. The
# saved file is opened and the same steps taken: the view must show the
# same pixels at every step, and each step must change what it shows.
# Exits with 7 when every check passed, else 1.

source [file join [file dirname [info script]] mouse_helpers.tcl]
load $env(VORL_TEST_PIXELS_EXT) Vorltestpixels

set prefs_preview_subdivisions_3d 1

proc select_cube {} {
    vorl clear_selection
    vorl set_select_mode 1
    vorl object_select [named uvcube]
}

# The perspective view. The cube stays selected through the steps (a
# selection change would be a step of its own to undo).
proc picture {} {
    update
    vorltest_view_rows 3
}

# The editor's window is withdrawn: the views stay uncovered, and its
# words still act on the cube's coordinates.
proc open_editor {} {
    uv_editor_open
    update
    wm withdraw .uvedit
}

# The pictures of the steps, in order: as it is, unwrapped, moved in the
# editor, the move undone.
proc steps {} {
    select_cube
    lappend pictures [picture]
    vorl object_lscm
    lappend pictures [picture]
    open_editor
    vorl uv_select_all
    vorl uv_move_relative 0.3 0.2
    lappend pictures [picture]
    vorl undo
    lappend pictures [picture]
    uv_editor_close
    return $pictures
}

proc run_checks {} {
    vorl object_set_subdivision_level [named uvcube] 2
    set path [file join [pwd] uv_cube_level2.vorl]
    vorl save_vorl $path
    lassign [steps] as_made unwrapped moved move_undone
    check "the unwrap changes the picture" {$unwrapped ne $as_made}
    check "the move changes the picture" {$moved ne $unwrapped}
    check "undoing the move gives back the unwrapped picture" {$move_undone eq $unwrapped}

    vorl open_file $path
    check "the opened cube is at level 2" {
        [vorl object_get_subdivision_level [named uvcube]] == 2}
    foreach step {"as opened" unwrapped moved "move undone"} \
        opened [steps] session [list $as_made $unwrapped $moved $move_undone] {
        check "$step: the opened cube looks as the one subdivided in the session" {
            $opened eq $session}
    }
}

after idle {run_when_mapped run_checks}
