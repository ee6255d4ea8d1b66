// polygon_reduction_cost.cpp: whether a collapse keeps the surface sound, and what each vertex's cheapest collapse costs.
#include "modelling/polygon_reduction_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using namespace reduction_detail;

namespace {

// Whether moving u onto v keeps the surface sound. The links of u and v
// may share only what the link of their edge holds: the vertices facing
// the edge, and no edge between those (else the surface would be pinched,
// or a tetrahedron flattened into two triangles back to back). And no
// remaining triangle of u turns by 75 degrees or more, from where it is now
// or from where it started.
const float kLeastTurnCosine = 0.25f; // cos 75.5 degrees

// Whether a and b share a triangle: a vertex's neighbours are exactly the
// vertices it shares a triangle with. Looked up in the shorter list (a pole
// of a UV sphere has hundreds), which lies in the vertex's own record where
// its triangles would each be another fetch.
bool are_neighbours(const PMVertex *a, const PMVertex *b)
{
    if (a->neighbor.num() > b->neighbor.num())
        std::swap(a, b);
    return a->neighbor.Contains(b);
}

} // namespace

bool reduction_detail::collapse_is_valid(const PMVertex *u, const PMVertex *v)
{
    // Everything the tests below may read, asked for at once: the
    // triangles, the positions around u and the lists of v.
    for (const PMTriangle *f : u->face)
        prefetch_record(f);
    for (const PMVertex *n : u->neighbor)
        prefetch_record(&place_of(n));
    prefetch_vertex(v);
    // The vertices facing the edge: two on a closed surface, one on a
    // border; a non-manifold edge may have more.
    PMVertex *facing[8];
    int facing_count = 0;
    for (PMTriangle *f : u->face)
        if (f->HasVertex(v))
            for (int k = 0; k < 3; k++)
                if (PMVertex *w = f->vertex(k); w != u && w != v) {
                    if (facing_count == 8)
                        return false;
                    facing[facing_count++] = w;
                    prefetch_vertex(w);
                }
    // The common neighbours: those of u also in the list of v (a vertex
    // shares a triangle with exactly its neighbours), found in the two
    // lists alone without visiting the vertices.
    int common = 0;
    for (PMVertex *n : u->neighbor)
        if (n != v && v->neighbor.Contains(n)) {
            if (std::find(facing, facing + facing_count, n) == facing + facing_count)
                return false;
            common++;
        }
    if (common != facing_count)
        return false;
    if (facing_count == 2 && are_neighbours(facing[0], facing[1]))
        return false;
    for (PMTriangle *f : u->face) {
        if (f->HasVertex(v))
            continue;
        point3_t p[3];
        for (int k = 0; k < 3; k++)
            p[k] = f->vertex(k) == u ? position_of(v) : position_of(f->vertex(k));
        // A bound a little below 90 degrees: a triangle turned by almost a
        // right angle stands on edge, a fold of the surface.
        const point3_t n = triangle_normal(p[0], p[1], p[2]);
        if (dot(n, f->normal) < kLeastTurnCosine || dot(n, f->first_normal) < kLeastTurnCosine)
            return false;
    }
    return true;
}

namespace {

// What costing a vertex u learns once for all its neighbours, in storage
// kept between calls: this runs for every vertex whose surroundings change.
struct Ring {
    // The triangles on the edge to neighbour i (two on a closed surface),
    // as positions in u's face list, in that list's order: sides[first[i]]
    // up to sides[first[i + 1]].
    std::vector<int> first, sides;
    // (1.002 - n_a . n_b) / 2 for triangles a and b of u, row by row; each
    // row is `stride` long, a whole number of kLanes, the columns past the
    // last triangle 0, which no maximum of curvatures takes.
    std::vector<float> bend;
    int stride = 0;
    std::vector<TUV_t> uv; // each triangle's texture coordinates at u
    bool border = false;   // a neighbour is in one triangle only
    bool one_uv = true;    // every triangle has the same coordinates at u
};
Ring ring;
// Rows of bends are read and written four at a time, as vectors (GCC's
// and Clang's vector types): each lane's arithmetic is the same single
// float operation as one at a time, so the values are too.
const int kLanes = 4;
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float))));
typedef int LaneNumbers __attribute__((vector_size(kLanes * sizeof(int))));
Lanes lanes_at(const float *at)
{
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}
Lanes lanes_of(float value)
{
    return Lanes{value, value, value, value};
}
// std::max and std::min lane by lane.
Lanes lanes_max(Lanes a, Lanes b)
{
    return a < b ? b : a;
}
Lanes lanes_min(Lanes a, Lanes b)
{
    return b < a ? b : a;
}

