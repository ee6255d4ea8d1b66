// record_slabs.cpp: size-class slabs for the scene's small per-item records.
#include "model/record_slabs.h"

#include "model/fresh_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <functional>
#include <new>

namespace
{

// Address space only: chunks are committed as they are taken, so a model of
// a million triangles commits about a third of a gibibyte of it.
constexpr size_t kSceneReserveBytes = size_t(64) << 30;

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
        // A chunk more is mapped than kept, so that the kept range starts
        // on a chunk boundary: each chunk can then be one huge page.
        const size_t mapped = bytes + kChunkBytes;
        void *range =
            mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED)
            continue;
        const uintptr_t start = reinterpret_cast<uintptr_t>(range);
        const uintptr_t base = (start + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
        if (base > start)
            munmap(range, base - start);
        if (start + mapped > base + bytes)
            munmap(reinterpret_cast<void *>(base + bytes), start + mapped - (base + bytes));
        chunk_class_.reset(new (std::nothrow) uint8_t[bytes / kChunkBytes]);
        free_bits_.reset(new (std::nothrow) std::unique_ptr<uint64_t[]>[bytes / kChunkBytes]);
        if (!chunk_class_ || !free_bits_) {
            munmap(reinterpret_cast<void *>(base), bytes);
            return false;
        }
        base_ = base;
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
    if (sizes.free_list) {
        if (worth_ordering(sizes))
            order_free_list(index);
        void *reused = sizes.free_list;
        sizes.free_list = *static_cast<void **>(reused);
        sizes.free_slots--;
        const size_t granule = (reinterpret_cast<uintptr_t>(reused) - base_) / 8;
        free_bits_[chunk_of(reused)][granule / 64 % kBitWords] &= ~(uint64_t(1) << granule % 64);
        return reused;
    }
    if (size_t(sizes.end - sizes.next) < slot) {
        const long taken = take_chunk();
        if (taken < 0)
            return nullptr;
        char *chunk = reinterpret_cast<char *>(base_) + size_t(taken) * kChunkBytes;
        // A class that has filled a chunk is building something large: its
        // next chunk is faulted in by one call, as one huge page where the
        // kernel has one, rather than one fault per small page (where the
        // kernel cannot, they fault as they are touched). A class's first
        // chunk is left to fault as it is touched: a small scene holds only
        // the pages it uses.
        if (sizes.end)
            populate_pages(chunk, kChunkBytes);
        chunk_class_[taken] = uint8_t(index);
        sizes.chunks++;
        sizes.next = chunk;
        sizes.end = chunk + kChunkBytes;
    }
    void *fresh = sizes.next;
    sizes.next += slot;
    return fresh;
}

bool RecordSlabs::has_free_bits(size_t chunk)
{
    std::unique_ptr<uint64_t[]> &bits = free_bits_[chunk];
    if (!bits)
        bits.reset(new (std::nothrow) uint64_t[kBitWords]());
    return bits != nullptr;
}

long RecordSlabs::take_chunk()
{
    if (!spare_chunks_.empty()) {
        const size_t chunk = spare_chunks_.back();
        if (!has_free_bits(chunk))
            return -1;
        spare_chunks_.pop_back();
        return long(chunk);
    }
    if (!tried_ && !reserve())
        return -1;
    if (chunks_used_ >= reserved_ / kChunkBytes)
        return -1;
    char *chunk = reinterpret_cast<char *>(base_) + chunks_used_ * kChunkBytes;
    if (!has_free_bits(chunks_used_) || mprotect(chunk, kChunkBytes, PROT_READ | PROT_WRITE) != 0)
        return -1;
    return long(chunks_used_++);
}

