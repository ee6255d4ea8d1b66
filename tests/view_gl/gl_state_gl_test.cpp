// gl_state_gl_test.cpp: probe, textures, colours, matrices and read-back in a real context.
#include "view_gl/gl_fixture.h"
#include "model/alloc.h"
#include "model/prefs_values.h"
#include "model/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Each test gets one 64 x 48 view whose context is current, plus images that the fixture owns and
// frees.
class GlState : public GlTest
{
  protected:
    void SetUp() override
    {
        GlTest::SetUp();
        view = make_view(0, 0, 64, 48);
        ASSERT_NE(view, nullptr);
        // The tests make GL calls directly, so this view's context must be current before they
        // run.
        view->set_current();
    }
    void TearDown() override
    {
        // The images are destroyed before the base TearDown deletes the views.
        images.clear();
        GlTest::TearDown();
    }

    // An image owned by the test, pixels from malloc as the loaders make them.
    VorlImage *image(int width, int height, int depth, unsigned char fill = 0x80)
    {
        images.emplace_back(new VorlImage("test"));
        VorlImage *made = images.back().get();
        made->width = width;
        made->height = height;
        made->depth = depth;
        // The buffer is width * height * depth bytes, all set to fill. For example, a 3 x 5 image
        // of depth 2 takes 30 bytes.
        made->data = static_cast<unsigned char *>(malloc(width * height * depth));
        memset(made->data, fill, width * height * depth);
        return made;
    }

    static GLint level0(GLenum what)
    {
        // value starts at -1, so a query that writes nothing cannot pass as a real size of 0 or
        // more.
        GLint value = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &value);
        return value;
    }

    VorlViewWin *view = nullptr;
    std::vector<std::unique_ptr<VorlImage>> images;
};

// The first view made probed the context; asking again prints nothing (the
// program prints its renderer line once, VorlProgram.StartUp).
TEST_F(GlState, ProbeReadsTheContext)
{
    testing::internal::CaptureStdout();
    // The view made in SetUp has already probed the context, so this call must print nothing.
    init_view3d();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(view3d_probe_pending(), 0);
    EXPECT_EQ(old_opengl, 0);
    EXPECT_EQ(QueryExtension("GL_ARB_multitexture"), 1);
    // Extension names match whole. "GL_ARB_multi" is a prefix of "GL_ARB_multitexture", yet it
    // answers 0.
    EXPECT_EQ(QueryExtension("GL_ARB_multi"), 0);
}

// The internal format is the legacy depth number; the channels tell the format.
TEST_F(GlState, BuildMakesTheChannelsOfTheDepth)
{
    // By the cases, depth 1 gives luminance, 2 gives luminance with alpha, 3 gives colour, and 4
    // gives colour with alpha.
    static const struct {
        int depth;
        bool luminance, red, alpha;
    } kCases[] = {{1, true, false, false},
                  {2, true, false, true},
                  {3, false, true, false},
                  {4, false, true, true}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.depth);
        // A 3 x 5 image has neither side a power of two, so the width and height checks below see
        // the scaling.
        VorlImage *img = image(3, 5, c.depth);
        texture_build(img);
        ASSERT_NE(img->index, 0);
        glBindTexture(GL_TEXTURE_2D, img->index);
        EXPECT_EQ(level0(GL_TEXTURE_LUMINANCE_SIZE) > 0, c.luminance);
        EXPECT_EQ(level0(GL_TEXTURE_RED_SIZE) > 0, c.red);
        EXPECT_EQ(level0(GL_TEXTURE_ALPHA_SIZE) > 0, c.alpha);
        // Sides that are no powers of two are scaled to powers of two.
        EXPECT_EQ(is_power_of_2(level0(GL_TEXTURE_WIDTH)), 1);
        EXPECT_EQ(is_power_of_2(level0(GL_TEXTURE_HEIGHT)), 1);
    }
}

// Names come from one counter: a texture built in one view only cannot take
// the name another image already has, and a rebuild keeps its name.
TEST_F(GlState, TextureNamesAgreeAcrossContexts)
{
    // The second view has its own context. shared is first built in the first view, then built
    // again in the second.
    VorlViewWin *second = make_view(1, 2, 64, 48);
    ASSERT_NE(second, nullptr);
    VorlImage *shared = image(2, 2, 3);
    VorlImage *only_second = image(8, 8, 4);

    view->set_current();
    texture_build(shared);
    int shared_name = shared->index;
    second->set_current();
    texture_build(only_second);
    // Rebuilding shared in the second context must keep the index it got in the first.
    texture_build(shared);
    EXPECT_EQ(shared->index, shared_name);
    EXPECT_NE(only_second->index, shared->index);

    // These queries run in the second context, where both are built. Widths 8 and 2 show that each
    // name holds its own image.
    glBindTexture(GL_TEXTURE_2D, only_second->index);
    EXPECT_EQ(level0(GL_TEXTURE_WIDTH), 8);
    glBindTexture(GL_TEXTURE_2D, shared->index);
    EXPECT_EQ(level0(GL_TEXTURE_WIDTH), 2);
}

