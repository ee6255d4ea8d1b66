// object_mesh.cpp: an object's surfaces, wireframe and vertices as arrays and batches for GL buffers.
#include "view/object_mesh.h"
#include "model/bounds.h"
#include "model/corner_triangles.h"
#include "model/hidden_vertices.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"

#include "view/view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kNone = UINT32_MAX;
// The bytes of the longest step in entry_vertex: 33 bits, sign and size.
constexpr size_t kMostStepBytes = 5;
// The texture coordinates of entries drawn untextured (lines, points).
constexpr float kNoUv[2] = {0, 0};

const svertex_t *corner_of(const listitem *link)
{
    return static_cast<const svertex_t *>(link->data);
}

int corner_count_of(const Surface *surface)
{
    int n = 0;
    for (const listitem *l = surface->corners; l; l = l->next)
        n++;
    return n;
}

// The room reserved for a mesh's arrays and not used: the last huge page
// each touched is given back but for its used part.
template <typename T> void release_room(MeshArray<T> &array)
{
    release_unused_pages(array.data(), array.capacity() * sizeof(T), array.size() * sizeof(T));
}

// entry_vertex's steps (see object_mesh.h): the step from previous to
// number appended, and the number after previous read at step, which then
// points past it.
void append_step(MeshArray<uint8_t> &steps, uint32_t previous, uint32_t number)
{
    const int64_t step = (int64_t)number - (int64_t)previous;
    uint64_t code = step < 0 ? ((uint64_t)-step << 1) | 1 : (uint64_t)step << 1;
    for (; code >= 0x80; code >>= 7)
        steps.push_back((uint8_t)(code | 0x80));
    steps.push_back((uint8_t)code);
}

uint32_t read_step(const uint8_t *&step, uint32_t previous)
{
    uint64_t code = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = *step++;
        code |= (uint64_t)(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            break;
    }
    const uint32_t size = (uint32_t)(code >> 1);
    return code & 1 ? previous - size : previous + size;
}

// Calls visit(vertex number) for each entry of entry_vertex in turn.
template <typename Visit> void for_each_entry_vertex(const MeshArray<uint8_t> &steps, Visit visit)
{
    uint32_t number = 0;
    for (const uint8_t *step = steps.data(), *end = step + steps.size(); step < end;) {
        number = read_step(step, number);
        visit(number);
    }
}

std::vector<const Vertex *> vertices_in_order(const VorlObject *object)
{
    std::vector<const Vertex *> numbered;
    for (const listitem *l = object->vertexlist; l; l = l->next)
        numbered.push_back(static_cast<const Vertex *>(l->data));
    return numbered;
}

// A quadrilateral's two triangles over its corners' entries e: the strip
// 0, 1, 3, 2, or split on 0-2 the strip 1, 2, 0, 3 (the second triangle of
// each as GL takes it from the strip).
void put_quad_triangles(const uint32_t e[4], bool on_02, uint32_t *out)
{
    const uint32_t triangles[2][6] = {{e[0], e[1], e[3], e[3], e[1], e[2]},
                                      {e[1], e[2], e[0], e[0], e[2], e[3]}};
    memcpy(out, triangles[on_02], sizeof triangles[0]);
}

bool same_bits(const float *a, const float *b, size_t count)
{
    return memcmp(a, b, count * sizeof(float)) == 0;
}

