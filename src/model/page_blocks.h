// page_blocks.h: large arrays in blocks of whole pages mapped for them alone.
#pragma once

#include <cstddef>
#include <new>

// Blocks of four megabytes and more are mapped from the kernel on their
// own, aligned to a huge page and advised as huge pages: each of their
// pages is faulted in (a huge page at a time, far cheaper than its small
// pages one by one) only as it is first written, so room reserved and never
// used costs no memory, and the block goes back to the kernel whole when
// freed. Their start is page aligned, as GL asks of memory it uses in
// place. Smaller blocks come from malloc.
bool is_page_block(size_t bytes);
// Results: NULL when the memory cannot be had.
void *allocate_block(size_t bytes);
void free_block(void *block, size_t bytes);
// Gives the pages of a block of bytes back past its first used bytes (those
// written and no longer needed read as zero); a block from malloc is left
// as it is.
void release_unused_pages(void *block, size_t bytes, size_t used);

// allocate_block's blocks for the standard containers.
template <typename T> struct PageBlockAllocator {
    using value_type = T;
    PageBlockAllocator() = default;
    template <typename U> PageBlockAllocator(const PageBlockAllocator<U> &) {}
    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void *block = allocate_block(n * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T *>(block);
    }
    void deallocate(T *block, size_t n) { free_block(block, n * sizeof(T)); }
    template <typename U> bool operator==(const PageBlockAllocator<U> &) const { return true; }
    template <typename U> bool operator!=(const PageBlockAllocator<U> &) const { return false; }
};
