// dxf_import.cpp: time of reading a DXF drawing of a million 3D faces,
// beside reading the native file of the same mesh, and of a drawing of
// circles and arcs made with dxf_circle_points each.
//
// Run on a Release build: bench_dxf_import [--benchmark_filter=...]. The
// mesh is a triangle grid built in code; it is written once as 3DFACE
// entities (each triangle's fourth point repeating its third, as drawing
// programs write them) and once as a native file, both to /tmp.
#include "formats/formats.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"
#include "support/core.h"
#include "support/models.h"
#include "support/reads.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

std::string temp_path(const char *suffix, int triangles)
{
    return "/tmp/vorl_bench_" + std::to_string(getpid()) + "_" + std::to_string(triangles) +
           suffix;
}

bool write_dxf(const std::string &path, VorlObject *grid)
{
    FILE *file = fopen(path.c_str(), "w");
    if (!file)
        return false;
    fprintf(file, "0\nSECTION\n2\nENTITIES\n");
    for (listitem *link = grid->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        fprintf(file, "0\n3DFACE\n8\n0\n62\n3\n");
        point3_t corners[4];
        int k = 0;
        for (listitem *corner = surface->corners; corner && k < 3; corner = corner->next)
            corners[k++] = ((svertex_t *)corner->data)->vertex->position;
        corners[3] = corners[2];
        for (k = 0; k < 4; k++)
            fprintf(file, "1%d\n%g\n2%d\n%g\n3%d\n%g\n", k, corners[k].x, k, corners[k].y, k,
                    corners[k].z);
    }
    fprintf(file, "0\nENDSEC\n0\nEOF\n");
    return fclose(file) == 0;
}

// The files of a size, written on first use: ".dxf" and ".vorl".
const std::string &written(const char *suffix, int triangles)
{
    static std::map<std::string, std::string> files;
    std::string &path = files[suffix + std::to_string(triangles)];
    if (path.empty()) {
        path = temp_path(suffix, triangles);
        VorlObject *world = grid_world(triangles);
        VorlObject *grid = (VorlObject *)world->childrenlist->data;
        const bool good = std::string(suffix) == ".dxf" ? write_dxf(path, grid)
                                                        : write_vorl_object(path.c_str(), world) != 0;
        if (!good)
            path.clear();
    }
    return path;
}

// Reads the drawing at path once per iteration; the reader's trace and
// status lines are not what is measured.
void time_dxf_reads(benchmark::State &state, std::string path)
{
    FILE *saved = stdout;
    for (auto _ : state) {
        stdout = fopen("/dev/null", "w");
        VorlObject *read = vorl_import_dxf(&path[0]);
        fclose(stdout);
        stdout = saved;
        if (!read) {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        object_free(read);
        state.ResumeTiming();
    }
}

void BM_ReadDxf(benchmark::State &state)
{
    start_bench_core();
    const int triangles = (int)state.range(0);
    std::string path = written(".dxf", triangles);
    if (path.empty()) {
        state.SkipWithError("could not write the drawing");
        return;
    }
    time_dxf_reads(state, path);
    FILE *file = fopen(path.c_str(), "r");
    if (file) {
        fseek(file, 0, SEEK_END);
        state.counters["file_MB"] = ftell(file) / (1024.0 * 1024.0);
        fclose(file);
    }
    state.counters["faces"] = triangles;
}

void BM_ReadNativeSameMesh(benchmark::State &state)
{
    start_bench_core();
    const int triangles = (int)state.range(0);
    time_native_reads(state, written(".vorl", triangles));
    state.counters["faces"] = triangles;
}

// A drawing of count circles and as many arcs, side by side.
std::string written_circles(int count)
{
    static std::map<int, std::string> files;
    std::string &path = files[count];
    if (path.empty()) {
        path = temp_path("_circles.dxf", count);
        FILE *file = fopen(path.c_str(), "w");
        if (!file)
            return path = "";
        fprintf(file, "0\nSECTION\n2\nENTITIES\n");
        for (int i = 0; i < count; i++)
            fprintf(file, "0\nCIRCLE\n10\n%d\n20\n0\n40\n1\n0\nARC\n10\n%d\n20\n5\n40\n1\n50\n0\n51\n"
                          "270\n",
                    3 * i, 3 * i);
        fprintf(file, "0\nENDSEC\n0\nEOF\n");
        if (fclose(file) != 0)
            path.clear();
    }
    return path;
}

void BM_ReadDxfCircles(benchmark::State &state)
{
    start_bench_core();
    const int count = (int)state.range(0);
    std::string path = written_circles(count);
    if (path.empty()) {
        state.SkipWithError("could not write the drawing");
        return;
    }
    time_dxf_reads(state, path);
    state.counters["circles_and_arcs"] = 2.0 * count;
}

BENCHMARK(BM_ReadDxf)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDxfCircles)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNativeSameMesh)->Arg(1000000)->Unit(benchmark::kMillisecond);

struct FileCleanup {
    ~FileCleanup()
    {
        for (const char *suffix : {".dxf", ".vorl"})
            unlink(temp_path(suffix, 1000000).c_str());
        unlink(temp_path("_circles.dxf", 10000).c_str());
    }
} file_cleanup;

} // namespace

BENCHMARK_MAIN();
