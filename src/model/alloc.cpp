// alloc.cpp: the program's allocator (myalloc/myfree) and trace output (debugf).
#include "model/alloc.h"

#include "model/plugin_api.h"

#include "model/record_slabs.h"

#include <malloc.h>
#include <sys/time.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

// Off in the sanitizer build: every record is then a block of its own, so
// that AddressSanitizer sees each use after free and each leak.
#ifndef VORL_RECORD_POOLS
#define VORL_RECORD_POOLS 1
#endif

int debug = 0;
int debugmem = 0;

namespace
{

constexpr uint32_t kGuardLive = 0x7E51;
constexpr uint32_t kGuardFreed = 0xDEAD;
constexpr size_t kHeaderBytes = 2 * sizeof(uint32_t);
constexpr char kBell = 7;

int total_blocks = 0;    // blocks outstanding, every mode
unsigned long failures = 0; // allocations that found no memory
bool failure_throws = false; // OutOfMemoryThrows

// Counts an allocation that found no memory; throws where a scope asks.
void no_memory()
{
    failures++;
    if (failure_throws)
        throw std::bad_alloc();
}
long long total_mem = 0; // bytes outstanding, -debugmem only: past 2 GiB too

// The system's malloc, unless the test hook says this one finds no memory.
void *system_malloc(size_t size)
{
    if (allocation_should_fail && allocation_should_fail())
        return nullptr;
    return malloc(size);
}

// The -debugmem registry. A double or foreign free is recognised from these
// sets alone: reading the header of a freed or foreign block would touch
// memory that is not ours, and once malloc hands a freed address out again
// its header reads "live" and the wrong block would be freed.
struct Registry {
    std::unordered_set<void *> live;       // user pointers handed out
    std::unordered_map<void *, int> freed; // user pointer -> its size
};

// Never destroyed, so that blocks freed by other static destructors at exit
// still find it.
Registry &registry()
{
    static Registry *instance = new Registry;
    return *instance;
}

uint32_t *header_of(void *block)
{
    return reinterpret_cast<uint32_t *>(static_cast<char *>(block) - kHeaderBytes);
}

void *alloc_guarded(int size)
{
    if (size == 0) {
        printf("allocating size ZERO!!!!!!!!!!!%c\n", kBell);
        return nullptr;
    }
    char *raw = static_cast<char *>(system_malloc(static_cast<size_t>(size) + kHeaderBytes));
    if (!raw) {
        printf("myalloc %d failed!!!\n", size);
        no_memory();
        return nullptr;
    }
    uint32_t *header = reinterpret_cast<uint32_t *>(raw);
    header[0] = kGuardLive;
    header[1] = static_cast<uint32_t>(size);
    void *block = raw + kHeaderBytes;
    Registry &reg = registry();
    reg.freed.erase(block);
    reg.live.insert(block);
    total_mem += size;
    printf(" allocated %d bytes (loc = 0x%lX, total bytes allocated %lld in %d chunks )\n", size,
           address_of(block), total_mem, total_blocks);
    return block;
}

int free_guarded(void *block)
{
    Registry &reg = registry();
    if (reg.live.count(block) == 0) {
        auto freed = reg.freed.find(block);
        if (freed != reg.freed.end()) {
            printf("%cERROR!\ttrying to free already freed space size=%d (addr %lX)\n", kBell,
                   freed->second, address_of(block));
        } else {
            // Not ours: report the header's address without reading it.
            printf("%cERROR!\ttrying free non-allocated or corrupted space %d (addr 0x%lX)\n",
                   kBell, 0, (unsigned long)((uintptr_t)block - kHeaderBytes));
        }
        return 0;
    }
    uint32_t *header = header_of(block);
    int size = static_cast<int>(header[1]);
    if (header[0] != kGuardLive) {
        // A live block whose guard was overwritten: keep it, as the caller
        // may still be writing through it.
        printf("%cERROR!\ttrying free non-allocated or corrupted space %d (addr 0x%lX)\n", kBell,
               size, address_of(header));
        return 0;
    }
    header[0] = kGuardFreed;
    total_mem -= size;
    reg.live.erase(block);
    reg.freed[block] = size;
    printf(" freed %d bytes (loc = 0x%lX, total bytes allocated %lld in %d chunks )\n", size,
           address_of(block), total_mem, total_blocks);
    free(header);
    return 1;
}

// A slab slot for a record, or NULL where the build or the slabs give none.
void *record_slot(size_t size)
{
#if VORL_RECORD_POOLS
    return record_slabs().allocate(size);
#else
    (void)size;
    return nullptr;
#endif
}

} // namespace

