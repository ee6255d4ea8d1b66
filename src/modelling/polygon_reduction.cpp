// polygon_reduction.cpp: lowering an object's vertex count by edge collapse
// (progressive meshes): each vertex knows its cheapest neighbour to move
// onto, and the cheapest vertex of all is collapsed until enough are gone.
//
// Based on:
// - S. Melax, "A Simple, Fast, and Effective Polygon Reduction Algorithm",
//   Game Developer, November 1998 (the collapse cost);
// - H. Hoppe, "Progressive Meshes", SIGGRAPH 1996.
#include "modelling/polygon_reduction.h"

#include "model/hierarchy.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/page_blocks.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/triangle_records.h"
#include "model/vertex.h"
#include "modelling/modify_geometry.h"
#include "modelling/restructure.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{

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

PMTriangle *RecordStore<PMTriangle>::at(uint32_t number)
{
    return last - number;
}
uint32_t RecordStore<PMTriangle>::number(const PMTriangle *record)
{
    return (uint32_t)(last - record);
}

// The reduction in progress. One reduction runs at a time.
Store<VertexPlace> places;
// Each triangle's flags, in the order the object gives the triangles: the
// bits vorl_surface_set_flags reads (type, smooth, two-sided) fit a byte,
// an eighth of the fresh memory of a whole word with the material.
Store<uint8_t> triangle_flags;

int id_of(const PMVertex *v)
{
    return (int)RecordStore<PMVertex>::number(v);
}
VertexPlace &place_of(const PMVertex *v)
{
    return places[(size_t)id_of(v)];
}
const point3_t &position_of(const PMVertex *v)
{
    return place_of(v).position;
}

// The vertices and triangles left are counted, and those gone listed in
// the order they went. The result lists what is left as a list would have
// that had each one gone replaced by its last item: rather than keeping
// such a list, where every removal writes to the record moved (one more
// fetch from memory), the removals are replayed on plain numbers at the
// end.
int vertices_left = 0, triangles_left = 0;
Store<int> vertices_gone, triangles_gone;

// The numbers 0 to count - 1 in the order that list leaves them.
Store<int> left_in_list_order(int count, const Store<int> &gone)
{
    Store<int> order((size_t)count), place((size_t)count);
    for (int n = 0; n < count; n++)
        order[(size_t)n] = place[(size_t)n] = n;
    for (int n : gone) {
        const int last = order.back();
        order[(size_t)place[(size_t)n]] = last;
        place[(size_t)last] = place[(size_t)n];
        order.pop_back();
    }
    return order;
}

int reduce_vertices_removed = 0;
int reduce_triangles_removed = 0;
// The queue of vertices by collapse cost, ties to the vertex made first: a
// heap of eight children to a node, a third of the depth of a binary one.
// Its store starts seven unused entries ahead of the root, so that the
// children of every node fill one cache line. Keys are unique, so the
// order of taking is that of any heap.
const int kQueueArity = 8;
const size_t kQueueLead = kQueueArity - 1;
struct QueueEntry {
    float cost;
    int id;
    PMVertex *vertex() const { return RecordStore<PMVertex>::at((uint32_t)id); }
};
Store<QueueEntry> queue_store;
int queue_size = 0;
QueueEntry &queue_at(int slot)
{
    return queue_store[kQueueLead + (size_t)slot];
}
void queue_clear()
{
    queue_store.assign(kQueueLead, QueueEntry());
    queue_size = 0;
}
// Each vertex's place in the queue by id, -1 while out of it: kept apart
// from the vertices so that sifting touches only the queue and this array.
Store<int> queue_slot;

