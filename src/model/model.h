// model.h: records and cross-file declarations of the scene model.
#pragma once

#include "model/notify.h"
#include "model/plugin_api.h"
#include "model/prefs_values.h"

#include <cstddef>
#include <cstdint>
#include <locale.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class VorlObject;
class VorlClass;

// Sub-command handlers take handle words (objects, entities, classes,
// resources) as vorl_handle_t: the full 64-bit value of the word, which the
// handler looks up before use. Answers name handles with
// command_result_append_handle.
typedef long long vorl_handle_t;

// Each section below belongs to one source file of src/model (or the file
// named in its heading) and lists what that file offers to the others, in
// the order of the files.

// ===========================================================================
// alloc.cpp: allocator and trace output
// ===========================================================================

extern int debug;    // -debug: debugf writes trace lines
extern int debugmem; // -debugmem: myalloc guards every block

// A new block of size bytes, or NULL (size below 0, size 0 in -debugmem
// mode, or out of memory). Every call counts as a block outstanding.
// Side effects: prints a warning for size 0, "myalloc %d failed!!!" on
// failure, and in -debugmem mode a trace line per block.
void *myalloc(int size);
// Frees a block from myalloc or myalloc_record, in the mode it was
// allocated in. Results: 1 when freed; 0 for NULL and, in -debugmem mode,
// for a block already freed, foreign or with a damaged guard (reported, not
// freed).
int myfree(void *block);
// The records a mesh has one of per item (links, corners, edges, surfaces,
// vertices, undo entries) are slots of size-class slabs (record_slabs.h),
// unless the build turns VORL_RECORD_POOLS off (the sanitizer build does);
// where no slot can be had they are blocks of the system allocator.
// myalloc for such a record: counted like every block, and in -debugmem mode
// a guarded, traced block (not a slot). Freed with myfree.
void *myalloc_record(int size);
// Storage for a record that is made with placement new rather than myalloc
// (neither counted nor traced), or NULL; freed with record_delete once the
// record is destroyed (NULL is ignored).
void *record_new(size_t size);
void record_delete(void *record);
// printf to stdout behind a "seconds.microseconds : " prefix, only while
// debug is set. Results: the length of the text (prefix excluded), or 0.
int debugf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A myalloc copy of text (freed with myfree); NULL for NULL.
char *string_copy(const char *text);

// A pointer's bits as diagnostics print them ("%lx"), never truncated.
inline unsigned long address_of(const void *p)
{
    return (unsigned long)(uintptr_t)p;
}
// get_total_mem (bytes outstanding, counted only in -debugmem mode) is in
// vorl_plugin.h. Blocks outstanding:
int get_total_blocks();

// ===========================================================================
// list.cpp: the listitem container
// ===========================================================================

// list_count, list_add_item, list_add_item_head and list_free are in
// vorl_plugin.h. A list owns its links, never its items; positions are
// 0-based; items are compared by pointer. Functions that make a link return
// NULL or 0 and leave the list as it was when the link cannot be allocated.

// Appends item behind tail without walking (tail NULL or an empty list: the
// real tail). Results: the new link, the caller's next tail.
listitem *list_add_item_fast(listitem **list, listitem *tail, void *item);
// list_append_list walking from tail, a link of the list (normally its
// last), instead of from the head (NULL tail: from the head).
listitem *list_append_list_fast(listitem **list, listitem *tail, listitem *second);
// Appends item unless the list holds it. Results: the new link, or NULL.
listitem *list_add_item_unique(listitem **list, void *item);
// Puts item in front of the first link holding existing. Results: 1, or 0.
int list_insert_item(listitem **list, void *existing, void *item);
// Inserts item behind link, a link of the list, without walking. Results:
// the new link, or NULL.
listitem *list_insert_item_after(listitem **list, listitem *link, void *item);
// Inserts item at position (position = length appends). Results: 1, or 0
// when the list is shorter than position or position is negative.
int list_insert_item_at(listitem **list, int position, void *item);
// list_free that also frees every item with myfree.
void list_free_all(listitem **list);
int list_remove_item(listitem **list, void *item);
int list_remove_item_at(listitem **list, int position);
int list_replace_item(listitem *list, void *old_item, void *new_item);
int list_replace_item_all(listitem *list, void *old_item, void *new_item);
int list_index(listitem *list, void *item);
int list_index_string(listitem *list, const char *text);
void *list_get_item(listitem *list, int position);
listitem *list_seekto(listitem *list, int position);
// Caches the links at a quarter, a half and three quarters of list (none
// for a length of 15 or less), for list_get_item_fast. Prepare again after
// changing the list; operations that would leave the cache stale drop it.
void list_prepare_fast(listitem *list, int length);
// list_get_item, starting from the nearest cached link of a prepared list.
void *list_get_item_fast(listitem *list, int position);
listitem *list_end(listitem *list);
void *list_last_item(listitem *list);
// A myalloc array of count item pointers in list order (NULL past the
// list's end); the caller frees it with myfree.
void **list_create_array(listitem *list, int count);
listitem *list_clone(listitem *list);
listitem *list_clone_reverse(listitem *list);
// A new list of myalloc copies of item_size bytes of each item.
listitem *list_clone_all(listitem *list, int item_size);
// Reverses in place with new links (old ones freed). Results: the new head.
listitem *list_reverse(listitem **list);
// Moves second's links behind the tail: second must not be freed after.
listitem *list_append_list(listitem **list, listitem *second);
// Moves second's links in front of the head. Results: the new head.
listitem *list_prepend_list(listitem **list, listitem *second);
// Appends each item of second the list does not hold yet, in second's
// order. Side effects: "failed to allocate List" when an empty list's first
// link cannot be allocated.
listitem *list_append_list_unique(listitem **list, listitem *second);
// list_append_list_unique without the message.
listitem *list_merge(listitem **list, listitem *second);
// Despite the name, the intersection: a new list of the items of first
// that second also holds, once each, in first's order; NULL when none.
listitem *list_union(listitem *first, listitem *second);
// Sorts ascending, stably, in O(n log n), by moving items between links
// (links stay put); b goes before a when compare(a, b) > 0.
void list_sort(listitem *list, int (*compare)(void *, void *));
// Prints the list and each duplicate pair. Results: 1 when one was found.
int list_check_for_duplicates(listitem *list);
// Prints each link and its item.
void list_print(listitem *list);

// ===========================================================================
// VorlArray: the growable array (inline; no functions of its own)
// ===========================================================================

// Items, count and capacity, in that order. Appending to a full array
// replaces its storage by one of twice the capacity; an array without
// storage gets room for 2.
template <class T>
struct VorlArray {
    T *items = nullptr;
    int count = 0;
    int capacity = 0;

    // Storage for exactly new_capacity items (at least count); the creator
    // calls it to give the first capacity.
    void reserve_exact(int new_capacity)
    {
        T *grown = new T[new_capacity];
        for (int i = 0; i < count; i++)
            grown[i] = items[i];
        delete[] items;
        items = grown;
        capacity = new_capacity;
    }
    void append(const T &item)
    {
        if (count >= capacity)
            reserve_exact(items && capacity > 0 ? capacity * 2 : 2);
        items[count++] = item;
    }
    // Frees the storage; count and capacity become 0.
    void release()
    {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }
};

// ===========================================================================
// vertex.cpp: vertices and surface corners
// ===========================================================================

struct vertex_weight_t {
    Vertex *vertex;
    float weight;
};

// Fields in this order; plug-ins read position at offset 0.
struct Vertex {
    point3_t position;
    unsigned char selected : 1;
    unsigned char marked : 1;
    unsigned char boundary : 1;
    unsigned char dirty : 1;
    unsigned char cage : 1;
    unsigned char seam : 1;
    VorlObject *owner;
    // One word read as a number or a pointer by whoever is using it: writer
    // numbering, clone mapping, normal calculation, subdivision copies.
    union {
        intptr_t index;
        void *index_ptr;
    };
    int joint;
    // Counts every vertex of a selection; 16 bits would wrap in large ones.
    int selection_order;
    void *subdivision_data;
    VorlArray<vertex_weight_t> weights;
    Vertex *proxy;
    point3_t offset;
};

// new_vertex_set is in vorl_plugin.h. Vertices are made in record_new
// storage and freed with vertex_free; a new vertex is at the origin (or the
// given point) with only the boundary and dirty flags set and no owner.
// Results: NULL when memory runs out.
Vertex *new_vertex();
// A new vertex at the same position; every other field starts fresh.
Vertex *vertex_clone(Vertex *vertex);
// Frees the weights and the vertex (not the subdivision data); NULL is
// ignored.
void vertex_free(Vertex *vertex);
// vertex_free on every listed vertex, then list_free.
void vorl_vertexlist_free(listitem **list);
// object_delete_vertex on the vertex's owner. Results: its result; 0 when
// the vertex has no owner.
int vertex_delete(Vertex *vertex);
// Both set the dirty flag.
void vertex_set_point(Vertex *vertex, point3_t *point);
void vorl_vertex_translate(Vertex *vertex, point3_t *vector);
VorlObject *object_of_vertex(Vertex *vertex);
// The index word read and written as an integer.
void vorl_vertex_set_index(Vertex *vertex, int index);
int vorl_vertex_get_index(Vertex *vertex);
void vorl_vertex_set_joint(Vertex *vertex, int joint);
int vorl_vertex_get_joint(Vertex *vertex);
// Results: the proxy; NULL and a printed line for a NULL vertex.
Vertex *vorl_vertex_get_proxy(Vertex *vertex);
// Numbers the vertices 0, 1, 2 ... in their index words. Results: the count.
// The numbers last only until the next normal refresh, which reuses the word.
int vertexlist_set_index(listitem *vertices);
int vorl_object_vertexlist_set_indexes(VorlObject *object);
// 1 when a surface of the vertex's owner has a corner at it; 0 otherwise or
// when it has no owner.
int vorl_vertex_is_used_by_surface(Vertex *vertex);
// Turns the vertex about the axis through centre by (position - centre) .
// axis x amount x 128 / 180 radians. Side effects: replaces the global
// rotation; sets dirty.
void vertex_twist_about(Vertex *vertex, float amount, point3_t *centre, point3_t *axis);

// Corners are myalloc_record blocks. A new corner has normal (0, 1, 0) and no edge.
// Results: NULL when memory runs out.
svertex_t *new_svertex(Vertex *vertex, float u, float v);
// Same vertex, u, v and normal; no edge.
svertex_t *svertex_clone(svertex_t *corner);
void svertex_free(svertex_t *corner);
// Frees every corner and the links.
void vorl_svlist_free(listitem **list);
// Results: a new list of copies of the surface's corners in order (NULL when
// memory runs out).
listitem *vorl_surface_clone_svlist(Surface *surface);

// Scales to unit length in place; a zero vector becomes (1, 0, 0).
void normalize_point(point3_t *p);
// The strictly dominant axis of a normal: 1 x, 2 y, 0 z, -1 when the largest
// absolute value is shared.
int normal_find_plane(point3_t *normal);
void point_swap_yz(point3_t *p);

// A point as an exact hash key: equal keys for == points (-0 and +0 alike),
// so that a table finds "the vertex exactly at a point" in constant time.
struct PointKey {
    uint32_t bits[3];
    bool operator==(const PointKey &other) const
    {
        return bits[0] == other.bits[0] && bits[1] == other.bits[1] && bits[2] == other.bits[2];
    }
};

struct PointKeyHash {
    size_t operator()(const PointKey &key) const
    {
        uint64_t h = key.bits[0];
        h = h * 0x9E3779B97F4A7C15ull ^ key.bits[1];
        h = h * 0x9E3779B97F4A7C15ull ^ key.bits[2];
        return size_t(h ^ (h >> 29));
    }
};

// Results: false for a point with a NaN, which equals no point.
bool point_key_of(const point3_t &p, PointKey *key);

// The first vertex of an object's list exactly at each point, as
// object_add_new_vertex_reuse finds it, through a hash: build it once, then
// tell it of every vertex added to the object meanwhile, so that sharing
// vertices stays linear in the size of a model. A point with a NaN equals
// no point, so it is never found (vertex_at_point.cpp).
class VertexAtPoint {
public:
    explicit VertexAtPoint(VorlObject *object);
    Vertex *find(const point3_t &point) const;
    // Counts only where no vertex lies yet (the first one stays found).
    void add(Vertex *vertex);
    // As object_add_new_vertex_reuse: the vertex at the point, else a new
    // one there at the head of the object's vertices. NULL when memory runs
    // out.
    Vertex *reuse(VorlObject *object, const point3_t &point);

private:
    std::unordered_map<PointKey, Vertex *, PointKeyHash> first_;
};

// vertex_grid.cpp: the vertices of a list sorted into the cells of a grid,
// so that those near a point are found without a scan of them all. Cells
// are a little wider than the distance, against rounding, so that every
// vertex within the distance of a point on each axis lies in the point's
// cell or one of the 26 around it. Vertices with a coordinate that is not
// finite are left out.
class VertexGrid {
public:
    VertexGrid(const std::vector<Vertex *> &vertices, float distance);
    // Calls visit(index in the list) for every vertex in the cell of p and
    // the cells around it.
    template <class Visit> void visit_near(const point3_t &p, Visit visit) const
    {
        const Cell centre = cell_of(p);
        for (int64_t dx = -1; dx <= 1; dx++)
            for (int64_t dy = -1; dy <= 1; dy++)
                for (int64_t dz = -1; dz <= 1; dz++) {
                    auto found = cells_.find({centre.x + dx, centre.y + dy, centre.z + dz});
                    if (found == cells_.end())
                        continue;
                    for (uint32_t i = found->second.first; i < found->second.second; i++)
                        visit(members_[i]);
                }
    }

private:
    struct Cell {
        int64_t x, y, z;
        bool operator==(const Cell &other) const
        {
            return x == other.x && y == other.y && z == other.z;
        }
    };
    struct CellHash {
        size_t operator()(const Cell &cell) const;
    };
    Cell cell_of(const point3_t &p) const;

    double width_;
    std::vector<uint32_t> members_; // vertex indices, grouped by cell
    std::unordered_map<Cell, std::pair<uint32_t, uint32_t>, CellHash> cells_;
};

// ===========================================================================
// surface.cpp: surfaces (Surface itself is in vorl_plugin.h)
// ===========================================================================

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

// ===========================================================================
// matrix.cpp: matrices and rotation math
// ===========================================================================

// Conventions: a 4x4 matrix is 16 floats, column-major (row r, column c at
// 4c + r), translation at 12..14. A 3x3 matrix is 9 floats, column-major
// (row r, column c at 3c + r); p' = m p. A frame is a 3x3 rotation R with an
// origin t, mapping a local point p to R p + t. Angles are radians unless a
// name or comment says degrees. Products whose output is also an input are
// safe (the result is built in a temporary).

// 4x4 floats, column-major, translation at 12..14. Constructed as identity.
class Matrix {
public:
    float m[16];
    Matrix();

