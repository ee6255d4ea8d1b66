// export_timing.h: timing writers of a large grid scene against files in /tmp.
#pragma once

#include "model/model.h"

#include <functional>
#include <string>
#include <vector>

// A writer of the world to path (the writers take it writable).
struct GridSave {
    const char *name;                                              // the benchmark is BM_<name>
    const char *suffix;                                            // of the file written
    std::function<int(std::string &path, VorlObject *world)> save; // 1 when written
};

// Runs, as a benchmark program with the command line's options, each save
// and BM_SaveNative, the native save, each writing grid_world of 1,000,000
// triangles to a file in /tmp (removed afterwards) and reporting the file's
// size as the counter file_MB. A save answering 0 marks its run failed.
// Results: the program's exit status.
int run_grid_saves(int argc, char **argv, const std::vector<GridSave> &saves);
