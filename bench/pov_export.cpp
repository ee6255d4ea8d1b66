// pov_export.cpp: time of writing a POV-Ray scene of a large triangle grid,
// untextured (unions of triangles) and textured (a mesh2), beside the
// native save of the same grid.
//
// Run on a Release build: bench_pov_export [--benchmark_filter=...]. Files
// go to /tmp and are removed afterwards; file_MB is the scene's size.
#include "formats/formats.h"
#include "support/core.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string bench_path(int triangles, const char *suffix)
{
    return "/tmp/vorl_bench_pov_" + std::to_string(getpid()) + "_" +
           std::to_string(triangles) + suffix;
}

// A one-pixel 24-bit BMP file, for the built-in loader. Results: its id.
int one_pixel_texture()
{
    static const unsigned char kBmp[58] = {
        'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,
        24,  0,   0,  0, 0, 0, 4, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255};
    vorl_register_builtin_texture_loaders();
    const std::string path = bench_path(1, ".bmp");
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return -1;
    fwrite(kBmp, 1, sizeof kBmp, file);
    fclose(file);
    const int id = add_new_texture_opt(path.c_str(), path.c_str());
    remove(path.c_str());
    return id;
}

void BM_WritePov(benchmark::State &state)
{
    start_bench_core();
    const int triangles = (int)state.range(0);
    const bool textured = state.range(1) != 0;
    VorlObject *model = grid_world(triangles);
    VorlObject *grid = (VorlObject *)model->childrenlist->data;
    if (textured) {
        const int id = one_pixel_texture();
        if (id < 0 || !object_texture_set(grid, id)) {
            state.SkipWithError("no texture");
            return;
        }
    }
    std::string path = bench_path(triangles, ".pov");
    for (auto _ : state) {
        if (!write_POV(&path[0], model))
            state.SkipWithError("write failed");
    }
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        state.counters["file_MB"] = (double)status.st_size / (1024 * 1024);
    remove(path.c_str());
    object_texture_clear(grid);
}

void BM_SaveNativePeer(benchmark::State &state)
{
    start_bench_core();
    const int triangles = (int)state.range(0);
    VorlObject *model = grid_world(triangles);
    const std::string path = bench_path(triangles, ".vorl");
    for (auto _ : state) {
        if (!write_vorl_object(path.c_str(), model))
            state.SkipWithError("write failed");
    }
    remove(path.c_str());
}

} // namespace

BENCHMARK(BM_WritePov)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNativePeer)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
