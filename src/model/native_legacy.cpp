// native_legacy.cpp: reading native model files of versions 0 to 10 (fixed record layout).
#include "model/alloc.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/matrix.h"
#include "model/native_file.h"
#include "model/native_read_losses.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/primitives.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kNewestLegacyVersion = 10;
// Words are cut to this length (the rest is consumed): no keyword or number
// of the format comes near it, and a hostile word costs no memory.
constexpr size_t kMaxWordLength = 255;

const char *const kSurfaceTypeWords[] = {"polygon", "closedline", "line", "tmesh"};
constexpr int kSurfaceTypeCount = sizeof kSurfaceTypeWords / sizeof kSurfaceTypeWords[0];

bool surfacetype_known(const char *word)
{
    for (int type = 0; word && type < kSurfaceTypeCount; type++)
        if (strcmp(word, kSurfaceTypeWords[type]) == 0)
            return true;
    return false;
}

// The file as the reader walks it: words separated by white space, whatever
// the line breaks, with a counter of the line being read for the messages.
// The state is the reader's own (not global), since the dialogs it shows
// run nested event loops.
class Source {
public:
    // byte_by_byte: the stream is left right after what was read.
    Source(FILE *file, int line, bool byte_by_byte = false)
        : line(line), text_(file, byte_by_byte)
    {
        struct stat info;
        if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode))
            size_ = info.st_size;
    }

    int get()
    {
        int c = text_.get();
        if (c == EOF)
            ended = true;
        else if (c == '\n')
            line++;
        return c;
    }
    void unget(int c)
    {
        if (c == EOF)
            return;
        if (c == '\n')
            line--;
        text_.unget();
    }
    // Bytes not read yet; -1 when the file's size is unknown.
    long long left() const { return size_ < 0 ? -1 : size_ - text_.consumed(); }
    // Skips white space. Results: false at the end of the file.
    bool skip_space()
    {
        int c;
        do
            c = get();
        while (c != EOF && isspace(c));
        unget(c);
        return c != EOF;
    }
    void skip_blanks()
    {
        int c;
        do
            c = get();
        while (c == ' ' || c == '\t');
        unget(c);
    }
    // Consumes one line end (LF, CR or CRLF) when one comes next.
    void skip_line_end()
    {
        int c = get();
        if (c == '\r') {
            c = get();
            if (c != '\n')
                unget(c);
        } else if (c != '\n') {
            unget(c);
        }
    }
    // Consumes the rest of the line and its end.
    void skip_line()
    {
        int c;
        do
            c = get();
        while (c != EOF && c != '\n' && c != '\r');
        unget(c);
        skip_line_end();
    }
    // The next word. Results: false (out empty) at the end of the file.
    bool word(std::string &out)
    {
        if (has_pushed_) {
            has_pushed_ = false;
            out = pushed_;
            return true;
        }
        out.clear();
        if (!skip_space()) {
            ran_out = true;
            return false;
        }
        text_.take_until(out, kMaxWordLength, [](unsigned char c) { return isspace(c) != 0; });
        unget(get()); // notes the end of the file when the word ran up to it
        return true;
    }
    // The word given back is the next one word reads.
    void push_back(const std::string &word)
    {
        pushed_ = word;
        has_pushed_ = true;
    }
    // A word that could not be read where it stood: 0 or the default
    // takes its place.
    void lose_word() { losses.words.add(1, line); }
    // Appends the next count bytes to out (fewer at the end of the file).
    void take(std::string &out, size_t count)
    {
        const size_t start = out.size();
        if (text_.take(out, count) < count)
            ended = true;
        line += (int)std::count(out.begin() + start, out.end(), '\n');
    }
    // Each line of the table starts with a keyword the reader does not look
    // at, beyond this: a number where it stands means a line is missing
    // before it, and the values after it are not the ones the layout says.
    void skip_keyword()
    {
        std::string keyword;
        float number;
        const char *end = nullptr;
        if (word(keyword) &&
            number_scan_float(keyword.c_str(), &number, &end) != NumberScan::None && !*end)
            lose_word();
    }

    // Records the fault that ends the whole read (the first one counts),
    // at the line being read or at the given one.
    void fail(const char *format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        record_fault(line, format, args);
        va_end(args);
    }
    void fail_at(int at, const char *format, ...) __attribute__((format(printf, 3, 4)))
    {
        va_list args;
        va_start(args, format);
        record_fault(at, format, args);
        va_end(args);
    }
    // Records why a record was abandoned (its parent goes on without it).
    void abandon(const char *format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        abandoned = formatted(format, args);
        va_end(args);
        abandoned_line = line;
    }
    bool failed() const { return !error.empty(); }

    int line;
    // What the read went on without.
    NativeReadLosses losses;
    // The line each object's record began at, for faults found once the
    // tree is complete.
    std::unordered_map<const VorlObject *, int> object_lines;
    bool ended = false; // the end of the file was met
    bool ran_out = false; // ... where a word was due
    bool nothing_left = false; // ... where a record was to begin
    std::string error;  // the fault that ends the read, at error_line
    int error_line = 0;
    std::string abandoned; // why the last record failed, at abandoned_line
    int abandoned_line = 0;

