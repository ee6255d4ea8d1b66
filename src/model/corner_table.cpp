// corner_table.cpp: a subdivided copy's surfaces, corners and vertices in
// flat arrays. A refined copy of a million quads has its records scattered
// over a gigabyte; the recalculation after a move reads each vertex record
// once and each surface record once, and writes each recalculated corner
// once, instead of walking the corner lists once per pass.
#include "model/corner_table.h"

#include "model/corner_smoothing.h"
#include "model/fresh_pages.h"
#include "model/object_class.h"
#include "model/quad_normals.h"
#include "model/radix_sort.h"
#include "model/vertex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>
#include <vector>

struct CornerTable {
    // What the table was made for: an object whose lists changed is walked
    // again.
    struct Lists {
        const listitem *vertexlist;
        const listitem *surfacelist;
        int numvert;
        int numsurface;
        bool operator==(const Lists &other) const
        {
            return vertexlist == other.vertexlist && surfacelist == other.surfacelist &&
                   numvert == other.numvert && numsurface == other.numsurface;
        }
    } lists = {};
    // false: the object is not one the table serves (kept so that it is not
    // walked again on every call).
    bool usable = false;

    std::vector<Vertex *> vertices;      // in the order their records lie in memory
    std::vector<Surface *> surfaces;     // in the order their first corners lie in memory
    std::vector<uint32_t> first_corner;  // surfaces + 1 bounds into the corners
    std::vector<uint32_t> corner_vertex; // each corner's vertex, into vertices
    std::vector<uint32_t> first_around;  // vertices + 1 bounds into around
    // Each vertex's surfaces, once per corner, in the order of the object's
    // surface list (the order the sums of the corner normals take them).
    std::vector<uint32_t> around;
    std::vector<svertex_t *> corners; // the corner of each entry of around

    // Scratch of one recalculation, kept so that each reuses its storage.
    // A vertex's two positions back to back, as quad_normals_by_four
    // reads them.
    struct Place {
        point3_t position;
        point3_t shown;
    };
    std::vector<Place> places;     // per vertex
    std::vector<uint8_t> flags;    // per vertex: kMoved, kSmoothed
    // Per surface, padded so that a corner's sum loads each in one piece
    // from one cache line.
    struct alignas(16) Normal {
        point3_t normal;
        float unused;
    };
    std::vector<Normal> normals;
};

static_assert(offsetof(CornerTable::Place, shown) == sizeof(point3_t),
              "a place's positions lie back to back");

