// Writing VRML 1.0 and Inventor text: one writer, two first lines.
#include "formats/exact_printf.h"
#include "formats/vrml_write.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"

#include <cmath>

// Writes the world as VRML 1.0 or Inventor text; the two differ only in their first line. One
// top-level Separator holds a ShapeHints, a PointLight for each entry of the lights list, the
// Material palette and each object's block. The palette numbers the active materials from 0 before
// the blocks that follow it refer to them by number. In flexsim mode, objects mostly of material 0
// are written flat before the palette and the other objects after it. Each block puts the
// coordinate, texture, normal and index nodes for the object's polygons and lines inside a
// Separator.
const char *vorl_export_vrml1_info = "internal, version 1.3, by Talbrook";

namespace {

using vrml_write::ObjectSurfaces;
using vrml_write::Options;

// "\n    materialIndex [ " and each polygon's (or line's) material number.
void write_material_index(FILE *file, const std::vector<Surface *> &surfaces)
{
    fputs("\n    materialIndex [ ", file);
    for (size_t i = 0; i < surfaces.size(); i++)
        fprintf(file, i ? ", %d" : "%d", vorl_palette_get_mat_index(surfaces[i]->material));
    fputs("]\n", file);
}

// Writes the object's geometry nodes in the order VRML 1.0 state needs: coordinates, texture,
// texture coordinates and normals come before the shapes that use them. In flexsim mode, the
// texture and material nodes depend on whether half or more of the surfaces use material 0.
void write_surfaces(FILE *file, VorlObject *object, const Options &options)
{
    const bool mostly_material_0 = vrml_object_is_mostly_material(object, 0);
    if (object->vertexlist)
        vrml_write::write_points(file, "Coordinate3", object);

    const bool textured = options.textures && object->has_texture;
    // In flexsim mode, an object mostly of material 0 gets no Texture2 even when textured, though
    // its texture coordinates and textureCoordIndex are still written below.
    if (textured && !(options.flexsim && mostly_material_0))
        fprintf(file, "Texture2 { filename %s }\n\n",
                vrml_write::vrml1_string(vrml_write::texture_name(object, options.path).c_str())
                    .c_str());
    // An untextured object in flexsim mode that is not mostly material 0 gets a Texture2 with an
    // empty filename, which names no image.
    if (options.flexsim && !object->has_texture && !mostly_material_0)
        fputs("Texture2 { filename \"\" }\n\n", file);

    const ObjectSurfaces surfaces(object);
    // In flexsim mode, objects mostly of material 0 are written before the Material node, so they
    // carry no materialIndex.
    const bool material_index = !(options.flexsim && mostly_material_0);
    if (!surfaces.polygons.empty()) {
        if (textured) {
            fputs("\nTextureCoordinate2 {", file);
            // The repeat counts scale the texture coordinates themselves, because this writer
            // emits no texture transform.
            vrml_write::write_texture_points(file, surfaces, object->texture_repeat_x,
                                             object->texture_repeat_y);
        }
        if (options.normals) {
            fputs("\nNormalBinding { value PER_VERTEX_INDEXED }\n", file);
            fputs("\nNormal {", file);
            vrml_write::write_corner_normals(file, surfaces);
        }
        fputs("IndexedFaceSet {\n \n    coordIndex [ ", file);
        vrml_write::write_coord_index(file, surfaces, surfaces.polygons, ",\n");
        if (options.normals)
            vrml_write::write_corner_numbers(file, "\n    normalIndex [ ", surfaces);
        if (textured)
            vrml_write::write_corner_numbers(file, "\n    textureCoordIndex [ ", surfaces);
        if (material_index)
            write_material_index(file, surfaces.polygons);
        // The face set's closing brace is written here only when a line set follows. With polygons
        // only, the brace after both blocks closes IndexedFaceSet; with both, this brace closes it
        // and the later one closes IndexedLineSet.
        if (!surfaces.lines.empty())
            fputs("}\n", file);
    }
    if (!surfaces.lines.empty()) {
        fputs("IndexedLineSet {\n \n    coordIndex [ ", file);
        vrml_write::write_coord_index(file, surfaces, surfaces.lines, ",\n");
        if (material_index)
            write_material_index(file, surfaces.lines);
    }
    if (!surfaces.polygons.empty() || !surfaces.lines.empty())
        fputs("}\n", file);
}

// The object's Separator (after its name comment, wrapped in a WWWAnchor
// when it has a URL), with its descendants' blocks inside when children is
// set.
void write_object_block(FILE *file, VorlObject *root, bool children, const Options &options)
{
    // Runs for each object before its descendants. The ShapeHints comes before the object's
    // Separator, and the WWWAnchor opened here stays open until close runs.
    auto open = [&](VorlObject *object) {
        if (object->name && *object->name)
            fprintf(file, "\n# Object %s\n", vrml_write::comment(object->name).c_str());
        if (object->url && *object->url)
            fprintf(file, "WWWAnchor { name %s description \"\"  map NONE\n",
                    vrml_write::vrml1_string(object->url).c_str());
        // Half or more two-sided surfaces choose UNKNOWN_SHAPE_TYPE and fewer choose SOLID; lines
        // count in the total only.
        if (vrml_object_contains_polygons(object))
            exact_fprintf(file, "ShapeHints {\n%screaseAngle %.2f\n}\n",
                          vrml_object_is_mostly_two_sided(object) ? "shapeType UNKNOWN_SHAPE_TYPE\n"
                                                                  : "shapeType SOLID\n",
                          object->crease * M_PI / 180.0);
        fputs("Separator {\n", file);
        if (object->surfacelist)
            write_surfaces(file, object, options);
    };
    // Closes in the reverse order of open: first the Separator, then the WWWAnchor when the object
    // has a URL, using the same test as open.
    auto close = [&](VorlObject *object) {
        fputs("}\n", file);
        if (object->url && *object->url)
            fputs("}\n", file);
    };
    // With children set, each descendant's open and close fall between its parent's, so a child's
    // Separator lies inside its parent's Separator.
    vrml_write::walk_nested(root, children, open, close);
}

} // namespace

