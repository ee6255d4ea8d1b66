// reads.cpp: timing reads of native model files.
#include "support/reads.h"

#include "model/model.h"

void time_native_reads(benchmark::State &state, const std::string &path, void (*before)(),
                       bool refused_ok)
{
    if (path.empty()) {
        state.SkipWithError("could not write the file to read");
        return;
    }
    for (auto _ : state) {
        if (before) {
            state.PauseTiming();
            before();
            state.ResumeTiming();
        }
        VorlObject *read = readfile_vorl2(path.c_str());
        if (!read && !refused_ok) {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        if (read)
            object_free(read);
        state.ResumeTiming();
    }
}