bool (*allocation_should_fail)() = nullptr;

OutOfMemoryThrows::OutOfMemoryThrows(bool on) : saved_(failure_throws)
{
    failure_throws = on;
}

OutOfMemoryThrows::~OutOfMemoryThrows()
{
    failure_throws = saved_;
}

QuietAllocations::QuietAllocations() : throws_(failure_throws), failures_(failures)
{
    failure_throws = false;
}

QuietAllocations::~QuietAllocations()
{
    failure_throws = throws_;
    failures = failures_;
}

void note_allocation_failure()
{
    failures++;
}

unsigned long allocation_failures()
{
    return failures;
}

void give_back_free_memory()
{
#if VORL_RECORD_POOLS
    record_slabs().give_back_free_chunks();
#endif
    malloc_trim(0);
}

void *myalloc(int size)
{
    total_blocks++;
    if (size < 0) {
        printf("myalloc %d failed!!!\n", size);
        return nullptr;
    }
    if (debugmem)
        return alloc_guarded(size);
    if (size == 0)
        printf("Warning - malloc called with size 0\n");
    void *block = system_malloc(static_cast<size_t>(size));
    if (!block) {
        printf("myalloc %d failed!!!\n", size);
        no_memory();
        return nullptr;
    }
    if ((uintptr_t)block == 1) {
        printf("MALLOC RETURNED 0x1!!!!!!!!!\n");
        return nullptr;
    }
    return block;
}

int myfree(void *block)
{
    if (!block)
        return 0;
    total_blocks--;
    RecordSlabs &slabs = record_slabs();
    if (slabs.owns(block)) {
        slabs.release(block);
        return 1;
    }
    // A guarded block stays guarded even if the mode was switched off since.
    if (debugmem || registry().live.count(block) != 0)
        return free_guarded(block);
    free(block);
    return 1;
}

void *myalloc_record(int size)
{
    // -debugmem guards and traces records like every other block.
    if (!debugmem && size > 0) {
        // Counted as myalloc counts every block, the failed ones too.
        total_blocks++;
        if (allocation_should_fail && allocation_should_fail()) {
            printf("myalloc %d failed!!!\n", size);
            no_memory();
            return nullptr;
        }
        if (void *slot = record_slot(static_cast<size_t>(size)))
            return slot;
        // The slabs had none: a block of the system allocator, asked once.
        void *block = malloc(static_cast<size_t>(size));
        if (!block) {
            printf("myalloc %d failed!!!\n", size);
            no_memory();
        }
        return block;
    }
    return myalloc(size);
}

void *record_new(size_t size)
{
    if (allocation_should_fail && allocation_should_fail()) {
        no_memory();
        return nullptr;
    }
    if (void *slot = record_slot(size))
        return slot;
    void *record = ::operator new(size, std::nothrow);
    if (!record)
        no_memory();
    return record;
}

void record_delete(void *record)
{
    if (!record)
        return;
    RecordSlabs &slabs = record_slabs();
    if (slabs.owns(record))
        slabs.release(record);
    else
        ::operator delete(record);
}

int debugf(const char *format, ...)
{
    if (!debug)
        return 0;
    struct timeval now;
    gettimeofday(&now, nullptr);
    printf("%d.%d : ", (int)now.tv_sec, (int)now.tv_usec);
    va_list args;
    va_start(args, format);
    int length = vprintf(format, args);
    va_end(args);
    return length;
}

long long get_total_mem(void)
{
    return total_mem;
}

int get_total_blocks()
{
    return total_blocks;
}

char *string_copy(const char *text)
{
    if (!text)
        return nullptr;
    size_t length = strlen(text) + 1;
    if (length > INT_MAX)
        return nullptr;
    char *copy = static_cast<char *>(myalloc(static_cast<int>(length)));
    if (copy)
        memcpy(copy, text, length);
    return copy;
}