    // p = M p + translation.
    void transform_point3(point3_t *p) const;
    void setTranslation(const point3_t *t);
    void setInverseTranslation(const point3_t *t);
    // 3x3 part = Rz(r.z) Ry(r.y) Rx(r.x): x is applied first. Other elements
    // stay.
    void setRotationRadians(const point3_t *r);
    // 3x3 part = the transpose of setRotationRadians(r).
    void setInverseRotationRadians(const point3_t *r);
    void setRotationDegrees(const point3_t *r);
    void setInverseRotationDegrees(const point3_t *r);
    // Whole matrix = rotation by degrees about the axis (as
    // matrix4_set_rotation); an axis shorter than 1e-4 gives the identity.
    void setRotationAxisAngle(const point3_t *axis, float degrees);
    // Rows 0..2 of the 3x3 part = a, b, c; translation 0; last row 0 0 0 1.
    void set(const point3_t *a, const point3_t *b, const point3_t *c);
    // Rows s, u, f of the view frame from eye to centre with up; no
    // translation.
    void lookAt(float ex, float ey, float ez, float cx, float cy, float cz, float ux, float uy,
                float uz);
    // M = M n, both taken as affine (last row 0 0 0 1).
    void postMultiply(const Matrix &n);
    // As matrix4_set_direction; f is ignored.
    void set_direction(const point3_t *d, float f);
    void transpose();
    void print() const;
};

class Vector {
public:
    float x, y, z, w;

    Vector();
    explicit Vector(const float *xyz); // w = 1
    // Full 4x4 product; the translation is added whatever w holds.
    void transform(const Matrix &m);
    // 3x3 part only; w becomes 1.
    void transform3(const Matrix &m);
};

extern const float identity_matrix4[16];

// ---- 4x4 arrays ----
float *matrix4_set_identity(float *m);
void matrix4_copy(float *dst, const float *src);
void matrix4_transpose(float *dst, const float *src);
// out = a b.
void matrix4_multiply(float *out, const float *a, const float *b);
// Makes the first three columns unit length (a zero column becomes
// (1, 0, 0), as normalize_point does).
void matrix4_normalise(float *m);
// Rotation of points by degrees about (x, y, z), right-handed; an axis
// shorter than 1e-4 gives the identity.
void matrix4_set_rotation(float degrees, float x, float y, float z, float *out);
// An orientation looking along direction: row 0 the side vector
// d x (0, 1, 0), row 1 side x d, row 2 d; no translation. f is ignored.
void matrix4_set_direction(float *m, const point3_t *direction, float f);
// Removes roll and tilt (m1, m4, m6, m9 = 0, m5 = 1), then normalises.
void matrix4_level(float *m);
void matrix4_print(const float *m);

// ---- 3x3 rotations ----
void matrix_copy(const float *src, float *dst);
// out = a b.
void matrix_multiply(const float *a, const float *b, float *out);
// out = a b (output first).
void rotmult(float *out, const float *a, const float *b);
// dst = transpose of src.
void rotinvert(float *dst, const float *src);
// 1 when m is exactly the identity, else 0.
int matrix_is_identity(const float *m);
// Whether the 3x3 matrix is a rotation (or a reflection): its rows of unit
// length and at right angles, each product of rows within tolerance of the
// identity's. NaN fails.
int matrix_is_orthonormal(const float *m, float tolerance);
// p = m p.
void matrix_rotate_point(const float *m, point3_t *p);
// m = Rx(ax) Ry(ay) Rz(az): a point turns about z first, then y, then x.
void matrix_set_rotate(float *m, float ax, float ay, float az);
// Rotation of points by MINUS angle about (x, y, z), from the half-angle
// quaternion; an axis shorter than 1e-4 gives the identity.
void matrix_set_rotate_angle_axis(float *m, float x, float y, float z, float angle);
void matrix_set_rotate_quaternion(float *m, float q0, float q1, float q2, float q3);
// Rotation of points by PLUS angle about the unit axis (Rodrigues).
void angle_axis(const point3_t *axis, double angle, float *out);
void matrix_print(const float *m);
// Every point3_t of a list of point pointers = m p.
void pointlist_rotate_matrix(listitem *list, const float *m);

// ---- the process-wide rotation ----
// Set once by an operation and applied per point; starts as the identity.
extern float global_rotation[9];
void set_global_matrix_rotate(float ax, float ay, float az);
// global_rotation = the inverse (transpose) of matrix_set_rotate(ax, ay, az).
void set_global_matrix_rotate_inv(float ax, float ay, float az);
void set_global_matrix_angle_axis(float x, float y, float z, float angle);
// p = global_rotation p. Results: p.
point3_t *rotate_point_3d(point3_t *p);
void rotate_pointlist_3d(listitem *list);
// m = m global_rotation.
void rotate_matrix(float *m);
void global_matrix_print();
// Applies global_rotation to the object's centre (loc) and vertex positions,
// not to its children.
void rotate_object_only(VorlObject *object);
// rotate_object_only for the object and every descendant.
void rotate_object(VorlObject *object);

// ---- frames ----
void frame_cp(float *Rout, point3_t *tout, const float *R, const point3_t *t);
// Frame 2 inside frame 1: Rout = R1 R2, tout = R1 t2 + t1.
void frame_mult(float *Rout, point3_t *tout, const float *R1, const point3_t *t1, const float *R2,
                const point3_t *t2);
// R, t become R R2, R t2 + t.
void frame_postmult(float *R, point3_t *t, const float *R2, const point3_t *t2);
// Rout = transpose(R), tout = -(Rout t).
void frame_invert(float *Rout, point3_t *tout, const float *R, const point3_t *t);
// Frame 2 seen from frame 1: Rout = transpose(R1) R2, tout = transpose(R1) (t2 - t1).
void frame_multinv(float *Rout, point3_t *tout, const float *R1, const point3_t *t1,
                   const float *R2, const point3_t *t2);
// out = transpose(R) (p - t). Inside VorlObject members call it as
// ::point_transform_global_to_local (the member of that name hides it).
void point_transform_global_to_local(point3_t *out, const float *R, const point3_t *t,
                                     const point3_t *p);
// out = R p + t.
void point_transform_local_to_global(point3_t *out, const float *R, const point3_t *t,
                                     const point3_t *p);
// For the centre (loc) and each vertex of the object and of every
// descendant: p = centre + m (p - centre).
void object_rotate_matrix(VorlObject *object, const float *m, const point3_t *centre);

extern "C" {
// Sets the surface's centre to the mean of its corners' vertex positions;
// (0, 0, 0) without corners.
void vorl_surface_calc_centre(Surface *surface);
// As vorl_surface_calc_centre, and the mean texture coordinates into *u, *v
// (0, 0 without corners).
void vorl_surface_calc_centre_uv(Surface *surface, float *u, float *v);
}

// ===========================================================================
// entity.cpp: the entity class system
// ===========================================================================

// One typed field of an entity class.
class VorlResource {
public:
    char *name = nullptr;
    char *type = nullptr;
    int offset = 0; // byte position of the field inside the entity
    int size = 0;   // bytes of the field as registered (reads go by the type word)
    int flags = 0;  // kResourceReadOnly: derived, never set by name

    VorlResource() = default;
    VorlResource(const char *name, const char *type, int offset, int size, int flags);
    int is_type(const char *word) const;
};

// VorlResource::flags bit of a derived value (a count, a type code, an owned
// reference): set only by the operations that keep it consistent.
constexpr int kResourceReadOnly = 1;

// Bytes a value of the type word occupies in an entity: int, float and
// boolean 4, uchar 1, ushort 2, point and rgb 12, entity, string and list a
// pointer; 0 for an unknown word. Reads and writes copy exactly this much.
int resource_type_storage_size(const char *type);

// The descriptor of an entity class. Descriptors live until the program ends.
class VorlClass {
public:
    char *name = nullptr;
    VorlClass *superclass = nullptr;
    listitem *resources = nullptr; // VorlResource*, in the order added

    VorlClass() = default;
    VorlClass(const char *name, VorlClass *superclass);
    // The first resource of that name in this class, else in the superclass
    // chain; NULL at the root.
    virtual VorlResource *get_resource(const char *resource_name);
    // A new instance; the base prints a line and returns NULL (abstract).
    virtual VorlEntity *new_instance();

    const char *get_name() const { return name; }
    VorlClass *get_superclass() const { return superclass; }
    listitem *get_resources() const { return resources; }
    // 1 when this class (not a superclass) has the name.
    int is_class(const char *class_name) const;
    // Appends a new resource (trace line under -debug); returns it.
    VorlResource *add_resource(const char *resource_name, const char *type, int offset, int size,
                               int flags);
};

// The root of every entity.
class VorlEntity {
public:
    VorlClass *klass = nullptr;

    VorlEntity() = default;
    explicit VorlEntity(VorlClass *klass);
    virtual ~VorlEntity() = default;
    virtual void finalize() {}
    // Called before a resource is set by name (from text or a typed value);
    // 0 vetoes the change. Classes keep their bounds here.
    virtual int set_value_check(VorlResource *resource, void *value);
    // Called after a resource was set from text.
    virtual void set_value_done(VorlResource *resource, void *value);

    VorlClass *get_class() const { return klass; }
    // A NULL class prints a line and is stored anyway.
    void set_class(VorlClass *new_class);
    // NULL for an entity without class.
    const char *get_class_name() const;
    // 1 when the entity's own class has the name (superclasses not considered).
    int is_class(const char *class_name) const;
    // The class's resource of that name or NULL; no class prints a line.
    VorlResource *get_resource(const char *resource_name);
    // Adds the resource to the entity's class (shared by all its instances).
    VorlResource *add_resource(const char *resource_name, const char *type, int offset, int size,
                               int flags);
    // Copies the storage size of the resource's type word into buffer.
    // Results: 1; 0 (nothing copied) for an unknown type word.
    int read_value(VorlResource *resource, void *buffer);
    // Stores *value (storage form of the type; for string the text itself,
    // copied, the old text freed). Results: 1; 0 and a line for an unknown
    // type word.
    int write_value(VorlResource *resource, const void *value);
    // write_value by name after checking the type word and set_value_check.
    // Results: 1; 0 and a line when the resource is missing, of another type
    // or read-only, 0 when the check vetoes. set_value_done is not called.
    int set_value(const char *resource_name, const char *type, const void *value);
    // Copies the value into buffer (storage size of type) after the same
    // checks as set_value; 0 and a line leave buffer untouched.
    int get_value(const char *resource_name, const char *type, void *buffer);
    // Sets a resource from its text form, through set_value_check and
    // set_value_done. Results: 1 when set, vetoed, or refused for a list; 0
    // and a line for a missing or read-only resource, an unknown type word, a
    // boolean text that is none of true/false/1/0 or an entity text naming
    // no live entity (the old value stays in those cases).
    int set_value_from_string(const char *resource_name, const char *text);
};

// A list of entities, newest first, indexed so that exists and remove take
// constant time (every handle a script sends is checked here).
class VorlEntityList {
public:
    constexpr VorlEntityList() = default;
    // Puts the entity first; an entity already in the list stays where it is.
    void add(VorlEntity *entity);
    // Results: 1 when the entity was in the list and is removed, else 0.
    int remove(VorlEntity *entity);
    int exists(const VorlEntity *entity) const;
    // A new list of every entity, oldest first (caller frees with list_free).
    listitem *get_all() const;
    // As get_all, only entities whose own class has the name.
    listitem *get_by_class(const char *class_name) const;
    // One line per entity on standard output.
    void print() const;

private:
    struct Index;
    listitem *entities = nullptr; // newest first
    Index *index = nullptr;       // made on first add; never freed
};

// Every VorlGlobalEntity alive, newest first.
extern VorlEntityList live_entities;
// Every registered VorlClass*, in registration order.
extern listitem *classlist;

// Registers the built-in classes; runs once at start-up, before the world
// is created. Later calls do nothing.
void init_classes();

// An entity that is in live_entities from construction to destruction.
class VorlGlobalEntity : public VorlEntity {
public:
    VorlGlobalEntity();
    explicit VorlGlobalEntity(VorlClass *klass);
    ~VorlGlobalEntity() override;
};

// Handle words of the scripts (64-bit addresses, see shell.h) looked up
// before use: the entity, class or resource they name, or NULL when they
// name none (nothing is dereferenced before the match).
VorlEntity *entity_of_handle(vorl_handle_t handle);
VorlClass *class_of_handle(vorl_handle_t handle);
VorlResource *resource_of_handle(vorl_handle_t handle);
// The handle that names p to the scripts.
vorl_handle_t handle_of(const void *p);
// A handle word read as a 64-bit decimal ("1.5" gives 1, "abc" and NULL 0);
// the caller still looks it up before use.
vorl_handle_t handle_parse(const char *text);

extern "C" {
// Class registry. vorl_register_class appends to classlist;
// vorl_new_entity returns NULL with a line for an unknown or abstract class.
void vorl_register_class(VorlClass *klass);
VorlClass *vorl_find_class(const char *name);
VorlEntity *vorl_new_entity(const char *class_name);

// C interface over entities (the float and rgb readers plug-ins use are in
// vorl_plugin.h). Setters and getters answer 1, or 0 with a printed line
// when the resource is missing or of another type; a getter that answers 0
// leaves its buffer untouched.
VorlClass *vorl_entity_get_class(VorlEntity *entity);
const char *vorl_entity_get_class_name(VorlEntity *entity);
int vorl_entity_is_class(VorlEntity *entity, const char *class_name);
// 1 when the entity is in live_entities.
int vorl_entity_exists(VorlEntity *entity);
VorlResource *vorl_entity_get_resource(VorlEntity *entity, const char *name);
int vorl_entity_set_value(VorlEntity *entity, const char *name, const char *type,
                          const void *value);
int vorl_entity_set_int_value(VorlEntity *entity, const char *name, int value);
int vorl_entity_set_float_value(VorlEntity *entity, const char *name, float value);
int vorl_entity_set_boolean_value(VorlEntity *entity, const char *name, int value);
int vorl_entity_set_list_value(VorlEntity *entity, const char *name, listitem *value);
int vorl_entity_set_rgb_value(VorlEntity *entity, const char *name, const float value[3]);
int vorl_entity_set_point_value(VorlEntity *entity, const char *name, const float value[3]);
// Stores a copy of text.
int vorl_entity_set_string_value(VorlEntity *entity, const char *name, const char *text);
int vorl_entity_set_entity_value(VorlEntity *entity, const char *name, VorlEntity *other);
int vorl_entity_get_value(VorlEntity *entity, const char *name, const char *type, void *buffer);
int vorl_entity_get_int_value(VorlEntity *entity, const char *name, int *out);
int vorl_entity_get_entity_value(VorlEntity *entity, const char *name, VorlEntity **out);
int vorl_entity_get_boolean_value(VorlEntity *entity, const char *name, int *out);
// The entity's own text (not a copy), possibly NULL.
int vorl_entity_get_string_value(VorlEntity *entity, const char *name, char **out);
int vorl_entity_get_list_value(VorlEntity *entity, const char *name, listitem **out);
int vorl_entity_get_point_value(VorlEntity *entity, const char *name, float out[3]);
int vorl_entity_set_value_from_string(VorlEntity *entity, const char *name, const char *text);
}

// ===========================================================================
// object_class.cpp: scene object classes and their record
// ===========================================================================

struct animation_key {
    float time;
    point3_t value; // a position, or a rotation in radians about x, y, z
};

struct VorlEdgeArray; // edge array kept by subdivision

