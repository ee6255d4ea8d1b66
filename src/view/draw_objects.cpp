// draw_objects.cpp: new objects drawn with the mouse: polygons and lines
// click by click, shapes by dragging out their box, lights by a click.
#include "view/drag.h"
#include "view/view.h"

#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "model/surface.h"
#include "model/texture_mapping.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/status.h"
#include "shell/transform.h"
#include "shell/undo.h"

#include <cmath>
#include <vector>

VorlObject *created_object = nullptr;
DrawContext draw_context = {nullptr, nullptr, 0};

namespace {

// ---------------------------------------------------------------------------
// Mode tables
// ---------------------------------------------------------------------------

struct ClickDrawnMode {
    int mode;
    const char *object_name;
    int surface_type;
};

constexpr ClickDrawnMode kClickDrawnModes[] = {
    {20, "poly", SURFACE_POLYGON},
    {21, "polyline", SURFACE_CLOSEDLINE},
    {22, "line", SURFACE_LINE},
};

// A builder makes a unit-sized object centred on the origin, oriented by
// the plane code of the press.
struct DragDrawnMode {
    int mode;
    const char *undo_name;
    int solid;
    VorlObject *(*build)(int plane);
};

const DragDrawnMode kDragDrawnModes[] = {
    {23, "add ellipse", 0, create_regular_elipse},
    {24, "add disk", 0, create_regular_disk},
    {25, "add rect", 0, create_regular_rect},
    {26, "add grid", 0, create_regular_grid},
    {27, "add mesh", 0, create_regular_mesh},
    {28, "add box", 1, [](int) { return create_regular_cube(); }},
    {29, "add cylinder", 1, new_cylinder},
    {30, "add sphere", 1, [](int) { return create_regular_sphere(); }},
    {33, "add block", 1, [](int) { return create_regular_block(); }},
};

constexpr int kLightMode = 31;

const ClickDrawnMode *click_drawn_mode(int code)
{
    for (const ClickDrawnMode &row : kClickDrawnModes)
        if (row.mode == code)
            return &row;
    return nullptr;
}

const DragDrawnMode *drag_drawn_mode(int code)
{
    for (const DragDrawnMode &row : kDragDrawnModes)
        if (row.mode == code)
            return &row;
    return nullptr;
}

bool same_point(const point3_t &a, const point3_t &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// ---------------------------------------------------------------------------
// The object being drawn by clicks
// ---------------------------------------------------------------------------

void clear_draw_context()
{
    draw_context = {nullptr, nullptr, 0};
}

// Whether the object hangs below the world. Only live objects are read:
// a destroyed one has already left the context.
bool in_scene(const VorlObject *object)
{
    for (; object; object = object->parent)
        if (object == world)
            return true;
    return false;
}

bool object_holds_surface(const VorlObject *object, const Surface *surface)
{
    for (listitem *link = object->surfacelist; link; link = link->next)
        if (link->data == surface)
            return true;
    return false;
}

// Whether an object is being drawn. One that has left the scene since
// (deleted as a step that can be undone, or its world swapped out), or
// whose surface has gone, is given up.
bool drawing_in_progress()
{
    if (!draw_context.object)
        return false;
    if (in_scene(draw_context.object) &&
        object_holds_surface(draw_context.object, draw_context.surface))
        return true;
    clear_draw_context();
    return false;
}

// The vertex of the surface's last corner, or none.
Vertex *last_vertex(Surface *surface)
{
    auto *corner = static_cast<svertex_t *>(list_last_item(surface->corners));
    return corner ? corner->vertex : nullptr;
}

// ---------------------------------------------------------------------------
// Undo records of drawing by clicks
// ---------------------------------------------------------------------------

// The new object with its first vertex enters the world; drawing goes on
// with it.
class UndoableDrawObjectStart : public UndoableSelection {
public:
    UndoableDrawObjectStart(VorlObject *object, Surface *surface, int projection)
        : object(object), surface(surface), projection(projection)
    {
    }
    ~UndoableDrawObjectStart() override
    {
        // Out of the scene (undone, or never pushed): the object is ours.
        // Its destruction clears the context if it names it.
        if (removed)
            object_free(object);
    }
    void execute() override
    {
        // Again at redo: the selection before is taken afresh.
        vorl_selection_free(before);
        before = vorl_selection_get_snapshot();
        clear_selection();
        object_add_child(world, object);
        removed = 0;
        redraw_all();
        draw_context = {object, surface, projection};
    }
    void undo() override
    {
        if (object->parent)
            object_remove_child(object->parent, object);
        removed = 1;
        if (draw_context.object == object)
            clear_draw_context();
        UndoableSelection::undo();
    }
    void redo() override { execute(); }

private:
    VorlObject *object;
    Surface *surface;
    int projection;
    int removed = 1;
};

// One more corner at the end of the surface, at a new vertex.
class UndoableDrawObjectAddVertex : public Undoable {
public:
    UndoableDrawObjectAddVertex(Vertex *vertex, Surface *surface, VorlObject *object)
        : vertex(vertex), surface(surface), object(object)
    {
    }
    ~UndoableDrawObjectAddVertex() override
    {
        if (removed)
            vertex_free(vertex);
    }
    void execute() override
    {
        // A surface that holds all the corners it can takes no more.
        if (!surface_add_vertex(surface, vertex, 0, 0)) {
            abort();
            return;
        }
        object_add_vertex(object, vertex);
        object_calc_normals(object);
        removed = 0;
        redraw_all();
    }
    void undo() override
    {
        surface_remove_vertex(surface, vertex);
        object_remove_vertex(object, vertex);
        surface_calc_normal(surface);
        removed = 1;
        redraw_all();
    }

private:
    Vertex *vertex;
    Surface *surface;
    VorlObject *object;
    int removed = 1;
};

// The finished object gets texture coordinates for the view drawing
// started in, its normals and its centre, and becomes the selection. Undo
// gives back the centre and texture coordinates it had, so that taking the
// vertices away afterwards leaves the object as it was drawn.
class UndoableDrawObjectEnd : public UndoableSelection {
public:
    UndoableDrawObjectEnd(VorlObject *object, int projection)
        : object(object), projection(projection)
    {
    }
    void execute() override
    {
        vorl_selection_free(before);
        before = vorl_selection_get_snapshot();
        keep_mapping();
        finish();
        clear_selection();
        vorl_select_object(object);
        // Clearing said "nothing selected": the new object is.
        selection_show_object(object, true);
        redraw_all();
    }
    void undo() override
    {
        object->loc = loc;
        size_t i = 0;
        for_each_corner([&](svertex_t *corner) {
            if (i < uv.size()) {
                corner->u = uv[i].u;
                corner->v = uv[i].v;
            }
            i++;
        });
        object_changed(object);
        UndoableSelection::undo();
    }
    void redo() override
    {
        // Drawing was over when this step was first taken: it does not go
        // on with the object that redoing the start made current again.
        if (draw_context.object == object)
            clear_draw_context();
        finish();
        UndoableSelection::redo();
    }

private:
    struct Uv {
        float u, v;
    };

    template <class Visit> void for_each_corner(Visit &&visit)
    {
        for (listitem *s = object->surfacelist; s; s = s->next)
            for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next)
                visit(static_cast<svertex_t *>(c->data));
    }
    void keep_mapping()
    {
        loc = object->loc;
        uv.clear();
        for_each_corner([&](svertex_t *corner) { uv.push_back({corner->u, corner->v}); });
    }
    void finish()
    {
        calc_texture_coors(object, projection);
        object_calc_normals_force(object);
        object_calculate_centre(object);
    }

    VorlObject *object;
    int projection;
    point3_t loc = {0, 0, 0};
    std::vector<Uv> uv;
};

// Finishes the object being drawn with the vertices it has.
void end_draw_object()
{
    if (!drawing_in_progress())
        return;
    VorlObject *object = draw_context.object;
    const int projection = draw_context.projection;
    clear_draw_context();
    add_undoable_no_cleanup("end object drawing", new UndoableDrawObjectEnd(object, projection));
}

// A new object of the mode's name with one surface of the mode's type whose
// first corner is at p.
void start_draw_object(const ClickDrawnMode &row, VorlViewWin *view, const point3_t &p)
{
    VorlObject *object = vorl_new_object();
    if (!object)
        return;
    object_set_name(object, row.object_name);
    Surface *surface = new_surface();
    point3_t at = p;
    Vertex *vertex = object_add_new_vertex(object, &at);
    if (!surface || !vertex) {
        if (surface)
            surface_free(surface);
        object_free(object);
        return;
    }
    surface_set_type(surface, row.surface_type);
    surface_add_vertex(surface, vertex, 0, 0);
    object_add_surface(object, surface);
    add_undoable_no_cleanup("new object",
                            new UndoableDrawObjectStart(object, surface, view->projection));
}

void add_vertex(const point3_t &p)
{
    Vertex *vertex = new_vertex_set(p.x, p.y, p.z);
    if (!vertex)
        return;
    add_undoable_no_cleanup("add vertex", new UndoableDrawObjectAddVertex(
                                              vertex, draw_context.surface, draw_context.object));
}

void click_drawn_motion(VorlViewWin *view, point3_t p)
{
    if (prefs.snap_near)
        snap_near(&p, view);
    Vertex *last = drawing_in_progress() ? last_vertex(draw_context.surface) : nullptr;
    if (last)
        show_coors_and_len(&p, &last->position, &p);
    else
        show_coors(&p);
}

void click_drawn_release(const ClickDrawnMode &row, VorlViewWin *view, int button, point3_t p)
{
    if (prefs.snap_near)
        snap_near(&p, view);
    bool finish = false;
    if (drawing_in_progress()) {
        Vertex *last = last_vertex(draw_context.surface);
        // A second click on the last vertex ends the object, as buttons 2
        // and 3 do.
        if ((last && same_point(last->position, p)) || button != 1)
            finish = true;
        else
            add_vertex(p);
    } else if (button == 1) {
        start_draw_object(row, view, p);
    }
    if (finish) {
        end_draw_object();
        // The pointer code sets the edit mode that follows a finished object.
        mode = draw_finished;
    }
}

// ---------------------------------------------------------------------------
// Drawing by dragging out a box
// ---------------------------------------------------------------------------

float &axis_of(point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

float signed_like(float value, float sign_of)
{
    return sign_of < 0 ? -value : value;
}

// The box corner opposite the start point s for the pointer at p in the
// plane of the press. With Control held at the press the in-plane extents
// become their mean (squares, and cubes for solids); without it a solid
// gets that mean as its depth, towards the side of the start plane the
// start point lies on.
point3_t constrain_drag_corner(int plane, const point3_t &s, const point3_t &p, int solid)
{
    point3_t corner = p;
    PlaneAxes axes;
    if (!plane_axes(plane, &axes))
        return corner;
    const int a = axes.first, b = axes.second, depth = axes.depth;
    point3_t start = s, pointer = p;
    const float da = axis_of(pointer, a) - axis_of(start, a);
    const float db = axis_of(pointer, b) - axis_of(start, b);
    const float h = (std::fabs(da) + std::fabs(db)) / 2;
    if (draginfo.control) {
        axis_of(corner, a) = axis_of(start, a) + signed_like(h, da);
        axis_of(corner, b) = axis_of(start, b) + signed_like(h, db);
        if (solid) {
            const float dd = axis_of(pointer, depth) - axis_of(start, depth);
            axis_of(corner, depth) = axis_of(start, depth) + signed_like(h, dd);
        }
    } else if (solid) {
        axis_of(corner, depth) = axis_of(pointer, depth) + signed_like(h, axis_of(start, depth));
    }
    return corner;
}

void drag_drawn_press(const DragDrawnMode &row)
{
    created_object = nullptr;
    VorlObject *object = row.build(draginfo.plane);
    if (!object)
        return;
    if (!add_undoable_world_add_object(row.undo_name, object)) {
        object_free(object);
        return;
    }
    created_object = object;
    draginfo.box_max = currentselection->max;
    draginfo.box_min = currentselection->min;
    draginfo.box_centre = currentselection->centre;
    redraw_all();
}

// The box spanned by the start point and the dragged corner.
void dragged_box(const DragDrawnMode &row, const point3_t &p, point3_t *max, point3_t *min,
                 point3_t *corner)
{
    *corner = constrain_drag_corner(draginfo.plane, draginfo.start_point, p, row.solid);
    find_box(&draginfo.start_point, corner, max, min);
}

void drag_drawn_motion(const DragDrawnMode &row, VorlViewWin *view, const point3_t &p)
{
    if (!created_object)
        return;
    point3_t max, min, corner;
    dragged_box(row, p, &max, &min, &corner);
    show_size(&draginfo.start_point, &corner);
    currentselection->max = max;
    currentselection->min = min;
    find_box_centre(&max, &min, &currentselection->centre);
    find_box_size(&max, &min, &currentselection->size);
    redraw_with_scale(view, &draginfo.box_max, &draginfo.box_min, &max, &min);
}

void drag_drawn_release(const DragDrawnMode &row, const point3_t &p)
{
    // The press made no object, or it has been destroyed since.
    if (!created_object)
        return;
    point3_t max, min, corner;
    dragged_box(row, p, &max, &min, &corner);
    if (same_point(corner, draginfo.start_point)) {
        // A click without a drag: the unit shape sits centred on it.
        translate_object(created_object, &draginfo.start_point);
        find_bounding_box();
    } else {
        // The shape the press made, not the selection: a script may have
        // changed that during the drag.
        object_scale_to_bound(created_object, &draginfo.box_max, &draginfo.box_min, &max, &min);
    }
    // The press's step cleared the selection ("nothing selected") and
    // selected the new object.
    selection_show_object(created_object, true);
    redraw_all();
}

void place_light(const point3_t &p)
{
    VorlObject *light = new_object(OBJECT_LIGHT);
    if (!light)
        return;
    point3_t at = p;
    translate_object(light, &at);
    // The step registers the light when it adds it to the world.
    if (!add_undoable_world_add_object("add light", light)) {
        object_free(light);
        return;
    }
    selection_show_object(light, true);
    redraw_all();
}

} // namespace

void forget_drawn_object(VorlObject *object)
{
    if (created_object == object)
        created_object = nullptr;
    if (draw_context.object == object)
        clear_draw_context();
}

void draw_object_press(VorlViewWin *view)
{
    if (const DragDrawnMode *row = drag_drawn_mode(mode))
        drag_drawn_press(*row);
}

void draw_object_motion(VorlViewWin *view, point3_t p)
{
    if (click_drawn_mode(mode))
        click_drawn_motion(view, p);
    else if (const DragDrawnMode *row = drag_drawn_mode(mode))
        drag_drawn_motion(*row, view, p);
}

void draw_object_release(VorlViewWin *view, int button, point3_t p)
{
    if (const ClickDrawnMode *row = click_drawn_mode(mode))
        click_drawn_release(*row, view, button, p);
    else if (const DragDrawnMode *row = drag_drawn_mode(mode))
        drag_drawn_release(*row, p);
    else if (mode == kLightMode)
        place_light(p);
}

void end_drawing_in_progress()
{
    if (!drawing_in_progress())
        return;
    end_draw_object();
    redraw_all();
}
