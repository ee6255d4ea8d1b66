// stl_export.cpp: time of writing an ASCII STL file and a KML file of a
// large triangle grid, beside the native save of the same grid.
//
// Run on a Release build: bench_stl_export [--benchmark_filter=...]. Each
// file goes to /tmp and is removed afterwards; file_MB is its size.
#include "formats/formats.h"
#include "shell/shell.h"
#include "support/core.h"
#include "support/export_timing.h"

int main(int argc, char **argv)
{
    // The placement preferences as the scripts register them.
    start_bench_core();
    for (const char *name : {"longitude", "latitude", "altitude", "rotation", "name"})
        tcl_add_pref((std::string("kml_export_") + name).c_str(), "10");
    return run_grid_saves(
        argc, argv,
        {{"WriteStl", ".stl",
          [](std::string &path, VorlObject *world) { return write_stl(&path[0], world); }},
         {"WriteKml", ".kml",
          [](std::string &path, VorlObject *world) { return write_kml(&path[0], world); }}});
}