bool finite_point(const point3_t &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Whether the outline of a surface can be drawn from the indices of its
// filled triangle: a two-sided triangle that filled drawing shows.
bool outline_in_filled(const Surface *surface, int corners)
{
    return surface->type == SURFACE_POLYGON && corners == 3 && surface->twosided &&
           !surface->hidden;
}

// The indices of a surface's wireframe: a two-sided polygon's edges as
// lines, a one-sided triangle as itself (one-sided polygons of more corners
// are drawn from fans of their own entries).
size_t outline_indices(const Surface *surface, int corners)
{
    if (surface->type == SURFACE_LINE || surface->type == SURFACE_CLOSEDLINE || corners < 3)
        return 0;
    if (surface->twosided)
        return 2 * (size_t)corners;
    return corners == 3 ? 3 : 0;
}

// What GLU's tessellator hands back for one polygon, as triangles of the
// entries its corners were fed with.
struct TessCapture {
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> primitive; // the entries of the primitive being emitted
    GLenum type = GL_TRIANGLES;
    bool failed = false;
    uint32_t last = kNone; // the entry of the last corner emitted

    // The primitive's triangles, each in the order GL takes it from a
    // fan or a strip, so that it faces the same way.
    void end_primitive()
    {
        const std::vector<uint32_t> &v = primitive;
        for (size_t i = 0; i + 2 < v.size();) {
            if (type == GL_TRIANGLE_FAN)
                triangles.insert(triangles.end(), {v[0], v[i + 1], v[i + 2]});
            else if (type == GL_TRIANGLE_STRIP && i % 2)
                triangles.insert(triangles.end(), {v[i + 1], v[i], v[i + 2]});
            else
                triangles.insert(triangles.end(), {v[i], v[i + 1], v[i + 2]});
            i += type == GL_TRIANGLES ? 3 : 1;
        }
        primitive.clear();
    }
};

void GLAPIENTRY capture_begin(GLenum type, void *data)
{
    static_cast<TessCapture *>(data)->type = type;
}

void GLAPIENTRY capture_vertex(void *vertex, void *data)
{
    TessCapture *capture = static_cast<TessCapture *>(data);
    capture->last = *static_cast<uint32_t *>(vertex);
    capture->primitive.push_back(capture->last);
}

void GLAPIENTRY capture_end(void *data)
{
    static_cast<TessCapture *>(data)->end_primitive();
}

void GLAPIENTRY capture_error(GLenum, void *data)
{
    static_cast<TessCapture *>(data)->failed = true;
}

// A tessellator of its own: triob's callbacks draw.
GLUtesselator *capture_tessellator()
{
    static GLUtesselator *tess = nullptr;
    if (tess)
        return tess;
    tess = gluNewTess();
    if (!tess)
        return nullptr;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(capture_begin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(capture_vertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(capture_end));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(capture_error));
    return tess;
}

// The builder of one mesh: the object's vertices numbered through their
// index words (put back when it is done), each vertex's display position
// taken once, and each corner's entry shared with one of the last entries
// made for its vertex when normal and texture coordinates are the same.
class MeshBuilder {
public:
    MeshBuilder(VorlObject *object, const MeshKey &key, ObjectMesh &mesh, bool shared_edges)
        : object_(object), key_(key), mesh_(mesh), shown_(object), shared_edges_(shared_edges)
    {
        const size_t vertices = (size_t)list_count(object->vertexlist);
        numbered_.reserve(vertices);
        saved_index_.reserve(vertices);
        if (shown_.moves())
            positions_.reserve(vertices);
        for (listitem *l = object->vertexlist; l; l = l->next) {
            Vertex *vertex = static_cast<Vertex *>(l->data);
            saved_index_.push_back(vertex->index);
            vertex->index = (intptr_t)numbered_.size();
            numbered_.push_back(vertex);
            if (shown_.moves())
                positions_.push_back(shown_.of(vertex));
        }
        last_entry_.assign(numbered_.size(), kNone);
    }
    ~MeshBuilder()
    {
        for (size_t i = 0; i < numbered_.size(); i++)
            numbered_[i]->index = saved_index_[i];
    }
    MeshBuilder(const MeshBuilder &) = delete;
    MeshBuilder &operator=(const MeshBuilder &) = delete;

    void build(bool apply_flags);

private:
    // Room for what the usual surfaces make, so that a large mesh is not
    // copied as its arrays grow; decides whether outlines share the filled
    // triangles' indices. Results: the number of the wireframe's indices.
    size_t reserve();
    // The vertex's number, or -1 for a vertex that is not the object's.
    long number_of(const Vertex *vertex) const
    {
        const intptr_t i = vertex->index;
        if (i >= 0 && (size_t)i < numbered_.size() && numbered_[(size_t)i] == vertex)
            return (long)i;
        return -1;
    }
    point3_t position_of(const Vertex *vertex) const
    {
        const long i = number_of(vertex);
        return i >= 0 && !positions_.empty() ? positions_[(size_t)i] : shown_.of(vertex);
    }
    // An entry at the vertex's display position. Every entry of a textured
    // mesh has its two texture floats, whichever drawing it serves: the
    // arrays are read by the same index.
    uint32_t add_vertex(const Vertex *vertex, const point3_t &normal, const float uv[2] = kNoUv)
    {
        const long i = number_of(vertex);
        const point3_t p = position_of(vertex);
        mesh_.vertices.push_back({{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}});
        if (i >= 0)
            add_entry_vertex((uint32_t)i);
        earlier_entry_.push_back(kNone);
        if (i < 0)
            mesh_.positions_follow_vertices = false;
        if (key_.textured)
            mesh_.texcoords.insert(mesh_.texcoords.end(), {uv[0], uv[1]});
        return (uint32_t)(mesh_.vertices.size() - 1);
    }
    // A mesh whose entries are not all at its vertices keeps no
    // entry_vertex.
    void add_entry_vertex(uint32_t number)
    {
        append_step(mesh_.entry_vertex, previous_number_, number);
        previous_number_ = number;
    }
    // The vertex's newest entry, the one before it kept behind it.
    void remember_entry(size_t vertex, uint32_t entry)
    {
        earlier_entry_[entry] = last_entry_[vertex];
        last_entry_[vertex] = entry;
    }
    // The entry of a polygon corner drawn with that normal.
    uint32_t corner_entry(const svertex_t *corner, const point3_t &normal);
    // The entry of a point drawn at the vertex.
    uint32_t point_entry(const Vertex *vertex);
    // A strip-list entry: the corners' positions (closed: the first again).
    uint32_t add_strip(const Surface *surface, bool closed);

    // A line surface's batch over its strip.
    void line_surface(std::vector<MeshBatch> &batches, const Surface *surface, uint32_t strip);
    void filled_surface(const Surface *surface, int corners, uint32_t line_strip,
                        bool apply_flags);
    void filled_polygon(const Surface *surface, int corners, bool apply_flags);
    bool tessellate(const Surface *surface, const std::vector<uint32_t> &entries);
    void wireframe_surface(const Surface *surface, int corners, uint32_t line_strip);
    void add_points();
    void add_batch(std::vector<MeshBatch> &batches, const MeshBatch &batch);

    VorlObject *object_;
    const MeshKey &key_;
    ObjectMesh &mesh_;
    DisplayPositions shown_;
    // Allowed, and then chosen for a mesh in pages of its own: outlines in
    // the filled triangles' indices (ObjectMesh::build).
    bool shared_edges_;
    MeshArray<Vertex *> numbered_;
    MeshArray<intptr_t> saved_index_;
    // The display positions of the numbered vertices, taken once where they
    // are worked out; none where they are the vertices' own.
    MeshArray<point3_t> positions_;
    MeshArray<uint32_t> last_entry_;
    // For each entry, the one made before it for the same vertex by
    // corner_entry or point_entry (kNone: none, or made otherwise).
    MeshArray<uint32_t> earlier_entry_;
    // The vertex of the last entry in entry_vertex.
    uint32_t previous_number_ = 0;
    // The next of the wireframe's indices, which come first in the index
    // array, the room for them made before the filled triangles' follow.
    size_t wire_next_ = 0;
    // Per-polygon scratch, kept from one polygon to the next.
    std::vector<uint32_t> entries_;
    std::vector<const Vertex *> corner_vertices_;
    std::vector<point3_t> corner_positions_;
};

uint32_t MeshBuilder::corner_entry(const svertex_t *corner, const point3_t &normal)
{
    const float uv[2] = {corner->u * key_.repeat_u + key_.offset_u,
                         corner->v * key_.repeat_v + key_.offset_v};
    const long i = number_of(corner->vertex);
    // A few entries back: the corners of a vertex on one plane of a flat
    // shaded mesh are seldom each other's neighbours in the surface list,
    // and a longer search would make a vertex of many corners quadratic.
    constexpr int kSearched = 4;
    uint32_t earlier = i >= 0 ? last_entry_[(size_t)i] : kNone;
    for (int k = 0; k < kSearched && earlier != kNone; k++) {
        if (same_bits(mesh_.vertices[earlier].normal, &normal.x, 3) &&
            (!key_.textured || same_bits(&mesh_.texcoords[2 * (size_t)earlier], uv, 2)))
            return earlier;
        earlier = earlier_entry_[earlier];
    }
    const uint32_t entry = add_vertex(corner->vertex, normal, uv);
    if (i >= 0)
        remember_entry((size_t)i, entry);
    return entry;
}

uint32_t MeshBuilder::point_entry(const Vertex *vertex)
{
    const long i = number_of(vertex);
    if (i >= 0 && last_entry_[(size_t)i] != kNone)
        return last_entry_[(size_t)i];
    const uint32_t entry = add_vertex(vertex, {0, 0, 0});
    if (i >= 0)
        remember_entry((size_t)i, entry);
    return entry;
}

uint32_t MeshBuilder::add_strip(const Surface *surface, bool closed)
{
    const GLint first = (GLint)mesh_.vertices.size();
    for (const listitem *l = surface->corners; l; l = l->next)
        add_vertex(corner_of(l)->vertex, {0, 0, 0});
    if (closed && surface->corners)
        add_vertex(corner_of(surface->corners)->vertex, {0, 0, 0});
    mesh_.strip_first.push_back(first);
    mesh_.strip_count.push_back((GLsizei)(mesh_.vertices.size() - (size_t)first));
    return (uint32_t)(mesh_.strip_first.size() - 1);
}

void MeshBuilder::add_batch(std::vector<MeshBatch> &batches, const MeshBatch &batch)
{
    if (!batches.empty()) {
        MeshBatch &last = batches.back();
        const bool joins = last.kind == batch.kind && last.colour == batch.colour &&
                           last.twosided == batch.twosided && last.material == batch.material &&
                           last.first + last.count == batch.first;
        if (joins && batch.kind != MeshBatch::Failed) {
            last.count += batch.count;
            return;
        }
    }
    batches.push_back(batch);
}

bool MeshBuilder::tessellate(const Surface *surface, const std::vector<uint32_t> &entries)
{
    // GLU keeps pointers to the coordinates until the polygon ends; its
    // tessellator crashes on a NaN or an infinity (a drag offset can
    // overflow a huge position to one): such a polygon fails.
    std::vector<point3_t> &at = corner_positions_;
    at.clear();
    for (const listitem *l = surface->corners; l && at.size() < entries.size(); l = l->next) {
        at.push_back(position_of(corner_of(l)->vertex));
        if (!finite_point(at.back()))
            return false;
    }
    // Its triangles depend on where the corners are.
    mesh_.positions_follow_vertices = false;
    TessCapture capture;
    // An outline that crosses itself the tessellator rejects, after a sweep
    // that grows with the crossings (minutes for a few thousand corners):
    // it is not asked.
    capture.failed = tessellator_sees_crossing(at.data(), at.size());
    GLUtesselator *tess = capture.failed ? nullptr : capture_tessellator();
    if (tess) {
        std::vector<GLdouble> coords(3 * at.size());
        for (size_t k = 0; k < at.size(); k++) {
            coords[3 * k] = at[k].x;
            coords[3 * k + 1] = at[k].y;
            coords[3 * k + 2] = at[k].z;
        }
        gluTessBeginPolygon(tess, &capture);
        gluTessBeginContour(tess);
        for (size_t k = 0; k < entries.size() && !capture.failed; k++)
            gluTessVertex(tess, &coords[3 * k], const_cast<uint32_t *>(&entries[k]));
        // Always ended, even after an error: a polygon left open would make
        // the next one fail with a missing-end error.
        gluTessEndContour(tess);
        gluTessEndPolygon(tess);
    }
    if (!tess || capture.failed) {
        // Filled all the same, cut at its own corners; the caller outlines
        // it in red as one the tessellator could not take.
        std::vector<uint32_t> places;
        corner_triangles(polygon_in_plane(at.data(), at.size()), &places);
        capture.triangles.clear();
        for (uint32_t place : places)
            capture.triangles.push_back(entries[place]);
        capture.last = capture.triangles.empty() ? kNone : capture.triangles.back();
        capture.failed = true;
    }
    const uint32_t first = (uint32_t)mesh_.indices.size();
    mesh_.indices.insert(mesh_.indices.end(), capture.triangles.begin(), capture.triangles.end());
    if (!capture.triangles.empty()) {
        add_batch(mesh_.filled, {MeshBatch::Triangles, MeshBatch::LineColour,
                                 (bool)surface->twosided, surface->material, first,
                                 (uint32_t)capture.triangles.size()});
    }
    if (surface->smooth && capture.last != kNone) {
        const float *n = mesh_.vertices[capture.last].normal;
        mesh_.filled_end_normal = {n[0], n[1], n[2]};
    }
    return !capture.failed;
}

void MeshBuilder::filled_polygon(const Surface *surface, int corners, bool apply_flags)
{
    Surface *writable = const_cast<Surface *>(surface);
    mesh_.filled_sets_culling = true;
    mesh_.filled_ends_culled = !surface->twosided;
    mesh_.filled_sets_normal = true;
    mesh_.filled_ends_on_quad = false;
    if (!surface->smooth)
        mesh_.filled_end_normal = surface->normal;
    std::vector<uint32_t> &entries = entries_;
    entries.clear();
    for (const listitem *l = surface->corners; l; l = l->next) {
        const svertex_t *corner = corner_of(l);
        entries.push_back(corner_entry(corner, surface->smooth ? corner->normal : surface->normal));
    }
    const bool strip = corners == 3 || (corners == 4 && !key_.triangulate_quads);
    if (strip) {
        const uint32_t first = (uint32_t)mesh_.indices.size();
        const uint32_t *e = entries.data();
        // A quadrilateral is split on its diagonal 1-3, or where that lies
        // outside, on 0-2 (quad_splits_on_02); the strip's last corner, 2
        // or 3, gives the normal left set.
        int last_corner = 2;
        if (corners == 3) {
            mesh_.indices.insert(mesh_.indices.end(), {e[0], e[1], e[2]});
        } else {
            MeshQuad quad = {first, {e[0], e[1], e[2], e[3]}, false};
            quad.on_02 = quad_splits_on_02(
                mesh_.vertices[e[0]].position, mesh_.vertices[e[1]].position,
                mesh_.vertices[e[2]].position, mesh_.vertices[e[3]].position);
            mesh_.indices.resize(first + 6);
            put_quad_triangles(e, quad.on_02, &mesh_.indices[first]);
            mesh_.quads.push_back(quad);
            last_corner = quad.on_02 ? 3 : 2;
            if (surface->smooth) {
                mesh_.filled_ends_on_quad = true;
                mesh_.end_quad_normals[0] = corner_of(surface->corners->next->next)->normal;
                mesh_.end_quad_normals[1] = corner_of(surface->corners->next->next->next)->normal;
            }
        }
        add_batch(mesh_.filled, {MeshBatch::Triangles, MeshBatch::LineColour,
                                 (bool)surface->twosided, surface->material, first,
                                 (uint32_t)(mesh_.indices.size() - first)});
        if (surface->smooth) {
            const listitem *last = surface->corners;
            for (int i = 0; i < last_corner; i++)
                last = last->next;
            mesh_.filled_end_normal = corner_of(last)->normal;
        }
        if (apply_flags)
            writable->triangulation_failed = 0;
        return;
    }
    if (tessellate(surface, entries)) {
        if (apply_flags)
            writable->triangulation_failed = 0;
        return;
    }
    if (apply_flags)
        writable->triangulation_failed = 1;
    add_batch(mesh_.filled, {MeshBatch::Failed, MeshBatch::LineColour, (bool)surface->twosided,
                             surface->material, add_strip(surface, true), 1});
}

void MeshBuilder::line_surface(std::vector<MeshBatch> &batches, const Surface *surface,
                               uint32_t strip)
{
    const MeshBatch::Kind kind =
        surface->type == SURFACE_LINE ? MeshBatch::LineStrips : MeshBatch::LineLoops;
    add_batch(batches, {kind, MeshBatch::LineColour, false, surface->material, strip, 1});
}

void MeshBuilder::filled_surface(const Surface *surface, int corners, uint32_t line_strip,
                                 bool apply_flags)
{
    if (!surface->corners || surface->hidden)
        return;
    if (surface->type == SURFACE_LINE || surface->type == SURFACE_CLOSEDLINE) {
        line_surface(mesh_.filled, surface, line_strip);
        return;
    }
    if (corners < 3) {
        const MeshBatch::Kind kind = corners == 2 ? MeshBatch::LineStrips : MeshBatch::Points;
        add_batch(mesh_.filled,
                  {kind, MeshBatch::Cyan, false, 0, add_strip(surface, false), 1});
        return;
    }
    filled_polygon(surface, corners, apply_flags);
}

void MeshBuilder::wireframe_surface(const Surface *surface, int corners, uint32_t line_strip)
{
    mesh_.wireframe_end_material = surface->material;
    if (surface->type == SURFACE_LINE || surface->type == SURFACE_CLOSEDLINE) {
        line_surface(mesh_.wireframe, surface, line_strip);
        return;
    }
    mesh_.wireframe_sets_culling = true;
    mesh_.wireframe_ends_culled = !surface->twosided;
    if (corners < 3)
        return; // a polygon of fewer corners draws nothing
    if (shared_edges_ && outline_in_filled(surface, corners)) {
        // Its filled triangle's, the last three indices made.
        add_batch(mesh_.wireframe,
                  {MeshBatch::TriangleEdges, MeshBatch::LineColour, true, surface->material,
                   (uint32_t)mesh_.indices.size() - 3, 3});
        mesh_.outlines_read_indices = true;
        return;
    }
    const MeshBatch batch = {MeshBatch::EdgeLines, MeshBatch::LineColour, (bool)surface->twosided,
                             surface->material, (uint32_t)wire_next_, 0};
    std::vector<uint32_t> &e = entries_;
    e.clear();
    for (const listitem *l = surface->corners; l; l = l->next)
        e.push_back(point_entry(corner_of(l)->vertex));
    uint32_t *wire = mesh_.indices.data() + wire_next_;
    wire_next_ += outline_indices(surface, corners);
    // GL draws a polygon's lines as the edges of its fan triangles (i + 1,
    // i + 2, 0) that lie on its boundary, in the order 0-1, 1-2, ... n-1-0.
    // Nothing is culled from a two-sided one: the lines themselves.
    if (surface->twosided) {
        for (size_t i = 0; i < e.size(); i++) {
            *wire++ = e[i];
            *wire++ = e[(i + 1) % e.size()];
        }
        add_batch(mesh_.wireframe, {batch.kind, batch.colour, batch.twosided, batch.material,
                                    batch.first, (uint32_t)(2 * e.size())});
        return;
    }
    // A one-sided one goes by its facing: the triangle as a polygon, or the
    // fan with edge flags on the boundary edges.
    if (corners == 3) {
        wire[0] = e[1];
        wire[1] = e[2];
        wire[2] = e[0];
        add_batch(mesh_.wireframe, {MeshBatch::Triangles, batch.colour, false, batch.material,
                                    batch.first, 3});
        return;
    }
    std::vector<const Vertex *> &p = corner_vertices_;
    p.clear();
    for (const listitem *l = surface->corners; l; l = l->next)
        p.push_back(corner_of(l)->vertex);
    const uint32_t first = (uint32_t)mesh_.vertices.size();
    if (mesh_.edge_flags.size() < first)
        mesh_.edge_flags.resize(first, 1);
    for (int i = 0; i + 2 < corners; i++) {
        add_vertex(p[(size_t)i + 1], {0, 0, 0});
        add_vertex(p[(size_t)i + 2], {0, 0, 0});
        add_vertex(p[0], {0, 0, 0});
        mesh_.edge_flags.insert(mesh_.edge_flags.end(),
                                {1, (unsigned char)(i + 3 == corners), (unsigned char)(i == 0)});
    }
    add_batch(mesh_.wireframe, {MeshBatch::PolygonFans, batch.colour, false, batch.material,
                                first, (uint32_t)(mesh_.vertices.size() - first)});
}

void MeshBuilder::add_points()
{
    // A subdivided copy's points stand for the vertices they follow; a
    // vertex that only hidden surfaces use has no point, as they are not
    // drawn.
    HiddenVerticesByOwner hidden;
    for (size_t i = 0; i < numbered_.size(); i++) {
        const Vertex *item = key_.proxy ? numbered_[i]->proxy : numbered_[i];
        if (item && !hidden.holds(item))
            mesh_.indices.push_back(point_entry(numbered_[i]));
    }
}

size_t MeshBuilder::reserve()
{
    // A polygon of n corners: n - 2 triangles filled, n edges of two
    // indices in the wireframe. Each vertex has a point. Entries: one per
    // corner at most, or a strip of n + 1 (a line, a short or a failed
    // polygon), and 3 (n - 2) for a one-sided polygon's wireframe fan. A
    // large array's room is only address space until it is written
    // (page_blocks.h): the bound is reserved, and the arrays never move.
    // One walk over the surfaces serves the bound and the wireframe's count.
    size_t triangles = 0, corners = 0, entries = numbered_.size(), outline = 0, shared = 0;
    size_t quads = 0;
    for (listitem *l = object_->surfacelist; l; l = l->next) {
        const Surface *surface = static_cast<const Surface *>(l->data);
        const int count = corner_count_of(surface);
        const size_t n = (size_t)count;
        corners += n;
        triangles += n > 2 ? n - 2 : 0;
        quads += n == 4 && !key_.triangulate_quads;
        entries += n + 1 + (n > 3 && !surface->twosided ? 3 * (n - 2) : 0);
        const size_t own = outline_indices(surface, count);
        outline += own;
        shared += outline_in_filled(surface, count) ? own : 0;
    }
    mesh_.vertices.reserve(entries);
    mesh_.entry_vertex.reserve(kMostStepBytes * entries);
    earlier_entry_.reserve(entries);
    mesh_.quads.reserve(quads);
    if (key_.textured)
        mesh_.texcoords.reserve(2 * entries);
    mesh_.indices.reserve(3 * triangles + 2 * corners + numbered_.size());
    // Only arrays in pages of their own outlive their copy in GL, where
    // the outlines' indices are read from as they are drawn.
    shared_edges_ = shared_edges_ &&
                    is_page_block(mesh_.vertices.capacity() * sizeof(MeshVertex)) &&
                    is_page_block(mesh_.indices.capacity() * sizeof(uint32_t));
    return shared_edges_ ? outline - shared : outline;
}

void MeshBuilder::build(bool apply_flags)
{
    // The wireframe's indices first: their number is known before any is
    // made, the filled triangles' is not.
    mesh_.indices.resize(reserve());
    for (listitem *l = object_->surfacelist; l; l = l->next) {
        const Surface *surface = static_cast<const Surface *>(l->data);
        const int corners = corner_count_of(surface);
        // A line surface's strip serves both drawings.
        const bool line = surface->type == SURFACE_LINE || surface->type == SURFACE_CLOSEDLINE;
        const uint32_t line_strip = line ? add_strip(surface, false) : 0;
        filled_surface(surface, corners, line_strip, apply_flags);
        wireframe_surface(surface, corners, line_strip);
    }
    const uint32_t points = (uint32_t)mesh_.indices.size();
    add_points();
    mesh_.points = {MeshBatch::Points, MeshBatch::LineColour, false, 0, points,
                    (uint32_t)(mesh_.indices.size() - points)};
    if (!mesh_.edge_flags.empty())
        mesh_.edge_flags.resize(mesh_.vertices.size(), 1);
    // GL and corner_entry read an entry's texture coordinates by its index:
    // arrays out of step would be read past their end.
    if (key_.textured && mesh_.texcoords.size() != 2 * mesh_.vertices.size()) {
        fprintf(stderr, "object mesh: %zu texture floats for %zu vertices\n",
                mesh_.texcoords.size(), mesh_.vertices.size());
        abort();
    }
}

} // namespace