void RecordSlabs::release(void *slot)
{
    const size_t chunk = chunk_of(slot);
    SizeClass &sizes = classes_[chunk_class_[chunk]];
    *static_cast<void **>(slot) = sizes.free_list;
    sizes.free_list = slot;
    sizes.free_slots++;
    sizes.freed_since_ordered++;
    const size_t granule = (reinterpret_cast<uintptr_t>(slot) - base_) / 8;
    free_bits_[chunk][granule / 64 % kBitWords] |= uint64_t(1) << granule % 64;
}

bool RecordSlabs::worth_ordering(const SizeClass &sizes) const
{
    // Each ordering reads every bit word of the class's chunks and links
    // every free slot; the frees since the last one pay for both.
    const size_t freed = sizes.freed_since_ordered;
    return freed >= kOrderAfterFrees && 2 * freed >= sizes.free_slots &&
           8 * freed >= sizes.chunks * kBitWords;
}

void RecordSlabs::order_free_list(size_t index)
{
    SizeClass &sizes = classes_[index];
    void **tail = &sizes.free_list;
    for (size_t chunk = 0; chunk < chunks_used_; chunk++) {
        if (chunk_class_[chunk] != index)
            continue;
        const uint64_t *bits = free_bits_[chunk].get();
        char *start = reinterpret_cast<char *>(base_) + chunk * kChunkBytes;
        for (size_t word = 0; word < kBitWords; word++)
            for (uint64_t left = bits[word]; left; left &= left - 1) {
                void *slot = start + (word * 64 + size_t(__builtin_ctzll(left))) * 8;
                *tail = slot;
                tail = static_cast<void **>(slot);
            }
    }
    *tail = nullptr;
    sizes.freed_since_ordered = 0;
}

bool RecordSlabs::chunk_is_free(size_t chunk) const
{
    const size_t index = chunk_class_[chunk];
    const SizeClass &sizes = classes_[index];
    const size_t slot = (index + 1) * 8;
    const char *start = reinterpret_cast<const char *>(base_) + chunk * kChunkBytes;
    // The class's newest chunk has handed out only the slots below its bump
    // pointer.
    const bool newest = sizes.end == start + kChunkBytes;
    const size_t handed_out = size_t((newest ? sizes.next : sizes.end) - start) / slot;
    const uint64_t *bits = free_bits_[chunk].get();
    size_t free_slots = 0;
    for (size_t word = 0; word < kBitWords; word++)
        free_slots += size_t(__builtin_popcountll(bits[word]));
    return free_slots == (newest ? handed_out : kChunkBytes / slot);
}

size_t RecordSlabs::give_back_free_chunks()
{
    bool emptied[kClasses] = {};
    size_t given = 0;
    for (size_t chunk = 0; chunk < chunks_used_; chunk++) {
        if (chunk_class_[chunk] == kSpareChunk || !chunk_is_free(chunk))
            continue;
        const size_t index = chunk_class_[chunk];
        SizeClass &sizes = classes_[index];
        char *start = reinterpret_cast<char *>(base_) + chunk * kChunkBytes;
        const size_t slot = (index + 1) * 8;
        if (sizes.end == start + kChunkBytes) {
            sizes.free_slots -= size_t(sizes.next - start) / slot;
            sizes.next = sizes.end = nullptr;
        } else {
            sizes.free_slots -= kChunkBytes / slot;
        }
        sizes.chunks--;
        // The pages read as zeros when next touched; the mapping stays.
        madvise(start, kChunkBytes, MADV_DONTNEED);
        // Its free bits (32 KiB a chunk) go too, made again when it is.
        free_bits_[chunk].reset();
        chunk_class_[chunk] = kSpareChunk;
        spare_chunks_.push_back(chunk);
        emptied[index] = true;
        given++;
    }
    // The free lists ran through the chunks given back: they are made
    // again from the bits of the chunks that stay.
    for (size_t index = 0; index < kClasses; index++)
        if (emptied[index])
            order_free_list(index);
    // The lowest chunks are taken again first, so the records stay low.
    std::sort(spare_chunks_.begin(), spare_chunks_.end(), std::greater<size_t>());
    return given;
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
