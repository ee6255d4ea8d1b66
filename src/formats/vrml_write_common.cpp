// What the VRML 1.0 and VRML 2.0 writers share: strings, vertex numbers,
// the coordinate, normal and texture-coordinate lists, and the safe save.
#include "formats/exact_printf.h"
#include "formats/vrml_write.h"
#include "model/file_text.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "model/vertex.h"

#include <algorithm>
#include <cstring>

namespace vrml_write {

Options options_for(const char *path)
{
    return {path, prefs.output_vrml_normals != 0, prefs.output_vrml_textures != 0,
            prefs.vrml1_flexsim_mode != 0, prefs.vrml2_use_object_name_as_desc != 0};
}

// Treats a null text as empty and puts a backslash before each double quote, and before each
// backslash only when backslash is true: a"b\c gives a\"b\c without it and a\"b\\c with it.
std::string quoted(const char *text, bool backslash)
{
    std::string out;
    for (const char *c = text ? text : ""; *c; c++) {
        if (*c == '"' || (backslash && *c == '\\'))
            out += '\\';
        out += *c;
    }
    return out;
}

std::string vrml1_string(const char *text)
{
    const std::string raw = text ? text : "";
    // Text that is empty or does not end in a backslash is always quoted, with its quotes escaped
    // and its backslashes kept as they are.
    if (raw.empty() || raw.back() != '\\')
        return '"' + quoted(text, false) + '"';
    bool bare = raw.front() != '"';
    for (unsigned char c : raw)
        bare = bare && c > ' ' && c != 0x7f && !strchr("{}[],#", c);
    return bare ? raw : '"' + quoted(text, false) + " \"";
}

std::string comment(const char *text)
{
    return text_write::one_line(text);
}

ObjectSurfaces::ObjectSurfaces(VorlObject *object) : object_(object)
{
    // The vertices are kept in list order, so vertex_number can trust a vertex's index only where
    // vertices_ holds that same vertex at that index.
    for (listitem *link = object->vertexlist; link; link = link->next)
        vertices_.push_back((Vertex *)link->data);
    vertexlist_set_index(object->vertexlist);
    for (listitem *link = object->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        if (!surface)
            continue;
        if (surface->type == SURFACE_POLYGON)
            polygons.push_back(surface);
        else if (surface->type == SURFACE_CLOSEDLINE || surface->type == SURFACE_LINE)
            lines.push_back(surface);
    }
    // The polygon and line lists are kept in the reverse of surfacelist order, and every writer
    // below follows that order.
    std::reverse(polygons.begin(), polygons.end());
    std::reverse(lines.begin(), lines.end());
}

int ObjectSurfaces::vertex_number(const svertex_t *corner) const
{
    const Vertex *vertex = corner ? corner->vertex : nullptr;
    // Answers -1 for a null corner, a null vertex, a vertex owned by another object, or an index
    // that is out of range or points at a different vertex.
    if (!vertex || vertex->owner != object_)
        return -1;
    const intptr_t index = vertex->index;
    return index >= 0 && (size_t)index < vertices_.size() && vertices_[index] == vertex ? (int)index
                                                                                        : -1;
}

namespace {

// Calls visit(corner) for each of the surface's corners that the lists
// carry.
template <typename Visit>
void for_written_corners(const ObjectSurfaces &object, Surface *surface, Visit &&visit)
{
    for (listitem *link = surface->corners; link; link = link->next) {
        svertex_t *corner = (svertex_t *)link->data;
        if (object.vertex_number(corner) >= 0)
            visit(corner);
    }
}

} // namespace

void write_points(FILE *file, const char *opener, VorlObject *object)
{
    fputs(opener, file);
    fputs(" { \npoint [\n", file);
    // Walks the same list the constructor copied, so the n-th point written is the vertex that
    // vertex_number answers n for.
    for (listitem *link = object->vertexlist; link; link = link->next) {
        const point3_t &p = ((Vertex *)link->data)->position;
        exact_fprintf(file, link->next ? "%g %g %g,\n" : "%g %g %g", p.x, p.y, p.z);
    }
    fputs("]\n}\n", file);
}

void write_coord_index(FILE *file, const ObjectSurfaces &object,
                       const std::vector<Surface *> &surfaces, const char *separator)
{
    // Only the body of the index list is written here; the caller writes the opening bracket, and
    // this function closes it.
    for (size_t i = 0; i < surfaces.size(); i++) {
        if (i)
            fputs(separator, file);
        int first = -1;
        for_written_corners(object, surfaces[i], [&](svertex_t *corner) {
            const int number = object.vertex_number(corner);
            if (first < 0)
                first = number;
            fprintf(file, "%d, ", number);
        });
        // A closed line repeats its first written corner before the -1, so corners 3, 5, 7 give
        // "3, 5, 7, 3, -1". A closed line with no written corners gets only the -1.
        if (surfaces[i]->type == SURFACE_CLOSEDLINE && first >= 0)
            fprintf(file, "%d, ", first);
        fputs("-1", file);
    }
    fputs("]", file);
}

void write_corner_normals(FILE *file, const ObjectSurfaces &object)
{
    fputs("\n    vector [ \n", file);
    for (size_t i = 0; i < object.polygons.size(); i++) {
        Surface *polygon = object.polygons[i];
        if (i)
            fputs(",\n", file);
        bool first = true;
        for_written_corners(object, polygon, [&](svertex_t *corner) {
            // A smooth polygon takes each corner's own normal, while a flat one repeats the
            // polygon's normal for every written corner, in the same order that
            // write_corner_numbers counts them.
            const point3_t &n = polygon->smooth ? corner->normal : polygon->normal;
            exact_fprintf(file, first ? "%g %g %g" : ", %g %g %g", n.x, n.y, n.z);
            first = false;
        });
    }
    fputs("\n]\n}\n", file);
}

void write_corner_numbers(FILE *file, const char *head, const ObjectSurfaces &object)
{
    fputs(head, file);
    // The numbers run on across polygons, so a triangle followed by a quad gives "0, 1, 2, -1,\n3,
    // 4, 5, 6, -1]". The n-th normal or texture point is therefore the one used at corner n.
    int number = 0;
    for (size_t i = 0; i < object.polygons.size(); i++) {
        if (i)
            fputs(",\n", file);
        for_written_corners(object, object.polygons[i],
                            [&](svertex_t *) { fprintf(file, "%d, ", number++); });
        fputs("-1", file);
    }
    fputs("]\n", file);
}

void write_texture_points(FILE *file, const ObjectSurfaces &object, float scale_u, float scale_v)
{
    fputs("\n    point [ \n", file);
    // A corner's ", " and a polygon's line end are written once the next
    // corner shows that one follows; the last corner gets neither.
    bool any = false;
    int line_ends = 0;
    for (Surface *polygon : object.polygons) {
        for_written_corners(object, polygon, [&](svertex_t *corner) {
            if (any)
                fputs(", ", file);
            for (; line_ends > 0; line_ends--)
                fputs("\n", file);
            // u and v are scaled separately, each by its own factor.
            exact_fprintf(file, "%g %g", corner->u * scale_u, corner->v * scale_v);
            any = true;
        });
        // A polygon with no written corners still adds a pending line end, so it leaves an empty
        // line in the output.
        line_ends++;
    }
    for (; line_ends > 0; line_ends--)
        fputs("\n", file);
    fputs("\n]\n}\n", file);
}

std::string texture_name(VorlObject *object, const char *path)
{
    // An empty name stands for an object whose texture index has no name. Otherwise the answer is
    // what search_texture_save gives for the output path, or the plain name when it gives nothing.
    const char *name = texture_id_to_name(object->texture_index);
    if (!name)
        return "";
    const char *saved = search_texture_save(path, name);
    return saved ? saved : name;
}

int save(const Options &options, const std::function<void(FILE *)> &write)
{
    static const ExportMessages messages = {kCantOpenForWriting, "can't write file %s\n",
                                            "written file %s\n", ExportChannel::Dialog};
    return save_export(options.path, messages, [&](FILE *file) {
        printf("Generating VRML (%s, %s)\n", options.normals ? "with normals" : "no normals",
               options.textures ? "with texture support" : "no texture support");
        write(file);
        // The writer counts as successful only when the stream shows no error after write returns;
        // the status line is printed before anything is written.
        return !ferror(file);
    });
}

} // namespace vrml_write
