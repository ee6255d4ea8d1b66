// native_read.cpp: reading the native model file (version 11, and newer versions as 11).
#include "model/model.h"

#include "modelling/modelling.h"
#include "shell/shell.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

const int kFileVersion = 11;
// The tokenizer's limit: a line of more words is wrong for every keyword
// that checks its count.
const int kMaxWords = 30;
// Each level of children is one frame of recursion here (and in every walk
// of the tree later), so a hostile file could otherwise overflow the stack.
const int kMaxDepth = 1000;

// The state of one read. It lives on the caller's stack, not in globals:
// the dialogs and the progress bar run nested event loops, which may start
// another read.
struct Reader {
    FILE *file = nullptr;
    const char *path = nullptr;
    long long size = 0;     // bytes in the file
    long long consumed = 0; // bytes read so far
    int line_number = 0;
    double shown_fraction = 0; // last fraction sent to the progress bar
    // Palette index of each MATERIAL line read so far, in file order.
    std::vector<int> materials;
    // Set when a surface block ran into the end of the file: the whole read
    // then yields nothing.
    bool failed = false;
    // The ends of the current object's lists, kept across its lines, so that
    // an object of many shape or numvert lines reads in linear time.
    std::optional<ObjectEnds> ends;

    std::string line;
    char *words[kMaxWords] = {};
    int count = 0;  // words on the line (at most kMaxWords)
    int result = 0; // the tokenizer's answer: count, or -1 for too many words
};

// How a surface block ended.
enum class SurfaceEnd { Refs, Interrupted, EndOfFile };

int next_char(Reader &r)
{
    int c = getc_unlocked(r.file);
    if (c != EOF)
        r.consumed++;
    return c;
}

void put_back(Reader &r, int c)
{
    if (c != EOF && ungetc(c, r.file) != EOF)
        r.consumed--;
}

// After a carriage return: a line feed right after it belongs to the same
// line end.
void skip_line_feed(Reader &r)
{
    int c = next_char(r);
    if (c != '\n')
        put_back(r, c);
}

void show_progress(Reader &r)
{
    if (r.line_number % 5 != 0 || r.size <= 0)
        return;
    double fraction = (double)r.consumed / (double)r.size;
    if (fraction - r.shown_fraction > 0.1) {
        set_progress_bar((int)(fraction * 100));
        r.shown_fraction = fraction;
    }
}

// Reads the next line into r.line, whatever its length; a line feed, a
// carriage return or both end it. Results: false at the end of the file
// (nothing read) or on a read error (reported).
bool read_line(Reader &r)
{
    r.line.clear();
    int c = next_char(r);
    if (c == EOF) {
        if (ferror(r.file))
            printf("ERROR reading line %d\n", r.line_number + 1);
        return false;
    }
    while (c != EOF && c != '\n' && c != '\r') {
        r.line.push_back((char)c);
        c = next_char(r);
    }
    if (c == '\r')
        skip_line_feed(r);
    r.line_number++;
    show_progress(r);
    return true;
}

// read_line, then the line split into r.words.
bool read_words(Reader &r)
{
    if (!read_line(r))
        return false;
    r.result = vorl_get_tokens(&r.line[0], &r.count, r.words, kMaxWords);
    return true;
}

