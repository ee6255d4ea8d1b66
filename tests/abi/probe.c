/* probe.c: a plug-in that exercises the host's exported scene functions. */
#include "vorl_plugin.h"

#include <stddef.h>
#include <string.h>

/*
 * Builds a triangle through the exported functions, then walks it through
 * the record fields a plug-in reads directly. Returns 0 when everything
 * matched, else the number of the first check that failed.
 */
__attribute__((visibility("default"))) int vorl_abi_probe(void)
{
    Vertex *a = new_vertex_set(0.0f, 0.0f, 0.0f);
    Vertex *b = new_vertex_set(1.0f, 0.0f, 0.0f);
    Vertex *c = new_vertex_set(0.0f, 2.0f, 0.0f);
    Surface *s = new_surface();
    VorlObject *object = vorl_new_object();
    listitem *link;
    int corner = 0;
    int result = 0;
    listitem link_sentinel = {NULL, NULL};

    if (!a || !b || !c || !s || !object)
        return 1;
    surface_add_vertex(s, a, 0.0f, 0.0f);
    surface_add_vertex(s, b, 1.0f, 0.0f);
    surface_add_vertex(s, c, 0.0f, 1.0f);
    surface_set_col(s, 7);

    if (s->corner_count != 3)
        result = 2;
    else if (s->material != 7)
        result = 3;
    else if (list_count(s->corners) != 3)
        result = 4;

    for (link = s->corners; link && result == 0; link = link->next, corner++) {
        const svertex_t *sv = (const svertex_t *)link->data;
        const float expected_x[3] = {0.0f, 1.0f, 0.0f};
        const float expected_y[3] = {0.0f, 0.0f, 2.0f};
        if (sv->vertex->position.x != expected_x[corner] ||
            sv->vertex->position.y != expected_y[corner])
            result = 5;
    }

    /* Handing everything to an object and deleting it frees it all. */
    object_add_vertex_head(object, c);
    object_add_vertex_head(object, b);
    object_add_vertex_head(object, a);
    object_add_surface_head(object, s);
    if (result == 0 && vorl_object_get_num_vertices(object) != 3)
        result = 6;
    if (result == 0 && vorl_object_get_vertexlist(object)->data != a)
        result = 7;
    if (result == 0 && vorl_object_get_surfacelist(object)->data != s)
        result = 8;

    vorl_object_set_name(object, "probe");
    if (result == 0) {
        int numvert = -1, numsurf = -1, numkids = -1;
        listitem *vertices = NULL, *surfaces = NULL, *kids = &link_sentinel;
        listitem *returned = vorl_object_get_contents(object, &numvert, &numsurf, &numkids,
                                                      &vertices, &surfaces, &kids);
        if (numvert != 3 || numsurf != 1 || numkids != 0)
            result = 9;
        else if (vertices != vorl_object_get_vertexlist(object) ||
                 surfaces != vorl_object_get_surfacelist(object) || kids != NULL ||
                 returned != NULL)
            result = 10;
        else if (strcmp(vorl_object_get_name(object), "probe") != 0)
            result = 11;
    }
    object_delete(object);
    return result;
}
