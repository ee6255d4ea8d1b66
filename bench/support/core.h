// core.h: the core as the benchmarks need it, started once per process.
#pragma once

// Registers the classes, makes the world and the palette, the first time
// only.
void start_bench_core();
