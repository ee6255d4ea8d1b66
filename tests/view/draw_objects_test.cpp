// draw_objects_test.cpp: polygons and lines drawn by clicks, shapes dragged out, lights placed,
// and their undo, through the entry points the pointer handling calls.
#include "view/drag.h"
#include "model/bounds.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/world.h"
#include "shell/scene_commands.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "view/view.h"

#include "support/fixtures.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"
#include "view/view_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The front view is 400 x 300 pixels at 100 pixels a unit with the origin
// in the middle: pixel (200 + 100 x, 150 - 100 y) shows (x, y).
int px(float x)
{
    return 200 + int(x * 100);
}
int py(float y)
{
    return 150 - int(y * 100);
}

class DrawObjects : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_prefs = prefs;
        saved_mode = mode;
        saved_select_mode = selectmode;
        cursor = {0, 0, 0};
        draginfo = {};
    }
    void TearDown() override
    {
        // Nothing may be left being drawn for the next test.
        fixture::reset_scene();
        prefs = saved_prefs;
        mode = saved_mode;
        selectmode = saved_select_mode;
        cursor = {0, 0, 0};
    }

    // A click at model point (x, y) in a click-drawn mode: the press does
    // nothing, the release does the work.
    void click(float x, float y, int button = 1, VorlViewWin *in = nullptr)
    {
        VorlViewWin *v = in ? in : &view;
        point3_t p;
        v->xy2point(px(x), py(y), &p);
        draw_object_release(v, button, p);
    }

    // A press at pixel a, a motion to pixel b and the release there, in a
    // drag-drawn mode, as the pointer code hands them over.
    void drag(VorlViewWin *v, int ax, int ay, int bx, int by, int control = 0)
    {
        draginfo = {};
        draginfo.button = 1;
        draginfo.control = control;
        draginfo.plane = v->xy2point(ax, ay, &draginfo.start_point);
        draginfo.current_point = draginfo.pick_point = draginfo.start_point;
        draw_object_press(v);
        point3_t p;
        v->xy2point(bx, by, &p);
        draw_object_motion(v, p);
        draw_object_release(v, 1, p);
    }

    // The extent and the middle of the object's box.
    static void box_of(VorlObject *object, point3_t *size, point3_t *centre)
    {
        point3_t max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
        point3_t min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
        object->find_bound(&max, &min);
        *size = {max.x - min.x, max.y - min.y, max.z - min.z};
        *centre = {(max.x + min.x) / 2, (max.y + min.y) / 2, (max.z + min.z) / 2};
    }
    static VorlObject *last_child()
    {
        return static_cast<VorlObject *>(list_last_item(world->childrenlist));
    }
    static Surface *only_surface(VorlObject *object)
    {
        EXPECT_EQ(object->numsurface, 1);
        return static_cast<Surface *>(object->surfacelist->data);
    }
    static std::vector<point3_t> corners(Surface *surface)
    {
        std::vector<point3_t> out;
        for (listitem *link = surface->corners; link; link = link->next)
            out.push_back(static_cast<svertex_t *>(link->data)->vertex->position);
        return out;
    }

    RecordingView view{91, 0};
    VorlPrefs saved_prefs;
    int saved_mode = 0;
    int saved_select_mode = 0;
};

void expect_point(const point3_t &got, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(got.x, x);
    EXPECT_FLOAT_EQ(got.y, y);
    EXPECT_FLOAT_EQ(got.z, z);
}

// ---------------------------------------------------------------------------
// Drawing by clicks
// ---------------------------------------------------------------------------

