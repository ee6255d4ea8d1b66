// subdivision.cpp: time of refining a closed torus of 100,000 quads to
// level 2, and of re-positioning both refined levels after every cage vertex
// moved, beside OpenSubdiv's uniform refinement of the same quads.
//
// Run on a Release build: bench_subdivision [--benchmark_filter=...]. The
// torus has 400 x 250 quads over 100,000 vertices (no boundary, every vertex
// of valence 4), so both sides apply the plain Catmull-Clark rules. Building
// the cage is untimed.
//
// - Vorl/FirstBuild: vorl_object_get_subdivision on a fresh object at level
//   2 (both levels are built, with their weight lists and positions).
// - Vorl/Reposition: every cage vertex moved (untimed), then
//   vorl_position_subdivided_vertices on level 1 and on level 2.
// - Vorl/RefreshSubdivision: the same moves, then refresh_subdivision (the
//   positions of both levels and the normals of level 2 that moved).
//   Both time the refreshes after the first, which is timed apart as
//   first_ms: it also makes the corner table the later ones reuse.
// - OpenSubdiv/Topology: TopologyRefinerFactory from the quads and
//   RefineUniform to level 2.
// - OpenSubdiv/StencilTable: building the stencils of the level-2 vertices
//   from the cage (untimed in StencilEval).
// - OpenSubdiv/StencilEval: the level-2 positions from the cage through the
//   stencil table.
// - OpenSubdiv/PrimvarRefiner: the positions level by level, as Vorl does.
//
// Vorl/Reposition's setup checks that the refined copy has as many vertices
// as OpenSubdiv's level 2 and reports, as bbox_diff, how far the corners of
// the two level-2 bounding boxes lie apart.
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "support/core.h"
#include "support/fixtures.h"

#include <benchmark/benchmark.h>
#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/stencilTable.h>
#include <opensubdiv/far/stencilTableFactory.h>
#include <opensubdiv/far/topologyDescriptor.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace OpenSubdiv;

constexpr int kColumns = 400; // around the axis
constexpr int kRows = 250;    // around the tube

// What OpenSubdiv's interpolation asks of a value type.
struct Point : point3_t {
    void Clear(void * = nullptr) { x = y = z = 0; }
    void AddWithWeight(const point3_t &p, float weight)
    {
        x += weight * p.x;
        y += weight * p.y;
        z += weight * p.z;
    }
};

// The torus as indexed quads: vertex c * kRows + r, quads counter-clockwise
// seen from outside.
struct Torus {
    std::vector<point3_t> points;
    std::vector<std::vector<int>> quads;
};

const Torus &torus()
{
    static Torus mesh = [] {
        Torus t;
        const double pi = std::acos(-1.0);
        for (int c = 0; c < kColumns; c++)
            for (int r = 0; r < kRows; r++) {
                const double u = 2 * pi * c / kColumns, v = 2 * pi * r / kRows;
                const double radius = 1.0 + 0.35 * std::cos(v);
                t.points.push_back({(float)(radius * std::cos(u)), (float)(radius * std::sin(u)),
                                    (float)(0.35 * std::sin(v))});
            }
        auto at = [](int c, int r) { return (c % kColumns) * kRows + r % kRows; };
        for (int c = 0; c < kColumns; c++)
            for (int r = 0; r < kRows; r++)
                t.quads.push_back({at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1)});
        return t;
    }();
    return mesh;
}

// The torus as a fresh object with its normals, refreshed as after a load,
// at subdivision level 2, not in the scene.
VorlObject *torus_object()
{
    VorlObject *object = fixture::mesh("torus", torus().points, torus().quads);
    object->refresh();
    vorl_object_set_subdivision_level(object, 2);
    return object;
}

void start()
{
    start_bench_core();
    prefs.subdivision_max_polys = INT_MAX;
}

void vorl_first_build(benchmark::State &state)
{
    start();
    for (auto _ : state) {
        state.PauseTiming();
        VorlObject *object = torus_object();
        state.ResumeTiming();
        VorlObject *copy = vorl_object_get_subdivision(object);
        state.PauseTiming();
        const bool built = copy != nullptr;
        object_delete(object);
        state.ResumeTiming();
        if (!built) {
            state.SkipWithError("no refined copy at level 2");
            break;
        }
    }
}

// Moves every cage vertex by a small step, alternately up and back.
void move_cage(VorlObject *object, int iteration)
{
    const float step = iteration % 2 ? -0.001f : 0.001f;
    for (listitem *v = object->vertexlist; v; v = v->next) {
        Vertex *vertex = static_cast<Vertex *>(v->data);
        point3_t p = vertex->position;
        p.x += step;
        p.z += step;
        vertex_set_point(vertex, &p);
    }
}

// OpenSubdiv's refiner of the torus, refined uniformly to level 2.
std::unique_ptr<Far::TopologyRefiner> refined_torus()
{
    const Torus &t = torus();
    std::vector<int> corners, counts(t.quads.size(), 4);
    corners.reserve(t.quads.size() * 4);
    for (const std::vector<int> &quad : t.quads)
        corners.insert(corners.end(), quad.begin(), quad.end());
    Far::TopologyDescriptor descriptor;
    descriptor.numVertices = (int)t.points.size();
    descriptor.numFaces = (int)t.quads.size();
    descriptor.numVertsPerFace = counts.data();
    descriptor.vertIndicesPerFace = corners.data();
    Sdc::Options options;
    options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
    std::unique_ptr<Far::TopologyRefiner> refiner(
        Far::TopologyRefinerFactory<Far::TopologyDescriptor>::Create(
            descriptor, Far::TopologyRefinerFactory<Far::TopologyDescriptor>::Options(
                            Sdc::SCHEME_CATMARK, options)));
    refiner->RefineUniform(Far::TopologyRefiner::UniformOptions(2));
    return refiner;
}

