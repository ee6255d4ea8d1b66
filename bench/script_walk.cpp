// script_walk.cpp: time of scripts that walk a large scene through the vorl command.
//
// Run on a Release build: bench_script_walk. The scene is laid out as the
// greeble plug-in leaves it: the world holds one group, and the group n - 2
// small cubes side by side (n objects with the world and the group), every
// sixteenth one selected in object mode.
//
// handle_lookups/n: 1,000 `vorl object_get_name` on handles spread evenly
// over the scene; the time should not grow with n.
// script_digest/n: the walk the test digests and the scripts make: from the
// world down through object_get_children, each object's name, type, flags,
// centre and class by its handle, then get_info and the selected objects.
// by_name/n: select_by_name and unselect_by_name of the name every cube
// shares ("box").
#include "model/bounds.h"
#include "model/entity.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/dispatcher.h"
#include "shell/selection.h"
#include "support/core.h"
#include "support/models.h"

#include <benchmark/benchmark.h>
#include <tcl.h>

#include <string>
#include <vector>

namespace {

constexpr int kLookups = 1000;

// The interpreter with the vorl command, made once.
Tcl_Interp *script_interp()
{
    static Tcl_Interp *tcl = [] {
        Tcl_Interp *made = Tcl_CreateInterp();
        register_vorl_command(made);
        return made;
    }();
    return tcl;
}

// The world holds one group of object_count - 2 cubes; built again when
// the count changes.
void make_greebled_scene(int object_count)
{
    static int made = -1;
    if (made == object_count)
        return;
    start_bench_core();
    empty_world();
    VorlObject *group = vorl_new_group();
    object_set_name(group, "greebles");
    listitem *cubes = cube_rows(object_count - 2);
    listitem *chosen = nullptr;
    int i = 0;
    for (listitem *link = cubes; link; link = link->next, i++)
        if (i % 16 == 0)
            list_add_item_head(&chosen, link->data);
    object_add_children(group, cubes);
    object_add_child(world, group);
    selectmode = kSelectObject;
    vorl_selection_select_objectlist(chosen);
    list_free(&cubes);
    list_free(&chosen);
    made = object_count;
}

std::string tcl_handle(const void *p)
{
    return std::to_string(handle_of(p));
}

// A Tcl list of kLookups handles taken evenly from the preorder walk.
std::string spread_handles()
{
    const std::vector<VorlObject *> tree = object_tree_preorder(world);
    std::string list;
    for (int i = 0; i < kLookups; i++)
        list += tcl_handle(tree[(size_t)i * tree.size() / kLookups]) + " ";
    return list;
}

void run_script(benchmark::State &state, const char *script)
{
    if (Tcl_Eval(script_interp(), script) != TCL_OK)
        state.SkipWithError(Tcl_GetStringResult(script_interp()));
}

void handle_lookups(benchmark::State &state)
{
    make_greebled_scene((int)state.range(0));
    Tcl_SetVar(script_interp(), "handles", spread_handles().c_str(), 0);
    for (auto _ : state)
        run_script(state, "foreach h $handles { vorl object_get_name $h }");
}
BENCHMARK(handle_lookups)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

const char kDigestScript[] = R"tcl(
proc digest_of {h depth} {
    set line [list $depth [vorl object_get_name $h] [vorl object_get_type $h] \
        [vorl object_is_selected $h] [vorl object_is_hidden $h] [vorl object_is_locked $h] \
        [vorl object_get_centre $h] [vorl entity_get_class_name $h] \
        [vorl object_get_subdivision_level $h]]
    set lines [list $line]
    foreach child [vorl object_get_children $h] {
        lappend lines {*}[digest_of $child [expr {$depth + 1}]]
    }
    return $lines
}
set digest [digest_of [vorl get_world] 0]
lappend digest [vorl get_info] [vorl get_selected_objects] [vorl selection_get_info]
llength $digest
)tcl";

void script_digest(benchmark::State &state)
{
    make_greebled_scene((int)state.range(0));
    for (auto _ : state)
        run_script(state, kDigestScript);
    state.counters["lines"] = (double)atoi(Tcl_GetStringResult(script_interp()));
}
BENCHMARK(script_digest)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

void by_name(benchmark::State &state)
{
    make_greebled_scene((int)state.range(0));
    for (auto _ : state)
        run_script(state, "vorl select_by_name box; vorl unselect_by_name box");
}
BENCHMARK(by_name)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