// Half or more of the object's surfaces use the material, and ties count: 2 of 4 gives 1, 1 of 3
// gives 0, and an object without surfaces gives 0.
int vrml_object_is_mostly_material(VorlObject *object, int material)
{
    int count = 0, matching = 0;
    for (listitem *link = object->surfacelist; link; link = link->next, count++)
        if (((Surface *)link->data)->material == material)
            matching++;
    return count > 0 && 2 * matching >= count;
}

// Every surface counts in the total, but only two-sided polygons count as matching: one two-sided
// polygon plus one line gives 2*1 >= 2, so 1.
int vrml_object_is_mostly_two_sided(VorlObject *object)
{
    int count = 0, two_sided = 0;
    for (listitem *link = object->surfacelist; link; link = link->next, count++) {
        Surface *surface = (Surface *)link->data;
        if (surface->type == SURFACE_POLYGON && surface->twosided)
            two_sided++;
    }
    return count > 0 && 2 * two_sided >= count;
}

// Returns 1 at the first polygon found and 0 for lines only or no surfaces.
int vrml_object_contains_polygons(VorlObject *object)
{
    for (listitem *link = object->surfacelist; link; link = link->next)
        if (((Surface *)link->data)->type == SURFACE_POLYGON)
            return 1;
    return 0;
}

