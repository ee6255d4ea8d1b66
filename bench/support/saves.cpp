// saves.cpp: timing a writer on the large grid world.
#include "support/saves.h"
#include "support/core.h"
#include "support/models.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

void time_save(benchmark::State &state, const char *suffix,
               const std::function<int(std::string &, VorlObject *)> &save)
{
    start_bench_core();
    const int triangles = (int)state.range(0);
    VorlObject *model = grid_world(triangles);
    std::string path =
        "/tmp/vorl_bench_" + std::to_string(getpid()) + "_" + std::to_string(triangles) + suffix;
    for (auto _ : state) {
        if (!save(path, model))
            state.SkipWithError("write failed");
    }
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        state.counters["file_MB"] = (double)status.st_size / (1024 * 1024);
    remove(path.c_str());
}