// A node of the scene tree. Fields in the documented order.
class VorlObject : public VorlGlobalEntity {
public:
    listitem *vertexlist = nullptr;  // Vertex*, owned
    listitem *surfacelist = nullptr; // Surface*, owned
    int numvert = 0;
    int numsurface = 0;
    char *name = nullptr;
    listitem *childrenlist = nullptr; // VorlObject*, owned
    int numchildren = 0;
    VorlObject *parent = nullptr;
    char *data = nullptr;
    char *url = nullptr;
    uint8_t texture_index = 0;
    float texture_repeat_x = 1.0f, texture_repeat_y = 1.0f;
    float texture_offset_x = 0.0f, texture_offset_y = 0.0f;
    point3_t loc = {0, 0, 0};
    float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    point3_t scale = {1, 1, 1};
    point3_t import_rotation = {0, 0, 0};
    uint16_t type = OBJECT_NORMAL;
    int has_texture = 0;
    // Flag bits; the constructor gives them their defaults (visible and
    // subdivisions_dirty set, the others clear).
    unsigned being_deleted : 1;
    unsigned visible : 1;
    unsigned selected : 1;
    unsigned locked : 1;
    unsigned geometry_changed : 1;
    unsigned subdivisions_dirty : 1;
    unsigned normals_dirty : 1;
    float crease = 45.0f; // degrees; the constructor takes prefs.default_crease_angle
    int showname = 0;
    uint8_t subdivision_level = 0;
    uint8_t subdivision_count = 0;
    void *userdata = nullptr;
    point3_t local_position = {0, 0, 0};
    point3_t local_rotation = {0, 0, 0};
    Matrix transform;
    Matrix rest_transform;
    int num_position_keys = 0;
    listitem *position_key_list = nullptr; // animation_key*
    int num_rotation_keys = 0;
    listitem *rotation_key_list = nullptr; // animation_key*
    int selection_order = 0;
    VorlArray<VorlObject *> subdivisions; // item n-1 holds level n; room for 5
    int folded = 1; // the constructor takes prefs.hier_start_folded
    VorlEdgeArray *edges = nullptr;
    // Counts the changes of what the views draw of the object: positions,
    // the vertex and surface lists, corners, normals, texture coordinates,
    // materials, surface type, shading, sidedness and hiding. Every such
    // change calls object_changed (or vertex_changed, surface_changed); the
    // views rebuild their vertex buffers of the object when it moved.
    unsigned long long change_count = 0;
    // The views' vertex buffers of the object (view/object_buffers.cpp),
    // freed with it.
    struct ObjectBuffers *draw_buffers = nullptr;
    // A subdivided copy's weights in flat arrays (subdivision_level.cpp),
    // made by its first re-positioning and freed with it.
    struct PositionStencil *position_stencil = nullptr;

    // Joins live_entities with the class "object" (NULL before init_classes).
    VorlObject();
    // Frees the animation keys and the subdivisions storage only: contents,
    // texts and edges are released by object deletion.
    ~VorlObject() override;

    virtual void set_local_position(point3_t *p);
    virtual void set_local_rotation(point3_t *p);
    // The i-th key (0-based), NULL outside the list.
    virtual animation_key *get_position_key_at(int i);
    virtual animation_key *get_rotation_key_at(int i);
    // Appends a new key {time, *p}; keys are expected in increasing time.
    virtual animation_key *add_position_key(float time, point3_t *p);
    virtual animation_key *add_rotation_key(float time, point3_t *p);
    // transform = parent's transform (if any) x local rotation and position;
    // without a parent loc also takes local_position. rest_transform = transform.
    virtual void init_transform();
    // init_transform of the object, then of each descendant, parents first.
    virtual void init_transform_recurse();
    // transform from the local frame and the keys interpolated at time; does
    // nothing unless both key lists hold keys. The parent's transform must be
    // current.
    virtual void transform_to_time(float time);
    // Moves loc, vertices, surface centres, cached subdivided copies and the
    // children by d: translate_self of the object and of each descendant
    // whose ancestors' translate_self let the children follow. No recursion.
    virtual void translate(point3_t *d);
    // Moves what belongs to this object itself. Results: true when the
    // children are to be moved the same way (a joint moves them its own way).
    virtual bool translate_self(point3_t *d);
    // Widens the box [min, max] by the object's points: bound_self of the
    // object and of each descendant whose ancestors let it in. No recursion.
    // Results: the number of points counted.
    virtual int find_bound(point3_t *max, point3_t *min);
    // Whether bound_self's object lets its children into the box.
    enum class BoundChildren {
        Counted,   // their points widen the box and count
        Uncounted, // their points widen the box and do not count
        None,      // they are left out
    };
    // Widens the box by this object's own points (the vertices) and says
    // in *children (Counted on entry) how the children follow. Results: the
    // points counted.
    virtual int bound_self(point3_t *max, point3_t *min, BoundChildren *children);
    // p = transform p. (The free functions of the same name take frames.)
    virtual void point_transform_local_to_global(point3_t *p);
    // The inverse for a rigid transform.
    virtual void point_transform_global_to_local(point3_t *p);
    // In subdivision_level.cpp.
    virtual int set_subdivision_level(int level);
    // A level set by name goes through set_subdivision_level (its bound and
    // its cache); 0 with a line when that refuses it.
    int set_value_check(VorlResource *resource, void *value) override;

    int is_subdivided() const { return subdivision_level != 0; }
    int get_subdivision_level() const { return subdivision_level; }
    void delete_subdivisions();
    // The refined copies (src/modelling/subdivision.cpp): the copy at the
    // current level, built when missing or dirty (NULL at level 0 or when it
    // cannot be built); the cache made to hold exactly level copies (1, or 0
    // on failure); one refinement of this object, owned by the caller; and
    // the copy at the current level detached as the caller's, the level and
    // the cache emptied.
    VorlObject *get_subdivision();
    int subdivide_to_level(int level);
    VorlObject *perform_subdivision();
    VorlObject *get_and_remove_subdivision();
    void free_edges();

    // Normals and refresh: normals.cpp (documented in its section below).
    void refresh();
    void calc_all_normals_force();
    void calc_surface_normals_force();
    void calc_vertex_normals_force();
    void dirty_affected_surfaces_and_vertex();
    void calc_dirty_surface_normals(int clear);
    void calc_dirty_vertex_normals(int clear);
    void calc_dirty_normals(int clear);
    void recalc_affected_normals_after_vertex_moves();
    void refresh_subdivision();
    void update_subdivision_vertex_positions();
    void update_subdivision_marked_vertex_positions();

    // Edge tables: edges.cpp (documented in its section below).
    void free_vertex_subdiv_data();
    VorlEdgeArray *get_edges() const { return edges; }
};

// Marks a change of what the views draw of the object, of a vertex's or of
// a surface's owner (none: nothing).
inline void object_changed(VorlObject *object)
{
    if (object)
        object->change_count++;
}
inline void vertex_changed(Vertex *vertex)
{
    object_changed(vertex->owner);
}
inline void surface_changed(Surface *surface)
{
    object_changed(surface->owner);
}

class VorlGroup : public VorlObject {
public:
    VorlGroup();
    // An empty group (no vertices, surfaces or children) widens the box by
    // its loc and counts nothing.
    int bound_self(point3_t *max, point3_t *min, BoundChildren *children) override;
};

class VorlWorld : public VorlGroup {
public:
    VorlWorld();
};

class VorlLightObject : public VorlObject {
public:
    int light_type = 2; // 1 directional, 2 positional, 3 spot
    point3_t ambient = {0, 0, 0};
    point3_t diffuse = {1, 1, 1};
    point3_t specular = {1, 1, 1};
    point3_t direction = {0, 0, -1};
    float exponent = 0.0f;
    float cutoff = 45.0f; // degrees

    // Named "light" through object_set_name.
    VorlLightObject();
    // Widens the box by loc, counting 1; its children widen it uncounted.
    int bound_self(point3_t *max, point3_t *min, BoundChildren *children) override;
};

// Class registration, called by init_classes in this order. Each makes the
// descriptor, adds its resources and registers it. Side effects: a missing
// superclass prints a line and ends the program (exit status 0).
void init_and_register_class_object();
void init_and_register_class_group();
void init_and_register_class_world();
void init_and_register_class_light();

// vorl_new_object, vorl_new_group and new_object are in vorl_plugin.h.
extern "C" {
// A new group entity, as vorl_new_group.
VorlObject *new_group(void);
// A new world entity. Results: NULL when the class is not registered.
VorlObject *vorl_new_world(void);
// Wrappers over the virtual operations of the same name.
void vorl_object_set_local_position(VorlObject *object, point3_t *p);
void vorl_object_set_local_rotation(VorlObject *object, point3_t *p);
animation_key *vorl_object_add_position_key(VorlObject *object, float time, point3_t *p);
animation_key *vorl_object_add_rotation_key(VorlObject *object, float time, point3_t *p);
void vorl_object_init_transform(VorlObject *object);
void vorl_object_init_transform_recurse(VorlObject *object);
int vorl_object_find_bound(VorlObject *object, point3_t *max, point3_t *min);
// Sets normals_dirty: the next refresh recalculates every normal.
void vorl_object_dirty_all_normals(VorlObject *object);
void vorl_object_set_userdata(VorlObject *object, void *userdata);
void *vorl_object_get_userdata(VorlObject *object);
}

// ===========================================================================
// material.cpp: materials and the palette
// ===========================================================================

// A palette material (entity class "material"). Colours are red, green,
// blue from 0 to 1; the defaults come from the material_default_*
// preferences when the material is made.
class VorlMaterial : public VorlGlobalEntity {
public:
    float diffuse[3] = {1, 1, 1};
    float ambient[3];
    float specular[3];
    float emissive[3];
    float shininess;
    float transparency = 0.0f;
    char *name = nullptr;     // myalloc text, never NULL once constructed
    void *userdata = nullptr; // free for the caller
    int index = 0;            // number an exporter gives the material
    int active_flag = 0;      // set by vorl_palette_set_active_flags
    int texture_id = -1;      // texture registry index, -1 = none

    VorlMaterial();
    ~VorlMaterial() override;

    // Every field back to its default, with a new empty name.
    void init();
    // A new material with a copy of the name, the colours, shininess,
    // transparency and userdata; index, active_flag and texture_id default.
    VorlMaterial *duplicate();
    // Stores a copy of name (NULL counts as empty).
    void set_name(const char *name);
    const char *get_name() const { return name; }
    void set_userdata(void *data) { userdata = data; }
    void *get_userdata() const { return userdata; }
    // A resource about to be set by name: the palette's search index is told.
    int set_value_check(VorlResource *resource, void *value) override;
};

// material_template_t is in vorl_plugin.h (plug-ins fill it).

// Makes the "material" class descriptor with its seven resources and
// registers it; called by init_classes.
VorlClass *init_and_register_class_material();

// The single conversion of a colour byte (0..255) to a float: byte times
// the float 1/255. Every reader of packed colours uses it, so that equal
// bytes always give equal floats (rgb_to_index compares exactly).
float colour_byte_to_float(int byte);
// A float colour component to a byte: times 255, truncated, clamped to
// 0..255 (NaN gives 0).
int colour_float_to_byte(float component);

// Empties the palette (freeing its materials) and appends the fifteen
// start-up materials "vorlmat0".."vorlmat14".
// Side effects: add_palette_button for each entry.
void create_palette();

// Handlers of the sub-commands "new_palette_entry", "set_palette_entry" and
// "edit_palette_entry". An invalid index prints the palette message and
// changes nothing; results: 1 done, 0 refused.
//
// vorl new_palette_entry index: appends a duplicate of the entry.
int command_new_palette_entry(int index);
// vorl set_palette_entry index r g b  ar ag ab  er eg eb  sr sg sb  shi trans:
// note the words give emissive before specular.
int command_set_palette_entry(int index, float red, float green, float blue,
                              float ambient_red, float ambient_green, float ambient_blue,
                              float emissive_red, float emissive_green, float emissive_blue,
                              float specular_red, float specular_green, float specular_blue,
                              float shininess, float transparency);
// vorl edit_palette_entry index: calls the script procedure edit_colour_ui
// with the index, diffuse, ambient, emissive, specular, shininess and
// transparency of the entry.
int command_edit_palette_entry(int index);

extern "C" {

// Packed colours are 0xRRGGBB. The float-to-packed conversions truncate
// each component times 255 (see colour_float_to_byte).
void long_rgb_to_floats(long rgb, float *red, float *green, float *blue);
// As long_rgb_to_floats into out[0..2]; out[3] (alpha) becomes 1.0, so out
// must hold four floats.
void long_rgb_to_floatv(long rgb, float *out);
long rgb_floats_to_long(float red, float green, float blue);
long rgb_floatv_to_long(const float *rgb);
// Components already in 0..255 (truncated, clamped).
long rgb_float255v_to_long(const float *rgb);
// Bytes in the other order: 0xBBGGRR.
long rgb_floatv_to_long_sgi(const float *rgb);

// By-index palette access. An index outside 0 .. size - 1 prints
// "vorl_palette_get_material failed: entry %d is bigger than palette size
// (%d)" and gives the failure value named below, changing nothing.

// Diffuse colour of the entry packed as 0xRRGGBB; 0 for an invalid index.
long index_to_rgb(int index);
long vorl_material_index_to_rgb(int index);
// Diffuse colour of the entry; the outputs stay as they were for an
// invalid index.
void index_to_3f(int index, float *red, float *green, float *blue);
// Diffuse colour of the entry as "#rrggbb" in one static buffer that the
// next call overwrites; NULL for an invalid index.
const char *index_to_string(int index);
// The entry's index field; -1 for an invalid index.
int vorl_palette_get_mat_index(int index);
// The entry's name; NULL for an invalid index.
const char *vorl_material_get_name_index(int index);
// Gives the entry a copy of name (NULL counts as empty); 1, or 0 for an
// invalid index.
int vorl_palette_set_material_name(int index, const char *name);

// Removes the first entry holding the material, moving later entries down
// by one, and calls remove_palette_button with the new size; the material
// is not freed. Results: 1, or 0 (and a trace line) when absent.
// Hazard: every surface that uses a later index silently changes colour.
// Nothing in the core calls it; it stays for plug-ins.
int vorl_palette_remove_material(VorlMaterial *material);
// Position of the material pointer in the palette, or -1.
int vorl_material_to_palette_index(VorlMaterial *material);
// Index of the first entry whose diffuse colour equals the packed colour
// exactly (bytes through colour_byte_to_float); when none does, a new
// material of that colour is appended and its index returned.
int rgb_to_index(long rgb);
// Index of the first entry matching the template (material_compare), or -1.
int vorl_palette_find_material(material_template_t *material_template);
// The first matching entry's index; when none matches, a new material made
// from the template is appended and its index returned.
int vorl_palette_get_new_material_index(material_template_t *material_template);
// The first entry matching the template is taken only when its name equals
// name; otherwise (or when none matches) a new material from the template,
// named name, is appended. Results: the index.
int vorl_palette_get_new_material_index2(material_template_t *material_template,
                                         const char *name);
// Index of the first entry whose name equals name exactly, or -1 (also for
// a NULL name).
int vorl_palette_find_material_by_name(const char *name);
// Clears active_flag on every entry, then sets it on the entry of every
// surface of the object and its descendants. Results: the number of
// entries set.
int vorl_palette_set_active_flags(VorlObject *object);

// vorl_new_entity("material"); NULL when the class is not registered.
VorlMaterial *vorl_new_material();
// A new material with the defaults and the packed diffuse colour.
VorlMaterial *vorl_new_material_rgb(long rgb);
// Fills the template with the defaults (vorl_material_template_init), then
// with the material's colours, shininess and transparency.
void vorl_material_get_template(VorlMaterial *material, material_template_t *material_template);
// Diffuse 1, 1, 1; ambient, specular, emissive and shininess from the
// material_default_* preferences; transparency 0.
void vorl_material_template_init(material_template_t *material_template);
VorlMaterial *vorl_material_duplicate(VorlMaterial *material);
// Every field back to its default, then the packed diffuse colour.
void vorl_material_init_rgb(VorlMaterial *material, long rgb);
void vorl_material_set_name(VorlMaterial *material, const char *name);
const char *vorl_material_get_name(VorlMaterial *material);
void vorl_material_set_userdata(VorlMaterial *material, void *data);
void *vorl_material_get_userdata(VorlMaterial *material);
void vorl_material_set_active_flag(VorlMaterial *material, int flag);
int vorl_material_get_active_flag(VorlMaterial *material);
void vorl_material_set_index(VorlMaterial *material, int index);
int vorl_material_get_index(VorlMaterial *material);

// 1 when the material matches the template, else 0: each colour component
// of both, times 100 and truncated toward zero, is equal, and shininess and
// transparency are exactly equal.
int material_compare(VorlMaterial *material, material_template_t *material_template);
// 1 when the name equals the material's and material_compare holds.
int material_compare_name(VorlMaterial *material, material_template_t *material_template,
                          const char *name);
// Adds b's colour components, shininess and transparency to a's.
void material_add(VorlMaterial *a, VorlMaterial *b);
// Divides the colour components, shininess and transparency by n; n = 0
// changes nothing.
void material_divide(VorlMaterial *material, int n);
// One "MATERIAL ..." line on stdout (diffuse, ambient, emissive, specular).
void print_material(VorlMaterial *material);
void print_material_template(material_template_t *material_template);
void print_palette();

} // extern "C"

