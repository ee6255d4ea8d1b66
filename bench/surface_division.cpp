// surface_division.cpp: time of dividing every quad of a large grid into four
// quads around its centre, of undoing that, and the memory its undo record
// keeps.
//
// Run on a Release build: bench_surface_division. Each benchmark times one
// step on a fresh grid selected whole in surface mode; building and
// selecting it are untimed. The counters: record_MiB, what the pushed
// record keeps, counted from its contents; rss_MiB, the growth of the
// resident size over one push (new geometry and record together; slots
// freed by earlier grids are reused, so it is a lower bound).
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/divide.h"
#include "modelling/modify_geometry.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/core.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A grid of at least `quads` quads in the XY plane over shared vertices.
VorlObject *quad_grid(int quads)
{
    const int side = (int)std::ceil(std::sqrt((double)quads));
    VorlObject *object = vorl_new_object();
    object_set_name(object, "quads");
    std::vector<Vertex *> vertices;
    listitem *tail = nullptr;
    for (int r = 0; r <= side; r++)
        for (int c = 0; c <= side; c++) {
            vertices.push_back(new_vertex_set(c * 0.01f, r * 0.01f, 0));
            tail = vorl_object_add_vertex_fast(object, vertices.back(), tail);
        }
    auto at = [&](int c, int r) { return vertices[(size_t)r * (side + 1) + c]; };
    tail = nullptr;
    for (int r = 0; r < side; r++)
        for (int c = 0; c < side; c++) {
            Surface *quad = new_surface();
            surface_add_quad_refs(quad, at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1));
            tail = object_add_surface_fast(object, quad, tail);
        }
    return object;
}

VorlObject *grid_selected(int quads)
{
    return alone_and_selected(quad_grid(quads));
}

double resident_bytes()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return (double)resident * 4096;
}

// What the record of dividing every surface of the grid keeps, by count:
// a backup (pair, link and the original corners with their links) of every
// surface, the replaced surfaces with their divided corner lists, a link
// for every added vertex and surface, and the selection snapshot's links.
// The records come from slabs that keep freed slots, so the heap does not
// show this by itself.
double record_bytes(int surfaces_before, int vertices_added, int surfaces_added)
{
    const double link = sizeof(listitem);
    const double corner = sizeof(svertex_t) + link;
    const double backups = surfaces_before * (sizeof(svlist_backup_t) + link + 4 * corner);
    const double replaced = surfaces_before * (sizeof(Surface) + link + 8 * corner);
    const double added = (vertices_added + surfaces_added) * link;
    const double snapshot = surfaces_before * link;
    return backups + replaced + added + snapshot;
}

void BM_DivideAllQuads(benchmark::State &state)
{
    start_bench_core();
    prefs.undo_levels2 = 50;
    VorlObject *grid = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        grid = grid_selected((int)state.range(0));
        state.ResumeTiming();
        selected_subdivide_surfaces();
    }
    state.counters["surfaces_after"] = grid ? grid->numsurface : 0;
    // Once more on a fresh grid, for the memory.
    grid = grid_selected((int)state.range(0));
    const int vertices = grid->numvert, surfaces = grid->numsurface;
    const double resident = resident_bytes();
    selected_subdivide_surfaces();
    state.counters["rss_MiB"] = (resident_bytes() - resident) / (1 << 20);
    state.counters["record_MiB"] =
        record_bytes(surfaces, grid->numvert - vertices, grid->numsurface) / (1 << 20);
    clear_all_undos();
    clear_selection();
}

void BM_UndoDivideAllQuads(benchmark::State &state)
{
    start_bench_core();
    prefs.undo_levels2 = 50;
    for (auto _ : state) {
        state.PauseTiming();
        grid_selected((int)state.range(0));
        selected_subdivide_surfaces();
        state.ResumeTiming();
        UNDO();
    }
    clear_all_undos();
    clear_all_redos();
    clear_selection();
}

// Linear: ten times the quads take about ten times as long.
BENCHMARK(BM_DivideAllQuads)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDivideAllQuads)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
