// Writing POV-Ray scene files: the perspective view's camera, the lights, a
// texture per palette material and the objects' triangles.
#include "formats/exact_printf.h"
#include "formats/export_camera.h"
#include "formats/formats.h"
#include "formats/vrml_write.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "model/texture.h"
#include "model/world.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

const char *vorl_export_pov_info = "internal, version 1.4, by Talbrook";

namespace {

const char *const kMaterialPrefix = "vorl_col_";

void write_camera(FILE *file, const ExportCamera &camera)
{
    point3_t location = camera.location, look_at;
    if (camera.walk) {
        look_at = {location.x + camera.direction.x, location.y + camera.direction.y,
                   location.z + camera.direction.z};
    } else {
        look_at = {camera.scale * camera.offset.x, camera.scale * camera.offset.y,
                   camera.scale * camera.offset.z};
        location = {location.x + look_at.x, location.y + look_at.y, location.z + look_at.z};
    }
    exact_fprintf(file,
                  "camera \n{\n\tlocation < %f, %f, %f >\n\tup < %f, %f, %f>\n\tright < %f, %f, "
                  "%f>\n\tlook_at < %f, %f, %f >\n\tangle %d\n}\n\n",
                  location.x, location.y, location.z, 0.0, prefs.pov_up_aspect, 0.0,
                  prefs.pov_right_aspect, 0.0, 0.0, look_at.x, look_at.y, look_at.z,
                  (int)camera.fov);
}

// The object's data text and a line end, when the preferences ask for it.
void write_object_data(FILE *file, VorlObject *object)
{
    if (prefs.pov_use_object_data && object->data && *object->data)
        fprintf(file, "%s\n", object->data);
}

void write_lights(FILE *file)
{
    for (listitem *link = vorl_get_lights_list(); link; link = link->next) {
        VorlObject *light = (VorlObject *)link->data;
        if (!light)
            continue;
        const point3_t &at = *vorl_object_get_centre(light);
        exact_fprintf(file, "light_source {<%g, %g, %g> color rgb < 1 1 1 >\n", at.x, at.y, at.z);
        write_object_data(file, light);
        fputs("}\n", file);
    }
}

void write_materials(FILE *file)
{
    const int count = vorl_get_num_palette();
    for (int i = 0; i < count; i++) {
        const VorlMaterial *m = vorl_palette_get_material(i);
        const float ambient = (m->ambient[0] + m->ambient[1] + m->ambient[2]) / 3.0f;
        const float specular = (m->specular[0] + m->specular[1] + m->specular[2]) / 3.0f;
        const float roughness = std::max(1.0f - m->shininess / 128.0f, 0.005f);
        exact_fprintf(file,
                      "#declare %s%d = texture { pigment { color rgbf < %g %g %g %g>} finish { "
                      "ambient %g specular %g roughness %g} }\n",
                      kMaterialPrefix, i, m->diffuse[0], m->diffuse[1], m->diffuse[2],
                      m->transparency, ambient, specular, roughness);
    }
}

// A triangle's three corners, in order.
struct Corners {
    const svertex_t *c[3];
    explicit Corners(const Surface *triangle)
    {
        int k = 0;
        for (listitem *link = triangle->corners; link && k < 3; link = link->next)
            c[k++] = (const svertex_t *)link->data;
    }
    const point3_t &position(int k) const { return c[k]->vertex->position; }
};

bool degenerate(const Corners &t)
{
    const point3_t &a = t.position(0), &b = t.position(1), &c = t.position(2);
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    return uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0;
}

void write_triangle(FILE *file, const Surface *triangle)
{
    const Corners t(triangle);
    // POV-Ray skips such a triangle itself; it is written all the same so
    // that the file holds every triangle of the model.
    if (degenerate(t))
        printf("Degenerate triangle ignored\n");
    if (triangle->smooth) {
        fputs("\tsmooth_triangle { ", file);
        for (int k = 0; k < 3; k++) {
            const point3_t &p = t.position(k), &n = t.c[k]->normal;
            exact_fprintf(file,
                          k < 2 ? "<%g, %g, %g>, <%g, %g, %g>, " : "<%g, %g, %g> , <%g, %g, %g> ",
                          p.x, p.y, p.z, n.x, n.y, n.z);
        }
    } else {
        fputs("\ttriangle { ", file);
        for (int k = 0; k < 3; k++) {
            const point3_t &p = t.position(k);
            exact_fprintf(file, k < 2 ? "<%g, %g, %g>, " : "<%g, %g, %g> ", p.x, p.y, p.z);
        }
    }
    fputs("}\n", file);
}

// The slot of each material index (all 65536 a surface can name) among the
// materials of the object being written, -1 for none: made once per file
// and cleared after each object at the entries it used, so that many
// objects cost no more than their triangles.
class MaterialSlots
{
  public:
    MaterialSlots() : slot_of_(UINT16_MAX + 1, -1) {}
    // The triangles by material, the materials in the order the triangles
    // first use them.
    void sort(const std::vector<Surface *> &triangles)
    {
        for (const Surface *triangle : triangles) {
            int &slot = slot_of_[triangle->material];
            if (slot < 0) {
                slot = (int)materials.size();
                materials.push_back(triangle->material);
                if (triangles_of.size() < materials.size())
                    triangles_of.emplace_back();
            }
            triangles_of[slot].push_back(triangle);
        }
    }
    void clear()
    {
        for (size_t i = 0; i < materials.size(); i++) {
            slot_of_[materials[i]] = -1;
            triangles_of[i].clear();
        }
        materials.clear();
    }
    std::vector<int> materials;
    std::vector<std::vector<const Surface *>> triangles_of; // by slot