namespace
{

constexpr uint8_t kMoved = 1;    // dirty on entry
constexpr uint8_t kSmoothed = 2; // its corners' normals are recalculated

// Room for count items, faulted in by one call (a refined copy's table
// takes tens of megabytes).
template <class T> void reserve_fresh(std::vector<T> &items, size_t count)
{
    items.reserve(count);
    populate_pages(items.data(), items.capacity() * sizeof(T));
}

// The listed vertices in the order their records lie in memory, each
// numbered in its index word (place + 1): the passes that read every vertex
// record after a move then walk memory in order, as the positioning does.
// Results: false when one is listed twice.
bool number_by_address(VorlObject *object, std::vector<Vertex *> &vertices)
{
    std::vector<std::pair<uint64_t, uint32_t>> keys;
    reserve_fresh(keys, size_t(object->numvert));
    for (listitem *v = object->vertexlist; v; v = v->next)
        keys.push_back({reinterpret_cast<uintptr_t>(v->data), uint32_t(keys.size())});
    radix_sort_by_key(keys);
    reserve_fresh(vertices, keys.size());
    for (const auto &key : keys) {
        Vertex *vertex = reinterpret_cast<Vertex *>(key.first);
        if (!vertices.empty() && vertices.back() == vertex)
            return false;
        vertices.push_back(vertex);
        vertex->index = intptr_t(vertices.size());
    }
    return true;
}

// The listed surfaces in the order their first corners lie in memory (the
// records of a copy rebuilt in reused storage lie in no list's order, and
// the passes then write the corners as they lie), each with its place in
// the list.
std::vector<std::pair<uint64_t, uint32_t>> surfaces_by_address(VorlObject *object,
                                                               std::vector<Surface *> &listed)
{
    std::vector<std::pair<uint64_t, uint32_t>> keys;
    reserve_fresh(keys, size_t(object->numsurface));
    reserve_fresh(listed, size_t(object->numsurface));
    for (listitem *s = object->surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        const void *first = surface->corners ? surface->corners->data : surface;
        keys.push_back({reinterpret_cast<uintptr_t>(first), uint32_t(listed.size())});
        listed.push_back(surface);
    }
    radix_sort_by_key(keys);
    return keys;
}

// The corners surface by surface in the table's order, each with its
// vertex's number. Results: false when a corner's vertex is not in the
// vertex list.
bool gather_corners(CornerTable &table, const std::vector<std::pair<uint64_t, uint32_t>> &order,
                    const std::vector<Surface *> &listed_surfaces)
{
    reserve_fresh(table.surfaces, order.size());
    reserve_fresh(table.first_corner, order.size() + 1);
    // Quads are the common case; other polygons grow the array.
    reserve_fresh(table.corners, 4 * order.size());
    reserve_fresh(table.corner_vertex, 4 * order.size());
    const std::vector<Vertex *> &vertices = table.vertices;
    for (const auto &key : order) {
        Surface *surface = listed_surfaces[key.second];
        table.surfaces.push_back(surface);
        table.first_corner.push_back(uint32_t(table.corner_vertex.size()));
        for (listitem *c = surface->corners; c; c = c->next) {
            svertex_t *corner = static_cast<svertex_t *>(c->data);
            const size_t number = size_t(corner->vertex->index - 1);
            if (number >= vertices.size() || vertices[number] != corner->vertex)
                return false;
            table.corners.push_back(corner);
            table.corner_vertex.push_back(uint32_t(number));
        }
    }
    table.first_corner.push_back(uint32_t(table.corner_vertex.size()));
    return true;
}

// Each vertex's surfaces and corners (given surface by surface), counted,
// then filled in the order of the object's surface list (order: the table's
// surfaces with their places in the list), as the sums of the corner
// normals take them.
void gather_around(CornerTable &table, const std::vector<std::pair<uint64_t, uint32_t>> &order)
{
    std::vector<uint32_t> &first = table.first_around;
    reserve_fresh(first, table.vertices.size() + 1);
    first.assign(table.vertices.size() + 1, 0);
    for (uint32_t vertex : table.corner_vertex)
        first[vertex + 1]++;
    for (size_t i = 1; i < first.size(); i++)
        first[i] += first[i - 1];
    std::vector<uint32_t> by_list(order.size());
    for (uint32_t s = 0; s < order.size(); s++)
        by_list[order[s].second] = s;
    std::vector<uint32_t> next(first.begin(), first.end() - 1);
    std::vector<svertex_t *> by_surface;
    by_surface.swap(table.corners);
    reserve_fresh(table.around, table.corner_vertex.size());
    reserve_fresh(table.corners, table.corner_vertex.size());
    table.around.resize(table.corner_vertex.size());
    table.corners.resize(table.corner_vertex.size());
    for (uint32_t s : by_list)
        for (uint32_t c = table.first_corner[s]; c < table.first_corner[s + 1]; c++) {
            const uint32_t entry = next[table.corner_vertex[c]]++;
            table.around[entry] = s;
            table.corners[entry] = by_surface[c];
        }
}

bool fill(CornerTable &table, VorlObject *object)
{
    std::vector<Surface *> listed_surfaces;
    std::vector<std::pair<uint64_t, uint32_t>> order;
    bool served = number_by_address(object, table.vertices);
    if (served) {
        order = surfaces_by_address(object, listed_surfaces);
        served = gather_corners(table, order, listed_surfaces);
    }
    // The walk of the lists this replaces leaves the index words 0.
    for (Vertex *vertex : table.vertices)
        vertex->index = 0;
    if (!served)
        return false;
    gather_around(table, order);
    reserve_fresh(table.places, table.vertices.size());
    reserve_fresh(table.normals, table.surfaces.size());
    table.places.resize(table.vertices.size());
    table.flags.resize(table.vertices.size());
    table.normals.resize(table.surfaces.size());
    return true;
}

CornerTable::Lists lists_of(const VorlObject *object)
{
    return {object->vertexlist, object->surfacelist, object->numvert, object->numsurface};
}

CornerTable *table_of(VorlObject *object)
{
    CornerTable *table = object->corner_table;
    if (table && !(table->lists == lists_of(object))) {
        forget_corner_table(object);
        table = nullptr;
    }
    if (!table) {
        table = new CornerTable;
        if (fill(*table, object)) {
            table->usable = true;
        } else {
            // Only the record of the refusal is kept.
            delete table;
            table = new CornerTable;
        }
        table->lists = lists_of(object);
        object->corner_table = table;
    }
    return table->usable ? table : nullptr;
}

// How far ahead a walk asks for the records it will read: the table's
// vertices lie in memory order, but with gaps where other records lie
// between them, which the processor does not foresee.
constexpr size_t kVerticesAhead = 16;

// Where each vertex is and whether it moved; the list walk this replaces
// leaves every index word 0 and every listed vertex clean.
void take_vertices(CornerTable &table)
{
    CornerTable::Place *places = table.places.data();
    uint8_t *flags = table.flags.data();
    const size_t count = table.vertices.size();
    for (size_t i = 0; i < count; i++) {
        if (i + kVerticesAhead < count) {
            const Vertex *ahead = table.vertices[i + kVerticesAhead];
            __builtin_prefetch(&ahead->position, 1);
            __builtin_prefetch(&ahead->rare);
        }
        Vertex *vertex = table.vertices[i];
        flags[i] = vertex->dirty ? kMoved | kSmoothed : 0;
        places[i] = {vertex->position, shown_position(vertex)};
        vertex->index = 0;
        vertex->dirty = 0;
    }
}

// Quads whose normals wait to be calculated four at a time.
class WaitingQuads
{
  public:
    explicit WaitingQuads(CornerTable &table) : table_(table) {}
    void add(uint32_t surface, const uint32_t *corner_vertex)
    {
        for (int k = 0; k < 4; k++)
            quads_.corner[count_][k] = &table_.places[corner_vertex[k]].position;
        surfaces_[count_++] = surface;
        if (count_ == 4)
            calculate();
    }
    void calculate()
    {
        if (count_ == 0)
            return;
        // Lanes left over repeat the first quad; only the waiting are stored.
        for (int j = count_; j < 4; j++)
            for (int k = 0; k < 4; k++)
                quads_.corner[j][k] = quads_.corner[0][k];
        quad_normals_by_four(quads_);
        for (int j = 0; j < count_; j++) {
            store_surface_normal(table_.surfaces[surfaces_[j]], quads_.centre[j],
                                 quads_.normal[j]);
            table_.normals[surfaces_[j]].normal = quads_.normal[j];
        }
        count_ = 0;
    }