// ===========================================================================
// object.cpp: object contents and lifetime
// ===========================================================================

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
// of the extent, else (0, 0, 0).
void object_calculate_centre_recurse(VorlObject *object);
// Children first; then the minimum of the children's loc, else the minimum
// corner of the extent, else (0, 0, 0).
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

// ===========================================================================
// hierarchy.cpp: object hierarchy, grouping and the geometry container
// ===========================================================================

// object_parent, vorl_object_get_childrenlist, object_add_child,
// object_add_children and object_reparent are in vorl_plugin.h.
//
// Every add refuses, with a printed warning and no change, a NULL child and
// a child that is the parent itself or one of its ancestors: such a link
// would take the subtree out of the scene and make every walk of the tree
// endless. A NULL parent given to the removing functions stands for the
// world.

VorlObject *vorl_object_get_parent(VorlObject *object);
listitem *object_get_kids(VorlObject *object);
// The ancestor that is a direct child of the world (the object itself when
// it is one). Results: NULL for NULL, for the world and for an object whose
// chain of parents does not reach the world.
VorlObject *object_top_ancestor(VorlObject *object);
// The nearest of an object and its ancestors that passes a test, asked for
// many objects of a tree that does not change meanwhile: every chain of
// parents is walked once and remembered, so that the answers cost time
// linear in the tree overall instead of its depth each.
class NearestAncestor {
public:
    explicit NearestAncestor(std::function<bool(const VorlObject *)> passes)
        : passes_(std::move(passes))
    {
    }
    // Results: the object itself, or its nearest ancestor, that passes; NULL
    // when none does (and for NULL).
    VorlObject *of(VorlObject *object);
    // As object_top_ancestor.
    static NearestAncestor top_level();

private:
    std::function<bool(const VorlObject *)> passes_;
    std::unordered_map<const VorlObject *, VorlObject *> known_;
};
int vorl_object_has_children(VorlObject *object);
// Results: 1 when other is a proper ancestor of object, else 0.
int vorl_object_is_descentdent_of(VorlObject *object, VorlObject *other);
// The object and all its descendants, depth first with children in order
// (each object before its descendants; read backwards, each after them).
// Walks of the tree go through this list instead of recursion, so that a
// tree of any depth costs no stack. NULL links of children lists are
// skipped. depths (may be NULL) gets each object's level below root (root
// 0). Results: empty for NULL.
std::vector<VorlObject *> object_tree_preorder(VorlObject *root,
                                               std::vector<int> *depths = nullptr);
// Calls visit(object) for root and its descendants in the same order,
// without recursion; visit answers whether to go on below that object (the
// walk skips its subtree on false). visit may change flags and contents,
// not the children lists of objects it has not visited yet.
template <typename Visit> void object_tree_walk(VorlObject *root, Visit &&visit)
{
    std::vector<VorlObject *> pending;
    if (root)
        pending.push_back(root);
    std::vector<VorlObject *> children;
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        if (!visit(object))
            continue;
        children.clear();
        for (listitem *link = object->childrenlist; link; link = link->next)
            if (link->data)
                children.push_back(static_cast<VorlObject *>(link->data));
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}
// A new tree built from the one at root, without recursion: copy(object)
// makes the object's own copy without children (NULL leaves the object out
// with its subtree); the copies are linked as their sources are, children
// in order; finish(copy), when given, then sees each copy with its
// children linked, children before their parents, and answers the copy to
// keep, or NULL after freeing it. Results: the root's copy, or NULL.
VorlObject *object_tree_copy(VorlObject *root, const std::function<VorlObject *(VorlObject *)> &copy,
                             const std::function<VorlObject *(VorlObject *)> &finish = nullptr);
// The levels of indentation a printed tree gives an object depth levels
// below its root: the depth, at most 64, so that the text of a deep tree
// stays linear in its size.
int tree_print_indent(int depth);
// Deletes the object when it is not the world, has no children and no
// vertices (and is not being deleted already), then its parent by the same
// test, and so on upwards: what object_remove_child does after unlinking.
void object_delete_emptied_ancestors(VorlObject *object);
// Prepends child to parent's children. Results: 1, or 0 when refused.
int object_add_child_head(VorlObject *parent, VorlObject *child);
// Inserts child at position (0 to numchildren) of parent's children.
// Results: 1, or 0 when refused or the position is out of range (nothing
// changes).
int object_add_child_at(VorlObject *parent, VorlObject *child, int position);
// Appends child behind tail, a link of parent's children list that the
// caller keeps (NULL: the real tail is found). Results: the new link, the
// next tail; NULL when refused.
listitem *object_add_child_fast(VorlObject *parent, VorlObject *child, listitem *tail);
// Prepends each listed object in turn (the last listed ends first).
void object_add_children_head(VorlObject *parent, listitem *children);
// Unlinks child from parent (NULL: the world) and clears its parent.
// Results: 1; 0 and a printed line, nothing changed, for a NULL child or a
// child the parent does not hold.
// Side effects: a parent other than the world left with no children and no
// vertices is deleted with object_delete, and so on upwards.
int object_remove_child(VorlObject *parent, VorlObject *child);
// As object_remove_child without deleting an emptied parent.
int object_remove_child_nocleanup(VorlObject *parent, VorlObject *child);
// object_remove_child_nocleanup of each listed object from its parent.
void objectlist_remove_from_parent(listitem *objects);
// Move the object one place towards the head / tail of its parent's
// children, or to the head / tail. Results: 1; 0 for an object without
// parent (nothing moves).
int object_move_up(VorlObject *object);
int object_move_down(VorlObject *object);
int object_move_to_head(VorlObject *object);
int object_move_to_tail(VorlObject *object);

// Vertices and surfaces held apart from any object, so that geometry can be
// moved, swapped or replaced as a whole. One myalloc block. A container owns
// what it holds, except one made by vorl_object_get_geometry (owns 0), which
// only refers to its object's own lists: vorl_geometry_free then frees the
// container alone.
struct VorlGeom_t {
    VorlObject *object; // the object it came from
    listitem *vertexlist;
    listitem *surfacelist;
    int numvert;
    int numsurface;
    int owns;
};

// None of the container functions sets geometry_changed: callers refresh
// the object. All of them take non-NULL objects.
VorlGeom_t *new_geometry();
// A container referring to the object's own lists and counts; nothing moves.
VorlGeom_t *vorl_object_get_geometry(VorlObject *object);
// A container holding the object's vertices and surfaces; the object is left
// empty.
VorlGeom_t *vorl_object_remove_geometry(VorlObject *object);
// A container holding copies of the object's vertices (same order) and
// surfaces (reverse order), the copied corners using the copied vertices.
// Side effects: numbers the object's vertices in their index words.
VorlGeom_t *vorl_object_clone_geometry(VorlObject *object);
// Moves the container's lists into the object, replacing its lists without
// freeing them (empty the object first), and makes the object the owner of
// every vertex and surface. Results: the container, left empty.
VorlGeom_t *vorl_object_set_geometry(VorlObject *object, VorlGeom_t *geometry);
// A new container takes the object's geometry, then other's geometry moves
// into the object and other is left empty. Results: the container; an
// empty one when other is the object, which then stays as it was.
VorlGeom_t *vorl_object_transfer_geometry(VorlObject *object, VorlObject *other);
// Frees the object's geometry, then moves other's into it (other is left
// empty). Nothing happens when both are the same object.
void vorl_object_replace_geometry(VorlObject *object, VorlObject *other);
// Exchanges the two objects' geometry and re-points the owners.
void vorl_object_swap_geometry(VorlObject *object, VorlObject *other);
// Frees every vertex and surface of the object; both counts become 0.
void vorl_object_delete_all_geometry(VorlObject *object);
// Frees the container and, when it owns them, its vertices and surfaces.
// NULL is ignored.
void vorl_geometry_free(VorlGeom_t *geometry);
void vorl_object_vertices_set_owner(VorlObject *object);
void vorl_object_surfaces_set_owner(VorlObject *object);
// The object's frame (world rot, loc) seen from its parent's: Rout and tout
// place the object in the parent's frame; the identity and a zero origin
// for an object without a parent.
void object_global_to_local(VorlObject *object, float *Rout, point3_t *tout);
// out = a world position p in the object's own frame: transpose(rot) (p - loc).
void object_point_global_to_local(VorlObject *object, const point3_t *p, point3_t *out);

// ===========================================================================
// grouping.cpp: grouping, ungrouping and reparenting as undoable steps
// ===========================================================================

// Puts the listed objects (a copy of the list is kept) into a new group
// named "group", appended to the world, as one undoable step "group"; the
// group becomes the selection. A parent group left empty is deleted (so an
// older record naming it must not be undone past this one). Undo moves the
// objects to the end of the world's children, not back to their parents.
// Results: 1; 0 for an empty list (nothing pushed).
int add_undoable_group(listitem *objects);
// Moves the children of each listed object that has some to the end of the
// world's children, as one undoable step "Ungroup"; the moved children
// become the selection ("Ungrouped %d objects"). A listed object without
// vertices and surfaces leaves the scene; one with geometry stays. Undo
// puts the children back and the groups at the end of the world.
// Results: 1; 0 when no listed object has children (nothing pushed).
int add_undoable_ungroup(listitem *groups);

// Handlers of the vorl rows; each answers nothing unless said otherwise.
// Results: 1 when the scene changed, else 0.
//
// vorl group: the selected top-level objects into one group (group select
// mode, two or more objects; refusals are message boxes).
int group_selected_objects();
// vorl ungroup: ungroups the selected top-level objects (group select mode).
int ungroup_selected_objects();
// vorl object_move_up|object_move_down object: one place towards the head /
// tail of its parent's children; no undo. An unknown handle does nothing.
int command_object_move_up(vorl_handle_t object);
int command_object_move_down(vorl_handle_t object);
// vorl object_reparent dragged target: a drop in a hierarchy view, as one
// undoable step. Onto a group or the world: the target's first child; onto
// another object: in front of it among its siblings. Onto itself, or a drop
// that leaves it where it is, nothing (no step); onto its own descendant
// "Hierarchy: cannot reparent ancestor". An unknown handle answers an empty
// word.
int command_object_reparent(vorl_handle_t dragged, vorl_handle_t target);

// ===========================================================================
// normals.cpp: normals and refresh
// ===========================================================================

// Every change marks what it touched: Vertex::dirty (the position moved),
// Surface::needs_recalc (the corners changed), VorlObject::geometry_changed
// (vertices or surfaces added, removed or reordered) or
// VorlObject::normals_dirty (recalculate everything, e.g. a new crease
// angle). VorlObject::refresh then recalculates only what is marked.
//
// VorlObject methods (declared in the class):
// - refresh(): geometry_changed becomes subdivisions_dirty; a subdivided
//   object with a current cache re-positions its copies; with normals_dirty
//   every normal of the tree is recalculated (and the flag cleared), else
//   the marks of this object are spread and the marked normals of it and of
//   the copy it shows recalculated; then each child is refreshed the same way.
// - calc_all_normals_force(): calc_surface_normals_force, then
//   calc_vertex_normals_force; object flags stay.
// - calc_surface_normals_force(): surface_calc_normal on every surface of
//   the tree.
// - calc_vertex_normals_force(): every corner normal of the tree: crease 0
//   flat, crease 180 one normal per vertex, otherwise smoothed across
//   neighbours within the crease angle (dirty flags then cleared).
// - dirty_affected_surfaces_and_vertex(): every surface at a dirty vertex
//   gets needs_recalc and every vertex of those surfaces becomes dirty (this
//   object only; the vertices dirtied here spread no further).
// - calc_dirty_surface_normals(clear): recalculates the surfaces marked
//   needs_recalc; with clear 0 they stay marked.
// - calc_dirty_vertex_normals(clear): the corner normals at dirty vertices;
//   with clear 1 those vertices are made clean.
// - calc_dirty_normals(clear): both of the above on the object, the copy it
//   shows (vorl_object_shown_subdivision) and every descendant; clear also
//   clears normals_dirty.
// - recalc_affected_normals_after_vertex_moves(): spreads the marks and
//   recalculates the marked normals, object by object through the tree.
// - refresh_subdivision(): for the object and each descendant whose copies
//   are current (neither subdivisions_dirty nor geometry_changed), the
//   copies are re-positioned from their weights and the moved normals of
//   copy the views show recalculated.
// - update_subdivision_vertex_positions() /
//   update_subdivision_marked_vertex_positions(): re-positions every (every
//   marked) vertex of the current copies of the tree; no normals.
//
// Side effects of all of them: the vertices' index words are used as
// scratch space (left NULL).

// The surface's centre (mean of its corner positions) and unit normal:
// the sum over consecutive corner triples of (P1 - P0) x (P2 - P0), with
// each P a position plus its drag offset; counter-clockwise corners face
// the viewer. Clears needs_recalc. Fewer than 3 corners: normal and centre
// stay. A degenerate surface gets the normal (0, 0, 0).
extern "C" {
void surface_calc_normal(Surface *surface);
// Sets (1) or clears (0) the dirty flag of every corner's vertex.
void surface_set_vertices_dirty(Surface *surface, int dirty);
// object->refresh().
void vorl_object_refresh(VorlObject *object);
// object->refresh() (a refresh of the marked normals only; the forced form
// is object_calc_normals_force, in vorl_plugin.h).
void object_calc_normals(VorlObject *object);
// refresh on each object of the list.
void objectlist_calc_normals(listitem *objects);
void vorl_objectlist_refresh(listitem *objects);
// object_calc_normals_force on each object of the list.
void objectlist_calc_normals_force(listitem *objects);
// object->refresh_subdivision().
void vorl_object_refresh_subdivision(VorlObject *object);
void vorl_objectlist_refresh_subdivisions(listitem *objects);
// Every surface of the object's current copies that has a proxy takes the
// proxy's material, shading and two-sidedness.
void vorl_object_refresh_subdivision_material(VorlObject *object);
} // extern "C"

