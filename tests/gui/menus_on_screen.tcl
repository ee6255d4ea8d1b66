# menus_on_screen.tcl: run inside vorl through VORL_SCRIPTS, after
# user_actions.tcl, on a screen of any size, with the texture
# two_colours.gif named by VORL_TEST_TEXTURE. Opens
# every menu of the menu bar and every cascade in them as a user does (Tk
# posts its own copies of the menus), checks through Tk's geometry that
# each entry lies whole on the screen, finds every modelling entry of
# earlier versions, then runs one entry of each menu and checks what it
# did. Exits with 7 when every check passed, else 1.

source [file join [file dirname [info script]] mouse_helpers.tcl]

# The menu bar as Tk shows it: a copy of .main.mbar.
proc shown_menubar {} {
    foreach w [winfo children .main] {
        if {[winfo class $w] eq "Menu" && [$w cget -type] eq "menubar"} {
            return $w
        }
    }
    error "no menu bar is shown"
}

# The index of the menu's last entry, -1 when it has none.
proc last_entry {menu} {
    set last [$menu index end]
    expr {$last eq "none" ? -1 : $last}
}

proc label_of {menu index} {
    expr {[$menu type $index] in {separator tearoff} ? "" : [$menu entrycget $index -label]}
}

# The screen rectangle {x0 y0 x1 y1} of each entry of a posted menu; the
# last one reaches the menu's bottom edge.
proc entry_rectangles {menu} {
    set x [winfo rootx $menu]
    set y [winfo rooty $menu]
    set last [last_entry $menu]
    set rectangles {}
    for {set i 0} {$i <= $last} {incr i} {
        set bottom [expr {$i < $last ? [$menu yposition [expr {$i + 1}]] : [winfo height $menu]}]
        lappend rectangles [list $x [expr {$y + [$menu yposition $i]}] \
            [expr {$x + [winfo width $menu]}] [expr {$y + $bottom}]]
    }
    return $rectangles
}

# Checks the entries of the posted menu, then opens each cascade in it and
# walks that. Each menu walked goes into ::walked by its path of labels;
# ::shown maps a path of labels to the posted menu and entry index.
proc walk_posted {menu path} {
    update
    lappend ::walked $path
    set width [winfo screenwidth .main]
    set height [winfo screenheight .main]
    set i 0
    foreach rectangle [entry_rectangles $menu] {
        lassign $rectangle x0 y0 x1 y1
        set label [label_of $menu $i]
        check "[concat $path [list $label]] lies on the screen: $rectangle" \
            {$x0 >= 0 && $y0 >= 0 && $x1 <= $width && $y1 <= $height && $y1 > $y0}
        dict set ::shown [concat $path [list $label]] [list $menu $i]
        if {[$menu type $i] eq "cascade"} {
            $menu postcascade $i
            set cascade [$menu entrycget $i -menu]
            check "[concat $path [list $label]] opens" {[winfo ismapped $cascade]}
            walk_posted $cascade [concat $path [list $label]]
            $menu postcascade none
        }
        incr i
    }
}

proc walk_menubar {} {
    set ::walked {}
    set ::shown {}
    set bar [shown_menubar]
    for {set i 0} {$i <= [last_entry $bar]} {incr i} {
        if {[$bar type $i] ne "cascade"} continue
        set label [$bar entrycget $i -label]
        $bar postcascade $i
        update
        set menu [$bar entrycget $i -menu]
        check "the $label menu opens" {[winfo ismapped $menu]}
        walk_posted $menu [list $label]
        $bar postcascade none
        update
    }
}

# Every menu of .main.mbar and below, by its path of labels.
proc menus_below {menu path} {
    set paths {}
    for {set i 0} {$i <= [last_entry $menu]} {incr i} {
        if {[$menu type $i] eq "cascade"} {
            set inner [concat $path [list [$menu entrycget $i -label]]]
            lappend paths $inner {*}[menus_below [$menu entrycget $i -menu] $inner]
        }
    }
    return $paths
}

# The Modelling menu's entries as they were when it was one long menu.
set earlier_entries {
    "Flip normals" "Change vertex order" "Smooth shading" "Flat shading" "Two-sided"
    "One-sided" "Type: polygon" "Type: closed line" "Type: line" "Bevel" "Indent" "Spike"
    "Make hole" "Divide surfaces into quads" "Divide edge" "Flip edge" "Spline surfaces"
    "Mirror X" "Mirror Y" "Mirror Z" "Smooth vertices" "Revolve about X" "Revolve about Y"
    "Revolve about Z" "Mirror geometry, +X side" "Mirror geometry, -X side"
    "Mirror geometry, +Y side" "Mirror geometry, -Y side" "Mirror geometry, +Z side"
    "Mirror geometry, -Z side" "Extrude along path" "Combine surfaces" "Flatten surfaces"
    "Insert vertex at edge middles" "Optimize vertices" "Optimize surfaces" "Weld vertices"
    "Quad from triangle pair" "Slice surface across vertices"
    "Create quad from three vertices" "Extrude edges" "Surface area" "Convex hull"
    "Delaunay triangulation (front, X-Y)" "Delaunay triangulation (side, Z-Y)"
    "Delaunay triangulation (top, X-Z)" "Reduce polygons to 50%" "Reduce polygons to 25%"
    "Boolean union" "Boolean intersection" "Boolean subtract" "Boolean cut" "Knife"
    "Knife cut" "Subdivide" "Subdivision level up" "Subdivision level down"
    "Remake subdivisions" "Commit subdivisions" "Unweld vertices" "Merge objects"
    "Create surface from vertices" "Fragment" "Explode" "Cut away to new object"
    "Remove surfaces (keep vertices)" "No texture" "Unwrap texture coordinates (conformal)"
    "Set texture seam on vertices" "Clear texture seam on vertices"
    "Texture Coordinates Editor..." "3D text..."
}

