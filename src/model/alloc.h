// alloc.h: the allocator and trace output
#pragma once

#include <cstddef>
#include <cstdint>

extern int debug;    // -debug: debugf writes trace lines
extern int debugmem; // -debugmem: myalloc guards every block

// A new block of size bytes, or NULL (size below 0, size 0 in -debugmem
// mode, or out of memory). Every call counts as a block outstanding.
// Side effects: prints a warning for size 0, "myalloc %d failed!!!" on
// failure, and in -debugmem mode a trace line per block.
void *myalloc(int size);
// Frees a block from myalloc or myalloc_record, in the mode it was
// allocated in. Results: 1 when freed; 0 for NULL and, in -debugmem mode,
// for a block already freed, foreign or with a damaged guard (reported, not
// freed).
int myfree(void *block);
// The records a mesh has one of per item (links, corners, edges, surfaces,
// vertices, undo entries) are slots of size-class slabs (record_slabs.h),
// unless the build turns VORL_RECORD_POOLS off (the sanitizer build does);
// where no slot can be had they are blocks of the system allocator.
// myalloc for such a record: counted like every block, and in -debugmem mode
// a guarded, traced block (not a slot). Freed with myfree.
void *myalloc_record(int size);
// Storage for a record that is made with placement new rather than myalloc
// (neither counted nor traced), or NULL; freed with record_delete once the
// record is destroyed (NULL is ignored).
void *record_new(size_t size);
void record_delete(void *record);
// Gives the memory freed records and blocks leave behind back to the system
// (the record slabs' chunks that are all free, the system heap's free
// pages), so that a cleared scene does not keep its peak resident. For
// when much was freed at once: it reads every slab chunk's bits and walks
// the heap.
void give_back_free_memory();
// printf to stdout behind a "seconds.microseconds : " prefix, only while
// debug is set. Results: the length of the text (prefix excluded), or 0.
int debugf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A myalloc copy of text (freed with myfree); NULL for NULL.
char *string_copy(const char *text);

// A pointer's bits as diagnostics print them ("%lx"), never truncated.
inline unsigned long address_of(const void *p)
{
    return (unsigned long)(uintptr_t)p;
}
// Allocations of myalloc, myalloc_record and record_new that found no
// memory, ever (never goes down; those under a QuietAllocations are not
// counted): a caller compares it before and after a
// change to learn that the change ran out of memory part-way. Requests
// that are refused by their size (below 0, 0 under -debugmem) do not count.
unsigned long allocation_failures();
// Counts, as allocation_failures does, a std::bad_alloc its catcher carried
// on past (a destructor that ran out part-way), so that the word running
// learns that memory ran out.
void note_allocation_failure();
// Test-only: when set, asked before every allocation of the three above;
// an answer of true makes that allocation fail as though the system had no
// memory. NULL (the default) asks nothing.
extern bool (*allocation_should_fail)();
// While one lives, an allocation of myalloc, myalloc_record or record_new
// that finds no memory throws std::bad_alloc (after counting it) instead of
// answering NULL: a command word runs under one, so that running out of
// memory part-way unwinds to where the word is taken back, rather than
// leaving each caller to carry on past a NULL. One made with false answers
// NULL again while it lives (for the taking back itself). Scopes nest.
class OutOfMemoryThrows {
public:
    explicit OutOfMemoryThrows(bool on = true);
    ~OutOfMemoryThrows();
    OutOfMemoryThrows(const OutOfMemoryThrows &) = delete;
    OutOfMemoryThrows &operator=(const OutOfMemoryThrows &) = delete;

private:
    bool saved_;
};
// While one lives, an allocation that finds no memory answers NULL and is
// not counted by allocation_failures: for what only tells the user about a
// change that stands (a status line, a label), whose failure must not make
// the word running look as though it had run out part-way.
class QuietAllocations {
public:
    QuietAllocations();
    ~QuietAllocations();
    QuietAllocations(const QuietAllocations &) = delete;
    QuietAllocations &operator=(const QuietAllocations &) = delete;

private:
    bool throws_;
    unsigned long failures_;
};
// get_total_mem (bytes outstanding, counted only in -debugmem mode) is in
// vorl_plugin.h. Blocks outstanding:
int get_total_blocks();
