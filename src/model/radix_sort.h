// radix_sort.h: sorting large arrays of (64-bit key, item) pairs in linear
// time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Sorts by key, keeping the pairs of equal keys in their order: a stable
// radix sort, a digit a pass, each pass skipped where every key has the
// same digit. Where the items ascend to begin with, the result is what
// sorting the pairs would give.
template <class Item> void radix_sort_by_key(std::vector<std::pair<uint64_t, Item>> &pairs)
{
    constexpr int kDigitBits = 11;
    constexpr size_t kDigits = size_t(1) << kDigitBits;
    std::vector<std::pair<uint64_t, Item>> sorted(pairs.size());
    std::vector<size_t> start(kDigits);
    for (int shift = 0; shift < 64; shift += kDigitBits) {
        std::fill(start.begin(), start.end(), 0);
        for (const auto &pair : pairs)
            start[(pair.first >> shift) & (kDigits - 1)]++;
        if (std::find(start.begin(), start.end(), pairs.size()) != start.end())
            continue;
        size_t at = 0;
        for (size_t &digit_start : start) {
            const size_t digit_count = digit_start;
            digit_start = at;
            at += digit_count;
        }
        for (const auto &pair : pairs)
            sorted[start[(pair.first >> shift) & (kDigits - 1)]++] = pair;
        pairs.swap(sorted);
    }
}
