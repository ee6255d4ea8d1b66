// brickport.cpp: time of finding every file of a model of 10,000
// placed 2 × 4 bricks in a part library laid out as real ones are (folders
// in lower case, sub-files named with backslashes).
//
// Run on a Release build: bench_brickport. Each brick opens the 68
// files of the real brick's tree (the brick, its sub-file and the
// primitives, most of them many times); each run is one import, so the
// search starts afresh.
#include "brickport.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Each file's references: (name as written, times referenced).
const std::map<std::string, std::vector<std::pair<std::string, int>>> kTree = {
    {"3001.dat", {{"s\\3001s01.dat", 1}}},
    {"s\\3001s01.dat",
     {{"box3u2p.dat", 1}, {"box5.dat", 1}, {"stud.dat", 8}, {"stud4.dat", 3}}},
    {"stud.dat", {{"4-4cyli.dat", 1}, {"4-4disc.dat", 1}, {"4-4edge.dat", 2}}},
    {"stud4.dat", {{"4-4cyli.dat", 2}, {"4-4edge.dat", 4}, {"4-4ring3.dat", 1}}},
};

const char *const kLibraryFiles[] = {
    "parts/3001.dat", "parts/s/3001s01.dat", "p/box3u2p.dat", "p/box5.dat",
    "p/stud.dat",     "p/stud4.dat",         "p/4-4cyli.dat", "p/4-4disc.dat",
    "p/4-4edge.dat",  "p/4-4ring3.dat",
};

long open_tree(const std::string &name)
{
    FILE *file = brickport::brk_open(name.c_str());
    if (!file)
        return 0;
    fclose(file);
    long opened = 1;
    auto references = kTree.find(name);
    if (references != kTree.end())
        for (const auto &reference : references->second)
            for (int i = 0; i < reference.second; i++)
                opened += open_tree(reference.first);
    return opened;
}

void find_brick_files(benchmark::State &state)
{
    char pattern[] = "/tmp/bench_brickport_XXXXXX";
    std::string root = mkdtemp(pattern);
    for (const char *folder : {"/lib", "/lib/parts", "/lib/parts/s", "/lib/p", "/model"})
        mkdir((root + folder).c_str(), 0755);
    for (const char *file : kLibraryFiles)
        fclose(fopen((root + "/lib/" + file).c_str(), "w"));
    std::string base = root + "/lib";
    brickport::brickport_base_path = &base[0];
    brickport::main_file.set(root + "/model/model.ldr");

    long opened = 0;
    for (auto _ : state) {
        brickport::file_list.free_list();
        opened = 0;
        for (int brick = 0; brick < state.range(0); brick++)
            opened += open_tree("3001.dat");
    }
    state.counters["files"] = static_cast<double>(opened);
    brickport::file_list.free_list();
    brickport::brickport_base_path = nullptr;
    std::filesystem::remove_all(root);
}
BENCHMARK(find_brick_files)->Arg(10000)->ArgName("bricks")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
