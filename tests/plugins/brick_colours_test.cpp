// brick_colours_test.cpp: the brickport colour table, the current colour and
// the palette materials made for codes, against the core's palette.
#include "support/fixtures.h"
#include "model/entity.h"
#include "model/material.h"

#include "brick_colours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using brickport::brick_color_t;
using brickport::brickport_color;
using brickport::brk_color;

VorlEntity *palette_entity(int index)
{
    return reinterpret_cast<VorlEntity *>(vorl_palette_get_material(index));
}

std::vector<float> rgb(int index, const char *resource)
{
    float out[3] = {-1, -1, -1};
    EXPECT_TRUE(vorl_entity_get_rgb_value(palette_entity(index), resource, out)) << resource;
    return {out[0], out[1], out[2]};
}

float value(int index, const char *resource)
{
    float out = -1;
    EXPECT_TRUE(vorl_entity_get_float_value(palette_entity(index), resource, &out)) << resource;
    return out;
}

std::vector<float> fractions(int code)
{
    const brick_color_t &color = brickport_color[code];
    return {color.red_fraction, color.green_fraction, color.blue_fraction};
}

// Appends a palette material of the colour, so that a test can put a
// known material at a known index.
int append_material(float red, float green, float blue, float transparency = 0.0f)
{
    material_template_t wanted = {{red, green, blue}, {0.2f, 0.2f, 0.2f}, {0.5f, 0.5f, 0.5f},
                                  {0, 0, 0},          10.0f,              transparency};
    return vorl_palette_append_material(vorl_new_material_from_template(&wanted));
}

class BrickColours : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        create_palette();
        brk_color(0, true); // the current colour a load starts with
    }
};

TEST(BrickColourTable, Rows)
{
    struct Row {
        int code;
        const char *name;
        int red, green, blue, transparent, edge, defined;
    };
    static const Row kRows[] = {
        {0, "Black", 34, 34, 34, 0, 8, 1},
        {16, "Main-Color", 127, 127, 127, 0, 0, 1},
        {24, "Edge-Color", 127, 127, 127, 0, 0, 1},
        {32, "Trans-Black", 80, 80, 80, 1, 8, 1},
        {57, "Trans-Orange", 191, 114, 63, 1, 8, 1},
        {30, "", 127, 127, 127, 0, 0, 0},   // unnamed, opaque
        {49, "", 127, 127, 127, 1, 2, 0},   // unnamed, the one odd edge
        {200, "", 127, 127, 127, 1, 0, 0},  // unnamed, transparent
        {323, "Dark red", 102, 85, 85, 0, 12, 1},
        {494, "Yellow", 255, 229, 0, 0, 8, 1},
        {503, "Light gray", 212, 212, 212, 0, 8, 1},
        // 256 + 16*1 + 2: halves of Blue and Green rounded down, Blue's edge.
        {274, "", 0, 89, 114, 0, 9, 0},
        {512, "", 0, 0, 0, 0, 0, 0},        // the end record
    };
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.code);
        const brick_color_t &color = brickport_color[row.code];
        EXPECT_STREQ(color.name, row.name);
        EXPECT_EQ(color.red, row.red);
        EXPECT_EQ(color.green, row.green);
        EXPECT_EQ(color.blue, row.blue);
        EXPECT_EQ(color.transparent, row.transparent);
        EXPECT_EQ(color.edge, row.edge);
        EXPECT_EQ(color.defined, row.defined);
        EXPECT_EQ(color.palette_index, row.code == 512 ? 0 : -1);
    }
    // Fractions are rounded to six decimals.
    EXPECT_EQ(brickport_color[0].red_fraction, 0.133333f);
    EXPECT_EQ(brickport_color[16].green_fraction, 0.498039f);
    EXPECT_EQ(brickport_color[1].blue_fraction, 0.698039f);
    EXPECT_EQ(brickport_color[15].red_fraction, 1.0f);
}

// Every mix follows the rule from its two colours, and exactly the 46 named
// codes below 256 and the 14 named mixes are defined.
TEST(BrickColourTable, MixesAndDefinedCodes)
{
    int defined = 0;
    for (int code = 0; code < 512; code++) {
        const brick_color_t &color = brickport_color[code];
        defined += color.defined;
        EXPECT_EQ(color.defined, color.name[0] != '\0') << code;
        if (code < 256)
            continue;
        const brick_color_t &a = brickport_color[(code - 256) / 16];
        const brick_color_t &b = brickport_color[(code - 256) % 16];
        SCOPED_TRACE(code);
        EXPECT_EQ(color.red, (a.red + b.red) / 2);
        EXPECT_EQ(color.green, (a.green + b.green) / 2);
        EXPECT_EQ(color.blue, (a.blue + b.blue) / 2);
        EXPECT_EQ(color.edge, a.edge);
        EXPECT_EQ(color.transparent, 0);
    }
    EXPECT_EQ(defined, 46 + 14);
}

