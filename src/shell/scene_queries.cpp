// scene_queries.cpp: the vorl sub-commands that query the selection, the scene and the
// program.
#include "model/alloc.h"
#include "model/animator.h"
#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/selection_marks.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/program.h"
#include "shell/scene_commands.h"
#include "shell/selection.h"

#include <cstdio>
#include <string>

// The 3D cursor that command_get_3d_cursor reports as three %g numbers; it starts at the origin,
// so the query answers "0 0 0" until something assigns it.
point3_t cursor = {0, 0, 0};

namespace {

// %g drops trailing zeros, so (1.5, 0, -2) is written "1.5 0 -2", unlike the fixed six decimals
// that %f gives in command_get_texture_repoff.
void append_point_g(const point3_t &p)
{
    command_result_appendf("%g %g %g", p.x, p.y, p.z);
}

// The current object while it is still in the scene (the pointer outlives
// a deleted object once its undo record is gone).
VorlObject *live_current_object()
{
    VorlObject *object = get_current_object();
    // Null both when there is no current object and when it is no longer in the scene, so the
    // queries never hand out a dangling handle.
    return object && object_exists(object) ? object : nullptr;
}

// ---------------------------------------------------------------------------
// get_info: the scene tree as indented text
// ---------------------------------------------------------------------------

struct InfoTotals {
    // Summed by info_object over every object of the tree, the world included, for the closing
    // "Total" line.
    int objects = 0;
    int surfaces = 0;
    int vertices = 0;
};

// A stored count that differs from its list: field and items name them,
// gap is the text before the dash (the vertex line has none).
void count_mismatch(const char *field, const char *items, int counted, int stored, const char *gap)
{
    // The counted number comes first, e.g. "(3 instead of 4 ) - please" for surfaces, and "(3
    // instead of 4 )- please" for vertices, whose gap is empty.
    command_result_appendf("**** warning - %s count is different to number of actual %s (%d "
                           "instead of %d )%s- please report this problem to Talbrook.\n",
                           field, items, counted, stored, gap);
}

void info_object(VorlObject *object, int depth, InfoTotals *totals)
{
    // Counted from the lists themselves, so the totals show what is really there; the stored num*
    // fields are only compared with them below.
    const int vertex_count = list_count(object->vertexlist);
    const int surface_count = list_count(object->surfacelist);
    const int child_count = list_count(object->childrenlist);
    totals->objects++;
    totals->surfaces += surface_count;
    totals->vertices += vertex_count;

    // "%*s" with an empty string pads to the given width, e.g. an indent of 2 prints 16 spaces
    // before the line.
    command_result_appendf("%*s", tree_print_indent(depth) * 8, "");
    // Any object with children is printed as a Group, even when it also has vertices and surfaces.
    const char *kind = child_count ? "Group " : "Object";
    // The world is always printed as WORLD; other objects without a name print as "".
    const char *name = object == world ? "WORLD" : object->name ? object->name : "";
    if (debug)
        command_result_appendf("%s \"%s\", 0x%lX, v %d, s %d, kids %d, parent 0x%lX ", kind, name,
                               address_of(object), vertex_count, surface_count, child_count,
                               address_of(object->parent));
    else
        command_result_appendf("%s \"%s\", v %d, s %d, kids %d ", kind, name, vertex_count,
                               surface_count, child_count);
    if (vorl_object_is_subdivided(object)) {
        // The copy exists only once something asked for it.
        VorlObject *copy = vorl_object_get_subdivision(object);
        // Without a subdivided copy yet, the bracket shows the level with "v 0, s 0".
        command_result_appendf("[subdivided (%d) v %d, s %d] ",
                               vorl_object_get_subdivision_level(object), copy ? copy->numvert : 0,
                               copy ? copy->numsurface : 0);
    }
    // A trailing * marks an object whose own selected flag is set.
    command_result_append_string(object->selected ? "*\n" : "\n");

    if (vertex_count != object->numvert)
        count_mismatch("numvert", "vertices", vertex_count, object->numvert, "");
    if (surface_count != object->numsurface)
        count_mismatch("numsurface", "surfaces", surface_count, object->numsurface, " ");
    if (child_count != object->numchildren)
        count_mismatch("numchildren", "children", child_count, object->numchildren, " ");
    // Debug only: each surface's corner count goes to stdout rather than into the result, and a
    // mismatch with corner_count is warned about in the result.
    if (debug) {
        int position = 0;
        for (listitem *link = object->surfacelist; link; link = link->next, position++) {
            auto *surface = static_cast<Surface *>(link->data);
            const int corner_count = list_count(surface->corners);
            printf("surface %d has %d vertex refs\n", position, corner_count);
            if (corner_count != surface->corner_count)
                command_result_append_string(
                    "**** warning - surface numvert count is different to number of actual vert "
                    "- please report this problem to Talbrook.\n");
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Selection and scene queries
// ---------------------------------------------------------------------------

int command_get_world()
{
    command_result_append_handle(world);
    return 1;
}

int command_get_current_object()
{
    // Null when live_current_object finds no current object in the scene.
    command_result_append_handle(live_current_object());
    return 1;
}

int command_get_selected_objects()
{
    // The list is new and is freed after its handles are appended; the objects it points to stay.
    listitem *objects = vorl_selection_get_objects();
    command_result_append_handle_list(objects);
    list_free(&objects);
    return 1;
}

int command_get_lights()
{
    listitem *found = find_lights();
    command_result_append_handle_list(found);
    list_free(&found);
    return 1;
}

int command_selection_get_num_vertices()
{
    command_result_append_int(selection_get_num_vertices());
    return 1;
}

int command_selection_get_num_surfaces()
{
    command_result_append_int(selection_get_num_surfaces());
    return 1;
}

int command_selection_get_num_objects()
{
    command_result_append_int(selection_get_num_objects());
    return 1;
}

int command_selection_get_info()
{
    // The edge count is always 0: edges are not counted by the selection.
    command_result_appendf("%d %d %d %d", selection_get_num_objects(), selection_get_num_surfaces(),
                           0, selection_get_num_vertices());
    return 1;
}

int command_get_selection_size()
{
    point3_t size;
    // Both queries always answer three numbers: "0 0 0" when the selection box is not valid.
    if (vorl_selection_get_bounding_box_size(&size))
        append_point_g(size);
    else
        command_result_append_string("0 0 0");
    return 1;
}

int command_get_selection_centre()
{
    point3_t centre;
    if (vorl_selection_get_bounding_box_centre(&centre))
        append_point_g(centre);
    else
        command_result_append_string("0 0 0");
    return 1;
}

int command_get_axis_from_selection()
{
    // Shared by both failure cases below.
    static const char kAskForTwo[] = "get_selection_axis:  select two vertices or one edge first";
    // With no valid selection the default axis "0 1 0" is still appended, while a wrong vertex
    // count below returns 0 with nothing appended.
    if (!currentselection->valid) {
        display_message("%s", kAskForTwo);
        command_result_append_string("0 1 0");
        return 0;
    }
    listitem *vertices = vorl_selection_get_vertices_all();
    // Exactly two vertices are needed; one or three gives the message and no result.
    if (list_count(vertices) != 2) {
        list_free(&vertices);
        display_message("%s", kAskForTwo);
        return 0;
    }
    const point3_t &first = static_cast<Vertex *>(vertices->data)->position;
    const point3_t &second = static_cast<Vertex *>(vertices->next->data)->position;
    // The axis runs from the second vertex to the first, e.g. first (1, 2, 3) and second (1, 0, 3)
    // give (0, 2, 0), normalized to (0, 1, 0); the list's order fixes the sign.
    point3_t axis = {first.x - second.x, first.y - second.y, first.z - second.z};
    // axis already holds the difference, so the list can be freed although first and second
    // referred to its vertices.
    list_free(&vertices);
    // Two vertices at one place give (1, 0, 0), as normalize_point does.
    normalize_point(&axis);
    display_message("got axis from vertices OK");
    append_point_g(axis);
    return 1;
}

int command_get_texture_repoff()
{
    VorlObject *object = live_current_object();
    if (!object) {
        // With no current object the defaults are repeat 1 and offset 0, in the same four-number
        // order as below.
        command_result_append_string("1.0 1.0 0.0 0.0");
        return 1;
    }
    // %f gives six decimals, e.g. "2.000000 1.000000 0.500000 0.000000".
    command_result_appendf("%f %f %f %f", object->texture_repeat_x, object->texture_repeat_y,
                           object->texture_offset_x, object->texture_offset_y);
    return 1;
}

int command_get_3d_cursor()
{
    append_point_g(cursor);
    return 1;
}

int command_get_info()
{
    // Without a world nothing is appended and the command fails.
    if (!world)
        return 0;
    InfoTotals totals;
    std::vector<int> depths;
    // depths is filled in step with tree, so depths[i] is the depth of tree[i], the world being
    // first.
    const std::vector<VorlObject *> tree = object_tree_preorder(world, &depths);
    for (size_t i = 0; i < tree.size(); i++)
        info_object(tree[i], depths[i], &totals);
    command_result_appendf("\nTotal objects: %d   surfaces: %d   vertices: %d\n", totals.objects,
                           totals.surfaces, totals.vertices);
    return 1;
}

int command_animator_get_current_time()
{
    command_result_append_float(animator_get_current_time());
    return 1;
}

int command_animator_get_max_time()
{
    command_result_append_float(animator_get_max_time());
    return 1;
}

int command_get_platform()
{
    command_result_append_string(vorl_get_platform());
    return 1;
}

int command_get_version_number()
{
    // Printed with %f, so always six decimals.
    command_result_appendf("%f", version_number);
    return 1;
}

int command_get_version_string()
{
    command_result_append_string(get_version_string());
    return 1;
}

int command_palette_get_material(int index)
{
    VorlMaterial *material = vorl_palette_get_material(index);
    // An index with no material fails with nothing appended.
    if (!material)
        return 0;
    command_result_append_handle(material);
    return 1;
}