point3_t sub(point3_t a, point3_t b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
point3_t cross(point3_t a, point3_t b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(point3_t a, point3_t b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float length(point3_t a)
{
    return std::sqrt(dot(a, a));
}

point3_t triangle_normal(point3_t a, point3_t b, point3_t c)
{
    point3_t n = cross(sub(b, a), sub(c, a));
    const float l = length(n);
    if (l > 0)
        n = {n.x / l, n.y / l, n.z / l};
    return n;
}

void PMTriangle::ComputeNormal()
{
    normal =
        triangle_normal(position_of(vertex(0)), position_of(vertex(1)), position_of(vertex(2)));
}

// The vertex and the triangle's other vertices drop each other as
// neighbours where no triangle of the vertex holds both any more.
void RemoveIfNonNeighbor(PMVertex *v, PMVertex *n)
{
    if (!v->neighbor.Contains(n))
        return;
    for (PMTriangle *f : v->face)
        if (f->HasVertex(n))
            return;
    v->neighbor.Remove(n);
}

// `from` is on its way out: it leaves its neighbours' lists when it is
// discarded, which keeps their order as dropping it here would, and its
// own list of triangles is cleared then.
void PMTriangle::ReplaceVertex(PMVertex *from, PMVertex *to)
{
    for (uint32_t &n : vertex_number)
        if (n == RecordStore<PMVertex>::number(from))
            n = RecordStore<PMVertex>::number(to);
    to->face.Add(this);
    // The triangle's other two vertices were neighbours already, through
    // this triangle: only `to` and they may meet anew.
    for (int k = 0; k < 3; k++)
        if (vertex(k) != to)
            vertex(k)->neighbor.AddUnique(to);
    for (int k = 0; k < 3; k++)
        if (vertex(k) != to)
            to->neighbor.AddUnique(vertex(k));
    ComputeNormal();
}

// Fills the stores from the object. The triangles are numbered last first,
// as the mesh array of the plug-in interface lists them: the order of the
// collapses follows from the numbers. Each vertex's lists come out as if the
// triangles had been added one by one, every corner adding its triangle and
// then the triangle's other vertices: the triangles go into their corners'
// lists in the order of their numbers, then each vertex finds its
// neighbours in its own list. The places hold the vertices' positions
// already. Each vertex is given to `built` as soon as its lists are whole,
// while its records are still at hand. Results: the triangle count.
template <typename Built>
int build_working_mesh(VorlObject *object, Store<PMVertex> &vertex_store,
                       Store<PMTriangle> &triangle_store, const Built &built)
{
    const int vertex_count = (int)vertex_store.size();
    // Each vertex's count of triangles.
    Store<int> uses((size_t)vertex_count, 0);
    triangle_store.reserve((size_t)std::max(object->numsurface, 0)); // exact for triangles
    triangle_flags.reserve(triangle_store.capacity());
    visit_object_triangle_records(object, [&](const VorlMeshTriangle_t &record) {
        const int *n = record.vertex;
        if (n[0] == n[1] || n[1] == n[2] || n[0] == n[2])
            printf("triangle vertices are not unique\n");
        PMTriangle tri;
        for (int k = 0; k < 3; k++) {
            tri.vertex_number[k] = (uint32_t)n[k];
            tri.uv[k] = {record.u[k], record.v[k]};
            uses[(size_t)n[k]]++;
        }
        // The flat positions are the vertices' own.
        tri.normal = triangle_normal(places[(size_t)n[0]].position, places[(size_t)n[1]].position,
                                     places[(size_t)n[2]].position);
        tri.first_normal = tri.normal;
        tri.material = record.material;
        triangle_store.push_back(tri);
        triangle_flags.push_back((uint8_t)record.flags);
        return true;
    });
    const int triangle_count = (int)triangle_store.size();
    RecordStore<PMVertex>::start = vertex_store.data();
    RecordStore<PMTriangle>::last = triangle_store.data() + triangle_count - 1;
    // Only the lists longer than a record holds are sized ahead.
    for (int n = 0; n < vertex_count; n++)
        if (uses[(size_t)n] > PMList<PMTriangle>::kInline) {
            vertex_store[(size_t)n].face.reserve(uses[(size_t)n]);
            vertex_store[(size_t)n].neighbor.reserve(uses[(size_t)n] + 1);
        }
    for (int t = 0; t < triangle_count; t++) {
        PMTriangle *tri = RecordStore<PMTriangle>::at((uint32_t)t);
        for (int k = 0; k < 3; k++)
            tri->vertex(k)->face.Add(tri);
    }
    for (PMVertex &v : vertex_store) {
        for (const PMTriangle *tri : v.face) {
            const int i = tri->corner_of(&v);
            for (int j = 0; j < 3; j++)
                if (j != i)
                    v.neighbor.AddUnique(tri->vertex(j));
        }
        built(&v);
    }
    vertices_left = vertex_count;
    triangles_left = triangle_count;
    return triangle_count;
}

// The triangle goes with `leaving`, which drops all its triangles and
// neighbours when it is discarded: only the other two vertices may stop
// being neighbours here.
void discard_triangle(PMTriangle *t, const PMVertex *leaving)
{
    triangles_gone.push_back((int)RecordStore<PMTriangle>::number(t));
    triangles_left--;
    for (int k = 0; k < 3; k++)
        if (t->vertex(k) != leaving)
            t->vertex(k)->face.Remove(t);
    for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3;
        if (t->vertex(i) == leaving || t->vertex(j) == leaving)
            continue;
        RemoveIfNonNeighbor(t->vertex(i), t->vertex(j));
        RemoveIfNonNeighbor(t->vertex(j), t->vertex(i));
    }
}

void discard_vertex(PMVertex *v)
{
    for (PMVertex *n : v->neighbor)
        n->neighbor.Remove(v);
    v->neighbor.clear();
    v->face.clear();
    vertices_gone.push_back(id_of(v));
    vertices_left--;
}

// Asks for a record's first cache line ahead of its use: all of a
// triangle, and the place of a vertex.
template <typename T> void prefetch_record(const T *record)
{
    __builtin_prefetch(record);
}

// Asks for both lines of a vertex: its lists, and the pointer to either
// when it has grown out of the record, lie in the second.
void prefetch_vertex(const PMVertex *v)
{
    __builtin_prefetch(v);
    __builtin_prefetch(reinterpret_cast<const char *>(v) + 64);
}

// ---- the queue ----

// Each entry holds its vertex's key, so that sifting reads the queue's own
// memory rather than the vertices'.
// Both parts are worked out without a branch: which is cheaper is not to
// be foreseen.
bool cheaper(const QueueEntry &a, const QueueEntry &b)
{
    return (a.cost < b.cost) | ((a.cost == b.cost) & (a.id < b.id));
}

void place(int slot, const QueueEntry &entry)
{
    queue_at(slot) = entry;
    queue_slot[(size_t)entry.id] = slot;
}

void sift_up(int slot)
{
    const QueueEntry entry = queue_at(slot);
    while (slot > 0) {
        const int parent = (slot - 1) / kQueueArity;
        if (!cheaper(entry, queue_at(parent)))
            break;
        place(slot, queue_at(parent));
        slot = parent;
    }
    place(slot, entry);
}

void sift_down(int slot)
{
    const QueueEntry entry = queue_at(slot);
    const int n = queue_size;
    for (;;) {
        const int first = kQueueArity * slot + 1;
        if (first >= n)
            break;
        // The next level's lines are asked for while this one is compared:
        // a key that sinks goes down to the bottom more often than not.
        for (int c = first; c < std::min(first + kQueueArity, n); c++)
            if (kQueueArity * c + 1 < n)
                prefetch_record(&queue_at(kQueueArity * c + 1));
        int child = first;
        for (int other = first + 1; other < std::min(first + kQueueArity, n); other++)
            if (cheaper(queue_at(other), queue_at(child)))
                child = other;
        if (!cheaper(queue_at(child), entry))
            break;
        place(slot, queue_at(child));
        slot = child;
    }
    place(slot, entry);
}

void queue_update(PMVertex *v)
{
    const QueueEntry entry = {v->cost, id_of(v)};
    int &slot = queue_slot[(size_t)id_of(v)];
    if (slot < 0) {
        queue_store.push_back(entry);
        slot = queue_size++;
        sift_up(slot);
        return;
    }
    // An unchanged key stays where it is. A key was below its children and
    // above its parent: a cheaper one can only rise, a dearer one only sink.
    const QueueEntry old = queue_at(slot);
    if (old.cost == v->cost)
        return;
    queue_at(slot) = entry;
    if (cheaper(entry, old))
        sift_up(slot);
    else
        sift_down(slot);
}

// Adds the vertex at the queue's end, out of order until queue_order.
void queue_append(const PMVertex *v)
{
    queue_slot[(size_t)id_of(v)] = queue_size++;
    queue_store.push_back({v->cost, id_of(v)});
}

// Orders the whole queue bottom up, each node sunk below its parent after
// its children: linear in the entries, where adding them one by one is not.
void queue_order()
{
    for (int slot = (queue_size - 2) / kQueueArity; slot >= 0 && queue_size > 1; slot--)
        sift_down(slot);
}

// Asks for what a change of the vertex's key reads first, while the key is
// worked out: its entry, and the entries of its parent and its children,
// one of which it rises or sinks to.
void prefetch_queue_place(const PMVertex *v)
{
    const int slot = queue_slot[(size_t)id_of(v)];
    if (slot < 0)
        return;
    prefetch_record(&queue_at(slot));
    if (slot > 0)
        prefetch_record(&queue_at((slot - 1) / kQueueArity));
    if (const int first = kQueueArity * slot + 1; first < queue_size)
        prefetch_record(&queue_at(first));
}

void queue_remove(PMVertex *v)
{
    const int slot = queue_slot[(size_t)id_of(v)];
    if (slot < 0)
        return;
    queue_slot[(size_t)id_of(v)] = -1;
    const QueueEntry gone = queue_at(slot), last = queue_store.back();
    queue_store.pop_back();
    queue_size--;
    if (last.id == id_of(v))
        return;
    // The last entry takes the place, rising or sinking as a changed key.
    place(slot, last);
    if (cheaper(last, gone))
        sift_up(slot);
    else
        sift_down(slot);
}

// ---- costs ----

// Whether moving u onto v keeps the surface sound. The links of u and v
// may share only what the link of their edge holds: the vertices facing
// the edge, and no edge between those (else the surface would be pinched,
// or a tetrahedron flattened into two triangles back to back). And no
// remaining triangle of u turns by 75 degrees or more, from where it is now
// or from where it started.
const float kLeastTurnCosine = 0.25f; // cos 75.5 degrees

// Whether a and b share a triangle: a vertex's neighbours are exactly the
// vertices it shares a triangle with. Looked up in the shorter list (a pole
// of a UV sphere has hundreds), which lies in the vertex's own record where
// its triangles would each be another fetch.
bool are_neighbours(const PMVertex *a, const PMVertex *b)
{
    if (a->neighbor.num() > b->neighbor.num())
        std::swap(a, b);
    return a->neighbor.Contains(b);
}

bool collapse_is_valid(const PMVertex *u, const PMVertex *v)
{
    // Everything the tests below may read, asked for at once: the
    // triangles, the positions around u and the lists of v.
    for (const PMTriangle *f : u->face)
        prefetch_record(f);
    for (const PMVertex *n : u->neighbor)
        prefetch_record(&place_of(n));
    prefetch_vertex(v);
    // The vertices facing the edge: two on a closed surface, one on a
    // border; a non-manifold edge may have more.
    PMVertex *facing[8];
    int facing_count = 0;
    for (PMTriangle *f : u->face)
        if (f->HasVertex(v))
            for (int k = 0; k < 3; k++)
                if (PMVertex *w = f->vertex(k); w != u && w != v) {
                    if (facing_count == 8)
                        return false;
                    facing[facing_count++] = w;
                    prefetch_vertex(w);
                }
    // The common neighbours: those of u also in the list of v (a vertex
    // shares a triangle with exactly its neighbours), found in the two
    // lists alone without visiting the vertices.
    int common = 0;
    for (PMVertex *n : u->neighbor)
        if (n != v && v->neighbor.Contains(n)) {
            if (std::find(facing, facing + facing_count, n) == facing + facing_count)
                return false;
            common++;
        }
    if (common != facing_count)
        return false;
    if (facing_count == 2 && are_neighbours(facing[0], facing[1]))
        return false;
    for (PMTriangle *f : u->face) {
        if (f->HasVertex(v))
            continue;
        point3_t p[3];
        for (int k = 0; k < 3; k++)
            p[k] = f->vertex(k) == u ? position_of(v) : position_of(f->vertex(k));
        // A bound a little below 90 degrees: a triangle turned by almost a
        // right angle stands on edge, a fold of the surface.
        const point3_t n = triangle_normal(p[0], p[1], p[2]);
        if (dot(n, f->normal) < kLeastTurnCosine || dot(n, f->first_normal) < kLeastTurnCosine)
            return false;
    }
    return true;
}

bool same_uv(const TUV_t &a, const TUV_t &b)
{
    return a.u == b.u && a.v == b.v;
}

// What costing a vertex u learns once for all its neighbours, in storage
// kept between calls: this runs for every vertex whose surroundings change.
struct Ring {
    // The triangles on the edge to neighbour i (two on a closed surface),
    // as positions in u's face list, in that list's order: sides[first[i]]
    // up to sides[first[i + 1]].
    std::vector<int> first, sides;
    // (1.002 - n_a . n_b) / 2 for triangles a and b of u, row by row; each
    // row is `stride` long, a whole number of kLanes, the columns past the
    // last triangle 0, which no maximum of curvatures takes.
    std::vector<float> bend;
    int stride = 0;
    std::vector<TUV_t> uv; // each triangle's texture coordinates at u
    bool border = false;   // a neighbour is in one triangle only
    bool one_uv = true;    // every triangle has the same coordinates at u
};
Ring ring;
// Rows of bends are read and written four at a time, as vectors (GCC's
// and Clang's vector types): each lane's arithmetic is the same single
// float operation as one at a time, so the values are too.
const int kLanes = 4;
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float))));
typedef int LaneNumbers __attribute__((vector_size(kLanes * sizeof(int))));
Lanes lanes_at(const float *at)
{
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}
Lanes lanes_of(float value)
{
    return Lanes{value, value, value, value};
}
// std::max and std::min lane by lane.
Lanes lanes_max(Lanes a, Lanes b)
{
    return a < b ? b : a;
}
Lanes lanes_min(Lanes a, Lanes b)
{
    return b < a ? b : a;
}

