// Writing text triangle files: one line per triangle of every polygon.
#include "formats/exact_printf.h"
#include "formats/formats.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/triangulate.h"
#include "model/world.h"

const char *vorl_export_tri_info = "internal, version 1.1, by Talbrook";

namespace {

// Takes the positions of the first three corners in list order and writes them as nine numbers,
// then the colour in hex. It succeeds only when exact_fprintf returns more than zero.
bool write_triangle(FILE *file, Surface *triangle, long rgb)
{
    const point3_t *p[3];
    int k = 0;
    for (listitem *link = triangle->corners; link && k < 3; link = link->next)
        p[k++] = &((svertex_t *)link->data)->vertex->position;
    return exact_fprintf(file, "%g %g %g  %g %g %g  %g %g %g  0x%lX\n", p[0]->x, p[0]->y, p[0]->z,
                         p[1]->x, p[1]->y, p[1]->z, p[2]->x, p[2]->y, p[2]->z,
                         (unsigned long)rgb) > 0;
}

bool write_surface(FILE *file, Surface *surface)
{
    // A surface of under three corners is skipped but still counts as success, so it never stops
    // the export.
    const int corner_count = surface->corner_count;
    if (corner_count < 3) {
        printf("ignoring surface with %d vertices\n", corner_count);
        return true;
    }
    const long rgb = index_to_rgb(surface->material);
    if (corner_count == 3)
        return write_triangle(file, surface, rgb);
    // A polygon of four or more corners is split into triangles that each get the polygon's
    // colour. A failed split is reported and skipped. A failed write ends the loop, and the
    // triangle list is freed either way.
    listitem *triangles = surface_get_triangulations(surface);
    if (!triangles) {
        printf("triangulation of poly with %d vertices failed\n", corner_count);
        return true;
    }
    bool good = true;
    for (listitem *link = triangles; link && good; link = link->next)
        good = write_triangle(file, (Surface *)link->data, rgb);
    vorl_surfacelist_free(&triangles);
    printf("poly with %d vertices triangulated\n", corner_count);
    return good;
}

} // namespace

int write_tri_object(FILE *file, VorlObject *object)
{
    CNumericLocale c_numbers;
    bool good = true;
    // The write loop checks good, so the first failed surface ends the walk's writing, and the
    // lambda passes that result back.
    object_tree_walk(object, [&](VorlObject *each) {
        for (listitem *link = each->surfacelist; link && good; link = link->next)
            good = write_surface(file, (Surface *)link->data);
        return good;
    });
    return good ? 1 : 0;
}

int write_tri(char *path, VorlObject *world)
{
    if (!path || !world)
        return 0;
    // Each non-null child of the world is written in list order. The first object that fails ends
    // the export with false.
    return save_export(path, kDialogExportMessages, [&](FILE *file) {
        for (listitem *link = world->childrenlist; link; link = link->next)
            if (link->data && !write_tri_object(file, (VorlObject *)link->data))
                return false;
        return true;
    });
}
