// model_memory.cpp: memory and time of a model of up to a million triangles, each made in a fresh process.
//
// Run on a Release build: bench_model_memory. Each iteration forks a child
// that starts from the core alone, resets its peak resident size, builds the
// model (the grid of bench/support with its normals, or a read of the same
// grid's native file) and reports the peak resident growth (VmHWM less the
// resident size before) and the time the build took: the first touch of
// every page is in both, as in a program that opens one model.
// B_per_triangle is that growth per triangle, kept_B_per_triangle what is
// still resident once the model stands (the passing buffers of the build
// freed); layout_floor_B is what the records plug-ins see cost per triangle
// at the least (a surface, its link, three corners and their links, and the
// share of a vertex position and its link), with no allocator overhead at
// all.
#include "model/native_file.h"
#include "model/object_class.h"
#include "support/child.h"
#include "support/core.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// A line "<field> <n> kB" of /proc/self/status, in bytes; -1 when missing.
long long status_bytes(const char *field)
{
    FILE *status = fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long long kib = -1;
    const size_t length = strlen(field);
    while (fgets(line, sizeof line, status))
        if (strncmp(line, field, length) == 0 && line[length] == ':')
            kib = atoll(line + length + 1);
    fclose(status);
    return kib < 0 ? -1 : kib * 1024;
}

struct Measured {
    int built = 0;
    double seconds = 0;
    long long peak_growth = 0;
    long long kept_growth = 0; // resident at the end
};

// Runs build in a child process and measures it there.
Measured in_fresh_process(bool (*build)(int triangles), int triangles)
{
    return in_child([&] {
        // The peak starts again from the present resident size.
        if (FILE *clear = fopen("/proc/self/clear_refs", "w")) {
            fputs("5", clear);
            fclose(clear);
        }
        const long long before = status_bytes("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        Measured result;
        result.built = build(triangles) ? 1 : 0;
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.peak_growth = status_bytes("VmHWM") - before;
        result.kept_growth = status_bytes("VmRSS") - before;
        return result;
    });
}

std::string file_of(int triangles)
{
    return "/tmp/vorl_bench_memory_" + std::to_string(getpid()) + "_" + std::to_string(triangles) +
           ".vorl";
}

bool build_grid(int triangles)
{
    VorlObject *grid = triangle_grid(triangles);
    object_calc_normals_force(grid);
    return grid != nullptr;
}

// The parent's pid names the file, also from inside the child.
std::string file_path;

bool write_grid_file(int triangles)
{
    VorlObject *model = vorl_new_world();
    object_add_child(model, triangle_grid(triangles));
    return write_vorl_object(file_path.c_str(), model) != 0;
}

bool read_grid_file(int)
{
    return readfile_vorl2(file_path.c_str()) != nullptr;
}

double layout_floor_bytes(double vertices_per_triangle)
{
    const double corner = sizeof(svertex_t) + sizeof(listitem);
    return sizeof(Surface) + sizeof(listitem) + 3 * corner +
           vertices_per_triangle * (sizeof(point3_t) + sizeof(listitem));
}

void report(benchmark::State &state, bool (*build)(int), int triangles)
{
    Measured last;
    for (auto _ : state) {
        last = in_fresh_process(build, triangles);
        if (!last.built) {
            state.SkipWithError("the child process built nothing");
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    // The grid has (columns + 1) x (rows + 1) vertices for 2 x columns x
    // rows triangles: about one vertex per two triangles.
    state.counters["triangles"] = triangles;
    state.counters["peak_MB"] = last.peak_growth / (1024.0 * 1024.0);
    state.counters["B_per_triangle"] = double(last.peak_growth) / triangles;
    state.counters["kept_B_per_triangle"] = double(last.kept_growth) / triangles;
    state.counters["layout_floor_B"] = layout_floor_bytes(0.5);
}

void BM_BuildGridMemory(benchmark::State &state)
{
    start_bench_core();
    report(state, build_grid, (int)state.range(0));
}

void BM_ReadFileMemory(benchmark::State &state)
{
    start_bench_core();
    const int triangles = (int)state.range(0);
    file_path = file_of(triangles);
    if (!in_fresh_process(write_grid_file, triangles).built) {
        state.SkipWithError("could not write the file to read");
        return;
    }
    report(state, read_grid_file, triangles);
    unlink(file_path.c_str());
}

BENCHMARK(BM_BuildGridMemory)
    ->Arg(250000)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileMemory)
    ->Arg(250000)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