// Sizes a scratch array (kept between calls) and gives its storage.
template <typename T> T *scratch(std::vector<T> &array, int size)
{
    if (array.size() < (size_t)size)
        array.resize((size_t)size);
    return array.data();
}

void gather_ring(const PMVertex *u)
{
    const int faces = u->face.num(), neighbours = u->neighbor.num();
    // A triangle's vertex that is not a listed neighbour is no edge of u.
    const uint32_t *listed = u->neighbor.numbers();
    const uint32_t *around = u->face.numbers();
    auto triangle = [&](int a) { return RecordStore<PMTriangle>::at(around[a]); };
    // The records are fetched all at once rather than one after another as
    // the loops come to them.
    for (int a = 0; a < faces; a++)
        prefetch_record(triangle(a));
    for (int i = 0; i < neighbours; i++)
        prefetch_record(&places[listed[i]]);
    // Each neighbour is marked with its place, beside its position, which
    // the costs read anyway; backwards, so that a vertex listed twice keeps
    // its first place. Its count of triangles starts at 0 in the same pass.
    // The corners that are no edge of u are counted and placed too, past
    // the neighbours' own, rather than told apart by a branch that would
    // be mistaken at every third corner or so.
    const int none = neighbours;
    int *first = scratch(ring.first, neighbours + 2);
    first[0] = 0;
    first[none + 1] = 0;
    for (int i = neighbours - 1; i >= 0; i--) {
        places[listed[i]].ring_slot = i;
        first[i + 1] = 0;
    }
    // u itself is in every triangle and no neighbour of its own.
    const uint32_t itself = RecordStore<PMVertex>::number(u);
    auto slot_of = [&](uint32_t w) {
        const int mark = places[w].ring_slot;
        const bool in_list = (unsigned)mark < (unsigned)neighbours;
        const int slot = in_list ? mark : 0;
        return in_list & (listed[slot] == w) & (w != itself) ? slot : none;
    };
    // Each corner's place in the neighbour list, `none` for none.
    static std::vector<int> corner_slots;
    int *corner_slot = scratch(corner_slots, faces * 3);
    for (int a = 0; a < faces; a++)
        for (int k = 0; k < 3; k++) {
            const int slot = slot_of(triangle(a)->vertex_number[k]);
            corner_slot[3 * a + k] = slot;
            first[slot + 1]++;
        }
    ring.border = false;
    for (int i = 0; i < neighbours; i++) {
        ring.border = ring.border || first[i + 1] == 1;
        first[i + 1] += first[i];
    }
    int *sides = scratch(ring.sides, faces * 3);
    static std::vector<int> nexts;
    int *next = scratch(nexts, neighbours + 1);
    std::copy(first, first + neighbours + 1, next);
    for (int a = 0; a < faces; a++)
        for (int k = 0; k < 3; k++)
            sides[next[corner_slot[3 * a + k]]++] = a;

    TUV_t *uv = scratch(ring.uv, faces);
    ring.one_uv = true;
    for (int a = 0; a < faces; a++) {
        uv[a] = triangle(a)->uv_at(u);
        ring.one_uv = ring.one_uv && same_uv(uv[a], uv[0]);
    }
    if (ring.border)
        return;
    // The normals copied out by coordinate, so that a row of bends is one
    // run of the same arithmetic; the products commute exactly, so every
    // row is written whole rather than mirrored.
    const int stride = (faces + kLanes - 1) / kLanes * kLanes;
    ring.stride = stride;
    static std::vector<float> coordinates;
    float *x = scratch(coordinates, 3 * stride), *y = x + stride, *z = y + stride;
    for (int a = 0; a < faces; a++) {
        x[a] = triangle(a)->normal.x;
        y[a] = triangle(a)->normal.y;
        z[a] = triangle(a)->normal.z;
    }
    float *bend = scratch(ring.bend, faces * stride);
    for (int a = 0; a < faces; a++) {
        float *row = bend + a * stride;
        const Lanes xa = lanes_of(x[a]), ya = lanes_of(y[a]), za = lanes_of(z[a]);
        for (int b = 0; b < stride; b += kLanes) {
            const Lanes products =
                xa * lanes_at(x + b) + ya * lanes_at(y + b) + za * lanes_at(z + b);
            Lanes bends = (lanes_of(1.002f) - products) / lanes_of(2.0f);
            const LaneNumbers column = LaneNumbers{0, 1, 2, 3} + b;
            bends = column < faces ? bends : lanes_of(0.0f);
            std::memcpy(row + b, &bends, sizeof bends);
        }
    }
}

