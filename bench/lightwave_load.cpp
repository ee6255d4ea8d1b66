// lightwave_load.cpp: reading LightWave objects of a grid of triangles.
//
// Run on a Release build: bench_lightwave_load. An object file indexes its
// points with 16 bits, so the largest grid is 255 x 255 cells (65536
// points, 130050 triangles); the smaller sizes show that the time grows
// with the file, not faster.
#include "formats/formats.h"
#include "model/object.h"
#include "model/object_class.h"
#include "support/core.h"
#include "support/reads.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void put16(std::string *out, unsigned value)
{
    out->push_back(char(value >> 8));
    out->push_back(char(value));
}

void put32(std::string *out, uint32_t value)
{
    put16(out, value >> 16);
    put16(out, value & 0xffff);
}

void put_chunk(std::string *out, const char *id, const std::string &data)
{
    out->append(id, 4);
    put32(out, data.size());
    *out += data;
}

// An object file of cells x cells squares, each two triangles.
std::string grid_file(int cells)
{
    const int side = cells + 1;
    std::string points, polygons;
    for (int row = 0; row < side; row++)
        for (int column = 0; column < side; column++)
            for (float value : {float(column), float(row), 0.0f}) {
                uint32_t bits;
                memcpy(&bits, &value, 4);
                put32(&points, bits);
            }
    for (int row = 0; row < cells; row++)
        for (int column = 0; column < cells; column++) {
            const unsigned a = row * side + column, b = a + 1, c = a + side + 1, d = a + side;
            for (unsigned corner : {3u, a, b, c, 1u, 3u, a, c, d, 1u})
                put16(&polygons, corner); // count, corners, surface
        }
    std::string chunks;
    put_chunk(&chunks, "SRFS", std::string("grid\0\0", 6));
    put_chunk(&chunks, "PNTS", points);
    put_chunk(&chunks, "POLS", polygons);
    std::string file = "FORM";
    put32(&file, 4 + chunks.size());
    return file + "LWOB" + chunks;
}

void BM_ReadLightwaveObject(benchmark::State &state)
{
    start_bench_core();
    const int cells = state.range(0);
    const std::string &path =
        bench_file(std::to_string(cells) + ".lwo", [cells] { return grid_file(cells); });
    if (path.empty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        VorlObject *object = load_lightwave_object(path.c_str());
        if (!object || object->numsurface != 2 * cells * cells) {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        object_free(object);
        state.ResumeTiming();
    }
    state.counters["triangles"] = 2.0 * cells * cells;
    state.SetItemsProcessed(state.iterations() * 2 * cells * cells);
}
BENCHMARK(BM_ReadLightwaveObject)->Arg(63)->Arg(127)->Arg(255)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