TEST_F(GlState, FiltersApplyToLaterBuildsOnly)
{
    VorlImage *before = image(4, 4, 3);
    VorlImage *after = image(4, 4, 3);
    texture_build(before);
    // The setters hand back the previous filter. It is put back right after the build, so only
    // after changes filter and the setting does not reach later tests.
    int old_mag = vorl_set_opengl_texture_mag_filter(GL_NEAREST);
    int old_min = vorl_set_opengl_texture_min_filter(GL_NEAREST);
    texture_build(after);
    vorl_set_opengl_texture_mag_filter(old_mag);
    vorl_set_opengl_texture_min_filter(old_min);

    GLint mag = 0, min = 0;
    glBindTexture(GL_TEXTURE_2D, before->index);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    // before was built with the filters in force at the start: linear magnification and
    // linear-mipmap-linear minification.
    EXPECT_EQ(mag, GL_LINEAR);
    EXPECT_EQ(min, GL_LINEAR_MIPMAP_LINEAR);
    glBindTexture(GL_TEXTURE_2D, after->index);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(mag, GL_NEAREST);
    EXPECT_EQ(min, GL_NEAREST);
}

TEST_F(GlState, BindSwitchesAlphaTestOnlyForAlphaImages)
{
    static const struct {
        int depth;
        GLboolean alpha_test;
    } kCases[] = {{3, GL_FALSE}, {4, GL_TRUE}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.depth);
        VorlImage *img = image(2, 2, c.depth);
        texture_build(img);
        // Texturing and alpha test are switched off before each bind, so whatever is on afterwards
        // was set by bind_texture.
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_TEXTURE_2D);
        // The function is set to ALWAYS first, so reading GREATER with 0.01 afterwards proves the
        // bind set it.
        glAlphaFunc(GL_ALWAYS, 0);
        bind_texture(img);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, img->index);
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.alpha_test);
        if (c.alpha_test) {
            GLint func = 0;
            GLfloat ref = 0;
            glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
            glGetFloatv(GL_ALPHA_TEST_REF, &ref);
            EXPECT_EQ(func, GL_GREATER);
            EXPECT_NEAR(ref, 0.01f, 1e-6);
        }
    }
    // The context is left with texturing and alpha test off.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
}

TEST_F(GlState, BindOfUnknownIdPrintsAndBindsNothing)
{
    glDisable(GL_TEXTURE_2D);
    testing::internal::CaptureStdout();
    // The message must name the id. Texturing was disabled just before the call, and it must still
    // be off.
    bind_texture_id(9999);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bind_texture_id - error getting texture from id 9999\n"),
              std::string::npos);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GlState, LitColoursDivideBy256)
{
    // White 0xFFFFFF becomes 255/256 per channel, not 1.0. The expectations read index 0 as
    // col_foreground and index 5 as col_selvert.
    prefs.col_foreground = 0xFFFFFF;
    prefs.col_selvert = 0x00FF00;
    GLfloat diffuse[4], ambient[4], emission[4];
    set_col_lit(0);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    // Ambient is read from the back face and diffuse from the front, so the colour must be set on
    // both faces.
    glGetMaterialfv(GL_BACK, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    for (int c = 0; c < 3; c++) {
        EXPECT_FLOAT_EQ(diffuse[c], 255.0f / 256.0f);
        EXPECT_FLOAT_EQ(ambient[c], 255.0f / 256.0f);
        EXPECT_FLOAT_EQ(emission[c], 0.0f);
    }
    EXPECT_FLOAT_EQ(diffuse[3], 1.0f);

    // An alpha argument of 0.25 leaves diffuse alpha at 0.75, so the value acts as a transparency.
    // Green 0x00FF00 gives red 0 and green 255/256.
    set_col_lit_alpha(5, 0.25f);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.0f);
    EXPECT_FLOAT_EQ(diffuse[1], 255.0f / 256.0f);
    EXPECT_FLOAT_EQ(diffuse[3], 0.75f);
}

