// greeble.cpp: time of greebling a grid of 10,000 quads with 10 greebles on
// every quad, with and without plinths under them.
//
// Run on a Release build: bench_greeble. The grid (100 x 100 quads) is
// selected whole in surface mode; each run is a preview (no undo record)
// whose result is deleted untimed before the next one.
// The host's headers first: they give Vertex its full record.
#include "model/object_class.h"
#include "support/core.h"
#include "support/models.h"

#include "greebler.h"

#include <benchmark/benchmark.h>

namespace
{

void greeble_grid(benchmark::State &state)
{
    start_bench_core();
    alone_and_selected(quad_grid(100, 100));
    long vertices = 0;
    for (auto _ : state) {
        greeble::CGreebler generator;
        generator.seed = 42;
        generator.bevelOn = state.range(0) != 0;
        generator.randomBevel = false;
        generator.randomGreeble = false;
        generator.separateObjects = false;
        generator.greebleCountMin = generator.greebleCountMax = 10;
        listitem *result = generator.Generate(false);
        state.PauseTiming();
        if (result) {
            VorlObject *made = static_cast<VorlObject *>(result->data);
            vertices = vorl_object_get_num_vertices(made);
            object_delete(made);
        }
        list_free(&result);
        state.ResumeTiming();
    }
    state.counters["vertices"] = (double)vertices;
    empty_world();
}
BENCHMARK(greeble_grid)->Arg(0)->Arg(1)->ArgName("plinths")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
