// move_drag.cpp: time of the per-vertex preview of a move drag over a large mesh.
//
// Run on a Release build: bench_move_drag [--benchmark_filter=...]. The
// model is a grid of a million triangles built in code, in vertex select
// mode with every vertex selected (arg 100) or one in a hundred (arg 1).
// BM_MovePreviewMotion is the work of one pointer motion before the views
// redraw: the marked vertices' offsets, the subdivided copies and the
// normals that moved. BM_MoveDragPress is the press's context (marking, the
// normals it will recalculate and the positions the undo step will put
// back); BM_MoveDragRelease the release's commit of the offsets and the
// undo step recorded for it (undone again, untimed).
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/transform.h"
#include "shell/undo.h"
#include "support/core.h"
#include "support/models.h"
#include "view/drag.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kTriangles = 1000000;

VorlObject *grid = nullptr;

// Every percent-th vertex of the grid selected in vertex mode.
void select_grid(int percent)
{
    if (!grid) {
        start_bench_core();
        grid = triangle_grid(kTriangles);
        object_add_child(world, grid);
        object_calc_normals_force(grid);
    }
    clear_all_undos();
    clear_all_redos();
    selectmode = kSelectVertex;
    int i = 0, selected = 0;
    for (listitem *link = grid->vertexlist; link; link = link->next, i++) {
        Vertex *vertex = static_cast<Vertex *>(link->data);
        vertex->selected = i % 100 < percent;
        selected += vertex->selected;
    }
    currentselection->num_vertices = selected;
    currentselection->num_objects = 0;
    currentselection->num_surfaces = 0;
    find_bounding_box();
}

void BM_MovePreviewMotion(benchmark::State &state)
{
    select_grid((int)state.range(0));
    DragContext *context = drag_context_new();
    point3_t delta = {0, 0, 0};
    for (auto _ : state) {
        delta.x += 0.01f;
        delta.y -= 0.005f;
        drag_context_move_preview(context, &delta);
    }
    drag_context_free(&context, 1);
    state.counters["moved"] = currentselection->num_vertices;
}

void BM_MoveDragPress(benchmark::State &state)
{
    select_grid((int)state.range(0));
    for (auto _ : state) {
        DragContext *context = drag_context_new();
        state.PauseTiming();
        drag_context_free(&context, 1);
        state.ResumeTiming();
    }
    state.counters["moved"] = currentselection->num_vertices;
}

void BM_MoveDragRelease(benchmark::State &state)
{
    select_grid((int)state.range(0));
    point3_t delta = {0.25f, -0.5f, 0};
    for (auto _ : state) {
        state.PauseTiming();
        DragContext *context = drag_context_new();
        drag_context_move_preview(context, &delta);
        state.ResumeTiming();
        if (!drag_context_release_move(&context, &delta))
            state.SkipWithError("the step was not pushed");
        state.PauseTiming();
        UNDO();
        state.ResumeTiming();
    }
    state.counters["moved"] = currentselection->num_vertices;
}

BENCHMARK(BM_MovePreviewMotion)->Arg(100)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveDragPress)->Arg(100)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveDragRelease)->Arg(100)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
