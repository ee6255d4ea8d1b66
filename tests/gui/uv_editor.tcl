# uv_editor.tcl: run inside vorl through VORL_SCRIPTS, with uv_cube.vorl on
# the command line: a unit cube "uvcube" textured with two_colours.gif (8 x 8
# texels, left half red, right half green) whose six faces span the u, v
# cells u 0.1-0.3, 0.4-0.6, 0.7-0.9 by v 0.6-0.9 (faces 1-3) and v 0.1-0.4
# (faces 4-6). The texture-coordinate editor opened from the scripts is
# driven with real X events and read back from the X server; the main
# window's shortcuts work in it.
# Exits with 7 when every check passed, else 1.

source [file join [file dirname [info script]] mouse_helpers.tcl]
load $env(VORL_TEST_XOR_EXT) Vorltestxor

rename widget view_widget
proc widget {id} {
    if {$id eq "uv"} { return .uvedit.togl }
    view_widget $id
}

# At zoom 50 in the 512 x 512 widget, the 8-texel texture space puts u, v at
# x = 350 u + 56, y = 350 (1 - v) + 56.
proc ux {u} { expr {round(350 * $u + 56)} }
proc vy {v} { expr {round(350 * (1 - $v) + 56)} }

proc pixel {image x y} {
    set i [expr {3 * ($y * [dict get $image width] + $x)}]
    binary scan [string range [dict get $image data] $i $i+2] cucucu r g b
    format "#%02x%02x%02x" $r $g $b
}
# Whether some pixel within one of (x, y) has the colour.
proc near_colour {image x y colour} {
    foreach dx {-1 0 1} {
        foreach dy {-1 0 1} {
            if {[pixel $image [expr {$x + $dx}] [expr {$y + $dy}]] eq $colour} { return 1 }
        }
    }
    return 0
}
proc greenish {colour} {
    scan $colour "#%2x%2x%2x" r g b
    expr {$g > 100 && $g > 2 * $r && $g > 2 * $b}
}

proc centre {} { string trim [vorl uv_get_bb_centre] }
proc size {} { string trim [vorl uv_get_bb_size] }

proc open_editor {} {
    vorl clear_selection
    vorl set_select_mode 1
    vorl object_select [named uvcube]
    uv_editor_open
    for {set tries 0} {$tries < 100} {incr tries} {
        update
        if {[winfo ismapped .uvedit.togl] && [winfo width .uvedit.togl] == 512} break
        after 50
    }
    vorl uv_set_scale 50
    update
}

# Runs a drag that edits, then checks the coordinates, the one undo step
# named and that undo gives back the saved file exactly.
proc edit_drag {what undo_name drag expected_centre expected_size} {
    set before [digest]
    uplevel 1 $drag
    check "$what: centre [centre]" {[all_near [centre] $expected_centre 0.0005]}
    check "$what: size [size]" {[all_near [size] $expected_size 0.0005]}
    check "$what: undo step '[undo_label]'" {[undo_label] eq "Undo $undo_name"}
    vorl undo
    check "$what: one undo restores the coordinates" {[digest] eq $before}
}

proc picture_checks {} {
    set image [window_image uv]
    check "background at a corner" {[pixel $image 4 4] eq "#555555"}
    check "black frame one pixel outside u = 0" {[near_colour $image 55 300 "#000000"]}
    set colour [pixel $image 100 231]
    check "red texels left of the middle ($colour)" {[reddish $colour]}
    set colour [pixel $image 385 231]
    check "green texels right of the middle ($colour)" {[greenish $colour]}
    # Every face is selected after opening: outlines in the selected colour.
    check "selected outline of face 1 at u = 0.1" {
        [near_colour $image [ux 0.1] [vy 0.75] "#00ff00"]}
    vorl uv_clear_selection
    set image [window_image uv]
    check "edge-coloured outline once cleared" {
        [near_colour $image [ux 0.1] [vy 0.75] "#ffffff"]}
    check "and no box handle left" {[pixel $image [ux 0.1] [vy 0.95]] ne "#00ff00"}
    # Tiled, the image fills the window in register with the coordinates.
    set ::prefs_uveditor_tile 1
    vorl uv_redisplay
    set image [window_image uv]
    set ::prefs_uveditor_tile 0
    vorl uv_redisplay
    check "tiled: texels in the corner" {[greenish [pixel $image 4 4]]}
}

proc selection_checks {} {
    vorl uv_clear_selection
    click uv 1 [ux 0.1] [vy 0.75]
    check "a click on an outline selects that surface" {
        [vorl uv_get_selected_surfaces] == 1 && [all_near [centre] {0.2 0.75} 0.0005]}
    click uv 1 [ux 0.4] [vy 0.25] shift
    check "shift-click adds a surface" {[vorl uv_get_selected_surfaces] == 2}
    click uv 3 [ux 0.4] [vy 0.25] shift
    check "shift with button 3 removes it" {
        [vorl uv_get_selected_surfaces] == 1 && [all_near [centre] {0.2 0.75} 0.0005]}
    click uv 1 [ux 0.2] [vy 0.5]
    check "a click away from every outline selects nothing" {
        [vorl uv_get_selected_surfaces] == 0}

    vorl uv_selectmode 1
    # 24 hit records overflow the first selection buffer: the pick is
    # repeated with a larger one.
    drag uv 1 30 30 480 480
    check "a band over everything selects all 24 corners" {
        [vorl uv_get_selected_vertices] == 24}
    vorl uv_clear_selection
    drag uv 1 [ux 0.05] [vy 0.95] [ux 0.35] [vy 0.55]
    check "a rubber band selects the corners inside it" {
        [vorl uv_get_selected_vertices] == 4 && [all_near [centre] {0.2 0.75} 0.0005]}
}

