// scene_command.cpp: a Tcl extension for the GUI tests only. A test script
// loads it into the running program; it adds the run-time sub-commands
// "vorl test_add_cube NAME", which puts a unit cube of that name into the
// world through the host's exported functions, as a plug-in would,
// "vorl test_add_chain DEPTH", which puts a chain of DEPTH objects each
// holding the next into the world, "vorl test_crash", which sends the
// program the fatal signal SIGSEGV, and "vorl test_fault", which writes to
// memory it may not touch: a fault the kernel raises in the calling thread
// whether or not that thread blocks the signal.
#include "vorl_plugin.h"

#include <tcl.h>

#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>

extern "C" int Vorltestscene_Init(Tcl_Interp *interp);

namespace {

int add_cube(const char *name)
{
    VorlObject *cube = vorl_new_object();
    vorl_object_set_name(cube, name);
    // Prepending reverses the order: vertex i ends up at position i.
    Vertex *v[8];
    for (int i = 7; i >= 0; i--) {
        float x = (i == 1 || i == 2 || i == 5 || i == 6) ? 1.0f : 0.0f;
        float y = (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0f : 0.0f;
        float z = i >= 4 ? 1.0f : 0.0f;
        v[i] = new_vertex_set(x, y, z);
        object_add_vertex_head(cube, v[i]);
    }
    static const int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    for (const int *face : kFaces) {
        Surface *surface = new_surface();
        for (int i = 0; i < 4; i++)
            surface_add_vertex(surface, v[face[i]], 0, 0);
        object_add_surface_head(cube, surface);
    }
    object_calc_normals_force(cube);
    object_add_child(vorl_get_world(), cube);
    return 1;
}

// Built from the deepest object up: each new object takes the chain so
// far, which has no ancestors yet to look through.
int add_chain(int depth)
{
    VorlObject *top = nullptr;
    for (int level = depth; level >= 1; level--) {
        VorlObject *object = vorl_new_object();
        char name[32];
        snprintf(name, sizeof name, "level %d", level);
        vorl_object_set_name(object, name);
        if (top)
            object_add_child(object, top);
        top = object;
    }
    if (top)
        object_add_child(vorl_get_world(), top);
    return 1;
}

int crash()
{
    raise(SIGSEGV);
    return 0;
}

int fault()
{
    // A page of its own, never writable: the write faults even under the
    // sanitizers, which would report a null pointer first.
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return 0;
    *static_cast<volatile int *>(page) = 1;
    return 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int Vorltestscene_Init(Tcl_Interp *interp)
{
    vorl_add_command_full("test_add_cube", reinterpret_cast<vorl_command_func>(add_cube), 1, "s",
                          "<name>", "add a unit cube to the world");
    vorl_add_command_full("test_add_chain", reinterpret_cast<vorl_command_func>(add_chain), 1, "d",
                          "<depth>", "add a chain of nested objects to the world");
    vorl_add_command_full("test_crash", reinterpret_cast<vorl_command_func>(crash), 0, nullptr,
                          nullptr, "send the program SIGSEGV");
    vorl_add_command_full("test_fault", reinterpret_cast<vorl_command_func>(fault), 0, nullptr,
                          nullptr, "write to memory that may not be written");
    return TCL_OK;
}
