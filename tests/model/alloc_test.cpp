// Tests of the allocator (normal and -debugmem mode) and of debugf.
#include "model/alloc.h"
#include "shell/selection.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

std::string format(const char *fmt, unsigned long value)
{
    char text[256];
    snprintf(text, sizeof text, fmt, value);
    return text;
}

// Every test starts and ends with both trace modes off.
class Allocator : public testing::Test
{
  protected:
    void SetUp() override
    {
        debug = 0;
        debugmem = 0;
    }
    void TearDown() override
    {
        debug = 0;
        debugmem = 0;
    }
};

TEST_F(Allocator, NormalModeCountsBlocksOnly)
{
    int blocks = get_total_blocks();
    long long bytes = get_total_mem();
    testing::internal::CaptureStdout();
    void *block = myalloc(40);
    ASSERT_NE(block, nullptr);
    memset(block, 0xAB, 40);
    EXPECT_EQ(get_total_blocks(), blocks + 1);
    EXPECT_EQ(get_total_mem(), bytes);
    EXPECT_EQ(myfree(block), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(get_total_blocks(), blocks);
}

TEST_F(Allocator, NormalModeSizeZeroWarnsAndStillAllocates)
{
    testing::internal::CaptureStdout();
    void *block = myalloc(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning - malloc called with size 0\n");
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(myfree(block), 1);
}

TEST_F(Allocator, NegativeSizeRefusedInBothModes)
{
    for (int mode = 0; mode < 2; mode++) {
        SCOPED_TRACE(mode ? "debugmem" : "normal");
        debugmem = mode;
        int blocks = get_total_blocks();
        long long bytes = get_total_mem();
        testing::internal::CaptureStdout();
        EXPECT_EQ(myalloc(-5), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "myalloc -5 failed!!!\n");
        // A refused call still counts as a block; the bytes do not move.
        EXPECT_EQ(get_total_blocks(), blocks + 1);
        EXPECT_EQ(get_total_mem(), bytes);
    }
}

TEST_F(Allocator, FreeNullIsRefusedQuietlyInBothModes)
{
    for (int mode = 0; mode < 2; mode++) {
        SCOPED_TRACE(mode ? "debugmem" : "normal");
        debugmem = mode;
        int blocks = get_total_blocks();
        testing::internal::CaptureStdout();
        EXPECT_EQ(myfree(nullptr), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(get_total_blocks(), blocks);
    }
}

TEST_F(Allocator, DebugMemTracesAndCountsBytes)
{
    debugmem = 1;
    int blocks = get_total_blocks();
    long long bytes = get_total_mem();
    testing::internal::CaptureStdout();
    char *block = static_cast<char *>(myalloc(10));
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(block, nullptr);
    // The header keeps the block 8-byte aligned, enough for links and corners.
    EXPECT_EQ((uintptr_t)block % 8, 0u);
    memset(block, 0, 10);
    char expected[256];
    snprintf(expected, sizeof expected,
             " allocated 10 bytes (loc = 0x%lX, total bytes allocated %lld in %d chunks )\n",
             address_of(block), bytes + 10, blocks + 1);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(get_total_mem(), bytes + 10);

    testing::internal::CaptureStdout();
    EXPECT_EQ(myfree(block), 1);
    out = testing::internal::GetCapturedStdout();
    snprintf(expected, sizeof expected,
             " freed 10 bytes (loc = 0x%lX, total bytes allocated %lld in %d chunks )\n",
             address_of(block), bytes, blocks);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(get_total_mem(), bytes);
    EXPECT_EQ(get_total_blocks(), blocks);
}

TEST_F(Allocator, DebugMemSizeZeroRingsAndGivesNull)
{
    debugmem = 1;
    int blocks = get_total_blocks();
    testing::internal::CaptureStdout();
    EXPECT_EQ(myalloc(0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "allocating size ZERO!!!!!!!!!!!\a\n");
    EXPECT_EQ(get_total_blocks(), blocks + 1);
}

// The freed block's memory goes straight back to malloc, which hands it to
// the next request of the same size. That request is filled with a live
// header pattern: judging the second free by the header would free it.
TEST_F(Allocator, DebugMemDoubleFreeReportedAndNothingFreedTwice)
{
    debugmem = 1;
    testing::internal::CaptureStdout();
    char *block = static_cast<char *>(myalloc(24));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(myfree(block), 1);
    long long bytes = get_total_mem();
    int blocks = get_total_blocks();

    uint32_t *reuse = static_cast<uint32_t *>(malloc(32));
    ASSERT_NE(reuse, nullptr);
    for (int i = 0; i < 8; i += 2) {
        reuse[i] = 0x7E51;
        reuse[i + 1] = 24;
    }
    testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    EXPECT_EQ(myfree(block), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              format("\aERROR!\ttrying to free already freed space size=24 (addr %lX)\n",
                     address_of(block)));
    // The refused call lowers the block count, the bytes stay.
    EXPECT_EQ(get_total_blocks(), blocks - 1);
    EXPECT_EQ(get_total_mem(), bytes);
    EXPECT_EQ(reuse[0], 0x7E51u);
    free(reuse); // would abort if the second myfree had freed it
}

TEST_F(Allocator, DebugMemForeignPointerReportedAndKept)
{
    debugmem = 1;
    // A header-looking pattern in front of the pointer must not fool myfree.
    uint32_t *buffer = static_cast<uint32_t *>(malloc(64));
    ASSERT_NE(buffer, nullptr);
    buffer[2] = 0x7E51;
    buffer[3] = 16;
    void *foreign = buffer + 4;
    long long bytes = get_total_mem();
    testing::internal::CaptureStdout();
    EXPECT_EQ(myfree(foreign), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              format("\aERROR!\ttrying free non-allocated or corrupted space 0 (addr 0x%lX)\n",
                     address_of(buffer + 2)));
    EXPECT_EQ(get_total_mem(), bytes);
    free(buffer);

    // A block from normal mode is not one of the guarded blocks either.
    debugmem = 0;
    void *plain = myalloc(8);
    debugmem = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(myfree(plain), 0);
    testing::internal::GetCapturedStdout();
    debugmem = 0;
    EXPECT_EQ(myfree(plain), 1);
}

TEST_F(Allocator, DebugMemCorruptedGuardReportedAndKept)
{
    debugmem = 1;
    testing::internal::CaptureStdout();
    char *block = static_cast<char *>(myalloc(16));
    ASSERT_NE(block, nullptr);
    uint32_t *header = reinterpret_cast<uint32_t *>(block - 8);
    header[0] = 0x1234;
    testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    EXPECT_EQ(myfree(block), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              format("\aERROR!\ttrying free non-allocated or corrupted space 16 (addr 0x%lX)\n",
                     address_of(header)));
    // Once repaired, the block frees normally.
    header[0] = 0x7E51;
    testing::internal::CaptureStdout();
    EXPECT_EQ(myfree(block), 1);
    testing::internal::GetCapturedStdout();
}

TEST_F(Allocator, DebugMemLargestSizeDoesNotOverflow)
{
    debugmem = 1;
    long long bytes = get_total_mem();
    testing::internal::CaptureStdout();
    void *block = myalloc(INT_MAX);
    std::string out = testing::internal::GetCapturedStdout();
    if (!block) {
        EXPECT_EQ(out, "myalloc 2147483647 failed!!!\n");
        return;
    }
    EXPECT_EQ(get_total_mem(), bytes + INT_MAX);
    testing::internal::CaptureStdout();
    EXPECT_EQ(myfree(block), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(get_total_mem(), bytes);
}

// The byte count and the lines that report it go past 2 GiB. The blocks
// are never touched, so they cost address space only.
TEST_F(Allocator, DebugMemByteCountPassesTwoGibibytes)
{
    debugmem = 1;
    const long long bytes = get_total_mem();
    const int kBlock = 0x60000000; // 1.5 GiB
    testing::internal::CaptureStdout();
    void *first = myalloc(kBlock);
    void *second = myalloc(kBlock);
    std::string out = testing::internal::GetCapturedStdout();
    if (first && second) {
        const long long total = bytes + 2LL * kBlock;
        EXPECT_EQ(get_total_mem(), total);
        EXPECT_NE(out.find("total bytes allocated " + std::to_string(total) + " in "),
                  std::string::npos)
            << out;
        testing::internal::CaptureStdout();
        report_mem();
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(
                      "total allocated " + std::to_string(total) + " \ttotal allocations ", 0),
                  0u);
    }
    testing::internal::CaptureStdout();
    myfree(first);
    myfree(second);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(get_total_mem(), bytes);
    if (!first || !second)
        GTEST_SKIP() << "no room for 3 GiB of address space";
}

TEST_F(Allocator, DebugfPrintsOnlyWhenOn)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(debugf("hello %d", 5), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    debug = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(debugf("hello %d", 5), 7);
    std::string out = testing::internal::GetCapturedStdout();
    // Seconds and microseconds of the time of day, then the text.
    unsigned long seconds = 0, micros = 0;
    int prefix = 0;
    ASSERT_EQ(sscanf(out.c_str(), "%lu.%lu : %n", &seconds, &micros, &prefix), 2) << out;
    EXPECT_EQ(out.substr(prefix), "hello 5");
    EXPECT_LT(micros, 1000000u);
}

} // namespace