// The normals that moving an object's dirty vertices changes, ready to be
// taken again after every move (a drag's preview): the surfaces marked
// needs_recalc and the corners at dirty vertices of the object alone (not
// its copies or children), as they are when it is made. recalc gives what
// calc_dirty_surface_normals and calc_dirty_vertex_normals (without
// clearing) give, walking only those. Valid while the object's surfaces and
// corners stay as they were.
class NormalsPatch {
public:
    explicit NormalsPatch(VorlObject *object);
    ~NormalsPatch();
    NormalsPatch(const NormalsPatch &) = delete;
    NormalsPatch &operator=(const NormalsPatch &) = delete;
    // 1 when there is nothing to recalculate.
    int empty() const;
    void recalc();

private:
    struct Data;
    Data *data_;
};

// ===========================================================================
// bounds.cpp: bounding boxes
// ===========================================================================

// Extents are searched from these: the maximum corner starts at -kBoundEmpty
// and the minimum at +kBoundEmpty on every axis. A coordinate still equal
// to it in absolute value after a search means nothing was found there.
constexpr float kBoundEmpty = 3.4028e38f;

// The selection's counts and bounding box. The selected state itself lives
// in the flags of vertices, surfaces and objects; the selection code keeps
// the counts and the snapshots (items, mode), the box code here keeps the
// box fields.
class VorlSelection {
public:
    int num_vertices = 0; // also the next vertex order number
    int num_surfaces = 0;
    int num_objects = 0;  // also the next object order number
    point3_t max = {0, 0, 0};
    point3_t min = {0, 0, 0};
    point3_t centre = {0, 0, 0};
    point3_t size = {0, 0, 0};
    int valid = 0;              // 1 when the box is that of a non-empty selection
    listitem *items = nullptr;  // snapshots only: the selected items of mode
    int mode = 0;               // snapshots only: the select mode when taken

    VorlSelection() = default;
    VorlSelection(const VorlSelection &) = delete;
    VorlSelection &operator=(const VorlSelection &) = delete;
    ~VorlSelection() { list_free(&items); }

    // Whether a view of the projection (0-5 orthographic, 6 perspective)
    // can offer resize handles: the box has an extent on one of the axes
    // the view shows (a NaN extent counts). Any other projection prints
    // "unknown proj %d in VorlSelection::resize_handles_are_valid" and
    // answers 1. Defined with the selection (shell/selection.cpp).
    int resize_handles_are_valid(int projection);
    // Called on the live selection: clears it (announced), then takes the
    // snapshot's box as it is, switches to its select mode (telling the
    // scripts) and selects its items again in list order, so order numbers
    // follow that order. A NULL snapshot prints a line after the clear.
    void restore_from_snapshot(VorlSelection *snapshot);
};

// The live selection, created empty before start-up.
extern VorlSelection *currentselection;

// The select mode (selection_marks.cpp): what
// a pick or a select command selects.
extern int selectmode;
constexpr int kSelectGroup = 0;   // top-level objects ("tree")
constexpr int kSelectObject = 1;  // single objects
constexpr int kSelectSurface = 2; // surfaces
constexpr int kSelectVertex = 3;  // vertices
constexpr int kSelectLight = 4;   // a name only: selects nothing

// find_bounding_box (the selection's box from the selected flags) is in
// vorl_plugin.h.

// An integer rectangle (window pixels).
struct irect_t {
    int x, y, width, height;
};

// Widens max and min by the object and its descendants (its class's
// find_bound); callers start from the kBoundEmpty corners. Results: the
// number of points counted.
int find_object_bound(VorlObject *object, point3_t *max, point3_t *min);
// As find_object_bound over each child, not the object's own vertices.
int find_children_bound(VorlObject *object, point3_t *max, point3_t *min);
// The extent of the object and its descendants per axis (0 on an axis
// where nothing was found). Results: the number of points counted.
int find_object_size(VorlObject *object, point3_t *out);
// The per-axis minimum of the object's own vertices; (0, 0, 0) when it has
// none.
void find_object_min(VorlObject *object, point3_t *out);
// out = q + (p - q) / 2 per axis.
void find_box_centre(point3_t *p, point3_t *q, point3_t *out);
// out = |p - q| per axis.
void find_box_size(point3_t *p, point3_t *q, point3_t *out);
// Grows the selection box over every corner vertex of the listed surfaces
// (an invalid box starts afresh and becomes valid), then recomputes its
// centre and size.
void bounding_box_add_surfaces(listitem *surfaces);
// Adds the vector to the selection box's max, min and centre.
void move_bounding_box(point3_t *vector);
// Recomputes the selection box's centre and size from its max and min.
void recalc_bb_info();
// The selection box while one of its resize handles is dragged in a view:
// the start box (start_max, start_min) resized by the drag from start to
// current, written into the selection's max and min (centre and size
// recomputed). handle: bits 1 top, 2 bottom, 4 left, 8 right edge as seen
// in the view of that projection (16, an edge middle, names no axis);
// symmetric (the double flag): both opposite edges move, about the centre,
// and a corner scales all three axes alike. A perspective (6) or unknown
// projection writes the start box.
void resize_bounding_box(point3_t *current, point3_t *start, point3_t *start_max,
                         point3_t *start_min, int projection, int symmetric, int handle);
// 1 when p lies strictly inside the box on the two screen axes of an
// orthographic projection (x, y for 0 and 3; z, y for 1 and 4; x, z for 2
// and 5); 0 for any other projection.
int point_inside_box2(int projection, point3_t *p, point3_t *max, point3_t *min);
// point_inside_box2 for the selection box widened by tolerance on every
// side; 0 while the box is not valid. A projection other than 0-5 prints
// "is_in_box - unknown proj %d" and answers 0. The view is given by its
// projection, so that the model needs no views.
int is_in_box(point3_t *point, int projection, float tolerance);
// Results: 1 when x lies in [rect x, rect x + width] and y in
// [rect y, rect y + height], with the point relative to the rectangle's
// corner in *rel_x, *rel_y; else 0, the out-parameters untouched.
int in_irect(int x, int y, irect_t *rect, int *rel_x, int *rel_y);

// ===========================================================================
// world.cpp: the world and the light registry
// ===========================================================================

// The root of the scene; never deleted by the clean-up cascades. Deleting
// it sets this to NULL.
extern VorlObject *world;
// The scene's lights (links owned, lights not), rebuilt by scan_lights.
extern listitem *lights;

// A new entity of class "world"; the caller stores it in world.
VorlObject *new_world();
// 1 when the entity's own class is "light" (subclasses do not count).
int object_is_light(VorlEntity *entity);
int objectlist_contains_light(listitem *entities);
// Appends to lights, without a check for repeats. Results: the new link.
listitem *register_light(VorlObject *light);
// Removes every link naming the object from lights. Results: 0.
int unregister_light(VorlObject *object);
// The registry list itself (not a copy).
listitem *vorl_get_lights_list();
// Rebuilds lights from the world's tree (each object before its children).
// Results: the list.
listitem *scan_lights();
// A new list as scan_lights would build; lights is untouched. The caller
// frees it with list_free.
listitem *find_lights();

// ===========================================================================
// edges.cpp: edge tables
// ===========================================================================

// An edge between two vertices of one object: an unordered pair, so (a, b)
// and (b, a) are the same edge. One myalloc block; vorl_edge_free frees it.
struct VorlEdge_t {
    Vertex *vertex1;    // the end of the corner the edge was first met from
    Vertex *vertex2;
    int num_surfaces;   // length of surfaces
    listitem *surfaces; // Surface*, each once, in the order met
    Vertex *midpoint;   // the subdivision code's vertex at the middle, or NULL
};

// A growable array of edges; its owner frees the edges (vorl_edge_free),
// the storage (release) and the array (delete).
struct VorlEdgeArray : VorlArray<VorlEdge_t *> {
};

// What a vertex's subdivision_data points to while the subdivision code
// works on its object: the surfaces that use the vertex (once per corner)
// and the edges that end at it (each once). Both start with room for 4.
struct vertex_adjacency_t {
    VorlArray<Surface *> surfaces;
    VorlArray<VorlEdge_t *> edges;
};

// A hash table of edges over vertex addresses, alive during one operation.
// The destructor frees the buckets, not the edges: those go to the caller
// through get_array or get_list, or are freed with free_edges.
class VorlEdgeTable {
public:
    listitem **buckets; // lists of VorlEdge_t*, newest first
    int num_buckets;
    int num_edges = 0;

    // wanted is raised to the next odd number that is below 8 or prime;
    // 3 or less stays, but there is always at least one bucket.
    explicit VorlEdgeTable(int wanted_buckets);
    ~VorlEdgeTable();
    VorlEdgeTable(const VorlEdgeTable &) = delete;
    VorlEdgeTable &operator=(const VorlEdgeTable &) = delete;

    // The edge {a, b}, made when new (with surface as its one surface,
    // at the head of its bucket), else with surface added unless listed.
    VorlEdge_t *add(Surface *surface, Vertex *a, Vertex *b);
    // A new array (capacity: the edge count, at least 2) of every edge,
    // bucket by bucket, each bucket in its list order.
    VorlEdgeArray *get_array();
    // A new list of every edge, in the reverse of get_array's order.
    listitem *get_list();
    int count() const { return num_edges; }
    // Empties every edge's surface list (count 0).
    void clear_edge_connection_info();
    // Frees every edge and empties the table.
    void free_edges();
    // One line per bucket: "pos %d " and each edge's address.
    void print();

protected:
    listitem **bucket_of(Vertex *a, Vertex *b);
    static VorlEdge_t *find(listitem *bucket, Vertex *a, Vertex *b);
};

// The table the subdivision code builds its adjacency with: add also
// clears the boundary flag of both ends of an edge that comes to border a
// second surface, and appends a new edge to the adjacency record of each
// end that has one.
class VorlSubdivEdgeTable : public VorlEdgeTable {
public:
    using VorlEdgeTable::VorlEdgeTable;
    VorlEdge_t *add(Surface *surface, Vertex *a, Vertex *b);
};

extern "C" {
// Frees the edge's surface list and the edge; NULL is ignored.
void vorl_edge_free(VorlEdge_t *edge);
// Appends the surface unless the edge lists it already, counting it.
void vorl_edge_add_surface(VorlEdge_t *edge, Surface *surface);
// A new edge (a, b) bordering surface (none when NULL).
VorlEdge_t *new_edge(Surface *surface, Vertex *a, Vertex *b);
// Frees every edge of the list, then the links; *list becomes NULL.
void vorl_edgelist_free(listitem **list);
// The first edge {a, b} of the list, or NULL.
VorlEdge_t *vorl_edgelist_get_by_vertices(listitem *list, Vertex *a, Vertex *b);
// New lists (freed with list_free; the edges and surfaces stay):
// the edges that border surface, each once, in list order;
listitem *vorl_edgelist_get_by_surface(listitem *list, Surface *surface);
// every surface bordering an edge of the list, each once, in order of first
// meeting;
listitem *vorl_edgelist_get_surfaces(listitem *list);
// the edges other than edge with vertex at exactly one end, in list order;
listitem *vorl_edgelist_get_connected(listitem *list, VorlEdge_t *edge, Vertex *vertex);
// the edges with vertex at either end, in list order;
listitem *vorl_edgelist_get_edges_with_vertex(listitem *list, Vertex *vertex);
// the surfaces reachable from surface across edges of the list: surface
// first, then depth first, each once.
listitem *vorl_edgelist_get_connected_surfaces(listitem *list, Surface *surface);
// Remove from the list and free every edge of more than one surface
// (internal) / of at most one surface (external). Results: the list left.
listitem *vorl_edgelist_remove_internal_edges(listitem **list);
listitem *vorl_edgelist_remove_external_edges(listitem **list);
// Prints "edges%d" and one line per edge with its ends and surfaces.
void vorl_edgelist_print(listitem *list);
// Puts a vertex between the edge's ends in every surface bordering it
// (surface_insert_vertex, which reuses a vertex already at the middle).
// Results: the vertex of the last insertion; NULL as soon as one fails.
// *created becomes 1 when a new vertex was made, else 0.
Vertex *vorl_edge_insert_vertex(VorlEdge_t *edge, int *created);

// The edges of all the object's surfaces: each corner gives the edge to the
// next corner, the last the edge back to the first (not on open lines), and
// records it in its edge field. Results: a new list the caller frees with
// vorl_edgelist_free; its order follows vertex addresses.
listitem *vorl_object_get_edges(VorlObject *object);
// The same for an array of surfaces.
listitem *vorl_surfaces_get_edges(VorlArray<Surface *> *surfaces);
// The same edges as a new array (see VorlEdgeArray for freeing it).
VorlEdgeArray *vorl_object_get_edge_array(VorlObject *object);
// 1 when every edge borders at least two surfaces (also with no edges).
int vorl_object_is_closed(VorlObject *object);
// Prepares the object for subdivision: every vertex gets a fresh adjacency
// record (an old one is freed), its boundary flag set and its index word 0;
// every corner's edge field is set (the last corner of an open line takes
// the previous corner's edge); an edge bordering two or more surfaces clears
// the boundary flag of its ends. Results: a new array of the edges.
// The records stay until free_vertex_subdiv_data (a VorlObject method, as
// is get_edges, which answers the array stored in edges).
VorlEdgeArray *vorl_object_get_edges_and_subdiv_info(VorlObject *object);

// Selection edges (they read the select mode and the selected flags).
// A new list, in reverse list order, of the edges of list whose two ends
// are selected (vertex mode) or that border a selected surface (surface
// mode); empty in other modes. The edges stay the list's.
listitem *vorl_edgelist_find_selected_edges(listitem *list);
// Appends to *list new edges of the object's selection: every edge when the
// object is selected (object mode) or its top-level ancestor is (group
// mode); in vertex mode the edges with both ends selected, or with whole
// only those of surfaces whose corners are all selected; in surface mode
// with whole the edges of the selected surfaces, else the edges with both
// ends on selected surfaces. An edge lists only the surfaces looked at.
// Side effects: vertex mode with whole, and surface mode without, leave
// the vertex marks (and the surface marks) of the object changed.
void vorl_object_get_selected_edges(VorlObject *object, int whole, listitem **list);
// New lists the caller frees with vorl_edgelist_free: the selected edges
// of the world and every object below it (depth first); of those taken
// with whole, the ones bordering more than one surface (internal) or at
// most one (external), in reverse order.
listitem *vorl_selection_get_edges(int whole);
listitem *vorl_selection_get_edges_internal();
listitem *vorl_selection_get_edges_external();
} // extern "C"

// vorl test: prints "test"; answers nothing.
int command_test();

// ===========================================================================
// subdivision_level.cpp: an object's subdivision level (the refined copies
// come with the subdivision code)
// ===========================================================================

// VorlObject methods (declared in the class):
// - set_subdivision_level(level): refused (0) for a light and for a level
//   outside 0 .. min(prefs.subdiv_max_level, 5); the level of the cached
//   copies is taken as it is (a dirty cache stays dirty); 0 frees the
//   copies; raising the level
//   so that numsurface x 4^level passes prefs.subdivision_max_polys shows
//   the "Subdivide: Object '%s' has ..." dialog (message_dialog) and
//   refuses; otherwise stores the level (copies are made on request).
//   Results: 1 set, 0 refused.
// - delete_subdivisions(): frees every cached copy; the level stays.

