// object.h: object contents and lifetime
#pragma once

#include "model/entity.h"
#include "model/plugin_api.h"

#include <vector>

struct Vertex;
class VorlObject;

// Plug-in functions of this file are in vorl_plugin.h. Every add sets the
// owner, keeps the count and sets geometry_changed; a NULL item prints
// "warning - attempt to add null point/surface to object" and adds nothing.

// Set when any object was hidden / locked; cleared only by reset_hide_lock
// and the show-all / unlock-all records.
extern int objects_are_hidden;
extern int objects_are_locked;

int vorl_object_get_num_children(VorlObject *object);
int vorl_object_get_type(VorlObject *object);
float vorl_object_get_texture_repeat_x(VorlObject *object);
float vorl_object_get_texture_repeat_y(VorlObject *object);
float vorl_object_get_texture_offset_x(VorlObject *object);
float vorl_object_get_texture_offset_y(VorlObject *object);
// The address of loc (not a copy).
point3_t *vorl_object_get_centre(VorlObject *object);
float vorl_object_get_crease_angle(VorlObject *object);
const char *vorl_object_get_url(VorlObject *object);
// 1 when visible AND not locked (selectable).
int vorl_object_is_visible(VorlObject *object);
// 1 when visible, or when the show_hidden_3d preference is on.
int vorl_object_is_visible_3d(VorlObject *object);
int vorl_object_is_locked(VorlObject *object);
int vorl_object_is_hidden(VorlObject *object);
// Items at a 0-based position; NULL past the end.
Vertex *vorl_object_get_vertex_at_index(VorlObject *object, int position);
Vertex *object_get_vertex_at(VorlObject *object, int position);
Surface *object_get_surface_at(VorlObject *object, int position);
VorlObject *object_get_kid_at(VorlObject *object, int position);
// Position of the vertex in vertexlist, -1 when absent.
int vorl_object_get_vertex_index(VorlObject *object, Vertex *vertex);
int object_contains_vertex(VorlObject *object, Vertex *vertex);
// Position of the first vertex exactly at point, -1 when none.
int find_point_pos(listitem *vertices, point3_t *point);
int object_point_index(VorlObject *object, point3_t *point);
// The first vertex exactly at point / within 0.0001 on every axis; NULL if none.
Vertex *object_find_vertex_point(VorlObject *object, point3_t *point);
Vertex *object_find_vertex_point_close(VorlObject *object, point3_t *point);
// A new list of the object's surfaces with a corner at vertex (last found
// first); the caller frees it with list_free.
listitem *surfaces_of_object_vertex(VorlObject *object, Vertex *vertex);
// The material index every surface uses; -1 when two differ or there are none.
int object_surfaces_find_same_material(VorlObject *object);
// Appends each material index (stored as the item) not yet in *materials.
void vorl_object_collect_materials(VorlObject *object, listitem **materials);
// Prepend each surface using material to *found.
void vorl_object_get_surfaces_with_material(VorlObject *object, int material, listitem **found);
void surfaces_get_by_material(listitem *surfaces, int material, listitem **found);

// Append and return the new link.
listitem *object_add_vertex(VorlObject *object, Vertex *vertex);
listitem *object_add_surface(VorlObject *object, Surface *surface);
// Append behind tail (list_add_item_fast); the new link is the next tail.
listitem *vorl_object_add_vertex_fast(VorlObject *object, Vertex *vertex, listitem *tail);
listitem *object_add_surface_fast(VorlObject *object, Surface *surface, listitem *tail);
// object_ends.cpp: the ends of an object's vertex and surface lists, kept
// by a caller that appends to one object many times (the model reader over
// an object's numvert, numsurf and shape lines), so that each append
// starts at the end instead of walking the list. Appends made elsewhere
// meanwhile are caught up with and prepends do not matter, but nothing may
// be removed from the lists while it is kept: a remembered link could be
// freed.
class ObjectEnds {
public:
    explicit ObjectEnds(VorlObject *object) : object_(object) {}
    VorlObject *object() const { return object_; }
    // As vorl_object_add_vertex_fast / object_add_surface_fast at the end.
    listitem *add_vertex(Vertex *vertex);
    listitem *add_surface(Surface *surface);
    // Links a list of vertices behind the last one; owners and counts are
    // the caller's.
    void append_vertex_list(listitem *vertices);

private:
    listitem *vertex_end();
    listitem *surface_end();

    VorlObject *object_;
    listitem *vertex_end_ = nullptr;
    listitem *surface_end_ = nullptr;
};
// Makes the object the owner of every listed vertex and appends those it
// does not hold yet.
void object_add_vertices_unique(VorlObject *object, listitem *vertices);
// Appends count new vertices from (x, y, z) triples.
// Results: numvert before the call (the position of the first new vertex).
int vorl_object_add_vertices_from_float_array(VorlObject *object, float *coordinates, int count);
// A new vertex at point, appended / prepended. NULL point: warning, NULL.
Vertex *object_add_new_vertex(VorlObject *object, point3_t *point);
Vertex *object_add_new_vertex_head(VorlObject *object, point3_t *point);
// As object_add_new_vertex_reuse; *status (may be NULL) is 0 when an
// existing vertex was returned, 1 when a new one was made.
Vertex *object_add_new_vertex_reuse_status(VorlObject *object, point3_t *point, int *status);
// Exact match, else the first vertex within 0.0001, else a new vertex prepended.
Vertex *object_add_new_vertex_reuse_close(VorlObject *object, point3_t *point);
// A new triangle over three vertices of the object, prepended; uv 0 / given.
Surface *vorl_object_add_triangle(VorlObject *object, Vertex *a, Vertex *b, Vertex *c);
Surface *vorl_object_add_triangle_uv(VorlObject *object, Vertex *a, Vertex *b, Vertex *c,
                                     float u1, float v1, float u2, float v2, float u3, float v3);

