// Reading triangle files: binary Alias object-separated triangles, and text
// triangles one per line.
#include "formats/formats.h"
#include "formats/left_out_tally.h"
#include "formats/number_words.h"
#include "model/alloc.h"
#include "model/file_text.h"
#include "model/list.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <algorithm>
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

// What the binary reader changed to keep: texture coordinates that are not
// finite read as 0, colour components outside 0 to 255 held at the nearer
// end. Told once the file is read.
struct AliasChanges {
    long long texture_coordinates = 0;
    long long colours = 0;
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

AliasTriangle triangle_at(ByteReader record, AliasChanges *changes)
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
        if (k == 0) {
            memcpy(triangle.colour, colour, sizeof colour);
            for (float component : colour)
                changes->colours += !(component >= 0 && component <= 255);
        }
        for (float &coordinate : triangle.uv[k]) {
            const float read = record.f32be();
            coordinate = finite_or_zero(read);
            changes->texture_coordinates += coordinate != read;
        }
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
bool read_alias_blocks(const char *path, ByteReader reader, std::vector<AliasTriangle> *triangles,
                       AliasChanges *changes)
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
                triangles->push_back(triangle_at(reader.sub(kTriangleBytes), changes));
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
    AliasChanges changes;
    if (!read_alias_blocks(path, reader.sub(reader.left()), &triangles, &changes))
        return nullptr;
    VorlObject *object = alias_object(triangles);
    if (object_tree_find_non_finite(object)) {
        object_free(object);
        refuse_damaged(path, "a position lies beyond the range of numbers");
        return nullptr;
    }
    if (changes.texture_coordinates)
        load_default_note(
            "Alias triangle file: %lld texture coordinates that are not finite read as 0\n",
            changes.texture_coordinates);
    if (changes.colours)
        load_default_note(
            "Alias triangle file: %lld colour components outside 0 to 255 held at 0 or "
            "255\n",
            changes.colours);
    return finish_object(object, "done");
}

// Whether the next word begins with 0x: the colour, not a position.
bool starts_hex(const char *text)
{
    text += strspn(text, " \t");
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// A word that "%x" reads as the colour: hexadecimal digits after an
// optional 0x, and nothing else. Results: false for any other word; *rgb
// is held at 0x1000000 for larger values.
bool hex_word(const char *text, long long *rgb, const char **end)
{
    text += strspn(text, " \t");
    const char *digits = text + (starts_hex(text) ? 2 : 0);
    const size_t count = strspn(digits, "0123456789abcdefABCDEF");
    if (count == 0 || !strchr(" \t\r\n", digits[count]))
        return false;
    long long value = 0;
    for (size_t i = 0; i < count; i++) {
        const char c = digits[i];
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = std::min(value * 16 + digit, 0x1000000LL);
    }
    *rgb = value;
    *end = digits + count;
    return true;
}

// Why a line does not begin with nine numbers: the first word that is
// not one, after the numbers read.
std::string short_reason(const char *rest, NumberScan scanned, int read)
{
    if (scanned == NumberScan::NotFinite)
        return number_scan_reason(scanned);
    if (only_blanks(rest))
        return number_scan_reason(NumberScan::None);
    if (starts_hex(rest))
        return "the colour " + word_quoted(rest) + " after " + std::to_string(read) + " numbers";
    return word_quoted(rest);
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
    if (file_begins_utf16(file)) {
        load_note("%s\n", kUtf16TextRefused);
        fclose(file);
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
    LeftOutTally left_out;
    {
        FileText text(file);
        size_t length = 0;
        while (char *line = text.line(&length)) {
            line_number++;
            // A zero byte ends the line's text: a triangle after it, where a
            // line end was lost, would go in silence.
            if (strlen(line) != length)
                left_out.add_geometry(std::string("text triangle file: ") + kZeroByteEndsLine,
                                      line_number);
            if (only_blanks(line))
                continue;
            // The nine positions are decimal: a word of 0x is the colour,
            // and a line that has it among them lacks a number.
            float values[9];
            const char *rest = line;
            int read = 0;
            NumberScan scanned = NumberScan::Read;
            while (read < 9 && !starts_hex(rest) &&
                   (scanned = number_word_float(rest, &values[read], &rest)) == NumberScan::Read)
                read++;
            if (read < 9) {
                load_note("text triangle file: line %d holds %s where nine numbers are due\n",
                          line_number, short_reason(rest, scanned, read).c_str());
                good = false;
                break;
            }
            Vertex *corners[3];
            for (int k = 0; k < 3; k++)
                corners[k] = welder.reuse(object, {values[3 * k], values[3 * k + 1], values[3 * k + 2]});
            Surface *surface = new_surface();
            for (Vertex *corner : corners)
                surface_add_vertex(surface, corner, 0, 0);
            long long rgb = 0;
            if (only_blanks(rest)) {
                // No colour: the new surface's material.
            } else if (!hex_word(rest, &rgb, &rest)) {
                left_out.add("text triangle file: a colour that is no hexadecimal number left out",
                             line_number);
                rest += strlen(rest);
            } else if (rgb > 0xFFFFFF) {
                left_out.add("text triangle file: a colour beyond 0xFFFFFF left out", line_number);
            } else {
                surface_set_rgb_long(surface, (long)rgb);
            }
            if (!only_blanks(rest))
                left_out.add("text triangle file: text after the colour left out", line_number);
            object_add_surface_head(object, surface);
            triangle_count++;
        }
        if (good && text.failed()) {
            load_note("text triangle file: a read error after line %d\n", line_number);
            good = false;
        }
    }
    if (good)
        left_out.tell();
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
