// redraw_queue_gl_test.cpp: redraws asked for by commands, drawn once at idle time, and
// drawn at once for whatever needs the new picture (readback, pick, XOR shape).
#include "view/drag.h"
#include "formats/format_table.h"
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "shell/selection.h"
#include "view/picking.h"
#include "view/view.h"

#include "gl_fixture.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The four views of the minimal scripts: front, top, right, perspective;
// small enough to be shown one above the other.
const int kProjections[] = {0, 2, 4, 6};
const int kWidth = 300, kHeight = 180;

class RedrawQueueGl : public GlTest
{
  protected:
    std::vector<VorlViewWin *> views;

    void SetUp() override
    {
        GlTest::SetUp();
        if (!vorl_get_file_importer_by_suffix(".vorl"))
            vorl_register_internal_file_importers();
        for (int id = 0; id < 4; id++) {
            views.push_back(make_view(id, kProjections[id], kWidth, kHeight));
            ASSERT_NE(views.back(), nullptr);
            // Background only: no grid, label or cursor.
            views.back()->showeditable = 0;
        }
        update();
    }

    std::vector<unsigned long> frames() const
    {
        std::vector<unsigned long> shown;
        for (VorlViewWin *view : views)
            shown.push_back(view->frames_swapped);
        return shown;
    }
};

std::vector<unsigned long> plus_one(std::vector<unsigned long> counts)
{
    for (unsigned long &count : counts)
        count++;
    return counts;
}

// A load fits every view (two redraws per orthographic view) and redraws
// all; fits and strings of redraw commands ask for as many; so may the
// steps of an edit and of its undo and redo. Nothing is drawn during the
// command, each view once when Tk is next idle.
TEST_F(RedrawQueueGl, CommandsDrawEachViewOnceAtIdleTime)
{
    const std::string load = "vorl load_file {" VORL_FIXTURES_DIR "/vorl/red_cube.vorl}";
    const struct {
        const char *name;
        std::string script;
    } cases[] = {
        {"load", load},
        {"fit the selection", "vorl select_all; vorl fit_selected_all"},
        {"fit all", "vorl views_fit_all; vorl redraw_all"},
        {"several", "vorl redraw_all; vorl redraw_3d; vorl redraw_orth; vorl view_redraw 0;"
                    " vorl view_camera_set_fov 3 40; vorl view_fit_all 1;"
                    " vorl view_fit_selected 2; vorl view_goto_selected 3; vorl redraw_all"},
        {"move", "vorl move 0.1 0 0"},
        {"undo", "vorl undo"},
        {"redo", "vorl redo"},
        {"clone", "vorl clone_selection"},
        {"delete", "vorl delete"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned long> before = frames();
        eval(c.script.c_str());
        EXPECT_EQ(frames(), before);
        update();
        EXPECT_EQ(frames(), plus_one(before));
    }
    EXPECT_EQ(world->numchildren, 1);
}

// Read back at once after a command, a view shows the command's picture,
// and that frame is the one asked for: idle time draws no second one.
TEST_F(RedrawQueueGl, ReadbackAfterACommandSeesItsPicture)
{
    const struct {
        const char *name;
        int whole;
        int background;
    } readers[] = {{"whole window", 1, 0x2040a0}, {"section", 0, 0x60a020}};
    VorlViewWin *front = views[0];
    for (const auto &reader : readers) {
        SCOPED_TRACE(reader.name);
        const Rgb background = rgb_of(reader.background);
        const unsigned long shown = front->frames_swapped;
        prefs.col_background = reader.background;
        eval("vorl redraw_all");
        int width = 0, height = 0;
        unsigned char *pixels = reader.whole ? vorl_win_get_pixels(front, &width, &height)
                                             : vorl_win_get_pixels_section(front, 0, 0, 4, 4);
        ASSERT_NE(pixels, nullptr);
        const Rgb first = {pixels[0], pixels[1], pixels[2]};
        myfree(pixels);
        EXPECT_TRUE(near_colour(first, background)) << first;
        EXPECT_EQ(front->frames_swapped, shown + 1);
        EXPECT_TRUE(near_colour(read_window(front).at(1, 1), background));
        EXPECT_EQ(front->frames_swapped, shown + 1);
    }
}

// The press picks take handle sizes from the view's last picture: right
// after a fit they find what they find once the fitted picture is drawn.
TEST_F(RedrawQueueGl, PickAfterAFitSeesTheFittedPicture)
{
    VorlViewWin *front = views[0];
    const int saved_manip_type = current_manip_type;
    current_manip_type = 0;
    currentselection->max = {0.5f, 0.5f, 0.5f};
    currentselection->min = {-0.5f, -0.5f, -0.5f};
    currentselection->valid = 1;
    auto handles_across = [front] {
        std::vector<int> names;
        for (int x = 0; x < kWidth; x++)
            names.push_back(check_handle(x, kHeight / 2, front));
        return names;
    };
    eval("vorl view_fit_selected 0");
    update();
    const std::vector<int> drawn = handles_across();
    const float fitted = front->scale;
    ASSERT_NE(fitted, 100.0f);
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), -1), kWidth);

    front->reset();
    front->redraw();
    eval("vorl view_fit_selected 0");
    EXPECT_EQ(front->scale, fitted);
    EXPECT_EQ(handles_across(), drawn);
    currentselection->valid = 0;
    current_manip_type = saved_manip_type;
}

