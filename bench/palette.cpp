// palette.cpp: time of loading files that bring many distinct materials into the palette.
//
// Run on a Release build: bench_palette [--benchmark_filter=...]. Each read
// starts from the fifteen start-up materials, so every MATERIAL line (or,
// in a legacy file, every surface colour) searches the palette and appends
// a new entry. Surfaces hold 16-bit palette indexes: past 65,536 entries
// the reader refuses the file at the line that would need one more, so the
// files above 60,000 time 65,521 searches and appends and the refusal; the
// palette counter gives the entries the read left.
#include "model/material.h"
#include "support/core.h"
#include "support/reads.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string temporary_path(const char *kind, int count)
{
    return "/tmp/vorl_bench_" + std::string(kind) + "_" + std::to_string(getpid()) + "_" +
           std::to_string(count) + ".vorl";
}

// A native file with that many MATERIAL lines, all different, and an
// empty world. Results: its path ("" when it could not be written).
std::string materials_file(int materials)
{
    const std::string path = temporary_path("palette", materials);
    FILE *file = fopen(path.c_str(), "w");
    if (!file)
        return "";
    fprintf(file, "Vorlb\n");
    for (int i = 0; i < materials; i++) {
        // Distinct at the palette's precision of 1/100 (shininess is
        // compared exactly).
        fprintf(file,
                "MATERIAL \"m%d\" rgb %g %g %g  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.2 0.2 0.2  "
                "shi %d  trans 0\n",
                i, (i % 100) / 100.0, (i / 100 % 100) / 100.0, 0.5, i);
    }
    fprintf(file, "OBJECT world\nkids 0\n");
    return fclose(file) == 0 ? path : "";
}

// A version 4 file (colours only) with one object of that many surfaces,
// each of its own colour and without corners.
std::string colours_file(int colours)
{
    const std::string path = temporary_path("colours", colours);
    FILE *file = fopen(path.c_str(), "w");
    if (!file)
        return "";
    fprintf(file, "Vorl4\nname \"colours\"\ntype 0\ndata 0\nnumvert 0\nnumsurf %d\nkids 0\n",
            colours);
    for (int i = 0; i < colours; i++)
        fprintf(file, "rgb 0x%06x\ntype polygon\nshaded 1\n-1\n", 0x100000 + i);
    return fclose(file) == 0 ? path : "";
}

void read_many(benchmark::State &state, const std::string &path)
{
    start_bench_core();
    time_native_reads(state, path, create_palette, true);
    unlink(path.c_str());
    state.counters["palette"] = vorl_get_num_palette();
}

void BM_ReadManyMaterials(benchmark::State &state)
{
    read_many(state, materials_file((int)state.range(0)));
}

// The legacy versions find colours with rgb_to_index.
void BM_ReadManyLegacyColours(benchmark::State &state)
{
    read_many(state, colours_file((int)state.range(0)));
}

// Up to and past the 65,536 entries a surface can refer to.
void palette_sizes(benchmark::internal::Benchmark *bench)
{
    bench->Arg(1000)->Arg(60000)->Arg(65540)->Arg(70000);
    bench->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_ReadManyMaterials)->Apply(palette_sizes);
BENCHMARK(BM_ReadManyLegacyColours)->Apply(palette_sizes);

} // namespace

BENCHMARK_MAIN();
