// polygon_reduction_mesh.h: the working mesh of a polygon reduction: its vertex and triangle records, where they lie, and the small geometry both the collapse and the costing use.
#pragma once

#include "model/page_blocks.h"
#include "model/vertex.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace reduction_detail {

// The reduction's large arrays live in blocks of huge pages: a million
// triangles' working mesh is a few hundred megabytes, read at random, and in
// small pages each fetch would miss the address cache too. Small arrays come
// aligned for their records.
template <typename T> struct StoreAllocator : PageBlockAllocator<T> {
    StoreAllocator() = default;
    template <typename U> StoreAllocator(const StoreAllocator<U> &) {}
    T *allocate(size_t n)
    {
        if (is_page_block(n * sizeof(T)))
            return PageBlockAllocator<T>::allocate(n);
        return static_cast<T *>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    }
    void deallocate(T *block, size_t n)
    {
        if (is_page_block(n * sizeof(T)))
            PageBlockAllocator<T>::deallocate(block, n);
        else
            ::operator delete(block, std::align_val_t(alignof(T)));
    }
    template <typename U> bool operator==(const StoreAllocator<U> &) const { return true; }
    template <typename U> bool operator!=(const StoreAllocator<U> &) const { return false; }
};
template <typename T> using Store = std::vector<T, StoreAllocator<T>>;

struct PMVertex;
struct PMTriangle;

// Where the records of each kind lie during a reduction: lists and
// triangles name records by their number there, in half the room of a
// pointer.
template <typename T> struct RecordStore {
    static inline T *start = nullptr;
    static T *at(uint32_t number) { return start + number; }
    static uint32_t number(const T *record) { return (uint32_t)(record - start); }
};
// The triangles lie last first: the object gives them in the opposite
// order to their numbers, and each is written where it is read.
template <> struct RecordStore<PMTriangle> {
    static inline PMTriangle *last = nullptr;
    static PMTriangle *at(uint32_t number);
    static uint32_t number(const PMTriangle *record);
};

// A small set kept as an array: the neighbours and faces of a vertex. Up
// to kInline items live in the list itself, so in the vertex's own record:
// a vertex's lists are read every time it is costed, and a separate block
// each would be two more fetches from memory.
template <typename T> class PMList
{
  public:
    static const int kInline = 10;
    class Iterator
    {
      public:
        explicit Iterator(const uint32_t *at) : at_(at) {}
        T *operator*() const { return RecordStore<T>::at(*at_); }
        Iterator &operator++()
        {
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator &other) const { return at_ != other.at_; }

      private:
        const uint32_t *at_;
    };

    PMList() : items_(local_) {}
    PMList(const PMList &) = delete;
    PMList &operator=(const PMList &) = delete;
    ~PMList()
    {
        if (items_ != local_)
            std::free(items_);
    }

    int num() const { return size_; }
    T *operator[](int i) const { return RecordStore<T>::at(items_[i]); }
    // The items' numbers in their store.
    const uint32_t *numbers() const { return items_; }
    Iterator begin() const { return Iterator(items_); }
    Iterator end() const { return Iterator(items_ + size_); }
    void Add(const T *item)
    {
        if (size_ == capacity_)
            reserve(2 * capacity_);
        items_[size_++] = RecordStore<T>::number(item);
    }
    bool Contains(const T *item) const { return find(item) != items_ + size_; }
    void AddUnique(const T *item)
    {
        if (!Contains(item))
            Add(item);
    }
    // A missing item is left alone: a broken invariant must not corrupt the
    // list.
    void Remove(const T *item)
    {
        uint32_t *found = find(item);
        if (found == items_ + size_)
            return;
        // A few items: a plain loop, where a call to move them costs more.
        for (uint32_t *at = found; at + 1 < items_ + size_; at++)
            at[0] = at[1];
        size_--;
    }
    void clear() { size_ = 0; }
    void reserve(int capacity)
    {
        if (capacity <= capacity_)
            return;
        uint32_t *grown = static_cast<uint32_t *>(std::malloc((size_t)capacity * sizeof(uint32_t)));
        std::copy(items_, items_ + size_, grown);
        if (items_ != local_)
            std::free(items_);
        items_ = grown;
        capacity_ = capacity;
    }

  private:
    uint32_t *find(const T *item) const
    {
        const uint32_t number = RecordStore<T>::number(item);
        uint32_t *at = items_;
        while (at != items_ + size_ && *at != number)
            at++;
        return at;
    }

    uint32_t *items_;
    int size_ = 0;
    int capacity_ = kInline;
    uint32_t local_[kInline];
};

