// Writing ASCII STL files: every polygon of the scene as triangles with
// their normals.
#include "formats/formats.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/world.h"

#include <cmath>
#include <string>

const char *vorl_export_stl_info = "internal, version 1.0, by Talbrook";

namespace
{

// The unit normal of the corners' counter-clockwise turn, which is what STL
// readers check a facet's normal against. A triangle without area keeps
// the normal it was given.
point3_t triangle_normal(const Surface *triangle, const point3_t *p[3])
{
    const double ax = p[1]->x - p[0]->x, ay = p[1]->y - p[0]->y, az = p[1]->z - p[0]->z;
    const double bx = p[2]->x - p[0]->x, by = p[2]->y - p[0]->y, bz = p[2]->z - p[0]->z;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double length = sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0))
        return triangle->normal;
    return {(float)(nx / length), (float)(ny / length), (float)(nz / length)};
}

// Appends " x y z\n" with the digits printf's "%f" writes where they read
// back as the same float (number_text_float_f), formatted without reading a
// format each time, where a large scene's export spends most of its time.
void append_point(std::string &text, const point3_t &p)
{
    char digits[kNumberTextMax];
    for (float value : {p.x, p.y, p.z}) {
        text += ' ';
        text.append(digits, number_text_float_f(digits, value));
    }
    text += '\n';
}

// text is the caller's buffer, reused from facet to facet.
bool write_facet(FILE *file, const Surface *triangle, std::string &text)
{
    const point3_t *p[3];
    int k = 0;
    for (listitem *link = triangle->corners; link && k < 3; link = link->next)
        p[k++] = &((svertex_t *)link->data)->vertex->position;
    if (k < 3)
        return true;
    text = " facet normal";
    append_point(text, triangle_normal(triangle, p));
    text += "  outer loop\n";
    for (const point3_t *corner : p) {
        text += "   vertex";
        append_point(text, *corner);
    }
    text += "  endloop\n endfacet\n";
    return fwrite(text.data(), 1, text.size(), file) == text.size();
}

bool write_object(FILE *file, VorlObject *object)
{
    listitem *triangles = vorl_object_get_triangle_surfaces(object);
    bool good = true;
    std::string text;
    for (listitem *link = triangles; link && good; link = link->next)
        good = write_facet(file, (const Surface *)link->data, text);
    vorl_surfacelist_free(&triangles);
    return good && !ferror(file);
}

} // namespace

int write_stl(char *path, VorlObject *world)
{
    if (!path || !world)
        return 0;
    static const ExportMessages messages = {"STL Exporter: can't open file '%s' for writing",
                                            "STL Exporter: can't write file '%s'", nullptr,
                                            ExportChannel::Dialog};
    return save_export(path, messages, [&](FILE *file) {
        fputs("solid stl file generated from Vorl\n", file);
        bool good = true;
        object_tree_walk(world, [&](VorlObject *object) {
            good = good && write_object(file, object);
            return good;
        });
        return good && fputs("endsolid\n", file) >= 0 && !ferror(file);
    });
}