bool quad_splits_on_02(const float p0[3], const float p1[3], const float p2[3],
                       const float p3[3])
{
    auto cross = [](const double *u, const double *v, double *out) {
        out[0] = u[1] * v[2] - u[2] * v[1];
        out[1] = u[2] * v[0] - u[0] * v[2];
        out[2] = u[0] * v[1] - u[1] * v[0];
    };
    auto dot = [](const double *u, const double *v) {
        return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    };
    double diagonal02[3], diagonal13[3], to0[3], to2[3];
    for (int k = 0; k < 3; k++) {
        diagonal02[k] = (double)p2[k] - p0[k];
        diagonal13[k] = (double)p3[k] - p1[k];
        to0[k] = (double)p0[k] - p1[k];
        to2[k] = (double)p2[k] - p1[k];
    }
    // The cross product of the diagonals is twice the quadrilateral's
    // vector area, whichever corner points inwards: its plane and facing.
    double normal[3], side0[3], side2[3];
    cross(diagonal02, diagonal13, normal);
    cross(diagonal13, to0, side0);
    cross(diagonal13, to2, side2);
    // Corners 0 and 2 on the same side of the line 1-3: that diagonal is
    // outside.
    return dot(normal, side0) * dot(normal, side2) > 0;
}

DisplayPositions::DisplayPositions(const VorlObject *owner)
    : owner_(owner), animated_(false), offsets_(drag_offsets_shown()),
      surface_mode_(selectmode == kSelectSurface)
{
    // Equal transforms leave the points alone; the round trip through them
    // would cost precision for nothing.
    animated_ = owner && memcmp(owner->transform.m, owner->rest_transform.m,
                                sizeof owner->transform.m) != 0;
}

