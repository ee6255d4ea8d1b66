// first_frame_gl_test.cpp: a model loaded while the views are on their way to the screen is
// drawn once in each, at its own size, from one mesh.
#include "formats/format_table.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "view/object_buffers.h"
#include "view/view.h"

#include "gl_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class FirstFrameGl : public GlTest
{
  protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (!vorl_get_file_importer_by_suffix(".vorl"))
            vorl_register_internal_file_importers();
    }
};

// As at start-up: the four views are bound as the scripts make them, before
// Tk maps them, and the file loads before the first idle time. Togl asks
// for frames at every size the widgets pass through; only the first Expose
// gets one, and each view shows after that single frame what it draws.
TEST_F(FirstFrameGl, ViewsOnTheirWayToTheScreenDrawALoadOnce)
{
    const int projections[] = {0, 2, 4, 6};
    std::string script = "frame .fresh; pack .fresh; set share {}";
    for (int i = 0; i < 4; i++) {
        const std::string path = ".fresh.v" + std::to_string(i);
        script += "; togl " + path +
                  " -rgba true -double true -depth true -width 160 -height 120 -ident v" +
                  std::to_string(i) + " {*}$share; set share {-sharelist v0}; grid " + path +
                  " -row " + std::to_string(i / 2) + " -column " + std::to_string(i % 2) +
                  "; vorl view_openglify " + path + " " + std::to_string(20 + i) + " " +
                  std::to_string(projections[i]);
    }
    eval(script.c_str());
    VorlViewWin *views[4];
    for (int i = 0; i < 4; i++) {
        views[i] = vorl_winid_to_view(20 + i);
        ASSERT_NE(views[i], nullptr);
    }
    const unsigned long builds = object_mesh_builds();
    eval("vorl load_file {" VORL_FIXTURES_DIR "/vorl/red_cube.vorl}");
    update();

    EXPECT_EQ(object_mesh_builds() - builds, 1u);
    ASSERT_EQ(world->numchildren, 1);
    for (VorlViewWin *view : views) {
        SCOPED_TRACE(view->name);
        EXPECT_EQ(view->frames_swapped, 1u);
        const Frame shown = read_window(view);
        EXPECT_EQ(shown.width, 160);
        EXPECT_EQ(shown.rgb, draw_and_read(view).rgb);
    }
    eval("vorl view_destroy 20; vorl view_destroy 21; vorl view_destroy 22; vorl view_destroy 23;"
         " destroy .fresh");
}

} // namespace