extern "C" {
// 1 when the object's subdivision_level is not 0.
int vorl_object_is_subdivided(VorlObject *object);
int vorl_object_get_subdivision_level(VorlObject *object);
// object->set_subdivision_level(level); 0 for NULL.
int vorl_object_set_subdivision_level(VorlObject *object, int level);
// object->get_subdivision(): the copy at the object's level, built when
// missing or stale; NULL for a NULL object, at level 0 or when the object
// has nothing to refine (callers then use the object itself). The copy
// stays the object's.
VorlObject *vorl_object_get_subdivision(VorlObject *object);
// Every vertex of a subdivided copy moves to the weighted sum of its
// control vertices (each at position + offset); a moved vertex is stored
// with vertex_set_point (so it becomes dirty), an unchanged one is not
// written. A vertex without weights prints "WARNING! - VERTEX HAS NO
// WEIGHTS! - PLEASE REPORT" and stays.
void vorl_position_subdivided_vertices(VorlObject *copy);
// The same for the copy's marked vertices, written directly (dirty stays).
void vorl_position_subdivided_marked_vertices(VorlObject *copy);
// Frees the flat form of the copy's weights; the next re-positioning makes
// it again from the weights (for whoever changes them).
void vorl_forget_position_stencil(VorlObject *copy);
// Sets subdivisions_dirty on the object and all its descendants, so their
// copies are rebuilt when next asked for; nothing for NULL.
void vorl_object_dirty_subdivisions(VorlObject *object);
} // extern "C"

// The cache keeps the copies; the subdivision code (modelling) makes them
// and installs these hooks. Without them there are no copies: the getter
// gives NULL and the re-positionings do nothing.
struct SubdivisionHooks {
    VorlObject *(*refined)(VorlObject *object); // object->get_subdivision()
    void (*reposition)(VorlObject *copy);
    void (*reposition_marked)(VorlObject *copy);
    void (*forget_stencil)(VorlObject *copy);
};
// Installs the hooks (copied); NULL removes them.
void install_subdivision_hooks(const SubdivisionHooks *hooks);

// The refined copies the cache holds now, every level (nothing is built):
// a property setter gives them what it gives the object, so that no level
// lags behind when it is served or refined again.
std::vector<VorlObject *> vorl_object_cached_subdivisions(VorlObject *object);
// The cached copy that the views show: the one at the object's level, or
// the deepest below it while the missing levels wait to be built; NULL when
// none is cached. Copies deeper than a lowered level are freed on the next
// request, so they need no normals meanwhile.
VorlObject *vorl_object_shown_subdivision(VorlObject *object);

// ===========================================================================
// tokenizer.cpp: splitting a line of a text file into words
// ===========================================================================

// vorl_get_tokens (vorl_plugin.h) is tokenize_line without newline escapes.
// Splits line in place into at most max words, pointed to from words.
// Blanks, tabs, carriage returns and line feeds separate words, and each
// word is ended by a zero written over the separator after it. A word that
// begins with a double quote is a quoted text: it runs to the next double
// quote that no backslash escapes, or to the next carriage return or line
// feed, or to the end; the quotes are not part of it, an empty quoted text
// is an empty word, and a backslash inside it is dropped and takes the next
// character literally. With newline_escapes (the preferences file), "\n"
// and "\r" inside a quoted text stand for a line feed and a carriage return.
// Results: the number of words, also stored in *count (0 for an empty or
// blank line); -1 for a line of more than max words, with max in *count and
// the first max words in words (the rest of the line is not split).
int tokenize_line(char *line, int *count, char **words, int max, bool newline_escapes);

// ===========================================================================
// file_numbers.cpp: numbers read from model files
// ===========================================================================

// Every reader of outside data reads its real numbers through these: a
// value that is not finite would reach the geometry code (the tessellator
// among it) and is refused as a read error instead.
enum class NumberScan {
    Read,      // a finite number
    None,      // no number starts there
    NotFinite, // nan, inf, or beyond the type's range
};
// Reads the number at the start of text as strtof / strtod do (white space
// skipped; decimal, exponent and hexadecimal forms) in the C locale,
// whatever the current one. Results: Read with *value set; None or
// NotFinite with *value untouched. *end (may be NULL) is set after what
// was read (text itself for None).
NumberScan number_scan_float(const char *text, float *value, const char **end = nullptr);
NumberScan number_scan_double(const char *text, double *value, const char **end = nullptr);
// Reads the whole number at the start of text as strtoll(text, end, 10)
// does in the C locale (white space skipped, a sign, decimal digits), a
// value beyond the range of long long held at its end. Results: Read with
// *value set, or None with *value untouched and *end (may be NULL) at text.
NumberScan number_scan_whole(const char *text, long long *value, const char **end = nullptr);
// Reads up to max numbers in a row from text, stopping at the first that
// is not Read. Results: how many were read; *failure says why the scan
// stopped early (Read when all max were read), and *stopped (may be NULL)
// is set to the text where it stopped.
int number_scan_floats(const char *text, float *values, int max, NumberScan *failure,
                       const char **stopped = nullptr);
// A short reason for a read error: "no number" or "a number that is not
// finite (nan, inf or too large)".
const char *number_scan_reason(NumberScan scan);
// The first object of the tree (preorder) with a location, rotation or
// vertex position that is not finite: numbers read finite may still add or
// multiply up to an infinity. Results: NULL when every one is finite.
VorlObject *object_tree_find_non_finite(VorlObject *root);

// ===========================================================================
// number_text.cpp: numbers as the C formats write them
// ===========================================================================

// Room any text below needs (the longest, "%f" of a large double, is 317).
constexpr int kNumberTextMax = 330;
// Each writes the text printf's format gives the value in the C locale at
// `at`, with no terminating zero. Results: the end of the text.
char *number_text_g(char *at, double value);              // "%g"
char *number_text_f(char *at, double value);              // "%f"
char *number_text_int(char *at, long long value);         // "%d", "%ld"
char *number_text_hex(char *at, unsigned value, bool upper); // "%x", "%X"

// ===========================================================================
// file_text.cpp: a text file read in large blocks
// ===========================================================================

// The text of a stream from its current position, read a large block at a
// time, or byte by byte so that the stream stands right after what was
// consumed once this is gone.
class FileText {
public:
    // Bytes read at a time, and the buffer's first size.
    static constexpr size_t kBlockSize = 1 << 20;

    explicit FileText(FILE *file, bool byte_by_byte = false);
    ~FileText();
    FileText(const FileText &) = delete;
    FileText &operator=(const FileText &) = delete;

    // The next byte; EOF at the end of the file or after a read error.
    int get() { return next_ < end_ || fill(next_) ? (unsigned char)*next_++ : EOF; }
    // Gives back the byte the last get gave.
    void unget() { next_--; }
    // The next line, ended by a line feed, a carriage return, both, or the
    // end of the file. Its end is consumed and a zero written in its place;
    // the text stays until the next call that reads. Results: NULL when
    // nothing is left or after a read error.
    char *line();
    // Appends the next count bytes to out (fewer at the end of the file).
    // Results: how many.
    size_t take(std::string &out, size_t count);
    // Consumes the bytes up to the first that stop(c) holds for (left
    // unread) or the end of the file, appending them to out until it holds
    // keep bytes.
    template <typename Stop> void take_until(std::string &out, size_t keep, Stop stop)
    {
        while (next_ < end_ || fill(next_)) {
            char *p = next_;
            while (p < end_ && !stop((unsigned char)*p))
                p++;
            const size_t run = (size_t)(p - next_);
            const size_t room = keep > out.size() ? keep - out.size() : 0;
            out.append(next_, run < room ? run : room);
            next_ = p;
            if (p < end_)
                return;
        }
    }
    long long consumed() const { return dropped_ + (next_ - buffer_.data()); }
    // A read error ended the text.
    bool failed() const { return failed_; }

private:
    // Moves the bytes from keep on to the front and reads more behind
    // them. Results: false when nothing more came.
    bool fill(char *keep);

    FILE *file_;
    bool byte_by_byte_;
    std::vector<char> buffer_;
    char *next_;
    char *end_;
    long long dropped_ = 0; // bytes consumed before the buffer's first
    bool at_end_ = false;
    bool failed_ = false;
};

// ===========================================================================
// safe_file.cpp: writing a file so that a failed save keeps the old one
// ===========================================================================

enum class SaveResult { Saved, CantOpen, CantWrite };

// Writes path through write (false when a write failed): into a temporary
// file in the same directory, flushed, synced and closed with every result
// checked, then renamed over the target, keeping an existing file's mode. A
// symbolic link is followed to its file first; an existing target that is
// not a regular file (a device, a pipe) is written in place.
// Results: CantOpen when no file could be created, CantWrite when a write,
// the close or the rename failed; the old file is then left as it was.
SaveResult save_file_safely(const std::string &path, const std::function<bool(FILE *)> &write);
// The same for files that belong together: every file is written to its
// temporary one before any is renamed over its target, so that a failure
// while writing any of them leaves all the old files as they were. writers[i]
// writes paths[i], in order; the first failure stops the save. (A rename
// failing after an earlier one succeeded cannot be undone: the files
// renamed so far stay new.)
// Results: as save_file_safely; *failed (when given) gets the position of
// the file that failed.
SaveResult save_files_safely(const std::vector<std::string> &paths,
                             const std::vector<std::function<bool(FILE *)>> &writers,
                             size_t *failed = nullptr);

// ===========================================================================
// c_locale.cpp: numbers in files in the C locale
// ===========================================================================

// While alive, the calling thread reads and writes numbers in the C locale
// (a point before decimals), whatever the scripts or the environment set:
// files must read back the same everywhere.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t previous_;
};

// ===========================================================================
// current_file.cpp: the model file last read or written
// ===========================================================================

// Records path as the current model file: its full name, its directory (no
// trailing separator; "" for a bare file name) and its file part.
// Side effects: trace lines "path %s" (the directory) and "name %s".
void set_current_file(const char *path);
// The parts of the current file; "" before any was recorded.
const char *current_file_path();
const char *current_file_directory();
const char *current_file_part();

// ===========================================================================
// image.cpp: images (entity class "image")
// ===========================================================================

// A picture read from a file: a registered texture or a view's background.
// new_vorlimage, free_vorlimage and the vorl_image_* accessors are in
// vorl_plugin.h.
class VorlImage : public VorlGlobalEntity {
public:
    int width = 0;
    int height = 0;
    int depth = 0;                 // bytes per pixel: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
    unsigned char *data = nullptr; // width x height x depth bytes from malloc, owned
    int index = 0;                 // GL texture name; 0 until first built
    char *name = nullptr;          // the file read (myalloc text, owned)
    int amask = 0;                 // alpha-mask flags
    char *origname = nullptr;      // the name as asked for (myalloc text or NULL)
    int userdata = 0;              // free for the caller

    // Class "image", an empty name / a copy of name (NULL: empty).
    VorlImage();
    explicit VorlImage(const char *name);
    // Frees data, name and origname.
    ~VorlImage() override;
    VorlImage(const VorlImage &) = delete;
    VorlImage &operator=(const VorlImage &) = delete;

    // Vetoes, with a printed line, script writes to width, height, depth
    // and data, which must keep describing the pixel buffer.
    int set_value_check(VorlResource *resource, void *value) override;
};

// Makes the "image" class descriptor with its eight resources and
// registers it; called by init_classes.
VorlClass *init_and_register_class_image();

// ===========================================================================
// texture.cpp: images and the texture registry
// ===========================================================================

// Texture ids are positions in texture[0 .. numtextures - 1]; entries are
// replaced by reloading but never removed. The array grows by 20.
extern VorlImage **texture;
extern int numtextures;
extern int maxtextures;

// vorl_register_texture_loader, vorl_get_texture_loader_by_suffix,
// vorl_get_num_textures, texture_id_to_image, texture_id_to_name and
// object_texture_set are in vorl_plugin.h.

struct vorl_texture_loader_t {
    char *suffixes;    // ".rgb .rgba": with the dot, blank-separated (owned)
    char *description; // for the file dialog (owned)
    vorl_texture_load_func load;
};
// vorl_texture_loader_t*, the most recently registered first.
extern listitem *vorl_texture_loader_list;
// The GIF, SGI and BMP loaders, in that order; once, before the plug-ins.
// The table is the formats' (formats/format_table.cpp).
void vorl_register_builtin_texture_loaders();

// Reads one image through the loader of the file's suffix (the last dot of
// its file part; first a loader whose suffixes text is exactly the suffix,
// then one with the suffix among its words, both in any case).
// Results: the new image, not registered, with a copy of origname and
// slashes for backslashes in both names; NULL when it cannot be read.
// Side effects: "loading texture %s" in the status line; a name without a
// suffix shows the "texture_read:I need a filename ..." dialog; the first
// suffix without a loader in the run prints the loaders and shows the
// "Sorry, there is no texture loader ..." dialog (later ones: nothing).
VorlImage *texture_read(const char *filename, const char *origname);
// The id of the texture registered under filename, else of the file newly
// read and registered (built in every view, added to the texture menu,
// watch_texture told). Results: the id; -1 when the file cannot be read.
int add_new_texture_opt(const char *filename, const char *origname);
// As add_new_texture_opt, but a registered file is read again ("reloading
// texture %s" printed) into the same image: id, handle and GL name stay,
// and a failed read keeps the old pixels. Also the row add_new_texture.
int add_new_texture_reload(const char *filename, const char *origname);
// add_new_texture_opt, then object_texture_set on the object's tree.
// Results: 1; 0 after "can't assign texture %s" on standard error when the
// file cannot be read, or after object_texture_set's refusal.
int object_set_init_texture(VorlObject *object, const char *fullname, const char *origname);
// Clears has_texture on the object, its descendants and their subdivided
// copies.
void object_texture_clear(VorlObject *object);
// As texture_id_to_name, for origname (may be NULL for a valid id).
const char *texture_id_to_origname(int id);
// The first id whose image name is exactly name, or -1.
int texture_find_by_name(const char *name);
// Prints the registry, one line per texture.
void print_textures();
// Does nothing (the menu gets one entry per texture as it is added).
void create_texture_menu();

// The texture file that a model file names, found as: an absolute name;
// a name with a path, below the model's directory; the file part in the
// model's directory, in its "textures" directory, in $VORL_HOME/textures.
// Only regular files count.
// Results: the path (valid until the next call), or NULL.
const char *search_texture(const char *modelfile, const char *texturename);
// The texture name to store in a model file: the path below the model's
// directory (which must end at a separator there), else the file part when
// search_texture finds it from the model, else the full path.
// Results: a text valid until the next call.
const char *search_texture_save(const char *modelfile, const char *texturefile);
// Searches the texture a model file names and shows it on the object's
// tree (none for a NULL object), loading it unless registered.
// Results: 1; 0 after "can't load texture file: %s" (not found), "can't
// assign texture %s" on standard error (unreadable) or object_texture_set's
// refusal.
int search_and_set_texture(VorlObject *object, const char *modelfile, const char *texturename);
// The pairs (description, patterns) of the texture dialog, ended by NULL:
// every loader's suffixes together, each loader, then all files. The texts
// live in suffixes_all and the loader records.
std::vector<const char *> texture_filters(std::string &suffixes_all);
// vorl search_and_set_new_texture geometryfilename texturename: searches
// the texture from the model file and loads it (without reload, origname
// the texture name); sets it on no object and answers nothing.
int search_and_set_new_texture(const char *modelfile, const char *texturename);

// ===========================================================================
// native_write.cpp: writing the native model file
// ===========================================================================

