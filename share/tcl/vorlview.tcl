# vorlview.tcl: the four views (front, top, right, 3D), each a Togl widget.

# name, projection (0 front, 2 top, 4 right, 6 perspective), grid place
set views {
    {front 0 0 0}
    {top   2 0 1}
    {right 4 1 0}
    {3d    6 1 1}
}

proc make_views {parent} {
    frame $parent
    set id 0
    # The views share their GL objects (textures, buffers) with the first,
    # which Togl finds by its ident.
    set share {}
    foreach view $::views {
        lassign $view name projection row column
        set w $parent.$name
        togl $w -rgba true -double true -depth true -width 320 -height 240 -ident $name {*}$share
        if {$share eq {}} {
            set share [list -sharelist $name]
        }
        grid $w -row $row -column $column -sticky nsew
        vorl view_openglify $w $id $projection
        incr id
    }
    grid rowconfigure $parent {0 1} -weight 1
    grid columnconfigure $parent {0 1} -weight 1
}

proc popup_3d_menu {x y} {
}

# The core asks for a view's camera to walk (1) or to orbit (0).
proc ui_view_camera_set_walk {view walk} {
    vorl view_camera_set_walk $view $walk
}
