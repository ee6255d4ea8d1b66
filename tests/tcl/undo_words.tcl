# undo_words.tcl: every word of the command table that pushes an undo step,
# with its arguments, and the helpers the undo tests share (after stubs.tcl
# and geometry.tcl).
#
# Rows: {word-with-arguments picks ?scene?}, the picks and scenes being those
# below; $cube1 and $cube2 in the words name two objects, $fixtures the
# fixtures folder.
set rows {
    {{adjust_subdivision_level 1} {group object top vertices}}
    {{align_vertices_to_axis 0} {corner vertices top}}
    {{align_objects 1 1 0 2} {groups objects}}
    {{boolean union} {objects}}
    {{boolean knifecut} {objects} overlapping}
    {{boolean union} {groups} lockedall}
    {clear_selection {groups objects top corner}}
    {clipboard_cut {groups objects group object top surfaces corner vertices}}
    {clipboard_paste {groups object top corner} copied}
    {clone_selection {groups objects top corner vertices}}
    {commit_subdivisions {object group} level}
    {combine_surfaces {top+front}}
    {convexhull {corner vertices}}
    {create_quad {rim} open}
    {createsurface {corner topring pair}}
    {delete {groups objects group object top top+front surfaces corner edge vertices pair}}
    {divide_edge {edge} triangles}
    {duplicate {groups objects top corner}}
    {{extrude_dist 0 0 1 2} {top top+front}}
    {extrude_edges {edge topring}}
    {{extrude_normal_dist 0.5 2} {top top+front}}
    {flatten_surfaces {top+front}}
    {flip_edge {top} triangles}
    {group {groups}}
    {insert_vertex {edge}}
    {{load_file $fixtures/vorl/import_three.vorl} {groups top corner}}
    {{load_vorl $fixtures/vorl/import_three.vorl} {groups top corner}}
    {{delaunay 0} {vertices}}
    {{mirror 0} {groups objects top corner}}
    {{move 1 2 3} {groups objects top corner}}
    {{move_to 1 2 3} {groups objects top corner}}
    {{object_explode 1} {groups objects group object}}
    {object_fragment {groups objects group object}}
    {object_lscm {object}}
    {object_merge {groups objects}}
    {object_mincentre {groups second}}
    {{object_mirror 0} {groups object}}
    {object_recentre {groups object}}
    {{object_reparent $cube2 $cube1} {groups group objects top corner}}
    {{object_set_subdivision_level $cube1 2} {group top}}
    {object_snap_together_by_vertices {pair}}
    {object_subdivision {groups object}}
    {optimize {groups objects} unshared}
    {quad_from_triangle_pair {top} triangles}
    {{reduce 50} {groups objects}}
    {removesurface {top top+front surfaces}}
    {{revolve 0} {groups objects}}
    {{rotate 10 20 30} {groups objects top corner}}
    {{rotate_about 10 20 30 1 0 0} {groups objects top corner}}
    {{rotate_axis_angle 1 30} {groups objects top corner}}
    {{rotate_full_axis_angle 0 0 1 1 0 0 30} {groups objects top corner}}
    {{scale 2 3 4} {groups objects top corner}}
    {select_all {group object top corner}}
    {select_boundary_vertices {object surfaces vertices} open}
    {select_loop {top+front}}
    {select_outer_vertices {top}}
    {{select_surfaces_by_material 1} {top}}
    {{select_surfaces_by_type quad} {top}}
    {select_surfaces_connected {top}}
    {{set_col 3} {groups objects top topring}}
    {{set_select_mode 2} {groups objects corner}}
    {{set_select_mode 3} {groups objects top}}
    {{set_surface_type 1} {groups objects top topring}}
    {{size_to 2 3 4} {groups objects top corner}}
    {smooth_vertices {corner vertices}}
    {snaptogether {corner edge}}
    {{snaptogetherdistance 2} {corner vertices}}
    {snaptogrid {groups objects pair} offgrid}
    {surface_bevel {top top+front surfaces}}
    {surface_bevel {groups} divided}
    {surface_indent {groups} divided}
    {surface_spike {groups} divided}
    {surface_make_hole {groups} divided}
    {surface_triangulate {groups} divided}
    {surface_change_vertex_order {top top+front surfaces}}
    {surface_create_object {top top+front surfaces corner}}
    {surface_flip_normals {top top+front surfaces}}
    {surface_indent {top top+front surfaces}}
    {surface_make_hole {top top+front surfaces}}
    {{surface_set_shaded 0} {groups objects top top+front topring}}
    {{surface_set_twosided 0} {groups objects top top+front topring}}
    {surface_slice {diagonal}}
    {surface_spike {top top+front surfaces}}
    {surface_spline {top top+front surfaces}}
    {surface_subdivide {top top+front surfaces}}
    {surface_triangulate {top top+front surfaces}}
    {ungroup {groups} grouped}
    {unhide {groups top} hidden}
    {unlock {groups top} locked}
    {hide_selected {groups objects top corner}}
    {hide_unselected {group object top corner}}
    {lock_selected {groups objects top corner}}
    {lock_unselected {group object top corner}}
    {unshare_vertices {top corner vertices}}
    {weld_vertices {edge corner} collapsed}
    {weld_vertices {vertices} collapsed}
}

