// boolean_results.cpp: the results of a boolean operation, gathered from
// the two solids of the boolean modeller.
#include "model/object.h"
#include "model/object_class.h"
#include "modelling/boolean.h"
#include "modelling/restructure.h"

#include "modelling/boolean_closure.h"
#include "modelling/boolean_corefine.h"
#include "modelling/boolean_crossing.h"
#include "modelling/boolean_exact.h"
#include "modelling/boolean_flat_drawing.h"
#include "modelling/boolean_pieces.h"
#include "modelling/boolean_solid.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <memory>

namespace {

// How many single-precision steps at the inputs' size apart the cutting's
// points must lie to stay apart.
const double kWeldSteps = 2;

// Where the faces of the results come from.
class Gathering {
public:
    virtual ~Gathering() = default;
    virtual void union_into(VorlObject *into) = 0;
    virtual void intersection_into(VorlObject *into) = 0;
    // a minus b: b's faces inside a, reversed.
    virtual void difference_into(VorlObject *into) = 0;
    // a's faces inside b with those in b's surface that face its way, and
    // those outside with those that face against it.
    virtual void first_inside_into(VorlObject *into) = 0;
    virtual void first_outside_into(VorlObject *into) = 0;
};

void clear_surface_indexes(VorlObject *a, VorlObject *b)
{
    object_set_surface_indexes(a, 0);
    object_set_surface_indexes(b, 0);
}

// The boolean modeller's classified solids.
class ModellerGathering : public Gathering {
public:
    ModellerGathering(BooleanModeller &modeller, VorlObject *a, VorlObject *b)
        : modeller_(modeller), a_(a), b_(b)
    {
    }
    void union_into(VorlObject *into) override
    {
        gather(modeller_.first, into, BFACE_OUTSIDE, BFACE_SAME);
        gather(modeller_.second, into, BFACE_OUTSIDE, BFACE_OUTSIDE);
    }
    void intersection_into(VorlObject *into) override
    {
        gather(modeller_.first, into, BFACE_INSIDE, BFACE_SAME);
        gather(modeller_.second, into, BFACE_INSIDE, BFACE_INSIDE);
    }
    void difference_into(VorlObject *into) override
    {
        modeller_.second->invertInsideFaces();
        gather(modeller_.first, into, BFACE_OUTSIDE, BFACE_OPPOSITE);
        gather(modeller_.second, into, BFACE_INSIDE, BFACE_INSIDE);
        modeller_.second->invertInsideFaces();
    }
    void first_inside_into(VorlObject *into) override
    {
        gather(modeller_.first, into, BFACE_INSIDE, BFACE_SAME);
    }
    void first_outside_into(VorlObject *into) override
    {
        gather(modeller_.first, into, BFACE_OUTSIDE, BFACE_OPPOSITE);
    }

private:
    // The index words mark the surfaces copied whole so far.
    void gather(BObject *solid, VorlObject *into, int status1, int status2)
    {
        clear_surface_indexes(a_, b_);
        modeller_.groupObjectComponents(solid, into, status1, status2);
    }
    BooleanModeller &modeller_;
    VorlObject *a_, *b_;
};

// The exact corefinement's results, their new points rounded to floats.
class ExactGathering : public Gathering {
public:
    ExactGathering(const ExactMesh (&results)[kExactResults], const ExactSources &sources)
        : results_(results), sources_(sources)
    {
    }
    void union_into(VorlObject *into) override
    {
        gather(results_[kExactUnion], into, false, false);
    }
    void intersection_into(VorlObject *into) override
    {
        gather(results_[kExactIntersection], into, false, false);
    }
    void difference_into(VorlObject *into) override
    {
        gather(results_[kExactFirstMinusSecond], into, false, true);
    }
    void first_inside_into(VorlObject *into) override
    {
        gather(results_[kExactIntersection], into, true, false);
    }
    void first_outside_into(VorlObject *into) override
    {
        gather(results_[kExactFirstMinusSecond], into, true, false);
    }

private:
    // A source none of whose triangles was cut and all of which are kept
    // comes back whole, with its texture coordinates; the others' kept
    // triangles come back as pieces. second_reversed: the second input's
    // triangles face the other way in this result.
    void gather(const ExactMesh &result, VorlObject *into, bool first_only,
                bool second_reversed) const
    {
        auto taken = [&](const ExactMesh::Triangle &t) {
            return !first_only || !sources_.of_second[size_t(t.source)];
        };
        std::vector<int> kept(sources_.surface.size(), 0);
        for (const ExactMesh::Triangle &t : result.triangles)
            if (taken(t))
                kept[size_t(t.source)]++;
        VertexAtPoint at_point(into);
        WholeSurfaceCopies whole(into, at_point);
        std::vector<Vertex *> vertex_of(result.points.size(), nullptr);
        auto vertex_at = [&](int corner) {
            Vertex *&vertex = vertex_of[size_t(corner)];
            if (!vertex) {
                const std::array<double, 3> &p = result.points[size_t(corner)];
                vertex = at_point.reuse(into, {float(p[0]), float(p[1]), float(p[2])});
            }
            return vertex;
        };
        for (const ExactMesh::Triangle &t : result.triangles) {
            if (!taken(t))
                continue;
            const size_t s = size_t(t.source);
            Surface *source = sources_.surface[s];
            if (!sources_.cut[s] && kept[s] == sources_.triangles[s]) {
                whole.copy(source, second_reversed && sources_.of_second[s]);
                kept[s] = -1; // copied
                continue;
            }
            if (kept[s] < 0)
                continue;
            Vertex *a = vertex_at(t.corner[0]);
            Vertex *b = vertex_at(t.corner[1]);
            Vertex *c = vertex_at(t.corner[2]);
            add_cut_piece(into, source, a, b, c);
        }
    }
    const ExactMesh (&results_)[kExactResults];
    const ExactSources &sources_;
};

// An object made here, freed should memory run out before it is given.
struct ObjectFree {
    void operator()(VorlObject *object) const { object_free(object); }
};
using ObjectMade = std::unique_ptr<VorlObject, ObjectFree>;

// How the pieces of each cut surface come back: merged into polygons,
// those drawn otherwise than flat cut at their own corners (the first
// choice); merged, however they are drawn; left as triangles.
enum class Pieces { kMergedFlat, kMerged, kTriangles };

// The pieces merged back, or left as triangles (their source forgotten);
// T-junctions mended either way.
void merge_pieces(VorlObject *result, Pieces pieces)
{
    if (pieces != Pieces::kTriangles) {
        de_triangulate(result, pieces == Pieces::kMergedFlat);
        return;
    }
    mend_t_junctions(result);
    object_set_surface_indexes(result, 0);
}

// Polygons again, straight-run vertices out, normals, a's properties.
void finish(VorlObject *result, VorlObject *properties_from, Pieces pieces)
{
    merge_pieces(result, pieces);
    remove_spare_vertices(result);
    remove_spare_vertices(result);
    object_calc_normals_force(result);
    object_copy_data(properties_from, result);
}

// The knives: a's faces outside b into outside, those inside into a new
// object, both made polygons again. Results: the inside piece. a's faces
// in b's surface stay a's: with the inside piece where b lies behind them
// (same facing), with the outside one where b lies in front (opposite).
VorlObject *split_first_by_side(Gathering &gathering, VorlObject *outside, Pieces pieces)
{
    ObjectMade inside(new_object(OBJECT_NORMAL));
    gathering.first_outside_into(outside);
    gathering.first_inside_into(inside.get());
    merge_pieces(outside, pieces);
    merge_pieces(inside.get(), pieces);
    return inside.release();
}

// The results of the operation, the pieces of the cut surfaces brought
// back as pieces says.
void gather_results(BooleanOperation operation, Gathering &gathering, VorlObject *a,
                    VorlObject *b, const InputPoints &inputs, Pieces pieces,
                    VorlObject **primary, VorlObject **secondary)
{
    *primary = *secondary = nullptr;
    // The results are the caller's once every step is done.
    ObjectMade made1(new_object(OBJECT_NORMAL)), made2;
    VorlObject *r1 = made1.get();
    switch (operation) {
    case kBooleanUnion:
        gathering.union_into(r1);
        finish(r1, a, pieces);
        break;
    case kBooleanIntersect:
        gathering.intersection_into(r1);
        finish(r1, a, pieces);
        break;
    case kBooleanSubtract:
        gathering.difference_into(r1);
        finish(r1, a, pieces);
        break;
    case kBooleanCut: {
        gathering.intersection_into(r1);
        merge_pieces(r1, pieces);
        object_copy_data(a, r1);
        made2.reset(new_object(OBJECT_NORMAL));
        VorlObject *r2 = made2.get();
        gathering.difference_into(r2);
        merge_pieces(r2, pieces);
        remove_spare_vertices(r2);
        remove_spare_vertices(r2);
        remove_spare_vertices(r1);
        remove_spare_vertices(r1);
        object_calc_normals_force(r1);
        object_copy_data(a, r2);
        object_calc_normals_force(r2);
        *secondary = r2;
        break;
    }
    case kBooleanKnife: {
        VorlObject *r2 = split_first_by_side(gathering, r1, pieces);
        object_copy_data(a, r1);
        strip_object_reuse_vertices(r2, r1);
        remove_spare_vertices2(r1);
        object_calc_normals_force(r1);
        break;
    }
    case kBooleanKnifeCut: {
        made2.reset(split_first_by_side(gathering, r1, pieces));
        VorlObject *r2 = made2.get();
        object_copy_data(a, r1);
        object_copy_data(b, r2);
        // One pass over both: apart, a vertex of the cut could leave one
        // piece and stay in the other, and the pieces would no longer meet.
        remove_spare_vertices_of_pieces(r2, r1);
        object_calc_normals_force(r2);
        object_calc_normals_force(r1);
        // The inside piece first.
        *primary = r2;
        *secondary = r1;
        break;
    }
    }
    if (!*primary)
        *primary = r1;
    if (pieces == Pieces::kMergedFlat)
        for (VorlObject *result : {*primary, *secondary})
            if (result && cut_unflat_polygons(result, inputs) > 0)
                object_calc_normals_force(result);
    made1.release();
    made2.release();
}

void free_results(VorlObject **primary, VorlObject **secondary)
{
    object_free(*primary);
    if (*secondary)
        object_free(*secondary);
    *primary = *secondary = nullptr;
}

// A pair of results, freed should memory run out while they are held.
class ResultsHeld {
public:
    ResultsHeld(VorlObject **primary, VorlObject **secondary)
        : primary_(primary), secondary_(secondary)
    {
    }
    ResultsHeld(const ResultsHeld &) = delete;
    ResultsHeld &operator=(const ResultsHeld &) = delete;
    ~ResultsHeld()
    {
        if (held_ && *primary_)
            free_results(primary_, secondary_);
    }
    void give() { held_ = false; }

private:
    VorlObject **primary_;
    VorlObject **secondary_;
    bool held_ = true;
};

// The results gathered with each way of bringing the pieces back in turn,
// until they are closed and cross nowhere. The tessellator draws merged
// polygons with triangles of its own, which can cross the surfaces beside
// them where the cut's pieces do not; and a polygon cut at its corners can
// take an edge that another polygon has. When no way is sound the first
// way's results are given. Results: what is wrong with those given.
BooleanFault gather_sound_results(BooleanOperation operation, Gathering &gathering,
                                  VorlObject *a, VorlObject *b, const InputPoints &inputs,
                                  VorlObject **primary, VorlObject **secondary)
{
    VorlObject *first_primary = nullptr, *first_secondary = nullptr;
    ResultsHeld first(&first_primary, &first_secondary);
    BooleanFault first_fault = kBooleanSound;
    for (Pieces pieces : {Pieces::kMergedFlat, Pieces::kMerged, Pieces::kTriangles}) {
        gather_results(operation, gathering, a, b, inputs, pieces, primary, secondary);
        ResultsHeld made_now(primary, secondary);
        const BooleanFault made =
            !boolean_results_closed(operation, a, b, *primary, *secondary) ? kBooleanOpen
            : boolean_results_cross(inputs, *primary, *secondary)        ? kBooleanCrossing
                                                                          : kBooleanSound;
        if (made == kBooleanSound) {
            made_now.give();
            if (first_primary)
                free_results(&first_primary, &first_secondary);
            return kBooleanSound;
        }
        if (!first_primary) {
            made_now.give();
            first_primary = *primary;
            first_secondary = *secondary;
            first_fault = made;
        } else {
            free_results(primary, secondary);
        }
    }
    first.give();
    *primary = first_primary;
    *secondary = first_secondary;
    return first_fault;
}

// The length of the diagonal of the box around both objects.
double joint_diagonal(VorlObject *a, VorlObject *b)
{
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (VorlObject *object : {a, b})
        for (listitem *v = object->vertexlist; v; v = v->next) {
            const point3_t &p = static_cast<Vertex *>(v->data)->position;
            const double at[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; k++) {
                lo[k] = std::min(lo[k], at[k]);
                hi[k] = std::max(hi[k], at[k]);
            }
        }
    double sum = 0;
    for (int k = 0; k < 3; k++)
        sum += hi[k] > lo[k] ? (hi[k] - lo[k]) * (hi[k] - lo[k]) : 0;
    return std::sqrt(sum);
}

// Rounds a result's points to floats, and collapses each edge that is at
// most distance long (on every axis) and has a new point at an end: the
// new point goes onto the other end, a point of floats (the inputs' own
// among them) staying where it is. Facets a few float steps across have no
// facing of their own once rounded; collapsed, they go. An edge is
// collapsed only where its ends have no neighbours in common but the far
// corners of its two triangles, so that the surface stays closed.
void round_and_weld(ExactMesh *result, double distance)
{
    std::vector<std::array<double, 3>> &points = result->points;
    std::vector<ExactMesh::Triangle> &triangles = result->triangles;
    std::vector<char> fixed(points.size(), 1);
    bool any_moved = false;
    for (size_t i = 0; i < points.size(); i++)
        for (double &c : points[i]) {
            const double rounded = double(float(c));
            if (rounded != c)
                fixed[i] = 0, any_moved = true;
            c = rounded;
        }
    if (!any_moved || !(distance > 0))
        return;
    std::vector<std::vector<int>> around(points.size());
    for (size_t t = 0; t < triangles.size(); t++)
        for (int corner : triangles[t].corner)
            around[size_t(corner)].push_back(int(t));
    std::vector<char> gone(triangles.size(), 0);
    auto has = [](const ExactMesh::Triangle &t, int p) {
        return t.corner[0] == p || t.corner[1] == p || t.corner[2] == p;
    };
    auto neighbours = [&](int p) {
        std::vector<int> out;
        for (int t : around[size_t(p)])
            if (!gone[size_t(t)])
                for (int corner : triangles[size_t(t)].corner)
                    if (corner != p)
                        out.push_back(corner);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    auto short_edge = [&](int u, int v) {
        const std::array<double, 3> &p = points[size_t(u)], &q = points[size_t(v)];
        return (!fixed[size_t(u)] || !fixed[size_t(v)]) && std::fabs(p[0] - q[0]) <= distance &&
               std::fabs(p[1] - q[1]) <= distance && std::fabs(p[2] - q[2]) <= distance;
    };
    for (size_t t = 0; t < triangles.size(); t++)
        for (int k = 0; k < 3 && !gone[t]; k++) {
            int keep = triangles[t].corner[k], lose = triangles[t].corner[(k + 1) % 3];
            if (!short_edge(keep, lose))
                continue;
            if (fixed[size_t(lose)])
                std::swap(keep, lose);
            std::vector<int> sides, far;
            for (int s : around[size_t(lose)])
                if (!gone[size_t(s)] && has(triangles[size_t(s)], keep)) {
                    sides.push_back(s);
                    for (int corner : triangles[size_t(s)].corner)
                        if (corner != keep && corner != lose)
                            far.push_back(corner);
                }
            std::sort(far.begin(), far.end());
            std::vector<int> common;
            const std::vector<int> nk = neighbours(keep), nl = neighbours(lose);
            std::set_intersection(nk.begin(), nk.end(), nl.begin(), nl.end(),
                                  std::back_inserter(common));
            if (sides.size() != 2 || far.size() != 2 || far[0] == far[1] || common != far)
                continue;
            for (int s : sides)
                gone[size_t(s)] = 1;
            for (int s : around[size_t(lose)])
                if (!gone[size_t(s)]) {
                    for (int &corner : triangles[size_t(s)].corner)
                        if (corner == lose)
                            corner = keep;
                    around[size_t(keep)].push_back(s);
                }
            around[size_t(lose)].clear();
            points[size_t(lose)] = points[size_t(keep)];
        }
    size_t left = 0;
    for (size_t t = 0; t < triangles.size(); t++)
        if (!gone[t])
            triangles[left++] = triangles[t];
    triangles.resize(left);
}

using Point = std::array<double, 3>;

Point minus(const Point &p, const Point &q)
{
    return {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
}

double length(const Point &p)
{
    return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
}

// Results: the corner (0 to 2) that lies within distance of the edge
// opposite it, the longest; -1 for none.
int corner_on_far_edge(const ExactMesh &result, const ExactMesh::Triangle &t, double distance)
{
    int far = -1;
    double longest = 0;
    for (int k = 0; k < 3; k++) {
        const double edge = length(minus(result.points[size_t(t.corner[(k + 2) % 3])],
                                         result.points[size_t(t.corner[(k + 1) % 3])]));
        if (edge > longest) {
            longest = edge;
            far = k;
        }
    }
    if (far < 0)
        return -1;
    const Point &a = result.points[size_t(t.corner[far])];
    const Point &b = result.points[size_t(t.corner[(far + 1) % 3])];
    const Point &c = result.points[size_t(t.corner[(far + 2) % 3])];
    const Point u = minus(c, b), v = minus(a, b);
    const Point normal = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                          u[0] * v[1] - u[1] * v[0]};
    return length(normal) <= distance * longest ? far : -1;
}

// A new point that lies a few float steps from an edge of its own facet
// makes a sliver, which rounding can fold over its neighbour. Each sliver
// (a, b, c), a by the edge b c, and the triangle (c, b, w) across that
// edge become (c, a, w) and (a, b, w), over the neighbour's area and of
// its source: a then lies in the neighbour's edge, as it nearly did. Both
// sources go back as pieces. Two slivers back to back on one edge (the
// neighbour's far corner is a) are a fin of no volume: both go.
void fold_away_slivers(ExactMesh *result, ExactSources *sources, double distance)
{
    std::vector<ExactMesh::Triangle> &triangles = result->triangles;
    auto edge_key = [](int u, int v) { return (uint64_t(uint32_t(u)) << 32) | uint32_t(v); };
    std::unordered_map<uint64_t, int> triangle_at;
    std::vector<int> pending;
    std::vector<char> gone(triangles.size(), 0);
    for (size_t i = 0; i < triangles.size(); i++) {
        const ExactMesh::Triangle &t = triangles[i];
        for (int k = 0; k < 3; k++)
            triangle_at[edge_key(t.corner[k], t.corner[(k + 1) % 3])] = int(i);
        if (corner_on_far_edge(*result, t, distance) >= 0)
            pending.push_back(int(i));
    }
    size_t budget = 4 * pending.size() + 16;
    while (!pending.empty() && budget-- > 0) {
        const int i = pending.back();
        pending.pop_back();
        if (gone[size_t(i)])
            continue;
        const int k = corner_on_far_edge(*result, triangles[size_t(i)], distance);
        if (k < 0)
            continue;
        const int a = triangles[size_t(i)].corner[k];
        const int b = triangles[size_t(i)].corner[(k + 1) % 3];
        const int c = triangles[size_t(i)].corner[(k + 2) % 3];
        auto across = triangle_at.find(edge_key(c, b));
        if (across == triangle_at.end())
            continue;
        const int j = across->second;
        const ExactMesh::Triangle n = triangles[size_t(j)];
        int w = -1;
        for (int m = 0; m < 3; m++)
            if (n.corner[m] != b && n.corner[m] != c)
                w = n.corner[m];
        if (w < 0 || (w != a && (triangle_at.count(edge_key(a, w)) ||
                                  triangle_at.count(edge_key(w, a)))))
            continue;
        sources->cut[size_t(triangles[size_t(i)].source)] = 1;
        sources->cut[size_t(n.source)] = 1;
        for (int t : {i, j})
            for (int m = 0; m < 3; m++)
                triangle_at.erase(edge_key(triangles[size_t(t)].corner[m],
                                           triangles[size_t(t)].corner[(m + 1) % 3]));
        if (w == a) {
            gone[size_t(i)] = gone[size_t(j)] = 1;
            continue;
        }
        triangles[size_t(i)] = {{c, a, w}, n.source};
        triangles[size_t(j)] = {{a, b, w}, n.source};
        for (int t : {i, j}) {
            for (int m = 0; m < 3; m++)
                triangle_at[edge_key(triangles[size_t(t)].corner[m],
                                     triangles[size_t(t)].corner[(m + 1) % 3])] = t;
            pending.push_back(t);
        }
    }
    size_t left = 0;
    for (size_t t = 0; t < triangles.size(); t++)
        if (!gone[t])
            triangles[left++] = triangles[t];
    triangles.resize(left);
}

// The corefinement's results each operation is gathered from.
void exact_results_of(BooleanOperation operation, bool wanted[kExactResults])
{
    for (int r = 0; r < kExactResults; r++)
        wanted[r] = false;
    switch (operation) {
    case kBooleanUnion:
        wanted[kExactUnion] = true;
        break;
    case kBooleanIntersect:
        wanted[kExactIntersection] = true;
        break;
    case kBooleanSubtract:
        wanted[kExactFirstMinusSecond] = true;
        break;
    case kBooleanCut:
    case kBooleanKnife:
    case kBooleanKnifeCut:
        wanted[kExactIntersection] = wanted[kExactFirstMinusSecond] = true;
        break;
    }
}

// The results by the exact corefinement, when it takes the inputs.
// Results: false, with nothing made, when it does not.
bool make_exact_results(BooleanOperation operation, VorlObject *a, VorlObject *b,
                        const InputPoints &inputs, VorlObject **primary,
                        VorlObject **secondary, BooleanFault *fault)
{
    bool wanted[kExactResults];
    exact_results_of(operation, wanted);
    ExactMesh results[kExactResults];
    ExactSources sources;
    display_message("cutting the surfaces");
    if (exact_boolean(a, b, wanted, results, &sources) != ExactOutcome::kDone)
        return false;
    for (int r = 0; r < kExactResults; r++)
        if (wanted[r] && !results[r].manifold) {
            *primary = new_object(OBJECT_NORMAL);
            *fault = kBooleanNotManifold;
            return true;
        }
    const double weld =
        kWeldSteps * std::numeric_limits<float>::epsilon() * joint_diagonal(a, b);
    for (int r = 0; r < kExactResults; r++) {
        round_and_weld(&results[r], weld);
        fold_away_slivers(&results[r], &sources, weld);
    }
    display_message("getting new object");
    ExactGathering gathering(results, sources);
    *fault = gather_sound_results(operation, gathering, a, b, inputs, primary, secondary);
    return true;
}

} // namespace

namespace {

// The boolean modeller's results: its tolerance joins what lies a hair
// apart, which rounding the exact results to floats cannot always do.
BooleanFault make_modelled_results(BooleanOperation operation, VorlObject *a, VorlObject *b,
                                   const InputPoints &inputs, VorlObject **primary,
                                   VorlObject **secondary)
{
    boolean_seed_random();
    display_message("classifying surfaces");
    mark_objects(a, b);
    std::unique_ptr<BObject> solid_a(new BObject(a));
    std::unique_ptr<BObject> solid_b(new BObject(b));
    BooleanModeller modeller(solid_a.release(), solid_b.release());
    BObject *sa = modeller.first, *sb = modeller.second;
    sa->tolerance = sb->tolerance = Corefinement::tolerance_for(sa, sb);
    const int a_originals = sa->vertices.count, b_originals = sb->vertices.count;
    // Both solids' cuts are found from the faces as built, before either
    // changes, so that the two sides of every cut meet exactly.
    Corefinement cuts(sa, sb);
    display_message("splitting a");
    cuts.cut(sa);
    display_message("splitting b");
    cuts.cut(sb);
    display_message("classifying faces from a");
    sa->classifyFaces(sb);
    display_message("classifying faces from b");
    sb->classifyFaces(sa);
    display_message("classified faces");
    // Read out in single precision, points a few steps apart would make
    // facets too small to have a facing.
    weld_close_cut_points(sa, a_originals, sb, b_originals,
                          kWeldSteps * std::numeric_limits<float>::epsilon() *
                              Corefinement::joint_diagonal(sa, sb));
    display_message("getting new object");
    ModellerGathering gathering(modeller, a, b);
    return gather_sound_results(operation, gathering, a, b, inputs, primary, secondary);
}

} // namespace

int boolean_make_results(BooleanOperation operation, VorlObject *a, VorlObject *b,
                         VorlObject **primary, VorlObject **secondary, BooleanFault *fault)
{
    *primary = *secondary = nullptr;
    const InputPoints inputs(a, b);
    BooleanFault made = make_modelled_results(operation, a, b, inputs, primary, secondary);
    // Results the modeller could not make sound: the exact corefinement's,
    // when it takes the inputs (closed solids) and its results are sound
    // once rounded, or it finds they would not be a manifold.
    if (made != kBooleanSound) {
        VorlObject *exact_primary = nullptr, *exact_secondary = nullptr;
        ResultsHeld exact(&exact_primary, &exact_secondary);
        BooleanFault exact_fault = kBooleanSound;
        if (make_exact_results(operation, a, b, inputs, &exact_primary, &exact_secondary,
                               &exact_fault) &&
            (exact_fault == kBooleanSound || exact_fault == kBooleanNotManifold)) {
            free_results(primary, secondary);
            exact.give();
            *primary = exact_primary;
            *secondary = exact_secondary;
            made = exact_fault;
        }
    }
    if (fault)
        *fault = made;
    return 1;
}
