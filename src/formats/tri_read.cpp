// Reading triangle files: binary Alias object-separated triangles, and text
// triangles one per line.
#include "formats/formats.h"
#include "model/alloc.h"
#include "model/file_text.h"
#include "model/list.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

const char *vorl_import_aliastri_info = "internal, by Talbrook";

namespace {

constexpr uint32_t kAliasMagic = 123322;
constexpr float kObjectStart = 99999.0f;
constexpr float kObjectEnd = -99999.0f;
// Three corners of eleven floats: unused, position, colour, u and v.
constexpr size_t kCornerBytes = 44;
constexpr size_t kTriangleBytes = 3 * kCornerBytes;

struct AliasTriangle {
    point3_t position[3];
    float colour[3]; // of the first corner, 0 to 255
    float uv[3][2];
};

const char *const kTextFormatError =
    "Error whilst loading triangle file.\nformat of triangle file is:\neach line contains 9 "
    "floating point numbers and one hex value e.g.:\n0.0 0.0 0.0  1.0 0.0 0.0  1.0 1.0 0.0  "
    "0xffffff\nrepresents 3 vertices of a triangle.  hex value if 0xRRGGBB col - in this case "
    "white\nduplicate vertices are aggregated when loaded.\n";

float float_of(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

AliasTriangle triangle_at(ByteReader record)
{
    AliasTriangle triangle;
    for (int k = 0; k < 3; k++) {
        record.skip(12);
        triangle.position[k].x = record.f32be();
        triangle.position[k].y = record.f32be();
        triangle.position[k].z = record.f32be();
        float colour[3];
        for (float &component : colour)
            component = record.f32be();
        if (k == 0)
            memcpy(triangle.colour, colour, sizeof colour);
        triangle.uv[k][0] = finite_or_zero(record.f32be());
        triangle.uv[k][1] = finite_or_zero(record.f32be());
    }
    return triangle;
}

// Passes over a name ended by a zero byte; its text is only traced.
bool skip_name(ByteReader &reader, const char *what)
{
    const void *zero = memchr(reader.here(), 0, reader.left());
    if (!zero)
        return false;
    const size_t length = (size_t)((const unsigned char *)zero - reader.here());
    debugf("%s %.255s\n", what, (const char *)reader.here());
    return reader.skip(length + 1);
}

bool refuse_damaged(const char *path, const char *reason)
{
    message_dialog("The Alias triangle file '%s' is damaged: %s.", path, reason);
    return false;
}

// The triangle records of the file's blocks, in file order. Each block is
// a start marker, a name, a count, then (count not 0) a texture name and
// the records, an end marker and the name again. Anything else where a
// marker belongs is refused: the word cannot be told from the start of a
// record, and reading records from it would take whatever follows for
// geometry.
// Results: false after the message_dialog saying why.
bool read_alias_blocks(const char *path, ByteReader reader, std::vector<AliasTriangle> *triangles)
{
    while (!reader.at_end()) {
        if (!reader.has(4))
            return refuse_damaged(path, "it ends inside a word");
        const uint32_t word = reader.u32be();
        if (float_of(word) != kObjectStart)
            return refuse_damaged(path, "an object does not begin with its start marker");
        if (!skip_name(reader, "object"))
            return refuse_damaged(path, "it ends inside an object name");
        if (!reader.has(4))
            return refuse_damaged(path, "it ends before an object's triangle count");
        const int32_t count = reader.i32be();
        if (count < 0)
            return refuse_damaged(path, "an object has a negative triangle count");
        if (count > 0) {
            if (count > kMaxAliasTriangles - (int32_t)triangles->size()) {
                message_dialog("Error: too many triangles; increase MAXTRIANGLES\n");
                return false;
            }
            if (!skip_name(reader, "texture"))
                return refuse_damaged(path, "it ends inside a texture name");
            if (!reader.has((size_t)count, kTriangleBytes))
                return refuse_damaged(path, "it ends inside an object's triangles");
            for (int32_t i = 0; i < count; i++)
                triangles->push_back(triangle_at(reader.sub(kTriangleBytes)));
        }
        if (!reader.has(4) || float_of(reader.u32be()) != kObjectEnd)
            return refuse_damaged(path, "an object does not close with its end marker");
        if (!skip_name(reader, "end of object"))
            return refuse_damaged(path, "it ends inside an object name");
    }
    return true;
}

VorlObject *alias_object(const std::vector<AliasTriangle> &triangles)
{
    VorlObject *object = vorl_new_object();
    ObjectEnds ends(object);
    for (const AliasTriangle &triangle : triangles) {
        Vertex *corners[3];
        for (int k = 2; k >= 0; k--) {
            point3_t position = triangle.position[k];
            point_swap_yz(&position);
            corners[k] = new_vertex_set(position.x, position.y, position.z);
            ends.add_vertex(corners[k]);
        }
        Surface *surface = new_surface();
        for (int k = 2; k >= 0; k--)
            surface_add_vertex(surface, corners[k], triangle.uv[k][0], triangle.uv[k][1]);
        surface_set_col(surface, rgb_to_index(rgb_float255v_to_long(triangle.colour)));
        object_add_surface_head(object, surface);
    }
    return object;
}

VorlObject *finish_object(VorlObject *object, const char *done)
{
    display_message("Calculating normals...");
    object_calc_normals_force(object);
    display_message("%s", done);
    return object;
}

VorlObject *read_alias_file(const char *path)
{
    std::vector<unsigned char> bytes;
    if (!read_whole_file(path, &bytes)) {
        message_dialog("reader: could not open file '%s'", path);
        return nullptr;
    }
    ByteReader reader(bytes);
    if (reader.u32be() != kAliasMagic) {
        message_dialog("%s is not a Alias object separated triangle file, magic number is wrong.",
                       path);
        return nullptr;
    }
    std::vector<AliasTriangle> triangles;
    if (!read_alias_blocks(path, reader.sub(reader.left()), &triangles))
        return nullptr;
    VorlObject *object = alias_object(triangles);
    if (object_tree_find_non_finite(object)) {
        object_free(object);
        refuse_damaged(path, "a position lies beyond the range of numbers");
        return nullptr;
    }
    return finish_object(object, "done");
}

bool blank(const char *line)
{
    return line[strspn(line, " \t\r\n\f\v")] == '\0';
}

// The colour after the nine numbers, as "%x" reads it (an optional 0x, hex
// digits). Results: false when none is there.
bool scan_colour(const char *text, long *rgb)
{
    char *end = nullptr;
    const unsigned long value = strtoul(text, &end, 16);
    if (end == text)
        return false;
    *rgb = (long)(value & 0xFFFFFFFFul);
    return true;
}

} // namespace

VorlObject *vorl_import_aliastri(char *path)
{
    FILE *file = path ? fopen(path, "rb") : nullptr;
    unsigned char magic[4];
    if (!file || fread(magic, 1, 4, file) != 4) {
        printf("failed to read maginc from file %s\n", path ? path : "");
        if (file)
            fclose(file);
        return vorl_import_tri(path);
    }
    fclose(file);
    if (ByteReader(magic, 4).u32be() != kAliasMagic)
        return vorl_import_tri(path);
    return read_alias_file(path);
}

VorlObject *vorl_import_tri(char *path)
{
    FILE *file = path ? fopen(path, "r") : nullptr;
    if (!file) {
        load_note("can't open file for reading\n");
        return nullptr;
    }
    display_message("Loading TRI file...");
    VorlObject *object = vorl_new_object();
    // New shared vertices go in front; the list is turned round at
    // the end so that they stand in the order they first appear.
    VertexAtPoint welder(object);
    bool good = true;
    int triangle_count = 0;
    int line_number = 0;
    {
        FileText text(file);
        while (char *line = text.line()) {
            line_number++;
            if (blank(line))
                continue;
            float values[9];
            const char *rest = line;
            int read = 0;
            NumberScan scanned = NumberScan::Read;
            while (read < 9 &&
                   (scanned = number_scan_float(rest, &values[read], &rest)) == NumberScan::Read)
                read++;
            if (read < 9) {
                load_note("text triangle file: line %d holds %s where nine numbers are due\n",
                          line_number, number_scan_reason(scanned));
                good = false;
                break;
            }
            Vertex *corners[3];
            for (int k = 0; k < 3; k++)
                corners[k] = welder.reuse(object, {values[3 * k], values[3 * k + 1], values[3 * k + 2]});
            Surface *surface = new_surface();
            for (Vertex *corner : corners)
                surface_add_vertex(surface, corner, 0, 0);
            long rgb;
            if (scan_colour(rest, &rgb))
                surface_set_rgb_long(surface, rgb);
            object_add_surface_head(object, surface);
            triangle_count++;
        }
        good = good && !text.failed();
    }
    fclose(file);
    list_reverse(&object->vertexlist);
    if (good && triangle_count == 0)
        load_note("text triangle file: no triangle in it\n");
    if (!good || triangle_count == 0) {
        fputs(kTextFormatError, stderr);
        object_free(object);
        return nullptr;
    }
    return finish_object(object, "done.");
}