TEST_F(GlState, RotateToProjectionTurnsTheAxes)
{
    // Where the rotation sends the x and y axes (columns 0 and 1).
    static const struct {
        int projection;
        float x[3], y[3];
    } kCases[] = {
        {0, {1, 0, 0}, {0, 0, 1}},  {1, {0, 1, 0}, {-1, 0, 0}}, {2, {1, 0, 0}, {0, 1, 0}},
        {3, {1, 0, 0}, {0, 0, -1}}, {4, {0, -1, 0}, {1, 0, 0}}, {5, {-1, 0, 0}, {0, -1, 0}},
        {6, {1, 0, 0}, {0, 1, 0}},
    };
    glMatrixMode(GL_MODELVIEW);
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.projection);
        // Identity is reloaded for each case, so the matrix read back is the rotation alone.
        glLoadIdentity();
        opengl_rotate_to_projection(c.projection);
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(m[i], c.x[i], 1e-6);
            EXPECT_NEAR(m[4 + i], c.y[i], 1e-6);
        }
    }
    glLoadIdentity();
}

TEST_F(GlState, CountedPushAndPopKeepTheStackInStep)
{
    // stacksize counts the pushes made through opengl_push_matrix. After the pop, the translation
    // is gone and the x offset m[12] is 0 again.
    int before = stacksize;
    glMatrixMode(GL_MODELVIEW);
    opengl_push_matrix();
    glTranslatef(1, 2, 3);
    EXPECT_EQ(stacksize, before + 1);
    opengl_pop_matrix();
    EXPECT_EQ(stacksize, before);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.0f);
}

// The top-left 10 x 6 pixels green, the rest red; the buffers come bottom row first.
TEST_F(GlState, ReadBackTakesTheBackBufferWithYFromTheTop)
{
    int w = 0, h = 0;
    view->get_size(&w, &h);
    // The view must have the requested size, or the pixel positions below would not match.
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    glViewport(0, 0, w, h);
    glDrawBuffer(GL_BACK);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Scissor y counts from the bottom, so (0, 42) with size 10 x 6 is the top-left block of rows
    // 42 to 47.
    glScissor(0, h - 6, 10, 6);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    int width = 0, height = 0;
    // The whole-window read is bottom row first: row 0 is red, and row h - 1 starts green but is
    // red at x = 12.
    unsigned char *all = vorl_win_get_pixels(view, &width, &height);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    auto pixel = [&](const unsigned char *buf, int row_width, int x, int row) {
        const unsigned char *p = buf + (row * row_width + x) * 3;
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(near_colour(pixel(all, w, 0, 0), {255, 0, 0}));
    EXPECT_TRUE(near_colour(pixel(all, w, 0, h - 1), {0, 255, 0}));
    EXPECT_TRUE(near_colour(pixel(all, w, 12, h - 1), {255, 0, 0}));
    myfree(all);

    // Section y counts from the top. (0, 0, 10, 6) is exactly the green block, so all 60 pixels
    // are green.
    unsigned char *corner = vorl_win_get_pixels_section(view, 0, 0, 10, 6);
    ASSERT_NE(corner, nullptr);
    for (int i = 0; i < 10 * 6; i++)
        ASSERT_TRUE(near_colour(pixel(corner, 10, i % 10, i / 10), {0, 255, 0})) << i;
    myfree(corner);

    // Rows 6 to 11 from the top lie just below the green block, so this section is red.
    unsigned char *below = vorl_win_get_pixels_section(view, 0, 6, 10, 6);
    ASSERT_NE(below, nullptr);
    EXPECT_TRUE(near_colour(pixel(below, 10, 0, 5), {255, 0, 0}));
    myfree(below);
}

TEST_F(GlState, DebugPrintersReportStateAndErrors)
{
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    testing::internal::CaptureStdout();
    print_attrib("here");
    std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 tests for a prefix: the report must begin with the heading and the
    // LIGHTING line.
    EXPECT_EQ(out.rfind("\nGL ATTRIBUTES here\n LIGHTING FALSE\n", 0), 0u) << out;
    EXPECT_NE(out.find(" TEXTURE TRUE\n"), std::string::npos) << out;
    glDisable(GL_TEXTURE_2D);

    // Errors already queued are drained, so pgl reports only the two caused next.
    while (glGetError() != GL_NO_ERROR) {
    }
    glEnable(0xFFFF);
    glMatrixMode(0xFFFF);
    testing::internal::CaptureStdout();
    pgl("test");
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("GLERROR REPORT test error - invalid enumerant\n", 0), 0u) << out;
    // After the report, the error queue must be empty.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
