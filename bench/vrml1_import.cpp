// vrml1_import.cpp: importing a VRML 1.0 file of a grid of triangles, beside
// the native-format load of the same mesh.
//
// Run on a Release build: bench_vrml1_import. The mesh is triangle_grid of
// bench/support; the VRML file holds it as one Coordinate3 and one
// IndexedFaceSet, the native file as written by write_vorl_object. The
// smaller sizes show that the time grows with the file, not faster.
#include "formats/vrml1_build.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "support/core.h"
#include "support/models.h"
#include "support/reads.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>

namespace {

// Numbers the vertices 0, 1, 2... in vertexlist order, since emplace takes the map's current size,
// writes them as points with %g (six significant digits), then writes each surface as its corners'
// numbers closed by -1.
std::string vrml_text(VorlObject *object)
{
    std::unordered_map<Vertex *, size_t> number;
    std::string text = "#VRML V1.0 ascii\nSeparator {\nCoordinate3 { point [\n";
    char line[128];
    for (listitem *link = object->vertexlist; link; link = link->next) {
        Vertex *vertex = (Vertex *)link->data;
        number.emplace(vertex, number.size());
        snprintf(line, sizeof line, "%g %g %g,\n", vertex->position.x, vertex->position.y,
                 vertex->position.z);
        text += line;
    }
    text += "] }\nIndexedFaceSet { coordIndex [\n";
    for (listitem *link = object->surfacelist; link; link = link->next) {
        for (listitem *corner = ((Surface *)link->data)->corners; corner; corner = corner->next) {
            // Corners are looked up by their Vertex pointer in the numbering made above.
            snprintf(line, sizeof line, "%zu, ", number[((svertex_t *)corner->data)->vertex]);
            text += line;
        }
        text += "-1,\n";
    }
    return text + "] }\n}\n";
}

std::string path_of(int triangles, const char *suffix)
{
    return "/tmp/vorl_bench_" + std::to_string(getpid()) + "_" + std::to_string(triangles) + suffix;
}

const std::string &vrml_file(int triangles)
{
    // The text is made from the grid in grid_world's first child; an empty path returned is
    // treated by the caller as a failed write.
    return bench_file(std::to_string(triangles) + ".wrl", [triangles] {
        return vrml_text((VorlObject *)grid_world(triangles)->childrenlist->data);
    });
}

const std::string &native_file(int triangles)
{
    // Keeps one path per size, so the native file is written once per process; after a failed
    // write the path is cleared, and a later call writes again.
    static std::map<int, std::string> files;
    std::string &path = files[triangles];
    if (path.empty()) {
        path = path_of(triangles, ".vorl");
        if (!write_vorl_object(path.c_str(), grid_world(triangles)))
            path.clear();
    }
    return path;
}

void BM_ImportVrml1(benchmark::State &state)
{
    start_bench_core();
    const int triangles = int(state.range(0));
    const std::string &path = vrml_file(triangles);
    if (path.empty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    // The expected surface count, checked against each import so a short or empty result stops the
    // benchmark.
    const int made = ((VorlObject *)grid_world(triangles)->childrenlist->data)->numsurface;
    // A writable copy, since the importer takes a non-const char *.
    std::string words = path;
    for (auto _ : state) {
        VorlObject *world = vorl_import_vrml(&words[0]);
        if (!world || !world->childrenlist ||
            ((VorlObject *)world->childrenlist->data)->numsurface != made) {
            state.SkipWithError("import failed");
            break;
        }
        // Freeing the imported world is kept out of the measured time.
        state.PauseTiming();
        object_free(world);
        state.ResumeTiming();
    }
    state.counters["triangles"] = made;
    // Gives a triangles-per-second rate beside the time per import.
    state.SetItemsProcessed(state.iterations() * made);
}

void BM_ReadNativeSameMesh(benchmark::State &state)
{
    start_bench_core();
    const int triangles = int(state.range(0));
    time_native_reads(state, native_file(triangles));
    state.counters["triangles"] = triangles;
    // Reported like the VRML import so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * triangles);
}

BENCHMARK(BM_ImportVrml1)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNativeSameMesh)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
