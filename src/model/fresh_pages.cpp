// fresh_pages.cpp: faulting in the pages of a large new block in one call.
#include "model/fresh_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace
{

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23; // Linux 5.14; older kernels refuse it
#endif

constexpr size_t kWorthIt = size_t(1) << 20;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

uintptr_t round_down(uintptr_t address, uintptr_t unit)
{
    return address / unit * unit;
}

uintptr_t round_up(uintptr_t address, uintptr_t unit)
{
    return round_down(address + unit - 1, unit);
}

} // namespace

void populate_pages(void *block, size_t bytes)
{
    if (!block || bytes < kWorthIt)
        return;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    // The whole huge pages inside are asked for as such first: one of them
    // costs one fault where its small pages cost one each.
    const uintptr_t first_huge = round_up(start, kHugePage);
    const uintptr_t end_huge = round_down(start + bytes, kHugePage);
    if (end_huge > first_huge)
        madvise(reinterpret_cast<void *>(first_huge), end_huge - first_huge, MADV_HUGEPAGE);
    const uintptr_t first = round_up(start, page);
    const uintptr_t end = round_down(start + bytes, page);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, kPopulateWrite);
}
