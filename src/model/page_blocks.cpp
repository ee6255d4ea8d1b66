// page_blocks.cpp: large arrays in blocks of whole pages mapped for them alone.
#include "model/page_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace
{

constexpr size_t kPageBlockMin = size_t(4) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

size_t mapped_size(size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

bool is_page_block(size_t bytes)
{
    return bytes >= kPageBlockMin;
}

void *allocate_block(size_t bytes)
{
    if (!is_page_block(bytes))
        return malloc(bytes ? bytes : 1);
    // One huge page more than needed, so that the block can start on one;
    // the slack on either side is unmapped again.
    const size_t size = mapped_size(bytes);
    void *mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const size_t after = start + size + kHugePage - (aligned + size))
        munmap(reinterpret_cast<void *>(aligned + size), after);
    void *block = reinterpret_cast<void *>(aligned);
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void free_block(void *block, size_t bytes)
{
    if (!block)
        return;
    if (is_page_block(bytes))
        munmap(block, mapped_size(bytes));
    else
        free(block);
}

void release_unused_pages(void *block, size_t bytes, size_t used)
{
    if (!block || !is_page_block(bytes))
        return;
    static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    // A huge page partly in use is split, its unused pages freed.
    const size_t kept = (used + page - 1) / page * page;
    if (kept < mapped_size(bytes))
        madvise(static_cast<char *>(block) + kept, mapped_size(bytes) - kept, MADV_DONTNEED);
}
