// vrml2_export.cpp: time of writing a VRML 2.0 file of a large triangle grid,
// beside the native save of the same grid.
//
// Run on a Release build: bench_vrml2_export [--benchmark_filter=...]. Each
// file goes to /tmp and is removed afterwards; file_MB is its size.
#include "formats/formats.h"
#include "support/export_timing.h"

int main(int argc, char **argv)
{
    return run_grid_saves(argc, argv,
                          {{"WriteVrml2", ".wrl", [](std::string &path, VorlObject *world) {
                                return write_vrml2(&path[0], world);
                            }}});
}
