// vertex.h: vertices and surface corners
#pragma once

#include "model/plugin_api.h"
#include "model/vorl_array.h"

#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>
#include <cstddef>
#include <cstdint>

class VorlObject;

struct vertex_weight_t {
    Vertex *vertex;
    float weight;
};

// The fields few vertices use, kept out of the vertex record so that the
// vertices of a large mesh stay small.
struct VertexRareFields {
    // A drag preview shows the vertex at position + offset. Written only
    // through VertexRare::set_offset, which keeps its mark true.
    point3_t offset = {0, 0, 0};
    int joint = 0;
    // Counts every vertex of a selection; 16 bits would wrap in large ones.
    int selection_order = 0;
    VorlArray<vertex_weight_t> weights;
};

// A vertex's rare fields: none until one is given a value other than its
// first, freed as soon as all are back to their first values, and with the
// vertex. Copying a vertex copies them, the weights into storage of the
// copy's own (vertex_rare.cpp).
//
// The offset is written only through set_offset, which marks in the
// pointer's low bit whether it is other than +0: the vertices of a refined
// copy all have fields (their weights), and a pass over a million of them
// then reads no fields for an offset.
class VertexRare {
public:
    VertexRare() = default;
    VertexRare(const VertexRare &other);
    VertexRare &operator=(const VertexRare &other);
    ~VertexRare() { release(); }
    const VertexRareFields *get() const { return fields(); }
    VertexRareFields *get() { return fields(); }
    // The fields, made on first use. Results: NULL when memory runs out.
    VertexRareFields *get_or_make();
    // The offset, +0 without fields or mark.
    point3_t offset() const
    {
        return (bits_ & kOffsetSet) ? fields()->offset : point3_t{0, 0, 0};
    }
    // Writes the offset into the fields there are (nothing without them).
    void set_offset(const point3_t &offset);
    // Frees the fields once all hold their first values.
    void drop_if_plain();
    void release();

private:
    static constexpr uintptr_t kOffsetSet = 1;
    VertexRareFields *fields() const
    {
        return reinterpret_cast<VertexRareFields *>(bits_ & ~kOffsetSet);
    }
    uintptr_t bits_ = 0; // the fields' address, kOffsetSet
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
    // Scratch of HiddenVertices (hidden_vertices.cpp): set only while it
    // looks for the vertices that only hidden surfaces use, clear at all
    // other times (so copies of a vertex start with them clear).
    unsigned char on_shown_surface : 1;
    unsigned char on_hidden_surface : 1;
    VorlObject *owner;
    // One word read as a number or a pointer by whoever is using it: writer
    // numbering, clone mapping, normal calculation, subdivision copies.
    union {
        intptr_t index;
        void *index_ptr;
    };
    void *subdivision_data;
    Vertex *proxy;
    VertexRare rare;
};

// The rare fields read and written; reading never makes them. Writing a
// value other than the first when memory runs out is lost.
inline point3_t vertex_offset(const Vertex *vertex)
{
    return vertex->rare.offset();
}
// Whether an offset moves nothing at all: its bits are those of +0 (a -0
// offset still turns a -0 coordinate into -0 rather than +0).
inline bool offset_is_none(const point3_t &offset)
{
    uint32_t bits[3];
    memcpy(bits, &offset, sizeof bits);
    return (bits[0] | bits[1] | bits[2]) == 0;
}
void vertex_make_offset(Vertex *vertex, const point3_t &offset);
// Inline: a drag sets the offset of every vertex of an object at each step.
inline void vertex_set_offset(Vertex *vertex, const point3_t &offset)
{
    if (vertex->rare.get()) {
        vertex->rare.set_offset(offset);
        if (offset_is_none(offset))
            vertex->rare.drop_if_plain();
    } else if (!offset_is_none(offset)) {
        vertex_make_offset(vertex, offset);
    }
}
inline int vertex_selection_order(const Vertex *vertex)
{
    const VertexRareFields *rare = vertex->rare.get();
    return rare ? rare->selection_order : 0;
}
void vertex_set_selection_order(Vertex *vertex, int order);
// The weights of a subdivided copy's vertex on the vertices it follows.
const VorlArray<vertex_weight_t> &vertex_weights(const Vertex *vertex);
// The weights to add to. Results: NULL when memory runs out.
VorlArray<vertex_weight_t> *vertex_weights_to_change(Vertex *vertex);
void vertex_release_weights(Vertex *vertex);

// new_vertex_set is in vorl_plugin.h. Vertices are made in record_new
// storage and freed with vertex_free; a new vertex is at the origin (or the
// given point) with only the boundary and dirty flags set and no owner.
// Results: NULL when memory runs out.
Vertex *new_vertex();
// A new vertex at the same position; every other field starts fresh.
Vertex *vertex_clone(Vertex *vertex);
// Frees the rare fields and the vertex (not the subdivision data); NULL is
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
int vorl_vertex_get_joint(const Vertex *vertex);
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