TEST_F(BrickColours, PushAndRestore)
{
    // Each step: code, push, answer, current colour afterwards.
    struct Step {
        int code;
        bool push;
        int answer;
        int current;
    };
    static const Step kSteps[] = {
        {-1, false, 0, 0},     // the current colour at load
        {4, true, 0, 4},       // a sub-file line of colour 4
        {16, true, 4, 4},      // a nested line of the current colour keeps it
        {24, true, 4, 4},
        {511, true, 4, 511},
        {512, true, 511, 511}, // past the table: kept
        {-5, true, 511, 511},
        {-1, true, 511, 511},  // -1 only answers
        {4, true, 511, 4},     // restoring with the answers, innermost first
        {0, true, 4, 0},
    };
    for (const Step &step : kSteps) {
        SCOPED_TRACE(std::to_string(step.code) + (step.push ? " push" : " lookup"));
        EXPECT_EQ(brk_color(step.code, step.push), step.answer);
        EXPECT_EQ(brk_color(-1, false), step.current);
    }
}

TEST_F(BrickColours, LookupMakesOneMaterialPerCode)
{
    int before = vorl_get_num_palette();
    int red = brk_color(4, false);
    EXPECT_EQ(red, before);
    EXPECT_EQ(brk_color(4, false), red);
    EXPECT_EQ(vorl_get_num_palette(), before + 1);
    EXPECT_EQ(brickport_color[4].palette_index, red);

    EXPECT_EQ(rgb(red, "diffuse"), fractions(4));
    EXPECT_EQ(rgb(red, "ambient"), std::vector<float>({0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(rgb(red, "specular"), std::vector<float>({0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(rgb(red, "emissive"), std::vector<float>({0, 0, 0}));
    EXPECT_EQ(value(red, "shininess"), 10.0f);
    EXPECT_EQ(value(red, "transparency"), 0.0f);
    EXPECT_EQ(value(brk_color(36, false), "transparency"), 0.5f);
}

TEST_F(BrickColours, CurrentAndEdgeColourLookups)
{
    brk_color(4, true);
    EXPECT_EQ(brk_color(16, false), brk_color(4, false));
    // 24 is the edge colour of the current colour: 4's edge is 12.
    int edge = brk_color(24, false);
    EXPECT_EQ(edge, brickport_color[12].palette_index);
    EXPECT_EQ(rgb(edge, "diffuse"), fractions(12));
    // Codes past the table stand for the current colour.
    for (int code : {-5, 512, 100000}) {
        EXPECT_EQ(brk_color(code, false), brk_color(4, false)) << code;
        EXPECT_EQ(brk_color(-1, false), 4) << code;
    }
}

// A stored index is reused only while the palette still holds the code's
// colour there.
TEST_F(BrickColours, StalePaletteIndexMakesNewMaterial)
{
    brk_color(4, false);
    create_palette(); // the palette is replaced: the stored index is past its end
    ASSERT_GE(brickport_color[4].palette_index, vorl_get_num_palette());
    int after_clear = brk_color(4, false);
    EXPECT_EQ(after_clear, vorl_get_num_palette() - 1);
    EXPECT_EQ(rgb(after_clear, "diffuse"), fractions(4));

    create_palette(); // and now the index names another colour
    while (vorl_get_num_palette() <= after_clear)
        append_material(0.0f, 1.0f, 0.0f);
    int size = vorl_get_num_palette();
    int again = brk_color(4, false);
    EXPECT_EQ(again, size);
    EXPECT_EQ(rgb(again, "diffuse"), fractions(4));
    EXPECT_EQ(brk_color(4, false), again);
}

TEST_F(BrickColours, NearestCode)
{
    struct Case {
        const char *what;
        int like; // the diffuse colour of this code
        float transparency;
        int code;
    };
    static const Case kCases[] = {
        {"an opaque colour of the table", 4, 0.0f, 4},
        {"transparent: the nearest transparent code", 4, 0.5f, 36},
        {"opaque: never a transparent code", 36, 0.0f, 323},
        {"exactly 0.1 tries both kinds", 36, 0.1f, 36},
        {"exactly 0.1 tries both kinds, opaque", 4, 0.1f, 4},
        {"equal to 5 and 26: the lower", 26, 0.0f, 5},
        {"equal to 19 and 28: the lower", 28, 0.0f, 19},
        {"equal to 14 and 494: the lower", 494, 0.0f, 14},
        {"the current colour's grey is never 16", 16, 0.0f, 8},
        {"a named mix", 335, 0.0f, 335},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<float> diffuse = fractions(c.like);
        EXPECT_EQ(brickport::nearest_colour_code(diffuse.data(), c.transparency), c.code);
    }
}

} // namespace
