// native_read.cpp: reading the native model file (version 11, and newer versions as 11).
#include "model/alloc.h"
#include "model/entity.h"
#include "model/file_frames.h"
#include "model/file_names.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/joint.h"
#include "model/list.h"
#include "model/material.h"
#include "model/matrix.h"
#include "model/native_file.h"
#include "model/native_read_losses.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "model/subdivision_level.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const int kFileVersion = 11;
// The tokenizer's limit: a line of more words is wrong for every keyword
// that checks its count.
const int kMaxWords = 30;

// The current object's vertices by their position in its list, kept up to
// date between numsurf lines: vertices come behind (numvert, primitives)
// and in front (primitives), never out, so each is taken once however many
// numsurf lines the block has.
struct VertexPositions {
    std::deque<Vertex *> vertices;
    listitem *first = nullptr; // the list's first and last links when last
    listitem *last = nullptr;  // brought up to date (NULL: none yet)

    const std::deque<Vertex *> &of(VorlObject *object)
    {
        listitem *link = object->vertexlist;
        std::vector<Vertex *> in_front;
        for (; link && link != first; link = link->next)
            in_front.push_back((Vertex *)link->data);
        for (auto vertex = in_front.rbegin(); vertex != in_front.rend(); ++vertex)
            vertices.push_front(*vertex);
        for (link = last ? last->next : nullptr; link; link = link->next)
            vertices.push_back((Vertex *)link->data);
        first = object->vertexlist;
        last = list_end(last ? last : first);
        return vertices;
    }
};

// The state of one read. It lives on the caller's stack, not in globals:
// the dialogs and the progress bar run nested event loops, which may start
// another read.
struct Reader {
    explicit Reader(FILE *file) : text(file) {}

    FileText text;
    const char *path = nullptr;
    long long size = 0; // bytes in the file
    int line_number = 0;
    double shown_fraction = 0; // last fraction sent to the progress bar
    // Palette index of each MATERIAL line read so far, in file order.
    std::vector<int> materials;
    // The first fault that makes the whole read yield nothing, and its
    // line; empty while the read goes on.
    std::string error;
    int error_line = 0;
    // What the read went on without.
    NativeReadLosses losses;
    // The OBJECT line of each object read, for faults found once the tree
    // is complete.
    std::unordered_map<const VorlObject *, int> object_lines;
    // The current object's vertices by position, and the ends of its lists
    // kept across its lines, so that an object of many numvert, numsurf or
    // shape lines reads in linear time.
    VertexPositions positions;
    std::optional<ObjectEnds> ends;

    char *line = nullptr; // the line read last, in the text's buffer
    char *words[kMaxWords] = {};
    int count = 0;  // words on the line (at most kMaxWords)
    int result = 0; // the tokenizer's answer: count, or -1 for too many words
};

// How a surface block ended.
enum class SurfaceEnd { Refs, Interrupted, EndOfFile };

// How the lines of an object block ended.
enum class BlockEnd { Kids, EndOfFile };

// Whether word is keyword: strcmp, written out so that it is inlined for
// the keywords every surface block repeats.
inline bool is_word(const char *word, const char *keyword)
{
    while (*keyword && *word == *keyword) {
        word++;
        keyword++;
    }
    return *word == *keyword;
}

bool failed(const Reader &r)
{
    return !r.error.empty();
}

// The current line is skipped: what it said is lost.
void skip_line(Reader &r)
{
    r.losses.lines++;
    r.losses.at(r.line_number);
}

// count corners of the current line's surface are left out.
void lose_corners(Reader &r, long count)
{
    r.losses.corners += count;
    r.losses.at(r.line_number);
}

// Records the fault that ends the whole read; the first one counts.
// Results: false, for the handlers to return.
bool fail_at(Reader &r, int line, const char *format, ...) __attribute__((format(printf, 3, 4)));
bool fail_at(Reader &r, int line, const char *format, ...)
{
    if (failed(r))
        return false;
    char reason[512];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    r.error = reason;
    r.error_line = line;
    return false;
}

// After a carriage return: a line feed right after it belongs to the same
// line end.
void skip_line_feed(Reader &r)
{
    int c = r.text.get();
    if (c != '\n' && c != EOF)
        r.text.unget();
}

// Bytes of the file not read yet.
long long bytes_left(const Reader &r)
{
    return r.size - r.text.consumed();
}