private:
    static std::string formatted(const char *format, va_list args)
    {
        char text[512];
        vsnprintf(text, sizeof text, format, args);
        return text;
    }
    void record_fault(int at, const char *format, va_list args)
    {
        if (failed())
            return;
        error = formatted(format, args);
        error_line = at;
        // After an abandoned record the read goes on from where it stopped,
        // which may be the middle of that record: a fault found there most
        // likely comes from it.
        if (!abandoned.empty()) {
            error = abandoned + "\n(reading on from there, line " + std::to_string(at) + ": " +
                    error + ")";
            error_line = abandoned_line;
        }
    }

    FileText text_;
    std::string pushed_;
    bool has_pushed_ = false;
    long long size_ = -1;
};

// How the next word read as a number.
enum class WordRead { Read, Garbled, EndOfFile };

// The integer of the next word, as "%d" reads it (clamped to int); a word
// with more after the number is Garbled, its number read.
WordRead read_int(Source &source, int *out, std::string *text = nullptr)
{
    std::string word;
    if (!source.word(word))
        return WordRead::EndOfFile;
    if (text)
        *text = word;
    long long value;
    const char *end = nullptr;
    if (number_scan_whole(word.c_str(), &value, &end) == NumberScan::None)
        return WordRead::Garbled;
    *out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return *end ? WordRead::Garbled : WordRead::Read;
}

// A count after its keyword; 0 when the file ends first (the remaining
// counts are then unread). A word that is no count leaves the layout of
// the rest unknown: the read fails. line (may be NULL) gets the count's
// line.
int read_count(Source &source, int *line = nullptr)
{
    source.skip_keyword();
    int count = 0;
    std::string word;
    if (read_int(source, &count, &word) == WordRead::Garbled && !source.failed()) {
        source.fail("expected a whole number, got '%.40s'", word.c_str());
        count = 0;
    }
    if (line)
        *line = source.line;
    return count;
}

// A flag after its keyword: the number's bit 0; a word that is no number
// is told and read as 0.
int read_flag(Source &source)
{
    source.skip_keyword();
    int value = 0;
    if (read_int(source, &value) == WordRead::Garbled) {
        source.lose_word();
        value = 0;
    }
    return value & 1;
}

// The next word as a float; a word that holds no number gives 0, as atof,
// and is told (so is one with more after its number, which is read).
// Results: false when there is no word left, or after recording the fault
// for a number that is not finite.
bool read_float(Source &source, float *out, std::string *text = nullptr)
{
    std::string word;
    if (!source.word(word))
        return false;
    if (text)
        *text = word;
    const char *end = nullptr;
    NumberScan scan = number_scan_float(word.c_str(), out, &end);
    if (scan == NumberScan::NotFinite) {
        source.fail("%s ('%.40s')", number_scan_reason(scan), word.c_str());
        return false;
    }
    if (scan == NumberScan::None)
        *out = 0;
    if (scan == NumberScan::None || *end)
        source.lose_word();
    return true;
}

