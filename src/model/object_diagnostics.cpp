// object_diagnostics.cpp: printing the object tree and checking its counts.
#include "model/object.h"

#include "model/alloc.h"
#include "model/formatted_text.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/object_internal.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"

#include <cstdio>

using namespace object_internal;

namespace {

void print_header(VorlObject *object, int depth)
{
    // Each level of depth prints four spaces, as many times as tree_print_indent gives for that
    // depth.
    for (int i = 0; i < tree_print_indent(depth); i++)
        printf("    ");
    // The world is always shown as "WORLD", whatever its name field holds.
    const char *name = object->type == OBJECT_WORLD ? "WORLD" : text_or_empty(object->name);
    // Vertices and surfaces are shown as list lengths, but children as the stored numchildren
    // count. Addresses are printed in hex through address_of.
    printf("Object \"%s\", 0x%lX, v %d, s %d, kids %d, parent 0x%lX ", name, address_of(object),
           list_count(object->vertexlist), list_count(object->surfacelist), object->numchildren,
           address_of(object->parent));
    // A trailing asterisk marks a selected object.
    fputs(object->selected ? "*\n" : "\n", stdout);
}

// Prints the warning of each count that differs from its list; with
// show_counts, a count that agrees is printed instead. Returns the number
// of warnings.
int check_counts(VorlObject *object, bool show_counts)
{
    int problems = 0;
    // Each stored count is compared with the length of its own list. When one differs, a warning
    // is given through say and one problem is added.
    if (object->numvert != list_count(object->vertexlist)) {
        say("**** warning - numvert count is different to number of actual vertices - Please "
            "report this problem to Talbrook.");
        problems++;
    } else if (show_counts) {
        printf("numvert = %d\n", object->numvert);
    }
    if (object->numsurface != list_count(object->surfacelist)) {
        say("**** warning - numsurface count is different to number of actual surfaces - Please "
            "report this problem to Talbrook.");
        problems++;
    } else if (show_counts) {
        printf("numsurface = %d\n", object->numsurface);
    }
    if (object->numchildren != list_count(object->childrenlist)) {
        say("**** warning - numchildren count is different to number of actual children - Please "
            "report this problem to Talbrook.");
        problems++;
    } else if (show_counts) {
        printf("children = %d\n", object->numchildren);
    }
    return problems;
}

struct SceneTotals {
    int objects = 0;
    int surfaces = 0;
    int vertices = 0;
};

void print_tree(VorlObject *root, int root_depth, SceneTotals *totals)
{
    std::vector<int> depths;
    // depths runs in step with tree: depths[i] is tree[i]'s depth below root, added to root_depth
    // when printing.
    const std::vector<VorlObject *> tree = object_tree_preorder(root, &depths);
    for (size_t i = 0; i < tree.size(); i++) {
        VorlObject *object = tree[i];
        print_header(object, root_depth + depths[i]);
        // Warnings are printed, but their number is not used here.
        check_counts(object, false);
        // Per-surface corner lines appear only when debug is set.
        if (debug) {
            int position = 0;
            for (listitem *link = object->surfacelist; link; link = link->next, position++) {
                Surface *surface = (Surface *)link->data;
                if (!surface)
                    continue;
                int corners = list_count(surface->corners);
                printf("surface %d has %d vertex refs\n", position, corners);
                if (corners != surface->corner_count)
                    say("**** warning - surface numvert count is different to number of actual "
                        "vert - Please report this problem to Talbrook.");
            }
        }
        // Totals are kept only when asked for, and they use list lengths rather than the stored
        // counts.
        if (totals) {
            totals->objects++;
            totals->surfaces += list_count(object->surfacelist);
            totals->vertices += list_count(object->vertexlist);
        }
    }
}

int validate_surface(VorlObject *object, Surface *surface, int position)
{
    int problems = 0;
    int corners = list_count(surface->corners);
    // The corner count is the length of the corners list, compared below with the stored
    // corner_count.
    printf("surface %d (%lx) has %d vertex refs\n", position, address_of(surface), corners);
    if (corners != surface->corner_count) {
        say("**** warning - surface numvert count is different to number of actual vert - Please "
            "report this problem to Talbrook");
        problems++;
    }
    if (surface->owner != object) {
        printf("**** surface %lx, owner object doesn't match real owner (%lx should be %lx)\n",
               address_of(surface), address_of(surface->owner), address_of(object));
        problems++;
    }
    int corner_position = 0;
    // The else-if chain records at most one problem per corner. corner_position also counts the
    // null entries, so positions match the list.
    for (listitem *link = surface->corners; link; link = link->next, corner_position++) {
        svertex_t *corner = (svertex_t *)link->data;
        if (!corner) {
            printf("**** NULL SVertex in position %d on surface %lx\n", corner_position,
                   address_of(surface));
            problems++;
        } else if (!corner->vertex) {
            printf("**** NULL Vertex in SVertex position %d on surface %lx\n", corner_position,
                   address_of(surface));
            problems++;
        } else if (corner->vertex->owner != object) {
            printf("**** svertex %lx for vertex %lx , owner object doesn't match real owner (%lx "
                   "should be %lx)\n",
                   address_of(corner), address_of(corner->vertex), address_of(corner->vertex->owner),
                   address_of(object));
            problems++;
        }
    }
    return problems;
}

} // namespace

// ---------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------

void print_objects(VorlObject *object, int depth)
{
    print_tree(object, depth, nullptr);
}

void list_objects()
{
    say("\nObject hierarchy:");
    SceneTotals totals;
    // With no world, nothing is printed for the tree and all three totals show 0.
    if (world)
        print_tree(world, 0, &totals);
    printf("\nObjects: %d   Surfaces: %d   Vertices: %d\n", totals.objects, totals.surfaces,
           totals.vertices);
}

int object_validate(VorlObject *root, int root_depth)
{
    int problems = 0;
    std::vector<int> depths;
    const std::vector<VorlObject *> tree = object_tree_preorder(root, &depths);
    for (size_t i = 0; i < tree.size(); i++) {
        VorlObject *object = tree[i];
        print_header(object, root_depth + depths[i]);
        // With show_counts set, each count that agrees is also printed.
        problems += check_counts(object, true);
        int position = 0;
        for (listitem *link = object->surfacelist; link; link = link->next, position++) {
            Surface *surface = (Surface *)link->data;
            // A null surface is counted as one problem and skipped, since there is nothing in it
            // to check.
            if (!surface) {
                printf("**** NULL Surface in position %d in object %lx\n", position,
                       address_of(object));
                problems++;
                continue;
            }
            problems += validate_surface(object, surface, position);
        }
        // Each null child adds one problem. Example: one bad surface owner plus one null child
        // return 2.
        for (listitem *link = object->childrenlist; link; link = link->next)
            if (!link->data) {
                printf("**** NULL kid of object %lx\n", address_of(object));
                problems++;
            }
    }
    return problems;
}

VorlObject *object_of_handle(vorl_handle_t handle)
{
    // dynamic_cast gives null for an entity that is not a VorlObject.
    auto *object = dynamic_cast<VorlObject *>(entity_of_handle(handle));
    // The object must also pass object_exists; otherwise the result is null.
    return object && object_exists(object) ? object : nullptr;
}

int command_object_set_data(vorl_handle_t object_handle, const char *data)
{
    VorlObject *object = object_of_handle(object_handle);
    // Returns 0 when the handle does not resolve to an existing object, and does nothing else.
    if (!object)
        return 0;
    vorl_object_set_data(object, data);
    return 1;
}
