// view_redraw.cpp: frames per second of the four views of the minimal scripts over a large model.
//
// Needs an X server: run on a Release build as
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_view_redraw
// (Mesa's software rasteriser under Xvfb; on a desktop, hardware GL). Each
// iteration of BM_RedrawFourViews redraws the front, top, right and
// perspective views, 400 x 300 pixels each, filled and lit, with the model
// unselected (second argument 0) or selected (1), and waits for GL to
// finish; frames_per_s counts all four views as one frame, first_frame_ms
// is the first redraw after the model was made. BM_FloorVertexBuffer is
// the floor to compare it with: the same lit triangles from one vertex
// buffer per view, drawn in the same four views with the same projection,
// lights and swap, and nothing else. BM_RubberBandStep moves an XOR rubber
// band in the front view over the same model (erase, draw, show): its cost
// should not grow with the model. BM_RedrawDeepChain redraws the same four
// views over a chain of state.range(0) nested groups around one small
// model: each level costs the same, whatever its depth.
// Vertex buffers are GL 1.5: their prototypes come with glext.h.
#define GL_GLEXT_PROTOTYPES 1

#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/tcl_bridge.h"
#include "support/models.h"
#include "support/views.h"
#include "view/view.h"

#include <benchmark/benchmark.h>

#include <tcl.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// The views with a model of state.range(0) triangles in the world, its
// normals calculated, fitted to it. Results: the model, or NULL after the
// benchmark was skipped.
VorlObject *views_with_model(benchmark::State &state)
{
    if (!start_views()) {
        state.SkipWithError("no X display, Tk or Togl");
        return nullptr;
    }
    VorlObject *model = triangle_grid((int)state.range(0));
    object_calc_normals_force(model);
    object_add_child(world, model);
    fit_all_views();
    state.counters["polygons"] = (double)state.range(0);
    return model;
}

double milliseconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void count_frames(benchmark::State &state)
{
    state.counters["frames_per_s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_RedrawFourViews(benchmark::State &state)
{
    VorlObject *model = views_with_model(state);
    if (!model)
        return;
    if (state.range(1))
        vorl_select_object(model);
    const auto start = std::chrono::steady_clock::now();
    redraw_all_now();
    glFinish();
    state.counters["first_frame_ms"] = milliseconds_since(start);
    for (auto _ : state) {
        redraw_all_now();
        glFinish();
    }
    count_frames(state);
    clear_selection();
    object_delete(model);
}
BENCHMARK(BM_RedrawFourViews)
    ->ArgsProduct({{20000, 200000, 1000000}, {0, 1}})
    ->ArgNames({"triangles", "selected"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The model's triangles as GL_TRIANGLES: position and corner normal of each
// corner, interleaved.
std::vector<GLfloat> triangle_array(VorlObject *model)
{
    std::vector<GLfloat> data;
    data.reserve((size_t)model->numsurface * 18);
    for (listitem *l = model->surfacelist; l; l = l->next) {
        const Surface *surface = static_cast<const Surface *>(l->data);
        for (listitem *c = surface->corners; c; c = c->next) {
            const svertex_t *corner = static_cast<const svertex_t *>(c->data);
            const point3_t &p = corner->vertex->position;
            data.insert(data.end(), {p.x, p.y, p.z, corner->normal.x, corner->normal.y,
                                     corner->normal.z});
        }
    }
    return data;
}

// The view's frame set-up as the renderer makes it (cleared, projection,
// position, the lights of its kind, a lit white material), then the
// triangles of its buffer, then the swap.
void draw_floor_frame(VorlViewWin *view, GLuint buffer, GLsizei corners)
{
    view->set_current();
    view->draw_to_back();
    view->clear();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view->opengl_set_view_projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (view->is_3d()) {
        render_clear_lights();
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        render_headlight(view);
        view->opengl_set_view_position();
        render_lights();
    } else {
        view->opengl_set_view_position();
        render_orth_lights(view);
    }
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    set_col_lit(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(GLfloat), nullptr);
    glNormalPointer(GL_FLOAT, 6 * sizeof(GLfloat),
                    reinterpret_cast<const void *>(3 * sizeof(GLfloat)));
    glDrawArrays(GL_TRIANGLES, 0, corners);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    view->swap_buffers();
}

// The floor of BM_RedrawFourViews: a minimal program drawing the same lit
// triangles from one vertex buffer in each of the same four views.
void BM_FloorVertexBuffer(benchmark::State &state)
{
    VorlObject *model = views_with_model(state);
    if (!model)
        return;
    const std::vector<GLfloat> data = triangle_array(model);
    const GLsizei corners = (GLsizei)(data.size() / 6);
    std::vector<std::pair<VorlViewWin *, GLuint>> views;
    for (listitem *l = view_list; l; l = l->next) {
        VorlViewWin *view = static_cast<VorlViewWin *>(l->data);
        view->set_current();
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(data.size() * sizeof(GLfloat)), data.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        views.emplace_back(view, buffer);
    }
    auto frame = [&] {
        for (const auto &view : views)
            draw_floor_frame(view.first, view.second, corners);
        glFinish();
    };
    const auto start = std::chrono::steady_clock::now();
    frame();
    state.counters["first_frame_ms"] = milliseconds_since(start);
    for (auto _ : state)
        frame();
    count_frames(state);
    for (const auto &view : views) {
        view.first->set_current();
        glDeleteBuffers(1, &view.second);
    }
    object_delete(model);
}
BENCHMARK(BM_FloorVertexBuffer)
    ->Arg(20000)
    ->Arg(200000)
    ->Arg(1000000)
    ->ArgName("triangles")
    ->Unit(benchmark::kMillisecond)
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
