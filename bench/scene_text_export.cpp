// scene_text_export.cpp: time of writing DIVE, MASSIVE and DVS files of a
// large triangle grid, beside the native save of the same grid.
//
// Run on a Release build: bench_scene_text_export [--benchmark_filter=...].
// Each file goes to /tmp and is removed afterwards; file_MB is the size of
// what one save writes.
#include "formats/formats.h"
#include "model/object_class.h"
#include "support/saves.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_WriteDive(benchmark::State &state)
{
    time_save(state, ".vr", [](std::string &path, VorlObject *model) {
        return write_dive(&path[0], model);
    });
}

void BM_WriteMassive(benchmark::State &state)
{
    time_save(state, ".massive", [](std::string &path, VorlObject *model) {
        return write_massive(&path[0], model);
    });
}

void BM_WriteDvs(benchmark::State &state)
{
    time_save(
        state, ".dvs",
        [](std::string &path, VorlObject *model) { return write_dvs(&path[0], model); },
        {".vmf", ".vgf"});
}

} // namespace

BENCHMARK(BM_WriteDive)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMassive)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDvs)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNative)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
