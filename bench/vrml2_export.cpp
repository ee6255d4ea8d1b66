// vrml2_export.cpp: time of writing a VRML 2.0 file of a large triangle grid,
// beside the native save of the same grid.
//
// Run on a Release build: bench_vrml2_export [--benchmark_filter=...]. Each
// file goes to /tmp and is removed afterwards; file_MB is its size.
#include "formats/formats.h"
#include "model/object_class.h"
#include "support/saves.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_WriteVrml2(benchmark::State &state)
{
    time_save(state, ".wrl", [](std::string &path, VorlObject *model) {
        return write_vrml2(&path[0], model);
    });
}

} // namespace

BENCHMARK(BM_WriteVrml2)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNative)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
