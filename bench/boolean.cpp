// boolean.cpp: time of vorl boolean on two overlapping spheres, and beside
// it CGAL's corefinement of the same spheres.
//
// Run on a Release build: bench_boolean [--benchmark_filter=...]. Two UV
// spheres of radius 1, the second half a radius along x, each of about n
// triangles (200 x 51 segments for 20,000, 250 x 101 for 50,000, 500 x 201
// for 200,000), are picked in object mode; the timed part is the whole
// command (solids, splitting, classifying, gathering, merging back into
// polygons and the step's execute). Building the spheres and dropping the
// step are untimed. result_triangles is the primary result's triangle count
// (a polygon of n corners counting n - 2).
//
// The *_beside_cgal benchmarks alternate, round by round, the command and
// CGAL's corefine_and_compute_union / _difference on Surface_meshes of the
// same spheres (their polygons fanned into triangles; building the meshes
// is untimed), in both of CGAL's kernels with exact predicates, so that all
// see the same load. They report the medians of the rounds in thread CPU
// time (vorl_ms; cgal_ms with double constructions, cgal_exact_ms with
// exact ones), the medians of the rounds' ratios to each (ratio and
// ratio_exact; wall_ratio from wall-clock times, to the first) and CGAL's
// result size.
#include "boolean_peer/fanned_triangles.h"
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/world.h"
#include "modelling/boolean.h"
#include "peers/cgal_corefine.h"
#include "shell/selection.h"
#include "support/core.h"
#include "support/solid_checks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace
{

struct SphereSize {
    int segments, rings;
};

// 2 * segments * (rings - 1) triangles each.
SphereSize size_for(int triangles)
{
    if (triangles >= 200000)
        return {500, 201};
    return triangles >= 50000 ? SphereSize{250, 101} : SphereSize{200, 51};
}

// The two spheres in the world, the first picked first.
void two_spheres(SphereSize size)
{
    empty_world();
    VorlObject *a = solid::sphere("a", {0, 0, 0}, 1, size.segments, size.rings);
    VorlObject *b = solid::sphere("b", {0.5f, 0, 0}, 1, size.segments, size.rings);
    object_add_child(world, a);
    object_add_child(world, b);
    selectmode = kSelectObject;
    vorl_select_object(a);
    vorl_select_object(b);
}

long triangle_count(VorlObject *object)
{
    long count = 0;
    for (listitem *link = object->surfacelist; link; link = link->next)
        count += static_cast<Surface *>(link->data)->corner_count - 2;
    return count;
}

void boolean_of_spheres(benchmark::State &state, const char *word)
{
    start_bench_core();
    prefs.undo_levels2 = 50;
    const SphereSize size = size_for((int)state.range(0));
    std::string operation = word;
    char *argv[] = {const_cast<char *>("boolean"), &operation[0]};
    long triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        two_spheres(size);
        state.ResumeTiming();
        const int done = command_do_boolean(2, argv);
        state.PauseTiming();
        if (!done) {
            state.SkipWithError("the command was refused");
            break;
        }
        triangles = triangle_count(static_cast<VorlObject *>(world->childrenlist->data));
        empty_world();
        state.ResumeTiming();
    }
    state.counters["input_triangles"] = 2.0 * size.segments * (size.rings - 1);
    state.counters["result_triangles"] = (double)triangles;
}

void union_of_spheres(benchmark::State &state)
{
    boolean_of_spheres(state, "union");
}
void difference_of_spheres(benchmark::State &state)
{
    boolean_of_spheres(state, "subtract");
}

// Rounds of each benchmark beside CGAL.
const int kRounds = 5;

double thread_cpu_ms()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void beside_cgal(benchmark::State &state, const char *word, cgal_peer::Operation op)
{
    start_bench_core();
    prefs.undo_levels2 = 50;
    const SphereSize size = size_for((int)state.range(0));
    std::string operation = word;
    char *argv[] = {const_cast<char *>("boolean"), &operation[0]};
    two_spheres(size);
    auto *first = static_cast<VorlObject *>(world->childrenlist->data);
    const cgal_peer::TriangleMesh a = cgal_peer::triangles_of(first);
    const cgal_peer::TriangleMesh b =
        cgal_peer::triangles_of(static_cast<VorlObject *>(world->childrenlist->next->data));
    empty_world();
    std::vector<double> ours, theirs, theirs_exact, ratios, exact_ratios, wall_ratios;
    long triangles = 0, cgal_faces = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; round++) {
            two_spheres(size);
            const auto wall_start = std::chrono::steady_clock::now();
            const double cpu_start = thread_cpu_ms();
            const int done = command_do_boolean(2, argv);
            const double cpu_ms = thread_cpu_ms() - cpu_start;
            const std::chrono::duration<double, std::milli> wall =
                std::chrono::steady_clock::now() - wall_start;
            if (!done) {
                state.SkipWithError("the command was refused");
                return;
            }
            triangles = triangle_count(static_cast<VorlObject *>(world->childrenlist->data));
            empty_world();
            const cgal_corefine::Timing peer =
                cgal_corefine::time_boolean(a, b, op, cgal_corefine::Constructions::kDouble);
            const cgal_corefine::Timing exact =
                cgal_corefine::time_boolean(a, b, op, cgal_corefine::Constructions::kExact);
            if (!peer.done || !exact.done) {
                state.SkipWithError("CGAL refused the spheres");
                return;
            }
            cgal_faces = peer.result_faces;
            ours.push_back(cpu_ms);
            theirs.push_back(peer.cpu_ms);
            theirs_exact.push_back(exact.cpu_ms);
            ratios.push_back(cpu_ms / peer.cpu_ms);
            exact_ratios.push_back(cpu_ms / exact.cpu_ms);
            wall_ratios.push_back(wall.count() / peer.wall_ms);
        }
        state.SetIterationTime(median(ours) / 1e3);
    }
    state.counters["input_triangles"] = 2.0 * size.segments * (size.rings - 1);
    state.counters["result_triangles"] = (double)triangles;
    state.counters["cgal_faces"] = (double)cgal_faces;
    state.counters["vorl_ms"] = median(ours);
    state.counters["cgal_ms"] = median(theirs);
    state.counters["cgal_exact_ms"] = median(theirs_exact);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_exact"] = median(exact_ratios);
    state.counters["wall_ratio"] = median(wall_ratios);
}

void union_beside_cgal(benchmark::State &state)
{
    beside_cgal(state, "union", cgal_peer::Operation::kUnion);
}
void difference_beside_cgal(benchmark::State &state)
{
    beside_cgal(state, "subtract", cgal_peer::Operation::kDifference);
}

BENCHMARK(union_of_spheres)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(difference_of_spheres)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(union_beside_cgal)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(difference_beside_cgal)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