# On the corners of face 1 (u 0.1-0.3, v 0.6-0.9): box 91-161 x 91-196
# pixels, its right handle 165-177 x 137-149.
proc edit_checks {} {
    edit_drag "move" "move texture coords" {
        press uv 1 126 143
        motion uv 161 108 1
        set ::preview [window_image uv]
        release uv 1 161 108
    } {0.2875 0.8375} {0.2 0.3}
    check "the move preview shows the box where the pointer took it" {
        [near_colour $::preview 150 161 "#00ff00"] && [near_colour $::preview 196 70 "#00ff00"] &&
        ![near_colour $::preview 150 196 "#00ff00"] && ![near_colour $::preview 161 70 "#00ff00"]}
    edit_drag "resize by the right handle" "resize texture coords" {
        drag uv 1 171 143 206 143
    } {0.24375 0.75} {0.2875 0.3}
    # The top margin between handles; 18 pixels at 5 degrees are a quarter
    # turn, which swaps width and height on this square texture.
    edit_drag "rotate in the margin" "rotate texture coords" {
        drag uv 1 100 80 118 80
    } {0.2 0.75} {0.3 0.2}
}

# The main window's shortcuts work where the editor has the keys.
proc shortcut_checks {} {
    set before [digest]
    drag uv 1 126 143 161 108
    set after [digest]
    check "a move to undo: [undo_label]" {
        [undo_label] eq "Undo move texture coords" && $after ne $before}
    focus -force .uvedit.togl
    foreach {sequence expected} {
        <Control-Key-z> before <Control-Key-Z> after <Control-Key-z> before <Control-Key-y> after
    } {
        event generate .uvedit.togl $sequence
        update
        check "$sequence in the editor's window: the scene $expected the move" {
            [digest] eq [set $expected]}
    }
    vorl undo
}

proc view_checks {} {
    set before [digest]
    set label [undo_label]
    set zoom_text [.uvedit.status.scale cget -text]
    drag uv 2 300 300 330 320
    drag uv 3 300 300 300 260
    check "the zoom drag shows a new zoom" {[.uvedit.status.scale cget -text] ne $zoom_text}
    check "pan and zoom change no coordinate" {[digest] eq $before}
    check "pan and zoom make no undo step" {[undo_label] eq $label}
    vorl uv_view_reset
    vorl uv_set_scale 50
}

proc lifetime_checks {} {
    # A path that is no Togl widget is refused; the editor stays.
    vorl inituv .no_such_window
    check "a wrong path keeps the editor" {[vorl uv_get_selected_vertices] == 4}
    # Opening again on the same widget replaces the editor.
    vorl inituv .uvedit.togl
    vorl uv_set_scale 50
    update
    check "a second inituv makes a working editor" {[vorl uv_get_selected_surfaces] == 6}
    vorl uv_clear_selection
    click uv 1 [ux 0.1] [vy 0.75]
    check "and it takes the pointer" {[vorl uv_get_selected_surfaces] == 1}

    # Closed while its widget lives on: the widget's events and repaints
    # reach no editor any more.
    vorl closeuv
    drag uv 1 [ux 0.1] [vy 0.75] [ux 0.3] [vy 0.5]
    .uvedit.togl postredisplay
    event generate .uvedit.togl <Configure> -width 300 -height 300
    update
    check "closeuv ends the editor" {[vorl uv_get_selected_surfaces] == 0}
    uv_editor_close
    update
    foreach words {
        uv_select_all uv_clear_selection {uv_flip 1} {uv_rotate 30} {uv_move_to 0.5 0.5}
        {uv_zoom 3} uv_redisplay {uv_set_scale 2} uv_update_texture_size uv_view_reset
    } {
        vorl {*}$words
    }
    check "no editor after closing" {[centre] eq "0 0" && [vorl uv_get_selected_surfaces] == 0}

    # The widget destroyed without closeuv takes its editor with it.
    open_editor
    check "opened again" {[vorl uv_get_selected_surfaces] == 6}
    destroy .uvedit
    update
    check "destroying the window ends the editor" {[vorl uv_get_selected_surfaces] == 0}
    vorl uv_select_all
    vorl uv_redisplay

    # The edited object deleted under an open editor.
    open_editor
    vorl delete
    drag uv 1 [ux 0.1] [vy 0.9] [ux 0.5] [vy 0.5]
    click uv 1 [ux 0.1] [vy 0.75]
    check "nothing left to edit once the object is deleted" {
        [vorl uv_get_selected_surfaces] == 0 && [centre] eq "0 0"}
    uv_editor_close
}

# The model on the command line loads after the user scripts.
proc when_loaded {script {tries ""}} {
    if {$tries eq ""} {
        set tries [waiting_tries]
    }
    if {[catch {named uvcube}] && $tries > 0} {
        after 100 [list when_loaded $script [expr {$tries - 1}]]
        return
    }
    run_when_mapped $script
}

after idle [list when_loaded {
    open_editor
    check "the editor shows every face" {[vorl uv_get_selected_surfaces] == 6}
    check "the report names the object" {
        [string match "Editing 6 surfaces of object: 'uvcube'*" [.uvedit.info cget -text]]}
    check "the texture line: [.uvedit.info2 cget -text]" {
        [string match "Texture: *two_colours.gif (8 x 8)" [.uvedit.info2 cget -text]]}
    picture_checks
    selection_checks
    edit_checks
    shortcut_checks
    view_checks
    lifetime_checks
}]
