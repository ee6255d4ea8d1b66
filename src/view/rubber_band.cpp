// rubber_band.cpp: the selection rectangle shown while a rubber band is dragged.
//
// The rectangle is an XOR shape of its window (xor_overlay.cpp): shown over
// a saved copy of the window's picture, it needs neither the front buffer
// (which Mesa's software renderer reads back black) nor a redraw of the
// scene for every motion. Drawn again it goes; a new frame of the window
// takes it away by itself.
#include "view/drag.h"
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "view/view.h"

#include <climits>

VorlWin *rubber_view = nullptr;

namespace
{

// The rectangle shown now, and the frame it was shown over.
struct RubberData {
    int shown = 0;
    int x = 0, y = 0, w = 0, h = 0;
    unsigned long frame = 0;
};

RubberData rubberdata;

void toggle_rect(VorlWin *window, int x, int y, int w, int h)
{
    window->set_current();
    // Window pixels, y down, in the foreground colour: the same call again
    // finds the same shape.
    window->prepare_opengl_mouse();
    set_col(0);
    window->xor_rect(x, y, w, h);
}

} // namespace

void rubber_band_init(VorlWin *window)
{
    rubber_band_cleanup();
    rubber_view = window;
}

void rubber_band_cleanup()
{
    RubberData &r = rubberdata;
    // A repaint asked for and not drawn yet is a new frame all the same:
    // drawn now, so that the frame count tells whether the band still shows.
    if (rubber_view)
        rubber_view->flush_redraw();
    if (r.shown && rubber_view && rubber_view->frames_swapped == r.frame)
        toggle_rect(rubber_view, r.x, r.y, r.w, r.h);
    r = RubberData();
}

void rubber_band_forget_window(VorlWin *window)
{
    if (!window || rubber_view != window)
        return;
    // The window is going: nothing is drawn in it any more.
    rubberdata = RubberData();
    rubber_view = nullptr;
}

void rubber_band_draw_rect(int x, int y, int w, int h)
{
    if (!rubber_view)
        return;
    rubber_view->flush_redraw();
    RubberData &r = rubberdata;
    if (r.shown && r.x == x && r.y == y && r.w == w && r.h == h &&
        rubber_view->frames_swapped == r.frame)
        return;
    rubber_band_cleanup();
    toggle_rect(rubber_view, x, y, w, h);
    r = {1, x, y, w, h, rubber_view->frames_swapped};
}

void render_rubber_band(int x1, int y1, int x2, int y2)
{
    // In 64 bits: corners at the ends of the int range overflow an int.
    const long long w = (long long)x2 - x1, h = (long long)y2 - y1;
    if (w < INT_MIN || w > INT_MAX || h < INT_MIN || h > INT_MAX)
        return;
    rubber_band_draw_rect(x1, y1, (int)w, (int)h);
}

// ---------------------------------------------------------------------------
// Selection by a box seen in an orthographic view
// ---------------------------------------------------------------------------

void find_points_inside(VorlObject *object, point3_t *max, point3_t *min, VorlViewWin *view,
                        listitem **vertices, listitem **objects)
{
    // The box is seen in an orthographic view; the perspective view (and
    // no view) finds nothing.
    const int projection = vorl_view_get_projection(view);
    if (projection < 0 || projection > 5)
        return;
    const bool vertex_mode = selectmode == kSelectVertex;
    for (VorlObject *each : object_tree_preorder(object)) {
        if (!vorl_object_is_visible(each))
            continue;
        if (each->type == OBJECT_LIGHT) {
            if (point_inside_box2(projection, &each->loc, max, min))
                list_add_item_head(objects, each);
            continue;
        }
        bool found = false;
        for (listitem *link = each->vertexlist; link; link = link->next) {
            Vertex *vertex = static_cast<Vertex *>(link->data);
            if (!point_inside_box2(projection, &vertex->position, max, min))
                continue;
            if (!found)
                list_add_item_head(objects, each);
            found = true;
            // Outside vertex mode one vertex inside is enough.
            if (!vertex_mode)
                break;
            list_add_item_head(vertices, vertex);
        }
    }
}

void select_all_inside(point3_t *a, point3_t *b, VorlViewWin *view, int add, int remove)
{
    point3_t max, min;
    find_box(a, b, &max, &min);
    if (!add && !remove)
        clear_selection();
    listitem *vertices = nullptr;
    listitem *objects = nullptr;
    if (world)
        find_points_inside(world, &max, &min, view, &vertices, &objects);
    if (selectmode == kSelectVertex) {
        if (remove)
            vorl_selection_deselect_vertexlist(vertices);
        else
            vorl_selection_select_vertexlist(vertices);
    }
    debugf("number of vertices selected = %d\n", list_count(vertices));
    find_bounding_box();
    vorl_view_redraw(view);
    list_free(&vertices);
    list_free(&objects);
}
