// selection_undo.cpp: time of selecting and clearing many vertices as undo steps, and of undoing and redoing them.
//
// Run on a Release build: bench_selection_undo [--benchmark_filter=...]. The
// scene is one object holding a square cloud of n vertices, selected in
// vertex mode. Each benchmark times one step; the steps before it (made with
// the timer paused) set up the selection and the undo stack it works on.
// BM_SelectAllMesh selects all in vertex mode in a grid of n triangles
// instead, where the surfaces decide which vertices are shown: all shown
// (second argument 0), or every other one hidden (1), the most work for
// telling the vertices that only hidden surfaces use.
#include "model/bounds.h"
#include "model/entity.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/prefs.h"
#include "shell/scene_commands.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>

namespace {

// Classes, world and preferences (the undo levels), once.
void start_core()
{
    static const bool started = [] {
        init_classes();
        world = new_world();
        init_prefs();
        return true;
    }();
    (void)started;
}

// The world holds one object: a cloud of n vertices, or a grid of n
// triangles (mesh); built again when either changes.
void make_scene(int n, bool mesh)
{
    static int made = -1;
    static bool made_mesh = false;
    if (made == n && made_mesh == mesh)
        return;
    clear_all_undos();
    clear_all_redos();
    object_delete(world);
    world = new_world();
    VorlObject *object = mesh ? triangle_grid(n) : vorl_new_object();
    int side = (int)std::ceil(std::sqrt((double)n));
    listitem *tail = nullptr;
    for (int i = 0; i < n && !mesh; i++)
        tail = vorl_object_add_vertex_fast(
            object, new_vertex_set(i % side * 0.01f, i / side * 0.01f, 0), tail);
    object_add_child(world, object);
    made = n;
    made_mesh = mesh;
}

void start(int n, bool mesh)
{
    start_core();
    make_scene(n, mesh);
    selectmode = kSelectVertex;
    clear_all_undos();
    clear_all_redos();
    clear_selection();
}

// Every other surface of the scene's object hidden, or none.
bool hide_every_other = false;
void set_hidden_surfaces()
{
    VorlObject *object = static_cast<VorlObject *>(world->childrenlist->data);
    int i = 0;
    for (listitem *link = object->surfacelist; link; link = link->next)
        static_cast<Surface *>(link->data)->hidden = hide_every_other && i++ % 2;
}

// The undo stack's and clear's answers are not wanted here.
void undo_step()
{
    UNDO();
}

void redo_step()
{
    REDO();
}

void clear_step()
{
    command_clear_selection();
}

// Runs the setup steps with the timer paused, then times step.
void run(benchmark::State &state, std::initializer_list<void (*)()> setup, void (*step)(),
         bool mesh = false)
{
    const int n = (int)state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        start(n, mesh);
        for (auto *before : setup)
            before();
        state.ResumeTiming();
        step();
    }
    state.counters[mesh ? "triangles" : "vertices"] = n;
}

void BM_SelectAll(benchmark::State &state)
{
    run(state, {}, select_all);
}
void BM_SelectAllMesh(benchmark::State &state)
{
    hide_every_other = state.range(1) != 0;
    run(state, {set_hidden_surfaces}, select_all, true);
    state.counters["hidden_half"] = (double)hide_every_other;
}
void BM_UndoSelectAll(benchmark::State &state)
{
    run(state, {select_all}, undo_step);
}
void BM_RedoSelectAll(benchmark::State &state)
{
    run(state, {select_all, undo_step}, redo_step);
}
void BM_ClearSelection(benchmark::State &state)
{
    run(state, {select_all}, clear_step);
}
void BM_UndoClearSelection(benchmark::State &state)
{
    run(state, {select_all, clear_step}, undo_step);
}
void BM_RedoClearSelection(benchmark::State &state)
{
    run(state, {select_all, clear_step, undo_step}, redo_step);
}

// 100,000 is the size to report; the smaller sizes show how time grows. The
// setup of a step can cost as much as the step, so the iterations are fixed.
#define SIZES                                                                                      \
    ->Arg(4000)->Arg(8000)->Arg(16000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_SelectAll) SIZES;
BENCHMARK(BM_SelectAllMesh)
    ->ArgsProduct({{1000000}, {0, 1}})
    ->ArgNames({"triangles", "hidden_half"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoSelectAll) SIZES;
BENCHMARK(BM_RedoSelectAll) SIZES;
BENCHMARK(BM_ClearSelection) SIZES;
BENCHMARK(BM_UndoClearSelection) SIZES;
BENCHMARK(BM_RedoClearSelection) SIZES;

} // namespace

BENCHMARK_MAIN();
