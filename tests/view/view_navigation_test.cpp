// view_navigation_test.cpp: zoom, pan and fit of the views, kept finite.
#include "view/view.h"
#include "model/camera.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "shell/selection.h"

#include "support/fixtures.h"
#include "support/ui_sink.h"
#include "view/view_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

class ViewNavigation : public ::testing::Test {
protected:
    // Only redraws are switched on here; the saved prefs are restored in TearDown.
    void SetUp() override
    {
        fixture::reset_scene();
        saved_prefs = prefs;
        prefs.allow_redraws = 1;
    }
    void TearDown() override
    {
        // Some tests select objects; clearing keeps a selection from reaching the next test's
        // fit_selected.
        clear_selection();
        prefs = saved_prefs;
    }
    VorlPrefs saved_prefs;
};

void expect_pixel(const VorlViewWin &view, const point3_t &p, int x, int y)
{
    int px = 0, py = 0;
    view.point2xy(&p, &px, &py);
    EXPECT_EQ(px, x);
    EXPECT_EQ(py, y);
}

// The model point under a pixel (no depth: the cursor's).
point3_t under(VorlViewWin &view, int x, int y)
{
    point3_t p;
    view.xy2point(x, y, &p);
    return p;
}

// An object whose two vertices differ only along z.
VorlObject *depth_line()
{
    // Vertices (1, 2, 0) and (1, 2, 5) share x and y, so in a front view the object has no extent
    // across either visible axis.
    VorlObject *object = vorl_new_object();
    object_add_vertex(object, new_vertex_set(1, 2, 0));
    object_add_vertex(object, new_vertex_set(1, 2, 5));
    return object;
}

} // namespace

TEST_F(ViewNavigation, ZoomKeepsTheWindowCentreAndUndoesExactly)
{
    for (int projection = 0; projection < 6; projection++) {
        SCOPED_TRACE(projection);
        RecordingView view(1, projection);
        view.origin[0] = 12;
        view.origin[1] = -7;
        view.origin[2] = 3;
        // The model point at the window centre before zooming, read back through the same mapping.
        const point3_t centre = under(view, view.centre_x, view.centre_y);
        view.scale_view(2);
        EXPECT_FLOAT_EQ(view.scale, 200);
        // Doubling the scale from 100 to 200 keeps that point on the centre pixel.
        expect_pixel(view, centre, view.centre_x, view.centre_y);
        // scale_view2 by 2 divides back to 100; exact equality shows the round trip leaves the
        // origin values untouched.
        view.scale_view2(2);
        EXPECT_EQ(view.scale, 100);
        EXPECT_EQ(view.origin[0], 12);
        EXPECT_EQ(view.origin[1], -7);
        EXPECT_EQ(view.origin[2], 3);
        // One redraw per zoom call, two in all.
        EXPECT_EQ(view.of("redraw").size(), 2u);
    }
}

TEST_F(ViewNavigation, ZoomRefusesFactorsThatBreakTheScale)
{
    // Multiplying or dividing 100 by any of these would give a scale that is zero, negative or not
    // finite.
    static const float kFactors[] = {0, -2, std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity()};
    RecordingView view(1, 0);
    for (float f : kFactors) {
        SCOPED_TRACE(f);
        view.scale_view_nr(f);
        view.scale_view2_nr(f);
        EXPECT_EQ(view.scale, 100);
    }
    // A zoom that would underflow the scale to zero is refused too.
    view.scale = 1e-30f;
    view.scale_view2_nr(1e20f);
    EXPECT_EQ(view.scale, 1e-30f);
}

TEST_F(ViewNavigation, PerspectiveZoomChangesScaleAndSaysSo)
{
    RecordingView view(1, 6);
    // In the perspective view each call prints a line and still changes the scale: 100 times 2
    // divided by 4 gives 50.
    testing::internal::CaptureStdout();
    view.scale_view_nr(2);
    view.scale_view2_nr(4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "unknown proj scale_win_nr\nunknown proj scale_win2_nr\n");
    EXPECT_EQ(view.scale, 50);
}

// Panning by (dx, dy) pixels moves what was under a pixel by (dx, dy).
TEST_F(ViewNavigation, MoveViewDragsTheModelWithThePointer)
{
    for (int projection = 0; projection < 6; projection++) {
        SCOPED_TRACE(projection);
        RecordingView view(1, projection);
        // The point under pixel (100, 80) must sit at (130, 60) after a (30, -20) pan, in every
        // axis view.
        const point3_t p = under(view, 100, 80);
        view.move_view(30, -20);
        expect_pixel(view, p, 130, 60);
        EXPECT_EQ(view.of("redraw").size(), 1u);
    }
}

