// record_slabs.cpp: size-class slabs for the scene's small per-item records.
#include "model/record_slabs.h"

#include <sys/mman.h>

#include <new>

namespace
{

// Address space only: chunks are committed as they are taken, so a model of
// a million triangles commits about a third of a gibibyte of it.
constexpr size_t kSceneReserveBytes = size_t(64) << 30;

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23; // Linux 5.14; older kernels refuse it
#endif

} // namespace

RecordSlabs::RecordSlabs(size_t reserve_bytes) : wanted_(reserve_bytes / kChunkBytes * kChunkBytes)
{
}

RecordSlabs::~RecordSlabs()
{
    if (reserved_)
        munmap(reinterpret_cast<void *>(base_), reserved_);
}

bool RecordSlabs::reserve()
{
    tried_ = true;
    for (size_t bytes = wanted_; bytes >= kChunkBytes;
         bytes = bytes / 2 / kChunkBytes * kChunkBytes) {
        // PROT_NONE costs no commit charge until a chunk is made writable.
        void *range =
            mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED)
            continue;
        chunk_class_.reset(new (std::nothrow) uint8_t[bytes / kChunkBytes]);
        if (!chunk_class_) {
            munmap(range, bytes);
            return false;
        }
        base_ = reinterpret_cast<uintptr_t>(range);
        reserved_ = bytes;
        return true;
    }
    return false;
}

void *RecordSlabs::allocate(size_t size)
{
    if (size == 0 || size > kSlotMax)
        return nullptr;
    const size_t index = (size + 7) / 8 - 1;
    const size_t slot = (index + 1) * 8;
    SizeClass &sizes = classes_[index];
    if (void *reused = sizes.free_list) {
        sizes.free_list = *static_cast<void **>(reused);
        return reused;
    }
    if (size_t(sizes.end - sizes.next) < slot) {
        if (!tried_ && !reserve())
            return nullptr;
        if (chunks_used_ >= reserved_ / kChunkBytes)
            return nullptr;
        char *chunk = reinterpret_cast<char *>(base_) + chunks_used_ * kChunkBytes;
        if (mprotect(chunk, kChunkBytes, PROT_READ | PROT_WRITE) != 0)
            return nullptr;
        // A class that has filled a chunk is building something large: its
        // next chunk's pages are faulted in by one call rather than one
        // fault each (where the kernel cannot, they fault as they are
        // touched).
        if (sizes.end)
            madvise(chunk, kChunkBytes, kPopulateWrite);
        chunk_class_[chunks_used_++] = uint8_t(index);
        sizes.next = chunk;
        sizes.end = chunk + kChunkBytes;
    }
    void *fresh = sizes.next;
    sizes.next += slot;
    return fresh;
}

void RecordSlabs::release(void *slot)
{
    SizeClass &sizes = classes_[chunk_class_[chunk_of(slot)]];
    *static_cast<void **>(slot) = sizes.free_list;
    sizes.free_list = slot;
}

size_t RecordSlabs::slot_size(const void *block) const
{
    return (size_t(chunk_class_[chunk_of(block)]) + 1) * 8;
}

RecordSlabs &record_slabs()
{
    static RecordSlabs *slabs = new RecordSlabs(kSceneReserveBytes);
    return *slabs;
}