TEST_F(DrawObjects, ThreeClicksAndButtonThreeMakeTheObjectOfEachClickMode)
{
    struct Case {
        int mode;
        const char *name;
        int type;
    };
    const Case cases[] = {{20, "poly", SURFACE_POLYGON},
                          {21, "polyline", SURFACE_CLOSEDLINE},
                          {22, "line", SURFACE_LINE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        mode = c.mode;
        click(0, 0);
        click(1, 0);
        click(0, 1);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(selection_get_num_objects(), 0);
        click(0.5f, 0.5f, 3);
        // The pointer code turns this into the edit mode that follows.
        EXPECT_EQ(mode, draw_finished);

        ASSERT_EQ(world->numchildren, 1);
        VorlObject *object = last_child();
        EXPECT_STREQ(object->name, c.name);
        EXPECT_EQ(object->numvert, 3);
        Surface *surface = only_surface(object);
        EXPECT_EQ(surface->type, c.type);
        std::vector<point3_t> at = corners(surface);
        ASSERT_EQ(at.size(), 3u);
        expect_point(at[0], 0, 0, 0);
        expect_point(at[1], 1, 0, 0);
        expect_point(at[2], 0, 1, 0);
        // Textured for the front view: u follows x and v follows y.
        int i = 0;
        for (listitem *link = surface->corners; link; link = link->next, i++) {
            auto *corner = static_cast<svertex_t *>(link->data);
            EXPECT_FLOAT_EQ(corner->u, at[i].x);
            EXPECT_FLOAT_EQ(corner->v, at[i].y);
        }
        EXPECT_EQ(object->selected, 1);
        expect_point(object->loc, 0.5f, 0.5f, 0);
    }
}

TEST_F(DrawObjects, UndoTakesBackSelectionThenVerticesThenObjectAndRedoGivesThemBack)
{
    fixture::build_scene("cube");
    vorl_select_object(fixture::find("cube"));
    mode = 20;
    std::vector<std::string> digests = {scene_digest()};
    click(0, 0);
    digests.push_back(scene_digest());
    click(1, 0);
    digests.push_back(scene_digest());
    click(0, 1);
    digests.push_back(scene_digest());
    click(0, 0, 3);
    const std::string finished = scene_digest();

    // First the selection comes back (drawing began by clearing it), with
    // the object still whole.
    UNDO();
    EXPECT_EQ(fixture::find("poly")->numvert, 3);
    EXPECT_EQ(fixture::find("poly")->selected, 0);
    for (listitem *link = only_surface(fixture::find("poly"))->corners; link; link = link->next) {
        auto *corner = static_cast<svertex_t *>(link->data);
        EXPECT_EQ(corner->u, 0);
        EXPECT_EQ(corner->v, 0);
    }
    for (size_t i = digests.size() - 1; i > 0; i--) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scene_digest(), digests[i]);
        UNDO();
    }
    EXPECT_EQ(scene_digest(), digests[0]);
    EXPECT_EQ(fixture::find("poly"), nullptr);

    for (int i = 0; i < 4; i++)
        REDO();
    EXPECT_EQ(scene_digest(), finished);

    // Redoing the finish leaves drawing: the next click starts an object.
    mode = 20;
    click(2, 2);
    EXPECT_EQ(world->numchildren, 3);
    EXPECT_EQ(fixture::find("poly")->numvert, 3);
}

TEST_F(DrawObjects, UndoingTheStartLeavesDrawingAndUndoingAVertexDoesNot)
{
    mode = 22;
    click(0, 0);
    click(1, 0);
    click(2, 0);
    UNDO(); // the third vertex
    click(3, 0);
    VorlObject *line = fixture::find("line");
    ASSERT_NE(line, nullptr);
    std::vector<point3_t> at = corners(only_surface(line));
    ASSERT_EQ(at.size(), 3u);
    expect_point(at[2], 3, 0, 0);

    UNDO();
    UNDO();
    UNDO(); // the start
    EXPECT_EQ(world->numchildren, 0);
    click(5, 5);
    ASSERT_EQ(world->numchildren, 1);
    EXPECT_EQ(last_child()->numvert, 1);
}