float read_float_or_zero(Source &source)
{
    float value = 0.0f;
    read_float(source, &value);
    return value;
}

// The next word as a hexadecimal number, with or without "0x" ("%x"); 0
// when it holds none, which is told.
long read_hex(Source &source)
{
    std::string text;
    if (!source.word(text))
        return 0;
    char *end = nullptr;
    const unsigned long value = strtoul(text.c_str(), &end, 16);
    if (end == text.c_str() || *end)
        source.lose_word();
    return static_cast<long>(value & 0xffffffffUL);
}

void read_quoted(Source &source, char *buffer)
{
    int length = 0;
    source.skip_blanks();
    int c = source.get();
    if (c != '"') {
        printf("expected a quoted string at line %d - read unquoted...\n", source.line);
        source.lose_word();
        source.unget(c);
    }
    for (;;) {
        c = source.get();
        if (c == EOF || c == '"')
            break;
        if (c == '\n' || c == '\r') {
            source.unget(c);
            source.skip_line_end();
            break;
        }
        // Characters past the bound are consumed, so the next read starts
        // after the text.
        if (length < kQuotedStringMax)
            buffer[length++] = static_cast<char>(c);
    }
    buffer[length] = '\0';
}

int read_material(Source &source)
{
    source.skip_keyword();
    long diffuse = read_hex(source);
    long ambient = read_hex(source);
    long emissive = read_hex(source);
    long specular = read_hex(source);
    material_template_t wanted;
    // Three floats per colour: the template keeps specular before emissive,
    // the file the other way round.
    long_rgb_to_floats(diffuse, &wanted.diffuse[0], &wanted.diffuse[1], &wanted.diffuse[2]);
    long_rgb_to_floats(ambient, &wanted.ambient[0], &wanted.ambient[1], &wanted.ambient[2]);
    long_rgb_to_floats(specular, &wanted.specular[0], &wanted.specular[1], &wanted.specular[2]);
    long_rgb_to_floats(emissive, &wanted.emissive[0], &wanted.emissive[1], &wanted.emissive[2]);
    wanted.shininess = read_float_or_zero(source);
    wanted.transparency = read_float_or_zero(source);
    // A read that fails adds nothing to the palette.
    if (source.failed())
        return -1;
    return vorl_palette_get_new_material_index(&wanted);
}

// The palette index of a surface record's material line. Results: -1
// after recording the fault for an index a surface cannot hold.
int read_surface_material(Source &source, int version)
{
    int index;
    if (version >= 8) {
        index = read_material(source);
    } else {
        if (version >= 1)
            source.skip_keyword();
        long colour = read_hex(source);
        // Up to version 3 colours were stored 0xBBGGRR.
        if (version <= 3)
            colour = reverse_rgb(colour);
        index = rgb_to_index(colour);
    }
    if (source.failed())
        return -1;
    // Surfaces hold 16-bit indexes: a later entry would name another
    // material once stored.
    if (index < 0 || index > kMaxMaterialIndex) {
        source.fail("palette entry %d is beyond the %d materials a surface can refer to", index,
                    kMaxMaterialIndex + 1);
        return -1;
    }
    return index;
}

// The string item: a length, then exactly that many bytes (the line end
// after the length is not part of them), then the rest of the line.
void read_string_item(Source &source, VorlObject *object)
{
    int length = 0;
    if (read_int(source, &length) == WordRead::Garbled)
        source.lose_word();
    source.skip_blanks();
    source.skip_line_end();
    if (length < 1)
        return;
    // Grown as it is read: the length is bounded by what the file holds,
    // never allocated as written.
    std::string text;
    source.take(text, static_cast<size_t>(length));
    printf("STRING %d, string \"%s\" \n", static_cast<int>(text.size()), text.c_str());
    vorl_object_set_data(object, text.c_str());
    source.skip_blanks();
    // Text after the bytes on their last line: the length and the text do
    // not agree.
    const int next = source.get();
    if (next != EOF && next != '\n' && next != '\r')
        source.lose_word();
    source.unget(next);
    source.skip_line_end();
}