// The greatest of the lanes' values.
float greatest(Lanes lanes)
{
    float most = lanes[0];
    for (int k = 1; k < kLanes; k++)
        most = std::max(most, lanes[k]);
    return most;
}

// The cost of moving u onto its neighbour i, from the ring of u.
float ComputeEdgeCollapseCost(const PMVertex *u, int i)
{
    const float distance = length(sub(position_of(u->neighbor[i]), position_of(u)));
    if (ring.border)
        return 9999.9f * distance;
    const int *sides = ring.sides.data() + ring.first[(size_t)i];
    const int side_count = ring.first[(size_t)i + 1] - ring.first[(size_t)i];
    const int faces = u->face.num();

    // With one texture coordinate pair at u every triangle matches a side.
    bool seam = side_count == 0;
    for (int a = 0; a < faces; a++) {
        if (seam || ring.one_uv)
            break;
        bool matched = false;
        for (int k = 0; k < side_count; k++)
            matched = matched || same_uv(ring.uv[(size_t)a], ring.uv[(size_t)sides[k]]);
        seam = !matched;
    }
    if (seam)
        return distance;
    // The bends are symmetric: a side's column is read as its row, whose
    // values lie side by side. Each lane keeps the greatest of its columns;
    // maxima and minima are exact, so the order of taking them is free.
    const float *bend = ring.bend.data();
    const size_t stride = (size_t)ring.stride;
    Lanes curvature = lanes_of(0.001f);
    if (side_count == 2) {
        const float *first = bend + (size_t)sides[0] * stride;
        const float *second = bend + (size_t)sides[1] * stride;
        for (size_t a = 0; a < stride; a += kLanes)
            curvature =
                lanes_max(curvature, lanes_min(lanes_min(lanes_of(1.0f), lanes_at(first + a)),
                                               lanes_at(second + a)));
        return greatest(curvature) * distance;
    }
    for (size_t a = 0; a < stride; a += kLanes) {
        Lanes least = lanes_of(1.0f);
        for (int s = 0; s < side_count; s++)
            least = lanes_min(least, lanes_at(bend + (size_t)sides[s] * stride + a));
        curvature = lanes_max(curvature, least);
    }
    return greatest(curvature) * distance;
}

