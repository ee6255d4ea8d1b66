// view_mapping_test.cpp: model points to window pixels and back in the orthographic views.
#include "view/view.h"
#include "shell/scene_commands.h"

#include "support/fixtures.h"
#include "view/view_recorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ViewMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_cursor = cursor;
    }
    void TearDown() override { cursor = saved_cursor; }
    point3_t saved_cursor{};
};

// Builds the cached GL state of an orthographic front view of that size and
// scale (as read_opengl_state would after drawing it) without a context.
void cache_front_view_matrices(VorlViewWin *view, int width, int height)
{
    view->viewport[0] = 0;
    view->viewport[1] = 0;
    view->viewport[2] = width;
    view->viewport[3] = height;
    for (int i = 0; i < 16; i++) {
        view->projection_matrix[i] = 0;
        view->modelview_matrix[i] = 0;
    }
    view->projection_matrix[0] = 2.0 / width;
    view->projection_matrix[5] = 2.0 / height;
    view->projection_matrix[10] = -2.0 / 200000;
    view->projection_matrix[15] = 1;
    for (int i : {0, 5, 10})
        view->modelview_matrix[i] = view->scale;
    view->modelview_matrix[15] = 1;
}

} // namespace

// Scale 100, window 400 x 300 (centre 200, 150), no pan: where the point
// (1, 0.5, 0.25) lands in each view, and back.
TEST_F(ViewMapping, OrthographicViewsPlaceAxesAndRoundTrip)
{
    struct Case {
        int projection;
        int x, y;
    };
    static const Case kCases[] = {
        {0, 300, 100}, // front: +x right, +y up
        {1, 225, 100}, // left: +z right
        {2, 300, 175}, // top: larger z lies lower
        {3, 100, 100}, // back: +x left
        {4, 175, 100}, // right: +z left
        {5, 300, 125}, // bottom: larger z lies higher
        {6, 300, 100}, // perspective maps like front
    };
    cursor = {7, 8, 9};
    const point3_t p = {1, 0.5f, 0.25f};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.projection);
        RecordingView view(1, c.projection);
        int x = -1, y = -1;
        view.point2xy(&p, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        if (c.projection == 6)
            continue;

        point3_t back = {0, 0, 0};
        EXPECT_EQ(view.xy2point(x, y, &back), c.projection);
        // The two visible axes come back; the depth axis is the cursor's.
        const float got[3] = {back.x, back.y, back.z};
        const float want[3] = {p.x, p.y, p.z};
        const float from_cursor[3] = {cursor.x, cursor.y, cursor.z};
        const int depth = (c.projection == 0 || c.projection == 3)   ? 2
                          : (c.projection == 1 || c.projection == 4) ? 0
                                                                     : 1;
        for (int axis = 0; axis < 3; axis++)
            EXPECT_FLOAT_EQ(got[axis], axis == depth ? from_cursor[axis] : want[axis]) << axis;
    }
}

TEST_F(ViewMapping, PanAndZoomMoveThePixelButNotTheRoundTrip)
{
    for (int projection = 0; projection < 6; projection++) {
        SCOPED_TRACE(projection);
        RecordingView view(1, projection);
        view.scale = 37.5f;
        view.origin[0] = 13;
        view.origin[1] = -21;
        view.origin[2] = 8;
        static const point3_t kPoints[] = {{0, 0, 0}, {-2, 3, 1.5f}, {4, -1, -3}};
        for (const point3_t &p : kPoints) {
            int x, y;
            view.point2xy(&p, &x, &y);
            point3_t back;
            view.xy2point(x, y, &back);
            int x2, y2;
            view.point2xy(&back, &x2, &y2);
            EXPECT_EQ(x2, x);
            EXPECT_EQ(y2, y);
        }
    }
}

TEST_F(ViewMapping, UnknownProjectionPrintsAndZeroesOutputs)
{
    RecordingView view(1, 9);
    int x = -1, y = -1;
    const point3_t p = {1, 2, 3};
    testing::internal::CaptureStdout();
    view.point2xy(&p, &x, &y);
    point3_t back = {5, 5, 5};
    const int code = view.xy2point(10, 10, &back);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "point2xy - unknown proj 9\nxy2point - unknown proj 9\n");
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(code, 9);
    EXPECT_EQ(back.x, 0);
    EXPECT_EQ(back.y, 0);
    EXPECT_EQ(back.z, 0);
}

TEST_F(ViewMapping, FarPointsClampInsteadOfOverflowing)
{
    RecordingView view(1, 0);
    view.scale = 1e5f;
    const point3_t far = {1e20f, -1e20f, 0};
    int x = 0, y = 0;
    view.point2xy(&far, &x, &y);
    EXPECT_EQ(x, 1 << 30);
    EXPECT_EQ(y, 1 << 30);
    EXPECT_EQ(view.distance_to_pixels(-1e30f), -(1 << 30));
}

// The cached matrices of a front view at scale 100 in a 200 x 200 window:
// model (0.5, 0.25) is 50 px right of and 25 px above the centre.
TEST_F(ViewMapping, CachedMatricesMapToWindowPixelsAndLengths)
{
    RecordingView view(1, 0, 200, 200);
    cache_front_view_matrices(&view, 200, 200);
    const point3_t p = {0.5f, 0.25f, 0};
    int x = 0, y = 0;
    view.world_to_mouse(&p, &x, &y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 75);

    float h = 0, v = 0;
    view.pixels_to_world(&p, 12, &h, &v);
    EXPECT_NEAR(h, 0.12f, 1e-4);
    EXPECT_NEAR(v, 0.12f, 1e-4);

    // Zoomed in twice as far, the same pixels span half the length.
    view.scale = 200;
    cache_front_view_matrices(&view, 200, 200);
    view.pixels_to_world(&p, 12, &h, &v);
    EXPECT_NEAR(h, 0.06f, 1e-4);
    EXPECT_NEAR(v, 0.06f, 1e-4);
}

TEST_F(ViewMapping, UncachedMatricesGiveZeroLengthsNotNaN)
{
    RecordingView view(1, 0);
    const point3_t p = {1, 1, 1};
    float h = -1, v = -1;
    view.pixels_to_world(&p, 12, &h, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
}

TEST_F(ViewMapping, DistanceAndPixelsFollowTheScale)
{
    RecordingView view(1, 2);
    view.scale = 40;
    EXPECT_EQ(vorl_view_distance_to_pixels(&view, 0.26f), 10); // 10.4 rounds down
    EXPECT_EQ(vorl_view_distance_to_pixels(&view, 0.2875f), 12); // 11.5 rounds up
    EXPECT_FLOAT_EQ(vorl_view_pixels_to_distance(&view, 10), 0.25f);
    EXPECT_EQ(vorl_view_distance_to_pixels(nullptr, 1), 0);
}
