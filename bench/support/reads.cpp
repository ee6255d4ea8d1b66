// reads.cpp: timing reads of native model files.
#include "support/reads.h"

#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>

const std::string &bench_file(const std::string &name, const std::function<std::string()> &make)
{
    // Paths are cached by name: make() runs again only while the name has no written file, because
    // a failed write leaves the entry empty and the next call retries.
    static std::map<std::string, std::string> files;
    std::string &path = files[name];
    if (path.empty()) {
        path = "/tmp/vorl_bench_" + std::to_string(getpid()) + "_" + name;
        const std::string bytes = make();
        FILE *file = fopen(path.c_str(), "wb");
        bool written = file && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose can report a failed flush, so its result counts as part of the write.
        if (file && fclose(file) != 0)
            written = false;
        if (!written)
            path.clear();
    }
    return path;
}

void time_native_reads(benchmark::State &state, const std::string &path, void (*before)(),
                       bool refused_ok)
{
    // An empty path is what bench_file gives when the file could not be written.
    if (path.empty()) {
        state.SkipWithError("could not write the file to read");
        return;
    }
    for (auto _ : state) {
        if (before) {
            // before runs with the clock paused, so only readfile_vorl2 is timed.
            state.PauseTiming();
            before();
            state.ResumeTiming();
        }
        VorlObject *read = readfile_vorl2(path.c_str());
        if (!read && !refused_ok) {
            state.SkipWithError("read failed");
            // read is null here, so nothing is left to free.
            break;
        }
        // Freeing is untimed too; when refused_ok lets a null read through, its time counts and
        // nothing is freed.
        state.PauseTiming();
        if (read)
            object_free(read);
        state.ResumeTiming();
    }
}
