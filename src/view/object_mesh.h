// object_mesh.h: an object's drawing as arrays and batches, ready for GL
// vertex buffers (object_mesh.cpp), and the display positions it is taken at.
#pragma once

#include "model/matrix.h"
#include "model/object_class.h"
#include "model/page_blocks.h"
#include "model/vertex.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

// Where the vertices of one object are drawn: vertex_display_position's
// rule with the decisions that hold for the whole object (animated or not,
// drag offsets shown or not, which flag says a vertex is dragged) taken
// once, not per vertex.
class DisplayPositions {
public:
    explicit DisplayPositions(const VorlObject *owner);
    point3_t of(const Vertex *vertex) const
    {
        if (offsets_ && (surface_mode_ ? vertex->marked : vertex->selected)) {
            const point3_t offset = vertex_offset(vertex);
            return {vertex->position.x + offset.x, vertex->position.y + offset.y,
                    vertex->position.z + offset.z};
        }
        if (vertex->owner != owner_)
            return DisplayPositions(vertex->owner).of(vertex);
        return animated_ ? animate(vertex->position) : vertex->position;
    }
    // Whether of() works a position out (the owner animated or dragged
    // vertices shown at their offsets), rather than read a vertex's own
    // (or its owner's rule).
    bool moves() const { return animated_ || offsets_; }

private:
    point3_t animate(point3_t p) const;

    const VorlObject *owner_;
    bool animated_;     // the owner's transform moved since its rest transform
    bool offsets_;      // a preview shows dragged vertices at their offsets
    bool surface_mode_; // ... and the marked flag says which (else selected)
};

// Whether a drag preview now shows vertices at position + offset.
bool drag_offsets_shown();

// An array of a mesh: a large one has pages of its own (page_blocks.h),
// which GL can draw from in place.
template <typename T> using MeshArray = std::vector<T, PageBlockAllocator<T>>;

// One entry of the mesh's vertex array: a display position and a normal.
struct MeshVertex {
    float position[3];
    float normal[3];
};

// A run of primitives drawn with one GL call and one set of state.
struct MeshBatch {
    enum Kind : uint8_t {
        Triangles,   // indices [first, first + count) as GL_TRIANGLES
        LineStrips,  // draws [first, first + count) of the strip lists, GL_LINE_STRIP each
        LineLoops,   // the same as GL_LINE_LOOP
        Points,      // the same as GL_POINTS (a polygon of one corner)
        EdgeLines,   // indices [first, first + count) as GL_LINES
        // Filled triangles' indices [first, first + count) drawn as the
        // GL_LINES a b, b c, c a of each (indices made as they are drawn).
        TriangleEdges,
        PolygonFans, // vertices [first, first + count): fan triangles with edge flags
        Failed,      // draws [first, first + count): a red outline where tessellation failed
    };
    // The flat colour of a line batch of the filled drawing.
    enum Colour : uint8_t {
        LineColour, // material diffuse or the line colours, as line surfaces are drawn
        Cyan,       // a polygon of one or two corners
    };
    Kind kind;
    Colour colour;
    bool twosided;
    int material;
    uint32_t first;
    uint32_t count;
};

// What ObjectMesh was built from besides the object's geometry: the
// mesh holds as long as none of it changed.
struct MeshKey {
    unsigned long long changes = 0; // VorlObject::change_count
    bool proxy = false;             // drawn as a subdivided copy
    bool triangulate_quads = false; // quadrilaterals go through the tessellator
    bool offsets = false;           // dragged vertices shown at their offsets...
    bool surface_mode = false;      // ... chosen by the marked flag
    bool textured = false;          // texture coordinates were taken
    float repeat_u = 1, repeat_v = 1, offset_u = 0, offset_v = 0;
    Matrix transform, rest_transform;

    // The key an object has now.
    static MeshKey of(const VorlObject *object, bool proxy);
    bool operator==(const MeshKey &other) const;
};

// A quadrilateral of the filled drawing split into two triangles by the
// mesh itself (not by the tessellator): the diagonal depends on where its
// corners are, and is decided again when they move (resplit_quads).
struct MeshQuad {
    uint32_t first;      // its six filled indices in the index array
    uint32_t entries[4]; // its corners' entries, in the surface's order
    bool on_02;          // split on the diagonal 0-2 (else on 1-3)
};

