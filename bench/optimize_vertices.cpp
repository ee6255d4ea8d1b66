// optimize_vertices.cpp: time of merging duplicate vertices (object_optimize,
// through the exact-position hash) against a sort-based reference that does
// the same work: sort the positions, merge each run of equal ones onto the
// first in list order, point the corners at it and drop the rest.
//
// Run on a Release build: bench_optimize_vertices. The argument is the
// object's vertex count: half of it distinct grid points, each of them in
// the list twice (the copies after the originals, in shuffled order), and a
// quad per grid cell with two corners on copies. Building the object is
// untimed; the object is freed after each iteration, untimed.
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/mesh_cleanup.h"
#include "support/core.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

namespace {

VorlObject *doubled_grid(int vertex_count)
{
    const int side = std::max(1, (int)std::sqrt((double)vertex_count / 2) - 1);
    const int across = side + 1;
    const size_t points = (size_t)across * across;
    VorlObject *object = vorl_new_object();
    object_set_name(object, "doubled");
    std::vector<Vertex *> originals(points), copies(points);
    for (int r = 0; r <= side; r++)
        for (int c = 0; c <= side; c++) {
            const size_t i = (size_t)r * across + c;
            originals[i] = new_vertex_set(c * 0.01f, r * 0.01f, 0);
            copies[i] = new_vertex_set(c * 0.01f, r * 0.01f, 0);
        }
    std::vector<Vertex *> shuffled = copies;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(12345));
    listitem *tail = nullptr;
    for (Vertex *v : originals)
        tail = vorl_object_add_vertex_fast(object, v, tail);
    for (Vertex *v : shuffled)
        tail = vorl_object_add_vertex_fast(object, v, tail);
    auto at = [&](std::vector<Vertex *> &from, int c, int r) {
        return from[(size_t)r * across + c];
    };
    tail = nullptr;
    for (int r = 0; r < side; r++)
        for (int c = 0; c < side; c++) {
            Surface *quad = new_surface();
            surface_add_quad_refs(quad, at(originals, c, r), at(copies, c + 1, r),
                                  at(originals, c + 1, r + 1), at(copies, c, r + 1));
            tail = object_add_surface_fast(object, quad, tail);
        }
    return object;
}

uint32_t bits_of(float f)
{
    if (f == 0.0f)
        f = 0.0f; // -0 and +0 alike
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The reference: sort (position, list position), merge equal runs onto the
// first, then the same corner and list work as object_optimize.
int sort_merge(VorlObject *object)
{
    struct Item {
        uint32_t x, y, z;
        size_t order;
        Vertex *vertex;
    };
    std::vector<Item> items;
    items.reserve((size_t)object->numvert);
    size_t order = 0;
    for (listitem *link = object->vertexlist; link; link = link->next, order++) {
        auto *v = static_cast<Vertex *>(link->data);
        v->index_ptr = nullptr;
        items.push_back({bits_of(v->position.x), bits_of(v->position.y),
                         bits_of(v->position.z), order, v});
    }
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return std::tie(a.x, a.y, a.z, a.order) < std::tie(b.x, b.y, b.z, b.order);
    });
    int merged = 0;
    for (size_t i = 1; i < items.size(); i++) {
        const Item &a = items[i - 1], &b = items[i];
        if (a.x == b.x && a.y == b.y && a.z == b.z) {
            Vertex *first = a.vertex->index_ptr ? static_cast<Vertex *>(a.vertex->index_ptr)
                                                : a.vertex;
            b.vertex->index_ptr = first;
            merged++;
        }
    }
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *s = static_cast<Surface *>(link->data);
        for (listitem *c = s->corners; c; c = c->next) {
            auto *corner = static_cast<svertex_t *>(c->data);
            if (corner->vertex->index_ptr)
                corner->vertex = static_cast<Vertex *>(corner->vertex->index_ptr);
        }
    }
    listitem *gone = nullptr;
    for (const Item &item : items)
        if (item.vertex->index_ptr)
            list_add_item_head(&gone, item.vertex);
    vorl_object_remove_vertexlist(object, gone);
    for (listitem *link = gone; link; link = link->next)
        vertex_free(static_cast<Vertex *>(link->data));
    list_free(&gone);
    object_optimize_surface_vertices(object);
    return merged;
}

template <int (*Merge)(VorlObject *)> void BM_Merge(benchmark::State &state)
{
    start_bench_core();
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VorlObject *object = doubled_grid((int)state.range(0));
        state.ResumeTiming();
        removed = Merge(object);
        state.PauseTiming();
        object_free(object);
        state.ResumeTiming();
    }
    state.counters["removed"] = removed;
}

int hashed(VorlObject *object)
{
    return object_optimize(object);
}

BENCHMARK_TEMPLATE(BM_Merge, hashed)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Merge, sort_merge)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
