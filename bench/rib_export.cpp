// rib_export.cpp: time of writing a RenderMan RIB file of a large triangle
// grid, beside the native save of the same grid.
//
// Run on a Release build: bench_rib_export [--benchmark_filter=...]. Each
// file goes to /tmp and is removed afterwards; file_MB is its size. The
// writer's per-object lines on standard output are few (one object).
#include "formats/formats.h"
#include "model/object_class.h"
#include "support/saves.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_WriteRenderman(benchmark::State &state)
{
    time_save(state, ".rib", [](std::string &path, VorlObject *model) {
        return write_renderman(&path[0], model);
    });
}

} // namespace

BENCHMARK(BM_WriteRenderman)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNative)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