// The vertex's cheapest collapse (ties to the earlier neighbour), or with
// sound_only its cheapest sound one. Soundness costs more than the cost
// itself, so the neighbours are costed first and tested in cost order
// until one is sound. Without sound_only the cost is a lower bound of the
// sound one: the queue tests the target when the vertex comes to its
// front, and costs it again with sound_only when the target fails, which
// gives the order of testing every time at a fraction of the tests.
void ComputeEdgeCostAtVertex(PMVertex *v, bool sound_only = false)
{
    if (v->neighbor.num() == 0) {
        v->collapse = nullptr;
        v->cost = -0.01f;
        return;
    }
    // A vertex none of whose collapses is sound waits at the end.
    v->cost = INFINITY;
    v->collapse = nullptr;
    gather_ring(v);
    if (!sound_only) {
        // Chosen without a branch: which neighbour is cheapest is not to
        // be foreseen.
        int cheapest = 0;
        float least = ComputeEdgeCollapseCost(v, 0);
        for (int i = 1; i < v->neighbor.num(); i++) {
            const float cost = ComputeEdgeCollapseCost(v, i);
            const bool cheaper = cost < least;
            cheapest = cheaper ? i : cheapest;
            least = cheaper ? cost : least;
        }
        v->collapse = v->neighbor[cheapest];
        v->cost = least;
        return;
    }
    static std::vector<std::pair<float, int>> costed;
    costed.clear();
    for (int i = 0; i < v->neighbor.num(); i++)
        costed.push_back({ComputeEdgeCollapseCost(v, i), i});
    std::sort(costed.begin(), costed.end());
    for (const auto &candidate : costed) {
        PMVertex *n = v->neighbor[candidate.second];
        if (collapse_is_valid(v, n)) {
            v->collapse = n;
            v->cost = candidate.first;
            return;
        }
    }
}