// Saves the whole scene: write_vorl_object(path, world) with path as the
// current file (the base of relative texture names), which it stays only
// when the save succeeds. Results: write_vorl_object's.
int write_vorl(const char *path);
// Writes root and its descendants to path as a complete native file, with
// the materials their surfaces use. The file is replaced only once it is
// completely written (save_file_safely): a failure leaves the old one.
// Results: 1; 0 after the dialog of the step that failed ("can't open file
// '%s' for writing", or an "An error occured when ..." text).
// Side effects: "written file %s" in the status line; the written objects'
// vertices are numbered in their index words; a corner whose vertex is not
// one of its object's own is left out with a "save_vorl_object: bad surface
// vertex index ..." line on stdout.
int write_vorl_object(const char *path, VorlObject *root);
// The same file written into an open stream (the emergency save), with no
// dialog and no status line. What the stream held is flushed first, then the
// text goes straight to its descriptor (through the stream when it has
// none); the stream is not closed.
// Results: 1; 0 when a write failed or root is NULL.
int write_vorl_stream(FILE *file, VorlObject *root);
// Appends to *materials (items are palette indexes) every index a surface
// of the object or of a descendant uses that the list does not hold yet,
// then sorts the list ascending.
void vorl_collect_materials(VorlObject *object, listitem **materials);
// Writes text (NULL as empty) in double quotes, with a backslash before
// every backslash and double quote; a line end is written as a blank.
// Results: 1; 0 when a write failed.
int output_string(FILE *file, const char *text);
// The file's word for an object type code: "world", "poly", "group",
// "light", "joint" (and "cube", "sphere" for 3 and 4); "poly" for any
// other code.
const char *objecttype_to_string(int type);

// ===========================================================================
// native_read.cpp: reading the native model file
// ===========================================================================

// Reads a native model file of any version: below 11 through
// readfile_vorl_old2, 11 and above with the current reader. Lines may be of
// any length and end in LF, CR or CR LF; object blocks nest to any depth
// (the reader keeps its own stack). Results: the top object of the file,
// in world values with its joints placed and its normals computed, not in
// the scene; NULL when the file cannot be opened (or is not a regular
// file), is no Vorl file (a header without a hexadecimal version
// included), names no object, or a fault of the file ends the read: a
// number that is not finite (or coordinates that add up beyond the range
// of float), a numvert count beyond the file, a surface block cut by the
// end of the file, a material beyond the palette indexes surfaces hold, a
// read error. Everything read is then freed, and one dialog names the file,
// the line and the fault.
// Side effects: path becomes the current file when an object was read
// (a NULL result leaves the current file as it was); palette entries are found
// or added for the MATERIAL lines (and named after them); the lights among
// the children read are registered; status lines "Loading Vorl file...",
// "calculating normals...", "Done." (or "no objects loaded"), the progress
// bar, and one line on stdout per fault of a line that the read skips; a
// file of a newer version than 11 shows the "newer version" dialog once it
// has loaded.
VorlObject *readfile_vorl2(const char *path);
// The importer of ".vorl" files: readfile_vorl2(path).
VorlObject *vorl_import_vorl(const char *path);
// A rot line of either version is refused unless matrix_is_orthonormal
// with this tolerance (generous beside the six digits the writer keeps),
// with kNotARotation as the reason.
constexpr float kRotationTolerance = 1e-3f;
constexpr const char *kNotARotation = "its rows are not of unit length at right angles";
// Opens a native file for reading, refusing anything but a regular file (a
// device or a pipe has no end to read up to). Results: the stream, or NULL
// with the reason in *reason.
FILE *native_file_open(const char *path, std::string *reason);
// The dialog of a read that yields nothing: "Load Vorl file:\n\nThe file
// '%s' could not be loaded:\nline %d: %s" with the path, line and reason.
void native_file_report_error(const char *path, int line, const char *reason);
// Turns a tree read from a file from parent-relative frames (loc, rot;
// vertices in the object's own frame) into world values, parents first.
void fix_trans(VorlObject *object);
// The type code of a type word after OBJECT: "world" 999, "poly" 0, "group"
// 1, "light" 2, "cube" 3, "sphere" 4, "joint" 5; 0 for any other word and
// for NULL.
int string_to_objecttype(const char *word);

// ===========================================================================
// native_legacy.cpp: reading native model files of versions 0 to 10
// ===========================================================================

// Longest text read_quoted_string keeps; its buffer holds one byte more.
constexpr int kQuotedStringMax = 254;

// Reads a model file of versions 0 to 10 (the fixed line layout) into a new
// object tree: world positions and rotations, palette materials, texture
// settings, normals computed; records nest to any depth. Results: the top
// object, not in the scene; NULL when the file cannot be opened ("can't
// open file for reading" and a dialog), is no Vorl file or of a version
// above 10 (dialogs), its top record fails, or a fault of the file ends
// the read (a number that is not finite, coordinates beyond the range of
// float, a numvert count beyond the file, a material beyond the palette
// indexes surfaces hold): one dialog then names the file, the line and why.
// Side effects: status lines "Loading Vorl file", "calculating normals...",
// "Done."; progress bar 0; palette entries added for new colours; a corner
// naming no vertex abandons (frees) its object with a printed line, and a
// failed child is left out while its parent goes on.
VorlObject *readfile_vorl_old2(const char *path);
// Reads one quoted text from file: blanks skipped, then up to the closing
// double quote, a line end (consumed) or the end of the file; at most
// kQuotedStringMax characters are kept (buffer holds kQuotedStringMax + 1),
// the rest up to the end is consumed. No opening quote prints "expected a
// quoted string at line %d - read unquoted..." and the text is read as it
// stands. line (may be NULL) is the line counter: used in the message and
// advanced by each line end consumed. Results: 1.
int read_quoted_string(FILE *file, char *buffer, int *line = nullptr);
// Reads a material of versions 8 to 10 (a keyword, then the diffuse,
// ambient, emissive and specular colours as 0xRRGGBB, shininess and
// transparency). Results: the palette index found or added for it.
int read_vorl_material(FILE *file, int *line = nullptr);
// "polygon" 0, "closedline" 1, "line" 2, "tmesh" 3, any other word 0.
int string_to_surfacetype(const char *word);
// The word of a surface type 0 to 3; NULL for any other code.
const char *surfacetype_to_string(int type);
// Exchanges the first and third bytes of a packed colour (0xBBGGRR to
// 0xRRGGBB and back); the top byte of the result is 0.
long reverse_rgb(long colour);

// ===========================================================================
// camera.cpp: the camera entity
// ===========================================================================

// A view's camera (entity class "camera"). Spin mode orbits origin with the
// angles in rotation, the shift offset and the zoom scale; walk mode is a
// vehicle at location looking along direction, oriented by matrix (a 4x4
// array, column-major). Distances are scene units, angles degrees. Fields in
// the documented order.
class VorlCamera : public VorlGlobalEntity {
public:
    point3_t origin;
    point3_t location;
    point3_t direction; // row 2 of matrix after every turn
    point3_t rotation;  // spin angles: x and y are used
    point3_t spin;
    float scale;
    float move_dist;  // one keyboard move
    float move_angle; // one keyboard turn
    int walk_vehicle = 0;
    point3_t offset;
    float matrix[16];
    float fov;

    // Class "camera", spin mode, the defaults of reset.
    VorlCamera();

    // Defaults: origin, rotation, spin and offset zero; scale 1; move_dist
    // 0.2; move_angle 5; looking along (0, 0, -1); location (init3d_x,
    // init3d_y, init3d_z) and fov from the preferences. The mode stays.
    void reset();
    void init_matrix();
    // matrix looks along d; direction follows.
    void set_direction(const point3_t *d);
    void set_direction_from_matrix();
    // Removes tilt and roll from matrix; direction follows.
    void level();
    // Spin mode: origin = p, offset zero. Walk mode: looks from location
    // towards p with row 1 of matrix forced to (0, 1, 0).
    void look_at(const point3_t *p);
    void set_location(float x, float y, float z);
    void set_location(const point3_t *p);
    void set_origin(const point3_t *p);
    void zero_origin();
    void set_offset(const point3_t *p);
    void zero_offset();
    void set_spin_rotation(float a, float b);
    void add_spin_rotation(float a, float b);
    void get_spin_rotation(float *a, float *b) const;
    void scale_mult(float f);
    void scale_div(float f);
    void move_forward(float d);
    void move_back(float d);
    // Sideways in the horizontal plane.
    void move_left(float d);
    void move_right(float d);
    void move_up(float d);
    void move_down(float d);
    // matrix = matrix x (rotation about y by -a / +a).
    void turn_left(float a);
    void turn_right(float a);
    // matrix = (rotation about x by +a / -a) x matrix.
    void turn_up(float a);
    void turn_down(float a);
    // Set the mode. Side effects: display_message "walk mode" / "spin mode".
    void set_walk();
    void set_spin();
    int is_walk_vehicle() const { return walk_vehicle; }
    // Fits the camera to the box: offset zero; spin mode orbits its centre;
    // walk mode stands back from the centre along -direction far enough
    // for the half diagonal to fill the preference fov (clamped to 1..179).
    void view_box(const point3_t *max, const point3_t *min);
    // view_box of the world's bounds when they count more than one point.
    void view_all();
    // view_box of the selection box when it is valid.
    void view_selection();
    // Prints the location, the direction and the matrix.
    void print() const;
};

// Makes the "camera" class descriptor (no superclass) with its eleven
// resources and registers it; called by init_classes.
void init_and_register_class_camera();

extern "C" {
// The camera methods of the same name for scripts and plug-ins; a NULL
// camera is ignored.
void vorl_camera_move_forward(VorlCamera *camera, float distance);
void vorl_camera_move_left(VorlCamera *camera, float distance);
void vorl_camera_move_up(VorlCamera *camera, float distance);
void vorl_camera_turn_left(VorlCamera *camera, float degrees);
void vorl_camera_turn_up(VorlCamera *camera, float degrees);
}

// vorl camera_move_forward|camera_move_left|camera_move_up camera distance,
// vorl camera_turn_left|camera_turn_up camera degrees: a negative amount
// goes the other way. No answer and no redraw. A handle that names no live
// camera prints "<sub-command>: no camera with handle <handle>" and changes
// nothing. Results: 1 done, 0 refused.
int command_camera_move_forward(vorl_handle_t camera, float distance);
int command_camera_move_left(vorl_handle_t camera, float distance);
int command_camera_move_up(vorl_handle_t camera, float distance);
int command_camera_turn_left(vorl_handle_t camera, float degrees);
int command_camera_turn_up(vorl_handle_t camera, float degrees);

// ===========================================================================
// animator.cpp: the keyframe clock
// ===========================================================================

// Valid times run from 1 to max_time.
class Animator {
public:
    float max_time = 60.0f;
    float current_time = 0.0f;

    constexpr Animator() = default;
    float get_current_time() const { return current_time; }
    float get_max_time() const { return max_time; }
    void set_max_time(float t) { max_time = t; }
    // current_time = t limited to max_time, then raised to 1 when below 1
    // (NaN too); then build_transformations_to_time.
    void set_current_time(float t);
    // current_time += dt, wrapping to 1 past max_time and raised to 1 below
    // 1; then build_transformations_to_time.
    void advance_animation(float dt);
    // Prints "Animator::build_transformations_to_time %f", then calls
    // transform_to_time(t) on the world and on every object below it, depth
    // first, each parent before its children.
    void build_transformations_to_time(float t);
};

// The one clock (constant-initialised: 60 and 0 before main runs).
extern Animator animator;

// The methods on animator. The two setters are also the handlers of vorl
// animator_set_current_time time and vorl animator_advance_animation dt
// (no answer, no redraw).
float animator_get_current_time();
float animator_get_max_time();
void animator_set_max_time(float t);
void animator_set_current_time(float t);
void animator_advance_animation(float dt);

// ===========================================================================
// joint.cpp: joints (bones) and the translation to a parent's frame
// ===========================================================================

// A bone: a group (type OBJECT_JOINT, class "joint") shown as a line from
// its parent joint, placed by its local position inside its parent's
// transform. Its loc, which the file keeps, follows the transform
// (init_transform); a move that changes loc alone (a rotation or a scale of
// a group, their undo) is followed by the frame before the next translate,
// and the joint is drawn and bounded at loc unless an animation pose
// (transform other than rest_transform) places it at its transform.
class VorlJoint : public VorlGroup {
public:
    // Side effects: prints "new bone".
    VorlJoint();
    // VorlObject::init_transform, then loc becomes the origin of the new
    // transform: the file keeps loc, so a joint is saved where it is drawn.
    void init_transform() override;
    // Moves the joint by a global offset: the frames of the joint's tree
    // first follow locs that moved alone; local_position is taken to global
    // coordinates through the parent's transform, moved and brought back,
    // then the transforms of the joint and its descendants are rebuilt
    // (init_transform_recurse), their locs with them; the children are not
    // moved otherwise. Side effects: prints each step. Results: false.
    bool translate_self(point3_t *delta) override;
    // Widens the box by the joint's position only (loc, or the translation
    // of a posed transform); children are not visited. Results: 1.
    int bound_self(point3_t *max, point3_t *min, BoundChildren *children) override;
    // The parent when it is a joint, else NULL.
    VorlJoint *get_parent_joint();
};

// Where a joint is drawn and bounded. loc is what the file keeps, and the
// origin of the rest transform as long as the joint's frame is current;
// moves that change loc alone (a rotation or a scale of its group, their
// undo) show at once. An animation pose places it by its transform.
point3_t joint_position(const VorlObject *joint);

// Registers "joint" with the superclass "group"; a missing "group" prints
// "can't find superclass group of class bone" and exits with status 0.
// Called by init_classes.
void init_and_register_class_joint();
// Gives the transforms of a tree whose locs are world values (a tree just
// read from a file): each joint's local position becomes its loc in its
// parent's transform (local rotation none), then every object below the
// root, and a joint root, gets its transform from its parent's (parents
// first), so that each joint is drawn and bounded at its loc.
void vorl_object_place_joints(VorlObject *root);

// out = p, plus the parent's loc when the object has a parent (translation
// only, one level).
void object_translation_local_to_global(VorlObject *object, const point3_t *p, point3_t *out);

extern "C" {
// A new joint through the class registry (prints "new bone"); NULL when
// the class is not registered.
VorlJoint *vorl_new_joint(void);
}

// ===========================================================================
// triangle_mesh.cpp, property_list.cpp: indexed triangle meshes and property
// lists (VorlMesh_t, VorlProp_t and their functions are in vorl_plugin.h)
// ===========================================================================

// ===========================================================================
// selection_marks.cpp: the select mode, the current object and vertex marks
// ===========================================================================

// The object the selection last singled out; NULL after clear_selection
// and once it is deleted.
VorlObject *get_current_object();
void set_current_object(VorlObject *object);

// The vertex mark (Vertex::marked) is scratch space: every function that
// reads marks sets them first. Lists returned are new (free them with
// list_free); lists built by walking the tree come out in reverse
// depth-first order. Each object function covers the object and all its
// descendants.

