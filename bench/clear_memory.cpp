// clear_memory.cpp: the memory a session keeps after it builds a large model and clears it.
//
// Run on a Release build: bench_clear_memory; the rows with views need an X
// server (xvfb-run -a bench_clear_memory). Each iteration forks a child that
// starts from the core alone (or with the four views of bench/support on
// screen), builds a grid of the given triangles in the scene with its
// normals, moves it all (so that the undo list holds the positions it
// replaced), draws it in the views, and then clears everything with
// "vorl clear_all" and draws the empty views. built_MiB is the resident
// growth (VmRSS less the resident size at the start) once the model stands
// and was moved and drawn, peak_MiB the peak growth, and cleared_MiB what is
// still resident after clear_all: the memory the session holds on to while
// its scene is empty.
#include "model/hierarchy.h"
#include "model/normals.h"
#include "model/world.h"
#include "shell/scene_commands.h"
#include "shell/selection.h"
#include "shell/tcl_bridge.h"
#include "shell/transform.h"
#include "support/child.h"
#include "support/core.h"
#include "support/models.h"
#include "support/resident.h"
#include "support/views.h"
#include "view/view.h"

#include <benchmark/benchmark.h>
#include <tcl.h>

namespace
{

struct Measured {
    long long built = -1; // growth, bytes; -1 when the child failed
    long long peak = 0;
    long long cleared = 0;
};

constexpr int kViews = 4;

// Draws every view now and waits until GL has finished.
void draw_views(bool with_views)
{
    if (!with_views)
        return;
    redraw_all_now();
    for (int id = 0; id < kViews; id++) {
        if (VorlViewWin *view = vorl_winid_to_view(id)) {
            view->set_current();
            glFinish();
        }
    }
}

Measured build_and_clear(int triangles, bool with_views)
{
    Measured result;
    start_bench_core();
    if (with_views && !start_views())
        return result;
    const long long before = reset_peak();
    VorlObject *grid = triangle_grid(triangles);
    object_add_child(world, grid);
    object_calc_normals_force(grid);
    select_all();
    point3_t step = {0.5f, 0, 0};
    selected_translate(&step);
    draw_views(with_views);
    result.built = status_bytes("VmRSS") - before;
    if (with_views) {
        Tcl_Eval(interp, "vorl clear_all");
        Tcl_Eval(interp, "update idletasks");
    } else {
        command_clear_all();
    }
    draw_views(with_views);
    result.peak = status_bytes("VmHWM") - before;
    result.cleared = status_bytes("VmRSS") - before;
    return result;
}

// range(0): triangles; range(1): 1 with the four views on screen.
void BM_ClearAfterLargeModel(benchmark::State &state)
{
    const int triangles = int(state.range(0));
    const bool with_views = state.range(1) != 0;
    Measured last;
    for (auto _ : state) {
        last = in_child([&] { return build_and_clear(triangles, with_views); });
        if (last.built < 0) {
            state.SkipWithError(with_views ? "the child process failed (no X server?)"
                                           : "the child process failed");
            return;
        }
    }
    const double mib = 1024.0 * 1024.0;
    state.counters["built_MiB"] = double(last.built) / mib;
    state.counters["peak_MiB"] = double(last.peak) / mib;
    state.counters["cleared_MiB"] = double(last.cleared) / mib;
}
BENCHMARK(BM_ClearAfterLargeModel)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->ArgNames({"triangles", "views"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