// Above this many neighbours a vertex's cost (quadratic in them) is not
// recomputed at each change around it, only when it comes up for collapse:
// a UV sphere's pole would otherwise be recomputed for every vertex of its
// ring, at the cost of a million products each time.
const int kEagerNeighbours = 24;

// Stale vertices that had no sound collapse: they wait at the queue's end,
// behind vertices that may also have none, so they are looked at again
// before the reduction gives up.
std::vector<PMVertex *> stale_unsound;

// After a collapse of gone next to v.
void recompute_after_change(PMVertex *v, const PMVertex *gone)
{
    if (v->neighbor.num() > kEagerNeighbours && v->collapse != gone) {
        if (!v->collapse && !v->stale)
            stale_unsound.push_back(v);
        v->stale = true;
        return;
    }
    v->stale = false;
    prefetch_queue_place(v);
    ComputeEdgeCostAtVertex(v);
    queue_update(v);
}

// Recomputes the stale vertices that had no sound collapse. Results:
// whether any was left to recompute.
bool recompute_stale_unsound()
{
    bool any = false;
    for (PMVertex *v : stale_unsound)
        if (v->stale && queue_slot[(size_t)id_of(v)] >= 0) {
            v->stale = false;
            ComputeEdgeCostAtVertex(v);
            queue_update(v);
            any = true;
        }
    stale_unsound.clear();
    return any;
}