void show_progress(Reader &r)
{
    if (r.line_number % 5 != 0 || r.size <= 0)
        return;
    double fraction = (double)r.text.consumed() / (double)r.size;
    if (fraction - r.shown_fraction > 0.1) {
        set_progress_bar((int)(fraction * 100));
        r.shown_fraction = fraction;
    }
}

// Reads the next line into r.line, whatever its length; a line feed, a
// carriage return or both end it. Results: false at the end of the file
// (nothing read) or on a read error (recorded as the read's fault).
bool read_line(Reader &r)
{
    r.line = r.text.line();
    if (!r.line) {
        if (r.text.failed()) {
            printf("ERROR reading line %d\n", r.line_number + 1);
            fail_at(r, r.line_number + 1, "the file could not be read");
        }
        return false;
    }
    r.line_number++;
    show_progress(r);
    return true;
}

// read_line, then the line split into r.words.
bool read_words(Reader &r)
{
    if (!read_line(r))
        return false;
    r.result = vorl_get_tokens(r.line, &r.count, r.words, kMaxWords);
    return true;
}

// A whole number word, limited to int's range (the C conversion's 0 for a
// word that does not start with one).
int int_word(const char *word)
{
    long long value = 0;
    number_scan_whole(word, &value);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

// Word i of the line as a number; 0 when the line has no such word.
int int_at(const Reader &r, int i)
{
    return i < r.count ? int_word(r.words[i]) : 0;
}

// Records the fault of a number that is not finite, naming the word that
// starts at text (blanks before it skipped).
bool refuse_number(Reader &r, const char *text)
{
    text += strspn(text, " \t");
    const int length = (int)std::min<size_t>(strcspn(text, " \t"), 40);
    return fail_at(r, r.line_number, "%s ('%.*s')", number_scan_reason(NumberScan::NotFinite),
                   length, text);
}

// A number word: one that holds no number gives 0, as atof does. Results:
// false after recording the fault for a number that is not finite.
bool real_word(Reader &r, const char *word, float *out)
{
    NumberScan scan = number_scan_float(word, out);
    if (scan == NumberScan::NotFinite)
        return refuse_number(r, word);
    if (scan == NumberScan::None)
        *out = 0;
    return true;
}

// count words of the line from first on, as real_word.
bool real_words(Reader &r, int first, int count, float *out)
{
    for (int i = 0; i < count; i++)
        if (!real_word(r, r.words[first + i], &out[i]))
            return false;
    return true;
}

// Up to max numbers from the start of a line, in the manner of sscanf: the
// scan stops at the first word that holds no number. Results: how many
// were read; -1 after recording the fault for one that is not finite.
int scan_reals(Reader &r, const char *text, float *out, int max)
{
    NumberScan failure;
    const char *stopped = text;
    int got = number_scan_floats(text, out, max, &failure, &stopped);
    if (failure == NumberScan::NotFinite) {
        refuse_number(r, stopped);
        return -1;
    }
    return got;
}

// The corner line "index u v". Results: how many of the three were read;
// -1 after recording the fault for a coordinate that is not finite.
int scan_corner(Reader &r, int *index, float *u, float *v)
{
    const char *end;
    long long value;
    if (number_scan_whole(r.line, &value, &end) == NumberScan::None)
        return 0;
    if (value > INT_MAX || value < INT_MIN)
        value = -1; // out of range of every vertex list
    *index = (int)value;
    float uv[2];
    int got = scan_reals(r, end, uv, 2);
    if (got < 0)
        return -1;
    if (got > 0)
        *u = uv[0];
    if (got > 1)
        *v = uv[1];
    return 1 + got;
}

// A palette index from the file's material list that a surface can hold
// (surfaces keep 16 bits). Results: false after recording the fault.
bool surface_material_fits(Reader &r, int palette_index)
{
    if (palette_index >= 0 && palette_index <= kMaxMaterialIndex)
        return true;
    return fail_at(r, r.line_number,
                   "palette entry %d is beyond the %d materials a surface can refer to",
                   palette_index, kMaxMaterialIndex + 1);
}

// ---- surfaces ----

// Reads the corner lines of a refs line into the surface. Results: false
// when the file ends before the last corner or a corner line is faulty.
bool read_corners(Reader &r, Surface *surface, const std::deque<Vertex *> &vertices, int count)
{
    // The corners are linked behind a kept tail and handed to the surface
    // at the end, so that reading stays linear in the number of corners.
    listitem *corners = nullptr;
    listitem *tail = nullptr;
    int linked = 0;
    bool installed = false;
    bool complete = true;
    for (int i = 0; i < count; i++) {
        if (!read_line(r)) {
            complete = false;
            break;
        }
        int index = 0;
        float u = 0, v = 0;
        int got = scan_corner(r, &index, &u, &v);
        if (got < 0) {
            complete = false;
            break;
        }
        if (got != 3)
            printf("expected <index> <tx> <ty> at line %d, but got %d tokens\n", r.line_number,
                   got);
        // Without a vertex number there is no corner; without texture
        // coordinates the corner gets (0, 0).
        if (got < 1) {
            lose_corners(r, 1);
            continue;
        }
        if (index < 0 || index >= (int)vertices.size()) {
            printf("ERROR in file line %d - surface's vertex index out of range (%d)\n",
                   r.line_number, index);
            lose_corners(r, count - i);
            break;
        }
        Vertex *vertex = vertices[index];
        if (!vertex) {
            printf("ERROR in file line %d - surface's vertex index invalid (%d)\n", r.line_number,
                   index);
            lose_corners(r, 1);
            continue;
        }
        if (linked == kMaxSurfaceCorners && !installed) {
            vorl_surface_replace_svlist(surface, corners);
            installed = true;
        }
        if (installed) {
            surface_add_vertex(surface, vertex, u, v); // refused with its own line
            continue;
        }
        svertex_t *corner = new_svertex(vertex, u, v);
        listitem *link = corner ? list_add_item_fast(&corners, tail, corner) : nullptr;
        if (!link) {
            svertex_free(corner);
            continue;
        }
        tail = link;
        linked++;
    }
    if (!installed)
        vorl_surface_replace_svlist(surface, corners);
    return complete;
}

void set_surface_flags(Reader &r, Surface *surface, const char *word)
{
    int flags = (int)(strtol(word, nullptr, 0) & 0xff);
    int type = flags & 7;
    // 3 is the triangle mesh of old files; anything above names no type
    // that the program draws.
    if (type > SURFACE_LINE && type != 3) {
        printf("line %d: unknown surface type %d - read as a polygon\n", r.line_number, type);
        flags &= ~7;
    }
    vorl_surface_set_flags(surface, flags);
}

// Reads one surface block: lines up to its refs line and the corners after
// it. Results: the new surface (not added to an object); NULL when the file
// ends first or a fault ends the read.
Surface *read_surface(Reader &r, const std::deque<Vertex *> &vertices, SurfaceEnd *end)
{
    Surface *surface = new_surface();
    while (surface && read_words(r)) {
        if (r.count == 0)
            continue;
        const char *key = r.words[0];
        if (is_word(key, "SURF")) {
            if (r.result == 2)
                set_surface_flags(r, surface, r.words[1]);
            else {
                printf("SURF should be followed by one flags argument\n");
                skip_line(r);
            }
        } else if (is_word(key, "mat")) {
            int index = int_at(r, 1);
            int last = (int)r.materials.size() - 1;
            if (index < 0 || index > last) {
                printf("line %d Surface material index (%d) out of range [palette is 0->%d]\n",
                       r.line_number, index, last);
                skip_line(r);
            } else
                surface_set_col(surface, r.materials[index]);
        } else if (is_word(key, "refs")) {
            if (!read_corners(r, surface, vertices, int_at(r, 1)))
                break;
            *end = SurfaceEnd::Refs;
            return surface;
        } else if (is_word(key, "kids") || is_word(key, "OBJECT")) {
            printf("didn't expect '%s' before a surface had finished!\n"
                   "It looks like things may have gone a bit wrong here - giving up reading a "
                   "surface\nand going back to toplevel parsing.\n",
                   key);
            *end = SurfaceEnd::Interrupted;
            return surface;
        } else {
            printf("ignoring unknown/unexpected token '%s' at line %d\n", key, r.line_number);
            skip_line(r);
        }
    }
    surface_free(surface);
    *end = SurfaceEnd::EndOfFile;
    return nullptr;
}

// ---- object lines ----

ObjectEnds &ends_of(Reader &r, VorlObject *object)
{
    if (!r.ends || r.ends->object() != object)
        r.ends.emplace(object);
    return *r.ends;
}

// A keyword handler. Results: false only when the whole read has failed
// (the fault recorded).
typedef bool (*KeywordHandler)(Reader &r, VorlObject *&object);

// The palette entry of a material line: one equal to it in values and in
// name, else a new one. A material that differs from another only by its
// name (or by the rounding of its values in a file) is an entry of its own:
// merging the two would lose one of the user's names.
int palette_entry_of(material_template_t *values, const char *name)
{
    int index = vorl_palette_find_material(values);
    if (index >= 0 && material_compare_name(vorl_palette_get_material(index), values, name))
        return index;
    index = vorl_palette_find_material_by_name(name);
    if (index >= 0 && material_compare_name(vorl_palette_get_material(index), values, name))
        return index;
    return vorl_palette_get_new_material_index2(values, name);
}

bool read_material(Reader &r, VorlObject *&)
{
    // Word positions, counting the keyword as 0: name 1, "rgb" 2, diffuse
    // 3-5, "amb" 6, ambient 7-9, "emis" 10, emissive 11-13, "spec" 14,
    // specular 15-17, "shi" 18, shininess 19, "trans" 20, transparency 21.
    material_template_t t;
    if (!real_words(r, 3, 3, t.diffuse) || !real_words(r, 7, 3, t.ambient) ||
        !real_words(r, 11, 3, t.emissive) || !real_words(r, 15, 3, t.specular) ||
        !real_word(r, r.words[19], &t.shininess) || !real_word(r, r.words[21], &t.transparency))
        return false;
    int index = palette_entry_of(&t, r.words[1]);
    // Surfaces hold 16-bit indexes: a later entry would name another
    // material once stored.
    if (!surface_material_fits(r, index))
        return false;
    r.materials.push_back(index);
    debugf("line %d new material (number %d in file, global id is %d)\n", r.line_number,
           (int)r.materials.size() - 1, index);
    return true;
}

bool ignore_line(Reader &, VorlObject *&)
{
    return true;
}

bool print_light(Reader &, VorlObject *&)
{
    printf("Light\n");
    return true;
}

bool start_object(Reader &r, VorlObject *&object)
{
    // Only the last OBJECT line before kids counts; the object of an
    // earlier one would otherwise stay alive with no owner.
    if (object) {
        r.losses.objects++;
        r.losses.surfaces += list_count(object->surfacelist);
        r.losses.at(r.line_number);
        object_delete_nocleanup(object);
    }
    // The new object may get the old one's address.
    r.positions = VertexPositions();
    r.ends.reset();
    int type = string_to_objecttype(r.count > 1 ? r.words[1] : "");
    object = nullptr;
    if (type == OBJECT_JOINT)
        object = vorl_new_joint();
    // new_object makes an ordinary object for a code without a class of its
    // own (and for a joint when that class is missing).
    if (!object)
        object = new_object(type);
    if (object)
        r.object_lines[object] = r.line_number;
    return true;
}

// The data line's text: the given number of characters after the line,
// carriage returns read as line feeds (a CR LF pair as one).
bool read_data(Reader &r, VorlObject *&object)
{
    long long length = 0;
    number_scan_whole(r.words[1], &length);
    if (length < 1)
        return true;
    // The count comes from the file: the text can be no longer than the
    // bytes left, which bounds what is allocated for it.
    long long left = bytes_left(r);
    if (length > left)
        length = left;
    std::string text;
    text.reserve(length > 0 ? (size_t)length : 0);
    // A carriage return, alone or before a line feed, is one line feed of
    // the count.
    for (;;) {
        const size_t start = text.size();
        if ((long long)start >= length || r.text.take(text, (size_t)length - start) == 0)
            break;
        size_t kept = start;
        for (size_t i = start; i < text.size(); i++) {
            char c = text[i];
            if (c == '\r') {
                c = '\n';
                if (i + 1 == text.size())
                    skip_line_feed(r); // its line feed may come next
                else if (text[i + 1] == '\n')
                    i++;
            }
            text[kept++] = c;
        }
        text.resize(kept);
    }
    debugf("STRING %d, string \"%s\" \n", (int)text.size(), text.c_str());
    if (!text.empty())
        vorl_object_set_data(object, text.c_str());
    // Blanks up to the line end that closes the text, and that line end.
    for (;;) {
        int c = r.text.get();
        if (c == ' ' || c == '\t')
            continue;
        if (c == '\r')
            skip_line_feed(r);
        else if (c != '\n' && c != EOF)
            r.text.unget();
        break;
    }
    r.line_number++;
    return true;
}

bool set_name(Reader &r, VorlObject *&object)
{
    object_set_name(object, r.words[1]);
    return true;
}

bool set_crease(Reader &r, VorlObject *&object)
{
    float crease;
    if (!real_word(r, r.words[1], &crease))
        return false;
    vorl_object_set_crease_angle(object, crease);
    return true;
}

bool set_showname(Reader &r, VorlObject *&object)
{
    vorl_entity_set_value_from_string(object, "showname", r.words[1]);
    return true;
}

bool set_subdivision(Reader &r, VorlObject *&object)
{
    vorl_object_set_subdivision_level(object, int_word(r.words[1]));
    return true;
}

bool set_texture(Reader &r, VorlObject *&object)
{
    search_and_set_texture(object, r.path, r.words[1]);
    return true;
}

bool set_texture_repeat(Reader &r, VorlObject *&object)
{
    float repeat[2];
    if (!real_words(r, 1, 2, repeat))
        return false;
    object_set_texture_repeat(object, repeat[0], repeat[1]);
    return true;
}

bool set_texture_offset(Reader &r, VorlObject *&object)
{
    float offset[2];
    if (!real_words(r, 1, 2, offset))
        return false;
    object_set_texture_offset(object, offset[0], offset[1]);
    return true;
}

bool set_rotation(Reader &r, VorlObject *&object)
{
    // A partial matrix would skew everything below the object.
    if (r.count < 10) {
        printf("rot: expected 9 numbers at line %d (got %d) - line ignored\n", r.line_number,
               r.count - 1);
        skip_line(r);
        return true;
    }
    float rotation[9];
    if (!real_words(r, 1, 9, rotation))
        return false;
    // Anything else would grow coordinates (and those of every object
    // below) until the saved file no longer reads back.
    if (!matrix_is_orthonormal(rotation, kRotationTolerance))
        return fail_at(r, r.line_number, "rot is not a rotation (%s)", kNotARotation);
    matrix_copy(rotation, object->rot);
    return true;
}

bool set_location(Reader &r, VorlObject *&object)
{
    float *component[3] = {&object->loc.x, &object->loc.y, &object->loc.z};
    for (int i = 0; i < 3 && 1 + i < r.count; i++) {
        float value;
        NumberScan scan = number_scan_float(r.words[1 + i], &value);
        if (scan == NumberScan::NotFinite)
            return refuse_number(r, r.words[1 + i]);
        if (scan == NumberScan::Read)
            *component[i] = value;
    }
    return true;
}

bool set_url(Reader &r, VorlObject *&object)
{
    object_set_url(object, r.words[1]);
    return true;
}

bool read_vertices(Reader &r, VorlObject *&object)
{
    const int count = int_at(r, 1);
    const int count_line = r.line_number;
    // Each vertex takes a line: a count beyond the bytes left is a fault of
    // the file, found before anything is read for it.
    if (count > bytes_left(r))
        return fail_at(r, count_line, "numvert %d is more than the rest of the file holds",
                       count);
    ObjectEnds &ends = ends_of(r, object);
    for (int i = 0; i < count; i++) {
        if (!read_line(r))
            return fail_at(r, count_line, "numvert %d, but the file ends after %d vertex lines",
                           count, i);
        float xyz[3] = {0, 0, 0};
        if (scan_reals(r, r.line, xyz, 3) < 0)
            return false;
        Vertex *vertex = new_vertex_set(xyz[0], xyz[1], xyz[2]);
        if (vertex && !ends.add_vertex(vertex))
            vertex_free(vertex);
    }
    return true;
}

bool read_surfaces(Reader &r, VorlObject *&object)
{
    int count = int_at(r, 1);
    // Corners name vertices by position: an array keeps that lookup
    // constant.
    const std::deque<Vertex *> &vertices = r.positions.of(object);
    ObjectEnds &ends = ends_of(r, object);
    for (int i = 0; i < count; i++) {
        SurfaceEnd end;
        Surface *surface = read_surface(r, vertices, &end);
        if (!surface) {
            printf("error whilst reading surface at line: %d\n", r.line_number);
            return fail_at(r, r.line_number, "the file ends inside a surface");
        }
        if (!ends.add_surface(surface))
            surface_free(surface);
        // The surface's reader consumed a kids or OBJECT line: what follows
        // belongs to the object level, not to further surfaces.
        if (end == SurfaceEnd::Interrupted) {
            if (i + 1 < count) {
                r.losses.surfaces += count - (i + 1);
                r.losses.at(r.line_number);
            }
            break;
        }
    }
    return true;
}

bool add_sphere(Reader &r, VorlObject *&object)
{
    float radius;
    if (!real_word(r, r.words[1], &radius))
        return false;
    object_add_sphere_view(ends_of(r, object), radius);
    return true;
}

bool add_cube(Reader &r, VorlObject *&object)
{
    float size[3];
    if (!real_words(r, 1, 3, size))
        return false;
    object_add_cube_view(ends_of(r, object), size[0], size[1], size[2]);
    return true;
}

bool add_ellipse(Reader &r, VorlObject *&object)
{
    float radius[2];
    if (!real_words(r, 1, 2, radius))
        return false;
    object_add_disk_view(ends_of(r, object), 0, radius[0], radius[1], prefs.disk_segments);
    return true;
}

bool add_cylinder(Reader &r, VorlObject *&object)
{
    float radius;
    if (!real_word(r, r.words[1], &radius))
        return false;
    object_add_cylinder_view(object, 2, radius, 1.0f, int_word(r.words[2]) == 1,
                             int_word(r.words[3]) == 1);
    return true;
}

bool scale_object(Reader &r, VorlObject *&object)
{
    float factors[3];
    if (!real_words(r, 1, 3, factors))
        return false;
    object_scale(object, factors[0], factors[1], factors[2]);
    return true;
}

bool set_material(Reader &r, VorlObject *&object)
{
    int index = int_at(r, 1);
    int last = (int)r.materials.size() - 1;
    if (index < 0 || index > last) {
        printf("line %d object material index (%d) out of range [palette is 0->%d]\n",
               r.line_number, index, last);
        skip_line(r);
    } else
        object_set_col_index(object, r.materials[index]);
    return true;
}

struct Keyword {
    const char *word;
    int words;         // words the line must have, keyword included; 0: any
    bool needs_object; // acts on the current object
    const char *wrong; // printed with the line number and the word count
    KeywordHandler handle;
};

// The kids line ends an object block and is read by read_block itself.
const Keyword kKeywords[] = {
    {"MATERIAL", 22, false, "expected 21 params after \"MATERIAL\" - line %d\n", read_material},
    {"MAT", 2, false, "expected quoted name for MAT at line %d (got %d tokens)\n", ignore_line},
    {"LIGHT", 0, false, nullptr, print_light},
    {"OBJECT", 0, false, nullptr, start_object},
    {"data", 2, true, "expected 'data <number>' at line %d\n", read_data},
    {"name", 2, true, "expected quoted name at line %d (got %d tokens)\n", set_name},
    {"crease", 2, true, "crease: expected float at line %d (got %d tokens)\n", set_crease},
    {"showname", 2, true, "showname: expected int at line %d (got %d tokens)\n", set_showname},
    {"subdiv", 2, true, "subdiv: expected int at line %d (got %d tokens)\n", set_subdivision},
    {"texture", 2, true, "expected quoted texture name at line %d\n", set_texture},
    {"texrep", 3, true, "expected 'texrep <float> <float>' at line %d\n", set_texture_repeat},
    {"texoff", 3, true, "expected 'texoff <float> <float>' at line %d\n", set_texture_offset},
    {"rot", 0, true, nullptr, set_rotation},
    {"loc", 0, true, nullptr, set_location},
    {"url", 2, true, "expected one arg to url at line %d (got %d)\n", set_url},
    {"numvert", 0, true, nullptr, read_vertices},
    {"numsurf", 0, true, nullptr, read_surfaces},
    {"sphere", 2, true, "expected 'sphere <float>' at line %d\n", add_sphere},
    {"cube", 4, true, "expected 'cube <float> <float> <float>' at line %d\n", add_cube},
    {"ellipse", 3, true, "expected 'ellipse <float> <float>' at line %d\n", add_ellipse},
    {"cylinder", 4, true,
     "expected 'cylinder <float radius> <bool top(1 = true, 0 = false)> <bool bottom>' at line "
     "%d\n",
     add_cylinder},
    {"scale", 4, true, "expected 'scale <float> <float> <float>' at line %d\n", scale_object},
    {"mat", 0, true, nullptr, set_material},
};

const Keyword *find_keyword(const char *word)
{
    for (const Keyword &keyword : kKeywords)
        if (!strcmp(keyword.word, word))
            return &keyword;
    return nullptr;
}

// Reads the lines of one object block up to its kids line, whose words
// stay in r. Results: the current object (NULL when the block named none);
// NULL with the fault recorded when the read fails, the object freed.
VorlObject *read_block(Reader &r, BlockEnd *end)
{
    *end = BlockEnd::EndOfFile;
    VorlObject *object = nullptr;
    while (read_words(r)) {
        if (r.count == 0)
            continue;
        const char *key = r.words[0];
        // Lines that act on the object have nothing to act on before the
        // first OBJECT line; the kids line is one of them.
        if (is_word(key, "kids") && object) {
            *end = BlockEnd::Kids;
            return object;
        }
        const Keyword *keyword = find_keyword(key);
        if (!keyword || (keyword->needs_object && !object)) {
            printf("ignoring %s\n", key);
            skip_line(r);
            continue;
        }
        if (keyword->words && r.result != keyword->words) {
            printf(keyword->wrong, r.line_number, r.result);
            skip_line(r);
            continue;
        }
        if (!keyword->handle(r, object))
            break;
    }
    if (failed(r) && object) {
        object_delete_nocleanup(object);
        return nullptr;
    }
    return object;
}

// An object whose kids line has been read, with the children read so far.
struct OpenBlock {
    VorlObject *object;
    int count;       // children announced
    int read;        // children read
    listitem *tail;  // last link of the object's children
};

// Appends a finished child to the block that waits for it.
void append_child(OpenBlock &block, VorlObject *child)
{
    listitem *link = object_add_child_fast(block.object, child, block.tail);
    if (!link) {
        object_delete_nocleanup(child);
        return;
    }
    block.tail = link;
    if (object_is_light(child))
        register_light(child);
}

// Reads the top object block and, below it, every child block. The open
// blocks are kept on a stack of their own rather than the call stack, so
// that objects may nest as deep as the file says. A child joins its parent
// once its own children are read. Results: the top object (NULL when the
// file names none); NULL when the read fails, everything read freed.
VorlObject *read_tree(Reader &r)
{
    std::vector<OpenBlock> open;
    for (;;) {
        BlockEnd end;
        VorlObject *finished = read_block(r, &end);
        if (failed(r)) {
            // Open blocks are not linked to one another yet: each goes
            // with the children it holds (lights leave the registry).
            for (OpenBlock &block : open)
                object_delete_nocleanup(block.object);
            return nullptr;
        }
        if (finished && end == BlockEnd::Kids) {
            open.push_back({finished, int_at(r, 1), 0, list_end(finished->childrenlist)});
        } else {
            if (open.empty())
                return finished;
            OpenBlock &parent = open.back();
            if (finished) {
                append_child(parent, finished);
                parent.read++;
            } else {
                printf("error reading expected child object %d of %d at line: %d\n",
                       parent.read + 1, parent.count, r.line_number);
                r.losses.missing_objects += parent.count - parent.read;
                r.losses.at(r.line_number);
                parent.count = parent.read; // no further children
            }
        }
        // Blocks whose children are all read are finished children of the
        // blocks below them.
        while (open.back().read >= open.back().count) {
            VorlObject *complete = open.back().object;
            open.pop_back();
            if (open.empty())
                return complete;
            append_child(open.back(), complete);
            open.back().read++;
        }
    }
}

// Counts the lines with words after the top object's block, which the
// read ends before.
void count_unread_lines(Reader &r)
{
    while (read_words(r))
        if (r.count > 0) {
            r.losses.unread_lines++;
            r.losses.at(r.line_number);
        }
}

// Turns one object from its parent's frame into world values; the parent
// must be done already. The arithmetic is file_frames.h's, which the writer
// inverts exactly.
void fix_frame(VorlObject *object)
{
    ReadFrame frame;
    if (VorlObject *parent = object->parent) {
        ReadFrame parent_frame;
        matrix_copy(parent->rot, parent_frame.R);
        parent_frame.t = parent->loc;
        file_frame_compose(parent_frame, object->rot, object->loc, &frame);
        matrix_copy(frame.R, object->rot);
        object->loc = frame.t;
    } else {
        matrix_copy(object->rot, frame.R);
        frame.t = object->loc;
    }
    for (listitem *link = object->vertexlist; link; link = link->next) {
        point3_t *p = &((Vertex *)link->data)->position;
        *p = file_frame_to_world(frame, *p);
    }
}

// The header's version: the hexadecimal number after "Vorl". Results: -1
// when the word does not start with "Vorl" and a hexadecimal digit.
long version_of_header(const char *word)
{
    if (strncmp(word, "Vorl", 4) || !isxdigit((unsigned char)word[4]))
        return -1;
    unsigned long version = strtoul(word + 4, nullptr, 16);
    return version > LONG_MAX ? LONG_MAX : (long)version;
}

} // namespace

