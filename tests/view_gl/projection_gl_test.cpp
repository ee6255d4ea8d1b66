// projection_gl_test.cpp: perspective set-up, pick rays, cursor size, antialiasing, grid pixels.
#include "view/drag.h"
#include "model/prefs_values.h"
#include "shell/scene_commands.h"
#include "view/view.h"

#include "gl_fixture.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

class ProjectionGl : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        saved_cursor = cursor;
        cursor = {0, 0, 0};
    }
    void TearDown() override
    {
        manipulation = 0;
        cursor = saved_cursor;
        GlTest::TearDown();
    }
    point3_t saved_cursor{};

    // A view as the program has it once shown: the widget's display
    // callback has told it its size and centre.
    VorlViewWin *shown_view(int id, int projection, int width, int height)
    {
        VorlViewWin *view = make_view(id, projection, width, height);
        if (view) {
            view->request_redraw();
            update();
        }
        return view;
    }
};

// Only the 3D cursor on the background: no grids, guide, label, axes.
void bare_views()
{
    prefs.show_drawgrid = 0;
    prefs.show_orth_axis = 0;
    prefs.show_window_labels = 0;
    prefs.show_axis = 0;
    prefs.grid3d_show = 0;
}

int count_in(const Frame &frame, Rgb colour, int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (near_colour(frame.at(x, y), colour))
                n++;
    return n;
}

} // namespace

TEST_F(ProjectionGl, PerspectiveFieldOfViewSpansTheLongerSide)
{
    struct Case {
        const char *name;
        int width, height;
    };
    static const Case kCases[] = {{"wide", 300, 150}, {"tall", 150, 300}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        VorlViewWin *view = shown_view(1, 6, c.width, c.height);
        ASSERT_NE(view, nullptr);
        draw_and_read(view);
        const double focal = 1.0 / std::tan(view->camera->fov * kPi / 360.0);
        const double aspect = double(c.width) / c.height;
        if (aspect >= 1) {
            EXPECT_NEAR(view->projection_matrix[0], focal, 1e-4);
            EXPECT_NEAR(view->projection_matrix[5], focal * aspect, 1e-4);
        } else {
            EXPECT_NEAR(view->projection_matrix[5], focal, 1e-4);
            EXPECT_NEAR(view->projection_matrix[0], focal / aspect, 1e-4);
        }
        destroy_view(view);
    }
}

TEST_F(ProjectionGl, BrokenPerspectiveSettingsStillGiveFiniteMatrices)
{
    VorlViewWin *view = shown_view(1, 6, 200, 100);
    ASSERT_NE(view, nullptr);
    view->camera->fov = 0;
    prefs.ogl_near = 0;
    prefs.ogl_far = -5;
    draw_and_read(view);
    for (double v : view->projection_matrix)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(view->projection_matrix[0], 0);
}