  private:
    CornerTable &table_;
    FourQuads quads_;
    uint32_t surfaces_[4];
    int count_ = 0;
};

// A surface at a moved vertex, and one marked needs_recalc, gets its normal
// again; every vertex of the former has its corners smoothed.
void surface_normals(CornerTable &table)
{
    const CornerTable::Place *places = table.places.data();
    const uint32_t *corner_vertex = table.corner_vertex.data();
    uint8_t *flags = table.flags.data();
    WaitingQuads quads(table);
    for (size_t s = 0; s < table.surfaces.size(); s++) {
        const uint32_t begin = table.first_corner[s], end = table.first_corner[s + 1];
        bool touched = false;
        for (uint32_t c = begin; c < end && !touched; c++)
            touched = flags[corner_vertex[c]] & kMoved;
        Surface *surface = table.surfaces[s];
        if (touched)
            for (uint32_t c = begin; c < end; c++)
                flags[corner_vertex[c]] |= kSmoothed;
        if (!touched && !surface->needs_recalc) {
            table.normals[s].normal = surface->normal;
        } else if (end - begin == 4) {
            quads.add(uint32_t(s), corner_vertex + begin);
        } else {
            SurfaceNormalSum sum;
            for (uint32_t c = begin; c < end; c++) {
                const CornerTable::Place &place = places[corner_vertex[c]];
                sum.add_corner(place.position, place.shown);
            }
            table.normals[s].normal = sum.store(surface);
        }
    }
    quads.calculate();
}

using Batch = NormalBatch<svertex_t *>;

void write_normal(svertex_t *corner, const point3_t &normal)
{
    corner->normal = normal;
}

#if defined(__SSE2__)
// smoothed_sum for up to four corners of one vertex at once, a corner per
// lane: each lane takes the same products, sums and comparisons in the
// same order as smoothed_sum over its own surface, so the same bits, and
// the normals around the vertex are read once for all its corners.
// around: the vertex's surfaces; corners: the corners in the same order;
// lanes from first, count of them (1 to 4).
void smoothed_sums_by_four(const uint32_t *around, int count, svertex_t *const *corners,
                           int first, int lanes, const CornerTable::Normal *normals,
                           float cos_crease, Batch &batch)
{
    uint32_t self[4];
    for (int l = 0; l < 4; l++)
        self[l] = around[first + (l < lanes ? l : 0)];
    __m128 x = _mm_load_ps(&normals[self[0]].normal.x);
    __m128 y = _mm_load_ps(&normals[self[1]].normal.x);
    __m128 z = _mm_load_ps(&normals[self[2]].normal.x);
    __m128 unused = _mm_load_ps(&normals[self[3]].normal.x);
    _MM_TRANSPOSE4_PS(x, y, z, unused);
    const __m128 own_x = x, own_y = y, own_z = z;
    // Set from registers: a 16-byte load of self[] just stored does not
    // take the stores' values in flight and waits for them to retire.
    const __m128i selves = _mm_setr_epi32(static_cast<int>(self[0]), static_cast<int>(self[1]),
                                          static_cast<int>(self[2]), static_cast<int>(self[3]));
    const __m128 cosine = _mm_set1_ps(cos_crease);
    const __m128 minus_zero = _mm_set1_ps(-0.0f);
    for (int i = 0; i < count; i++) {
        const __m128 term = _mm_load_ps(&normals[around[i]].normal.x);
        const __m128 tx = _mm_shuffle_ps(term, term, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 ty = _mm_shuffle_ps(term, term, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 tz = _mm_shuffle_ps(term, term, _MM_SHUFFLE(2, 2, 2, 2));
        // (x + y) + z, as dot adds them.
        const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(own_x, tx), _mm_mul_ps(own_y, ty)),
                                      _mm_mul_ps(own_z, tz));
        const __m128 same = _mm_castsi128_ps(
            _mm_cmpeq_epi32(selves, _mm_set1_epi32(static_cast<int>(around[i]))));
        const __m128 taken = _mm_andnot_ps(same, _mm_cmpgt_ps(dot, cosine));
        // A term left out is added as -0, which leaves every sum as it is
        // (+0 would turn a -0 into +0), so the sums wait on one add only.
        const __m128 left_out = _mm_andnot_ps(taken, minus_zero);
        x = _mm_add_ps(x, _mm_or_ps(_mm_and_ps(taken, tx), left_out));
        y = _mm_add_ps(y, _mm_or_ps(_mm_and_ps(taken, ty), left_out));
        z = _mm_add_ps(z, _mm_or_ps(_mm_and_ps(taken, tz), left_out));
    }
    if (batch.room() < 4)
        batch.flush(write_normal);
    const Batch::Slots slots = batch.take(size_t(lanes));
    _mm_storeu_ps(slots.x, x);
    _mm_storeu_ps(slots.y, y);
    _mm_storeu_ps(slots.z, z);
    for (int l = 0; l < lanes; l++) {
        // Fetched now, the corner is at hand when its batch is written,
        // instead of each store waiting for memory then.
        __builtin_prefetch(&corners[first + l]->normal, 1);
        slots.target[l] = corners[first + l];
    }
}
#endif

// The smoothed normals of every corner at one vertex, its surfaces and
// corners given in the order of the object's surfaces.
void smooth_vertex(const uint32_t *around, svertex_t *const *corners, int count,
                   const CornerTable::Normal *normals, float cos_crease, Batch &batch)
{
#if defined(__SSE2__)
    for (int first = 0; first < count; first += 4)
        smoothed_sums_by_four(around, count, corners, first, std::min(4, count - first),
                              normals, cos_crease, batch);
#else
    auto normal_of = [normals](uint32_t surface) -> const point3_t & {
        return normals[surface].normal;
    };
    for (int k = 0; k < count; k++) {
        if (batch.room() < 1)
            batch.flush(write_normal);
        const point3_t sum = smoothed_sum<uint32_t>(around[k], around, count, normal_of,
                                                    cos_crease);
        batch.add(sum, corners[k]);
    }
#endif
}

// The surfaces around a fan's centre, for fan_of.
Fan fan_at(const CornerTable &table, uint32_t vertex)
{
    std::vector<Surface *> surfaces;
    for (uint32_t i = table.first_around[vertex]; i < table.first_around[vertex + 1]; i++)
        surfaces.push_back(table.surfaces[table.around[i]]);
    return fan_of(SurfacesAround{surfaces.data(), int(surfaces.size())});
}

// How many vertices ahead the smoothing asks for the surface normals it
// will read: the surfaces around a vertex lie apart in the table.
constexpr uint32_t kNormalsAhead = 8;

// Vertex by vertex: the corners at a vertex share the normals they sum.
void corner_normals(CornerTable &table, float cos_crease)
{
    const uint8_t *flags = table.flags.data();
    const CornerTable::Normal *normals = table.normals.data();
    const uint32_t *first_around = table.first_around.data();
    const uint32_t *around = table.around.data();
    const uint32_t vertex_count = uint32_t(table.vertices.size());
    Batch batch;
    for (uint32_t vertex = 0; vertex < vertex_count; vertex++) {
        if (vertex + kNormalsAhead < vertex_count) {
            // The first four are those the vertex's first corners read at once.
            const uint32_t ahead = first_around[vertex + kNormalsAhead];
            const uint32_t end = std::min(first_around[vertex + kNormalsAhead + 1], ahead + 4);
            for (uint32_t i = ahead; i < end; i++)
                __builtin_prefetch(&normals[around[i]]);
        }
        if (!(flags[vertex] & kSmoothed))
            continue;
        const uint32_t first = first_around[vertex];
        const int count = int(first_around[vertex + 1] - first);
        if (count <= kFanSurfaces) {
            smooth_vertex(table.around.data() + first, table.corners.data() + first, count,
                          normals, cos_crease, batch);
            continue;
        }
        const Fan fan = fan_at(table, vertex);
        for (uint32_t i = first; i < first + uint32_t(count); i++)
            table.corners[i]->normal =
                fan_corner_normal(table.surfaces[table.around[i]], fan, cos_crease);
    }
    batch.flush(write_normal);
}

} // namespace

bool recalc_moved_normals_by_table(VorlObject *object)
{
    if (!object || object->subdivision_level != 0 || object->childrenlist)
        return false;
    CornerTable *table = table_of(object);
    if (!table)
        return false;
    take_vertices(*table);
    surface_normals(*table);
    if (object->surfacelist)
        object_changed(object);
    corner_normals(*table, cos_of_degrees(object->crease));
    object->normals_dirty = 0;
    return true;
}

void forget_corner_table(VorlObject *object)
{
    delete object->corner_table;
    object->corner_table = nullptr;
}