point3_t DisplayPositions::animate(point3_t p) const
{
    const float *rest = owner_->rest_transform.m;
    const float *now = owner_->transform.m;
    const float d[3] = {p.x - rest[12], p.y - rest[13], p.z - rest[14]};
    // Column-major: element (row i, column j) is m[j * 4 + i]. The rest
    // rotation is undone by its transpose.
    float q[3];
    for (int i = 0; i < 3; i++)
        q[i] = rest[i * 4 + 0] * d[0] + rest[i * 4 + 1] * d[1] + rest[i * 4 + 2] * d[2];
    p.x = now[0] * q[0] + now[4] * q[1] + now[8] * q[2] + now[12];
    p.y = now[1] * q[0] + now[5] * q[1] + now[9] * q[2] + now[13];
    p.z = now[2] * q[0] + now[6] * q[1] + now[10] * q[2] + now[14];
    return p;
}

bool drag_offsets_shown()
{
    const bool dragged_mode = selectmode == kSelectSurface || selectmode == kSelectVertex ||
                              selectmode == kSelectLight;
    return manipulation && dragged_mode && (draw_moving || draw_resizing || draw_rotating);
}

MeshKey MeshKey::of(const VorlObject *object, bool proxy)
{
    MeshKey key;
    key.changes = object->change_count;
    key.proxy = proxy;
    key.triangulate_quads = prefs.triangulate_quads && !proxy;
    key.offsets = drag_offsets_shown();
    key.surface_mode = key.offsets && selectmode == kSelectSurface;
    key.textured = object->has_texture != 0;
    if (key.textured) {
        key.repeat_u = object->texture_repeat_x;
        key.repeat_v = object->texture_repeat_y;
        key.offset_u = object->texture_offset_x;
        key.offset_v = object->texture_offset_y;
    }
    key.transform = object->transform;
    key.rest_transform = object->rest_transform;
    return key;
}

