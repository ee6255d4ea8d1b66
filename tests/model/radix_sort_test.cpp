// Tests of the radix sort of (key, item) pairs.
#include "model/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each case against a stable sort by key: equal keys keep their items'
// order, whichever digits the keys differ in.
TEST(RadixSort, SortsByKeyAndKeepsTheOrderOfEqualKeys)
{
    std::mt19937_64 random(3);
    std::vector<uint64_t> wide, high_only, few;
    for (int i = 0; i < 5000; i++) {
        wide.push_back(random());
        high_only.push_back(random() & 0xffe0000000000000ull);
        few.push_back(random() % 7 * 0x0101010101010101ull);
    }
    struct Case {
        const char *name;
        std::vector<uint64_t> keys;
    };
    const Case cases[] = {
        {"none", {}},
        {"one", {42}},
        {"all equal", std::vector<uint64_t>(100, 5)},
        {"small", {3, 1, 2, 1, 0, 3, ~0ull, 1ull << 63, 2}},
        {"any bits", wide},
        {"only the top digits differ", high_only},
        {"many equal keys", few},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<uint64_t, int>> pairs;
        for (size_t i = 0; i < c.keys.size(); i++)
            pairs.push_back({c.keys[i], int(i)});
        std::vector<std::pair<uint64_t, int>> expected = pairs;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto &x, const auto &y) { return x.first < y.first; });
        radix_sort_by_key(pairs);
        EXPECT_EQ(pairs, expected);
    }
}

} // namespace
