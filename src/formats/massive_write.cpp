// Writing MASSIVE scenes (".massive"): each top-level object a block of
// nested braces holding its surfaces as shapes and its descendants as
// nested objects.
#include "formats/exact_printf.h"
#include "formats/formats.h"
#include "formats/text_write.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/world.h"

#include <cstdio>
#include <vector>

const char *vorl_export_massive_info = "internal, version 1.1, by Talbrook";

namespace {

// "{ { %f,%f,%f }, { rotation rows } } }" of the object's local frame (the
// caller writes what leads and ends the line).
void write_frame(FILE *file, VorlObject *object)
{
    // The object's local frame comes from object_global_to_local: r holds nine rotation values,
    // written as three rows of three with %g, and t holds the offset, written with %f.
    float r[9];
    point3_t t;
    object_global_to_local(object, r, &t);
    exact_fprintf(file, "                { { %f,%f,%f }, { {%g,%g,%g},{%g,%g,%g},{%g,%g,%g} } }",
                  t.x, t.y, t.z, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
}

// One shape per surface, lines included, each after ",\n" but the first,
// the last followed by "\n".
void write_shapes(FILE *file, VorlObject *object)
{
    bool first_shape = true;
    // Null surfaces are skipped without clearing first_shape, so the ",\n" separator falls only
    // between shapes that are actually written.
    for (listitem *link = object->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        if (!surface)
            continue;
        if (!first_shape)
            fputs(",\n", file);
        first_shape = false;
        // A material with no string form is written as "#000000".
        const char *colour = index_to_string(surface->material);
        fputs("                        { { shape :\n", file);
        fprintf(file, "                            { { \"%s\\0\" },\n", colour ? colour : "#000000");
        fputs("                              polygon:  {{ \n", file);
        bool first_corner = true;
        for (listitem *corner = surface->corners; corner; corner = corner->next) {
            const svertex_t *c = (const svertex_t *)corner->data;
            // Corners without a vertex are skipped, and first_corner stays true until one is
            // written, so the comma goes only between written corners.
            if (!c || !c->vertex)
                continue;
            point3_t p;
            // Corners are written in the object's local coordinates, the same frame that
            // write_frame writes for the object.
            object_point_global_to_local(object, &c->vertex->position, &p);
            exact_fprintf(file,
                          first_corner ? "                                  {%f,%f,%f}"
                                       : ",\n                                  {%f,%f,%f}",
                          p.x, p.y, p.z);
            first_corner = false;
        }
        fputs(" }}\n", file);
        fputs("                            },\n"
              "                             {}\n"
              "                             },\n",
              file);
        // Each shape carries a zero offset and an identity rotation, since its corners are already
        // local.
        fputs("                          { { 0,0,0 }, { { 1.0,0.0,0.0 }, { 0.0,1.0,0.0 },\n"
              "                    { 0.0,0.0,1.0 } } } }",
              file);
    }
    // An object with no surface writes nothing here, not even the newline.
    if (!first_shape)
        fputs("\n", file);
}

void write_body_start(FILE *file, VorlObject *object)
{
    fputs("                {\n"
          "                    noshape : null,\n"
          "                    { \n",
          file);
    // The body is left open after its shapes; write_block writes the children and closes it.
    write_shapes(file, object);
}

// This opens a top-level block, and write_block_end closes the braces left open here once the body
// is closed.
void write_block_start(FILE *file)
{
    fputs("{\n    {\n    text: \n        {\n", file);
    for (int i = 0; i < 3; i++)
        fputs("            {\"\\0\" },\n", file);
    fputs("            { { 0.0, 0.0, 0.0}, { 0.0, 0.0, 0.0} }\n"
          "            },\n\n"
          "        {\n        },\n\n"
          "        {\n"
          "            {\n",
          file);
}

void write_block_end(FILE *file, VorlObject *object)
{
    fputs("                0.2\n"
          "            }\n"
          "        },\n\n"
          "        {\n"
          "            {\n"
          "                { \"normal\\0\" },\n"
          "                { 0.0, 4.0, 0.0, 0.0, uniform: null },\n"
          "                { 1.0, 4.0, 0.0, 1.0, plateau: {40.0, 0.2, 80.0} },\n"
          "                80.0,\n"
          "                20.0\n"
          "            }\n"
          "        }\n"
          "    },\n",
          file);
    write_frame(file, object);
    // The final "};" ends the block, so the file holds one such block per top-level object, one
    // after another.
    fputs(",\n    {\n    }\n\n};\n", file);
}

// The top-level object's block, its descendants nested in its body.
void write_block(FILE *file, VorlObject *root)
{
    // Per open object: how many of its children are written so far. An
    // object's children are separated by ",\n", the last followed by "\n".
    std::vector<int> written_children;
    // written_children relies on each object's first function running before those of its children
    // and its second function running after them.
    text_write::walk_nested(
        root, true,
        [&](VorlObject *object) {
            if (object == root) {
                write_block_start(file);
            } else {
                // The post-increment tests the count before this child: the first child sees 0 and
                // gets no separator, while the second sees 1 and is preceded by ",\n".
                if (written_children.back()++ > 0)
                    fputs(",\n", file);
                fputs("            {\n", file);
            }
            write_body_start(file, object);
            // This is pushed after the body start so that this object's own children count from
            // zero.
            written_children.push_back(0);
        },
        [&](VorlObject *object) {
            // The last child's block gets its closing newline only if there was a child.
            if (written_children.back() > 0)
                fputs("\n", file);
            written_children.pop_back();
            fputs("                    }\n                },\n", file);
            // The root closes with the fixed trailer and then its frame; a nested object closes
            // with its frame alone.
            if (object == root) {
                write_block_end(file, object);
            } else {
                write_frame(file, object);
                fputs("\n            }\n", file);
            }
        });
}

} // namespace

int write_massive(char *path, VorlObject *world)
{
    static const ExportMessages messages = {kCantOpenForWriting, "can't write file %s\n",
                                            "written Massive file %s\n", ExportChannel::Dialog};
    // With no world, 0 is returned and nothing is written.
    if (!world)
        return 0;
    return save_export(path, messages, [&](FILE *file) {
        // Null entries are skipped, and each top-level child becomes one block.
        for (listitem *link = world->childrenlist; link; link = link->next)
            if (link->data)
                write_block(file, (VorlObject *)link->data);
        // Writing counts as successful only if the stream shows no error flag.
        return !ferror(file);
    });
}