// Unlink without freeing (the owner pointer stays, for undo); 1 when found.
int object_remove_vertex(VorlObject *object, Vertex *vertex);
int object_remove_surface(VorlObject *object, Surface *surface);
// Unlink each listed item the object holds; the list may be the object's own.
// Results: the number unlinked (vertices).
int vorl_object_remove_vertexlist(VorlObject *object, listitem *vertices);
void object_remove_surfaces(VorlObject *object, listitem *surfaces);
// Unlinks the surface when the object holds it and frees it, unless another
// live object still holds it (then a warning, nothing freed).
// Results: 1 when it was unlinked from object.
int object_delete_surface(VorlObject *object, Surface *surface);
void vorl_object_delete_surfaces(VorlObject *object, listitem *surfaces);
// Frees each corner vertex of the surface that no other surface of the
// object uses. The surface keeps corners at the freed vertices: replace
// its corners or free it straight after.
void object_delete_surface_points(VorlObject *object, Surface *surface);
void object_delete_surface_and_points(VorlObject *object, Surface *surface);
// Unlinks and frees the vertex and every corner at it; surfaces left without
// corners are freed.
// Results: 0 when the object was left empty and deleted (do not touch it
// again), else 1 (also when the object does not hold the vertex).
int object_delete_vertex(VorlObject *object, Vertex *vertex);

// Over the object and all descendants. Results: the number of surfaces set
// (0 for a material index surfaces cannot hold, refused as
// surface_material_index_valid does).
int object_set_col_index(VorlObject *object, int material);
int object_set_surface_shading(VorlObject *object, int smooth);
int object_set_twosided_faces(VorlObject *object, int twosided);
int object_set_surface_type(VorlObject *object, int type);
void object_reverse_normals(VorlObject *object);
// surface_change_vertex_order on each surface of this object (not its
// descendants). Results: 1 when one of them is an open line, whose shape
// that changes; else 0.
int object_surface_change_vertex_order(VorlObject *object);

// Texts are copied; NULL clears.
void object_set_name(VorlObject *object, const char *name);
void object_set_url(VorlObject *object, const char *url);
// Prints a deprecation line, then as vorl_object_set_data.
void object_set_userdata(VorlObject *object, const char *data);
// On every childless object of the tree and its subdivided copy.
void object_set_texture_repeat(VorlObject *object, float u, float v);
void object_set_texture_offset(VorlObject *object, float u, float v);
// On the object and all descendants; hiding / locking sets the global flag.
void object_set_visible(VorlObject *object, int visible);
void object_set_locked(VorlObject *object, int locked);
// Shows and unlocks the whole world and clears both global flags.
void reset_hide_lock();

// loc of one object (types 0 and 1; never the world): the middle of its
// extent, else the average of its children's loc.
void object_calculate_centre(VorlObject *object);
// Children first; then the average of the children's loc, else the middle
// of the extent, else (0, 0, 0). Only polygon objects and groups: the loc
// of a light, camera or joint is its place and stays.
void object_calculate_centre_recurse(VorlObject *object);
// Children first; then the minimum of the children's loc, else the minimum
// corner of the extent, else (0, 0, 0). Only polygon objects and groups, as
// above.
void object_calculate_mincentre(VorlObject *object);

// As object_delete, but an emptied parent stays.
void object_delete_nocleanup(VorlObject *object);
// As object_delete_nocleanup; NULL prints a line.
void object_free(VorlObject *object);
// object_delete_nocleanup on each listed object still alive, then frees the
// links and empties *objects.
void objectlist_free(listitem **objects);
// object_delete on each listed object still alive (a cascade may have
// deleted later ones); the list stays the caller's.
void objectlist_delete(listitem *objects);
// Copies name, data, url, flags, texture settings, loc, rot, crease,
// subdivision level (and marks the copies dirty), showname, folded, scale,
// the local frame, both transforms and copies of the animation keys
// (replacing the destination's); a light copied onto a light also gets its
// type, colours, direction, exponent and cutoff.
void object_copy_data(VorlObject *source, VorlObject *destination);
// A deep copy like object_clone's whose vertices and surfaces keep their
// order, so that the copy can stand in for the source unchanged.
VorlObject *object_clone_in_order(VorlObject *source);
// Moves each child to the end of the world's children; the object, left
// empty, is deleted when it has no vertices (do not touch it afterwards).
void object_ungroup(VorlObject *object);

// Prints the tree from the world, then the totals.
void list_objects();
// Prints the object and its descendants indented by depth, with a warning
// for every count that differs from its list.
void print_objects(VorlObject *object, int depth);
// As print_objects with every count and per-surface owner checks.
// Results: the number of problems found (0 = consistent).
int object_validate(VorlObject *object, int depth);

// The object of the scene tree a handle word names (the world included), or
// NULL when it names none: the handle is looked up among the live entities
// and in the tree before anything is read through it.
VorlObject *object_of_handle(vorl_handle_t handle);
// vorl object_set_data object data: the object's data text becomes a copy
// of data. No undo record, no answer. Results: 1; 0 (nothing changed) for a
// handle that names no object of the scene.
int command_object_set_data(vorl_handle_t object, const char *data);
