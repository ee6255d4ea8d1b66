// surface.h: surfaces (Surface itself is in vorl_plugin.h)
#pragma once

#include "model/plugin_api.h"
#include "model/vertex.h"

class VorlObject;

// Largest corner count a surface can hold (its count field is 16-bit).
constexpr int kMaxSurfaceCorners = 65535;
// Largest palette index a surface can hold (its material field is 16-bit):
// surface_set_col refuses a larger one with a printed line.
constexpr int kMaxMaterialIndex = 65535;
// Results: 1 for a palette index from 0 to kMaxMaterialIndex; else 0 after
// printing "surface_set_col: palette index %d is outside 0 to 65535 -
// material not changed".
int surface_material_index_valid(int material_index);

// Every function that adds a corner refuses one past kMaxSurfaceCorners: it
// prints a line, adds nothing and answers NULL.

// new_surface, surface_add_vertex(_head), surface_copy_properties, the type,
// col, shading and two-sided setters, object_of_surface and
// vorl_surfacelist_free are in vorl_plugin.h.

// A new surface with the source's material, normal, type, shading and
// two-sidedness and copies of its corners; no owner. NULL when memory runs
// out.
Surface *surface_clone(Surface *surface);
// Frees every corner with its link, then the surface; NULL is ignored.
void surface_free(Surface *surface);
// A surface being made, freed with surface_free unless release() hands it
// on (to an object), so that one left by memory running out is not lost.
class SurfaceMade {
public:
    explicit SurfaceMade(Surface *surface) : surface_(surface) {}
    ~SurfaceMade()
    {
        if (surface_)
            surface_free(surface_);
    }
    SurfaceMade(const SurfaceMade &) = delete;
    SurfaceMade &operator=(const SurfaceMade &) = delete;
    Surface *get() const { return surface_; }
    Surface *release()
    {
        Surface *kept = surface_;
        surface_ = nullptr;
        return kept;
    }

private:
    Surface *surface_;
};
// Unlinks the surface from its owner (object_remove_surface), then frees it.
void delete_surface(Surface *surface);
// Frees every surface of the object and of all its descendants (vertices
// stay). Results: the number freed.
int object_delete_surfaces(VorlObject *object);
// A copy of the surface moved by vector inside object, not added to it. Each
// moved corner uses the object's vertex at exactly that point, else a clone
// of the old vertex moved there and appended to the object (the _track form
// also appends each such vertex to *new_vertices). A non-zero reverse
// prepends the corners, so the copy faces the other way.
Surface *surface_clone_translate(Surface *surface, VorlObject *object, point3_t *vector,
                                 int reverse);
Surface *surface_clone_translate_track(Surface *surface, VorlObject *object, point3_t *vector,
                                       int reverse, listitem **new_vertices);

// surface_add_vertex behind tail, a link of the corner list that the caller
// keeps (NULL: found by walking), so that building a surface stays linear.
// Results: the new link, the caller's next tail; NULL when refused.
listitem *surface_add_vertex_fast(Surface *surface, Vertex *vertex, float u, float v,
                                  listitem *tail);
// Link an existing corner at the tail / head. Results: the corner; NULL when
// refused (the corner stays the caller's).
svertex_t *surface_add_svertex(Surface *surface, svertex_t *corner);
svertex_t *surface_add_svertex_head(Surface *surface, svertex_t *corner);
// Append corners at the vertices with texture coordinates (0, 0) / the unit
// square's corners; a NULL vertex prints the surface_add_vertex line and is
// skipped.
void surface_add_tri_refs(Surface *surface, Vertex *a, Vertex *b, Vertex *c);
void surface_add_quad_refs(Surface *surface, Vertex *a, Vertex *b, Vertex *c, Vertex *d);
// Puts a new corner between the adjacent corners at a and b (the closing
// edge of the ring gets it at the head), at their midpoint, with the mean of
// their u, v and normals; the vertex there is the owner's existing one or a
// new one prepended (*status 0 reused, 1 new; status may be NULL).
// Results: the vertex; NULL, with nothing changed, when a and b are not
// adjacent corners of the surface, are equal, or the surface has no owner.
Vertex *surface_insert_vertex(Surface *surface, Vertex *a, Vertex *b, int *status);
// Unlinks the corner (not freed) / unlinks and frees it. Results: 1 when it
// was there, else 0.
int surface_remove_svertex(Surface *surface, svertex_t *corner);
int surface_delete_svertex(Surface *surface, svertex_t *corner);
// Unlinks and frees every corner at the vertex. Results: how many.
int surface_remove_vertex(Surface *surface, Vertex *vertex);
// Results: how many corners now use new_vertex instead of old_vertex.
int surface_replace_vertex_all(Surface *surface, Vertex *old_vertex, Vertex *new_vertex);
// Frees each corner that repeats an earlier corner's vertex. Results: the
// number of (earlier, later) pairs of corners that shared a vertex in the
// list as it was (A, A, A gives 3).
int surface_optimize(Surface *surface);
// Installs corners as the surface's list. Results: the old list, now the
// caller's. A list longer than kMaxSurfaceCorners is refused with a printed
// line: the surface keeps its list and corners itself is given back.
listitem *vorl_surface_replace_svlist(Surface *surface, listitem *corners);
// Results: the corner list, now the caller's; the surface keeps none.
listitem *vorl_surface_remove_svlist(Surface *surface);
// Reverses the corner order. Side effects: the corners' vertices get dirty.
void surface_reverse_normal(Surface *surface);
// Moves the first corner to the end of the list (a surface of fewer than 2
// corners is left alone). Side effects: needs recalculation, and the
// owner's geometry_changed.
extern "C" void surface_change_vertex_order(Surface *surface);
// Moves every corner's vertex (a vertex used twice moves twice; dirty is not
// set).
void surface_translate_vertices(Surface *surface, point3_t *vector);