bool MeshKey::operator==(const MeshKey &o) const
{
    const float mine[4] = {repeat_u, repeat_v, offset_u, offset_v};
    const float theirs[4] = {o.repeat_u, o.repeat_v, o.offset_u, o.offset_v};
    return changes == o.changes && proxy == o.proxy && triangulate_quads == o.triangulate_quads &&
           offsets == o.offsets && surface_mode == o.surface_mode && textured == o.textured &&
           same_bits(mine, theirs, 4) && same_bits(transform.m, o.transform.m, 16) &&
           same_bits(rest_transform.m, o.rest_transform.m, 16);
}

void ObjectMesh::build(VorlObject *object, const MeshKey &key, bool apply_flags,
                       bool shared_edges)
{
    *this = ObjectMesh();
    MeshBuilder(object, key, *this, shared_edges).build(apply_flags);
    // Positions that do not follow are not written: the mesh is built again.
    if (!positions_follow_vertices) {
        entry_vertex = MeshArray<uint8_t>();
        quads = MeshArray<MeshQuad>();
    }
    release_room(vertices);
    release_room(texcoords);
    release_room(edge_flags);
    release_room(indices);
    release_room(entry_vertex);
    release_room(quads);
}

void ObjectMesh::write_positions(const VorlObject *object, float *first, size_t stride) const
{
    const std::vector<const Vertex *> numbered = vertices_in_order(object);
    const DisplayPositions shown(object);
    char *out = reinterpret_cast<char *>(first);
    for_each_entry_vertex(entry_vertex, [&](uint32_t number) {
        const point3_t p = shown.of(numbered[number]);
        float *position = reinterpret_cast<float *>(out);
        position[0] = p.x;
        position[1] = p.y;
        position[2] = p.z;
        out += stride;
    });
}