# Loading a texture reaches for procedures of the full scripts.
proc .mbar.object.menu.texture {args} {}
proc watch_texture {args} {}

# The steps pushed since the last stub_reset (a push that ends every older
# step first blanks the label).
proc steps {} {
    lmap name [pushed] {
        if {$name eq ""} continue
        set name
    }
}

# The file save_vorl writes now, to the path in ::saved.
proc saved_bytes {} {
    vorl save_vorl $::saved
    set channel [open $::saved rb]
    set bytes [read $channel]
    close $channel
    return $bytes
}

# Vertex mode with the vertices of the object at these places of its list,
# picked in the order given.
proc pick_vertices {name args} {
    vorl set_select_mode 3
    vorltest pick_vertices [vorltest find $name] {*}$args
}

# Surface mode with the surfaces whose corners are all among the vertices.
proc pick_surfaces {name args} {
    pick_vertices $name {*}$args
    vorl set_select_mode 2
}

# The selections the rows name. Cube vertices: 0 (0,0,0) 1 (1,0,0) 2 (1,1,0)
# 3 (0,1,0) 4 (0,0,1) 5 (1,0,1) 6 (1,1,1) 7 (0,1,1); the top is 4 5 6 7.
set picks {
    groups   {select_in 0 {cube2 cube1}}
    group    {select_in 0 cube1}
    objects  {select_in 1 {cube2 cube1}}
    object   {select_in 1 cube1}
    second   {select_in 1 cube2}
    surfaces {select_in 2 {cube1 cube2}}
    top      {pick_surfaces cube1 4 5 6 7}
    top+front {pick_surfaces cube1 0 1 4 5 6 7}
    vertices {select_in 3 {cube1 cube2}}
    edge     {pick_vertices cube1 4 5}
    diagonal {pick_vertices cube1 4 6}
    corner   {pick_vertices cube1 6 5 7}
    topring  {pick_vertices cube1 7 4 5 6}
    pair     {pick_vertices cube1 6; pick_vertices cube2 0}
    rim      {pick_vertices cube1 4 5 6}
}

# Scenes the rows may ask for, made before the pick. "overlapping": cube2
# moved into a corner of cube1, so that each cuts the other. "collapsed": cube1's
# corners all at one point, so that a weld leaves it nothing to refine.
# "coloured", "centred", "mincentred": material 3, the centres recomputed.
# "ongrid": both cubes moved 0.3, on the grid of 0.1 still.
# "divided": cube1's top
# divided, beside a surface of two corners (an open line, neither smooth
# nor two-sided: flags 0x2) that the edits leave as it is and that lies
# between the surfaces it does change, and both cubes grouped, so that in
# group mode the edits reach them below the group.
set scenes {
    plain {}
    grouped {select_in 0 {cube1 cube2}; vorl group}
    open {pick_surfaces cube1 4 5 6 7; vorl removesurface}
    triangles {select_in 2 cube1; vorl surface_triangulate}
    hidden {select_in 1 cube2; vorl hide_selected}
    locked {select_in 1 cube2; vorl lock_selected}
    lockedall {select_in 0 {cube1 cube2}; vorl lock_selected}
    level {vorl object_set_subdivision_level [vorltest find cube1] 1}
    copied {select_in 1 cube2; vorl clipboard_copy}
    unshared {pick_surfaces cube1 4 5 6 7; vorl unshare_vertices}
    offgrid {select_in 1 cube2; vorl move 0.03 0.02 0.01}
    overlapping {select_in 1 cube2; vorl move -2.5 0.5 0.5}
    collapsed {select_in 3 cube1; vorl size_to 0 0 0}
    coloured {select_in 2 {cube1 cube2}; vorl set_col 3}
    centred {select_in 1 {cube1 cube2}; vorl object_recentre}
    mincentred {select_in 0 {cube1 cube2}; vorl object_mincentre}
    ongrid {select_in 1 {cube1 cube2}; vorl move 0.3 0 0}
    divided {
        pick_vertices cube1 0 1
        vorl createsurface
        pick_surfaces cube1 0 1
        vorl set_surface_type 2
        vorl surface_set_shaded 0
        vorl surface_set_twosided 0
        pick_surfaces cube1 4 5 6 7
        vorl surface_subdivide
        select_in 0 {cube1 cube2}
        vorl group
    }
}

# Two cubes, the second textured, then the scene of the row.
proc row_scene {scene} {
    fresh_scene {} two_cubes
    vorl add_new_texture [file join $::fixtures formats images two_colours.gif] two_colours.gif
    select_in 1 cube2
    vorl texture_set 0
    vorl clear_selection
    vorl set_select_mode 0
    uplevel #0 [dict get $::scenes $scene]
    vorl clear_selection
    vorl set_select_mode 0
}

# The object as the names on its path from the world, so that it reads the
# same whatever address it has.
proc object_path {object} {
    set path {}
    set world [vorl get_world]
    while {$object ne "" && $object ne $world && $object != 0} {
        set fields [vorltest describe $object]
        set path [linsert $path 0 [dict get $fields name]]
        set object [dict get $fields parent]
    }
    return $path
}