// Marks the materials in use, numbers them from 0 in palette order and writes one Material node
// with six parallel lists holding one entry per used material. The node is followed by
// PER_FACE_INDEXED binding, so materialIndex selects entries by those numbers.
int output_vrml_palette(FILE *file, VorlObject *world)
{
    vorl_palette_set_active_flags(world);
    const int size = vorl_get_num_palette();
    std::vector<VorlMaterial *> used(size, nullptr);
    int number = 0;
    for (int i = 0; i < size; i++) {
        VorlMaterial *material = vorl_palette_get_material(i);
        if (material && vorl_material_get_active_flag(material)) {
            // Numbering skips unused slots: used slots 2 and 5 become 0 and 1, while used keeps
            // them at their palette positions for the lists below.
            vorl_material_set_index(material, number++);
            used[i] = material;
        }
    }
    // One list per colour; a comma follows each material but the palette's
    // last, used or not.
    auto list = [&](const char *head, auto value) {
        fputs(head, file);
        for (int i = 0; i < size; i++)
            if (used[i]) {
                value(used[i]);
                // With a palette of 3 whose last slot is unused, slots 0 and 1 give "a,b,]", with
                // a comma before the bracket.
                if (i != size - 1)
                    fputs(",", file);
            }
        fputs("]\n", file);
    };
    // field points to a three-float member, so one lambda writes any of the four colours.
    auto colours = [&](const char *head, float(VorlMaterial::*field)[3]) {
        list(head, [&](VorlMaterial *material) {
            const float *c = material->*field;
            exact_fprintf(file, "%g %g %g", c[0], c[1], c[2]);
        });
    };
    fputs("Material {\n", file);
    colours("diffuseColor [", &VorlMaterial::diffuse);
    colours("ambientColor [", &VorlMaterial::ambient);
    colours("specularColor [", &VorlMaterial::specular);
    colours("emissiveColor [", &VorlMaterial::emissive);
    // Shininess is divided by 128, so 64 is written as 0.5.
    list("shininess [", [&](VorlMaterial *m) { exact_fprintf(file, "%g", m->shininess / 128); });
    list("transparency [", [&](VorlMaterial *m) { exact_fprintf(file, "%g", m->transparency); });
    fputs("}\n", file);
    fputs("MaterialBinding {value PER_FACE_INDEXED }\n", file);
    // ferror reports any failed write on the stream so far, not only the palette's.
    return !ferror(file);
}

// Both variants share everything except the first line. A null path or world returns 0 before any
// file is opened.
int write_vrml1_or_inventor(char *path, VorlObject *world, int inventor)
{
    if (!path || !world)
        return 0;
    const Options options = vrml_write::options_for(path);
    return vrml_write::save(options, [&](FILE *file) {
        fputs(inventor ? "#Inventor V2.1 ascii\n\n" : "#VRML V1.0 ascii\n\n", file);
        fputs("Separator {\n", file);
        fputs("ShapeHints {\nvertexOrdering  COUNTERCLOCKWISE\n}\n\n", file);
        fputs("\n", file);
        // Each entry of the lights list becomes a white PointLight at that object's centre,
        // written before the palette and the objects.
        for (listitem *link = lights; link; link = link->next) {
            const point3_t *at = vorl_object_get_centre((VorlObject *)link->data);
            exact_fprintf(
                file, "PointLight\n{\non TRUE\nintensity 1\ncolor 1 1 1\nlocation %g %g %g\n}\n\n",
                at->x, at->y, at->z);
        }
        // Plain mode writes the palette first, then each top-level child with its descendants
        // nested inside its Separator.
        if (!options.flexsim) {
            output_vrml_palette(file, world);
            for (listitem *link = world->childrenlist; link; link = link->next)
                if (link->data)
                    write_object_block(file, (VorlObject *)link->data, true, options);
        } else {
            printf("Flexsim mode - outputing all obejcts with material %d first\n", 0);
            std::vector<VorlObject *> first, others;
            // The walk visits the whole tree, so each object is written alone (children false)
            // rather than again inside its parent. Objects without a vertex list are left out.
            object_tree_walk(world, [&](VorlObject *object) {
                if (object->vertexlist)
                    (vrml_object_is_mostly_material(object, 0) ? first : others).push_back(object);
                return true;
            });
            // Objects mostly of material 0 come before the Material node and so are written
            // without materialIndex; the others follow it.
            for (VorlObject *object : first)
                write_object_block(file, object, false, options);
            output_vrml_palette(file, world);
            for (VorlObject *object : others)
                write_object_block(file, object, false, options);
        }
        fputs("}\n", file);
    });
}

int write_vrml1(char *path, VorlObject *world)
{
    return write_vrml1_or_inventor(path, world, 0);
}

int write_inventor(char *path, VorlObject *world)
{
    return write_vrml1_or_inventor(path, world, 1);
}