void read_data_items(Source &source, VorlObject *object, int count)
{
    std::string keyword;
    char text[kQuotedStringMax + 1];
    for (int i = 0; i < count && source.word(keyword); i++) {
        if (keyword == "string") {
            read_string_item(source, object);
        } else if (keyword == "url") {
            read_quoted(source, text);
            object_set_url(object, text);
        } else if (keyword == "texture") {
            read_quoted(source, text);
            object_set_init_texture(object, text, text);
        } else {
            // An item of no known kind: its line is left out.
            source.losses.lines.add(1, source.line);
            source.skip_line();
        }
    }
}

// The object's vertices in list order, with the texture coordinates of the
// vertex lines that carried them (0, 0 for the others).
struct CornerSource {
    std::vector<Vertex *> vertices;
    std::vector<float> uv; // two per vertex
};

// Results: false after recording the fault when the count is more than the
// file holds or a number is not finite.
bool read_vertices(Source &source, int version, VorlObject *object, int count, int count_line,
                   CornerSource *corners)
{
    // A box or sphere of the record came first: its vertices hold the first
    // positions of the list.
    for (listitem *link = object->vertexlist; link; link = link->next) {
        corners->vertices.push_back(static_cast<Vertex *>(link->data));
        corners->uv.insert(corners->uv.end(), {0.0f, 0.0f});
    }
    const int numbers = version >= 2 && version <= 9 ? 5 : 3;
    // Each number takes a character and a separator at least: a count
    // beyond that is a fault of the file, found before anything is read.
    const long long left = source.left();
    if (left >= 0 && count > (left + 1) / (2 * numbers)) {
        source.fail_at(count_line, "numvert %d is more than the rest of the file holds", count);
        return false;
    }
    listitem *tail = nullptr;
    int read = 0;
    for (; read < count; read++) {
        float value[5] = {0, 0, 0, 0, 0};
        // A vertex that does not begin with a number: the count promised
        // more vertices than the record holds, and the word is what
        // follows them (a surface's material line).
        std::string first;
        if (source.word(first)) {
            float probe;
            if (number_scan_float(first.c_str(), &probe) == NumberScan::None) {
                source.push_back(first);
                printf("numvert %d (line %d), but only %d vertices follow\n", count, count_line,
                       read);
                source.losses.missing_vertices.add(count - read, source.line);
                break;
            }
            source.push_back(first);
        }
        bool complete = true;
        for (int k = 0; k < numbers && complete; k++)
            complete = read_float(source, &value[k]);
        if (source.failed())
            return false;
        if (!complete) {
            source.fail("numvert %d (line %d), but the file ends after %d vertices", count,
                        count_line, read);
            return false;
        }
        Vertex *vertex = new_vertex_set(value[0], value[1], value[2]);
        if (!vertex)
            break;
        tail = vorl_object_add_vertex_fast(object, vertex, tail);
        corners->vertices.push_back(vertex);
        corners->uv.insert(corners->uv.end(), {value[3], value[4]});
    }
    debugf("%d vertices read\n", read);
    return true;
}