int surface_get_shading(Surface *surface);
int surface_get_twosided(Surface *surface);
int vorl_surface_get_col(Surface *surface);
// Sets the material to rgb_to_index of a packed 0xRRGGBB colour (found or
// added to the palette). Results: the index.
int surface_set_rgb_long(Surface *surface, long rgb);
// The file-style flag word: type in the low 3 bits, 0x10 smooth, 0x20
// two-sided.
int vorl_surface_get_flags(Surface *surface);
void vorl_surface_set_flags(Surface *surface, int flags);
point3_t *vorl_surface_get_normal(Surface *surface);
void vorl_surface_set_normal(Surface *surface, point3_t *normal);
void vorl_surface_set_index(Surface *surface, int index);
int vorl_surface_get_index(Surface *surface);
void vorl_surface_set_marked(Surface *surface, int marked);
int vorl_surface_is_marked(Surface *surface);
void vorl_surface_set_hidden(Surface *surface, int hidden);
int vorl_surface_is_hidden(Surface *surface);
int vorl_surface_triangulation_failed(Surface *surface);
// Results: the proxy; NULL and a printed line for a NULL surface.
Surface *vorl_surface_get_proxy(Surface *surface);
// The vertex / corner at a 0-based position; NULL past the end.
Vertex *surface_get_vertex(Surface *surface, int position);
svertex_t *surface_get_svertex_at(Surface *surface, int position);
// The first corner at the vertex, NULL if none.
svertex_t *surface_get_svertex(Surface *surface, Vertex *vertex);
int surface_contains_vertex(Surface *surface, Vertex *vertex);
int point_in_surface(Vertex *vertex, Surface *surface);
// 1 when the surface has a corner at a and one at b (one corner serves both
// when a equals b).
int surface_contains_vertex_pair(Surface *surface, Vertex *a, Vertex *b);
// Position of the first corner at the vertex, -1 if none.
int surface_vertex_index(Surface *surface, Vertex *vertex);
// Results: a new list of the owner's surfaces with a corner at the vertex
// (last found first); NULL and a printed line for an ownerless vertex.
listitem *surfaces_of_vertex(Vertex *vertex);
// The sum of the areas of the surface's triangulation; 0 when it cannot be
// triangulated.
float vorl_surface_calculate_area(Surface *surface);
// 1 when the list (of point3_t or Vertex) has at least 3 points, all within
// the convexhull_precision preference of the plane through the first three.
// Side effects: prints "zero plane normal" when those three are collinear.
int points_are_coplanar(listitem *points);
void surface_print(Surface *surface);
// Prints "surface <address in hex> numvert <corner count>".
void print_surface(Surface *surface);

// Number the surfaces in list order / set their hidden bit. Results: the
// count.
int vorl_surfacelist_set_indexes(listitem *surfaces);
int vorl_surfacelist_set_hidden(listitem *surfaces, int hidden);
// New lists, the caller's: the surfaces using the material (last found
// first); the distinct material indexes used, stored as the items, in order
// of first use; the distinct owners in order of first appearance.
listitem *vorl_surfacelist_get_surfaces_with_col(listitem *surfaces, int material_index);
listitem *vorl_surfacelist_get_cols_used(listitem *surfaces);
listitem *vorl_surfacelist_get_objects(listitem *surfaces);
// Results: a new list of the vertices of the listed surfaces, each once.
// Side effects: clears the marks of every vertex of the scene and leaves
// exactly these vertices marked.
listitem *vorl_surfacelist_get_vertices(listitem *surfaces);
// Prepends every marked vertex of the object and its descendants to *out.
void object_get_marked_vertices(VorlObject *object, listitem **out);
// Unlinks and frees each listed surface that its owner holds (each once),
// then deletes each of their vertices that no surface of its owner uses any
// more (object_delete_vertex, which may delete an emptied object).
void surfacelist_delete_with_vertices(listitem *surfaces);
// Clears the hidden bit of every surface of the object and its descendants.
void vorl_unhide_all_surfaces(VorlObject *object);
