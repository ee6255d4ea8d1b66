// gl_state_test.cpp: the GL-free rules of the GL layer: probe, colours, handle names, lights.
#include "view/view.h"
#include "model/prefs_values.h"
#include "model/texture.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

// Only whole blank-separated words count: a name that is a prefix or suffix of a longer word gives
// 0, as do a null list, an empty list and an empty name.
TEST(GlProbe, ExtensionMatchesWholeWordsOnly)
{
    static const struct {
        const char *name;
        const char *extensions;
        const char *wanted;
        int expected;
    } kCases[] = {
        {"first word", "GL_EXT_texture GL_ARB_multitexture", "GL_EXT_texture", 1},
        {"last word", "GL_ARB_multitexture GL_EXT_texture", "GL_EXT_texture", 1},
        {"middle word", "GL_A GL_EXT_texture GL_B", "GL_EXT_texture", 1},
        {"prefix of a longer word", "GL_EXT_texture_object", "GL_EXT_texture", 0},
        {"longer than every word", "GL_EXT_tex GL_EXT", "GL_EXT_texture", 0},
        {"suffix of a word", "XGL_EXT_texture", "GL_EXT_texture", 0},
        {"repeated blanks", "  GL_A   GL_EXT_texture  ", "GL_EXT_texture", 1},
        {"no extension string", nullptr, "GL_EXT_texture", 0},
        {"empty name", "GL_A GL_B", "", 0},
        {"empty string", "", "GL_A", 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extension_in_list(c.extensions, c.wanted), c.expected);
    }
}

// Only text beginning "1.0" counts. "1." is too short, and null gives 0.
TEST(GlProbe, VersionOneZeroIsTheFirstThreeCharacters)
{
    static const struct {
        const char *version;
        int expected;
    } kCases[] = {
        {"1.0.2", 1},
        {"1.0", 1},
        {"1.1", 0},
        {"1.5 Mesa", 0},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 0},
        {"1.", 0},
        {nullptr, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.version ? c.version : "NULL");
        EXPECT_EQ(gl_version_is_1_0(c.version), c.expected);
    }
}

// DISPLAY is unset here: no context is current and every GL string is NULL.
// The renderer line waits for a context that can name the renderer.
TEST(GlProbe, WithoutContextPrintsNothingAndStaysPending)
{
    // init_view3d is called twice with old_opengl saved beforehand, to show that neither call
    // prints or touches it while there is no context.
    const int saved_old_opengl = old_opengl;
    testing::internal::CaptureStdout();
    init_view3d();
    init_view3d();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_EQ(view3d_probe_pending(), 1);
    EXPECT_EQ(old_opengl, saved_old_opengl);
    // With no context the texture-object extension is never found, so the flag stays 0.
    EXPECT_EQ(tex_obj_EXT, 0);
}

// The count starts at 2, so 1 gives 0 even though it is 2^0. Zero, negatives and INT_MIN give 0, 1
// << 30 is the largest int power of two, and INT_MAX gives 0.
TEST(GlTextures, PowerOfTwoStartsAtTwo)
{
    static const struct {
        int n;
        int expected;
    } kCases[] = {{1, 0},  {2, 1},  {3, 0},       {96, 0},      {256, 1},    {0, 0},
                  {-2, 0}, {-8, 0}, {INT_MIN, 0}, {1 << 30, 1}, {INT_MAX, 0}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(is_power_of_2(c.n), c.expected);
    }
}

// The refusals come before any GL call.
TEST(GlTextures, BuildRefusesBadDepthAndMissingPixels)
{
    // The pixels are static so that data stays valid across cases. Each image drops the pointer
    // before it is destroyed.
    static unsigned char pixels[4 * 5] = {};
    static const struct {
        const char *name;
        int depth;
        unsigned char *data;
        const char *line;
    } kCases[] = {
        {"depth 0", 0, pixels, "texturebuild: image 'bad' has depth 0, not 1 to 4 - not built\n"},
        {"depth 5", 5, pixels, "texturebuild: image 'bad' has depth 5, not 1 to 4 - not built\n"},
        {"no data", 3, nullptr, "texturebuild: image 'bad' has no pixels - not built\n"},
    };
    fixture::reset_scene();
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        VorlImage image("bad");
        image.width = 2;
        image.height = 2;
        image.depth = c.depth;
        image.data = c.data;
        testing::internal::CaptureStdout();
        texture_build(&image);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        // An index that stays 0 shows that no texture name was assigned.
        EXPECT_EQ(image.index, 0);
        image.data = nullptr; // not ours to free
    }
}

