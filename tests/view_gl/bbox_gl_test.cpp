// bbox_gl_test.cpp: the selection box, its handles, cones and sides under GL_SELECT and on screen.
#include "view/drag.h"
#include "model/bounds.h"
#include "model/prefs_values.h"
#include "shell/selection.h"
#include "view_gl/gl_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace
{

// A unit box around the origin; in a 200 x 200 orthographic view at scale
// 100 the spaced box (20 pixels out) spans pixels 30 to 170 both ways, and
// each handle is a 12-pixel square inside it.
const point3_t kMax = {0.5f, 0.5f, 0.5f};
const point3_t kMin = {-0.5f, -0.5f, -0.5f};

class BboxGl : public GlTest
{
  protected:
    void SetUp() override
    {
        GlTest::SetUp();
        currentselection->max = kMax;
        currentselection->min = kMin;
        currentselection->valid = 1;
        saved_manip_type = current_manip_type;
        current_manip_type = 0;
    }
    void TearDown() override
    {
        current_manip_type = saved_manip_type;
        currentselection->valid = 0;
        GlTest::TearDown();
    }

    // The innermost names of the hits of a size x size pick at window pixel
    // (x, y) (y from the top) while draw runs; hits, when given, their count.
    static std::set<int> pick(VorlViewWin *view, int x, int y, const std::function<void()> &draw,
                              int size = 3, int *hit_count = nullptr)
    {
        view->set_current();
        int w = 0, h = 0;
        view->get_size(&w, &h);
        glViewport(0, 0, w, h);
        view->opengl_set_projection_and_position();
        view->read_opengl_state();

        static GLuint buffer[4096];
        glSelectBuffer(4096, buffer);
        glRenderMode(GL_SELECT);
        glInitNames();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPickMatrix(x, h - y, size, size, view->viewport);
        view->opengl_set_view_projection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        view->opengl_set_view_position();
        draw();
        GLint hits = glRenderMode(GL_RENDER);
        if (hit_count)
            *hit_count = hits;

        std::set<int> names;
        GLuint *record = buffer;
        for (GLint i = 0; i < hits; i++) {
            GLuint count = record[0];
            if (count > 0)
                names.insert((int)record[2 + count]);
            record += 3 + count;
        }
        return names;
    }

    int saved_manip_type = 0;
};

TEST_F(BboxGl, PickHandleNamesByScreenPlaceInEveryAxisView)
{
    static const struct {
        int x, y, name;
    } kPlaces[] = {
        {36, 36, 5},   {36, 164, 6},   {164, 36, 9},  {164, 164, 10},
        {100, 36, 17}, {100, 164, 18}, {36, 100, 20}, {164, 100, 24},
    };
    for (int projection = 0; projection < 6; projection++) {
        VorlViewWin *view = make_view(projection, projection);
        ASSERT_NE(view, nullptr);
        for (const auto &place : kPlaces) {
            SCOPED_TRACE("projection " + std::to_string(projection) + " name " +
                         std::to_string(place.name));
            std::set<int> names =
                pick(view, place.x, place.y, [&] { draw_bb_handles(view, -1, &kMax, &kMin); });
            EXPECT_EQ(names, std::set<int>{place.name});
        }
        // Between the handles and inside the box: nothing.
        EXPECT_TRUE(pick(view, 100, 100, [&] { draw_bb_handles(view, -1, &kMax, &kMin); }).empty());
        EXPECT_TRUE(pick(view, 70, 36, [&] { draw_bb_handles(view, -1, &kMax, &kMin); }).empty());
        destroy_view(view);
    }
}

TEST_F(BboxGl, PickSidesFacingEachAxisView)
{
    for (int projection = 0; projection < 6; projection++) {
        SCOPED_TRACE(projection);
        VorlViewWin *view = make_view(projection, projection);
        ASSERT_NE(view, nullptr);
        std::set<int> names =
            pick(view, 100, 100, [&] { draw_bb_sides_for_selection(view, &kMax, &kMin); });
        // The side code of the face towards the viewer is the projection code.
        EXPECT_EQ(names, std::set<int>{projection});
        destroy_view(view);
    }
}

// The +y cone stands on the spaced box's top (pixel row 30 in the front
// view) and is 1.6 x 12 pixels tall.
TEST_F(BboxGl, PickConesOnlyForMoveAndExtrude)
{
    static const struct {
        const char *name;
        int manip_type, cones_orth;
        bool cone;
    } kCases[] = {
        {"move", 1, 1, true},
        {"extrude", 3, 1, true},
        {"select", 0, 1, false},
        {"rotate", 2, 1, false},
        {"move, cones off in orthographic views", 1, 0, false},
    };
    VorlViewWin *view = make_view(0, 0);
    ASSERT_NE(view, nullptr);
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        current_manip_type = c.manip_type;
        prefs.drag_cones_orth = c.cones_orth;
        std::set<int> names = pick(view, 100, 20, [&] { draw_bb_handles(view, -1, &kMax, &kMin); });
        EXPECT_EQ(names, c.cone ? std::set<int>{66} : std::set<int>{});
    }
}

