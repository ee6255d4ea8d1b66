// core.cpp: the core as the benchmarks need it, started once per process.
#include "support/core.h"

#include "model/model.h"

void start_bench_core()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    init_classes();
    world = new_world();
    create_palette();
}