# --- the scene ---

# A scene of n unit cubes cube1 ... cubeN, each half a unit along x from
# the one before, in object select mode, nothing selected.
proc cubes {n} {
    vorl clear_all
    vorl set_select_mode 1
    for {set k 1} {$k <= $n} {incr k} {
        set cube [string trim [vorl new_cube]]
        vorl clear_selection
        vorl object_select $cube
        vorl set_current_object_name cube$k
        vorl move [expr {($k - 1) * 0.5}] 0 0
    }
    vorl clear_selection
}
proc select_only {args} {
    vorl clear_selection
    foreach name $args {
        vorl object_select [named $name]
    }
}

set export_path [file join $env(HOME) exported.stl]
proc get_exportfilename {title filetypes {initial ""}} {
    return $::export_path
}

# One entry of each menu: its path of labels, the scene it is chosen in
# and what holds afterwards.
set samples {
    {File "Save as..."} {cubes 1; answer save $::env(HOME)/saved.vorl}
        {$::savefile_name eq "$::env(HOME)/saved.vorl" && [file exists $::savefile_name]}
    {File Export "STL ascii..."} {cubes 1; select_only cube1}
        {[file exists $::export_path]}
    {Edit Duplicate} {cubes 1; select_only cube1}
        {[llength [children_of_world]] == 2}
    {View "Fit all"} {cubes 2}
        {[lindex [vorl entity_get_value [vorl view_get_camera 3] origin] 0] == 0.25}
    {Modelling Create Sphere} {vorl set_draw_mode move}
        {$::draw_mode eq "sphere"}
    {Modelling Select "Select all"} {cubes 2}
        {[vorl selection_get_num_objects] == 2}
    {Modelling Surface "Flip normals"} {cubes 1; select_only cube1}
        {[undo_label] eq "Undo flip normals"}
    {Modelling Mesh "Unweld vertices"} {cubes 1; select_only cube1}
        {[llength [vorl object_get_vertices [named cube1]]] == 24}
    {Modelling "Mirror and revolve" "Mirror X"} {cubes 1; select_only cube1}
        {[undo_label] eq "Undo flip X"}
    {Modelling Object "Merge objects"} {cubes 2; select_only cube1 cube2}
        {[llength [children_of_world]] == 1}
    {Modelling Boolean "Boolean union"} {cubes 2; select_only cube1 cube2}
        {[llength [children_of_world]] == 1 && [undo_label] eq "Undo Boolean"}
    {Modelling Subdivide Subdivide} {cubes 1; select_only cube1}
        {[vorl object_get_subdivision_level [named cube1]] > 0}
    {Modelling Texture "Unwrap texture coordinates (conformal)"} {cubes 1; select_only cube1}
        {[undo_label] eq "Undo lscm"}
    {Modelling Texture "Set texture" two_colours.gif} {cubes 1; select_only cube1}
        {[string first "texture \"" [digest]] >= 0}
    {Tools Greeble...} {}
        {[winfo exists .gbxgreeble]}
}

proc run_samples {} {
    foreach {path setup condition} $::samples {
        # The list in its canonical form, as the walk made the keys.
        set path [lrange $path 0 end]
        if {![dict exists $::shown $path]} {
            check "the menus hold $path" 0
            continue
        }
        uplevel #0 $setup
        lassign [dict get $::shown $path] menu index
        $menu invoke $index
        update
        check "$path did its work" $condition
    }
}

proc run_menu_checks {} {
    vorl add_new_texture $::env(VORL_TEST_TEXTURE) two_colours.gif
    walk_menubar
    foreach path [menus_below .main.mbar {}] {
        check "the menu $path was opened" {$path in $::walked}
    }
    foreach label $::earlier_entries {
        set found [lsearch -index end [dict keys $::shown] $label]
        check "$label is in a menu" {$found >= 0 &&
            [lindex [dict keys $::shown] $found 0] eq "Modelling"}
    }
    # The texture the core added is named by its path.
    set textures [list Modelling Texture "Set texture"]
    foreach key [dict keys $::shown] {
        if {[lrange $key 0 2] eq $textures && [file tail [lindex $key end]] eq "two_colours.gif"} {
            dict set ::shown [linsert $textures end two_colours.gif] [dict get $::shown $key]
        }
    }
    run_samples
}

after idle {run_when_mapped run_menu_checks}