// A light's marker is as large as some pixels of the view's last picture:
// a click right after a fit picks it where the fitted picture shows it.
TEST_F(RedrawQueueGl, ClickAfterAFitSeesTheFittedPicture)
{
    VorlViewWin *front = views[0];
    VorlObject *lamp = fixture::add_to_world(fixture::light("lamp", {1, 0, 0}));
    selectmode = kSelectObject;
    auto fit = [this, front] {
        front->reset();
        front->redraw();
        currentselection->max = {2.5f, 2.5f, 2.5f};
        currentselection->min = {-2.5f, -2.5f, -2.5f};
        currentselection->valid = 1;
        eval("vorl view_fit_selected 0");
    };
    auto picks_lamp = [front, lamp](int x) {
        window_select_transparent(x, kHeight / 2, x, kHeight / 2, front, 0, 0, 1);
        return lamp->selected != 0;
    };
    fit();
    update();
    int x = 0, y = 0;
    front->point2xy(&lamp->loc, &x, &y);
    ASSERT_TRUE(picks_lamp(x));
    // The farthest click to the right that still picks the lamp.
    int edge = x;
    while (edge < x + 40 && picks_lamp(edge + 1))
        edge++;
    ASSERT_GT(edge - x, 5);

    fit();
    EXPECT_TRUE(picks_lamp(edge));
    clear_selection();
}

// An XOR shape drawn right after a command goes over the command's picture
// and stays: no late redraw wipes it. Drawn again, it leaves that picture.
TEST_F(RedrawQueueGl, XorShapeAfterACommandStays)
{
    VorlViewWin *front = views[0];
    prefs.col_background = 0x2040a0;
    const Rgb background = rgb_of(prefs.col_background);
    const int all = kWidth * kHeight;
    eval("vorl redraw_all");
    auto toggle_rect = [front] {
        vorl_view_prepare_for_2d_drawing(front);
        glColor3ub(255, 255, 255);
        front->xor_rect(40, 40, 100, 80);
    };
    toggle_rect();
    const Frame shown = read_window(front);
    EXPECT_TRUE(near_colour(shown.at(10, 10), background));
    EXPECT_GT(all - shown.count(background), 300);
    update();
    EXPECT_EQ(read_window(front).rgb, shown.rgb);

    toggle_rect();
    EXPECT_EQ(read_window(front).count(background), all);
}

// A redraw asked for while a rubber band shows is a new frame for the
// band all the same: shown again in place it is drawn over the new picture,
// taken away it leaves that picture.
TEST_F(RedrawQueueGl, RubberBandOverARedrawAskedFor)
{
    VorlViewWin *front = views[0];
    prefs.col_background = 0x2040a0;
    const Rgb background = rgb_of(prefs.col_background);
    const int all = kWidth * kHeight;
    const struct {
        const char *name;
        void (*after)();
        int band_shows;
    } cases[] = {
        {"shown again in place", [] { rubber_band_draw_rect(40, 40, 100, 80); }, 1},
        {"taken away", [] { rubber_band_cleanup(); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rubber_band_init(front);
        rubber_band_draw_rect(40, 40, 100, 80);
        EXPECT_GT(all - read_window(front).count(background), 300);
        eval("vorl redraw_all");
        c.after();
        const int band = all - read_window(front).count(background);
        if (c.band_shows)
            EXPECT_GT(band, 300);
        else
            EXPECT_EQ(band, 0);
        rubber_band_cleanup();
        rubber_band_forget_window(front);
    }
}

} // namespace