// An object drawn as GL draws it from buffers: its filled surfaces, its
// wireframe and its vertices as batches over one vertex array and one
// index array, in the order and with the state changes of the drawing
// from the surface lists, so that both give the same picture.
//
// The vertex array holds one entry per distinct (vertex, normal, texture
// coordinates) of the polygons and one per vertex used by none, which the
// indices name; and, drawn as ranges, the corners of line surfaces, short
// polygons and failed outlines, and the fan triangles of the wireframe of
// one-sided polygons of four corners or more (with edge flags that leave
// the inner edges out, as GL draws a polygon as lines). The indices are
// the wireframe's, then the filled triangles', then the vertices' points.
struct ObjectMesh {
    MeshArray<MeshVertex> vertices;
    MeshArray<float> texcoords;          // 2 per vertex when the key is textured
    MeshArray<unsigned char> edge_flags; // 1 per vertex, 0 on inner fan edges
    MeshArray<uint32_t> indices;         // wireframe, triangles, then the vertices' points
    // Line strips and loops: the first vertex and count of each, for
    // glMultiDrawArrays.
    std::vector<GLint> strip_first;
    std::vector<GLsizei> strip_count;

    // The vertex each entry stands at, by its place in the object's vertex
    // list, as the step from the entry before's (the first from 0), each
    // step in 7-bit groups, low first, the high bit set on all but the last
    // of them, of its sign in the low bit and its size above: neighbouring
    // entries are mostly at nearby vertices, a byte or two each instead of
    // four. Kept while positions_follow_vertices. Its room is the entries'
    // bound, as the vertices' is: it is never copied as it grows.
    MeshArray<uint8_t> entry_vertex;
    // Every entry is at one of the object's own vertices and no triangle
    // depends on where they are but the quads' (nothing went through the
    // tessellator): after a change of positions alone, write_positions and
    // resplit_quads give what a new build would.
    bool positions_follow_vertices = true;
    // The quads split by the mesh, in the order of their surfaces.
    MeshArray<MeshQuad> quads;

    std::vector<MeshBatch> filled;    // render_object_surfaces, filled
    std::vector<MeshBatch> wireframe; // render_object_wireframe
    MeshBatch points = {};            // render_object_vertices_all: indices as GL_POINTS

    // GL state the surface-by-surface drawing leaves behind.
    bool filled_ends_culled = false;   // culling as the last filled polygon set it
    bool filled_sets_culling = false;  // some filled polygon set culling
    bool wireframe_ends_culled = false;
    bool wireframe_sets_culling = false;
    point3_t filled_end_normal = {0, 0, 0};
    bool filled_sets_normal = false;
    // The last filled polygon is a smooth quad of quads (the last one): the
    // normal it leaves set is that of its corner 2, or split on 0-2, of its
    // corner 3.
    bool filled_ends_on_quad = false;
    point3_t end_quad_normals[2] = {{0, 0, 0}, {0, 0, 0}};
    int wireframe_end_material = -1; // the last surface's material (-1: none)

    // Some wireframe batches draw from the filled triangles' indices, which
    // must then stay readable where the mesh is drawn.
    bool outlines_read_indices = false;

    // Builds the mesh of object under key. apply_flags: set each drawn
    // polygon's triangulation_failed as filled drawing does. shared_edges:
    // a large mesh's two-sided triangles shown filled may have their
    // outlines drawn from their filled triangles' indices (TriangleEdges),
    // as many indices fewer as 6 a triangle.
    void build(VorlObject *object, const MeshKey &key, bool apply_flags,
               bool shared_edges = false);
    // The entries' display positions now, 3 floats each, stride bytes apart
    // from first; the object's vertex list must be the one built from.
    void write_positions(const VorlObject *object, float *first, size_t stride) const;
    // Decides each quad's diagonal again at its corners' display positions
    // now, as a build would; a quad that changes it has its six indices
    // rewritten in indices (the index array, when still readable: NULL
    // when only GL holds it), and the end normal follows the last quad.
    // The object's vertex list must be the one built from. Results: the
    // number of quads whose diagonal changed.
    size_t resplit_quads(const VorlObject *object, uint32_t *indices);
    // Every quad's six indices as split now, into the index array at
    // indices (a GL copy of it that resplit_quads could not reach).
    void write_quad_indices(uint32_t *indices) const;
};

// Whether the quadrilateral p0 p1 p2 p3 is drawn as the triangles 1 2 0
// and 0 2 3 (the strip 1, 2, 0, 3): its diagonal 1-3, on which the strip 0, 1, 3, 2 splits it,
// lies outside it (a corner at 0 or at 2 points inwards, as in an
// arrowhead). Else, and for a degenerate one, the strip's triangles.
bool quad_splits_on_02(const float p0[3], const float p1[3], const float p2[3],
                       const float p3[3]);
