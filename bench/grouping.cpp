// grouping.cpp: time of grouping and ungrouping many objects, and of undoing both.
//
// Run on a Release build: bench_grouping. The world holds n small cubes side
// by side, every one selected in group mode (every other one for the
// "sparse" rows). group/n: one "group" step and its undo; ungroup/n: one
// "ungroup" of a group holding the n cubes and its undo. Each iteration
// times the step and its undo; the scene is back as it was after both.
#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/world.h"
#include "shell/grouping.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/core.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

namespace {

// The world holds object_count cubes; built again when the count changes.
void make_cubes(int object_count)
{
    static int made = -1;
    if (made == object_count)
        return;
    start_bench_core();
    empty_world();
    listitem *cubes = cube_rows(object_count);
    object_add_children(world, cubes);
    list_free(&cubes);
    made = object_count;
}

// Selects every step-th child of the world in group mode.
void select_every(int step)
{
    clear_all_undos();
    clear_all_redos();
    clear_selection();
    selectmode = kSelectGroup;
    listitem *chosen = nullptr;
    int i = 0;
    for (listitem *link = world->childrenlist; link; link = link->next, i++)
        if (i % step == 0)
            list_add_item_head(&chosen, link->data);
    vorl_selection_select_objectlist(chosen);
    list_free(&chosen);
}

void group_and_undo(benchmark::State &state)
{
    make_cubes((int)state.range(0));
    select_every((int)state.range(1));
    for (auto _ : state) {
        group_selected_objects();
        UNDO();
    }
    clear_all_redos();
}
BENCHMARK(group_and_undo)
    ->ArgsProduct({{2000, 16000}, {1, 2}})
    ->ArgNames({"n", "every"})
    ->Unit(benchmark::kMillisecond);

void ungroup_and_undo(benchmark::State &state)
{
    make_cubes((int)state.range(0));
    select_every(1);
    group_selected_objects();
    clear_all_undos();
    for (auto _ : state) {
        ungroup_selected_objects();
        UNDO();
    }
    clear_all_redos();
    // Back to the cubes alone in the world for the next row.
    select_every(1);
    ungroup_selected_objects();
    clear_all_undos();
}
BENCHMARK(ungroup_and_undo)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