struct TUV_t {
    float u, v;
};

// The reduction's time goes mostly to fetching these records: a vertex,
// its lists included, spans two whole cache lines. Its position lies apart
// (VertexPlace): costing a vertex reads its neighbours' positions alone.
struct alignas(64) PMVertex {
    PMVertex *collapse = nullptr;
    float cost = 0;
    bool stale = false; // its cost waits until it reaches the queue's front
    PMList<PMTriangle> face;
    PMList<PMVertex> neighbor;
};
static_assert(sizeof(PMVertex) == 2 * 64, "a vertex spans two cache lines");

// What the costing of a ring reads of each vertex around, four to a cache
// line, by the vertex's number.
struct VertexPlace {
    point3_t position;
    // Its place in the neighbour list of the vertex costed last, when it is
    // listed there; left over from earlier costings otherwise.
    int ring_slot = -1;
};

// What the collapse loop reads of a triangle, and its material in the
// line's last word, fill one cache line; its flags are kept apart
// (triangle_flags).
struct alignas(64) PMTriangle {
    uint32_t vertex_number[3];
    point3_t normal;
    TUV_t uv[3];
    point3_t first_normal; // as made: turns add up over many collapses
    int material;

    PMVertex *vertex(int k) const { return RecordStore<PMVertex>::at(vertex_number[k]); }
    int corner_of(const PMVertex *v) const
    {
        const uint32_t n = RecordStore<PMVertex>::number(v);
        const int later = vertex_number[1] == n ? 1 : 2;
        return vertex_number[0] == n ? 0 : later;
    }
    // Whether a corner is v, every corner compared: which one it is, if
    // any, is not to be foreseen, and a branch on each would be mistaken
    // often.
    bool HasVertex(const PMVertex *v) const
    {
        const uint32_t n = RecordStore<PMVertex>::number(v);
        return (vertex_number[0] == n) | (vertex_number[1] == n) | (vertex_number[2] == n);
    }
    const TUV_t &uv_at(const PMVertex *v) const { return uv[corner_of(v)]; }
    TUV_t &uv_at(const PMVertex *v) { return uv[corner_of(v)]; }
    void ComputeNormal();
    void ReplaceVertex(PMVertex *from, PMVertex *to);
};
static_assert(sizeof(PMTriangle) == 64, "a triangle fills one cache line");

inline PMTriangle *RecordStore<PMTriangle>::at(uint32_t number)
{
    return last - number;
}
inline uint32_t RecordStore<PMTriangle>::number(const PMTriangle *record)
{
    return (uint32_t)(last - record);
}

// The reduction in progress. One reduction runs at a time.
extern Store<VertexPlace> places;

inline int id_of(const PMVertex *v)
{
    return (int)RecordStore<PMVertex>::number(v);
}
inline VertexPlace &place_of(const PMVertex *v)
{
    return places[(size_t)id_of(v)];
}
inline const point3_t &position_of(const PMVertex *v)
{
    return place_of(v).position;
}

inline point3_t sub(point3_t a, point3_t b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline point3_t cross(point3_t a, point3_t b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float dot(point3_t a, point3_t b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float length(point3_t a)
{
    return std::sqrt(dot(a, a));
}

inline point3_t triangle_normal(point3_t a, point3_t b, point3_t c)
{
    point3_t n = cross(sub(b, a), sub(c, a));
    const float l = length(n);
    if (l > 0)
        n = {n.x / l, n.y / l, n.z / l};
    return n;
}

// Asks for a record's first cache line ahead of its use: all of a
// triangle, and the place of a vertex.
template <typename T> inline void prefetch_record(const T *record)
{
    __builtin_prefetch(record);
}

// Asks for both lines of a vertex: its lists, and the pointer to either
// when it has grown out of the record, lie in the second.
inline void prefetch_vertex(const PMVertex *v)
{
    __builtin_prefetch(v);
    __builtin_prefetch(reinterpret_cast<const char *>(v) + 64);
}

inline bool same_uv(const TUV_t &a, const TUV_t &b)
{
    return a.u == b.u && a.v == b.v;
}

// Soundness and cost of collapses (polygon_reduction_cost.cpp).
bool collapse_is_valid(const PMVertex *u, const PMVertex *v);
void ComputeEdgeCostAtVertex(PMVertex *v, bool sound_only = false);

} // namespace reduction_detail
