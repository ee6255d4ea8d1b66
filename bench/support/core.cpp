// core.cpp: the core as the benchmarks need it, started once per process.
#include "support/core.h"

#include "model/model.h"
#include "shell/shell.h"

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

void empty_world()
{
    clear_all_undos();
    clear_all_redos();
    clear_selection();
    while (world->childrenlist)
        object_delete(static_cast<VorlObject *>(world->childrenlist->data));
}

VorlObject *alone_and_selected(VorlObject *object)
{
    empty_world();
    object_calc_normals_force(object);
    object_add_child(world, object);
    selectmode = kSelectSurface;
    vorl_selection_select_surfacelist(object->surfacelist);
    return object;
}