FILE *native_file_open(const char *path, std::string *reason)
{
    // Only a regular file has an end to read up to: a device or a pipe
    // could feed one endless line.
    struct stat info;
    if (stat(path, &info) != 0) {
        *reason = strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = "it is not a regular file";
        return nullptr;
    }
    FILE *file = fopen(path, "r");
    if (!file)
        *reason = strerror(errno);
    return file;
}

void native_file_report_error(const char *path, const int line, const char *reason)
{
    message_dialog("Load Vorl file:\n\nThe file '%s' could not be loaded:\nline %d: %s", path, line,
                   reason);
}

namespace {

} // namespace

int string_to_objecttype(const char *word)
{
    static const struct {
        const char *word;
        int type;
    } kTypes[] = {
        {"world", OBJECT_WORLD},
        {"poly", OBJECT_NORMAL},
        {"group", OBJECT_GROUP},
        {"light", OBJECT_LIGHT},
        {"cube", 3},
        {"sphere", 4},
        {"joint", OBJECT_JOINT},
    };
    if (word)
        for (const auto &entry : kTypes)
            if (!strcmp(entry.word, word))
                return entry.type;
    return OBJECT_NORMAL;
}

void fix_trans(VorlObject *object)
{
    if (!object)
        return;
    // Preorder: parents before children.
    for (VorlObject *each : object_tree_preorder(object))
        fix_frame(each);
}

