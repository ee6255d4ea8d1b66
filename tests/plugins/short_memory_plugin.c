/*
 * short_memory_plugin.c: a plug-in in C whose word builds a square through
 * the host and gives up, freeing what it made, at the first NULL the host
 * answers. Built without unwind tables (CMakeLists.txt): an exception that
 * crossed its frames would end the program.
 */
#include "vorl_plugin.h"

#include <stdio.h>

/* The host function that answered NULL (or 0), for the line printed. */
static int gave_up(const char *function, VorlObject *object)
{
    printf("short_memory: %s answered NULL\n", function);
    if (object)
        object_delete(object);
    return 1;
}

/* vorl short_memory_square */
static int square(void)
{
    static const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    VorlObject *object = vorl_new_object();
    if (!object)
        return gave_up("vorl_new_object", NULL);
    Surface *surface = new_surface();
    if (!surface)
        return gave_up("new_surface", object);
    object_add_surface_head(object, surface);
    for (int i = 0; i < 4; i++) {
        Vertex *vertex = new_vertex_set(corners[i][0], corners[i][1], 0);
        if (!vertex)
            return gave_up("new_vertex_set", object);
        listitem *one = NULL;
        if (!list_add_item(&one, vertex)) {
            object_add_vertex_head(object, vertex);
            return gave_up("list_add_item", object);
        }
        const int added = object_add_vertices(object, one);
        list_free(&one);
        if (!added) {
            printf("short_memory: object_add_vertices answered 0\n");
            object_delete(object);
            return 1;
        }
        if (!surface_add_vertex(surface, vertex, 0, 0))
            return gave_up("surface_add_vertex", object);
    }
    if (!add_undoable_world_add_object("short memory square", object))
        return gave_up("add_undoable_world_add_object", object);
    printf("short_memory: square made\n");
    return 1;
}

VORL_PLUGIN_ENTRY int VorlPluginInit(plugin_init_t *record)
{
    (void)record;
    vorl_add_command_full("short_memory_square", (vorl_command_func)square, 0, NULL, "",
                          "build a square, giving up at the first NULL");
    return 0;
}

VORL_PLUGIN_ENTRY int VorlPluginExit(void)
{
    return 0;
}
