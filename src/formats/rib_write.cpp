// Writing RenderMan RIB text: an optional camera header, the scene's lights
// as point lights, and the object tree as nested transform blocks of
// polygons. RenderMan's space is left-handed, so every position is written
// with x negated; frames and normals are mirrored the same way, so that
// what RenderMan composes lands on the mirrored scene.
#include "formats/exact_printf.h"
#include "formats/export_camera.h"
#include "formats/formats.h"
#include "formats/vrml_write.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/matrix.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/triangulate.h"
#include "model/world.h"

#include <vector>

const char *vorl_export_renderman_info = "internal, version 1.1, by Talbrook";

namespace {

void image_size(int *width, int *height)
{
    *width = *height = 400;
    if (!default_view_size(width, height))
        printf("no 3d window is available to get a size from\n");
}

void write_header(FILE *file, int width, int height)
{
    exact_fprintf(file, "Format %d %d %f\n", width, height, height ? (double)width / height : 0.0);
    fputs("Display \"vorlribimage.tif\" \"file\" \"rgb\"\n", file);
    fprintf(file, "Projection \"perspective\" \"fov\" %d\n", prefs.fov);
    fputs("LightSource \"ambientlight\" 1  \"intensity\" 0.3\n", file);
    fputs("\n# make lights cast shadows\nDeclare \"shadows\" \"string\"\n"
          "Attribute \"light\" \"shadows\" \"on\"\n\n",
          file);
    if (prefs.headlight)
        fputs("LightSource \"distantlight\" 1  \"intensity\" 1.0  \"from\"  [ 100 10 -100  ]  "
              "\"to\"  [ 0 0 0  ]  \"lightcolor\"  [ 1 1 1  ]\n\n",
              file);
    fputs("Rotate 180 0 1 0\n\n", file);
    const ExportCamera c = export_camera();
    if (c.walk) {
        exact_fprintf(file, "Scale %g %g %g\n", c.scale, c.scale, c.scale);
        exact_fprintf(file, "Rotate %g 1 0 0\n", c.direction.x);
        exact_fprintf(file, "Rotate %g 0 1 0\n", -c.direction.y);
        exact_fprintf(file, "Rotate %g 0 0 1\n", -c.direction.z);
        exact_fprintf(file, "Translate %g %g %g\n\n", c.location.x, -c.location.y, -c.location.z);
    } else {
        exact_fprintf(file, "Translate %g %g %g\n", c.location.x, -c.location.y, -c.location.z);
        exact_fprintf(file, "Scale %g %g %g\n", c.scale, c.scale, c.scale);
        exact_fprintf(file, "Translate %g %g %g\n", c.offset.x, -c.offset.y, -c.offset.z);
        exact_fprintf(file, "Rotate %g 1 0 0\n", c.rotation.x);
        exact_fprintf(file, "Rotate %g 0 1 0\n", -c.rotation.y);
        exact_fprintf(file, "Translate %g %g %g\n", c.origin.x, -c.origin.y, -c.origin.z);
    }
    fputs("WorldBegin\n", file);
}

void write_lights(FILE *file)
{
    int number = 2;
    for (listitem *link = vorl_get_lights_list(); link; link = link->next) {
        const VorlObject *light = (VorlObject *)link->data;
        if (!light)
            continue;
        exact_fprintf(file,
                      "LightSource \"pointlight\" %d \"from\" [ %g %g %g ] \"intensity\" 1.0  "
                      "\"lightcolor\" [ 1 1 1 ]\n",
                      number++, -light->loc.x, light->loc.y, light->loc.z);
    }
}

// -v, without turning a zero into "-0" where the unmirrored value shows 0.
float mirror(float v)
{
    return 0.0f - v;
}

class ObjectWriter
{
  public:
    explicit ObjectWriter(FILE *file) : file_(file) {}

    // The object and its descendants as nested blocks, without recursion.
    // Lights write no block of their own; their children are placed in the
    // frame of the nearest block around them.
    void write_tree(VorlObject *root)
    {
        frames_.assign(1, root->parent);
        auto open = [&](VorlObject *object) {
            if (object_is_light(object)) {
                frames_.push_back(frames_.back());
                return;
            }
            open_block(object, frames_.back(), open_blocks_++ == 0);
            frames_.push_back(object);
        };
        auto close = [&](VorlObject *object) {
            frames_.pop_back();
            if (object_is_light(object))
                return;
            open_blocks_--;
            fprintf(file_, "AttributeEnd\nTransformEnd\n# Object End %s\n\n",
                    vrml_write::comment(object->name).c_str());
        };
        vrml_write::walk_nested(root, true, open, close);
    }