size_t ObjectMesh::resplit_quads(const VorlObject *object, uint32_t *index_array)
{
    if (quads.empty())
        return 0;
    const std::vector<const Vertex *> numbered = vertices_in_order(object);
    std::vector<const Vertex *> entry_vertices;
    entry_vertices.reserve(numbered.size());
    for_each_entry_vertex(entry_vertex,
                          [&](uint32_t number) { entry_vertices.push_back(numbered[number]); });
    const DisplayPositions shown(object);
    size_t changed = 0;
    for (MeshQuad &quad : quads) {
        point3_t p[4];
        for (int k = 0; k < 4; k++)
            p[k] = shown.of(entry_vertices[quad.entries[k]]);
        const bool on_02 = quad_splits_on_02(&p[0].x, &p[1].x, &p[2].x, &p[3].x);
        if (on_02 == quad.on_02)
            continue;
        quad.on_02 = on_02;
        changed++;
        if (index_array)
            put_quad_triangles(quad.entries, on_02, index_array + quad.first);
    }
    if (filled_ends_on_quad)
        filled_end_normal = end_quad_normals[quads.back().on_02];
    return changed;
}

void ObjectMesh::write_quad_indices(uint32_t *index_array) const
{
    for (const MeshQuad &quad : quads)
        put_quad_triangles(quad.entries, quad.on_02, index_array + quad.first);
}
