// Writing DIVE world files (".vr"): objects with their materials, polygon
// and line views, and point lights.
#include "formats/exact_printf.h"
#include "formats/formats.h"
#include "formats/text_write.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"

#include <cstdio>
#include <vector>

const char *vorl_export_dive_info = "internal, V1.1, by Talbrook";

namespace {

// The object's frame in the frame of the block it is written in, for
// writing its corners in its own coordinates.
struct ObjectFrame {
    // container: the object whose block holds this one's block, or the
    // world for a block at the top.
    ObjectFrame(VorlObject *object, VorlObject *container) : object(object)
    {
        // For a direct child, the object's own global-to-local transform is used. Otherwise, for
        // example the child of a light, whose block sits in the block around the light,
        // frame_multinv finds the object's frame relative to the container's rot and loc.
        if (container == object->parent)
            object_global_to_local(object, rotation, &translation);
        else
            frame_multinv(rotation, &translation, container->rot, &container->loc, object->rot,
                          &object->loc);
    }
    // Corners are written in the object's own coordinates through its full transform, whichever
    // block the object is written in.
    point3_t local(const point3_t &p) const
    {
        point3_t out;
        object_point_global_to_local(object, &p, &out);
        return out;
    }
    // A direction in the object's own frame: turned as positions are, not
    // moved.
    point3_t local_direction(const point3_t &n) const
    {
        // Turning about the origin rotates the direction without the object's location shifting
        // it.
        static const point3_t kOrigin = {0, 0, 0};
        point3_t out;
        point_transform_global_to_local(&out, object->rot, &kOrigin, &n);
        return out;
    }

    VorlObject *object;
    // The nine values, in the order the "rotation v ... v ... v" line writes them.
    float rotation[9];
    point3_t translation;
};

// One smooth surface turns gouraud on and per-vertex normals on for the whole object.
bool object_is_smooth(VorlObject *object)
{
    for (listitem *link = object->surfacelist; link; link = link->next)
        if (link->data && ((Surface *)link->data)->smooth)
            return true;
    return false;
}

// The flags text of N_M_POLY, which must match what write_corner prints for each corner: "t" with
// T_PER_VERTEX and "n" with N_PER_VERTEX.
const char *vertex_format(bool textured, bool smooth)
{
    if (textured)
        return smooth ? "(0+T_PER_VERTEX+N_PER_VERTEX)" : "(0+T_PER_VERTEX)";
    return smooth ? "(0+N_PER_VERTEX)" : "(0)";
}

class DiveWriter
{
  public:
    DiveWriter(FILE *file, VorlObject *world) : file_(file), world_(world) {}

    // The object's block with its descendants' nested in it; a light
    // writes no block of its own: its children take its place, in the frame
    // of the block around it.
    void write_tree(VorlObject *root)
    {
        // Per open object: the object whose block its children's blocks are
        // nested in ("subs"), or the world at the top.
        std::vector<VorlObject *> containers;
        // The first callback runs as an object is entered and the second as it is left. Each
        // pushes or pops exactly one entry, lights included, so the stack stays paired.
        text_write::walk_nested(
            root, true,
            [&](VorlObject *object) {
                VorlObject *container = containers.empty() ? world_ : containers.back();
                // A light pushes the container around it, so its children are nested in that block
                // and their frames are taken from it.
                if (object_is_light(object)) {
                    containers.push_back(container);
                    return;
                }
                containers.push_back(object);
                // Nested blocks start with "subs", and top-level blocks do not.
                if (container != world_)
                    fputs("subs ", file_);
                write_object(object, container);
            },
            [&](VorlObject *object) {
                containers.pop_back();
                // A light opened no block, so it closes none.
                if (!object_is_light(object))
                    fputs("}\n", file_);
            });
    }

