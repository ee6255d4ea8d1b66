// Timing writers of model files.
#include "support/saves.h"
#include "model/native_file.h"
#include "model/object_class.h"
#include "support/core.h"
#include "support/models.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

void time_save(benchmark::State &state, const char *suffix,
               const std::function<int(std::string &, VorlObject *)> &save,
               const std::vector<std::string> &outputs)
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
    // The sizes of every output are summed; one that is missing adds nothing, but its remove is
    // still tried.
    double bytes = 0;
    for (const std::string &output : outputs) {
        struct stat status;
        if (stat((path + output).c_str(), &status) == 0)
            bytes += (double)status.st_size;
        remove((path + output).c_str());
    }
    // The counter is set even when no output was found, as 0.
    state.counters["file_MB"] = bytes / (1024 * 1024);
}

void BM_SaveNative(benchmark::State &state)
{
    // outputs is left at its default, so only the .vorl file is measured and removed.
    time_save(state, ".vorl", [](std::string &path, VorlObject *model) {
        return write_vorl_object(path.c_str(), model);
    });
}
