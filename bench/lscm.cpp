// lscm.cpp: time of the conformal unwrap of an open hemisphere of about
// 100,000 triangles, the whole command and the solve alone.
//
// Run on a Release build: bench_lscm [--benchmark_filter=...]. The dome has
// 256 segments and 196 rings: 256 triangles round the pole and 49,920 quads
// (100,096 triangles) over 50,177 vertices. The command (object_lscm on the
// selected dome: loading, projection, assembly, solve, writing and its undo
// record) is timed whole; the solve alone is the solver context's own
// time, with the iterations it used. Building and selecting the dome and
// clearing the undo record are untimed.
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/core.h"
#include "support/fixtures.h"
#include "uv/lscm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace
{

constexpr int kSegments = 256, kRings = 196;

VorlObject *dome_selected()
{
    start_bench_core();
    prefs.undo_levels2 = 50;
    VorlObject *dome = alone_and_selected(fixture::hemisphere("dome", kSegments, kRings));
    selectmode = kSelectObject;
    clear_selection();
    vorl_select_object(dome);
    return dome;
}

// The solver's progress lines would flood the report.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(STDERR_FILENO))
    {
        fflush(stderr);
        if (FILE *null = freopen("/dev/null", "w", stderr))
            (void)null;
    }
    ~QuietStderr()
    {
        fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

void BM_UnwrapCommand(benchmark::State &state)
{
    VorlObject *dome = dome_selected();
    QuietStderr quiet;
    for (auto _ : state) {
        selected_object_lscm();
        state.PauseTiming();
        clear_all_undos();
        state.ResumeTiming();
    }
    int triangles = 0;
    for (listitem *link = dome->surfacelist; link; link = link->next)
        triangles += static_cast<Surface *>(link->data)->corner_count - 2;
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_UnwrapCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnwrapSolve(benchmark::State &state)
{
    VorlObject *dome = dome_selected();
    QuietStderr quiet;
    double solve_seconds = 0;
    int iterations = 0;
    for (auto _ : state) {
        IndexedMesh mesh;
        lscm_load_mesh(dome, mesh);
        LSCM lscm(mesh);
        lscm.apply();
        solve_seconds += lscm.elapsed_time;
        iterations = lscm.used_iterations;
    }
    state.counters["solve_s"] = solve_seconds / state.iterations();
    state.counters["cg_iterations"] = iterations;
}
BENCHMARK(BM_UnwrapSolve)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
