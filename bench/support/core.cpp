// core.cpp: the core as the benchmarks need it, started once per process.
#include "support/core.h"

#include "model/bounds.h"
#include "model/entity.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

// Each benchmark calls this before its timed loop; the static flag means only the first call in
// the process builds the classes, the world and the palette.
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
    // The head child is deleted each time instead of walking the list, so the loop ends only
    // because object_delete takes the object out of world->childrenlist.
    while (world->childrenlist)
        object_delete(static_cast<VorlObject *>(world->childrenlist->data));
}

VorlObject *alone_and_selected(VorlObject *object)
{
    empty_world();
    // Normals are computed before the object joins the world, so a timed step starts with them
    // ready.
    object_calc_normals_force(object);
    object_add_child(world, object);
    // Surface mode is set first, so the list below is selected as surfaces.
    selectmode = kSelectSurface;
    vorl_selection_select_surfacelist(object->surfacelist);
    return object;
}

long surfaces_below(VorlObject *top)
{
    long surfaces = 0;
    // An explicit stack instead of recursion, depth first. For example, a top with 2 surfaces and
    // one child with 3 gives 5, and a NULL top gives 0.
    std::vector<VorlObject *> pending = {top};
    while (!pending.empty() && pending.back()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        surfaces += object->numsurface;
        for (listitem *link = object->childrenlist; link; link = link->next)
            pending.push_back((VorlObject *)link->data);
    }
    return surfaces;
}

void print_load_row(const char *label, const std::string &answer)
{
    double ms = 0;
    long loaded = 0;
    // Both numbers must parse: "12.5 1000000" prints 12.5 and 1000000, while "" or "12.5" prints
    // failed.
    if (sscanf(answer.c_str(), "%lf %ld", &ms, &loaded) != 2)
        printf("%-28s %10s\n", label, "failed");
    else
        printf("%-28s %10.1f %10ld\n", label, ms, loaded);
}

bool read_child(int fd, int child, std::string *out)
{
    char buffer[4096];
    ssize_t got;
    // The read ends at end of file, when the child's end of the pipe is closed, or on an error.
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        out->append(buffer, (size_t)got);
    close(fd);
    int status = 0;
    // The child is reaped only after the pipe is drained; waiting first could block a child that
    // is still writing into a full pipe.
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
