// transform_undo.cpp: time of moving, turning and scaling a large selection and undoing it.
//
// Run on a Release build: bench_transform_undo [--benchmark_filter=...]. The
// model is a grid of a million triangles built in code, everything selected
// in vertex mode (arg 3), surface mode (arg 2) or as one object in object
// mode (arg 1). Each
// iteration is one step and its undo; the redo list it leaves is ended by
// the next step, so one record at a time is alive. peak_rss_MB is the
// process's peak resident memory so far (getrusage).
#include "model/bounds.h"
#include "model/entity.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kTriangles = 1000000;

VorlObject *grid = nullptr;

// The grid in the world, selected in the select mode without an undo step.
void select_grid(int mode)
{
    if (!grid) {
        init_classes();
        world = new_world();
        create_palette();
        grid = triangle_grid(kTriangles);
        object_add_child(world, grid);
        object_calc_normals_force(grid);
    }
    clear_all_undos();
    clear_all_redos();
    selectmode = mode;
    grid->selected = mode == kSelectObject;
    int selected = 0;
    for (listitem *link = grid->vertexlist; link; link = link->next, selected++)
        static_cast<Vertex *>(link->data)->selected = mode == kSelectVertex;
    int surfaces = 0;
    for (listitem *link = grid->surfacelist; link; link = link->next, surfaces++)
        static_cast<Surface *>(link->data)->selected = mode == kSelectSurface;
    currentselection->num_vertices = mode == kSelectVertex ? selected : 0;
    currentselection->num_objects = mode == kSelectObject ? 1 : 0;
    currentselection->num_surfaces = mode == kSelectSurface ? surfaces : 0;
    find_bounding_box();
}

double peak_rss_mb()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

template <class Step> void step_and_undo(benchmark::State &state, Step step)
{
    select_grid((int)state.range(0));
    for (auto _ : state) {
        if (!step())
            state.SkipWithError("the step was not pushed");
        UNDO();
    }
    state.counters["vertices"] = grid->numvert;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_MoveAndUndo(benchmark::State &state)
{
    point3_t by = {0.25f, -0.5f, 1e3f};
    step_and_undo(state, [&by] { return selected_translate(&by); });
}

void BM_RotateAndUndo(benchmark::State &state)
{
    step_and_undo(state, [] { return rotate_selection_f(10, 20, 30); });
}

void BM_ScaleAndUndo(benchmark::State &state)
{
    step_and_undo(state, [] { return selected_scale(3, 0.5f, 1e-3f); });
}

BENCHMARK(BM_MoveAndUndo)
    ->Arg(kSelectVertex)
    ->Arg(kSelectSurface)
    ->Arg(kSelectObject)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateAndUndo)
    ->Arg(kSelectVertex)
    ->Arg(kSelectSurface)
    ->Arg(kSelectObject)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleAndUndo)
    ->Arg(kSelectVertex)
    ->Arg(kSelectSurface)
    ->Arg(kSelectObject)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
