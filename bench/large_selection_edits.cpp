// large_selection_edits.cpp: time and peak memory of edits of a whole model
// of a million triangles (half a million for bevel and spike), each in a
// fresh process.
//
// Run on a Release build: bench_large_selection_edits. Each iteration forks
// a child that builds the grid of bench/support, selects all of it (object
// mode for reduce and explode, surface mode for the others), resets its
// peak resident size and runs one edit through its command: reduce to 50 %,
// extrude along the normals by one section, explode, bevel, spike. ms is
// the edit's time, peak_MB the resident growth at its peak (VmHWM less the
// resident size before), surfaces_made the surfaces of the world after
// less before (0 when the edit was refused).
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/world.h"
#include "modelling/bevel.h"
#include "modelling/delaunay.h"
#include "modelling/extrude.h"
#include "modelling/polygon_reduction.h"
#include "shell/selection.h"
#include "support/child.h"
#include "support/core.h"
#include "support/models.h"
#include "support/resident.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

struct Measured {
    double seconds = 0;
    long long peak_growth = 0;
    long surfaces_made = 0;
};

enum Edit { kReduce, kExtrudeNormals, kExplode, kBevel, kSpike };

void run_edit(Edit edit)
{
    switch (edit) {
    case kReduce:
        selected_objects_reduce(50);
        break;
    case kExtrudeNormals:
        selected_extrude_normal_dist(0.01f, 1);
        break;
    case kExplode:
        selected_object_explode(0.01f);
        break;
    case kBevel:
        selected_surfaces_bevel();
        break;
    case kSpike:
        selected_spike_surfaces();
        break;
    }
}

Measured measure(Edit edit, int triangles)
{
    return in_child([&] {
        start_bench_core();
        VorlObject *grid = alone_and_selected(triangle_grid(triangles));
        if (edit == kReduce || edit == kExplode) {
            clear_selection();
            selectmode = kSelectObject;
            vorl_select_object(grid);
        }
        const long before_surfaces = surfaces_below(world);
        const long long before = reset_peak();
        const auto start = std::chrono::steady_clock::now();
        run_edit(edit);
        Measured result;
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.peak_growth = status_bytes("VmHWM") - before;
        result.surfaces_made = surfaces_below(world) - before_surfaces;
        return result;
    });
}

void BM_LargeSelectionEdit(benchmark::State &state)
{
    const Edit edit = Edit(state.range(0));
    const int triangles = int(state.range(1));
    Measured last;
    for (auto _ : state) {
        last = measure(edit, triangles);
        state.SetIterationTime(last.seconds);
    }
    state.counters["peak_MB"] = double(last.peak_growth) / (1024 * 1024);
    state.counters["surfaces_made"] = double(last.surfaces_made);
}

} // namespace

BENCHMARK(BM_LargeSelectionEdit)
    ->ArgNames({"edit", "triangles"})
    ->Args({kReduce, 1000000})
    ->Args({kExtrudeNormals, 1000000})
    ->Args({kExplode, 1000000})
    ->Args({kBevel, 500000})
    ->Args({kSpike, 500000})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
