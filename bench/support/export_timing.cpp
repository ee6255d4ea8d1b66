// Timing writers of a large grid scene.
#include "support/export_timing.h"
#include "support/core.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace
{

void time_save(benchmark::State &state, const GridSave &save)
{
    start_bench_core();
    const int triangles = (int)state.range(0);
    VorlObject *model = grid_world(triangles);
    // The pid and the size keep runs and sizes apart: pid 4242 at 1000000 triangles with suffix
    // ".obj" gives /tmp/vorl_bench_4242_1000000.obj.
    std::string path = "/tmp/vorl_bench_" + std::to_string(getpid()) + "_" +
                       std::to_string(triangles) + save.suffix;
    for (auto _ : state) {
        // Every iteration overwrites the same file, and a save that answers 0 marks the run
        // skipped.
        if (!save.save(path, model))
            state.SkipWithError("write failed");
    }
    struct stat status;
    // The size is read after timing, from the last write; when stat fails, no file_MB counter is
    // set.
    if (stat(path.c_str(), &status) == 0)
        state.counters["file_MB"] = (double)status.st_size / (1024 * 1024);
    remove(path.c_str());
}

} // namespace

int run_grid_saves(int argc, char **argv, const std::vector<GridSave> &saves)
{
    std::vector<GridSave> all = saves;
    // The native save is appended after the caller's saves, so it is registered last.
    all.push_back({"SaveNative", ".vorl", [](std::string &path, VorlObject *model) {
                       return write_vorl_object(path.c_str(), model);
                   }});
    for (const GridSave &save : all)
        benchmark::RegisterBenchmark((std::string("BM_") + save.name).c_str(),
                                     [save](benchmark::State &state) { time_save(state, save); })
            ->Arg(1000000)
            ->Unit(benchmark::kMillisecond);
    // Initialize runs after registration and takes the benchmark flags out of argc/argv; anything
    // left is unrecognised and ends the program with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
