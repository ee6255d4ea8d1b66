// Tests of faulting in a block's pages ahead of use.
#include "model/fresh_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Asking for the pages leaves what the block holds as it was: a block of
// whole huge pages and more, its unaligned middle, one below the size worth
// it, and none at all.
TEST(FreshPages, ContentsStayAsTheyWere)
{
    const size_t bytes = (size_t(5) << 20) + 123;
    std::vector<unsigned char> block(bytes);
    for (size_t i = 0; i < bytes; i++)
        block[i] = (unsigned char)(i * 7 + 1);
    const std::vector<unsigned char> before = block;
    populate_pages(block.data(), bytes);
    populate_pages(block.data() + 4095, bytes - 8191);
    populate_pages(block.data() + 1, 4096);
    populate_pages(nullptr, bytes);
    EXPECT_TRUE(block == before);
    // The pages stay writable.
    memset(block.data(), 0, bytes);
    EXPECT_EQ(block[bytes - 1], 0);
}

} // namespace
