// fresh_pages.h: faulting in the pages of a large new block in one call.
#pragma once

#include <cstddef>

// Makes the kernel fault in every whole page inside [block, block + bytes)
// now, by one call rather than one page fault each as they are first
// written, which is several times slower. For blocks of a megabyte and more
// that are about to be filled; smaller ones, and kernels that cannot, are
// left as they are. The contents are unchanged.
void populate_pages(void *block, size_t bytes);
