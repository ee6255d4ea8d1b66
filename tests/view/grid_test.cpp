// grid_test.cpp: where the orthographic grids, origin axes and corner guide are drawn.
#include "view/view.h"
#include "model/prefs_values.h"

#include "support/fixtures.h"
#include "view/view_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_prefs = prefs;
        prefs.grid = 0.1;
        prefs.drawgrid = 1.0;
        prefs.show_drawgrid = 1;
        prefs.show_orth_axis = 1;
    }
    void TearDown() override { prefs = saved_prefs; }
    VorlPrefs saved_prefs;
};

std::set<int> vertical_xs(const std::vector<DrawCall> &calls)
{
    std::set<int> xs;
    for (const DrawCall &c : calls)
        if (c.x1 == c.x2)
            xs.insert(c.x1);
    return xs;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

// 200 x 200 front view, scale 100, no pan: fine lines every 10 px, main
// lines every 100 px at width 2, then the origin axes through the centre.
TEST_F(Grid, FineAndMainGridAtScale100)
{
    RecordingView view(1, 0, 200, 200);
    EXPECT_EQ(view.draw_orth_grid(), 1);

    const auto fine = view.of("line");
    ASSERT_EQ(fine.size(), 40u);
    std::set<int> want;
    for (int x = 0; x < 200; x += 10)
        want.insert(x);
    EXPECT_EQ(vertical_xs(fine), want);
    for (const DrawCall &c : fine)
        if (c.x1 == c.x2) {
            EXPECT_EQ(c.y1, 0);
            EXPECT_EQ(c.y2, 200);
        }

    const auto wide = view.of("line_width");
    ASSERT_EQ(wide.size(), 6u); // 2 vertical + 2 horizontal main lines, 2 axes
    for (const DrawCall &c : wide)
        EXPECT_EQ(c.width, 2);
    EXPECT_EQ(vertical_xs({wide[0], wide[1]}), (std::set<int>{0, 100}));
    // The axes: horizontal through y 100, vertical through x 100.
    EXPECT_EQ(wide[4].y1, 100);
    EXPECT_EQ(wide[4].y2, 100);
    EXPECT_EQ(wide[5].x1, 100);
    EXPECT_EQ(wide[5].x2, 100);
}

TEST_F(Grid, ZoomedOutDropsTheFineGridAndThinsTheMainOne)
{
    RecordingView view(1, 0, 200, 200);
    view.scale = 40; // fine step 4 px: skipped
    EXPECT_EQ(view.draw_orth_snapgrid(), 0);
    EXPECT_EQ(view.draw_orth_grid(), 1);
    EXPECT_TRUE(view.of("line").empty());
    const auto wide = view.of("line_width");
    ASSERT_GE(wide.size(), 2u);
    for (size_t i = 0; i + 2 < wide.size(); i++)
        EXPECT_EQ(wide[i].width, 1) << i;

    // Below 5 px the main grid goes too, and with it the origin axes.
    view.calls.clear();
    view.scale = 4;
    EXPECT_EQ(view.draw_orth_grid(), 0);
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(Grid, LinesLieOnModelMultiplesWhateverThePan)
{
    static const float kPans[][3] = {{0, 0, 0}, {37, -13, 5}, {-251, 99, -1}, {1234, 4321, 7}};
    for (int projection = 0; projection < 6; projection++)
        for (const auto &pan : kPans) {
            SCOPED_TRACE(testing::Message() << projection << " pan " << pan[0] << "," << pan[1]
                                            << "," << pan[2]);
            RecordingView view(1, projection, 300, 200);
            view.scale = 60;
            for (int i = 0; i < 3; i++)
                view.origin[i] = pan[i];
            view.draw_orth_grid();
            const auto wide = view.of("line_width");
            ASSERT_GT(wide.size(), 2u);
            int checked = 0;
            for (size_t i = 0; i + 2 < wide.size(); i++) {
                const DrawCall &c = wide[i];
                point3_t p;
                view.xy2point(c.x1, c.y1, &p);
                // The model coordinate that varies across the line's
                // position is a whole number of units (within a pixel).
                const float coords[3] = {p.x, p.y, p.z};
                int probe_x = c.x1 == c.x2 ? c.x1 + 1 : c.x1;
                int probe_y = c.x1 == c.x2 ? c.y1 : c.y1 + 1;
                point3_t q;
                view.xy2point(probe_x, probe_y, &q);
                const float moved[3] = {q.x, q.y, q.z};
                for (int axis = 0; axis < 3; axis++)
                    if (coords[axis] != moved[axis]) {
                        EXPECT_NEAR(coords[axis], std::round(coords[axis]), 1.0f / 60) << axis;
                        checked++;
                    }
            }
            EXPECT_EQ(checked, int(wide.size()) - 2);
        }
}

TEST_F(Grid, ShowDrawgridOffLeavesOnlyTheGuide)
{
    prefs.show_drawgrid = 0;
    RecordingView view(1, 0, 200, 200);
    EXPECT_EQ(view.draw_orth_grid(), 0);
    EXPECT_TRUE(view.calls.empty());
    view.draw_axis_guide();
    EXPECT_EQ(view.of("line_width").size(), 2u);
    EXPECT_EQ(view.of("text").size(), 3u);
}

// Each guide line runs 22 px from a shared corner the way its axis runs on
// screen, its letter at the far end; the depth axis's letter is at the
// corner. Directions are taken from the view's own mapping.
TEST_F(Grid, AxisGuideFollowsEachViewsAxes)
{
    for (int projection = 0; projection < 6; projection++) {
        SCOPED_TRACE(projection);
        RecordingView view(1, projection, 200, 200);
        view.draw_axis_guide();
        const auto lines = view.of("line_width");
        const auto letters = view.of("text");
        ASSERT_EQ(lines.size(), 2u);
        ASSERT_EQ(letters.size(), 3u);
        EXPECT_EQ(lines[0].x1, lines[1].x1);
        EXPECT_EQ(lines[0].y1, lines[1].y1);
        const int corner_x = lines[0].x1, corner_y = lines[0].y1;
        EXPECT_GT(corner_y, 200 - 40); // bottom-left corner
        EXPECT_LT(corner_x, 40);

        const point3_t zero = {0, 0, 0};
        int zx, zy;
        view.point2xy(&zero, &zx, &zy);
        std::set<std::string> seen;
        for (const DrawCall &line : lines) {
            EXPECT_EQ(line.width, 2);
            EXPECT_EQ(std::abs(line.x2 - line.x1) + std::abs(line.y2 - line.y1), 22);
            // Which axis points this way on screen?
            int found = -1;
            for (int axis = 0; axis < 3; axis++) {
                point3_t unit = {axis == 0 ? 1.0f : 0, axis == 1 ? 1.0f : 0, axis == 2 ? 1.0f : 0};
                int ux, uy;
                view.point2xy(&unit, &ux, &uy);
                if (sign(ux - zx) == sign(line.x2 - line.x1) &&
                    sign(uy - zy) == sign(line.y2 - line.y1))
                    found = axis;
            }
            ASSERT_GE(found, 0);
            const std::string letter(1, char('X' + found));
            seen.insert(letter);
            int near_end = 0;
            for (const DrawCall &t : letters)
                if (t.text == letter && std::abs(t.x1 - line.x2) <= 6 && std::abs(t.y1 - line.y2) <= 6)
                    near_end = 1;
            EXPECT_TRUE(near_end) << letter;
        }
        ASSERT_EQ(seen.size(), 2u);
        for (const DrawCall &t : letters)
            if (!seen.count(t.text)) {
                EXPECT_LE(std::abs(t.x1 - corner_x), 6) << t.text;
                EXPECT_LE(std::abs(t.y1 - corner_y), 6) << t.text;
            }
    }
}

TEST_F(Grid, NoGuideInPerspectiveOrWhenSwitchedOff)
{
    RecordingView perspective(1, 6, 200, 200);
    perspective.draw_axis_guide();
    EXPECT_TRUE(perspective.calls.empty());

    prefs.show_orth_axis = 0;
    RecordingView front(2, 0, 200, 200);
    front.draw_axis_guide();
    EXPECT_TRUE(front.calls.empty());
}