// The stencils of the level-2 vertices, each straight from the cage.
std::unique_ptr<const Far::StencilTable> level2_stencils(const Far::TopologyRefiner &refiner)
{
    Far::StencilTableFactory::Options options;
    options.generateIntermediateLevels = false;
    options.generateOffsets = true;
    return std::unique_ptr<const Far::StencilTable>(
        Far::StencilTableFactory::Create(refiner, options));
}

// The largest distance between corners of the two point sets' bounding
// boxes.
template <typename Visit> void bounds(Visit visit, point3_t *low, point3_t *high)
{
    *low = {1e30f, 1e30f, 1e30f};
    *high = {-1e30f, -1e30f, -1e30f};
    visit([&](float x, float y, float z) {
        *low = {std::min(low->x, x), std::min(low->y, y), std::min(low->z, z)};
        *high = {std::max(high->x, x), std::max(high->y, y), std::max(high->z, z)};
    });
}

double bbox_difference(VorlObject *copy, const std::vector<Point> &peer)
{
    point3_t low[2], high[2];
    bounds(
        [&](auto add) {
            for (listitem *v = copy->vertexlist; v; v = v->next) {
                const point3_t &p = static_cast<Vertex *>(v->data)->position;
                add(p.x, p.y, p.z);
            }
        },
        &low[0], &high[0]);
    bounds(
        [&](auto add) {
            for (const Point &p : peer)
                add(p.x, p.y, p.z);
        },
        &low[1], &high[1]);
    double most = 0;
    for (const point3_t *pair : {low, high})
        most = std::max({most, std::fabs((double)pair[0].x - pair[1].x),
                         std::fabs((double)pair[0].y - pair[1].y),
                         std::fabs((double)pair[0].z - pair[1].z)});
    return most;
}

enum Refresh { kPositionsOnly, kRefreshPath };

void vorl_reposition(benchmark::State &state, Refresh refresh)
{
    start();
    VorlObject *object = torus_object();
    VorlObject *copy = vorl_object_get_subdivision(object);
    // refresh_subdivision re-positions only copies it takes as current.
    if (!copy || object->subdivision_count != 2 || object->subdivisions_dirty ||
        object->geometry_changed) {
        object_delete(object);
        state.SkipWithError("no current refined copies of levels 1 and 2");
        return;
    }
    {
        auto refiner = refined_torus();
        auto stencils = level2_stencils(*refiner);
        std::vector<Point> peer((size_t)stencils->GetNumStencils());
        stencils->UpdateValues(torus().points.data(), peer.data());
        state.counters["vertices"] = copy->numvert;
        state.counters["peer_vertices"] = (double)peer.size();
        state.counters["bbox_diff"] = bbox_difference(copy, peer);
    }
    auto refresh_copies = [object, refresh] {
        if (refresh == kRefreshPath) {
            object->refresh_subdivision();
        } else {
            for (int level = 0; level < object->subdivision_count; level++)
                vorl_position_subdivided_vertices(object->subdivisions.items[level]);
        }
    };
    // The first refresh of a copy also makes what later ones reuse (the
    // copy's corner table); it is timed apart, as first_ms.
    int iteration = 0;
    move_cage(object, iteration++);
    const auto first_start = std::chrono::steady_clock::now();
    refresh_copies();
    state.counters["first_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first_start)
            .count();
    for (auto _ : state) {
        state.PauseTiming();
        move_cage(object, iteration++);
        state.ResumeTiming();
        refresh_copies();
    }
    object_delete(object);
}

void peer_topology(benchmark::State &state)
{
    for (auto _ : state) {
        auto refiner = refined_torus();
        benchmark::DoNotOptimize(refiner->GetNumVerticesTotal());
    }
}

void peer_stencil_table(benchmark::State &state)
{
    auto refiner = refined_torus();
    for (auto _ : state) {
        auto stencils = level2_stencils(*refiner);
        benchmark::DoNotOptimize(stencils->GetNumStencils());
    }
}

void peer_stencil_eval(benchmark::State &state)
{
    auto refiner = refined_torus();
    auto stencils = level2_stencils(*refiner);
    std::vector<Point> level2((size_t)stencils->GetNumStencils());
    for (auto _ : state) {
        stencils->UpdateValues(torus().points.data(), level2.data());
        benchmark::ClobberMemory();
    }
}

void peer_primvar_refiner(benchmark::State &state)
{
    auto refiner = refined_torus();
    Far::PrimvarRefiner primvar(*refiner);
    std::vector<Point> level1((size_t)refiner->GetLevel(1).GetNumVertices());
    std::vector<Point> level2((size_t)refiner->GetLevel(2).GetNumVertices());
    const point3_t *cage = torus().points.data();
    Point *one = level1.data(), *two = level2.data();
    for (auto _ : state) {
        primvar.Interpolate(1, cage, one);
        primvar.Interpolate(2, one, two);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(vorl_first_build)->Name("Vorl/FirstBuild")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(vorl_reposition, positions, kPositionsOnly)
    ->Name("Vorl/Reposition")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(vorl_reposition, refresh, kRefreshPath)
    ->Name("Vorl/RefreshSubdivision")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(peer_topology)->Name("OpenSubdiv/Topology")->Unit(benchmark::kMillisecond);
BENCHMARK(peer_stencil_table)->Name("OpenSubdiv/StencilTable")->Unit(benchmark::kMillisecond);
BENCHMARK(peer_stencil_eval)->Name("OpenSubdiv/StencilEval")->Unit(benchmark::kMillisecond);
BENCHMARK(peer_primvar_refiner)->Name("OpenSubdiv/PrimvarRefiner")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