// Each setter returns the filter it replaced. Setting GL_NEAREST and then putting back the
// returned value leaves the globals as they were.
TEST(GlTextures, FilterSettersAnswerThePreviousFilter)
{
    int mag = opengl_texture_mag_filter;
    EXPECT_EQ(vorl_set_opengl_texture_mag_filter(GL_NEAREST), mag);
    EXPECT_EQ(vorl_set_opengl_texture_mag_filter(mag), GL_NEAREST);
    int min = opengl_texture_min_filter;
    EXPECT_EQ(vorl_set_opengl_texture_min_filter(GL_NEAREST), min);
    EXPECT_EQ(vorl_set_opengl_texture_min_filter(min), GL_NEAREST);
}

// display_colour takes its number from these 16 prefs fields in this order. Each field gets a
// distinct value, 0x010000 * (i + 1) + i (so i = 2 gives 0x030002), which means a swapped entry is
// caught. Indices -1 and 16 fall outside the table and give 0.
TEST(GlColours, NumbersFollowTheColourTable)
{
    int *const fields[16] = {
        &prefs.col_foreground, &prefs.col_background, &prefs.col_line,         &prefs.col_selline,
        &prefs.col_vert,       &prefs.col_selvert,    &prefs.col_box,          &prefs.col_grid,
        &prefs.col_axis,       &prefs.col_3dgrid,     &prefs.col_3dbackground, &prefs.col_xaxis,
        &prefs.col_yaxis,      &prefs.col_zaxis,      &prefs.col_edge,         &prefs.col_locked,
    };
    int saved[16];
    for (int i = 0; i < 16; i++) {
        saved[i] = *fields[i];
        *fields[i] = 0x010000 * (i + 1) + i;
    }
    for (int i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(display_colour(i), 0x010000 * (i + 1) + i);
    }
    EXPECT_EQ(display_colour(-1), 0);
    EXPECT_EQ(display_colour(16), 0);
    for (int i = 0; i < 16; i++)
        *fields[i] = saved[i];
}

// The value is printed in hex, then a blank, then its low bits highest first. 0x1f0 with 4 bits
// prints 0000, and 0 bits prints nothing after the blank. Asking for 40 bits expects only the 32
// digits of the unsigned value.
TEST(GlDebug, PrintBinWritesHexThenLowBitsHighestFirst)
{
    static const struct {
        unsigned value;
        int bits;
        const char *line;
    } kCases[] = {
        {5, 4, "5 0101\n"},
        {0xff, 8, "ff 11111111\n"},
        {0x1f0, 4, "1f0 0000\n"},
        {1, 0, "1 \n"},
        {0x80000001u, 40, "80000001 10000000000000000000000000000001\n"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.line);
        testing::internal::CaptureStdout();
        print_bin(c.value, c.bits);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
}

// Projections 0 to 5 put the light 1e10 along +z, -x, +y, -z, +x and -y respectively. Perspective
// (6) and -1 give the origin. The w component is always 1.
TEST(Lights, OrthHeadlightStandsFarOnTheViewersSide)
{
    static const struct {
        int projection;
        float x, y, z;
    } kCases[] = {
        {0, 0, 0, 1e10f}, {1, -1e10f, 0, 0}, {2, 0, 1e10f, 0}, {3, 0, 0, -1e10f},
        {4, 1e10f, 0, 0}, {5, 0, -1e10f, 0}, {6, 0, 0, 0},     {-1, 0, 0, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.projection);
        // Pre-filling with 7 makes every component the function fails to write show up as a
        // mismatch.
        GLfloat position[4] = {7, 7, 7, 7};
        orth_headlight_position(c.projection, position);
        EXPECT_EQ(position[0], c.x);
        EXPECT_EQ(position[1], c.y);
        EXPECT_EQ(position[2], c.z);
        EXPECT_EQ(position[3], 1.0f);
    }
}

// Ends are given along the model axes each view shows: front x/y, left z/y,
// top x/z, back x/y, right z/y, bottom x/z.
TEST(BboxHandles, NamesFollowTheScreenPlaceInTheirView)
{
    // Front's max x, max y gives 9. Back's min x, max y also gives 9, because back flips x on
    // screen. The centre (0, 0) and any perspective view give 0.
    static const struct {
        const char *name;
        int projection, h_end, v_end;
        int expected;
    } kCases[] = {
        {"top: min x, min z is top-left", 2, -1, -1, 5},
        {"top: max x, max z is bottom-right", 2, 1, 1, 10},
        {"bottom: min x, min z is bottom-left", 5, -1, -1, 6},
        {"front: max x, max y is top-right", 0, 1, 1, 9},
        {"front: left edge middle", 0, -1, 0, 20},
        {"front: top edge middle", 0, 0, 1, 17},
        {"back: x runs left, so min x is right", 3, -1, 1, 9},
        {"right: z runs left, so min z is right", 4, -1, -1, 10},
        {"left: max z is right edge middle", 1, 1, 0, 24},
        {"bottom: min z edge middle is at the bottom", 5, 0, -1, 18},
        {"centre is no handle", 0, 0, 0, 0},
        {"perspective has no set", 6, 1, 1, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bb_handle_name(c.projection, c.h_end, c.v_end), c.expected);
    }
}

} // namespace
