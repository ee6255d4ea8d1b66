// boolean.cpp: time of vorl boolean on two overlapping spheres.
//
// Run on a Release build: bench_boolean [--benchmark_filter=...]. Two UV
// spheres of radius 1, the second half a radius along x, each of about n
// triangles (200 x 51 segments for 20,000, 500 x 201 for 200,000), are
// picked in object mode; the timed part is the whole command (solids,
// splitting, classifying, gathering, merging back into polygons and the
// step's execute). Building the spheres and dropping the step are untimed.
// result_triangles is the primary result's triangle count (a polygon of n
// corners counting n - 2).
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/world.h"
#include "modelling/boolean.h"
#include "shell/selection.h"
#include "support/core.h"
#include "support/solid_checks.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

struct SphereSize {
    int segments, rings;
};

// 2 * segments * (rings - 1) triangles each.
SphereSize size_for(int triangles)
{
    return triangles >= 200000 ? SphereSize{500, 201} : SphereSize{200, 51};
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

BENCHMARK(union_of_spheres)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(difference_of_spheres)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
