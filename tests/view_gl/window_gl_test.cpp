// window_gl_test.cpp: drawing windows bound to real Togl widgets: binding, pixels, text, teardown.
#include "view/view.h"

#include "gl_fixture.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

class WindowGl : public GlTest
{
  protected:
    // Clears the back buffer to black and sets up pixel coordinates, white
    // drawing colour.
    static void start_pixels(VorlViewWin *view)
    {
        view->set_current();
        glDrawBuffer(GL_BACK);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        view->prepare_opengl_mouse();
        glColor3ub(255, 255, 255);
    }
    std::string path_of(VorlViewWin *view) { return view->name; }
};

// A script error must not end the program: a path that is no Togl widget
// (or is one already) makes no view and says why.
TEST_F(WindowGl, OpenglifyRefusalsPrintAndMakeNoView)
{
    VorlViewWin *view = make_view(0, 0);
    ASSERT_NE(view, nullptr);
    eval("frame .plainframe");
    const std::string path = path_of(view);
    struct Case {
        std::string script;
        std::string line;
    };
    const Case cases[] = {
        {"vorl view_openglify .nosuch 1 0",
         "failed to get Tk windows ID for window named .nosuch\n"},
        {"vorl view_openglify .plainframe 1 0",
         "can't get togl id for window .plainframe - it looks like the OpenGL window may have "
         "failed to open/initialize\n"},
        {"vorl view_openglify " + path + " 1 0",
         "view_openglify - window " + path + " is already a view\n"},
        {"vorl view_openglify .nosuch 1 7", "view_openglify - invalid projection 7\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        testing::internal::CaptureStdout();
        eval(c.script.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(vorl_get_num_views(), 1);
    }
    eval("destroy .plainframe");
}

// An XOR shape shows in the window (not only in a GL buffer) and the same
// call again gives the scene back, with the logic op and with the
// old-OpenGL blend; a second shape stays when the first is taken away.
TEST_F(WindowGl, XorShapesShowInTheWindowAndDrawnTwiceRestoreIt)
{
    VorlViewWin *view = make_view(0, 0);
    ASSERT_NE(view, nullptr);
    // Something under the shapes, so that XOR has more than one colour to
    // invert.
    fixture::add_to_world(fixture::grid("under", 2, 2, {-0.5f, -0.5f, 0}, 0.5f));
    struct Shape {
        const char *name;
        std::function<void(VorlWin *)> draw;
    };
    const Shape shapes[] = {
        {"line", [](VorlWin *w) { w->xor_line(20, 30, 180, 150); }},
        {"line stipple", [](VorlWin *w) { w->xor_line_stipple(20, 30, 180, 150); }},
        {"rect", [](VorlWin *w) { w->xor_rect(40, 40, 100, 80); }},
        {"rect stipple", [](VorlWin *w) { w->xor_rect_stipple(140, 120, -100, -80); }},
        {"fill rect", [](VorlWin *w) { w->xor_fill_rect(30, 30, 90, 60); }},
        {"ellipse", [](VorlWin *w) { w->xor_ellipse(100, 100, 60, 40); }},
        {"ellipse stipple", [](VorlWin *w) { w->xor_ellipse_stipple(100, 100, 60, 40); }},
    };
    auto pixels = [view] {
        vorl_view_prepare_for_2d_drawing(view);
        glColor3ub(255, 255, 255);
    };
    const int saved_old_opengl = old_opengl;
    for (int old : {0, 1}) {
        old_opengl = old;
        view->redraw();
        const Frame scene = read_window(view);
        ASSERT_GT(scene.width, 0);
        for (const Shape &shape : shapes) {
            SCOPED_TRACE(std::string(shape.name) + (old ? " (blend)" : " (logic op)"));
            pixels();
            shape.draw(view);
            const Frame once = read_window(view);
            pixels();
            shape.draw(view);
            const Frame twice = read_window(view);
            EXPECT_NE(once.rgb, scene.rgb);
            EXPECT_EQ(twice.rgb, scene.rgb);
        }
        SCOPED_TRACE(old ? "two shapes (blend)" : "two shapes (logic op)");
        pixels();
        view->xor_rect(40, 40, 100, 80);
        const Frame rect = read_window(view);
        pixels();
        view->xor_ellipse(100, 100, 60, 40);
        pixels();
        view->xor_ellipse(100, 100, 60, 40);
        EXPECT_EQ(read_window(view).rgb, rect.rgb);
        // A new frame takes the shape away; drawing it then shows it again.
        view->redraw();
        EXPECT_EQ(read_window(view).rgb, scene.rgb);
        pixels();
        view->xor_rect(40, 40, 100, 80);
        EXPECT_EQ(read_window(view).rgb, rect.rgb);
        view->redraw();
    }
    old_opengl = saved_old_opengl;
}

TEST_F(WindowGl, NegativeExtentsCoverTheNormalisedRectangle)
{
    VorlViewWin *view = make_view(0, 0);
    ASSERT_NE(view, nullptr);
    struct Draw {
        const char *name;
        std::function<void(VorlWin *, int, int, int, int)> draw;
    };
    const Draw draws[] = {
        {"outline", [](VorlWin *w, int x, int y, int ww, int h) { w->draw_rect(x, y, ww, h); }},
        {"filled", [](VorlWin *w, int x, int y, int ww, int h) { w->fill_rect(x, y, ww, h); }},
    };
    for (const Draw &d : draws) {
        SCOPED_TRACE(d.name);
        start_pixels(view);
        d.draw(view, 50, 60, 100, 70);
        const Frame normal = read_back(view);
        start_pixels(view);
        d.draw(view, 150, 130, -100, -70);
        const Frame negative = read_back(view);
        EXPECT_GT(normal.count({255, 255, 255}), 0);
        EXPECT_EQ(negative.rgb, normal.rgb);
    }
    // y grows downwards: the filled rectangle is where the events put it.
    start_pixels(view);
    view->fill_rect(10, 20, 30, 40);
    const Frame frame = read_back(view);
    EXPECT_EQ(frame.at(25, 40).r, 255);
    EXPECT_EQ(frame.at(25, 100).r, 0);
}

TEST_F(WindowGl, TextDrawsPixelsAndLoadsTheFontOnce)
{
    VorlViewWin *view = make_view(0, 0);
    ASSERT_NE(view, nullptr);
    start_pixels(view);
    view->draw_text(20, 100, "Hello");
    ASSERT_EQ(view->font_loaded, 1);
    const GLuint base = view->font_base;
    EXPECT_NE(base, 0u);
    const Frame frame = read_back(view);
    int lit = 0, lit_elsewhere = 0;
    for (int y = 0; y < frame.height; y++)
        for (int x = 0; x < frame.width; x++)
            if (frame.at(x, y).r == 255)
                (x >= 20 && x < 80 && y > 80 && y <= 100 ? lit : lit_elsewhere)++;
    EXPECT_GT(lit, 10);
    EXPECT_EQ(lit_elsewhere, 0);
    view->draw_text(20.0f, 150.0f, 0.0f, "again");
    EXPECT_EQ(view->font_base, base);
}


// A blank moves the text on by a character's width: "a b" ends one
// character further right than "ab".
TEST_F(WindowGl, TextBlanksTakeTheirWidth)
{
    VorlViewWin *view = make_view(0, 0);
    ASSERT_NE(view, nullptr);
    auto rightmost_lit = [&](const char *text) {
        start_pixels(view);
        view->draw_text(20, 100, text);
        const Frame frame = read_back(view);
        int rightmost = -1;
        for (int y = 80; y <= 100; y++)
            for (int x = 0; x < frame.width; x++)
                if (frame.at(x, y).r == 255 && x > rightmost)
                    rightmost = x;
        return rightmost;
    };
    const int joined = rightmost_lit("ab");
    const int spaced = rightmost_lit("a b");
    ASSERT_GT(joined, 20);
    EXPECT_GE(spaced - joined, 4) << "ab ends at " << joined << ", a b at " << spaced;
}
// Nothing that Tk or Togl sends after the view is gone reaches it (ASan
// would see a use after free).
TEST_F(WindowGl, EventsAfterViewDestroyedAreIgnored)
{
    VorlViewWin *view = make_view(0, 0);
    ASSERT_NE(view, nullptr);
    const std::string path = path_of(view);
    eval(("event generate " + path + " <Enter>").c_str());
    EXPECT_EQ(current_view, view);
    view->set_cursor(5);
    view->set_cursor(7);
    vorl_view_destroy(0);
    EXPECT_EQ(current_view, nullptr);
    EXPECT_EQ(VorlWin::get_current(), nullptr);
    for (const char *event : {"<Enter>", "<ButtonPress-1> -x 20 -y 20", "<Motion> -x 30 -y 30",
                              "<ButtonRelease-1> -x 30 -y 30", "<Leave>"})
        eval(("event generate " + path + " " + event).c_str());
    eval((path + " configure -width 120; " + path + " postredisplay").c_str());
    update();
    EXPECT_EQ(current_view, nullptr);
    EXPECT_EQ(vorl_get_num_views(), 0);
}

// The widget may die first: the view stays listed but is skipped until the
// scripts destroy it.
TEST_F(WindowGl, WidgetDestroyedFirstLeavesAViewThatIsSkipped)
{
    VorlViewWin *view = make_view(3, 0);
    VorlViewWin *other = make_view(4, 6);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(other, nullptr);
    view->set_cursor(9);
    view->set_current();
    eval(("destroy " + path_of(view)).c_str());
    update();
    EXPECT_EQ(view->togl, nullptr);
    EXPECT_EQ(VorlWin::get_current(), nullptr);
    int width = -1, height = -1;
    view->get_size(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    redraw_all();
    request_redraw_all();
    view->set_cursor(5);
    view->draw_text(10, 10, "gone");
    update();
    vorl_view_destroy(3);
    EXPECT_EQ(vorl_get_num_views(), 1);
    EXPECT_EQ(vorl_winid_to_view(4), other);
}

TEST_F(WindowGl, ResizeReportsTheSizeToScripts)
{
    VorlViewWin *view = make_view(0, 2, 200, 200);
    ASSERT_NE(view, nullptr);
    eval((path_of(view) + " configure -width 150 -height 90").c_str());
    update();
    const std::string handle = eval("vorl viewid_to_entity 0");
    EXPECT_EQ(eval(("vorl entity_get_value " + handle + " window_width").c_str()), "150");
    EXPECT_EQ(eval(("vorl entity_get_value " + handle + " window_height").c_str()), "90");
    EXPECT_EQ(view->centre_x, 75);
    EXPECT_EQ(view->centre_y, 45);
    GLint viewport[4];
    view->set_current();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 150);
    EXPECT_EQ(viewport[3], 90);
}

} // namespace
