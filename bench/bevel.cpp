// bevel.cpp: time of bevelling every quad of a large grid, of undoing and
// redoing it, and the memory its undo record holds.
//
// Run on a Release build: bench_bevel [--benchmark_filter=...]. The grid of
// n quads (400 x 250 for 100,000) is selected whole in surface mode; each
// bevel gives every quad a cap and four sides over four new vertices.
// Building and selecting the grid are untimed. record_MB is what the
// executed record holds: the links of its added and removed lists, the
// replaced quads with their corners (freed with the record), the selection
// snapshot and the record itself, each at its slot size.
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/world.h"
#include "modelling/bevel.h"
#include "modelling/modify_geometry.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/core.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// A fresh grid of about n quads alone in the world, every quad selected in
// surface mode, and no steps on the stack.
VorlObject *grid_selected(int quads)
{
    clear_all_undos();
    clear_all_redos();
    clear_selection();
    if (world->childrenlist)
        object_delete(static_cast<VorlObject *>(world->childrenlist->data));
    const int columns = (int)std::lround(std::sqrt(quads * 1.6));
    VorlObject *grid = quad_grid(columns, (quads + columns - 1) / columns);
    object_calc_normals_force(grid);
    object_add_child(world, grid);
    selectmode = kSelectSurface;
    vorl_selection_select_surfacelist(grid->surfacelist);
    return grid;
}

// Bytes of a record slot of the size (slots come in steps of 8).
size_t slot(size_t size)
{
    return (size + 7) / 8 * 8;
}

size_t record_bytes(const UndoableModifyGeometry &record)
{
    size_t links = (size_t)list_count(record.added_vertices) +
                   (size_t)list_count(record.added_surfaces) +
                   (size_t)list_count(record.removed_surfaces);
    size_t bytes = sizeof(UndoableBevel) + sizeof(VorlSelection);
    if (record.selection_before)
        links += (size_t)list_count(record.selection_before->items);
    for (listitem *link = record.removed_surfaces; link; link = link->next) {
        const Surface *surface = static_cast<Surface *>(link->data);
        bytes += slot(sizeof(Surface)) +
                 surface->corner_count * (slot(sizeof(svertex_t)) + slot(sizeof(listitem)));
    }
    return bytes + links * slot(sizeof(listitem));
}

enum Step { kBevel, kUndo, kRedo };

void time_step(benchmark::State &state, Step step)
{
    start_bench_core();
    prefs.undo_levels2 = 50;
    VorlObject *grid = nullptr;
    UndoableBevel *record = nullptr;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grid = grid_selected((int)state.range(0));
        const int quads = grid->numsurface;
        record = new UndoableBevel(0);
        if (step != kBevel) {
            add_undoable("bevel", record);
            if (step == kRedo)
                UNDO();
        }
        state.ResumeTiming();
        switch (step) {
        case kBevel:
            if (!add_undoable("bevel", record))
                state.SkipWithError("nothing was bevelled");
            break;
        case kUndo:
            UNDO();
            break;
        case kRedo:
            REDO();
            break;
        }
        state.PauseTiming();
        if (step != kUndo && grid->numsurface != 5 * quads)
            state.SkipWithError("not every quad was bevelled");
        if (step == kBevel)
            bytes = record_bytes(*record);
        state.ResumeTiming();
    }
    state.counters["quads"] = grid ? grid->numsurface / (step == kUndo ? 1 : 5) : 0;
    if (step == kBevel)
        state.counters["record_MB"] = bytes / 1e6;
    clear_all_undos();
    clear_all_redos();
    clear_selection();
    if (grid)
        object_delete(grid);
}

// Linear: ten times the quads take about ten times as long.
BENCHMARK_CAPTURE(time_step, BevelAllQuads, kBevel)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(time_step, UndoBevelAllQuads, kUndo)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(time_step, RedoBevelAllQuads, kRedo)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
