// extrusion.cpp: time of extruding every face of a large grid, along a vector and
// along the normals, and of undoing and redoing it.
//
// Run on a Release build: bench_extrusion [--benchmark_filter=...]. The grid
// of n triangles is selected whole in surface mode: its rim is swept into
// walls, every triangle gets a cap, and the originals go with their inner
// vertices. Each benchmark times one step on a fresh grid; building it and
// selecting it are untimed.
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "modelling/extrude.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/core.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

namespace {

// A fresh grid of n triangles alone in the world, every face selected in
// surface mode, and no steps on the stack.
VorlObject *grid_selected(int triangles)
{
    return alone_and_selected(triangle_grid(triangles));
}

enum Step { kExtrude, kExtrudeNormals, kUndo, kRedo };

void time_step(benchmark::State &state, Step step)
{
    start_bench_core();
    prefs.undo_levels2 = 50;
    VorlObject *grid = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        grid = grid_selected((int)state.range(0));
        if (step == kUndo || step == kRedo)
            selected_extrude_dist(0, 0, 1, 1);
        if (step == kRedo)
            UNDO();
        state.ResumeTiming();
        switch (step) {
        case kExtrude:
            selected_extrude_dist(0, 0, 1, 1);
            break;
        case kExtrudeNormals:
            selected_extrude_normal_dist(1, 1);
            break;
        case kUndo:
            UNDO();
            break;
        case kRedo:
            REDO();
            break;
        }
    }
    state.counters["surfaces"] = grid ? grid->numsurface : 0;
    clear_all_undos();
    clear_all_redos();
    clear_selection();
    if (grid)
        object_delete(grid);
}

void BM_ExtrudeAllFaces(benchmark::State &state)
{
    time_step(state, kExtrude);
}

void BM_ExtrudeAllFacesAlongNormals(benchmark::State &state)
{
    time_step(state, kExtrudeNormals);
}

void BM_UndoExtrudeAllFaces(benchmark::State &state)
{
    time_step(state, kUndo);
}

void BM_RedoExtrudeAllFaces(benchmark::State &state)
{
    time_step(state, kRedo);
}

// Linear: ten times the faces take about ten times as long.
BENCHMARK(BM_ExtrudeAllFaces)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtrudeAllFacesAlongNormals)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoExtrudeAllFaces)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoExtrudeAllFaces)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
