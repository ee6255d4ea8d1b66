// view_redraw.cpp: frames per second of the four views of the minimal scripts over a large model.
//
// Needs an X server: run on a Release build as
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_view_redraw
// (Mesa's software rasteriser under Xvfb; on a desktop, hardware GL). Each
// iteration redraws the front, top, right and perspective views, 400 x 300
// pixels each, filled and lit, and waits for GL to finish; frames_per_s
// counts all four views as one frame. BM_RubberBandStep moves an XOR
// rubber band in the front view over the same model (erase, draw, show):
// its cost should not grow with the model. BM_RedrawDeepChain redraws the
// same four views over a chain of state.range(0) nested groups around one
// small model: each level costs the same, whatever its depth.
#include "model/model.h"
#include "shell/shell.h"
#include "support/models.h"
#include "support/views.h"
#include "view/view.h"

#include <benchmark/benchmark.h>

#include <tcl.h>

namespace {

// The views with a model of state.range(0) triangles in the world, fitted
// to it. Results: the model, or NULL after the benchmark was skipped.
VorlObject *views_with_model(benchmark::State &state)
{
    if (!start_views()) {
        state.SkipWithError("no X display, Tk or Togl");
        return nullptr;
    }
    VorlObject *model = triangle_grid((int)state.range(0));
    object_add_child(world, model);
    fit_all_views();
    state.counters["polygons"] = (double)state.range(0);
    return model;
}

void BM_RedrawFourViews(benchmark::State &state)
{
    VorlObject *model = views_with_model(state);
    if (!model)
        return;
    for (auto _ : state) {
        redraw_all_now();
        glFinish();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    object_delete(model);
}
BENCHMARK(BM_RedrawFourViews)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RubberBandStep(benchmark::State &state)
{
    VorlObject *model = views_with_model(state);
    if (!model)
        return;
    redraw_all_now();
    VorlViewWin *front = vorl_winid_to_view(0);
    int corner = 0;
    auto band = [front](int corner) {
        vorl_view_prepare_for_2d_drawing(front);
        set_col(0);
        front->xor_rect_stipple(20, 20, 100 + corner, 80 + corner);
    };
    band(corner);
    for (auto _ : state) {
        band(corner);
        corner = (corner + 1) % 100;
        band(corner);
        Tcl_Eval(interp, "update idletasks");
        glFinish();
    }
    state.counters["steps_per_s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    redraw_all_now();
    object_delete(model);
}
BENCHMARK(BM_RubberBandStep)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// world > group > ... > group > a two-triangle model, depth levels below
// the world, built from the bottom up (linking under a group that has no
// parent yet walks no ancestors). Results: the outermost group.
VorlObject *group_chain(int depth)
{
    VorlObject *below = triangle_grid(2);
    for (int i = 1; i < depth; i++) {
        VorlObject *group = vorl_new_group();
        object_add_child(group, below);
        below = group;
    }
    object_add_child(world, below);
    return below;
}

// Frees the chain from the bottom up, one childless object at a time.
void free_chain(VorlObject *top)
{
    VorlObject *object = top;
    while (object->childrenlist)
        object = static_cast<VorlObject *>(object->childrenlist->data);
    while (object) {
        VorlObject *parent = object == top ? nullptr : object->parent;
        object_free(object);
        object = parent;
    }
}

void BM_RedrawDeepChain(benchmark::State &state)
{
    if (!start_views()) {
        state.SkipWithError("no X display, Tk or Togl");
        return;
    }
    VorlObject *top = group_chain((int)state.range(0));
    for (auto _ : state) {
        redraw_all_now();
        glFinish();
    }
    state.counters["levels"] = (double)state.range(0);
    state.counters["per_level"] =
        benchmark::Counter((double)state.range(0) * (double)state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    free_chain(top);
}
BENCHMARK(BM_RedrawDeepChain)->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
