// pick_codes_test.cpp: colour codes, hit records and their effect on the selection.
#include "view/picking.h"
#include "view/view.h"
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/vertex.h"

#include "support/fixtures.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// ---------------------------------------------------------------------------
// Colour codes
// ---------------------------------------------------------------------------

struct Depth {
    // Bits per channel of a colour buffer, in red, green, blue order; their sum is the width of
    // the largest pick code that fits.
    int r, g, b;
};

// An 8-8-8 buffer holds 24-bit codes, 5-6-5 holds 16 and 4-4-4 holds 12; only the first is read
// back as bytes in through_buffer.
const Depth kDepths[] = {{8, 8, 8}, {5, 6, 5}, {4, 4, 4}};

// What a colour buffer of that many bits keeps of a channel value.
float stored(float value, int bits)
{
    // For example, 5 bits gives max = 31, so 0.5 is kept as round(15.5) / 31 = 16/31. Decoding
    // must survive this rounding, as it would with a real buffer.
    const float max = (float)((1 << bits) - 1);
    return std::round(value * max) / max;
}

// Draws code n into one pixel of a buffer of that depth and decodes what
// comes back: bytes from 8-bit channels, floats otherwise.
unsigned through_buffer(unsigned n, const Depth &d)
{
    float rgb[3];
    pick_code_colour(n, d.r, d.g, d.b, rgb);
    // Only red is checked: 8-8-8 is the one entry of kDepths with 8-bit red.
    if (d.r == 8) {
        // Each channel is scaled to 0..255 and rounded, as an unsigned byte read-back gives it;
        // the fourth byte is left 0.
        const unsigned char px[4] = {(unsigned char)std::lround(rgb[0] * 255),
                                     (unsigned char)std::lround(rgb[1] * 255),
                                     (unsigned char)std::lround(rgb[2] * 255), 0};
        return pick_decode_bytes(px, d.r, d.g, d.b);
    }
    // Each channel keeps only what its own depth stores, so a code bit that spills into the wrong
    // channel fails the round trip.
    const float px[4] = {stored(rgb[0], d.r), stored(rgb[1], d.g), stored(rgb[2], d.b), 0};
    return pick_decode_floats(px, d.r, d.g, d.b);
}

TEST(PickCodes, RoundTripThroughEachDepth)
{
    for (const Depth &d : kDepths) {
        SCOPED_TRACE(std::to_string(d.r) + "-" + std::to_string(d.g) + "-" + std::to_string(d.b));
        // For example, 5-6-5 gives largest = 2^16 - 1 = 65535, and each code is tried. 8-8-8 gives
        // 16777215, which is above 70000, so only every 9973rd code is tried.
        const unsigned largest = (1u << (d.r + d.g + d.b)) - 1;
        // Every code of the small depths; a spread of the large one.
        const unsigned step = largest > 70000 ? 9973 : 1;
        // ASSERT ends the test at the first mismatch instead of reporting thousands of them.
        for (unsigned n = 0; n < largest; n += step)
            ASSERT_EQ(through_buffer(n, d), n);
        // The loop stops short of largest, and a step of 9973 need not land on it, so it is
        // checked here.
        EXPECT_EQ(through_buffer(largest, d), largest);
        // Past the largest the codes wrap around.
        EXPECT_EQ(through_buffer(largest + 1, d), 0u);
        // Only the low r+g+b bits of a code reach the colour. So largest + 1 decodes as 0 and
        // largest + 6 as 5.
        EXPECT_EQ(through_buffer(largest + 6, d), 5u);
    }
}