// The default spin camera stands at (0, 0, 5) looking down -z; turned, it
// looks down -y or along x. Each ray meets the axis plane it faces most.
TEST_F(ProjectionGl, MouseTo3dMeetsTheAxisPlaneFacingTheRay)
{
    VorlViewWin *view = shown_view(1, 6, 200, 200);
    ASSERT_NE(view, nullptr);
    struct Case {
        const char *name;
        float turn_x, turn_y;
        int plane;
    };
    static const Case kCases[] = {
        {"ahead", 0, 0, 0},
        {"looking down", 90, 0, 2},
        {"looking along x", 0, 90, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        view->camera->rotation.x = c.turn_x;
        view->camera->rotation.y = c.turn_y;
        point3_t p = {9, 9, 9};
        EXPECT_EQ(mouse_to_3d(view, 150, 80, &p), c.plane);
        const float on_plane = c.plane == 0 ? p.z : c.plane == 1 ? p.x : p.y;
        EXPECT_NEAR(on_plane, 0, 1e-3);

        // Drawn with the same camera, the point lies under the pixel.
        draw_and_read(view);
        int x = 0, y = 0;
        view->world_to_mouse(&p, &x, &y);
        EXPECT_NEAR(x, 150, 1);
        EXPECT_NEAR(y, 80, 1);
    }

    // The perspective view takes the depth of the facing plane from the 3D
    // cursor.
    view->camera->rotation = {0, 0, 0};
    cursor = {0.25f, 0.5f, 0.75f};
    point3_t p;
    EXPECT_EQ(view->xy2point(100, 100, &p), 0);
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
    EXPECT_EQ(p.z, 0.75f);
}

TEST_F(ProjectionGl, PlaneBehindTheRayIsNoHit)
{
    VorlViewWin *view = shown_view(1, 6, 200, 200);
    ASSERT_NE(view, nullptr);
    point3_t p, ray;
    // z = -2 lies ahead of the camera at z = 5, z = 10 behind it.
    EXPECT_EQ(find_mouse_to_plane_intersection_point(view, 100, 100, 0, 2, &p, &ray), 1);
    EXPECT_NEAR(p.z, -2, 1e-3);
    EXPECT_NEAR(ray.z, -1, 1e-4);
    EXPECT_EQ(find_mouse_to_plane_intersection_point(view, 100, 100, 0, -10, &p), 0);
}

// The front view at scale 100 puts model (0.5, 0.2) under pixel (150, 80)
// of its 200 x 200 window, and every pick ray runs down -z.
TEST_F(ProjectionGl, FrontViewRaysMeetPlanesAndAxisLinesWhereTheyCross)
{
    VorlViewWin *view = shown_view(1, 0, 200, 200);
    ASSERT_NE(view, nullptr);
    const point3_t through = {1, 0, 0.3f};
    using Op = std::function<int(point3_t *)>;
    struct Case {
        const char *name;
        Op op;
        int result;
        bool check_point; // a miss leaves the point to the far end of the ray
        point3_t expected;
    };
    const point3_t tilted = {0, 1, 1}, along = {2, 0, 0};
    const Case kCases[] = {
        {"ray direction", [&](point3_t *p) { return mouse_to_axis_vector(view, 150, 80, p); }, 1,
         true, {0, 0, -1}},
        {"tilted plane y + z = 0",
         [&](point3_t *p) {
             return find_mouse_to_plane_intersection_point_plane(view, 150, 80, &tilted, 0, p);
         },
         1, true, {0.5f, 0.2f, -0.2f}},
        {"plane along the ray",
         [&](point3_t *p) {
             return find_mouse_to_plane_intersection_point_plane(view, 150, 80, &along, 0, p);
         },
         0, false, {}},
        {"plane z = 0", [&](point3_t *p) { return mouse_to_point_on_plane(view, 0, 150, 80, p); },
         1, true, {0.5f, 0.2f, 0}},
        {"plane x = 0 along the ray",
         [&](point3_t *p) { return mouse_to_point_on_plane(view, 1, 150, 80, p); }, 0, false, {}},
        {"y axis through a point follows the pointer's height",
         [&](point3_t *p) { return mouse_to_axis(view, 2, 150, 80, &through, p); }, 1, true,
         {1, 0.2f, 0.3f}},
        {"x axis through a point follows the pointer's width",
         [&](point3_t *p) { return mouse_to_axis(view, 1, 150, 80, &through, p); }, 1, true,
         {0.5f, 0, 0.3f}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        point3_t p = {9, 9, 9};
        EXPECT_EQ(c.op(&p), c.result);
        if (!c.check_point)
            continue;
        EXPECT_NEAR(p.x, c.expected.x, 1e-4);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4);
        EXPECT_NEAR(p.z, c.expected.z, 1e-4);
    }
}

// The axis lock of a drag pressed at (100, 100) on the +z side from the
// start point (1, 1, 0): nothing moves inside the threshold, then the
// farther axis of the side's plane is taken and kept.
TEST_F(ProjectionGl, AxisLockWaitsForTheThresholdThenKeepsTheAxisItChose)
{
    const DragInfo saved = draginfo;
    draginfo = DragInfo();
    draginfo.start_x = draginfo.start_y = 100;
    draginfo.side = 0;
    const point3_t start = {1, 1, 0};
    set_start_drag_point(&start);
    EXPECT_EQ(draginfo.current_point.x, 1);
    EXPECT_EQ(draginfo.pick_point.y, 1);
    struct Step {
        int x, y;
        point3_t p;
        int axis;
        point3_t expected;
    };
    static const Step kSteps[] = {
        {103, 97, {1.3f, 1.2f, 0}, 0, {1, 1, 0}},  // inside the 4 pixels
        {110, 98, {2, 1.5f, 0}, 1, {2, 1, 0}},     // x moved farther: x
        {101, 160, {1.1f, 7, 0.5f}, 1, {1.1f, 1, 0}}, // y now farther, still x
    };
    for (const Step &s : kSteps) {
        point3_t p = s.p;
        lock_to_axis(s.x, s.y, &p);
        EXPECT_EQ(draginfo.locked_axis, s.axis) << s.x << "," << s.y;
        EXPECT_FLOAT_EQ(p.x, s.expected.x);
        EXPECT_FLOAT_EQ(p.y, s.expected.y);
        EXPECT_FLOAT_EQ(p.z, s.expected.z);
    }
    draginfo = saved;
}

// Arms of cursorsize pixels either side of the point at any zoom: zooming in four times in an
// orthographic view, or doubling the perspective camera's scale.
TEST_F(ProjectionGl, CursorKeepsItsScreenSizeWhenZooming)
{
    bare_views();
    const Rgb grey = {170, 170, 170};
    for (int projection : {0, 6}) {
        SCOPED_TRACE(projection);
        VorlViewWin *view = shown_view(1, projection, 200, 200);
        ASSERT_NE(view, nullptr);
        const int before = draw_and_read(view).count(grey, 2);
        if (projection == 6)
            view->camera->scale = 2;
        else
            view->scale_view_nr(4);
        const int after = draw_and_read(view).count(grey, 2);
        // Two visible arms reaching cursorsize pixels either side.
        EXPECT_GE(before, 4 * cursorsize - 2);
        EXPECT_LE(before, 4 * cursorsize + 4);
        EXPECT_NEAR(after, before, 2);
        destroy_view(view);
    }
}

TEST_F(ProjectionGl, AntialiasingBlendsEdgesButNotWhileDragging)
{
    bare_views();
    fixture::add_to_world(fixture::cube("cube", {-0.5f, -0.5f, -0.5f}, 1));
    VorlViewWin *view = shown_view(1, 6, 160, 160);
    ASSERT_NE(view, nullptr);
    const Frame plain = draw_and_read(view);
    view->antialias = 1;
    const Frame smooth = draw_and_read(view);

    // The inside of the cube and the background far from it agree.
    EXPECT_TRUE(near_colour(smooth.at(80, 80), plain.at(80, 80)))
        << smooth.at(80, 80) << " " << plain.at(80, 80);
    EXPECT_TRUE(near_colour(smooth.at(5, 5), plain.at(5, 5)));

    GLint accum_bits = 0;
    view->set_current();
    glGetIntegerv(GL_ACCUM_RED_BITS, &accum_bits);
    int changed = 0;
    for (int y = 0; y < plain.height; y++)
        for (int x = 0; x < plain.width; x++)
            if (!near_colour(plain.at(x, y), smooth.at(x, y)))
                changed++;
    if (accum_bits > 0)
        EXPECT_GT(changed, 0) << "no edge was blended";
    else
        EXPECT_EQ(changed, 0) << "without accumulation bits the plain frame is drawn";

    // A drag preview draws the single-pass frame.
    manipulation = 1;
    const Frame dragging = draw_and_read(view);
    view->antialias = 0;
    const Frame dragging_plain = draw_and_read(view);
    EXPECT_EQ(dragging.rgb, dragging_plain.rgb);
}

// Front view, 200 x 200, scale 100: fine grid lines every 10 px, the origin
// axes through the centre, the corner guide's x line and its letters.
TEST_F(ProjectionGl, GridAxesAndGuideLandWhereComputed)
{
    prefs.show_window_labels = 0;
    prefs.col_grid = 0x00ff00;
    prefs.col_axis = 0xffff00;
    prefs.col_xaxis = 0xff0000;
    prefs.col_zaxis = 0x0000ff;
    VorlViewWin *view = shown_view(1, 0, 200, 200);
    ASSERT_NE(view, nullptr);
    const Frame frame = draw_and_read(view);
    const int h = frame.height;
    const Rgb grid = rgb_of(prefs.col_grid), axis = rgb_of(prefs.col_axis);
    const Rgb red = rgb_of(prefs.col_xaxis), blue = rgb_of(prefs.col_zaxis);
    const Rgb background = rgb_of(prefs.col_background);

    EXPECT_GT(count_in(frame, grid, 29, 47, 31, 47), 0) << "fine line at x 30";
    EXPECT_TRUE(near_colour(frame.at(35, 47), background)) << frame.at(35, 47);
    EXPECT_GT(count_in(frame, axis, 99, 47, 101, 47), 0) << "vertical axis";
    EXPECT_GT(count_in(frame, axis, 47, 99, 47, 101), 0) << "horizontal axis";
    EXPECT_GT(count_in(frame, red, 20, h - 14, 26, h - 11), 0) << "guide x line";
    // Letters: "X" right of the x line's end, "Z" at the corner.
    EXPECT_GT(count_in(frame, red, 36, h - 20, 42, h - 6), 2) << "letter X";
    EXPECT_GT(count_in(frame, blue, 6, h - 20, 11, h - 6), 2) << "letter Z";
}

