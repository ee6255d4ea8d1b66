// record_slabs.h: fixed-size slots for the small records a mesh has one of per item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Slabs of slots in size classes of 8, 16, ... kSlotMax bytes, carved from
// one range of address space reserved on the first allocation and
// committed a chunk at a time, so that a slot costs its size and no header,
// a million records cost no million calls of the system allocator, and
// whether a pointer is a slot, and of which class, is read in constant time
// from its address alone. A freed slot goes to the front of its class's
// free list and is the next one that class hands out; chunks whose slots
// are all free are given back to the system only when asked
// (give_back_free_chunks, once a scene is cleared), and are then the next
// chunks any class takes. Once many slots have been freed, the list is put
// back in address order before the next slot is handed out: records made
// together then lie together again, rather than scattered in the order
// earlier records were freed, which made walking a mesh's lists several
// times slower. Not for threads: the scene's records are made and freed on
// the main thread only.
class RecordSlabs
{
  public:
    static constexpr size_t kSlotMax = 128;
    static constexpr size_t kChunkBytes = size_t(2) << 20; // a huge page
    // The fewest slots a class frees before its free list is put back in
    // address order.
    static constexpr size_t kOrderAfterFrees = 1024;

    // reserve_bytes (rounded down to whole chunks) is tried first, then
    // halves of it down to one chunk, when the system refuses it. Nothing
    // is reserved yet.
    explicit RecordSlabs(size_t reserve_bytes);
    ~RecordSlabs();
    RecordSlabs(const RecordSlabs &) = delete;
    RecordSlabs &operator=(const RecordSlabs &) = delete;

    // A slot of at least size bytes, 8-byte aligned and uninitialised.
    // Results: NULL for size 0 or above kSlotMax, and once no chunk can be
    // had (the range is used up or cannot be reserved or committed): the
    // caller then takes the system allocator's block.
    void *allocate(size_t size);
    // Whether block lies in the reserved range; any pointer value may be
    // asked, it is only compared.
    bool owns(const void *block) const
    {
        return reinterpret_cast<uintptr_t>(block) - base_ < reserved_;
    }
    // Puts a slot (owns holds) back on its class's free list.
    void release(void *slot);
    // The size of the slots of block's class (owns holds).
    size_t slot_size(const void *block) const;
    // Gives the pages of every chunk whose slots are all free back to the
    // system; such a chunk leaves its class and is taken again, zeroed,
    // when any class next needs a chunk. Costs a read of every chunk's
    // bits. Results: the number of chunks given back.
    size_t give_back_free_chunks();

  private:
    struct SizeClass {
        void *free_list = nullptr; // through each free slot's first word
        char *next = nullptr;      // bump pointer in the class's newest chunk
        char *end = nullptr;
        size_t free_slots = 0;     // on the free list
        size_t freed_since_ordered = 0;
        size_t chunks = 0;
    };
    static constexpr size_t kClasses = kSlotMax / 8;
    // A chunk's free slots, a bit per 8 bytes (a slot's first).
    static constexpr size_t kBitWords = kChunkBytes / 8 / 64;

    // The class index of a chunk given back (chunk_class_).
    static constexpr uint8_t kSpareChunk = 0xFF;

    bool reserve();
    // A chunk for a class that needs one: a given-back chunk when there is
    // one, else the next of the range. Results: its index, or -1.
    long take_chunk();
    // Makes the chunk's free bits (cleared) where it has none.
    bool has_free_bits(size_t chunk);
    // Whether every slot the class has handed out from the chunk is free.
    bool chunk_is_free(size_t chunk) const;
    // Whether enough slots were freed since the class's list was last in
    // address order to pay for ordering it: at least half the list, and an
    // eighth of the words of its chunks' bits.
    bool worth_ordering(const SizeClass &sizes) const;
    // Relinks the class's free list in ascending address order from its
    // chunks' bits.
    void order_free_list(size_t index);
    size_t chunk_of(const void *block) const
    {
        return (reinterpret_cast<uintptr_t>(block) - base_) / kChunkBytes;
    }

    size_t wanted_;
    bool tried_ = false;
    uintptr_t base_ = 0;
    size_t reserved_ = 0;
    size_t chunks_used_ = 0;
    std::unique_ptr<uint8_t[]> chunk_class_; // class index of each chunk in use
    std::unique_ptr<std::unique_ptr<uint64_t[]>[]> free_bits_; // each chunk's, while in use
    std::vector<size_t> spare_chunks_; // given back, to be taken again
    SizeClass classes_[kClasses];
};

// The slabs of the scene's records: reserved on first use, never destroyed
// (records freed by static destructors at exit still find them).
RecordSlabs &record_slabs();
