// vrml1_parse.cpp: reading the node tree of a VRML 1.0 grid of triangles
// (the parse alone, without building objects).
//
// Run on a Release build: bench_vrml1_parse. The largest grid, 707 x 707
// squares, holds 999,698 triangles; the smaller ones show that the time
// grows with the file, not faster.
#include "formats/vrml1_parse.h"
#include "support/core.h"
#include "support/reads.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A Separator with the points and the triangles of cells x cells squares.
std::string grid_text(int cells)
{
    const int side = cells + 1;
    std::string text = "#VRML V1.0 ascii\nSeparator {\n  Coordinate3 { point [\n";
    char line[96];
    for (int row = 0; row < side; row++)
        for (int column = 0; column < side; column++) {
            snprintf(line, sizeof line, "    %d.5 %d.25 0,\n", column, row);
            text += line;
        }
    text += "  ] }\n  IndexedFaceSet { coordIndex [\n";
    for (int row = 0; row < cells; row++)
        for (int column = 0; column < cells; column++) {
            const int a = row * side + column, b = a + 1, c = a + side + 1, d = a + side;
            snprintf(line, sizeof line, "    %d, %d, %d, -1, %d, %d, %d, -1,\n", a, b, c, a, c, d);
            text += line;
        }
    return text + "  ] }\n}\n";
}

void BM_ParseVrml1(benchmark::State &state)
{
    start_bench_core();
    const int cells = state.range(0);
    const std::string &path =
        bench_file(std::to_string(cells) + ".wrl", [cells] { return grid_text(cells); });
    if (path.empty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<wrl_node> top = wrl_parse_file(path.c_str());
        if (!top || top->children.size() != 2 ||
            top->children[1]->field("coordIndex")->count() != 8u * cells * cells) {
            state.SkipWithError("parse failed");
            break;
        }
        state.PauseTiming();
        top.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = 2.0 * cells * cells;
    state.SetItemsProcessed(state.iterations() * 2 * cells * cells);
}
BENCHMARK(BM_ParseVrml1)->Arg(177)->Arg(354)->Arg(707)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