VorlObject *readfile_vorl2(const char *path)
{
    CNumericLocale c_numbers;
    std::string reason = "no file name";
    FILE *file = path ? native_file_open(path, &reason) : nullptr;
    if (!file) {
        message_dialog("Load Vorl file:\n\ncan't open file %s for reading\n(%s)", path ? path : "",
                       reason.c_str());
        return nullptr;
    }

    Reader r(file);
    r.path = path;
    struct stat info;
    if (fstat(fileno(file), &info) == 0)
        r.size = info.st_size;

    // The first word of the file, blank lines before it skipped.
    const char *first = "";
    while (read_words(r))
        if (r.count > 0) {
            first = r.words[0];
            break;
        }
    long version = version_of_header(first);
    if (version < 0) {
        fclose(file);
        const char *why = failed(r) ? r.error.c_str()
                          : *first  ? "it does not begin with \"Vorl\" and a hexadecimal version"
                                    : "the file holds no words";
        message_dialog("Load Vorl file:\nThe file '%s' is not a valid Vorl file.\n\nline %d: %s",
                       path, r.line_number > 0 ? r.line_number : 1, why);
        return nullptr;
    }
    if (version < kFileVersion) {
        fclose(file);
        VorlObject *legacy = readfile_vorl_old2(path);
        // A file that yields nothing never becomes the current file.
        if (legacy)
            set_current_file(path);
        return legacy;
    }
    // Said once the file has loaded: a file that fails gets one dialog,
    // which says it too.
    const bool newer = version > kFileVersion;

    display_message("Loading Vorl file...");
    VorlObject *top = read_tree(r);
    if (top && !failed(r))
        count_unread_lines(r);
    fclose(file);
    if (!top && !failed(r)) {
        display_message("no objects loaded");
        fail_at(r, r.line_number, "the file names no object (no OBJECT line)");
    }
    if (top) {
        fix_trans(top);
        // Finite numbers may still add or multiply up to an infinity.
        if (VorlObject *faulty = object_tree_find_non_finite(top)) {
            fail_at(r, r.object_lines[faulty],
                    "the object's coordinates are beyond the range of numbers");
            object_delete_nocleanup(top);
            top = nullptr;
        }
    }
    if (!top) {
        if (newer)
            r.error += "\n\n(The file is from a newer version of Vorl.)";
        native_file_report_error(path, r.error_line, r.error.c_str());
        return nullptr;
    }
    vorl_object_place_joints(top);
    display_message("calculating normals...");
    object_calc_normals_force(top);
    release_normals_scratch();
    display_message("Done.");
    set_progress_bar(0);
    set_current_file(path);
    native_read_report_losses(path, r.losses);
    if (newer)
        message_dialog("Load Vorl file:\n\nThis Vorl file '%s' is from a newer version of "
                       "Vorl.\nIt will be loaded but some features may be unsupported.\n\nSee "
                       "'about' for details on how to get the latest version of Vorl.",
                       path);
    return top;
}

VorlObject *vorl_import_vorl(const char *path)
{
    return readfile_vorl2(path);
}