// Sets the mark of the vertex of each corner of the list.
void mark_vertices_of_svertexlist(listitem *corners);
// Sets (bit 0 of value is 1) or clears the mark of every vertex.
void object_vertices_mark(VorlObject *object, int value);
// Sets or clears the mark of every vertex some surface uses.
void object_mark_referenced_vertices(VorlObject *object, int value);
// Per object: clears the marks of its vertices, then marks the vertices of
// its selected / unselected surfaces.
void object_mark_vertices_of_selected_surfaces(VorlObject *object);
void object_mark_vertices_of_unselected_surfaces(VorlObject *object);
// Prepend to *out: every marked vertex; every surface whose corners are all
// marked (one without corners too); every surface with a marked corner;
// every surface with a selected corner vertex (find_surfaces_with_selected_vertex
// is the same).
void object_get_vertices_marked(VorlObject *object, listitem **out);
void object_get_surfaces_fully_marked(VorlObject *object, listitem **out);
void object_get_surfaces_part_marked(VorlObject *object, listitem **out);
void object_get_surfaces_part_selected(VorlObject *object, listitem **out);
void find_surfaces_with_selected_vertex(VorlObject *object, listitem **out);
// Surface mode only: the vertices of the selected surfaces, each once (the
// world's marks are left on them). Other modes print
// "find_vertices_of_selected_surfaces not called in surface mode" and give
// NULL.
listitem *find_vertices_of_selected_surfaces();
// Clears every mark of the world, marks the corners' vertices and returns
// every surface of the world using a marked vertex.
listitem *find_surfaces_of_svertexlist(listitem *corners);

// ===========================================================================
// file_names.cpp: file-name and heap-string utilities
// ===========================================================================

// "/" and "\" both separate directories. Functions writing to out need it
// large enough: the length of the result plus one.
extern "C" {
// 1 for "/..." and for a drive letter ("c:\...", "c:/..."), else 0.
int vorl_filename_has_abs_path(const char *name);
// 1 when name begins with "..", "./" or ".\" or holds a separator, else 0.
int vorl_filename_has_relative_path(const char *name);
// out = dir, "/" unless dir ends in a separator, file; an empty or NULL dir
// gives file. out may be file itself. Results: out.
char *vorl_filename_concat_path_file(const char *dir, const char *file, char *out);
// out = the part after the last separator (all of path without one).
char *vorl_filename_get_file(const char *path, char *out);
// out = the part before the last separator; without one, the working
// directory (out must then hold 256 bytes; "" when it is longer).
char *vorl_filename_get_path(const char *path, char *out);
// Points into path after its last "\" when it has one, else after its last
// "/", else at path.
const char *vorl_basename(const char *path);
// Points at the last "." of name (the suffix with its dot); NULL when there
// is none or name is one character long.
const char *string_get_suffix(const char *name);
// 1 when stat succeeds, else 0.
int vorl_file_exists(const char *path);
// The size stat gives, 0 when it fails.
long long vorl_get_filesize(const char *path);
// Every "/" becomes "\", in place. Results: text.
char *vorl_backslash_string(char *text);
// *text (myalloc, may be NULL) becomes a new string: *text followed by
// tail; the old one is freed. Results: the new string; NULL (and *text
// unchanged) when memory runs out.
char *string_append_string(char **text, const char *tail);
// Frees *text and stores a copy of value (NULL for NULL).
void string_set_value(char **text, const char *value);
}

// ===========================================================================
// primitives.cpp: primitive shapes
// ===========================================================================

// Each builder either makes a new ordinary object (the caller's, not in the
// scene) or adds a shape to the object it is given and returns that object;
// none touches the world, the selection or the undo stack. NULL when memory
// runs out or for a NULL object. "code" is a view's projection code: 0 front
// and 3 back draw in the XY plane (depth z), 1 left and 4 right in ZY (first
// in-plane axis z, depth x), 2 top and 5 bottom in XZ (depth y); any other
// code leaves every vertex of a plane shape at the origin. Segment counts
// below 3 (sphere, cylinder, disk) and mesh cell counts below 1 are taken as
// 3 and 1 without a word, except where a builder below says otherwise.

// The model axes (0 x, 1 y, 2 z) of a plane code: the two in the plane, in
// the order the shapes lay them out, and the depth axis.
struct PlaneAxes {
    int first = 0;
    int second = 1;
    int depth = 2;
};
// Results: false for a code that names no plane (the perspective view and
// anything else outside 0-5); shapes drawn there keep every vertex at the
// origin.
bool plane_axes(int code, PlaneAxes *axes);

// Adds a box of the sizes centred on the origin: eight vertices appended
// and six quads prepended (so listed last made first), normals forced.
VorlObject *object_add_cube_view(VorlObject *object, float x, float y, float z);
// The same behind ends the caller keeps for the object (see ObjectEnds), as
// the model reader does for many shape lines of one object; so too the
// sphere and the disk below.
VorlObject *object_add_cube_view(ObjectEnds &ends, float x, float y, float z);
// A new object "box": a unit box around the origin.
VorlObject *create_regular_cube();
// create_regular_cube moved by translate_object to centre (NULL: stays).
VorlObject *create_regular_cube_at(point3_t *centre);
// A new object "box" of one-sided quads filling the box of the two corners
// (any code), its loc their middle.
VorlObject *add_cube(int code, point3_t *p, point3_t *q);
// A new object "block": the unit box around the origin with its faces
// divided into prefs.blockx x blocky x blockz quads (each at least 1) over
// shared vertices.
VorlObject *create_regular_block();

// A new object "sphere": an ellipsoid of prefs.num_surface_div rings and
// meridians (one vertex at each pole), one-sided quads in the bands (two
// triangles each with prefs.sphere_triangles) and triangle caps; crease 45,
// normals forced, loc the centre.
VorlObject *add_sphere_size_centre(point3_t radii, point3_t centre);
// add_sphere_size_centre with radii 0.5 around the origin / centre.
VorlObject *create_regular_sphere();
VorlObject *create_regular_sphere_at(point3_t *centre);
// The ellipsoid filling the box of the two corners (the code is not used).
// Results: NULL after the dialog "Please set sphere segments to 3 or above"
// when prefs.num_surface_div is below 3.
VorlObject *add_sphere(int code, point3_t *p, point3_t *q);
// Adds a sphere of the radius around the origin (vertices appended,
// surfaces prepended); normals forced, nothing else of the object changed.
VorlObject *object_add_sphere_view(VorlObject *object, float radius);
VorlObject *object_add_sphere_view(ObjectEnds &ends, float radius);

// Adds a cylinder of prefs.cylinder_segments sides along the code's depth
// axis, centred on the origin, with a triangle fan on each end whose flag is
// set. The side quads are one-sided only when both ends are closed.
// Normals forced.
VorlObject *object_add_cylinder_view(VorlObject *object, int code, float radius, float length,
                                     int cap_a, int cap_b);
// A new object "cylinder": radius 0.5, length 1, both ends closed when
// prefs.cylinder_has_ends is on.
VorlObject *new_cylinder(int code);

// Adds a flat elliptic disk around the origin in the code's plane: count
// rim vertices and the centre, appended, and a triangle from each rim edge
// to the centre, appended. The triangles use the vertices made here, so the
// object may already hold others.
VorlObject *object_add_disk_view(VorlObject *object, int code, float r1, float r2, int count);
VorlObject *object_add_disk_view(ObjectEnds &ends, int code, float r1, float r2, int count);
// A new object "disk" of radius 0.5 and prefs.disk_segments rim vertices,
// texture-mapped for the code, normals forced.
VorlObject *create_regular_disk(int code);
// As create_regular_disk with radii half the box's extents in the plane.
// Side effects: a disk_segments below 3 prints "3 is the minimum segments"
// (no line end) and 3 is used.
VorlObject *add_disk(int code, point3_t *p, point3_t *q);

// A new object "ellipse": one closed line (not a polygon) through count
// points in angle order (none for count 0 or less; at most
// kMaxSurfaceCorners), texture-mapped, normals forced.
VorlObject *new_circle(int code, float r1, float r2, int count);
// new_circle with radii 0.5 and prefs.ellipse_segments points.
VorlObject *create_regular_elipse(int code);
// new_circle with radii half the box's extents in the plane. Side effects:
// an ellipse_segments below 3 prints "3 is the minimum. Making a 3 sided
// shape" and 3 is used.
VorlObject *add_circle(int code, point3_t *p, point3_t *q);
// A new object "arc": one open line around the origin from the smaller to
// the larger angle (degrees; equal angles give the full circle), in
// segments per full circle rounded, at least 2 and below kMaxSurfaceCorners;
// no texture coordinates, no normals.
VorlObject *new_arc(int code, float radius, float start, float end, int segments);

// Shapes from a first corner to a second (not sorted: the shape runs from p
// to q; two equal corners become a unit square around them in the plane).
// Each new object's loc is the corners' middle.
// A new object "rect": one quad, normals forced, texture-mapped.
// Side effects: trace lines under -debug.
VorlObject *add_rect(int code, point3_t *p, point3_t *q);
// A new object "grid" of open lines (two vertices each): the preferences
// grid_object_x + 1 across the first axis and grid_object_y + 1 across the
// second (each count at least 1).
VorlObject *add_grid(int code, point3_t *p, point3_t *q);
// A new object "mesh" of prefs.meshx x meshy cells, quads (two triangles
// with prefs.mesh_triangles) chequered with palette entries 0 and 1;
// texture-mapped, smooth, crease 180, normals forced.
VorlObject *add_mesh(int code, point3_t *p, point3_t *q);
// add_rect / add_grid / add_mesh over (-0.5, -0.5, -0.5) to (0.5, 0.5, 0.5).
VorlObject *create_regular_rect(int code);
VorlObject *create_regular_grid(int code);
VorlObject *create_regular_mesh(int code);

// A new unnamed object: the icosahedron of circumradius 1 (12 vertices, 20
// triangles facing out), texture-mapped for code 0, normals forced.
VorlObject *create_ico();

// out = the component-wise minimum / maximum of a and b.
void calc_min_point(point3_t *a, point3_t *b, point3_t *out);
void calc_max_point(point3_t *a, point3_t *b, point3_t *out);
// The corners of a unit shape around centre: centre -/+ h, h being
// (0.5, 0.5, 0.5) when flag is nonzero, else the same with the code's depth
// component 0. Results: flag when nonzero, else 1 << code; a code outside
// 0-5 with flag 0 keeps the full h and gives 0.
int make_regular_shape(int code, point3_t *min, point3_t *max, point3_t *centre, int flag);

// ===========================================================================
// texture_mapping.cpp: automatic texture mapping
// ===========================================================================

// The functions below only write the u and v of corners: they make no undo
// record (record the old coordinates first) and do not redraw. A mapping
// code is a view projection code: 0 front, 1 left, 2 top, 3 back, 4 right,
// 5 bottom map along the view's depth axis; 6 (perspective) maps
// spherically where that is offered. A normalised coordinate is the
// position's offset from the box minimum over the box extent on that axis,
// 0 where the offset or the extent is 0.

// Planar map of every corner of the object's surfaces over the object's
// own box (the extent of find_object_size, which counts its descendants
// too, from the minimum of its own vertices), seen from the view of code: 0 (x, y), 1 (z, y), 2 (x, 1 - z),
// 3 (1 - x, y), 4 (1 - z, y), 5 (1 - x, 1 - z), so every view sees the
// texture unmirrored; any other code, 6 included, puts every corner at
// (0, 0). Then each child the same way over its own box, recursively.
// Side effects: the trace line "calc_texture_coors" for each object.
void calc_texture_coors(VorlObject *object, int code);
// Planar map of the surfaces over the box from min to max, each normalised
// coordinate multiplied by the matching component of scale, without the
// mirroring of calc_texture_coors: codes 0 and 3 (x, y), 1 and 4 (z, y),
// 2 and 5 (x, 1 - z). Code 6 is map_spherical about the box's centre with
// the pole along y (scale unused); any other code puts every corner at
// (0, 0). Side effects: the trace line "surfaces_calc_texture_coors_bound".
void surfaces_calc_texture_coors_bound(listitem *surfaces, int code, const point3_t *min,
                                       const point3_t *max, const point3_t *scale);
// surfaces_calc_texture_coors_bound over the current selection's box with
// scale (1, 1, 1).
void surfaces_calc_texture_coors(listitem *surfaces, int code);
// Spherical map about centre, the pole on axis 0 (x), 1 (y) or 2 (z; u is
// then mirrored and v runs from -1 to 0); any other axis counts as 1. v
// follows the angle from the pole, u the turn about it; each surface then
// gets the seam fix (FixUVWrap) and, in a second pass, the pole fix
// (sphere_fix_polar_mapping).
void map_spherical(listitem *surfaces, int axis, const point3_t *centre);
// The seam fix of one surface: when two of its corners lie 0.5 or more
// apart in u, every u below 0.5 gets 1 added, and then all are lowered by 1
// when the larger share of the surface lies beyond u = 1. A polygon across
// the u = 0/1 seam so gets contiguous coordinates. No corners: nothing.
void FixUVWrap(Surface *surface);
// The pole fix of map_spherical: a corner whose vertex lies on the pole
// axis through centre (within 5e-6 on both other axes) takes the middle of
// the u range of the surface's other corners (it stays when there is none);
// then the surface's u are all lowered by 1 when the larger share lies
// beyond u = 1.
void sphere_fix_polar_mapping(listitem *surfaces, int axis, const point3_t *centre);
// The heading of (x, y) in radians: 0 for (0, 0); pi/2 for y = 0 and x < 0,
// -pi/2 for y = 0 and x > 0; else pi - atan(x / y) for y < 0, -atan(x / y)
// for y > 0. z is unused.
float xyztoh(float x, float y, float z);
// The heading of (x, z) by the rule of xyztoh, and the pitch
// atan(y / |(x, z)|) (+-pi/2 by the sign of y when x and z are 0; 0 for the
// zero vector), both in radians.
void xyztohp(float x, float y, float z, float *heading, float *pitch);
// The polar angle of (x, y), counter-clockwise from the positive x axis, as
// a fraction of a full turn in [0, 1). z is unused.
// Side effects: prints "at %f %fdegs" with the angle in radians and degrees.
float xyztoangle(float x, float y, float z);

// ===========================================================================
// triangulate.cpp: triangulation and convexity
// ===========================================================================

// Triangulates a surface with the GLU tessellator (no GL context needed).
// Results: a new list of new triangles, the caller's with their surfaces;
// each copies the source's properties and holds copies of its corners. NULL
// for 2 or fewer corners, and when the tessellator fails or emits nothing;
// a 4-corner surface it fails on is split into (0, 1, 2) and (0, 2, 3)
// instead. Side effects: sets the source's triangulation-failed bit when
// the tessellator failed or emitted nothing, clears it otherwise. Not
// re-entrant.
listitem *surface_get_triangulations(Surface *surface);
// Replaces a surface of more than 3 corners of the object by its
// triangulation: the triangles are prepended to the object, the surface is
// unlinked and freed. Results: the list of triangles (the list the caller's,
// the triangles the object's); NULL, changing nothing, for 3 or fewer
// corners, a surface the object does not hold, or a failed triangulation.
listitem *surface_triangulate(VorlObject *object, Surface *surface);
// 1 for a convex polygon (seen along the dominant axis of its stored normal),
// 0 otherwise and for fewer than 3 corners. Side effects: a trace line
// naming the class.
int surface_is_convex(Surface *surface);

// ===========================================================================
// object_transform.cpp: moving and scaling an object with its descendants
// ===========================================================================

// The object's virtual translate (its descendants move with it).
void translate_object(VorlObject *object, point3_t *v);
void translate_objectlist(listitem *objects, point3_t *v);
// Moves the object (and descendants) so that its loc is the origin / p.
void translate_object_zero(VorlObject *object);
void translate_object_abs(VorlObject *object, point3_t *p);
// Multiplies per axis the object's loc, its scale point and its vertex
// positions, and the same for all its descendants (no dirty marks).
void object_scale(VorlObject *object, float sx, float sy, float sz);