TEST_F(DrawObjects, ClickOnTheLastVertexFinishesWithoutAddingOne)
{
    mode = 20;
    click(0, 0);
    click(1, 0);
    click(1, 0);
    EXPECT_EQ(mode, draw_finished);
    VorlObject *poly = fixture::find("poly");
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->numvert, 2);
    EXPECT_EQ(poly->selected, 1);
    // Buttons 2 and 3 with nothing being drawn do nothing.
    mode = 20;
    const std::string before = scene_digest();
    click(4, 4, 2);
    click(4, 4, 3);
    EXPECT_EQ(scene_digest(), before);
    EXPECT_EQ(mode, 20);
}

TEST_F(DrawObjects, NearVertexSnapCatchesAClickNearAVertex)
{
    prefs.snap_near = 1;
    prefs.snap_near_pixels = 10;
    fixture::add_to_world(fixture::triangle("tri", {2, 0, 0}));
    mode = 20;
    click(0, 0);
    // 5 pixels off the triangle's corner (3, 0, 0): lands on it.
    click(3.05f, 0);
    // 8 pixels off it again: the same spot, which finishes.
    click(2.92f, 0.0f);
    VorlObject *poly = fixture::find("poly");
    ASSERT_NE(poly, nullptr);
    std::vector<point3_t> at = corners(only_surface(poly));
    ASSERT_EQ(at.size(), 2u);
    expect_point(at[1], 3, 0, 0);
}

TEST_F(DrawObjects, MotionShowsThePointAndItsDistanceFromTheLastVertex)
{
    UiSink ui;
    mode = 20;
    point3_t p = {3, 4, 0};
    draw_object_motion(&view, p);
    EXPECT_EQ(ui.eval("set size"), " ");
    click(0, 0);
    draw_object_motion(&view, p);
    EXPECT_EQ(ui.eval("string match {Distance: 5*} $size"), "1");
    EXPECT_EQ(ui.eval("string match {X*3*Y*4*} $coors"), "1");
}

TEST_F(DrawObjects, FinishMapsForTheViewDrawingStartedInEvenWhenItIsGone)
{
    mode = 20;
    {
        RecordingView top(92, 2);
        click(0, 0, 1, &top);  // (0, 0, 0)
        click(1, 0, 1, &top);  // (1, 0, 0)
        click(1, -2, 1, &top); // (1, 0, 2): the top view shows -z up
    }
    click(0, 0, 3);
    VorlObject *poly = fixture::find("poly");
    ASSERT_NE(poly, nullptr);
    // The top view maps u along x and v along 1 - z.
    const float expected[3][2] = {{0, 1}, {1, 1}, {1, 0}};
    int i = 0;
    for (listitem *link = only_surface(poly)->corners; link; link = link->next, i++) {
        SCOPED_TRACE(i);
        auto *corner = static_cast<svertex_t *>(link->data);
        EXPECT_FLOAT_EQ(corner->u, expected[i][0]);
        EXPECT_FLOAT_EQ(corner->v, expected[i][1]);
    }
}