  private:
    // The object's frame inside frame's (identity without one), mirrored:
    // M R M with M = diag(-1, 1, 1) negates the rotation's entries that mix
    // x with y or z, and M t the translation's x. The attribute block keeps
    // surface, colour and orientation from leaking into the next objects;
    // the mirrored winding is reversed once, in the outermost block.
    void open_block(VorlObject *object, VorlObject *frame, bool outermost)
    {
        float R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        point3_t t = {0, 0, 0};
        if (frame)
            frame_multinv(R, &t, frame->rot, &frame->loc, object->rot, &object->loc);
        for (int k : {1, 2, 3, 6})
            R[k] = mirror(R[k]);
        fprintf(file_, "\n# Object %s\n", vrml_write::comment(object->name).c_str());
        fputs("TransformBegin\nAttributeBegin\n", file_);
        exact_fprintf(file_, "Translate %g %g %g\n", -t.x, t.y, t.z);
        exact_fprintf(file_,
                      "ConcatTransform  [ %g %g %g 0   %g %g %g 0   %g %g %g 0   0 0 0 1 ]\n", R[0],
                      R[1], R[2], R[3], R[4], R[5], R[6], R[7], R[8]);
        if (outermost)
            fputs("ReverseOrientation\n", file_);
        write_contents(object);
    }

    void write_contents(VorlObject *object)
    {
        printf("rib_textures %d\n", prefs.rib_textures);
        printf("has_textures %d\n", object->has_texture);
        textured_ = false;
        if (prefs.rib_textures && object->has_texture) {
            if (const char *name = texture_id_to_name(object->texture_index)) {
                fprintf(file_, "Surface \"paintedplastic\" \"Kd\" 1.0 \"texturename\" \"%s\"\n",
                        vrml_write::quoted(name, true).c_str());
                textured_ = true;
            }
        }
        if (prefs.rib_use_object_data && object->data && *object->data)
            fprintf(file_, "%s\n", object->data);
        int last_material = -1;
        for (listitem *link = object->surfacelist; link; link = link->next) {
            Surface *surface = (Surface *)link->data;
            if (surface && write_surface(object, surface, last_material))
                last_material = surface->material;
        }
    }

    // Results: true when something of the surface was written.
    bool write_surface(VorlObject *object, Surface *surface, int last_material)
    {
        const int corners = surface->corner_count;
        if (corners == 0)
            return false;
        if (corners == 1) {
            printf("ignoring surface with one vertex\n");
            return false;
        }
        if (surface->type == SURFACE_LINE || surface->type == SURFACE_CLOSEDLINE) {
            printf("ignoring line\n");
            return false;
        }
        if (corners == 2) {
            printf("ignoring polygon with two vertices\n");
            return false;
        }
        if (surface->material != last_material) {
            float red = 1, green = 1, blue = 1;
            index_to_3f(surface->material, &red, &green, &blue);
            exact_fprintf(file_, "Color [ %g %g %g ]\n", red, green, blue);
        }
        if (corners <= 4) {
            write_polygon(object, surface->corners, surface);
            return true;
        }
        listitem *triangles = surface_get_triangulations(surface);
        if (!triangles) {
            printf("triangulation of poly with %d vertices failed\n", corners);
            return true;
        }
        for (listitem *link = triangles; link; link = link->next)
            write_polygon(object, ((Surface *)link->data)->corners, surface);
        vorl_surfacelist_free(&triangles);
        printf("poly with %d vertices triangulated\n", corners);
        return true;
    }

    // Positions and normals in the object's own frame with x negated: the
    // block's transform takes both to the mirrored scene.
    void write_polygon(VorlObject *object, listitem *corners, const Surface *shading)
    {
        static const point3_t kOrigin = {0, 0, 0};
        fputs("Polygon \"P\" [ ", file_);
        for (listitem *link = corners; link; link = link->next) {
            point3_t p;
            object_point_global_to_local(object, &((svertex_t *)link->data)->vertex->position, &p);
            exact_fprintf(file_, "%g %g %g  ", -p.x, p.y, p.z);
        }
        fputs("] \"N\" [", file_);
        for (listitem *link = corners; link; link = link->next) {
            const svertex_t *corner = (svertex_t *)link->data;
            point3_t n;
            point_transform_global_to_local(&n, object->rot, &kOrigin,
                                            shading->smooth ? &corner->normal : &shading->normal);
            exact_fprintf(file_, "%g %g %g  ", mirror(n.x), n.y, n.z);
        }
        fputs("]", file_);
        if (textured_) {
            fputs(" \"st\" [ ", file_);
            for (listitem *link = corners; link; link = link->next) {
                const svertex_t *corner = (svertex_t *)link->data;
                exact_fprintf(file_, "%g %g  ", corner->u, corner->v);
            }
            fputs("]", file_);
        }
        fputs("\n", file_);
    }

    FILE *file_;
    bool textured_ = false;
    int open_blocks_ = 0;
    // The object whose frame each open block is in: the root's parent
    // first.
    std::vector<VorlObject *> frames_;
};

} // namespace

int write_renderman(char *path, VorlObject *world)
{
    if (!path || !world)
        return 0;
    static const ExportMessages messages = {kCantOpenForWriting, "can't write file %s\n",
                                            "written file %s\n", ExportChannel::Dialog};
    return save_export(path, messages, [&](FILE *file) {
        int width, height;
        image_size(&width, &height);
        fprintf(file, "# RenderMan RIB file generated by %s\n", get_version_string());
        if (prefs.output_rib_header)
            write_header(file, width, height);
        fputs("\n", file);
        write_lights(file);
        ObjectWriter writer(file);
        for (listitem *link = world->childrenlist; link; link = link->next)
            if (link->data)
                writer.write_tree((VorlObject *)link->data);
        if (prefs.output_rib_header)
            fputs("WorldEnd\n", file);
        return !ferror(file);
    });
}