TEST_F(ViewNavigation, MoveViewPerspectivePansTheCamera)
{
    RecordingView view(1, 6);
    ASSERT_NE(view.camera, nullptr);
    // The expected offsets match whole pixels (250, -50) divided by 200 with x's sign flipped:
    // 250.7 over 200 would not give -1.25, so fractions of a pixel are dropped.
    view.camera->scale = 2;
    view.move_view(250.7f, -50.2f);
    EXPECT_FLOAT_EQ(view.camera->offset.x, -1.25f);
    EXPECT_FLOAT_EQ(view.camera->offset.y, -0.25f);
    EXPECT_EQ(view.camera->offset.z, 0);

    // A camera scale of zero cannot pan: nothing changes, nothing turns NaN.
    view.camera->scale = 0;
    view.move_view(10, 10);
    EXPECT_FLOAT_EQ(view.camera->offset.x, -1.25f);
    EXPECT_FLOAT_EQ(view.camera->offset.y, -0.25f);
}

// A 2 x 2 x 2 cube from (1, 1, 1) in a 400 x 300 front view: the height
// limits (300 / 200 = 1.5), so the scale becomes 100 x 1.5 x 0.8 = 120 and
// the cube's centre sits at the window centre.
TEST_F(ViewNavigation, FitAllFillsTheWindowAndCentres)
{
    fixture::add_to_world(fixture::cube("cube", {1, 1, 1}, 2));
    RecordingView view(1, 0);
    // One call both sets the scale and centres the cube, drawing a single frame.
    view.fit_all();
    EXPECT_FLOAT_EQ(view.scale, 120);
    expect_pixel(view, {2, 2, 2}, 200, 150);
    EXPECT_EQ(view.of("redraw").size(), 1u);
}

TEST_F(ViewNavigation, FitAllDegenerateCasesKeepTheScale)
{
    struct Case {
        const char *name;
        int width, height;
        int with_line; // 0 empty world, 1 a line along z
        int centred;
    };
    static const Case kCases[] = {
        {"empty world", 400, 300, 0, 0},
        {"flat along both visible axes", 400, 300, 1, 1},
        {"unmapped widget", 0, 0, 1, 1},
        {"widget without height", 400, 0, 1, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty scene so a previous case's line is gone.
        fixture::reset_scene();
        if (c.with_line)
            fixture::add_to_world(depth_line());
        RecordingView view(1, 0, c.width, c.height);
        // A marked x origin shows whether fit_all touched the origin: the empty world leaves it at
        // 5.
        view.origin[0] = 5;
        view.fit_all();
        EXPECT_EQ(view.scale, 100);
        if (c.centred) {
            // Centring stores the line's x 1 and y 2 times the scale 100, negated: (-100, -200);
            // the scale is kept since the line has no width or height to fill.
            EXPECT_FLOAT_EQ(view.origin[0], -100);
            EXPECT_FLOAT_EQ(view.origin[1], -200);
        } else {
            EXPECT_EQ(view.origin[0], 5);
        }
    }
}

TEST_F(ViewNavigation, FitSelectedReportsWhatItDid)
{
    UiSink ui;
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube", {1, 1, 1}, 2));
    RecordingView front(1, 0);
    // With nothing selected the scale stays and the only message says so.
    front.fit_selected();
    EXPECT_EQ(front.scale, 100);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages().back(), "fit selection: nothing is selected");

    vorl_select_object(cube);
    ui.clear();
    // The same fit reached through window id 1; it takes the scale to 120, as fit_all does for
    // this cube.
    vorl_view_fit_selected(1);
    EXPECT_FLOAT_EQ(front.scale, 120);
    expect_pixel(front, {2, 2, 2}, 200, 150);
    // One frame at idle time: a second would show the same picture.
    EXPECT_TRUE(front.of("redraw").empty());
    run_idle();
    EXPECT_EQ(front.of("redraw").size(), 1u);
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back(), "viewing selection");
}

TEST_F(ViewNavigation, FitSelectedFlatSelectionOnlyCentresQuietly)
{
    UiSink ui;
    VorlObject *line = fixture::add_to_world(depth_line());
    vorl_select_object(line);
    RecordingView front(1, 0);
    ui.clear();
    // The line is flat across both visible axes, so only the centre moves to (1, 2, 0) and no
    // message is posted.
    front.fit_selected();
    EXPECT_EQ(front.scale, 100);
    expect_pixel(front, {1, 2, 0}, 200, 150);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ViewNavigation, GotoAndResetPlaceTheOrigin)
{
    RecordingView view(1, 2);
    view.scale = 50;
    const point3_t p = {1, 2, -3};
    // In the top view at scale 50, goto_point moves the origin so the point lands on the window
    // centre (200, 150).
    view.goto_point(&p);
    expect_pixel(view, p, 200, 150);
    // reset restores scale 100 and puts the model origin at the window centre.
    view.reset();
    EXPECT_EQ(view.scale, 100);
    expect_pixel(view, {0, 0, 0}, 200, 150);
}