// Undo off destroys each record as soon as it ran; a whole-world step ends
// the older ones. Neither may end the drawing or leave it naming a freed
// record.
TEST_F(DrawObjects, DrawingOutlivesItsUndoRecords)
{
    struct Case {
        const char *label;
        int undo_levels;
        bool whole_world_step;
    };
    const Case cases[] = {{"undo off", 0, false}, {"whole-world step", 50, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        fixture::reset_scene();
        prefs.undo_levels2 = c.undo_levels;
        mode = 21;
        click(0, 0);
        click(1, 0);
        if (c.whole_world_step)
            add_undoable_all("test step");
        click(1, 1);
        click(1, 1, 3);
        ASSERT_EQ(world->numchildren, 1);
        EXPECT_EQ(last_child()->numvert, 3);
        EXPECT_EQ(last_child()->selected, 1);
    }
}

// The object being drawn leaves the scene by a step that can be undone, or
// is destroyed: the next click starts afresh.
TEST_F(DrawObjects, DrawingStopsWhenTheObjectLeavesTheScene)
{
    mode = 20;
    click(0, 0);
    click(1, 0);
    // Undoing a whole-world step puts its copy of the world in place: the
    // drawn object now hangs in a world outside the scene.
    add_undoable_all("test step");
    UNDO();
    EXPECT_EQ(world->numchildren, 1);
    click(2, 2);
    click(3, 3);
    click(3, 3, 3);
    ASSERT_EQ(world->numchildren, 2);
    EXPECT_EQ(last_child()->numvert, 2);
    expect_point(corners(only_surface(last_child()))[0], 2, 2, 0);

    mode = 20;
    click(5, 5);
    command_clear_all();
    EXPECT_EQ(draw_context.object, nullptr);
    click(6, 6, 3);
    EXPECT_EQ(world->numchildren, 0);
    EXPECT_EQ(mode, 20);
}

TEST_F(DrawObjects, ChangingTheEditModeFinishesTheLineWithItsVertices)
{
    UiSink ui;
    mode = 22;
    click(0, 0);
    click(1, 1);
    set_new_draw_mode_string("box");
    EXPECT_EQ(mode, 28);
    VorlObject *line = fixture::find("line");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->numvert, 2);
    EXPECT_EQ(line->selected, 1);
    EXPECT_EQ(draw_context.object, nullptr);
    // Finishing again does nothing.
    const std::string before = scene_digest();
    cancel_draw_object();
    set_new_draw_mode(22);
    set_new_draw_mode(20);
    EXPECT_EQ(scene_digest(), before);
}

// ---------------------------------------------------------------------------
// Drawing by dragging out a box
// ---------------------------------------------------------------------------

TEST_F(DrawObjects, DraggedShapesTakeTheDraggedBox)
{
    RecordingView top(92, 2);
    struct Case {
        const char *label;
        int mode;
        VorlViewWin *view;
        float cursor_depth;
        float ax, ay, bx, by; // model coordinates of the view's axes
        int control;
        point3_t size;
        point3_t centre;
    };
    const Case cases[] = {
        {"box", 28, &view, 0, 0, 0, 2, 1, 0, {2, 1, 1.5f}, {1, 0.5f, 0.75f}},
        {"box, Control", 28, &view, 0, 0, 0, 2, 1, 1, {1.5f, 1.5f, 1.5f}, {0.75f, 0.75f, 0.75f}},
        {"box behind the start plane",
         28,
         &view,
         -1,
         0,
         0,
         2,
         1,
         0,
         {2, 1, 1.5f},
         {1, 0.5f, -1.75f}},
        {"box dragged down and left",
         28,
         &view,
         0,
         0,
         0,
         -2,
         -1,
         0,
         {2, 1, 1.5f},
         {-1, -0.5f, 0.75f}},
        {"rect", 25, &view, 0, 0, 0, 2, 1, 0, {2, 1, 0}, {1, 0.5f, 0}},
        {"rect, Control", 25, &view, 0, 0, 0, 2, -1, 1, {1.5f, 1.5f, 0}, {0.75f, -0.75f, 0}},
        // The top view shows x across and -z up; its depth is y.
        {"sphere in the top view", 30, &top, 0, 0, 0, 1, 3, 0, {1, 2, 3}, {0.5f, 1, -1.5f}},
        {"cylinder in the top view, Control", 29, &top, 0, 0, 0, -1, 3, 1, {2, 2, 2}, {-1, 1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        fixture::reset_scene();
        mode = c.mode;
        cursor = {0, 0, 0};
        if (c.view == &view)
            cursor.z = c.cursor_depth;
        drag(c.view, px(c.ax), py(c.ay), px(c.bx), py(c.by), c.control);
        ASSERT_EQ(world->numchildren, 1);
        VorlObject *object = last_child();
        EXPECT_EQ(created_object, object);
        point3_t size, centre;
        box_of(object, &size, &centre);
        EXPECT_NEAR(size.x, c.size.x, 1e-5);
        EXPECT_NEAR(size.y, c.size.y, 1e-5);
        EXPECT_NEAR(size.z, c.size.z, 1e-5);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-5);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-5);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-5);
        EXPECT_EQ(object->selected, 1);
    }
}

