// saves.h: timing a writer on the large grid world, for the export
// benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

struct VorlObject;

// Times save(path, world) on grid_world(state.range(0)), writing to a file
// in /tmp named with suffix, which is removed afterwards; file_MB counts its
// size. A save answering 0 stops the benchmark with an error.
void time_save(benchmark::State &state, const char *suffix,
               const std::function<int(std::string &, VorlObject *)> &save);