// Fitting the perspective view (both ways) stands the orbit camera outside
// the model's bounding sphere and shows the sphere within the field of
// view across the window's narrower side, whatever the model's size.
TEST_F(ViewNavigation, PerspectiveFitStandsOutsideTheModel)
{
    struct Case {
        const char *name;
        float size; // of the cube
        int width, height;
    };
    static const Case kCases[] = {
        {"a 200-unit model, wide view", 200, 400, 300},
        {"a 200-unit model, tall view", 200, 300, 400},
        {"a small model", 0.01f, 400, 300},
        {"a large model", 1e6f, 400, 300},
    };
    for (const Case &c : kCases) {
        fixture::reset_scene();
        fixture::add_to_world(fixture::cube("model", {0, 0, 0}, c.size));
        // Everything is selected so fit_selected and fit_all work on the same cube.
        select_all();
        for (bool selection : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (selection ? ", fit_selected" : ", fit_all"));
            RecordingView view(1, 6, c.width, c.height);
            if (selection)
                view.fit_selected();
            else
                view.fit_all();
            // The bounding sphere's radius is half the cube's space diagonal: size times root 3
            // over 2.
            const double radius = std::sqrt(3.0) * c.size / 2;
            const double eye =
                std::sqrt(prefs.init3d_x * prefs.init3d_x + prefs.init3d_y * prefs.init3d_y +
                          prefs.init3d_z * prefs.init3d_z);
            // The camera distance is the length of the initial 3D eye point divided by the camera
            // scale the fit chose.
            const double distance = eye / view.camera->scale;
            EXPECT_GT(distance, radius);
            // The narrower side's half field: the camera's field spans the longer.
            const double aspect = double(std::min(c.width, c.height)) / std::max(c.width, c.height);
            // For 400 by 300, aspect 0.75 shrinks the half field's tangent across the 300-pixel
            // side.
            const double half = std::atan(std::tan(view.camera->fov / 2 * M_PI / 180) * aspect);
            // The sphere's angular radius must lie between half and all of that half field: the
            // model is seen whole, yet not tiny.
            EXPECT_LT(std::asin(radius / distance), half);
            EXPECT_GT(std::asin(radius / distance), half / 2) << "the model fills the view";
        }
    }
}

// Models out at the edge of the float range: every way of bringing them into
// view leaves the view and its camera finite, and an axis view shows the
// middle of the model at its centre.
TEST_F(ViewNavigation, FitAndGotoFarOutKeepTheViewFinite)
{
    struct Scene {
        const char *name;
        point3_t corners[2]; // a unit cube at each
        point3_t middle;
    };
    static const Scene kScenes[] = {
        {"one cube at 1e38", {{1e38f, 1e38f, 1e38f}, {1e38f, 1e38f, 1e38f}},
         {1e38f, 1e38f, 1e38f}},
        {"across the float range", {{-3e38f, -3e38f, -3e38f}, {3e38f, 3e38f, 3e38f}}, {0, 0, 0}},
        {"from the origin to 1e38", {{0, 0, 0}, {1e38f, -1e38f, 1e38f}}, {5e37f, -5e37f, 5e37f}},
    };
    struct Path {
        const char *name;
        void (*go)(VorlViewWin *view);
    };
    static const Path kPaths[] = {
        {"fit_all", [](VorlViewWin *view) { view->fit_all(); }},
        {"fit_selected", [](VorlViewWin *view) { view->fit_selected(); }},
        {"goto_selected", [](VorlViewWin *view) { view->goto_selected(); }},
    };
    auto finite = [](const point3_t &p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    for (const Scene &scene : kScenes) {
        fixture::reset_scene();
        // Placing a cube at each corner makes the model span from one to the other.
        for (const point3_t &corner : scene.corners)
            fixture::add_to_world(fixture::cube("far", corner, 1));
        select_all();
        for (const Path &path : kPaths) {
            // 7 stands for the perspective view with a walk camera.
            for (int projection : {0, 2, 4, 6, 7}) {
                SCOPED_TRACE(std::string(scene.name) + ", " + path.name + ", view " +
                             std::to_string(projection));
                RecordingView view(1, projection == 7 ? 6 : projection);
                if (projection == 7)
                    view.camera->walk_vehicle = 1;
                path.go(&view);
                // Across the float range the model is 6e38 wide, more than the float maximum of
                // about 3.4e38, so a width computed in float would not be finite.
                EXPECT_TRUE(std::isfinite(view.scale) && view.scale > 0) << view.scale;
                EXPECT_TRUE(finite({view.origin[0], view.origin[1], view.origin[2]}));
                const VorlCamera &camera = *view.camera;
                EXPECT_TRUE(finite(camera.origin) && finite(camera.location) &&
                            finite(camera.offset) && finite(camera.direction));
                // A zero direction is finite too, so its components must add up to more than 0.5.
                EXPECT_GT(std::fabs(camera.direction.x) + std::fabs(camera.direction.y) +
                              std::fabs(camera.direction.z),
                          0.5f);
                // Only the axis views are checked here; their centre must show the middle within
                // one pixel, for example (5e37, -5e37, 5e37) for the third scene.
                if (projection < 6) {
                    int x = 0, y = 0;
                    view.point2xy(&scene.middle, &x, &y);
                    EXPECT_NEAR(x, view.centre_x, 1);
                    EXPECT_NEAR(y, view.centre_y, 1);
                }
            }
        }
    }
}
