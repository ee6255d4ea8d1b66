// Tests of arrays in blocks of pages of their own.
#include "model/page_blocks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <vector>

namespace
{

// Large and small arrays hold what is written to every element; a large
// one starts on a page, as GL asks of memory it draws from in place, and
// room reserved for it is used without the array moving.
TEST(PageBlocks, ArraysOfEverySize)
{
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    const size_t sizes[] = {1, 1000, (size_t(4) << 20) / sizeof(uint32_t) - 1,
                            (size_t(4) << 20) / sizeof(uint32_t), (size_t(9) << 20) + 5};
    for (size_t n : sizes) {
        SCOPED_TRACE(n);
        std::vector<uint32_t, PageBlockAllocator<uint32_t>> array;
        array.reserve(n);
        const uint32_t *start = array.data();
        for (size_t i = 0; i < n; i++)
            array.push_back((uint32_t)(i * 2654435761u));
        EXPECT_EQ(array.data(), start);
        EXPECT_EQ(is_page_block(array.capacity() * sizeof(uint32_t)), n * 4 >= (size_t(4) << 20));
        if (is_page_block(array.capacity() * sizeof(uint32_t))) {
            EXPECT_EQ((uintptr_t)array.data() % page, 0u);
        }
        size_t wrong = 0;
        for (size_t i = 0; i < n; i++)
            wrong += array[i] != (uint32_t)(i * 2654435761u);
        EXPECT_EQ(wrong, 0u);
    }
}

} // namespace
