// geometry_edits.cpp: time of building primitives, cloning and editing huge objects.
//
// Run on a Release build: bench_geometry_edits [--benchmark_filter=...].
// The sphere of N segments makes about N^2 vertices and surfaces, the disk n
// triangles, the file reads put 100 to 10,000 spheres (or boxes, or disks)
// into one object, the grid clone copies a million quads (alone, and as the
// clone command with its undo), and the polygon cases scale, clone,
// triangulate, map and divide one polygon of up to 65,535 corners.
#include "model/bounds.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "model/surface.h"
#include "model/texture_mapping.h"
#include "model/triangulate.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/mesh_cleanup.h"
#include "shell/scene_commands.h"
#include "shell/scene_edit.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"
#include "support/core.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr int kPolygonCorners = 65535;

// One polygon of `corners` corners around a circle, its vertices and
// corners in the same order (built from the end with prepends): convex, or
// a star whose corners alternate between radius 1 and inner_radius.
VorlObject *big_polygon(int corners, double inner_radius = 1)
{
    VorlObject *object = vorl_new_object();
    Surface *surface = new_surface();
    for (int i = corners - 1; i >= 0; i--) {
        double angle = 2 * M_PI * i / corners;
        double radius = i % 2 ? inner_radius : 1;
        Vertex *vertex =
            new_vertex_set((float)(radius * cos(angle)), (float)(radius * sin(angle)), 0);
        object_add_vertex_head(object, vertex);
        surface_add_vertex_head(surface, vertex, 0, 0);
    }
    object_add_surface_head(object, surface);
    object_calc_normals_force(object);
    return object;
}

// The object alone in the world, selected in object mode.
void select_alone(VorlObject *object)
{
    clear_all_undos();
    clear_selection();
    object_add_child(world, object);
    selectmode = kSelectObject;
    vorl_select_object(object);
    find_bounding_box();
}

// Times build on a new object each iteration; the object is freed untimed.
template <class Build> void time_builder(benchmark::State &state, Build build)
{
    start_bench_core();
    for (auto _ : state) {
        VorlObject *object = vorl_new_object();
        build(object);
        state.PauseTiming();
        state.counters["surfaces"] = object->numsurface;
        object_free(object);
        state.ResumeTiming();
    }
}

void BM_SphereView(benchmark::State &state)
{
    prefs.num_surface_div = (int)state.range(0);
    time_builder(state, [](VorlObject *object) { object_add_sphere_view(object, 1.0f); });
}

// A native file of one object built from `count` lines of one shape, read
// back: every shape goes into the same object.
void read_shape_lines(benchmark::State &state, const char *line)
{
    start_bench_core();
    prefs.num_surface_div = 16;
    prefs.disk_segments = 16;
    std::string path = "/tmp/vorl_bench_shapes_" + std::to_string(getpid()) + ".vorl";
    FILE *file = fopen(path.c_str(), "w");
    if (!file) {
        state.SkipWithError("cannot write the file");
        return;
    }
    fprintf(file, "Vorlb\nOBJECT world\nkids 1\nOBJECT poly\nname \"shapes\"\n");
    for (int i = 0; i < state.range(0); i++)
        fprintf(file, "%s\n", line);
    fprintf(file, "kids 0\nkids 0\n");
    fclose(file);
    for (auto _ : state) {
        VorlObject *read = readfile_vorl2(path.c_str());
        state.PauseTiming();
        if (!read)
            state.SkipWithError("read failed");
        else
            object_free(read);
        state.ResumeTiming();
    }
    unlink(path.c_str());
}

// 9 bytes a line, 16 segments a sphere.
void BM_ReadSphereLines(benchmark::State &state)
{
    read_shape_lines(state, "sphere 1");
}

void BM_ReadCubeLines(benchmark::State &state)
{
    read_shape_lines(state, "cube 1 2 3");
}

void BM_ReadEllipseLines(benchmark::State &state)
{
    read_shape_lines(state, "ellipse 1 2");
}

void BM_DiskView(benchmark::State &state)
{
    int segments = (int)state.range(0);
    time_builder(state, [segments](VorlObject *object) {
        object_add_disk_view(object, 0, 1.0f, 1.0f, segments);
    });
}

// With its normals, as the disk primitive makes it: the centre is shared by
// every triangle.
void BM_DiskWithNormals(benchmark::State &state)
{
    int segments = (int)state.range(0);
    time_builder(state, [segments](VorlObject *object) {
        object_add_disk_view(object, 0, 1.0f, 1.0f, segments);
        object_calc_normals_force(object);
    });
}

// The second argument 1 clones once before timing, so that the heap
// already holds the memory (the first clone also pays for the kernel
// handing the process its pages).
void BM_CloneQuadGrid(benchmark::State &state)
{
    start_bench_core();
    int side = (int)std::lround(std::sqrt((double)state.range(0)));
    VorlObject *grid = quad_grid(side, side);
    if (state.range(1)) {
        VorlObject *copy = object_clone(grid);
        object_free(copy);
    }
    for (auto _ : state) {
        VorlObject *copy = object_clone(grid);
        state.PauseTiming();
        object_free(copy);
        state.ResumeTiming();
    }
    state.counters["quads"] = grid->numsurface;
    object_free(grid);
}