// A whole number word, limited to int's range (the C conversion's 0 for a
// word that does not start with one).
int int_word(const char *word)
{
    long long value = strtoll(word, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

float float_word(const char *word)
{
    return (float)atof(word);
}

// Word i of the line as a number; 0 when the line has no such word.
int int_at(const Reader &r, int i)
{
    return i < r.count ? int_word(r.words[i]) : 0;
}

// Reads up to max numbers from text in the manner of sscanf: stops at the
// first that does not parse. Results: how many were read.
int scan_floats(const char *text, float *out, int max)
{
    int got = 0;
    while (got < max) {
        char *end;
        float value = strtof(text, &end);
        if (end == text)
            break;
        out[got++] = value;
        text = end;
    }
    return got;
}

// The corner line "index u v". Results: how many of the three were read.
int scan_corner(const char *text, int *index, float *u, float *v)
{
    char *end;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end == text)
        return 0;
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        value = -1; // out of range of every vertex list
    *index = (int)value;
    float uv[2];
    int got = scan_floats(end, uv, 2);
    if (got > 0)
        *u = uv[0];
    if (got > 1)
        *v = uv[1];
    return 1 + got;
}

// ---- surfaces ----

// Reads the corner lines of a refs line into the surface. Results: false
// when the file ends before the last corner.
bool read_corners(Reader &r, Surface *surface, const std::vector<Vertex *> &vertices, int count)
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
        int got = scan_corner(r.line.c_str(), &index, &u, &v);
        if (got != 3)
            printf("expected <index> <tx> <ty> at line %d, but got %d tokens\n", r.line_number,
                   got);
        // Without a vertex number there is no corner; without texture
        // coordinates the corner gets (0, 0).
        if (got < 1)
            continue;
        if (index < 0 || index >= (int)vertices.size()) {
            printf("ERROR in file line %d - surface's vertex index out of range (%d)\n",
                   r.line_number, index);
            break;
        }
        Vertex *vertex = vertices[index];
        if (!vertex) {
            printf("ERROR in file line %d - surface's vertex index invalid (%d)\n", r.line_number,
                   index);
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
// ends first.
Surface *read_surface(Reader &r, const std::vector<Vertex *> &vertices, SurfaceEnd *end)
{
    Surface *surface = new_surface();
    while (surface && read_words(r)) {
        if (r.count == 0)
            continue;
        const char *key = r.words[0];
        if (!strcmp(key, "SURF")) {
            if (r.result == 2)
                set_surface_flags(r, surface, r.words[1]);
            else
                printf("SURF should be followed by one flags argument\n");
        } else if (!strcmp(key, "mat")) {
            int index = int_at(r, 1);
            int last = (int)r.materials.size() - 1;
            if (index < 0 || index > last)
                printf("line %d Surface material index (%d) out of range [palette is 0->%d]\n",
                       r.line_number, index, last);
            else
                surface_set_col(surface, r.materials[index]);
        } else if (!strcmp(key, "refs")) {
            if (!read_corners(r, surface, vertices, int_at(r, 1)))
                break;
            *end = SurfaceEnd::Refs;
            return surface;
        } else if (!strcmp(key, "kids") || !strcmp(key, "OBJECT")) {
            printf("didn't expect '%s' before a surface had finished!\n"
                   "It looks like things may have gone a bit wrong here - giving up reading a "
                   "surface\nand going back to toplevel parsing.\n",
                   key);
            *end = SurfaceEnd::Interrupted;
            return surface;
        } else {
            printf("ignoring unknown/unexpected token '%s' at line %d\n", key, r.line_number);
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

// A keyword handler. Results: false only when the whole read has failed.
typedef bool (*KeywordHandler)(Reader &r, VorlObject *&object);

bool read_material(Reader &r, VorlObject *&)
{
    // Word positions, counting the keyword as 0: name 1, "rgb" 2, diffuse
    // 3-5, "amb" 6, ambient 7-9, "emis" 10, emissive 11-13, "spec" 14,
    // specular 15-17, "shi" 18, shininess 19, "trans" 20, transparency 21.
    char **w = r.words;
    material_template_t t;
    for (int i = 0; i < 3; i++) {
        t.diffuse[i] = float_word(w[3 + i]);
        t.ambient[i] = float_word(w[7 + i]);
        t.emissive[i] = float_word(w[11 + i]);
        t.specular[i] = float_word(w[15 + i]);
    }
    t.shininess = float_word(w[19]);
    t.transparency = float_word(w[21]);
    int index = vorl_palette_get_new_material_index(&t);
    vorl_palette_set_material_name(index, w[1]);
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
    if (object)
        object_delete_nocleanup(object);
    // The new object may get the old one's address.
    r.ends.reset();
    int type = string_to_objecttype(r.count > 1 ? r.words[1] : "");
    object = nullptr;
    if (type == OBJECT_JOINT)
        object = vorl_new_joint();
    // new_object makes an ordinary object for a code without a class of its
    // own (and for a joint when that class is missing).
    if (!object)
        object = new_object(type);
    return true;
}

// The data line's text: the given number of characters after the line,
// carriage returns read as line feeds (a CR LF pair as one).
bool read_data(Reader &r, VorlObject *&object)
{
    long long length = strtoll(r.words[1], nullptr, 10);
    if (length < 1)
        return true;
    // The count comes from the file: the text can be no longer than the
    // bytes left, which bounds what is allocated for it.
    long long left = r.size - r.consumed;
    if (length > left)
        length = left;
    std::string text;
    text.reserve(length > 0 ? (size_t)length : 0);
    while ((long long)text.size() < length) {
        int c = next_char(r);
        if (c == EOF)
            break;
        if (c == '\r') {
            skip_line_feed(r);
            c = '\n';
        }
        text.push_back((char)c);
    }
    debugf("STRING %d, string \"%s\" \n", (int)text.size(), text.c_str());
    if (!text.empty())
        vorl_object_set_data(object, text.c_str());
    // Blanks up to the line end that closes the text, and that line end.
    for (;;) {
        int c = next_char(r);
        if (c == ' ' || c == '\t')
            continue;
        if (c == '\r')
            skip_line_feed(r);
        else if (c != '\n')
            put_back(r, c);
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
    vorl_object_set_crease_angle(object, float_word(r.words[1]));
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
    object_set_texture_repeat(object, float_word(r.words[1]), float_word(r.words[2]));
    return true;
}

bool set_texture_offset(Reader &r, VorlObject *&object)
{
    object_set_texture_offset(object, float_word(r.words[1]), float_word(r.words[2]));
    return true;
}

bool set_rotation(Reader &r, VorlObject *&object)
{
    // A partial matrix would skew everything below the object.
    if (r.count < 10) {
        printf("rot: expected 9 numbers at line %d (got %d) - line ignored\n", r.line_number,
               r.count - 1);
        return true;
    }
    for (int i = 0; i < 9; i++)
        object->rot[i] = float_word(r.words[1 + i]);
    return true;
}

bool set_location(Reader &r, VorlObject *&object)
{
    float *component[3] = {&object->loc.x, &object->loc.y, &object->loc.z};
    for (int i = 0; i < 3 && 1 + i < r.count; i++) {
        const char *word = r.words[1 + i];
        char *end;
        float value = strtof(word, &end);
        if (end != word)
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
    int count = int_at(r, 1);
    ObjectEnds &ends = ends_of(r, object);
    for (int i = 0; i < count && read_line(r); i++) {
        float xyz[3] = {0, 0, 0};
        scan_floats(r.line.c_str(), xyz, 3);
        Vertex *vertex = new_vertex_set(xyz[0], xyz[1], xyz[2]);
        if (vertex && !ends.add_vertex(vertex))
            vertex_free(vertex);
    }
    return true;
}

bool read_surfaces(Reader &r, VorlObject *&object)
{
    int count = int_at(r, 1);
    // Corners name vertices by position: one array per numsurf line keeps
    // that lookup constant.
    std::vector<Vertex *> vertices;
    if (count > 0) {
        vertices.reserve(object->numvert > 0 ? (size_t)object->numvert : 0);
        for (listitem *link = object->vertexlist; link; link = link->next)
            vertices.push_back((Vertex *)link->data);
    }
    ObjectEnds &ends = ends_of(r, object);
    for (int i = 0; i < count; i++) {
        SurfaceEnd end;
        Surface *surface = read_surface(r, vertices, &end);
        if (!surface) {
            printf("error whilst reading surface at line: %d\n", r.line_number);
            return false;
        }
        if (!ends.add_surface(surface))
            surface_free(surface);
        // The surface's reader consumed a kids or OBJECT line: what follows
        // belongs to the object level, not to further surfaces.
        if (end == SurfaceEnd::Interrupted)
            break;
    }
    return true;
}

bool add_sphere(Reader &r, VorlObject *&object)
{
    object_add_sphere_view(ends_of(r, object), float_word(r.words[1]));
    return true;
}

bool add_cube(Reader &r, VorlObject *&object)
{
    object_add_cube_view(ends_of(r, object), float_word(r.words[1]), float_word(r.words[2]),
                         float_word(r.words[3]));
    return true;
}

bool add_ellipse(Reader &r, VorlObject *&object)
{
    object_add_disk_view(ends_of(r, object), 0, float_word(r.words[1]), float_word(r.words[2]),
                         prefs.disk_segments);
    return true;
}

bool add_cylinder(Reader &r, VorlObject *&object)
{
    object_add_cylinder_view(object, 2, float_word(r.words[1]), 1.0f, int_word(r.words[2]) == 1,
                             int_word(r.words[3]) == 1);
    return true;
}

bool scale_object(Reader &r, VorlObject *&object)
{
    object_scale(object, float_word(r.words[1]), float_word(r.words[2]), float_word(r.words[3]));
    return true;
}

bool set_material(Reader &r, VorlObject *&object)
{
    int index = int_at(r, 1);
    int last = (int)r.materials.size() - 1;
    if (index < 0 || index > last)
        printf("line %d object material index (%d) out of range [palette is 0->%d]\n",
               r.line_number, index, last);
    else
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

// The kids line ends an object block and is read by read_object itself.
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

VorlObject *read_object(Reader &r, int depth);

// Reads the children a kids line announces and appends them to parent.
// Results: false when the whole read has failed.
bool read_children(Reader &r, VorlObject *parent, int depth)
{
    int count = int_at(r, 1);
    listitem *tail = list_end(parent->childrenlist);
    for (int i = 0; i < count; i++) {
        VorlObject *child = nullptr;
        if (depth >= kMaxDepth)
            printf("line %d: objects nested more than %d levels deep - not read\n", r.line_number,
                   kMaxDepth);
        else
            child = read_object(r, depth + 1);
        if (r.failed)
            return false;
        if (!child) {
            printf("error reading expected child object %d of %d at line: %d\n", i + 1, count,
                   r.line_number);
            break;
        }
        listitem *link = object_add_child_fast(parent, child, tail);
        if (!link) {
            object_delete_nocleanup(child);
            continue;
        }
        tail = link;
        if (object_is_light(child))
            register_light(child);
    }
    return true;
}

// Reads one object block: its lines up to its kids line, then its
// children. Results: the object (NULL when the block named none); NULL
// with r.failed set when a surface block ran into the end of the file,
// the partial object freed.
VorlObject *read_object(Reader &r, int depth)
{
    VorlObject *object = nullptr;
    while (read_words(r)) {
        if (r.count == 0)
            continue;
        const char *key = r.words[0];
        // Lines that act on the object have nothing to act on before the
        // first OBJECT line; the kids line is one of them.
        if (!strcmp(key, "kids") && object) {
            if (read_children(r, object, depth))
                return object;
            break;
        }
        const Keyword *keyword = find_keyword(key);
        if (!keyword || (keyword->needs_object && !object)) {
            printf("ignoring %s\n", key);
            continue;
        }
        if (keyword->words && r.result != keyword->words) {
            printf(keyword->wrong, r.line_number, r.result);
            continue;
        }
        if (!keyword->handle(r, object)) {
            r.failed = true;
            break;
        }
    }
    if (r.failed && object) {
        // Lights registered below it leave the registry with it.
        object_delete_nocleanup(object);
        return nullptr;
    }
    return object;
}

// Turns one object from its parent's frame into world values; the parent
// must be done already.
void fix_frame(VorlObject *object)
{
    // A joint is placed by its local position inside its parent's
    // transform: the location in the file, before it becomes a world value.
    if (object->type == OBJECT_JOINT)
        vorl_object_set_local_position(object, &object->loc);
    VorlObject *parent = object->parent;
    if (parent) {
        matrix_rotate_point(parent->rot, &object->loc);
        float combined[9];
        matrix_multiply(parent->rot, object->rot, combined);
        matrix_copy(combined, object->rot);
    }
    if (!matrix_is_identity(object->rot))
        for (listitem *link = object->vertexlist; link; link = link->next)
            matrix_rotate_point(object->rot, &((Vertex *)link->data)->position);
    if (parent) {
        object->loc.x += parent->loc.x;
        object->loc.y += parent->loc.y;
        object->loc.z += parent->loc.z;
    }
    for (listitem *link = object->vertexlist; link; link = link->next) {
        point3_t *p = &((Vertex *)link->data)->position;
        p->x += object->loc.x;
        p->y += object->loc.y;
        p->z += object->loc.z;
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
    // Parents before children; a stack instead of recursion, since the
    // legacy reader hands over trees as deep as it accepts.
    std::vector<VorlObject *> pending{object};
    std::vector<VorlObject *> children;
    while (!pending.empty()) {
        VorlObject *next = pending.back();
        pending.pop_back();
        fix_frame(next);
        children.clear();
        for (listitem *link = next->childrenlist; link; link = link->next)
            children.push_back((VorlObject *)link->data);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

VorlObject *readfile_vorl2(const char *path)
{
    CNumericLocale c_numbers;
    // Only a regular file has an end to read up to: a device or a pipe
    // could feed one endless line.
    struct stat info;
    FILE *file = nullptr;
    if (path && stat(path, &info) == 0 && S_ISREG(info.st_mode))
        file = fopen(path, "r");
    if (!file) {
        message_dialog("Load Vorl file:\n\ncan't open file %s for reading\n", path ? path : "");
        return nullptr;
    }

    Reader r;
    r.file = file;
    r.path = path;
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
        message_dialog("Load Vorl file:\nThe file '%s' is not a valid Vorl file.", path);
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
    if (version > kFileVersion)
        message_dialog("Load Vorl file:\n\nThis Vorl file '%s' is from a newer version of "
                       "Vorl.\nIt will be loaded but some features may be unsupported.\n\nSee "
                       "'about' for details on how to get the latest version of Vorl.",
                       path);

    display_message("Loading Vorl file...");
    VorlObject *top = read_object(r, 0);
    fclose(file);
    if (!top) {
        display_message("no objects loaded");
        return nullptr;
    }
    fix_trans(top);
    display_message("calculating normals...");
    object_calc_normals_force(top);
    display_message("Done.");
    set_progress_bar(0);
    set_current_file(path);
    return top;
}

VorlObject *vorl_import_vorl(const char *path)
{
    return readfile_vorl2(path);
}
