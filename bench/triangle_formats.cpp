// triangle_formats.cpp: time of writing and reading text triangle files and
// MD2 models, and of reading a Quake III level, of large triangle grids.
//
// Run on a Release build: bench_triangle_formats [--benchmark_filter=...].
// Each file is written once to /tmp and read back by the read benchmarks.
// MD2 indexes vertices with 16 bits, so its grid stays below 65536 vertices.
#include "formats/formats.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "model/world.h"
#include "support/core.h"
#include "support/models.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Builds a per-process, per-size name so that runs and sizes do not overwrite each other's files;
// e.g. pid 4321, 250000 triangles and ".tri" give "/tmp/vorl_bench_4321_250000.tri".
std::string temp_path(const char *kind, int triangles)
{
    return "/tmp/vorl_bench_" + std::to_string(getpid()) + "_" + std::to_string(triangles) + kind;
}

using Writer = int (*)(char *, VorlObject *);
using Reader = VorlObject *(*)(char *);

// The grid is built once, outside the timed loop, so each iteration times only the writer
// rewriting the same file; the writers take a non-const char *, hence &path[0].
void write_file_of(benchmark::State &state, const char *suffix, Writer write)
{
    start_bench_core();
    const int triangles = (int)state.range(0);
    VorlObject *model = grid_world(triangles);
    std::string path = temp_path(suffix, triangles);
    for (auto _ : state) {
        if (!write(&path[0], model))
            state.SkipWithError("write failed");
    }
    remove(path.c_str());
}

// Writes the file once, untimed, with the matching writer, then times only the reader; a failed
// write skips before any timing, and a failed read stops the loop.
void read_file_of(benchmark::State &state, const char *suffix, Writer write, Reader read)
{
    start_bench_core();
    const int triangles = (int)state.range(0);
    std::string path = temp_path(suffix, triangles);
    if (!write(&path[0], grid_world(triangles))) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        VorlObject *object = read(&path[0]);
        if (!object) {
            state.SkipWithError("read failed");
            break;
        }
        // Freeing the read object is kept out of the measured time.
        state.PauseTiming();
        object_free(object);
        state.ResumeTiming();
    }
    // Reached after a failed read too, so the file is removed in both cases.
    remove(path.c_str());
}

void BM_WriteTri(benchmark::State &state)
{
    write_file_of(state, ".tri", write_tri);
}
void BM_ReadTri(benchmark::State &state)
{
    read_file_of(state, ".tri", write_tri, vorl_import_aliastri);
}
void BM_WriteMd2(benchmark::State &state)
{
    write_file_of(state, ".md2", write_md2);
}
void BM_ReadMd2(benchmark::State &state)
{
    read_file_of(state, ".md2", write_md2, vorl_import_md2);
}

// A level of one texture whose faces are the grid's triangles, written in
// the version-46 layout.
int write_level(char *path, VorlObject *world)
{
    // Takes the world's first child as the grid, as grid_world builds it.
    VorlObject *grid = (VorlObject *)world->childrenlist->data;
    std::string vertices, faces;
    auto put = [](std::string &out, const void *value) { out.append((const char *)value, 4); };
    int32_t first = 0;
    for (listitem *link = grid->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        for (listitem *corner = surface->corners; corner; corner = corner->next) {
            const point3_t &p = ((svertex_t *)corner->data)->vertex->position;
            // One 11-float (44-byte) record per corner, with no sharing between faces, so each
            // face's corners sit together in the vertex lump.
            const float record[11] = {p.x, p.y, p.z, 0, 0, 0, 0, 0, 0, 1, 0};
            vertices.append((const char *)record, sizeof record);
        }
        // A 104-byte face record whose fourth and fifth fields give its run in the vertex lump;
        // after three triangles, first is 9. The unlisted fields are zero.
        const int32_t face[26] = {0, -1, 1, first, surface->corner_count};
        faces.append((const char *)face, sizeof face);
        first += surface->corner_count;
    }
    std::string texture = "textures/grid";
    // A 64-byte zero-padded name plus 8 zero bytes makes a 72-byte texture record.
    texture.resize(64, '\0');
    texture += std::string(8, '\0');
    // Seventeen lumps: the texture at index 1, the vertices at 10 and the faces at 13, the rest
    // empty.
    const std::string lumps[] = {"", texture, "", "", "", "", "", "", "", "", vertices, "", "",
                                 faces, "", "", ""};
    std::string out = "IBSP";
    const int32_t version = 46;
    put(out, &version);
    // Magic, version and 17 directory entries of offset and length make a 144-byte header; each
    // offset is the previous one plus its length, so with lump 0 empty the texture starts at 144
    // and the next lumps at 216.
    int32_t at = 8 + 17 * 8;
    for (const std::string &lump : lumps) {
        const int32_t length = (int32_t)lump.size();
        put(out, &at);
        put(out, &length);
        at += length;
    }
    for (const std::string &lump : lumps)
        out += lump;
    FILE *file = fopen(path, "wb");
    const bool good = file && fwrite(out.data(), 1, out.size(), file) == out.size();
    // Closes the file whenever it opened, and returns nonzero only if the open, the full write and
    // the close all succeeded.
    return file && fclose(file) == 0 && good;
}

void BM_ReadBsp(benchmark::State &state)
{
    read_file_of(state, ".bsp", write_level, vorl_import_quake3bsp);
}

} // namespace

BENCHMARK(BM_WriteTri)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTri)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMd2)->Arg(120000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMd2)->Arg(120000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBsp)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