// Sizes a scratch array (kept between calls) and gives its storage.
template <typename T> T *scratch(std::vector<T> &array, int size)
{
    if (array.size() < (size_t)size)
        array.resize((size_t)size);
    return array.data();
}

void gather_ring(const PMVertex *u)
{
    const int faces = u->face.num(), neighbours = u->neighbor.num();
    // A triangle's vertex that is not a listed neighbour is no edge of u.
    const uint32_t *listed = u->neighbor.numbers();
    const uint32_t *around = u->face.numbers();
    auto triangle = [&](int a) { return RecordStore<PMTriangle>::at(around[a]); };
    // The records are fetched all at once rather than one after another as
    // the loops come to them.
    for (int a = 0; a < faces; a++)
        prefetch_record(triangle(a));
    for (int i = 0; i < neighbours; i++)
        prefetch_record(&places[listed[i]]);
    // Each neighbour is marked with its place, beside its position, which
    // the costs read anyway; backwards, so that a vertex listed twice keeps
    // its first place. Its count of triangles starts at 0 in the same pass.
    // The corners that are no edge of u are counted and placed too, past
    // the neighbours' own, rather than told apart by a branch that would
    // be mistaken at every third corner or so.
    const int none = neighbours;
    int *first = scratch(ring.first, neighbours + 2);
    first[0] = 0;
    first[none + 1] = 0;
    for (int i = neighbours - 1; i >= 0; i--) {
        places[listed[i]].ring_slot = i;
        first[i + 1] = 0;
    }
    // u itself is in every triangle and no neighbour of its own.
    const uint32_t itself = RecordStore<PMVertex>::number(u);
    auto slot_of = [&](uint32_t w) {
        const int mark = places[w].ring_slot;
        const bool in_list = (unsigned)mark < (unsigned)neighbours;
        const int slot = in_list ? mark : 0;
        return in_list & (listed[slot] == w) & (w != itself) ? slot : none;
    };
    // Each corner's place in the neighbour list, `none` for none.
    static std::vector<int> corner_slots;
    int *corner_slot = scratch(corner_slots, faces * 3);
    for (int a = 0; a < faces; a++)
        for (int k = 0; k < 3; k++) {
            const int slot = slot_of(triangle(a)->vertex_number[k]);
            corner_slot[3 * a + k] = slot;
            first[slot + 1]++;
        }
    ring.border = false;
    for (int i = 0; i < neighbours; i++) {
        ring.border = ring.border || first[i + 1] == 1;
        first[i + 1] += first[i];
    }
    int *sides = scratch(ring.sides, faces * 3);
    static std::vector<int> nexts;
    int *next = scratch(nexts, neighbours + 1);
    std::copy(first, first + neighbours + 1, next);
    for (int a = 0; a < faces; a++)
        for (int k = 0; k < 3; k++)
            sides[next[corner_slot[3 * a + k]]++] = a;

    TUV_t *uv = scratch(ring.uv, faces);
    ring.one_uv = true;
    for (int a = 0; a < faces; a++) {
        uv[a] = triangle(a)->uv_at(u);
        ring.one_uv = ring.one_uv && same_uv(uv[a], uv[0]);
    }
    if (ring.border)
        return;
    // The normals copied out by coordinate, so that a row of bends is one
    // run of the same arithmetic; the products commute exactly, so every
    // row is written whole rather than mirrored.
    const int stride = (faces + kLanes - 1) / kLanes * kLanes;
    ring.stride = stride;
    static std::vector<float> coordinates;
    float *x = scratch(coordinates, 3 * stride), *y = x + stride, *z = y + stride;
    for (int a = 0; a < faces; a++) {
        x[a] = triangle(a)->normal.x;
        y[a] = triangle(a)->normal.y;
        z[a] = triangle(a)->normal.z;
    }
    float *bend = scratch(ring.bend, faces * stride);
    for (int a = 0; a < faces; a++) {
        float *row = bend + a * stride;
        const Lanes xa = lanes_of(x[a]), ya = lanes_of(y[a]), za = lanes_of(z[a]);
        for (int b = 0; b < stride; b += kLanes) {
            const Lanes products =
                xa * lanes_at(x + b) + ya * lanes_at(y + b) + za * lanes_at(z + b);
            Lanes bends = (lanes_of(1.002f) - products) / lanes_of(2.0f);
            const LaneNumbers column = LaneNumbers{0, 1, 2, 3} + b;
            bends = column < faces ? bends : lanes_of(0.0f);
            std::memcpy(row + b, &bends, sizeof bends);
        }
    }
}