void Collapse(PMVertex *u, PMVertex *v)
{
    queue_remove(u);
    if (!v) {
        discard_vertex(u);
        return;
    }
    // Scratch kept between collapses.
    static std::vector<PMVertex *> old_neighbours;
    static std::vector<PMTriangle *> sides;
    old_neighbours.clear();
    for (PMVertex *n : u->neighbor)
        old_neighbours.push_back(n);
    // Everything the costing of the neighbours reads is asked for at once,
    // rather than ring after ring as each is costed, and before the
    // collapse, which reads some of it and takes the time to fetch the
    // rest: their rings change by the triangles around u alone.
    for (const PMVertex *n : old_neighbours)
        if (n->neighbor.num() <= kEagerNeighbours) {
            for (const PMTriangle *f : n->face)
                prefetch_record(f);
            for (const PMVertex *w : n->neighbor)
                prefetch_record(&place_of(w));
            prefetch_record(&queue_slot[(size_t)id_of(n)]);
        }
    sides.clear();
    for (PMTriangle *f : u->face)
        if (f->HasVertex(v))
            sides.push_back(f);
    // Where the surface was continuous in texture space across the edge,
    // it stays so: u's corners take the coordinates the side had at v.
    for (PMTriangle *f : u->face) {
        if (f->HasVertex(v))
            continue;
        for (PMTriangle *s : sides)
            if (same_uv(f->uv_at(u), s->uv_at(u))) {
                f->uv_at(u) = s->uv_at(v);
                break;
            }
    }
    for (int i = u->face.num() - 1; i >= 0; i--)
        if (u->face[i]->HasVertex(v))
            discard_triangle(u->face[i], u);
    for (int i = u->face.num() - 1; i >= 0; i--)
        if (!u->face[i]->HasVertex(v))
            u->face[i]->ReplaceVertex(u, v);
    discard_vertex(u);
    for (PMVertex *n : old_neighbours)
        recompute_after_change(n, u);
}

// Copies of the object's lines, polylines and surfaces of fewer than three
// corners, over their own copies of the vertices they use: the mesh leaves
// them out.
void copy_non_polygons(VorlObject *from, VorlObject *to)
{
    std::vector<Surface *> kept;
    for (listitem *link = from->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        if (surface->type != SURFACE_POLYGON || surface->corner_count < 3)
            kept.push_back(surface);
    }
    if (kept.empty())
        return;
    // Each vertex's index word holds its copy while the copies are made.
    for (Surface *surface : kept)
        for (listitem *c = surface->corners; c; c = c->next)
            ((svertex_t *)c->data)->vertex->index_ptr = nullptr;
    for (Surface *surface : kept) {
        Surface *copy = new_surface();
        surface_copy_properties(surface, copy);
        listitem *tail = nullptr;
        for (listitem *c = surface->corners; c; c = c->next) {
            svertex_t *corner = (svertex_t *)c->data;
            Vertex *vertex = corner->vertex;
            if (!vertex->index_ptr) {
                Vertex *made_vertex = vertex_clone(vertex);
                object_add_vertex_head(to, made_vertex);
                vertex->index_ptr = made_vertex;
            }
            tail = surface_add_vertex_fast(copy, (Vertex *)vertex->index_ptr, corner->u, corner->v,
                                           tail);
        }
        object_add_surface_head(to, copy);
    }
}

// The object's triangles reduced to percent of its vertices, as a new
// object; the reduction's lists are left empty.
VorlObject *reduce_mesh(VorlObject *object, int percent)
{
    places.reserve((size_t)std::max(object->numvert, 0));
    for (listitem *link = object->vertexlist; link; link = link->next)
        places.push_back({((Vertex *)link->data)->position});
    const int vertex_count = (int)places.size();
    Store<PMVertex> vertex_store((size_t)vertex_count);
    Store<PMTriangle> triangle_store;
    vertices_gone.clear();
    triangles_gone.clear();
    queue_clear();
    stale_unsound.clear();
    queue_store.reserve(kQueueLead + (size_t)vertex_count);
    queue_slot.assign((size_t)vertex_count, -1);
    // Each vertex is costed as it is built, and the queue is ordered once
    // all are in.
    const int triangle_count =
        build_working_mesh(object, vertex_store, triangle_store, [](PMVertex *v) {
            ComputeEdgeCostAtVertex(v);
            queue_append(v);
        });
    queue_order();

    const long long target = (long long)percent * vertex_count / 100;
    display_message("Reducing '%s' v:%d, tri:%d, target v:%d", object->name ? object->name : "",
                    vertex_count, triangle_count, (int)target);
    if (target <= 0) {
        // Every vertex goes, and with them every triangle.
        vertices_left = triangles_left = 0;
    }
    while (vertices_left > target && queue_size > 0) {
        PMVertex *u = queue_at(0).vertex();
        if (u->neighbor.num() > 0 && !u->collapse && !u->stale) {
            if (recompute_stale_unsound())
                continue;
            break; // no sound collapse is left
        }
        const bool was_stale = u->stale;
        // Most tests pass, and the collapse then writes to every
        // neighbour: their records are asked for while the test runs.
        if (!was_stale && u->collapse)
            for (const PMVertex *n : u->neighbor)
                prefetch_vertex(n);
        if (was_stale || (u->collapse && !collapse_is_valid(u, u->collapse))) {
            u->stale = false;
            // A cost left stale, or a target that is not sound (or no
            // longer: collapses around it change what is).
            ComputeEdgeCostAtVertex(u, !was_stale);
            queue_update(u);
            continue;
        }
        // The next front is most likely one of this one's children:
        // their records are asked for while the collapse runs.
        for (int slot = 1; slot <= kQueueArity && slot < queue_size; slot++)
            prefetch_vertex(queue_at(slot).vertex());
        Collapse(u, u->collapse);
    }
    reduce_vertices_removed += vertex_count - vertices_left;
    reduce_triangles_removed += triangle_count - triangles_left;

    VorlObject *result = vorl_new_object();
    std::vector<Vertex *> made((size_t)vertex_count, nullptr);
    if (vertices_left > 0)
        for (int n : left_in_list_order(vertex_count, vertices_gone))
            made[(size_t)n] = object_add_new_vertex_head(result, &places[(size_t)n].position);
    if (triangles_left > 0)
        for (int n : left_in_list_order(triangle_count, triangles_gone)) {
            const PMTriangle &t = *RecordStore<PMTriangle>::at((uint32_t)n);
            const uint32_t *corner = t.vertex_number;
            Surface *surface = vorl_object_add_triangle_uv(
                result, made[corner[0]], made[corner[1]], made[corner[2]], t.uv[0].u, t.uv[0].v,
                t.uv[1].u, t.uv[1].v, t.uv[2].u, t.uv[2].v);
            vorl_surface_set_flags(surface, triangle_flags[(size_t)(triangle_count - 1 - n)]);
            surface_set_col(surface, t.material);
        }
    queue_clear();
    stale_unsound.clear();
    Store<VertexPlace>().swap(places);
    Store<uint8_t>().swap(triangle_flags);
    Store<int>().swap(vertices_gone);
    Store<int>().swap(triangles_gone);
    copy_non_polygons(object, result);
    object_copy_data(object, result);
    vorl_object_refresh(result);
    return result;
}

