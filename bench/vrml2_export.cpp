// vrml2_export.cpp: time of writing a VRML 2.0 file of a large triangle grid,
// beside the native save of the same grid.
//
// Run on a Release build: bench_vrml2_export [--benchmark_filter=...]. Each
// file goes to /tmp and is removed afterwards; file_MB is its size.
#include "formats/formats.h"
#include "support/core.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

void time_save(benchmark::State &state, const char *suffix,
               const std::function<int(std::string &, VorlObject *)> &save)
{
    start_bench_core();
    const int triangles = (int)state.range(0);
    VorlObject *model = grid_world(triangles);
    std::string path =
        "/tmp/vorl_bench_" + std::to_string(getpid()) + "_" + std::to_string(triangles) + suffix;
    for (auto _ : state) {
        if (!save(path, model))
            state.SkipWithError("write failed");
    }
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        state.counters["file_MB"] = (double)status.st_size / (1024 * 1024);
    remove(path.c_str());
}

void BM_WriteVrml2(benchmark::State &state)
{
    time_save(state, ".wrl", [](std::string &path, VorlObject *model) {
        return write_vrml2(&path[0], model);
    });
}

void BM_SaveNative(benchmark::State &state)
{
    time_save(state, ".vorl", [](std::string &path, VorlObject *model) {
        return write_vorl_object(path.c_str(), model);
    });
}

} // namespace

BENCHMARK(BM_WriteVrml2)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNative)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