// Reads one surface record into a new surface. Results: the surface; NULL
// after the message when a corner names no vertex or is no integer.
Surface *read_surface_record(Source &source, int version, const CornerSource &corners)
{
    Surface *surface = new_surface();
    if (!surface)
        return nullptr;
    int material = read_surface_material(source, version);
    if (source.failed()) {
        surface_free(surface);
        return nullptr;
    }
    surface_set_col(surface, material);
    if (version >= 1) {
        source.skip_keyword();
        std::string type;
        source.word(type);
        if (!surfacetype_known(type.c_str()))
            source.lose_word();
        surface_set_type(surface, string_to_surfacetype(type.c_str()));
    }
    if (version >= 3)
        surface_set_shading(surface, read_flag(source));
    if (version >= 5)
        surface_set_twosided(surface, read_flag(source));
    const int vertex_count = static_cast<int>(corners.vertices.size());
    listitem *tail = nullptr; // appending behind it keeps a big polygon linear
    for (;;) {
        int index = 0;
        if (read_int(source, &index) != WordRead::Read) {
            printf("error: expected vertex-index (int or -1) at line %d\n", source.line);
            source.abandon("expected a vertex index (int or -1)");
            surface_free(surface);
            return nullptr;
        }
        if (index == -1)
            break;
        if (index < 0 || index >= vertex_count) {
            printf("bad surface index at line %d\n", source.line);
            source.abandon("bad surface index %d (the object has %d vertices)", index,
                           vertex_count);
            surface_free(surface);
            return nullptr;
        }
        // Version 10 gives each corner its own pair; 2 to 9 the vertex
        // line's; older files none (the pairs are 0 then).
        float u = corners.uv[2 * index];
        float v = corners.uv[2 * index + 1];
        if (version >= 10) {
            u = read_float_or_zero(source);
            v = read_float_or_zero(source);
            if (source.failed()) {
                surface_free(surface);
                return nullptr;
            }
        }
        debugf("vertex index = %d,  tx = %f, ty = %f\n", index, u, v);
        if (listitem *added = surface_add_vertex_fast(surface, corners.vertices[index], u, v, tail))
            tail = added;
    }
    return surface;
}

// Turns the record's frame (translation and rotation relative to the
// parent, vertices in the object's own frame) into world values, as the
// current reader's fix-up does. The children are read afterwards, so only
// the object itself moves.
void place_in_parent(VorlObject *object, VorlObject *parent, point3_t translation,
                     const float *rotation)
{
    float world_rotation[9];
    if (parent) {
        matrix_rotate_point(parent->rot, &translation);
        matrix_multiply(parent->rot, rotation, world_rotation);
        translation.x += parent->loc.x;
        translation.y += parent->loc.y;
        translation.z += parent->loc.z;
    } else {
        matrix_copy(rotation, world_rotation);
    }
    matrix_copy(world_rotation, object->rot);
    if (!matrix_is_identity(world_rotation))
        for (listitem *link = object->vertexlist; link; link = link->next)
            matrix_rotate_point(world_rotation, &static_cast<Vertex *>(link->data)->position);
    translate_object(object, &translation);
}

// The record's name and type, then a new object of that type so named.
// Results: NULL when nothing is left to read or no object can be made.
VorlObject *read_record_head(Source &source)
{
    if (!source.skip_space()) {
        source.abandon("the file ends where an object was expected");
        source.nothing_left = true;
        return nullptr;
    }
    char name[kQuotedStringMax + 1];
    const int first_line = source.line;
    source.skip_keyword();
    read_quoted(source, name);
    int type = read_count(source);
    if (source.failed())
        return nullptr;
    // A code of no known type makes an ordinary object.
    if (type != OBJECT_NORMAL && type != OBJECT_GROUP && type != OBJECT_LIGHT &&
        type != OBJECT_WORLD && type != 3 && type != 4)
        source.lose_word();
    VorlObject *object = new_object(type);
    if (!object) {
        printf("can't create object (memory problem?)\n");
        source.abandon("can't create object (memory problem?)");
        return nullptr;
    }
    object_set_name(object, name);
    source.object_lines[object] = first_line;
    if (type == 3 || type == 4) {
        source.skip_keyword();
        float size[3];
        for (float &s : size)
            s = read_float_or_zero(source);
        if (source.failed()) {
            object_free(object);
            return nullptr;
        }
        if (type == 3) {
            printf("found a cube %f %f %f\n", size[0], size[1], size[2]);
            object_add_cube_view(object, size[0], size[1], size[2]);
        } else {
            printf("found a sphere %f %f %f\n", size[0], size[1], size[2]);
            object_add_sphere_view(object, size[0]);
        }
    }
    return object;
}

// A record whose children are being read.
struct OpenRecord {
    VorlObject *object;
    int numkids;
    int tried;      // children read or failed so far
    listitem *tail; // the last link of the object's children
};