// The greatest of the lanes' values.
float greatest(Lanes lanes)
{
    float most = lanes[0];
    for (int k = 1; k < kLanes; k++)
        most = std::max(most, lanes[k]);
    return most;
}

// The cost of moving u onto its neighbour i, from the ring of u.
float ComputeEdgeCollapseCost(const PMVertex *u, int i)
{
    const float distance = length(sub(position_of(u->neighbor[i]), position_of(u)));
    if (ring.border)
        return 9999.9f * distance;
    const int *sides = ring.sides.data() + ring.first[(size_t)i];
    const int side_count = ring.first[(size_t)i + 1] - ring.first[(size_t)i];
    const int faces = u->face.num();

    // With one texture coordinate pair at u every triangle matches a side.
    bool seam = side_count == 0;
    for (int a = 0; a < faces; a++) {
        if (seam || ring.one_uv)
            break;
        bool matched = false;
        for (int k = 0; k < side_count; k++)
            matched = matched || same_uv(ring.uv[(size_t)a], ring.uv[(size_t)sides[k]]);
        seam = !matched;
    }
    if (seam)
        return distance;
    // The bends are symmetric: a side's column is read as its row, whose
    // values lie side by side. Each lane keeps the greatest of its columns;
    // maxima and minima are exact, so the order of taking them is free.
    const float *bend = ring.bend.data();
    const size_t stride = (size_t)ring.stride;
    Lanes curvature = lanes_of(0.001f);
    if (side_count == 2) {
        const float *first = bend + (size_t)sides[0] * stride;
        const float *second = bend + (size_t)sides[1] * stride;
        for (size_t a = 0; a < stride; a += kLanes)
            curvature =
                lanes_max(curvature, lanes_min(lanes_min(lanes_of(1.0f), lanes_at(first + a)),
                                               lanes_at(second + a)));
        return greatest(curvature) * distance;
    }
    for (size_t a = 0; a < stride; a += kLanes) {
        Lanes least = lanes_of(1.0f);
        for (int s = 0; s < side_count; s++)
            least = lanes_min(least, lanes_at(bend + (size_t)sides[s] * stride + a));
        curvature = lanes_max(curvature, least);
    }
    return greatest(curvature) * distance;
}

} // namespace

// The vertex's cheapest collapse (ties to the earlier neighbour), or with
// sound_only its cheapest sound one. Soundness costs more than the cost
// itself, so the neighbours are costed first and tested in cost order
// until one is sound. Without sound_only the cost is a lower bound of the
// sound one: the queue tests the target when the vertex comes to its
// front, and costs it again with sound_only when the target fails, which
// gives the order of testing every time at a fraction of the tests.
void reduction_detail::ComputeEdgeCostAtVertex(PMVertex *v, bool sound_only)
{
    if (v->neighbor.num() == 0) {
        v->collapse = nullptr;
        v->cost = -0.01f;
        return;
    }
    // A vertex none of whose collapses is sound waits at the end.
    v->cost = INFINITY;
    v->collapse = nullptr;
    gather_ring(v);
    if (!sound_only) {
        // Chosen without a branch: which neighbour is cheapest is not to
        // be foreseen.
        int cheapest = 0;
        float least = ComputeEdgeCollapseCost(v, 0);
        for (int i = 1; i < v->neighbor.num(); i++) {
            const float cost = ComputeEdgeCollapseCost(v, i);
            const bool cheaper = cost < least;
            cheapest = cheaper ? i : cheapest;
            least = cheaper ? cost : least;
        }
        v->collapse = v->neighbor[cheapest];
        v->cost = least;
        return;
    }
    static std::vector<std::pair<float, int>> costed;
    costed.clear();
    for (int i = 0; i < v->neighbor.num(); i++)
        costed.push_back({ComputeEdgeCollapseCost(v, i), i});
    std::sort(costed.begin(), costed.end());
    for (const auto &candidate : costed) {
        PMVertex *n = v->neighbor[candidate.second];
        if (collapse_is_valid(v, n)) {
            v->collapse = n;
            v->cost = candidate.first;
            return;
        }
    }
}