// The objects of the trees, in preorder, that have triangles to reduce.
std::vector<VorlObject *> objects_with_triangles(listitem *roots)
{
    std::vector<VorlObject *> found;
    for (listitem *link = roots; link; link = link->next)
        for (VorlObject *each : object_tree_preorder((VorlObject *)link->data))
            if (object_has_triangle_records(each))
                found.push_back(each);
    return found;
}

// Reduces each object of the list. Results: the objects changed in place
// (keep 0) or the new reduced objects (keep 1). In place, a record given
// keeps the geometry each object had.
listitem *reduce_objects(const std::vector<VorlObject *> &objects, int percent, int keep,
                         UndoableReplaceGeometry *record = nullptr)
{
    listitem *made = nullptr, *tail = nullptr;
    for (VorlObject *object : objects) {
        VorlObject *result = reduce_mesh(object, percent);
        if (!keep && record) {
            record->replace(object, result);
            result = object;
        } else if (!keep) {
            vorl_object_replace_geometry(object, result);
            object_free(result);
            vorl_object_refresh(object);
            result = object;
        }
        tail = list_add_item_fast(&made, tail, result);
    }
    return made;
}

} // namespace

listitem *vorl_object_reduce(VorlObject *object, int percent, int keep)
{
    listitem root = {object, nullptr};
    return reduce_objects(objects_with_triangles(&root), percent, keep);
}

int selected_objects_reduce(int percent)
{
    reduce_vertices_removed = 0;
    reduce_triangles_removed = 0;
    listitem *selected = vorl_selection_get_objects();
    listitem *roots = objectlist_without_listed_descendants(selected);
    list_free(&selected);
    if (!roots) {
        display_message("Reduce: select some objects to reduce");
        return 0;
    }
    display_message("reduce...");
    const int keep = prefs.reduce_keep_original != 0;
    const std::vector<VorlObject *> objects = objects_with_triangles(roots);
    list_free(&roots);
    listitem *gathered = nullptr;
    bool reduced = false;
    // A step for nothing would end every older one.
    if (!objects.empty() && keep) {
        gathered = reduce_objects(objects, percent, keep);
        reduced = true;
    } else if (!objects.empty()) {
        add_undoable("reduce", new UndoableReplaceGeometry([&](UndoableReplaceGeometry &record) {
                         gathered = reduce_objects(objects, percent, keep, &record);
                         reduced = true;
                     }));
    }
    if (!reduced) {
        display_message("vertices removed %d, triangles removed: %d", 0, 0);
        return 0;
    }
    if (keep) {
        // Refused (an undo is running): the copies are nobody's.
        if (!add_undoable_world_add_objectlist("reduce", gathered))
            objectlist_free(&gathered);
    } else {
        clear_selection();
        vorl_selection_select_objectlist(gathered);
    }
    list_free(&gathered);
    selected_objects_refresh();
    display_status();
    redraw_all();
    display_message("vertices removed %d, triangles removed: %d", reduce_vertices_removed,
                    reduce_triangles_removed);
    return 1;
}
