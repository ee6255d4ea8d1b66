// overlays_test.cpp: crosses over the orthographic views, drawn where the model point maps.
#include "view/view.h"
#include "shell/scene_commands.h"

#include "support/fixtures.h"
#include "view/view_recorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Overlays : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_cursor = cursor;
        saved_current = VorlWin::current;
    }
    void TearDown() override
    {
        cursor = saved_cursor;
        VorlWin::current = saved_current;
    }
    point3_t saved_cursor{};
    VorlWin *saved_current = nullptr;
};

} // namespace

TEST_F(Overlays, DrawCrossCentresOnTheMappedPoint)
{
    RecordingView view(1, 2);
    const point3_t p = {0.5f, 7, -1}; // top view: x right, z down
    draw_cross(&view, &p, 5);
    int x, y;
    view.point2xy(&p, &x, &y);
    const auto lines = view.of("line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x1, x - 5);
    EXPECT_EQ(lines[0].x2, x + 5);
    EXPECT_EQ(lines[0].y1, y);
    EXPECT_EQ(lines[0].y2, y);
    EXPECT_EQ(lines[1].x1, x);
    EXPECT_EQ(lines[1].x2, x);
    EXPECT_EQ(lines[1].y1, y - 5);
    EXPECT_EQ(lines[1].y2, y + 5);
}

// Every orthographic view gets the cross in window pixels (set up first),
// the perspective view none, and the window current before is current
// after.
TEST_F(Overlays, CursorCrossMarksEveryOrthographicViewOnly)
{
    cursor = {1, -2, 0.5f};
    std::vector<std::unique_ptr<RecordingView>> views;
    for (int projection = 0; projection <= 6; projection++)
        views.push_back(std::make_unique<RecordingView>(projection, projection));
    RecordingView *before = views[3].get();
    VorlWin::current = before;

    xor_cursor_all();

    for (const auto &view : views) {
        SCOPED_TRACE(view->projection);
        if (view->projection == 6) {
            EXPECT_TRUE(view->of("xor_line").empty());
            continue;
        }
        int x, y;
        view->point2xy(&cursor, &x, &y);
        const auto lines = view->of("xor_line");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].x1, x - cursorsize);
        EXPECT_EQ(lines[0].x2, x + cursorsize);
        EXPECT_EQ(lines[1].y1, y - cursorsize);
        EXPECT_EQ(lines[1].y2, y + cursorsize);
        // set_current, then the pixel set-up, before the lines.
        ASSERT_GE(view->calls.size(), 4u);
        EXPECT_EQ(view->calls[0].kind, "set_current");
        EXPECT_EQ(view->calls[1].kind, "prepare");
    }
    EXPECT_EQ(VorlWin::current, before);
}

TEST_F(Overlays, NoViewsLeaveTheCurrentWindowAlone)
{
    VorlWin::current = nullptr;
    point3_t p = {0, 0, 0}, q = {1, 1, 1};
    xor_cross_all(&p, 5);
    xor_3dline(&p, &q);
    xor_3dline_stipple(&p, &q);
    EXPECT_EQ(VorlWin::current, nullptr);
}
