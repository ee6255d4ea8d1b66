// Tests of what the format readers share: bounded byte reading and the
// hashed vertex sharing.
#include "formats/formats.h"
#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(ByteReader, ReadsBothByteOrdersAndFailsPastTheEnd)
{
    const std::vector<unsigned char> bytes = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x80, 0x3f};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.u16le(), 0x0201);
    EXPECT_EQ(reader.u16be(), 0x0304);
    EXPECT_EQ(reader.f32le(), 1.0f);
    EXPECT_TRUE(reader.at_end());
    EXPECT_FALSE(reader.failed());

    ByteReader again(bytes);
    EXPECT_EQ(again.u32be(), 0x01020304u);
    EXPECT_EQ(again.u32le(), 0x3f800000u);
    // A read that does not fit gives zero, fails, and every later read too.
    EXPECT_EQ(again.u8(), 0);
    EXPECT_TRUE(again.failed());
    EXPECT_FALSE(again.seek(0));
}

TEST(ByteReader, CountsAndSubRangesNeverOverflow)
{
    const std::vector<unsigned char> bytes(16, 7);
    ByteReader reader(bytes);
    EXPECT_TRUE(reader.has(4, 4));
    EXPECT_FALSE(reader.has(5, 4));
    EXPECT_FALSE(reader.has(SIZE_MAX / 2, 4));
    EXPECT_FALSE(reader.has(2, SIZE_MAX));

    ByteReader part = reader.sub(6);
    EXPECT_EQ(part.size(), 6u);
    EXPECT_EQ(reader.offset(), 6u);
    EXPECT_TRUE(part.skip(6));
    EXPECT_FALSE(part.skip(1));
    EXPECT_FALSE(reader.failed());

    ByteReader too_long = reader.sub(11);
    EXPECT_TRUE(too_long.failed());
    EXPECT_EQ(too_long.size(), 0u);
    EXPECT_TRUE(reader.failed());

    unsigned char out[4] = {1, 1, 1, 1};
    EXPECT_FALSE(reader.bytes(out, sizeof out));
    EXPECT_EQ(out[0], 0);
}

TEST(ReadWholeFile, ReadsAllOfItAndRefusesWhatIsTooLarge)
{
    TempDir dir("vorl-bytes-");
    const std::string path = dir.path() + "/data";
    std::string text(3 << 20, 'x');
    text.back() = 'y';
    ASSERT_TRUE(write_file(path, text));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(read_whole_file(path.c_str(), &bytes));
    ASSERT_EQ(bytes.size(), text.size());
    EXPECT_EQ(bytes.back(), 'y');

    EXPECT_FALSE(read_whole_file(path.c_str(), &bytes, text.size() - 1));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(read_whole_file((dir.path() + "/missing").c_str(), &bytes));
}

// The welder must give exactly the vertex the linear search gives.
TEST(VertexWelder, SharesAsTheListSearchDoes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<point3_t> points = {
        {0, 0, 0}, {1, 2, 3}, {-0.0f, 0, 0}, {1, 2, 3}, {1, 2, 3.0000005f},
        {nan, 0, 0}, {nan, 0, 0}, {0, -0.0f, -0.0f}, {5, 5, 5}, {1, 2, 3.0000005f},
    };
    fixture::reset_scene();
    VorlObject *searched = vorl_new_object();
    VorlObject *hashed = vorl_new_object();
    // Both start with the same vertices, including a duplicate pair.
    for (VorlObject *object : {searched, hashed})
        for (point3_t p : {point3_t{5, 5, 5}, point3_t{7, 7, 7}, point3_t{5, 5, 5}})
            object_add_new_vertex_head(object, &p);

    VertexWelder welder(hashed);
    for (point3_t p : points) {
        Vertex *by_search = object_add_new_vertex_reuse(searched, &p);
        Vertex *by_hash = welder.vertex_at(p);
        ASSERT_TRUE(by_search && by_hash);
        EXPECT_EQ(list_index(searched->vertexlist, by_search),
                  list_index(hashed->vertexlist, by_hash));
    }
    EXPECT_EQ(list_count(searched->vertexlist), list_count(hashed->vertexlist));
    EXPECT_EQ(welder.find({nan, 0, 0}), nullptr);
    EXPECT_NE(welder.find({-0.0f, -0.0f, 0}), nullptr);
    object_delete(searched);
    object_delete(hashed);
}

} // namespace