  private:
    void write_object(VorlObject *object, VorlObject *container)
    {
        const ObjectFrame frame(object, container);
        const float *r = frame.rotation;
        fprintf(file_, "object\n{\n    name \"%s\"\n",
                text_write::quoted(object->name).c_str());
        exact_fprintf(file_, "    translation v %g %g %g\n", frame.translation.x,
                      frame.translation.y, frame.translation.z);
        exact_fprintf(file_, "    rotation v %g %g %g  v %g %g %g  v %g %g %g\n", r[0], r[1], r[2],
                      r[3], r[4], r[5], r[6], r[7], r[8]);
        // The object's data text is copied into the block unchanged.
        if (object->data && *object->data)
            fprintf(file_, "\n%s\n", object->data);
        if (object->url && *object->url)
            fprintf(file_, "\ngateway \"%s\" v 0 0 0\n", text_write::quoted(object->url).c_str());
        fputs("    nobackface on\n", file_);
        const bool textured = object->has_texture != 0;
        const bool smooth = object_is_smooth(object);
        if (textured)
            fprintf(file_, "    texture \"%s\"\n",
                    text_write::quoted(texture_id_to_name(object->texture_index)).c_str());
        fputs(smooth ? "    gouraud on\n" : "    gouraud off\n", file_);

        // The groups are filled anew for each object. A view's material_index is the group's
        // position, 0, 1 and so on, matching the order of the material blocks written just before.
        groups_.collect(object);
        const std::vector<int> &materials = groups_.materials();
        for (int index : materials)
            write_material(vorl_palette_get_material(index));
        // All of one material's polygons share a single view, and each line or closed line follows
        // in a view of its own.
        for (size_t m = 0; m < materials.size(); m++) {
            write_polygons(frame, groups_.surfaces(m), (int)m, textured, smooth);
            for (Surface *surface : groups_.surfaces(m))
                if (surface->type == SURFACE_LINE || surface->type == SURFACE_CLOSEDLINE)
                    write_line(frame, surface, (int)m, textured);
        }
    }

    void write_material(VorlMaterial *material)
    {
        // A surface's material outside the palette writes black.
        const float none[3] = {0, 0, 0};
        // A material missing from the palette writes black everywhere, with a spec_power of 0.
        const float *a = material ? material->ambient : none;
        const float *d = material ? material->diffuse : none;
        const float *e = material ? material->emissive : none;
        const float *s = material ? material->specular : none;
        exact_fprintf(
            file_,
            "    material { ambient %g %g %g  diffuse %g %g %g  emission %g %g %g  specular "
            "%g %g %g  spec_power %g ",
            a[0], a[1], a[2], d[0], d[1], d[2], e[0], e[1], e[2], s[0], s[1], s[2],
            material ? material->shininess / 128 : 0.0);
        // A transparency of 1e-7 or less counts as opaque and is left out.
        if (material && material->transparency > 1e-7)
            exact_fprintf(file_, "transparency %f }\n", material->transparency);
        else
            fputs("}\n", file_);
    }

    // A polygon's corner: its local position, its normal in the object's
    // frame, its u, v through the object's texture repeat and offset.
    void write_corner(const ObjectFrame &frame, const svertex_t *corner, bool textured,
                      bool smooth)
    {
        const point3_t p = frame.local(corner->vertex->position);
        exact_fprintf(file_, "        v %g %g %g", p.x, p.y, p.z);
        if (smooth) {
            const point3_t n = frame.local_direction(corner->normal);
            exact_fprintf(file_, "  n %g %g %g", n.x, n.y, n.z);
        }
        if (textured) {
            const VorlObject *o = frame.object;
            // Texture coordinates go through the repeat and the offset. For example, u 0.5 with
            // repeat 2 and offset 0.25 writes 1.25.
            exact_fprintf(file_, "  t %g %g", o->texture_repeat_x * corner->u + o->texture_offset_x,
                          o->texture_repeat_y * corner->v + o->texture_offset_y);
        }
        fputs("\n", file_);
    }