  private:
    std::vector<int> slot_of_;
};

// One union per material of the triangles, in the order of first use.
void write_triangle_unions(FILE *file, VorlObject *object, const std::vector<Surface *> &triangles,
                           MaterialSlots *slots)
{
    slots->sort(triangles);
    for (size_t i = 0; i < slots->materials.size(); i++) {
        fputs("union {\n", file);
        for (const Surface *triangle : slots->triangles_of[i])
            write_triangle(file, triangle);
        fprintf(file, "texture { %s%d }\n", kMaterialPrefix, slots->materials[i]);
        write_object_data(file, object);
        fputs("}\n", file);
    }
    slots->clear();
}

// "vertex_vectors" and the other lists of a mesh2: the keyword line, the
// count line, then line(triangle) for each, separated by ",\n".
template <typename Line>
void write_mesh_list(FILE *file, const char *keyword, size_t count,
                     const std::vector<Surface *> &triangles, Line &&line)
{
    fprintf(file, "%s {\n%zu,\n", keyword, count);
    for (size_t i = 0; i < triangles.size(); i++) {
        if (i)
            fputs(",\n", file);
        line(i, Corners(triangles[i]));
    }
    fputs("\n}\n", file);
}

// A file name inside a POV-Ray string. POV-Ray takes a backslash and the
// character after it as a pair when it looks for the string's end, and
// turns only \" back into a quote: so a quote is written \", backslashes
// stay as they are, and a run of them before a quote or the string's end
// is made even, so that the string always ends where it should (the name
// POV-Ray then reads differs only for such odd runs).
std::string pov_string(const char *text)
{
    std::string out;
    const char *c = text ? text : "";
    while (*c) {
        if (*c == '\\') {
            size_t run = strspn(c, "\\");
            c += run;
            if ((*c == '"' || !*c) && run % 2)
                run++;
            out.append(run, '\\');
        } else {
            if (*c == '"')
                out += '\\';
            out += *c++;
        }
    }
    return out;
}

// The image type word of a texture file: the suffix of its file part in
// lower case, "jpeg" for jpg and "tiff" for tif, and none for "bmp"
// (POV-Ray's default). A suffix that is not a plain word would break the
// scene outside the quotes: it gives none, and POV-Ray goes by the name.
std::string image_type_word(const char *file_name)
{
    const char *file_part = strrchr(file_name, '/');
    const char *dot = strrchr(file_part ? file_part + 1 : file_name, '.');
    std::string suffix = dot ? dot + 1 : "";
    if (suffix == "bmp" ||
        !std::all_of(suffix.begin(), suffix.end(), [](char c) { return isalnum((unsigned char)c); }))
        return "";
    for (char &c : suffix)
        c = (char)tolower((unsigned char)c);
    if (suffix == "jpg")
        return "jpeg";
    if (suffix == "tif")
        return "tiff";
    return suffix;
}

void write_mesh2(FILE *file, VorlObject *object, const char *texture,
                 const std::vector<Surface *> &triangles)
{
    const size_t count = triangles.size();
    fputs("mesh2 {\n", file);
    write_mesh_list(file, "vertex_vectors", 3 * count, triangles, [&](size_t, const Corners &t) {
        for (int k = 0; k < 3; k++) {
            const point3_t &p = t.position(k);
            exact_fprintf(file, k < 2 ? "<%f,%f,%f>, " : "<%f,%f,%f>", p.x, p.y, p.z);
        }
    });
    write_mesh_list(file, "normal_vectors", 3 * count, triangles, [&](size_t i, const Corners &t) {
        for (int k = 0; k < 3; k++) {
            const point3_t &n = triangles[i]->smooth ? t.c[k]->normal : triangles[i]->normal;
            exact_fprintf(file, k < 2 ? "<%f,%f,%f>, " : "<%f,%f,%f> ", n.x, n.y, n.z);
        }
    });
    write_mesh_list(file, "uv_vectors", 3 * count, triangles, [&](size_t, const Corners &t) {
        for (int k = 0; k < 3; k++) {
            const float u = object->texture_repeat_x * t.c[k]->u + object->texture_offset_x;
            const float v = object->texture_repeat_y * t.c[k]->v + object->texture_offset_y;
            exact_fprintf(file, k < 2 ? "<%f,%f>, " : "<%f,%f>", u, v);
        }
    });
    for (const char *keyword : {"face_indices", "uv_indices"})
        write_mesh_list(file, keyword, count, triangles, [&](size_t i, const Corners &) {
            fprintf(file, "<%zu,%zu,%zu>", 3 * i, 3 * i + 1, 3 * i + 2);
        });
    fprintf(file, "uv_mapping\ntexture { pigment {image_map { %s \"%s\" interpolate 2 }} }\n",
            image_type_word(texture).c_str(), pov_string(texture).c_str());
    write_object_data(file, object);
    fputs("}\n\n", file);
}

void write_object(FILE *file, VorlObject *object, MaterialSlots *slots)
{
    VorlObject *shape = object;
    if (vorl_object_is_subdivided(object))
        if (VorlObject *copy = vorl_object_get_subdivision(object))
            shape = copy;
    listitem *list = vorl_object_get_triangle_surfaces(shape);
    if (!list)
        return;
    std::vector<Surface *> triangles;
    for (listitem *link = list; link; link = link->next)
        triangles.push_back((Surface *)link->data);
    // The list holds them last first.
    std::reverse(triangles.begin(), triangles.end());

    if (object->type != OBJECT_GROUP)
        fprintf(file, "\n// object %s\n", vrml_write::comment(object->name).c_str());
    const char *texture = object->has_texture ? texture_id_to_name(object->texture_index) : nullptr;
    if (texture)
        write_mesh2(file, object, texture, triangles);
    else
        write_triangle_unions(file, object, triangles, slots);
    vorl_surfacelist_free(&list);
}

} // namespace