// Reads one object record without its children. Results: the object,
// appended to parent's object when there is a parent, and its child count
// in *numkids; NULL when the record fails (the object is then freed and the
// file stays where the failure left it, the reason kept in source).
VorlObject *read_record(Source &source, int version, OpenRecord *parent, int *numkids)
{
    *numkids = 0;
    source.ran_out = false;
    VorlObject *object = read_record_head(source);
    if (!object)
        return nullptr;
    if (version >= 9) {
        source.skip_keyword();
        object->texture_repeat_x = read_float_or_zero(source);
        object->texture_repeat_y = read_float_or_zero(source);
    }
    int data_items = read_count(source);
    if (version <= 5)
        read_data_items(source, object, data_items);
    int numvert_line = 0;
    int numvert = read_count(source, &numvert_line);
    int numsurf = read_count(source);
    *numkids = read_count(source);
    if (version >= 6)
        read_data_items(source, object, data_items);
    point3_t translation = {0, 0, 0};
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (version >= 7) {
        source.skip_keyword();
        translation.x = read_float_or_zero(source);
        translation.y = read_float_or_zero(source);
        translation.z = read_float_or_zero(source);
        source.skip_keyword();
        for (float &element : rotation)
            element = read_float_or_zero(source);
        if (!source.failed() && !matrix_is_orthonormal(rotation, kRotationTolerance))
            source.fail("rot is not a rotation (%s)", kNotARotation);
    }
    if (source.failed()) {
        object_free(object);
        return nullptr;
    }
    // Cut off before its vertices: the values read so far stay.
    if (source.ran_out) {
        source.losses.cut_objects.add(1, source.line);
    }

    debugf("object %s  %d vertices  %d surfaces  %d children\n", object->name ? object->name : "",
           numvert, numsurf, *numkids);
    CornerSource corners;
    if (!read_vertices(source, version, object, numvert, numvert_line, &corners)) {
        object_free(object);
        return nullptr;
    }
    for (int i = 0; i < numsurf; i++) {
        Surface *surface = read_surface_record(source, version, corners);
        if (!surface) {
            object_free(object);
            return nullptr;
        }
        // Prepended: the surfaces end in the reverse of the file's order.
        object_add_surface_head(object, surface);
    }
    debugf("%d surfaces read\n", numsurf);

    // Appended behind a kept tail: a record of many children reads in
    // time linear in their number.
    if (parent)
        if (listitem *link = object_add_child_fast(parent->object, object, parent->tail))
            parent->tail = link;
    if (version >= 7)
        place_in_parent(object, parent ? parent->object : nullptr, translation, rotation);
    return object;
}

// Counts the lines with words after the top record, which the read ends
// before (records beyond the child counts among them).
void count_unread_lines(Source &source)
{
    std::string word;
    int last_line = 0;
    while (!source.failed() && source.word(word))
        if (source.line != last_line) {
            last_line = source.line;
            source.losses.unread_lines.add(1, source.line);
        }
}

// Reads the top record and, below it, every child record. The open records
// are kept on a stack of their own rather than the call stack, so that
// records may nest as deep as the file says. A failed child is left out and
// the next one read from where it stopped; the end of the file ends them
// all. What is left out is counted in losses. Results: the top object; NULL
// when the top record fails or a fault ends the read (everything read
// freed).
VorlObject *read_tree(Source &source, int version)
{
    NativeReadLosses *losses = &source.losses;
    VorlObject *top = nullptr;
    std::vector<OpenRecord> open;
    do {
        OpenRecord *parent = open.empty() ? nullptr : &open.back();
        if (parent)
            parent->tried++;
        int numkids = 0;
        VorlObject *object = read_record(source, version, parent, &numkids);
        if (source.failed()) {
            // Every record read hangs below the top one.
            if (top)
                object_free(top);
            return nullptr;
        }
        if (!object && open.empty())
            return nullptr;
        if (!object && source.nothing_left) {
            // Not there at all: counted with the children not found.
            parent->tried--;
        } else if (!object) {
            losses->objects.add(1, source.abandoned_line);
        }
        if (object) {
            if (!top)
                top = object;
            open.push_back({object, numkids, 0, nullptr});
        }
        // Records with no children left to read are complete.
        while (!open.empty() && (open.back().tried >= open.back().numkids || source.ended)) {
            if (open.back().tried < open.back().numkids) {
                losses->missing_objects.add(open.back().numkids - open.back().tried, source.line);
            }
            if (version <= 6)
                object_calculate_centre(open.back().object);
            open.pop_back();
        }
    } while (!open.empty());
    count_unread_lines(source);
    return top;
}

