// saves.h: timing writers of model files.
#pragma once

#include "model/object_class.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

// Saves grid_world(state.range(0)) once per iteration through save, given
// the path /tmp/vorl_bench_<pid>_<triangles><suffix>. The files the save
// makes are that path with each of outputs appended; file_MB is their size
// together, and they are removed afterwards. A save that answers 0 skips
// the benchmark with an error.
void time_save(benchmark::State &state, const char *suffix,
               const std::function<int(std::string &, VorlObject *)> &save,
               const std::vector<std::string> &outputs = {""});

// The native save of the same grid, the peer the export benchmarks are
// measured against.
void BM_SaveNative(benchmark::State &state);
