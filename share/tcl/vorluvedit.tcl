# vorluvedit.tcl: the texture-coordinate editor window: a toplevel with a
# Togl widget the editor draws into and two status lines. The editor edits
# the selected textured object's coordinates with the mouse: button 1
# selects (a click or a band; Shift adds, Shift with buttons 2 or 3
# removes), drags the selection inside its box, resizes it by the handles
# and turns it in the margin; button 2 pans, button 3 zooms.

proc uv_do_sensitivity {} {}

# The main window's shortcuts (Control and a key: Undo, Redo, Save, ...) work
# in the editor's window too, which is a toplevel of its own.
proc uv_editor_take_shortcuts {} {
    foreach sequence [bind .main] {
        if {[string match <Control-Key-*> $sequence]} {
            bind .uvedit $sequence [bind .main $sequence]
        }
    }
}

proc uv_editor_open {} {
    global UI
    if {[winfo exists .uvedit]} {
        raise .uvedit
        return
    }
    toplevel .uvedit
    wm title .uvedit "Texture Coordinates"
    wm protocol .uvedit WM_DELETE_WINDOW uv_editor_close
    uv_editor_take_shortcuts
    frame .uvedit.status
    label .uvedit.info -anchor w -width 1
    label .uvedit.info2 -anchor w -width 1
    label .uvedit.status.scale -anchor w -width 10
    label .uvedit.status.coords -anchor w -width 16
    set UI(uv_scale) .uvedit.status.scale
    set UI(uv_coor) .uvedit.status.coords
    togl .uvedit.togl -rgba true -double true -width 512 -height 512
    pack .uvedit.status.scale .uvedit.status.coords -side left
    pack .uvedit.status -side bottom -fill x
    pack .uvedit.info2 .uvedit.info -side bottom -fill x
    pack .uvedit.togl -side top -fill both -expand true
    vorl inituv .uvedit.togl
}

proc uv_editor_close {} {
    vorl closeuv
    destroy .uvedit
}
