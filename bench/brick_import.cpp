// brickport.cpp: time of reading a brick model that places 900 bricks
// (797,400 surfaces and lines, within the million one step makes), beside
// reading the native file of the scene it makes.
//
// Run on a Release build: bench_brickport [--benchmark_filter=...]. The
// model places the 2 x 4 brick of the test fixtures (a part with 128
// triangles, 286 quads and 472 edge lines through nine sub-files) on a
// square grid (30 x 30: 900 bricks) in four colours; the brick's sub-files are found in the
// fixtures' part library. The scene it makes is saved once as a native
// file for the peer read. All files go to /tmp.
// The host's headers first: they give Vertex its full record.
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "support/core.h"
#include "support/reads.h"

#include "brickport.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<char> g_BasePath;

// A square grid of side x side bricks.
std::string brick_model(int side)
{
    std::string text = "0 A grid of bricks\n";
    const int colours[4] = {4, 1, 14, 15};
    char line[160];
    for (int row = 0; row < side; row++)
        for (int column = 0; column < side; column++) {
            snprintf(line, sizeof line, "1 %d %d 0 %d 1 0 0 0 1 0 0 0 1 3001.dat\n",
                     colours[(row + column) % 4], column * 80, row * 40);
            text += line;
        }
    return text;
}

void start_plugin()
{
    start_bench_core();
    const std::string library = VORL_FIXTURES_DIR "/plugins/brickport";
    g_BasePath.assign(library.begin(), library.end());
    g_BasePath.push_back('\0');
    brickport::brickport_base_path = g_BasePath.data();
    brickport::brickport_settings = nullptr; // every option off
}

// The import, its messages to a headless host kept off the output.
VorlObject *import_quietly(const std::string &path)
{
    FILE *saved = stdout;
    stdout = fopen("/dev/null", "w");
    VorlObject *read = brickport::brickport_import(path.c_str());
    fclose(stdout);
    stdout = saved;
    return read;
}

const std::string &model_file(int side)
{
    return bench_file("bricks" + std::to_string(side) + ".brk",
                      [side] { return brick_model(side); });
}

void BM_ImportBricks(benchmark::State &state)
{
    start_plugin();
    const int side = int(state.range(0));
    const std::string &path = model_file(side);
    long surfaces = 0;
    for (auto _ : state) {
        VorlObject *read = import_quietly(path);
        if (!read) {
            state.SkipWithError("import failed");
            break;
        }
        state.PauseTiming();
        surfaces = surfaces_below(read);
        object_free(read);
        state.ResumeTiming();
    }
    state.counters["bricks"] = side * side;
    state.counters["surfaces"] = double(surfaces);
}

void BM_ReadNativeSameScene(benchmark::State &state)
{
    start_plugin();
    const int side = int(state.range(0));
    const std::string &path = bench_file("bricks" + std::to_string(side) + ".vorl", [side] {
        std::string bytes;
        VorlObject *read = import_quietly(model_file(side));
        const std::string saved = "/tmp/vorl_bench_" + std::to_string(getpid()) + "_saved.vorl";
        if (read && write_vorl_object(saved.c_str(), read)) {
            FILE *file = fopen(saved.c_str(), "rb");
            char block[1 << 16];
            size_t got;
            while (file && (got = fread(block, 1, sizeof block, file)) > 0)
                bytes.append(block, got);
            if (file)
                fclose(file);
        }
        unlink(saved.c_str());
        if (read)
            object_free(read);
        return bytes;
    });
    time_native_reads(state, path);
}

// Grids of 10 x 10 and 30 x 30 bricks.
BENCHMARK(BM_ImportBricks)->Arg(10)->Arg(30)->ArgName("side")->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReadNativeSameScene)->Arg(10)->Arg(30)->ArgName("side")
    ->Unit(benchmark::kMillisecond)->Iterations(3);

struct FileCleanup {
    ~FileCleanup()
    {
        for (const char *name : {"bricks10.brk", "bricks10.vorl", "bricks30.brk", "bricks30.vorl"})
            unlink(("/tmp/vorl_bench_" + std::to_string(getpid()) + "_" + name).c_str());
    }
} file_cleanup;

} // namespace

BENCHMARK_MAIN();