int write_POV(char *path, VorlObject *world)
{
    if (!path || !world)
        return 0;
    return save_export(path, kDialogExportMessages, [&](FILE *file) {
        if (prefs.pov_file_header && *prefs.pov_file_header)
            fprintf(file, "%s\n", prefs.pov_file_header);
        const ExportCamera camera = export_camera();
        write_camera(file, camera);
        if (camera.walk)
            write_lights(file);
        fputs("\n", file);
        write_materials(file);
        fputs("\nunion {\n", file);
        if (!camera.walk)
            write_lights(file);
        MaterialSlots slots;
        object_tree_walk(world, [&](VorlObject *object) {
            write_object(file, object, &slots);
            return !ferror(file);
        });
        if (!camera.walk) {
            exact_fprintf(file, "\trotate < 0, %g, 0>\n", camera.rotation.y);
            exact_fprintf(file, "\trotate < %g, 0, 0>\n", camera.rotation.x);
            exact_fprintf(file, "\tscale < %g, %g, %g >\n", camera.scale, camera.scale,
                          camera.scale);
        }
        fputs("}\n", file);
        if (prefs.headlight)
            exact_fprintf(file, "light_source {<0, 0, %g> color rgb < 1 1 1 >}\n",
                          camera.location.z);
        return !ferror(file);
    });
}