TEST_F(DrawObjects, AClickWithoutDragPutsTheUnitShapeOnTheClick)
{
    struct Case {
        int mode;
        const char *name;
        point3_t size;
    };
    const Case cases[] = {{30, "sphere", {1, 1, 1}},
                          {28, "box", {1, 1, 1}},
                          {33, "block", {1, 1, 1}},
                          {24, "disk", {1, 1, 0}},
                          {23, "ellipse", {1, 1, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        mode = c.mode;
        drag(&view, px(1), py(2), px(1), py(2));
        ASSERT_EQ(world->numchildren, 1);
        VorlObject *object = last_child();
        EXPECT_STREQ(object->name, c.name);
        point3_t size, centre;
        box_of(object, &size, &centre);
        EXPECT_NEAR(size.x, c.size.x, 1e-5);
        EXPECT_NEAR(size.y, c.size.y, 1e-5);
        EXPECT_NEAR(size.z, c.size.z, 1e-5);
        expect_point(centre, 1, 2, 0);
    }
}

TEST_F(DrawObjects, MotionPreviewsWithoutChangingTheSceneAndUndoRemovesTheShape)
{
    fixture::build_scene("cube");
    const std::string empty = scene_digest();
    mode = 28;
    draginfo = {};
    draginfo.plane = view.xy2point(px(0), py(0), &draginfo.start_point);
    draw_object_press(&view);
    const std::string pressed = scene_digest();
    expect_point(draginfo.box_max, 0.5f, 0.5f, 0.5f);
    expect_point(draginfo.box_min, -0.5f, -0.5f, -0.5f);
    point3_t p;
    view.xy2point(px(2), py(1), &p);
    view.calls.clear();
    draw_object_motion(&view, p);
    EXPECT_EQ(scene_digest(), pressed);
    EXPECT_FALSE(view.of("redraw").empty());
    expect_point(currentselection->max, 2, 1, 1.5f);
    expect_point(currentselection->min, 0, 0, 0);
    draw_object_release(&view, 1, p);
    const std::string drawn = scene_digest();
    EXPECT_NE(drawn, pressed);

    UNDO();
    EXPECT_EQ(scene_digest(), empty);
    REDO();
    EXPECT_EQ(scene_digest(), drawn);
}

TEST_F(DrawObjects, ShapeDestroyedDuringTheDragIsLeftAlone)
{
    mode = 30;
    draginfo = {};
    draginfo.plane = view.xy2point(px(0), py(0), &draginfo.start_point);
    draw_object_press(&view);
    ASSERT_NE(created_object, nullptr);
    command_clear_all();
    EXPECT_EQ(created_object, nullptr);
    point3_t p = {2, 2, 0};
    draw_object_motion(&view, p);
    draw_object_release(&view, 1, p);
    EXPECT_EQ(world->numchildren, 0);
}

// ---------------------------------------------------------------------------
// Lights and the modes without an action
// ---------------------------------------------------------------------------

TEST_F(DrawObjects, LightClickPlacesASelectedLightAndUndoTakesItAway)
{
    selectmode = kSelectObject;
    mode = 31;
    click(1, 2);
    ASSERT_EQ(world->numchildren, 1);
    VorlObject *light = last_child();
    EXPECT_EQ(light->type, OBJECT_LIGHT);
    expect_point(light->loc, 1, 2, 0);
    EXPECT_EQ(light->selected, 1);
    EXPECT_EQ(list_count(lights), 1);
    EXPECT_EQ(lights->data, light);
    UNDO();
    EXPECT_EQ(world->numchildren, 0);
    EXPECT_EQ(lights, nullptr);

    mode = 32;
    const std::string before = scene_digest();
    drag(&view, px(0), py(0), px(1), py(1));
    click(1, 1);
    EXPECT_EQ(scene_digest(), before);
}

} // namespace
