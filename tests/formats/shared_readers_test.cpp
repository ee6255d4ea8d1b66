// Tests of what the format readers share: bounded byte reading.
#include "formats/formats.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteReader, ReadsBothByteOrdersAndFailsPastTheEnd)
{
    // The eight bytes are walked twice: first as 16-bit values in each byte order and then a
    // little-endian float (00 00 80 3f is 1.0f), then as two 32-bit values. Each walk uses exactly
    // the eight bytes, so at_end holds and nothing has failed.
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
    // Failure sticks: even a seek back to the start is refused.
    EXPECT_FALSE(again.seek(0));
}

TEST(ByteReader, CountsAndSubRangesNeverOverflow)
{
    const std::vector<unsigned char> bytes(16, 7);
    ByteReader reader(bytes);
    // has(count, size) asks whether count items of size bytes remain: 4 × 4 = 16 fits the 16
    // bytes, 5 × 4 = 20 does not. The next two products wrap around size_t and must still be
    // refused, not taken as small.
    EXPECT_TRUE(reader.has(4, 4));
    EXPECT_FALSE(reader.has(5, 4));
    EXPECT_FALSE(reader.has(SIZE_MAX / 2, 4));
    EXPECT_FALSE(reader.has(2, SIZE_MAX));

    // sub(6) hands the next six bytes to a reader of their own and moves the parent past them.
    // Running out inside the part leaves the parent unfailed.
    ByteReader part = reader.sub(6);
    EXPECT_EQ(part.size(), 6u);
    EXPECT_EQ(reader.offset(), 6u);
    EXPECT_TRUE(part.skip(6));
    EXPECT_FALSE(part.skip(1));
    EXPECT_FALSE(reader.failed());

    // Only ten bytes remain, so a part of 11 is empty and failed, and the parent fails with it.
    ByteReader too_long = reader.sub(11);
    EXPECT_TRUE(too_long.failed());
    EXPECT_EQ(too_long.size(), 0u);
    EXPECT_TRUE(reader.failed());

    // A refused bytes() read writes zeros: the first output byte, set to 1 beforehand, comes back
    // 0.
    unsigned char out[4] = {1, 1, 1, 1};
    EXPECT_FALSE(reader.bytes(out, sizeof out));
    EXPECT_EQ(out[0], 0);
}

TEST(ReadWholeFile, ReadsAllOfItAndRefusesWhatIsTooLarge)
{
    TempDir dir("vorl-bytes-");
    const std::string path = dir.path() + "/data";
    // The file is 3 << 20 bytes of 'x' with a final 'y', so a read that stops early shows in the
    // last byte.
    std::string text(3 << 20, 'x');
    text.back() = 'y';
    ASSERT_TRUE(write_file(path, text));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(read_whole_file(path.c_str(), &bytes));
    ASSERT_EQ(bytes.size(), text.size());
    EXPECT_EQ(bytes.back(), 'y');

    // A limit one byte under the file's size refuses it and leaves the output empty; a missing
    // file is refused too.
    EXPECT_FALSE(read_whole_file(path.c_str(), &bytes, text.size() - 1));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(read_whole_file((dir.path() + "/missing").c_str(), &bytes));
}

} // namespace
