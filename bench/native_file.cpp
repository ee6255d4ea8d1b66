// native_file.cpp: time and memory of writing and reading native model files of up to a million triangles.
//
// Run on a Release build: bench_native_file [--benchmark_filter=...]. The
// model is a grid of triangles built in code; each size is written once to
// a temporary file that the read benchmarks then load. BM_ReadRepeatedLines
// reads a file of many short lines that add to one object. peak_rss_MB is the
// process's peak resident memory so far (getrusage), so run one size alone
// to see what that size needs.
#include "model/native_file.h"
#include "model/object_class.h"
#include "support/core.h"
#include "support/models.h"
#include "support/reads.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

std::string file_of(int triangles)
{
    return "/tmp/vorl_bench_" + std::to_string(getpid()) + "_" + std::to_string(triangles) +
           ".vorl";
}

// The file of that size, written on first use.
const std::string &written_file(int triangles)
{
    static std::map<int, std::string> files;
    std::string &path = files[triangles];
    if (path.empty()) {
        path = file_of(triangles);
        if (!write_vorl_object(path.c_str(), grid_world(triangles)))
            path.clear();
    }
    return path;
}

double peak_rss_mb()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_WriteNative(benchmark::State &state)
{
    start_bench_core();
    int triangles = (int)state.range(0);
    VorlObject *model = grid_world(triangles);
    std::string path = file_of(triangles) + ".out";
    for (auto _ : state)
        if (!write_vorl_object(path.c_str(), model))
            state.SkipWithError("write failed");
    FILE *file = fopen(path.c_str(), "r");
    if (file) {
        fseek(file, 0, SEEK_END);
        state.counters["file_MB"] = ftell(file) / (1024.0 * 1024.0);
        fclose(file);
    }
    unlink(path.c_str());
    state.counters["triangles"] = triangles;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

// The formatting alone: the stream variant into /dev/null, no file to
// replace and no sync.
void BM_WriteNativeStream(benchmark::State &state)
{
    start_bench_core();
    int triangles = (int)state.range(0);
    VorlObject *model = grid_world(triangles);
    FILE *sink = fopen("/dev/null", "w");
    if (!sink) {
        state.SkipWithError("no /dev/null");
        return;
    }
    for (auto _ : state)
        if (!write_vorl_stream(sink, model))
            state.SkipWithError("write failed");
    fclose(sink);
    state.counters["triangles"] = triangles;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_ReadNative(benchmark::State &state)
{
    start_bench_core();
    int triangles = (int)state.range(0);
    time_native_reads(state, written_file(triangles));
    state.counters["triangles"] = triangles;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

// One object of count vertices, then count pairs of short numvert and
// numsurf lines, as a file whose lines were repeated reads: each line costs
// the same however many vertices and surfaces came before it.
void BM_ReadRepeatedLines(benchmark::State &state)
{
    start_bench_core();
    const int count = (int)state.range(0);
    const std::string path = file_of(count) + ".lines";
    FILE *file = fopen(path.c_str(), "w");
    if (!file) {
        state.SkipWithError("could not write the file to read");
        return;
    }
    fprintf(file, "Vorlb\nOBJECT poly\nnumvert %d\n", count);
    for (int i = 0; i < count; i++)
        fprintf(file, "%d 0 0\n", i);
    for (int i = 0; i < count; i++)
        fprintf(file, "numvert 1\n%d 1 0\nnumsurf 1\nrefs 2\n%d 0 0\n%d 0 0\n", i, i, count + i);
    fprintf(file, "kids 0\n");
    const bool written = fclose(file) == 0;
    time_native_reads(state, written ? path : "");
    unlink(path.c_str());
    state.counters["lines"] = 6.0 * count;
}

BENCHMARK(BM_WriteNative)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteNativeStream)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNative)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRepeatedLines)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Removes the files the read benchmarks wrote.
struct FileCleanup {
    ~FileCleanup()
    {
        unlink(file_of(250000).c_str());
        unlink(file_of(1000000).c_str());
    }
} file_cleanup;

} // namespace

BENCHMARK_MAIN();
