// Writing VRML 2.0 text: a plain scene in one Group, or a library of PROTOs.
#include "formats/exact_printf.h"
#include "formats/vrml_write.h"
#include "model/entity.h"
#include "model/file_text.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Writes the world as VRML 2.0 text. In plain mode, the lights and each top-level non-light object
// go inside one Group. In proto mode, each object becomes a PROTO with a legal, unique name,
// preceded by commented EXTERNPROTO lines and a commented Group that uses them. Each object's
// block writes, for the object and its descendants, an optional Anchor, then one Shape for its
// lines and one for its polygons. A common material goes into the Appearance; without one, each
// face or line gets its own colour.
const char *vorl_export_vrml2_info = "internal, version 1.22, by Talbrook";

namespace {

using vrml_write::ObjectSurfaces;
using vrml_write::Options;

// Characters a VRML 2.0 name may not hold anywhere, and those it may not
// start with.
bool bad_name_char(unsigned char c)
{
    // Blanks and control characters (0x20 and below), DEL and the listed punctuation are refused
    // anywhere in a name.
    return c <= 0x20 || c == 0x7f || strchr("\"#',.[\\]{}", c);
}

bool bad_first_name_char(unsigned char c)
{
    // A leading digit, plus or minus is also refused, so "3d" becomes "_d".
    return bad_name_char(c) || (c >= '0' && c <= '9') || c == '+' || c == '-';
}

// The object's name as a PROTO name: unchanged when it is one already;
// otherwise each character a name cannot hold becomes '_', and an empty name
// "unnamed<position>".
std::string proto_name(VorlObject *object, int position)
{
    // A null name counts as empty.
    std::string name = object->name ? object->name : "";
    // position is the object's place in the list, so the third object, if unnamed, becomes
    // "unnamed2".
    if (name.empty())
        return "unnamed" + std::to_string(position);
    // Bytes above 0x7f are never refused, so multibyte UTF-8 names pass through unchanged.
    for (size_t i = 0; i < name.size(); i++)
        if (i == 0 ? bad_first_name_char((unsigned char)name[i])
                   : bad_name_char((unsigned char)name[i]))
            name[i] = '_';
    return name;
}

// The PROTO names of the objects, each defined once as VRML 97 requires:
// a name already taken (two objects "Mesh", or "a b" and "a_b" made alike)
// gets the first free suffix "_2", "_3", ...
std::vector<std::string> unique_proto_names(const std::vector<VorlObject *> &objects)
{
    std::vector<std::string> names;
    std::unordered_set<std::string> taken;
    // The next suffix to try for each name, so that many equal names cost
    // one try each.
    std::unordered_map<std::string, int> next_suffix;
    for (size_t i = 0; i < objects.size(); i++) {
        const std::string name = proto_name(objects[i], (int)i);
        std::string unique = name;
        // emplace stores 2 only the first time a name is seen; later copies of that name continue
        // from the saved suffix through the reference.
        int &suffix = next_suffix.emplace(name, 2).first->second;
        // A suffixed name can itself be taken: after an object named "Mesh_2", a second "Mesh"
        // tries "Mesh_2", finds it taken and gets "Mesh_3".
        while (!taken.insert(unique).second)
            unique = name + "_" + std::to_string(suffix++);
        names.push_back(unique);
    }
    return names;
}

// A negative or out-of-range common gives an empty Material node; when common is negative, the
// callers then write a colour for each surface instead.
void write_material(FILE *file, int common, bool lines)
{
    VorlMaterial *material = common >= 0 && common < vorl_get_num_palette()
                                 ? vorl_palette_get_material(common)
                                 : nullptr;
    if (!material) {
        fputs(" material Material {  }\n", file);
        return;
    }
    fputs(" material Material {\n", file);
    const float *d = material->diffuse;
    if (lines) {
        // Lines are unlit: their colour shows through the emissive colour.
        exact_fprintf(file, "  emissiveColor %g %g %g\n", d[0], d[1], d[2]);
    } else {
        const float *s = material->specular, *e = material->emissive;
        exact_fprintf(file, "  diffuseColor %g %g %g\n", d[0], d[1], d[2]);
        exact_fprintf(file, "  specularColor %g %g %g\n", s[0], s[1], s[2]);
        exact_fprintf(file, "  emissiveColor %g %g %g\n", e[0], e[1], e[2]);
        // Shininess is divided by 128 (64 gives 0.5) and written with %f, unlike the colours.
        exact_fprintf(file, "  shininess %f\n", material->shininess / 128);
        exact_fprintf(file, "  transparency %f\n", material->transparency);
    }
    fputs(" }\n", file);
}

void write_face_colours(FILE *file, const std::vector<Surface *> &surfaces)
{
    // Writes one colour per surface in list order; colorPerVertex FALSE binds them one per face or
    // polyline.
    fputs("\n    color Color { \n    color [ ", file);
    for (size_t i = 0; i < surfaces.size(); i++) {
        // Channels start at white, so any channel that index_to_3f leaves unset stays 1.
        float red = 1, green = 1, blue = 1;
        index_to_3f(surfaces[i]->material, &red, &green, &blue);
        exact_fprintf(file, i ? ",\n%g %g %g" : "%g %g %g", red, green, blue);
    }
    fputs("]\n}\ncolorPerVertex FALSE\n", file);
}

// Lines get an emissive-only material; with no common material, each line gets its own colour
// after the coordIndex.
void write_line_shape(FILE *file, VorlObject *object, const ObjectSurfaces &surfaces, int common)
{
    fputs("Shape {\nappearance Appearance { \n", file);
    write_material(file, common, true);
    fputs("}\ngeometry IndexedLineSet {\n", file);
    vrml_write::write_points(file, "coord Coordinate", object);
    fputs("\ncoordIndex [\n ", file);
    vrml_write::write_coord_index(file, surfaces, surfaces.lines, ",\n ");
    if (common < 0)
        write_face_colours(file, surfaces.lines);
    fputs("}\n}\n", file);
}

void write_polygon_shape(FILE *file, VorlObject *object, const ObjectSurfaces &surfaces, int common,
                         const Options &options)
{
    const bool textured = options.textures && object->has_texture;
    fputs("Shape {\nappearance Appearance { \n", file);
    // The TextureTransform holds the repeat and offset, each written only when it differs from 1
    // or 0, so the texture coordinates below are written unscaled.
    if (textured) {
        fprintf(file, "texture ImageTexture { url \"%s\" }\n",
                vrml_write::quoted(vrml_write::texture_name(object, options.path).c_str(), true)
                    .c_str());
        fputs("textureTransform TextureTransform {\n", file);
        if (object->texture_repeat_x != 1 || object->texture_repeat_y != 1)
            exact_fprintf(file, "  scale %f %f\n", object->texture_repeat_x,
                          object->texture_repeat_y);
        if (object->texture_offset_x != 0 || object->texture_offset_y != 0)
            exact_fprintf(file, "  translation %f %f\n", object->texture_offset_x,
                          object->texture_offset_y);
        fputs("}\n", file);
    }
    write_material(file, common, false);
    // solid FALSE makes both sides of every polygon drawn.
    fputs("}\ngeometry IndexedFaceSet {\nsolid FALSE\n", file);
    // When normals are written, creaseAngle is left out; otherwise crease in degrees becomes
    // radians, so 30 gives 0.52.
    if (options.normals)
        fputs("\nnormalPerVertex TRUE\n", file);
    else
        exact_fprintf(file, "creaseAngle %g\n", object->crease * M_PI / 180.0);
    vrml_write::write_points(file, "coord Coordinate", object);
    fputs("\ncoordIndex [\n ", file);
    vrml_write::write_coord_index(file, surfaces, surfaces.polygons, ",\n ");
    if (options.normals) {
        fputs("\nnormal Normal {", file);
        vrml_write::write_corner_normals(file, surfaces);
        vrml_write::write_corner_numbers(file, "\n    normalIndex [ ", surfaces);
    }
    if (textured) {
        fputs("\n texCoord TextureCoordinate {", file);
        vrml_write::write_texture_points(file, surfaces, 1, 1);
        vrml_write::write_corner_numbers(file, "\n    texCoordIndex [ ", surfaces);
    }
    if (common < 0)
        write_face_colours(file, surfaces.polygons);
    fputs("}\n}\n", file);
}

// The object's shapes, then its descendants' at the same level, inside an
// Anchor when it has a URL.
void write_object_block(FILE *file, VorlObject *root, const Options &options)
{
    // Runs for each object before its descendants: an Anchor opening its children list, then the
    // lines Shape and the polygons Shape, each writing the object's coordinates.
    auto open = [&](VorlObject *object) {
        fputs("\n", file);
        if (object->url && *object->url) {
            fprintf(file, "Anchor { url \"%s\" ", vrml_write::quoted(object->url, true).c_str());
            // The object's name becomes the Anchor description only when that preference is set.
            if (options.name_as_description)
                fprintf(file, "description \"%s\" ",
                        vrml_write::quoted(object->name, true).c_str());
            fputs(" children [\n", file);
        }
        if (object->name && *object->name)
            fprintf(file, "# Object \"%s\" \n", vrml_write::comment(object->name).c_str());
        // A negative common makes both shapes write a colour per surface instead of a material.
        const int common = object_surfaces_find_same_material(object);
        const ObjectSurfaces surfaces(object);
        if (!surfaces.lines.empty())
            write_line_shape(file, object, surfaces, common);
        if (!surfaces.polygons.empty())
            write_polygon_shape(file, object, surfaces, common, options);
    };
    // Closes the Anchor's children list and the Anchor itself, using the same test as open.
    auto close = [&](VorlObject *object) {
        if (object->url && *object->url)
            fputs("]}\n", file);
    };
    // Descendants' shapes are written after the object's own and before its close, so they lie
    // inside its Anchor.
    vrml_write::walk_nested(root, true, open, close);
}

// Lights are kept out of the object list because they are written separately from the lights list.
// Names are made before the file opens, so each EXTERNPROTO line, Group entry and PROTO uses the
// same name.
int write_vrml2_file(char *path, VorlObject *world, bool protos)
{
    if (!path || !world)
        return 0;
    const Options options = vrml_write::options_for(path);
    std::vector<VorlObject *> objects;
    for (listitem *link = world->childrenlist; link; link = link->next)
        if (link->data && !object_is_light((VorlEntity *)link->data))
            objects.push_back((VorlObject *)link->data);
    std::vector<std::string> names;
    if (protos)
        names = unique_proto_names(objects);

    return vrml_write::save(options, [&](FILE *file) {
        fputs("#VRML V2.0 utf8\n\n", file);
        if (protos) {
            // The path goes through comment, so a line break in it cannot end the comment line
            // early.
            const std::string in_comment = vrml_write::comment(path);
            // These EXTERNPROTO lines and the Group below are comments. The file itself defines
            // only the PROTOs and lights; the comments show how another file would use them.
            for (const std::string &name : names)
                fprintf(file, "#EXTERNPROTO %s [] \"%s#%s\"\n", name.c_str(), in_comment.c_str(),
                        name.c_str());
            fputs("#Group { children [ ", file);
            for (const std::string &name : names) {
                fputs(name.c_str(), file);
                fputs(" {} ", file);
            }
            fputs("]}\n\n", file);
        } else {
            fputs("Group {\nchildren [\n", file);
        }
        // Lights are written before the objects; in proto mode they lie outside every PROTO.
        for (listitem *link = lights; link; link = link->next) {
            VorlObject *light = (VorlObject *)link->data;
            const point3_t *at = vorl_object_get_centre(light);
            fprintf(file, "# Light %s\n", vrml_write::comment(light->name).c_str());
            exact_fprintf(file, "Transform {\n\ttranslation %g %g %g\n", at->x, at->y, at->z);
            fputs("\tchildren [\n\t\tPointLight\n\t\t{\n\t\ton TRUE\n\t\tintensity 1\n"
                  "\t\tcolor 1 1 1\n\t\t}\n\t\t]\n}\n\n",
                  file);
        }
        // names[i] belongs to objects[i] because both were built from the same vector in the same
        // order.
        for (size_t i = 0; i < objects.size(); i++) {
            if (protos)
                fprintf(file, "PROTO %s [] {\n", names[i].c_str());
            write_object_block(file, objects[i], options);
            if (protos)
                fputs("}\n\n", file);
        }
        // Closes the children list and the Group opened in plain mode.
        if (!protos)
            fputs("]\n}\n", file);
    });
}

} // namespace

int write_vrml2(char *path, VorlObject *world)
{
    return write_vrml2_file(path, world, false);
}

int write_vrml2_proto(char *path, VorlObject *world)
{
    return write_vrml2_file(path, world, true);
}