TEST(PickCodes, ChannelsHoldHighMiddleAndLowBits)
{
    float rgb[3];
    // One bit sits at the bottom of each 5-6-5 field: red holds bits 11-15, green 5-10, blue 0-4.
    // Each channel is therefore its smallest step: 1/31, 1/63, 1/31.
    pick_code_colour((1u << 11) | (1u << 5) | 1u, 5, 6, 5, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f / 31);
    EXPECT_FLOAT_EQ(rgb[1], 1.0f / 63);
    EXPECT_FLOAT_EQ(rgb[2], 1.0f / 31);
    // All 24 bits set fill every 8-bit channel, and each one comes out as exactly 1.0.
    pick_code_colour(0xFFFFFF, 8, 8, 8, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(rgb[1], 1.0f);
    EXPECT_FLOAT_EQ(rgb[2], 1.0f);
}

TEST(PickCodes, FloatsOutOfRangeDecodeClamped)
{
    // Every channel here, NaN included, decodes as 0, so the whole code is 0.
    const float below[4] = {-0.5f, -1.0f, NAN, 0};
    // Each channel above 1.0 clamps to its maximum, so a 5-6-5 pixel gives all 16 bits, 0xFFFF.
    const float above[4] = {2.0f, 7.0f, 1.5f, 0};
    EXPECT_EQ(pick_decode_floats(below, 5, 6, 5), 0u);
    EXPECT_EQ(pick_decode_floats(above, 5, 6, 5), 0xFFFFu);
}

// Depths of 8 bits or fewer in total are refused. 9 bits (3-3-3) is already usable.
TEST(PickCodes, EightBitsOrFewerRefuse)
{
    struct Case {
        Depth d;
        int usable;
    };
    static const Case cases[] = {
        {{3, 3, 2}, 0}, {{2, 2, 2}, 0}, {{0, 0, 0}, 0}, {{3, 3, 3}, 1}, {{5, 6, 5}, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.d.r + c.d.g + c.d.b) + " bits");
        // The refusal goes to stdout, so capturing it checks both the line on refusal and the
        // silence otherwise.
        testing::internal::CaptureStdout();
        EXPECT_EQ(pick_colour_depth_usable(c.d.r, c.d.g, c.d.b), c.usable);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.usable ? ""
                                : "this mode of selection is not available in this graphics "
                                  "depth.\n");
    }
}

// ---------------------------------------------------------------------------
// Hit records
// ---------------------------------------------------------------------------

class PickHits : public testing::Test
{
  protected:
    // These are six distinct addresses to register as items; numbers() turns a pointer back into
    // its index by subtracting this array's base.
    int things[6] = {};
    void SetUp() override
    {
        // The reset makes the six items numbered 1 to 6, whatever earlier tests left in the table.
        pick_items_reset();
        for (int &t : things)
            pick_items_add(&t);
    }
    void TearDown() override { pick_items_reset(); }

    // The item numbers (1-based) of the list, in list order.
    std::vector<int> numbers(listitem *list)
    {
        std::vector<int> out;
        for (listitem *l = list; l; l = l->next)
            out.push_back((int)(static_cast<int *>(l->data) - things) + 1);
        return out;
    }
};

TEST_F(PickHits, ItemTableNumbersFromOne)
{
    EXPECT_EQ(pick_items_count(), 6u);
    EXPECT_EQ(pick_items_get(1), &things[0]);
    EXPECT_EQ(pick_items_get(6), &things[5]);
    // Both 0 and any number past the count give null, so a name of 0 in a record refers to no
    // item.
    EXPECT_EQ(pick_items_get(0), nullptr);
    EXPECT_EQ(pick_items_get(7), nullptr);
    pick_items_reset();
    EXPECT_EQ(pick_items_get(1), nullptr);
    // After a reset, numbering starts again at 1.
    EXPECT_EQ(pick_items_add(&things[3]), 1u);
}

