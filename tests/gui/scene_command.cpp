// scene_command.cpp: a Tcl extension for the GUI tests only. A test script
// loads it into the running program; it adds the run-time sub-commands
// "vorl test_add_cube NAME", which puts a unit cube of that name into the
// world through the host's exported functions, as a plug-in would,
// "vorl test_add_chain DEPTH", which puts a chain of DEPTH objects each
// holding the next into the world, "vorl test_crash", which sends the
// program the fatal signal SIGSEGV, and "vorl test_fault", which writes to
// memory it may not touch: a fault the kernel raises in the calling thread
// whether or not that thread blocks the signal. The Tcl command
// "vorltest_position_bits" answers the bits of every vertex position of the
// scene, object by object in tree order, as hexadecimal words: equal
// answers are equal scenes to the last bit, which printed numbers are not.
#include "vorl_plugin.h"

#include <tcl.h>

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>

#include <vector>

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

void append_position_bits(Tcl_Obj *words, VorlObject *object)
{
    for (listitem *link = vorl_object_get_vertexlist(object); link; link = link->next) {
        const point3_t &p = static_cast<Vertex *>(link->data)->position;
        for (float coordinate : {p.x, p.y, p.z}) {
            uint32_t bits;
            memcpy(&bits, &coordinate, sizeof bits);
            char word[16];
            snprintf(word, sizeof word, "%08x", (unsigned)bits);
            Tcl_ListObjAppendElement(nullptr, words, Tcl_NewStringObj(word, -1));
        }
    }
}

int position_bits(ClientData, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    Tcl_Obj *words = Tcl_NewListObj(0, nullptr);
    // Depth first without recursion, children in list order.
    std::vector<VorlObject *> pending = {vorl_get_world()};
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        append_position_bits(words, object);
        std::vector<VorlObject *> children;
        for (listitem *link = vorl_object_get_childrenlist(object); link; link = link->next)
            children.push_back(static_cast<VorlObject *>(link->data));
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    Tcl_SetObjResult(interp, words);
    return TCL_OK;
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
    Tcl_CreateObjCommand(interp, "vorltest_position_bits", position_bits, nullptr, nullptr);
    return TCL_OK;
}