    // One view of all the material's polygons.
    void write_polygons(const ObjectFrame &frame, const std::vector<Surface *> &surfaces,
                        int material, bool textured, bool smooth)
    {
        // Polygons and corners are counted first, because the N_M_POLY header needs both totals
        // before any corner is written.
        long polygons = 0, corners = 0;
        for (Surface *surface : surfaces)
            if (surface->type == SURFACE_POLYGON) {
                polygons++;
                corners += written_corners(surface);
            }
        if (polygons == 0)
            return;
        fprintf(file_, "    view \n        {\n        material_index %d\n", material);
        fprintf(file_, "\n        N_M_POLY %ld %ld %s\n", polygons, corners,
                vertex_format(textured, smooth));
        for (Surface *surface : surfaces) {
            if (surface->type != SURFACE_POLYGON)
                continue;
            fprintf(file_, "\n        N_POLY %d\n", written_corners(surface));
            for (listitem *link = surface->corners; link; link = link->next)
                if (has_vertex(link))
                    write_corner(frame, (svertex_t *)link->data, textured, smooth);
        }
        fputs("        }\n", file_);
    }

    // A line in a view of its own; a closed line ends at its first corner.
    void write_line(const ObjectFrame &frame, Surface *line, int material, bool textured)
    {
        const bool closed = line->type == SURFACE_CLOSEDLINE;
        const int corners = written_corners(line);
        fprintf(file_, "    view \n        {\n        material_index %d\n", material);
        // A closed line repeats its first corner at the end. Four corners declare 5, and an empty
        // closed line declares 0.
        fprintf(file_, "\n\n        N_LINE %d\n", corners + (closed && corners > 0 ? 1 : 0));
        const svertex_t *first = nullptr;
        auto corner_line = [&](const svertex_t *corner, const char *texture_end) {
            const point3_t p = frame.local(corner->vertex->position);
            exact_fprintf(file_, "        v %g %g %g", p.x, p.y, p.z);
            if (textured) {
                exact_fprintf(file_, "  t %g %g", frame.object->texture_repeat_x * corner->u,
                              frame.object->texture_repeat_y * corner->v);
                fputs(texture_end, file_);
            }
            fputs("\n", file_);
        };
        for (listitem *link = line->corners; link; link = link->next) {
            if (!has_vertex(link))
                continue;
            const svertex_t *corner = (const svertex_t *)link->data;
            if (!first)
                first = corner;
            corner_line(corner, "\n");
        }
        // The repeated first corner closes the line; it is passed an empty texture_end, unlike the
        // corners before it.
        if (closed && first)
            corner_line(first, "");
        fputs("    }\n", file_);
    }

    static bool has_vertex(const listitem *link)
    {
        // Corners with no data or no vertex are skipped everywhere, so the declared counts match
        // the lines written.
        return link->data && ((const svertex_t *)link->data)->vertex;
    }
    static int written_corners(Surface *surface)
    {
        int count = 0;
        for (listitem *link = surface->corners; link; link = link->next)
            count += has_vertex(link);
        return count;
    }

    FILE *file_;
    VorlObject *world_;
    text_write::MaterialGroups groups_;
};

} // namespace

int write_dive(char *path, VorlObject *world)
{
    static const ExportMessages messages = {kCantOpenForWriting, "can't write file %s\n",
                                            "written file %s\n", ExportChannel::Dialog};
    // With no world, nothing is written and 0 is returned.
    if (!world)
        return 0;
    return save_export(path, messages, [&](FILE *file) {
        fprintf(file, "/* Dive file generated by %s*/\n#include \"dive.vh\"\n\n",
                get_version_string());
        fputs("\n", file);
        // Lights are written first, each as a white point light at its centre, outside the object
        // blocks.
        for (listitem *link = vorl_get_lights_list(); link; link = link->next) {
            if (!link->data)
                continue;
            const point3_t *at = vorl_object_get_centre((VorlObject *)link->data);
            exact_fprintf(file, "object\n{\ntranslation v %g %g %g\n", at->x, at->y, at->z);
            fputs("light\n  {\n  PLIGHT\n  color 1 1 1\n  }\n}\n\n", file);
        }
        DiveWriter writer(file, world);
        // Each child of the world starts a tree of its own; null entries are skipped.
        for (listitem *link = world->childrenlist; link; link = link->next)
            if (link->data)
                writer.write_tree((VorlObject *)link->data);
        // A write error anywhere in the file makes the export fail.
        return !ferror(file);
    });
}
