// pov_export.cpp: time of writing a POV-Ray scene of a large triangle grid,
// untextured (unions of triangles) and textured (a mesh2), beside the
// native save of the same grid.
//
// Run on a Release build: bench_pov_export [--benchmark_filter=...]. Files
// go to /tmp and are removed afterwards; file_MB is the scene's size.
#include "formats/formats.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "support/core.h"
#include "support/saves.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// A one-pixel 24-bit BMP file, for the built-in loader. Results: its id.
int one_pixel_texture()
{
    static const unsigned char kBmp[58] = {
        'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,
        24,  0,   0,  0, 0, 0, 4, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255};
    vorl_register_builtin_texture_loaders();
    const std::string path = "/tmp/vorl_bench_pov_" + std::to_string(getpid()) + ".bmp";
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
    const int texture = state.range(1) != 0 ? one_pixel_texture() : -1;
    if (state.range(1) != 0 && texture < 0) {
        state.SkipWithError("no texture");
        return;
    }
    VorlObject *grid = nullptr;
    time_save(state, ".pov", [&](std::string &path, VorlObject *model) {
        grid = (VorlObject *)model->childrenlist->data;
        if (texture >= 0 && !object_texture_set(grid, texture))
            return 0;
        return write_POV(&path[0], model);
    });
    // The grid is shared with the other benchmarks of the program.
    if (grid)
        object_texture_clear(grid);
}

} // namespace

BENCHMARK(BM_WritePov)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNative)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
