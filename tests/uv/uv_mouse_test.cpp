// Tests of the editor's mouse arithmetic: handle hit testing, the press rule,
// the resize, move and rotate rules, the previews and hit-record reading.
#include "uv/uv_mouse.h"

#include <gtest/gtest.h>

namespace
{

// Box 100..200 x 100..160 pixels, margin 16, handles 12: the grown
// rectangle spans 84..216 x 84..176; handle columns start at 84, 144 and
// 204, rows at 84, 124 and 164.
const UVBoxPixels kBox = {100, 100, 200, 160};

TEST(UVMouse, HandleHitTestingAndHoverCodes)
{
    const struct {
        int x, y, hit, code, hover;
    } cases[] = {
        {85, 85, 1, 5, 5},       {96, 96, 1, 5, 5},       {210, 85, 1, 9, 9},
        {85, 170, 1, 6, 6},      {216, 176, 1, 10, 10},   {150, 90, 1, 17, 17},
        {150, 170, 1, 18, 18},   {90, 130, 1, 20, 20},    {210, 130, 1, 24, 24},
        {120, 90, 1, 65, 65},    {84, 110, 1, 65, 65},    {150, 130, 0, 0, 64},
        {100, 100, 0, 0, 64},    {200, 160, 0, 0, 64},    {83, 130, 1, 65, 0},
        {300, 300, 1, 65, 0},
    };
    for (const auto &c : cases) {
        int code = -1;
        EXPECT_EQ(uv_is_in_handle(kBox, 1, 16, 12, c.x, c.y, &code), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(code, c.code) << c.x << "," << c.y;
        EXPECT_EQ(uv_hover_code(kBox, 1, 1, 16, 12, c.x, c.y), c.hover) << c.x << "," << c.y;
    }
    // A box of one point has no handles: all of the grown square moves it.
    const UVBoxPixels point = {150, 130, 150, 130};
    int code = -1;
    EXPECT_EQ(uv_is_in_handle(point, 0, 16, 12, 135, 115, &code), 0);
    EXPECT_EQ(uv_hover_code(point, 1, 0, 16, 12, 135, 115), 64);
    EXPECT_EQ(uv_hover_code(point, 1, 0, 16, 12, 133, 115), 0);
    // No valid box: nothing under the pointer.
    EXPECT_EQ(uv_hover_code(kBox, 0, 1, 16, 12, 150, 130), 0);
}

TEST(UVMouse, BoxPixelsOrderAndTruncateCorners)
{
    const UVBoxPixels box = uv_box_pixels(327.9f, 22.5f, 72.2f, 277.0f);
    EXPECT_EQ(box.left, 72);
    EXPECT_EQ(box.top, 22);
    EXPECT_EQ(box.right, 327);
    EXPECT_EQ(box.bottom, 277);
}

TEST(UVMouse, PressRule)
{
    const struct {
        int button, shift, control, in_box, hit, code;
        UVPress expected;
    } cases[] = {
        {1, 1, 0, 1, 1, 5, {uv_drag_rubber_band, 0, 1, 0}},
        {2, 1, 0, 0, 0, 0, {uv_drag_rubber_band, 0, 0, 1}},
        {3, 1, 1, 1, 0, 0, {uv_drag_rubber_band, 0, 0, 1}},
        {1, 0, 0, 0, 0, 0, {uv_drag_rubber_band, 0, 0, 0}},
        {1, 0, 1, 1, 1, 9, {uv_drag_resize, 9, 0, 0}},
        {1, 0, 0, 1, 1, 65, {uv_drag_rotate, 65, 0, 0}},
        {1, 0, 0, 1, 0, 0, {uv_drag_move, 0, 0, 0}},
        {2, 0, 0, 1, 0, 0, {uv_drag_pan, 0, 0, 0}},
        {3, 0, 1, 0, 0, 0, {uv_drag_pan, 0, 0, 0}},
        {3, 0, 0, 1, 1, 5, {uv_drag_zoom, 0, 0, 0}},
        {4, 0, 0, 1, 0, 0, {0, 0, 0, 0}},
        {5, 1, 0, 1, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const UVPress press = uv_press_rule(c.button, c.shift, c.control, c.in_box, c.hit, c.code);
        SCOPED_TRACE(testing::Message() << "button " << c.button << " shift " << c.shift
                                        << " control " << c.control);
        EXPECT_EQ(press.mode, c.expected.mode);
        EXPECT_EQ(press.handle, c.expected.handle);
        EXPECT_EQ(press.add_to_selection, c.expected.add_to_selection);
        EXPECT_EQ(press.remove_from_selection, c.expected.remove_from_selection);
    }
}

TEST(UVMouse, ResizeRuleInTextureCoordinates)
{
    // Box u 0.25..0.5, v 0.5..0.75 in a 256 x 256 space at zoom 1: 64 pixels
    // are 0.25.
    const struct {
        const char *what;
        int dx, dy, handle, centred;
        float zoom;
        UVScale expected;
    } cases[] = {
        {"right edge", 64, 0, 24, 0, 1, {2, 1, 0.25f, 0.625f}},
        {"right edge centred", 64, 0, 24, 1, 1, {3, 1, 0.375f, 0.625f}},
        {"right edge at zoom 2", 64, 0, 24, 0, 2, {1.5f, 1, 0.25f, 0.625f}},
        {"left edge past the right", 128, 0, 20, 0, 1, {0, 1, 0.5f, 0.625f}},
        {"top dragged down", 0, 32, 17, 0, 1, {1, 0.5f, 0.375f, 0.5f}},
        {"bottom dragged down", 0, 32, 18, 0, 1, {1, 1.5f, 0.375f, 0.75f}},
        {"corner", 64, 32, 10, 0, 1, {2, 1.5f, 0.25f, 0.75f}},
        {"corner centred takes the mean", 64, 0, 10, 1, 1, {2, 2, 0.375f, 0.625f}},
        {"side centred keeps its own factor", 0, -32, 17, 1, 1, {1, 2, 0.375f, 0.625f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const UVScale s =
            uv_resize_rule(c.dx, c.dy, c.handle, c.centred, c.zoom, 256, 256, 0.25f, 0.5f, 0.5f,
                           0.75f);
        EXPECT_FLOAT_EQ(s.su, c.expected.su);
        EXPECT_FLOAT_EQ(s.sv, c.expected.sv);
        EXPECT_FLOAT_EQ(s.au, c.expected.au);
        EXPECT_FLOAT_EQ(s.av, c.expected.av);
    }
    // A box flat in v keeps factor 1 there: nothing divides by its height.
    const UVScale flat = uv_resize_rule(64, 64, 10, 0, 1, 256, 256, 0.25f, 0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(flat.su, 2);
    EXPECT_FLOAT_EQ(flat.sv, 1);
}

TEST(UVMouse, ResizePreviewInWindowPixels)
{
    const UVRect box = {100, 100, 200, 160};
    const struct {
        const char *what;
        int dx, dy, handle, centred;
        UVRect expected;
    } cases[] = {
        {"right edge", 20, 5, 24, 0, {100, 100, 220, 160}},
        {"right edge centred", 20, 0, 24, 1, {80, 100, 220, 160}},
        {"top edge down", 0, 10, 17, 0, {100, 110, 200, 160}},
        {"top edge past the bottom stops", 0, 100, 17, 0, {100, 160, 200, 160}},
        {"left edge", -30, 0, 20, 0, {70, 100, 200, 160}},
        {"corner", 10, 20, 10, 0, {100, 100, 210, 180}},
        {"corner centred keeps proportions", 50, 0, 10, 1, {75, 85, 225, 175}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const UVRect r = uv_resize_preview(box, c.dx, c.dy, c.handle, c.centred);
        EXPECT_FLOAT_EQ(r.left, c.expected.left);
        EXPECT_FLOAT_EQ(r.top, c.expected.top);
        EXPECT_FLOAT_EQ(r.right, c.expected.right);
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(UVMouse, MoveAndRotateDrags)
{
    float du, dv;
    uv_move_delta(10, -10, 2, 256, 256, &du, &dv);
    EXPECT_FLOAT_EQ(du, 10.0f / 512);
    EXPECT_FLOAT_EQ(dv, 10.0f / 512);
    uv_move_delta(-32, 16, 1, 512, 128, &du, &dv);
    EXPECT_FLOAT_EQ(du, -0.0625f);
    EXPECT_FLOAT_EQ(dv, -0.125f);
    EXPECT_FLOAT_EQ(uv_rotate_degrees(100, 5.0f), 500);
    EXPECT_FLOAT_EQ(uv_rotate_degrees(-3, 5.0f), -15);

    // A quarter turn is clockwise on screen: the top-left corner goes to the
    // top right of the turned shape.
    float x[4], y[4];
    uv_rotated_corners({0, 0, 20, 10}, 90, x, y);
    const float ex[4] = {15, 15, 5, 5}, ey[4] = {-5, 15, 15, -5};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(x[i], ex[i], 1e-4) << i;
        EXPECT_NEAR(y[i], ey[i], 1e-4) << i;
    }
}

TEST(UVMouse, HitNamesSkipForeignNamesAndStopAtATruncatedRecord)
{
    // Records: one name 2; no names (the texture quad); a name beyond the
    // table; one name 3.
    const uint32_t buffer[] = {1, 0, 0, 2, 0, 0, 0, 1, 0, 0, 7, 1, 0, 0, 3};
    EXPECT_EQ(uv_hit_names(4, buffer, 15, 5), (std::vector<uint32_t>{2, 3}));
    // The last record claims more names than the buffer holds.
    EXPECT_EQ(uv_hit_names(4, buffer, 14, 5), (std::vector<uint32_t>{2}));
    const uint32_t huge[] = {0xffffffffu, 0, 0, 1};
    EXPECT_TRUE(uv_hit_names(1, huge, 4, 5).empty());
    EXPECT_TRUE(uv_hit_names(-1, buffer, 15, 5).empty());
}

} // namespace