// The version of a header word "Vorl<hex>". Results: -1 when the word is
// no Vorl header (a missing number included).
long header_version(const std::string &header)
{
    if (header.compare(0, 4, "Vorl") != 0 || !isxdigit(static_cast<unsigned char>(header[4])))
        return -1;
    unsigned long version = strtoul(header.c_str() + 4, nullptr, 16);
    return version > LONG_MAX ? LONG_MAX : static_cast<long>(version);
}

} // namespace

VorlObject *readfile_vorl_old2(const char *path)
{
    std::string reason = "no file name";
    FILE *file = path ? native_file_open(path, &reason) : nullptr;
    if (!file) {
        printf("can't open file for reading\n");
        message_dialog("Load Vorl file:\n\ncan't open file %s for reading\n(%s)", path ? path : "",
                       reason.c_str());
        return nullptr;
    }
    CNumericLocale c_numbers;
    Source source(file, 1);
    std::string header;
    source.word(header);
    long version = header_version(header);
    if (version < 0) {
        fclose(file);
        message_dialog("Load Vorl file:\nThe file '%s' is not a valid Vorl file.\n\nline %d: %s",
                       path, source.line,
                       "it does not begin with \"Vorl\" and a hexadecimal version");
        return nullptr;
    }
    if (version > kNewestLegacyVersion) {
        fclose(file);
        message_dialog("Load Vorl file:\n\nThe Vorl file '%s' cannot be loaded because it is from "
                       "a newer version of Vorl.\nSee 'about' for details on how to get the latest "
                       "version.",
                       path);
        return nullptr;
    }
    display_message("Loading Vorl file");
    VorlObject *top = read_tree(source, static_cast<int>(version));
    fclose(file);
    // Finite numbers may still add or multiply up to an infinity.
    if (VorlObject *faulty = top ? object_tree_find_non_finite(top) : nullptr) {
        source.fail_at(source.object_lines[faulty],
                       "the object's coordinates are beyond the range of numbers");
        object_free(top);
        top = nullptr;
    }
    if (!top) {
        bool fault = source.failed();
        if (!fault && source.abandoned.empty())
            source.abandon("the file holds no object record");
        native_file_report_error(path, fault ? source.error_line : source.abandoned_line,
                                 fault ? source.error.c_str() : source.abandoned.c_str());
        return nullptr;
    }
    display_message("calculating normals...");
    object_calc_normals_force(top);
    release_normals_scratch();
    display_message("Done.");
    set_progress_bar(0);
    native_read_report_losses(source.losses);
    return top;
}

int read_quoted_string(FILE *file, char *buffer, int *line)
{
    Source source(file, line ? *line : 0, true);
    read_quoted(source, buffer);
    if (line)
        *line = source.line;
    return 1;
}

int read_vorl_material(FILE *file, int *line)
{
    Source source(file, line ? *line : 0, true);
    int index = read_material(source);
    if (line)
        *line = source.line;
    return index;
}

int string_to_surfacetype(const char *word)
{
    for (int type = 0; word && type < kSurfaceTypeCount; type++)
        if (strcmp(word, kSurfaceTypeWords[type]) == 0)
            return type;
    return SURFACE_POLYGON;
}

const char *surfacetype_to_string(int type)
{
    return type >= 0 && type < kSurfaceTypeCount ? kSurfaceTypeWords[type] : nullptr;
}

long reverse_rgb(long colour)
{
    return ((colour & 0xff) << 16) | (colour & 0xff00) | ((colour >> 16) & 0xff);
}
