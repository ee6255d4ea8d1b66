// Writing DIV-VIZ2 (DVS) scenes: a material file (".vmf") of the palette
// and a geometry file (".vgf") that refers to it by its path.
#include "formats/exact_printf.h"
#include "formats/formats.h"
#include "formats/text_write.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/world.h"

#include <cstdio>
#include <string>

const char *vorl_export_dvs_info = "internal, Version 1.1, by Talbrook";

namespace {

// Writes the header, then one MATERIAL block for each non-null palette entry, named VORLMAT plus
// its palette index. Skipped entries leave gaps in the numbering, so the index stays the same one
// that write_groups puts in F_MATERIAL.
bool write_materials(FILE *file)
{
    fputs("DIV-VIZ2\n\nHEADER\n(\n\tFILETYPE=MATERIAL\n)\n\n{\n}\n\n", file);
    const int size = vorl_get_num_palette();
    for (int i = 0; i < size; i++) {
        const VorlMaterial *m = vorl_palette_get_material(i);
        if (!m)
            continue;
        // The file takes opacity rather than transparency, written as three equal components: a
        // transparency of 0.25 gives OPACITY { 0.75, 0.75, 0.75 }.
        const float opacity = 1 - m->transparency;
        fprintf(file, "\tMATERIAL (NAME=\"VORLMAT%d\")\n\t{\n", i);
        exact_fprintf(file, "\t\tAMBIENT { %g, %g, %g }\n", m->ambient[0], m->ambient[1],
                      m->ambient[2]);
        exact_fprintf(file, "\t\tDIFFUSE { %g, %g, %g }\n", m->diffuse[0], m->diffuse[1],
                      m->diffuse[2]);
        // The shininess rides along as a fourth SPECULAR value.
        exact_fprintf(file, "\t\tSPECULAR { %g, %g, %g, %g}\n", m->specular[0], m->specular[1],
                      m->specular[2], m->shininess);
        exact_fprintf(file, "\t\tEMISSIVE { %g, %g, %g }\n", m->emissive[0], m->emissive[1],
                      m->emissive[2]);
        exact_fprintf(file, "\t\tOPACITY { %g, %g, %g }\n\t}\n", opacity, opacity, opacity);
    }
    fputs("\n", file);
    // ferror reports the stream's accumulated error flag, so this one check covers every write
    // above.
    return !ferror(file);
}

// One vertex line of eight numbers: the position comes from the shared vertex, while the normal
// and u, v come from the corner itself.
void write_corner(FILE *file, const svertex_t *corner)
{
    const point3_t &p = corner->vertex->position;
    const point3_t &n = corner->normal;
    exact_fprintf(file, "\t\t{ %g, %g, %g,  %g, %g, %g,  %g, %g }\n", p.x, p.y, p.z, n.x, n.y, n.z,
                  corner->u, corner->v);
}

// One GEOGROUP per material the object uses, in order of first use, of
// its surfaces of that material; positions as stored. material_filename is
// the export path, by which the groups name the material file's materials.
void write_groups(FILE *file, VorlObject *object, text_write::MaterialGroups *groups,
                  const std::string &material_filename)
{
    // The index m pairs materials()[m] with surfaces(m), so each group lists only the surfaces of
    // its own material.
    groups->collect(object);
    const std::vector<int> &materials = groups->materials();
    for (size_t m = 0; m < materials.size(); m++) {
        fputs("GEOGROUP\n\t(\n", file);
        if (object->name && *object->name)
            fprintf(file, "\tNAME=%s\n", text_write::one_line(object->name).c_str());
        // The reference joins the export path as given (without ".vmf") with the same VORLMAT
        // index that write_materials used for that palette entry.
        fprintf(file, "\tF_MATERIAL=\"%s:VORLMAT%d\";\n",
                text_write::quoted(material_filename.c_str()).c_str(), materials[m]);
        fputs("\tVERTEX=NORMALS , 2D_TEXTURE ;\n\t)\n\t{\n", file);
        for (Surface *surface : groups->surfaces(m)) {
            const bool line = surface->type == SURFACE_LINE || surface->type == SURFACE_CLOSEDLINE;
            fputs(line ? "LINE\n\t{\n" : "POLYGON\n\t{\n", file);
            const svertex_t *first = nullptr;
            for (listitem *link = surface->corners; link; link = link->next) {
                const svertex_t *corner = (const svertex_t *)link->data;
                // Corners with no data or no vertex are dropped. first records the first corner
                // actually written, not the first link.
                if (!corner || !corner->vertex)
                    continue;
                if (!first)
                    first = corner;
                write_corner(file, corner);
            }
            // A closed line repeats its first written corner: corners A, B, C are written as A, B,
            // C, A. If no corner was written, nothing is repeated.
            if (surface->type == SURFACE_CLOSEDLINE && first)
                write_corner(file, first);
            fputs("\t}\n", file);
        }
        fputs("\t}\n", file);
    }
}

// Writes one OBJECT block holding the groups of each child of world and of that child's
// descendants. The world object's own surfaces are not written.
bool write_geometry(FILE *file, VorlObject *world, const std::string &material_filename)
{
    fputs("DIV-VIZ2\nHEADER\n(\tFILETYPE=GEOMETRY;\n\tUNIT=m;\n)\n{\n}\n", file);
    fputs("OBJECT\n(\n)\n{\n", file);
    // One MaterialGroups is reused for every object; write_groups calls collect before each use.
    text_write::MaterialGroups groups;
    for (listitem *link = world->childrenlist; link; link = link->next)
        if (link->data)
            object_tree_walk((VorlObject *)link->data, [&](VorlObject *object) {
                write_groups(file, object, &groups, material_filename);
                return true;
            });
    fputs("}\n", file);
    return !ferror(file);
}

} // namespace

// Returns 0 for a null path or world. Otherwise it returns what save_exports gives for the pair of
// files, with the material file listed first.
int write_dvs(char *path, VorlObject *world)
{
    static const ExportMessages material_messages = {
        "File error: can't open file '%s' writing palette\n", "File error: can't write file '%s'\n",
        "written material file %s\n", ExportChannel::Dialog};
    static const ExportMessages geometry_messages = {"File error: can't open file '%s' writing\n",
                                                     "File error: can't write file '%s'\n",
                                                     "written geometry file %s\n",
                                                     ExportChannel::Dialog};
    if (!path || !world)
        return 0;
    // Both file names are built from the bare path, and the geometry file names its materials by
    // this bare path.
    const std::string material_filename = path;
    return save_exports({{material_filename + ".vmf", material_messages, write_materials},
                         {material_filename + ".vgf", geometry_messages, [&](FILE *file) {
                              return write_geometry(file, world, material_filename);
                          }}});
}