// The clone command on the grid selected in object mode, then its undo;
// the record the undo leaves for redo is freed untimed.
void BM_CloneCommandAndUndo(benchmark::State &state)
{
    start_bench_core();
    int side = (int)std::lround(std::sqrt((double)state.range(0)));
    VorlObject *grid = quad_grid(side, side);
    select_alone(grid);
    for (auto _ : state) {
        if (!command_clone_selection())
            state.SkipWithError("nothing was cloned");
        UNDO();
        state.PauseTiming();
        clear_all_redos();
        state.ResumeTiming();
    }
    state.counters["quads"] = grid->numsurface;
    clear_all_undos();
    clear_selection();
    object_delete(grid);
}

void BM_PolygonScale(benchmark::State &state)
{
    start_bench_core();
    VorlObject *polygon = big_polygon((int)state.range(0));
    select_alone(polygon);
    for (auto _ : state)
        selected_scale(1.01f, 1.01f, 1.0f);
    clear_all_undos();
    clear_selection();
    object_delete(polygon);
}

void BM_PolygonClone(benchmark::State &state)
{
    start_bench_core();
    VorlObject *polygon = big_polygon((int)state.range(0));
    for (auto _ : state) {
        VorlObject *copy = object_clone(polygon);
        state.PauseTiming();
        object_free(copy);
        state.ResumeTiming();
    }
    object_free(polygon);
}

// The copy the clone and duplicate commands make, in surface mode.
void BM_PolygonCloneSelection(benchmark::State &state)
{
    start_bench_core();
    VorlObject *polygon = big_polygon((int)state.range(0));
    select_alone(polygon);
    selectmode = kSelectSurface;
    select_all();
    for (auto _ : state) {
        listitem *copies = clone_selected();
        state.PauseTiming();
        objectlist_free(&copies);
        state.ResumeTiming();
    }
    clear_selection();
    object_delete(polygon);
}

// One line surface zigzagging up the y axis, every other corner on the
// axis: the pole of a spherical map about y through the origin.
VorlObject *zigzag_on_pole(int corners)
{
    VorlObject *object = vorl_new_object();
    Surface *surface = new_surface();
    surface_set_type(surface, SURFACE_LINE);
    for (int i = corners - 1; i >= 0; i--) {
        Vertex *vertex = new_vertex_set(i % 2 ? 1.0f : 0.0f, i * 0.001f, 0);
        object_add_vertex_head(object, vertex);
        surface_add_vertex_head(surface, vertex, 0, 0);
    }
    object_add_surface_head(object, surface);
    return object;
}

void BM_PolygonSphericalMapping(benchmark::State &state)
{
    start_bench_core();
    VorlObject *zigzag = zigzag_on_pole((int)state.range(0));
    point3_t centre = {0, 0, 0};
    for (auto _ : state)
        map_spherical(zigzag->surfacelist, 1, &centre);
    object_free(zigzag);
}

// One call of surface_insert_vertex per iteration, on the polygon's edges
// from its end backwards: the cost of a call next to the end of a polygon
// of about 60,000 corners, in an object of as many vertices.
void BM_PolygonInsertVertex(benchmark::State &state)
{
    start_bench_core();
    const int corners = (int)state.range(0);
    VorlObject *polygon = big_polygon(corners);
    Surface *surface = (Surface *)polygon->surfacelist->data;
    std::vector<Vertex *> ring;
    for (listitem *link = surface->corners; link; link = link->next)
        ring.push_back(((svertex_t *)link->data)->vertex);
    int edge = corners - 2;
    for (auto _ : state) {
        int status = 0;
        if (edge < 0 || !surface_insert_vertex(surface, ring[edge], ring[edge + 1], &status))
            state.SkipWithError("no vertex inserted");
        edge--;
    }
    object_free(polygon);
}

void BM_PolygonTriangulations(benchmark::State &state)
{
    start_bench_core();
    VorlObject *polygon = big_polygon((int)state.range(0), state.range(1) / 100.0);
    Surface *surface = (Surface *)polygon->surfacelist->data;
    for (auto _ : state) {
        listitem *triangles = surface_get_triangulations(surface);
        state.PauseTiming();
        state.counters["triangles"] = list_count(triangles);
        vorl_surfacelist_free(&triangles);
        state.ResumeTiming();
    }
    object_free(polygon);
}

// The undoable command: selection, triangulation, the new selection and
// the normals.
void BM_PolygonTriangulateCommand(benchmark::State &state)
{
    start_bench_core();
    for (auto _ : state) {
        state.PauseTiming();
        VorlObject *polygon = big_polygon((int)state.range(0));
        select_alone(polygon);
        state.ResumeTiming();
        selected_surface_triangulate();
        state.PauseTiming();
        clear_all_undos();
        clear_selection();
        object_delete(polygon);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SphereView)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSphereLines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCubeLines)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEllipseLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiskView)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiskWithNormals)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloneQuadGrid)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloneCommandAndUndo)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonScale)->Arg(kPolygonCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonClone)->Arg(kPolygonCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonCloneSelection)->Arg(kPolygonCorners)->Unit(benchmark::kMillisecond);
// Convex, then a star (inner radius 0.9): GLU's sweep keeps the edges it
// crosses in a sorted list, and a star's sweep line crosses many.
BENCHMARK(BM_PolygonTriangulations)
    ->Args({kPolygonCorners, 100})
    ->Args({kPolygonCorners / 8, 90})
    ->Args({kPolygonCorners / 4, 90})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonTriangulateCommand)->Arg(kPolygonCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonSphericalMapping)
    ->Arg(kPolygonCorners / 4)
    ->Arg(kPolygonCorners)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonInsertVertex)->Arg(60000)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
