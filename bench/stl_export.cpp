// stl_export.cpp: time of writing an ASCII STL file and a KML file of a
// large triangle grid, beside the native save of the same grid.
//
// Run on a Release build: bench_stl_export [--benchmark_filter=...]. Each
// file goes to /tmp and is removed afterwards; file_MB is its size.
#include "formats/formats.h"
#include "model/object_class.h"
#include "shell/prefs.h"
#include "support/core.h"
#include "support/saves.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_WriteStl(benchmark::State &state)
{
    time_save(state, ".stl", [](std::string &path, VorlObject *model) {
        return write_stl(&path[0], model);
    });
}

void BM_WriteKml(benchmark::State &state)
{
    // The placement preferences as the scripts register them.
    start_bench_core();
    for (const char *name : {"longitude", "latitude", "altitude", "rotation", "name"})
        tcl_add_pref((std::string("kml_export_") + name).c_str(), "10");
    time_save(state, ".kml", [](std::string &path, VorlObject *model) {
        return write_kml(&path[0], model);
    });
}

} // namespace

BENCHMARK(BM_WriteStl)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteKml)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNative)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
