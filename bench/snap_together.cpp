// snap_together.cpp: time of snapping many selected vertices together by distance, and its undo.
//
// Run on a Release build: bench_snap_together [--benchmark_filter=...]. The
// model is a grid of at least n triangles (about n / 2 vertices 0.01 apart),
// every vertex selected in vertex mode. The distance 0.015 gathers each
// vertex with its untaken neighbours, diagonals included, so the clusters
// hold up to nine vertices. Each iteration is the step and its undo.
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"
#include "support/core.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

namespace {

VorlObject *grid = nullptr;

// The world holds one grid of at least n triangles, every vertex selected;
// built again when n changes.
void select_grid(int triangles)
{
    static int made = -1;
    start_bench_core();
    clear_all_undos();
    clear_all_redos();
    if (made != triangles) {
        clear_selection();
        if (grid)
            object_delete(grid);
        grid = triangle_grid(triangles);
        object_add_child(world, grid);
        made = triangles;
    }
    selectmode = kSelectVertex;
    int selected = 0;
    for (listitem *link = grid->vertexlist; link; link = link->next, selected++)
        static_cast<Vertex *>(link->data)->selected = 1;
    currentselection->num_vertices = selected;
    find_bounding_box();
}

void BM_SnapTogetherDistanceAndUndo(benchmark::State &state)
{
    select_grid((int)state.range(0));
    for (auto _ : state) {
        const int steps = undo_count;
        selected_snap_together_distance(0.015f);
        if (undo_count != steps + 1)
            state.SkipWithError("the step was not pushed");
        UNDO();
    }
    state.counters["vertices"] = grid->numvert;
}

BENCHMARK(BM_SnapTogetherDistanceAndUndo)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(320000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