TEST_F(PickHits, NearestOrAll)
{
    struct Case {
        const char *label;
        // Records use the OpenGL selection-buffer layout: name count, min depth, max depth, then
        // that many names.
        std::vector<GLuint> buffer; // records {count, min, max, names...}
        GLint hits;
        int nearest;
        std::vector<int> expected; // item numbers in list order
    };
    const GLuint far = 0x90000000u, mid = 0x50000000u, near = 0x10000000u;
    // With nearest set, the record with the smallest min depth wins, later records win ties, and
    // only its last name is listed. Otherwise every name is pushed at the head, so the list comes
    // out reversed. Hit counts of 0 or -1 give nothing. Names outside the table are dropped, and
    // records that run past the buffer are cut off.
    const Case cases[] = {
        {"nearest record", {1, far, far, 1, 1, near, near, 2, 1, mid, mid, 3}, 3, 1, {2}},
        {"equal depths: later record wins", {1, mid, far, 4, 1, mid, mid, 5}, 2, 1, {5}},
        {"last name of a record", {2, near, near, 1, 3}, 1, 1, {3}},
        {"all names, each at the head", {1, far, far, 1, 2, near, near, 2, 3}, 2, 0, {3, 2, 1}},
        {"no hits", {1, near, near, 1}, 0, 0, {}},
        {"overflowed buffer", {1, near, near, 1}, -1, 1, {}},
        {"names outside the table skipped", {3, near, near, 0, 6, 99}, 1, 0, {6}},
        {"nearest names nothing in the table", {1, far, far, 1, 1, near, near, 40}, 2, 1, {}},
        {"nameless record skipped", {1, far, far, 2, 0, near, near}, 2, 1, {2}},
        {"more hits than records fit", {1, far, far, 4, 1, near}, 5, 0, {4}},
        {"name count beyond the buffer", {1, far, far, 4, 0x7FFFFFFF, near, near, 1}, 2, 0, {4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The buffer length is passed so parsing stops at its end, however many hits or names are
        // claimed.
        listitem *list = pick_hit_items(c.hits, c.buffer.data(), (int)c.buffer.size(), c.nearest);
        EXPECT_EQ(numbers(list), c.expected);
        // list_free takes the head's address.
        list_free(&list);
    }
}

// ---------------------------------------------------------------------------
// processHits on a scene
// ---------------------------------------------------------------------------

class ProcessHits : public testing::Test
{
  protected:
    UiSink ui;
    VorlObject *cube = nullptr;
    std::vector<Vertex *> vertices;
    std::vector<GLuint> buffer;

    void SetUp() override
    {
        fixture::reset_scene();
        cube = fixture::add_to_world(fixture::cube("cube"));
        // Vertex mode makes processHits turn item numbers into the cube's vertices.
        selectmode = kSelectVertex;
        pick_items_reset();
        for (listitem *l = cube->vertexlist; l; l = l->next) {
            vertices.push_back(static_cast<Vertex *>(l->data));
            // Items are added in vertex-list order, so item n+1 is vertices[n], the index that
            // records() and selected() use.
            pick_items_add(l->data);
        }
        buffer.assign((size_t)selectbufsize, 0);
    }
    void TearDown() override
    {
        pick_items_reset();
        fixture::reset_scene();
    }

    // One single-name record per vertex index, at the given depths.
    GLint records(const std::vector<std::pair<int, GLuint>> &hits)
    {
        size_t pos = 0;
        for (const auto &h : hits) {
            // Each record has one name, min and max both equal to the given depth, and the name
            // index+1, because item numbers start at 1.
            const GLuint words[4] = {1, h.second, h.second, (GLuint)h.first + 1};
            std::copy(words, words + 4, buffer.begin() + (long)pos);
            pos += 4;
        }
        return (GLint)hits.size();
    }

    std::string selected()
    {
        std::string s;
        for (size_t i = 0; i < vertices.size(); i++)
            if (vertices[i]->selected)
                s += std::to_string(i);
        return s;
    }
};

TEST_F(ProcessHits, NearestReplacesAllAdds)
{
    GLint hits = records({{2, 900}, {5, 100}, {7, 500}});
    // No add, no remove, nearest on: only vertex 5, at the smallest depth of 100, ends up
    // selected.
    processHits(hits, buffer.data(), 0, 0, 1);
    EXPECT_EQ(selected(), "5");
    // Add on, nearest off: 5 stays selected and every hit, 2 and 7, joins it.
    processHits(hits, buffer.data(), 1, 0, 0);
    EXPECT_EQ(selected(), "257");
    hits = records({{2, 100}});
    // Remove on with nearest: the single hit, vertex 2, leaves the selection, and 5 and 7 stay.
    processHits(hits, buffer.data(), 0, 1, 1);
    EXPECT_EQ(selected(), "57");
}

TEST_F(ProcessHits, EmptyClearsOnlyWithoutAddOrRemove)
{
    processHits(records({{1, 10}, {3, 10}}), buffer.data(), 0, 0, 0);
    ASSERT_EQ(selected(), "13");
    // No hits (0) and an overflowed buffer (-1) are treated alike.
    for (GLint hits : {0, -1}) {
        SCOPED_TRACE(hits);
        // With add or remove set, an empty pick changes nothing.
        processHits(hits, buffer.data(), 1, 0, 0);
        EXPECT_EQ(selected(), "13");
        processHits(hits, buffer.data(), 0, 1, 1);
        EXPECT_EQ(selected(), "13");
    }
    // With neither flag set, an empty pick clears the selection, and its vertex count drops to 0.
    processHits(0, buffer.data(), 0, 0, 1);
    EXPECT_EQ(selected(), "");
    EXPECT_EQ(currentselection->num_vertices, 0);
}

} // namespace