TEST_F(BboxGl, PickUpperConeInPerspectiveView)
{
    VorlViewWin *view = make_view(0, 6);
    ASSERT_NE(view, nullptr);
    current_manip_type = 1;
    prefs.drag_cones = 1;
    view->set_current();
    view->opengl_set_projection_and_position();
    view->read_opengl_state();
    point3_t spaced_max, spaced_min;
    bb_add_spacing(view, &kMax, &kMin, &spaced_max, &spaced_min);
    const point3_t centre = {0, 0, 0};
    float size = 0, unused = 0;
    view->pixels_to_world(&centre, (float)prefs.handle_size, &size, &unused);
    ASSERT_GT(size, 0);
    // Two fifths up the cone, on its axis.
    const point3_t on_cone = {0, spaced_max.y + 0.4f * 1.6f * size, 0};
    int x = 0, y = 0;
    view->world_to_mouse(&on_cone, &x, &y);
    std::set<int> names = pick(view, x, y, [&] { draw_bb_handles(view, -1, &kMax, &kMin); });
    EXPECT_EQ(names.count(66), 1u) << x << "," << y;
}

TEST_F(BboxGl, SpacingKeepsItsPixelsWhenZooming)
{
    VorlViewWin *view = make_view(0, 0);
    ASSERT_NE(view, nullptr);
    for (float scale : {100.0f, 400.0f}) {
        SCOPED_TRACE(scale);
        view->scale = scale;
        view->set_current();
        view->opengl_set_projection_and_position();
        view->read_opengl_state();
        point3_t spaced_max, spaced_min;
        bb_add_spacing(view, &kMax, &kMin, &spaced_max, &spaced_min);
        EXPECT_NEAR((spaced_max.x - kMax.x) * scale, prefs.boundbox_space, 0.01);
        EXPECT_NEAR((kMin.y - spaced_min.y) * scale, prefs.boundbox_space, 0.01);
    }
}

// A grey quad in front of the box's left half: the top edge of the box
// is solid on the right and dashed (every other pixel) on the left.
TEST_F(BboxGl, BoxBehindTheSceneIsDashed)
{
    prefs.col_selvert = 0x00FF00;
    VorlViewWin *view = make_view(0, 0);
    ASSERT_NE(view, nullptr);
    view->set_current();
    glViewport(0, 0, 200, 200);
    view->opengl_set_projection_and_position();
    view->read_opengl_state();
    glDrawBuffer(GL_BACK);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glColor3ub(0x40, 0x40, 0x40);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 1);
    glVertex3f(0, -1, 1);
    glVertex3f(0, 1, 1);
    glVertex3f(-1, 1, 1);
    glEnd();

    draw_actual_bb_with_depth(view, &kMax, &kMin);
    GLint depth_func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depth_func);
    EXPECT_EQ(depth_func, GL_LESS);
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    Frame frame = read_back(view);

    // The edge's row: the one with the most green on the solid side.
    const Rgb green = {0, 255, 0};
    auto green_in = [&](int row, int from, int to) {
        int n = 0;
        for (int x = from; x < to; x++)
            n += near_colour(frame.at(x, row), green);
        return n;
    };
    int row = 49;
    for (int r = 48; r <= 51; r++)
        if (green_in(r, 110, 140) > green_in(row, 110, 140))
            row = r;
    EXPECT_EQ(green_in(row, 110, 140), 30);
    int dashed = green_in(row, 60, 90);
    EXPECT_GE(dashed, 12);
    EXPECT_LE(dashed, 18);
}

} // namespace

TEST_F(BboxGl, PressPicksFindTheHandleOrSideUnderThePixel)
{
    VorlViewWin *view = make_view(0, 0);
    ASSERT_NE(view, nullptr);
    draw_and_read(view);
    static const struct {
        int x, y, side, handle;
    } kCases[] = {
        {100, 100, 0, -1}, // the middle of the front
        {164, 100, 0, 24}, // the right edge's handle
        {36, 36, 0, 5},    // the top left corner's
        {100, 165, 0, 18}, // the bottom edge's
        {185, 100, -1, -1}, // beyond the spaced box
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(check_side(c.x, c.y, view), c.side);
        EXPECT_EQ(check_handle(c.x, c.y, view), c.handle);
    }
    currentselection->valid = 0;
    EXPECT_EQ(check_side(100, 100, view), -1);
    EXPECT_EQ(check_handle(164, 100, view), -1);
}

TEST_F(BboxGl, PressPickWithManyHitsStillFindsAHandle)
{
    // Seen from above and aside, three faces meet at a corner of the box,
    // and their corner handles (and a cone) overlap there.
    VorlViewWin *view = make_view(0, 6);
    ASSERT_NE(view, nullptr);
    current_manip_type = 1;
    prefs.drag_cones = 1;
    view->camera->rotation = {25, -35, 0};
    draw_and_read(view);
    point3_t spaced_max, spaced_min;
    bb_add_spacing(view, &kMax, &kMin, &spaced_max, &spaced_min);
    auto draw = [&] { draw_bb_handles(view, -1, &kMax, &kMin); };
    int found = 0;
    for (int corner = 0; corner < 8 && !found; corner++) {
        const point3_t p = {corner & 1 ? spaced_max.x : spaced_min.x,
                            corner & 2 ? spaced_max.y : spaced_min.y,
                            corner & 4 ? spaced_max.z : spaced_min.z};
        int cx = 0, cy = 0;
        view->world_to_mouse(&p, &cx, &cy);
        for (int y = cy - 12; y <= cy + 12 && !found; y++) {
            for (int x = cx - 12; x <= cx + 12 && !found; x++) {
                int hits = 0;
                const std::set<int> names = pick(view, x, y, draw, 1, &hits);
                if (hits < 3)
                    continue;
                found = 1;
                const int name = check_handle(x, y, view);
                EXPECT_EQ(names.count(name), 1u) << name << " at " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(found) << "no pixel where three handles meet";
}
