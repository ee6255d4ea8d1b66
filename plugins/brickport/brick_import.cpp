// brick_import.cpp: reading brick-model files (models, parts and multi-part
// files) into objects, with every sub-file they reference.
#include "brick_import.h"

#include "brick_colours.h"
#include "brick_count.h"
#include "brick_missing.h"
#include "brickport.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace brickport {

namespace {

// Below this many vertices an object shares a vertex only with one at
// exactly the same single-precision position; from then on with one that
// prints the same.
constexpr int kExactSharingLimit = 500;
// Progress, the status line and the stop button are looked at once every
// this many lines.
constexpr int kLinesPerCheck = 1000;
// Files on the stack whose progress the status line shows.
constexpr int kStatusFiles = 20;
constexpr size_t kStatusTextMax = 255;
// pi/2 and pi as single-precision numbers.
constexpr double kRightAngle = 1.5707963705062866;
constexpr double kStraightAngle = 3.1415927410125732;

// ---------------------------------------------------------------------------
// Vertex keys
// ---------------------------------------------------------------------------

// A single-precision position, -0 counted as +0 as == does.
struct ExactKey {
    uint32_t bits[3];
    bool operator==(const ExactKey &other) const
    {
        return bits[0] == other.bits[0] && bits[1] == other.bits[1] && bits[2] == other.bits[2];
    }
};

uint32_t float_bits(float value)
{
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

ExactKey exact_key(const point3_t &point)
{
    return {{float_bits(point.x), float_bits(point.y), float_bits(point.z)}};
}

size_t mix(uint64_t a, uint64_t b, uint64_t c)
{
    uint64_t h = a * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + b * 0xBF58476D1CE4E5B9ull;
    h ^= (h >> 31) + c * 0x94D049BB133111EBull;
    return size_t(h ^ (h >> 32));
}

struct ExactKeyHash {
    size_t operator()(const ExactKey &key) const { return mix(key.bits[0], key.bits[1], key.bits[2]); }
};

struct PrintedKeyHash {
    size_t operator()(const PrintedKey &key) const
    {
        return mix(uint64_t(key.code[0]), uint64_t(key.code[1]), uint64_t(key.code[2]));
    }
};

// The printed value of |x| in millionths (what "%f" shows without its
// sign), when it lies below a million.
bool printed_millionths(double x, int64_t *millionths)
{
    const double magnitude = fabs(x);
    if (!(magnitude < 1000001.0))
        return false;
    // magnitude * 1e6 is below 2^40, so its rounding error is below 2^-12:
    // only a fraction this near one half can round either way, and then the
    // formatter decides.
    const double scaled = magnitude * 1e6;
    const double whole = floor(scaled);
    const double fraction = scaled - whole;
    int64_t value;
    if (fabs(fraction - 0.5) > 1.0 / 1024) {
        value = int64_t(whole) + (fraction > 0.5 ? 1 : 0);
    } else {
        char text[32];
        snprintf(text, sizeof text, "%f", magnitude);
        value = 0;
        for (const char *c = text; *c; c++)
            if (*c != '.')
                value = value * 10 + (*c - '0');
    }
    if (value >= 1000000000000ll)
        return false;
    *millionths = value;
    return true;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

bool finite_matrix(const matrix_t &matrix)
{
    for (double value : matrix.m)
        if (!isfinite(value))
            return false;
    return isfinite(matrix.t.x) && isfinite(matrix.t.y) && isfinite(matrix.t.z);
}

// A point of the file in program units, when single precision holds it.
bool program_point(const matrix_t &matrix, const double *xyz, vector_t *out)
{
    vector_t p = vector_t{xyz[0], xyz[1], xyz[2]} * matrix;
    brk_to_vorl(p);
    if (!isfinite(float(p.x)) || !isfinite(float(p.y)) || !isfinite(float(p.z)))
        return false;
    *out = p;
    return true;
}

// The palette index of a file's colour code. -1 asks brk_color for the
// current code itself, not a material: in a file it is just another code
// outside the table, drawn in the current colour.
int material_of(int code)
{
    return brk_color(code == -1 ? kMainColor : code, false);
}

// Reads a colour code and then up to count numbers from text, as
// "%d %lf %lf ..." does with sscanf, at a fraction of its cost (a model's
// every line goes through here). A code beyond int is held at its limit.
// The numbers are read by the host's rule for model files: a hexadecimal
// one ("0x10") ends the fields as any other word does, and one that is not
// finite is read as NaN, for the line to tell.
// Results: the number of fields read; *end is where reading stopped.
int read_fields(const char *text, int *colour, double *numbers, int count, const char **end)
{
    char *after;
    // Direct colours (0x2RRGGBB) are written in hexadecimal.
    while (*text == ' ' || *text == '\t')
        text++;
    const bool hexadecimal = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const long code = strtol(text, &after, hexadecimal ? 16 : 10);
    *end = after;
    if (after == text)
        return 0;
    *colour = int(std::max<long>(INT_MIN, std::min<long>(INT_MAX, code)));
    int fields = 1;
    const char *next = after;
    for (int i = 0; i < count; i++) {
        double value = NAN;
        if (vorl_scan_real(next, &value, &next) == 0)
            break;
        numbers[i] = value;
        fields++;
        *end = next;
    }
    return fields;
}

bool only_blanks(const char *text)
{
    while (isspace((unsigned char)*text))
        text++;
    return *text == '\0';
}

double determinant(const matrix_t &matrix)
{
    const double *m = matrix.m;
    return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) +
           m[6] * (m[1] * m[5] - m[4] * m[2]);
}

// Whether the matrix flattens what it places: its determinant is nothing
// beside the largest its columns' lengths allow (Hadamard's bound), so
// that rounding in a matrix of dependent rows counts as the zero it is.
bool singular(const matrix_t &matrix)
{
    const double *m = matrix.m;
    double bound = 1;
    for (int column = 0; column < 3; column++)
        bound *= sqrt(m[column] * m[column] + m[column + 3] * m[column + 3] +
                      m[column + 6] * m[column + 6]);
    return fabs(determinant(matrix)) <= 1e-9 * bound;
}

// ---------------------------------------------------------------------------
// One import
// ---------------------------------------------------------------------------

// Which way round the polygons of the file being read face, after the
// format's back-face meta commands ("0 BFC ..."): a file lists its polygons
// counter-clockwise seen from outside unless it says CW, and a placement
// that mirrors (negative determinant) or follows "0 BFC INVERTNEXT" turns
// everything it places inside out. The program's surfaces are all listed
// counter-clockwise from outside, so that normals point outward.
struct Winding {
    bool inverted = false;    // placed inside out, an odd number of times
    bool clockwise = false;   // this file lists its polygons clockwise
    bool invert_next = false; // the next sub-file goes in inside out

    bool reversed() const { return inverted != clockwise; }
    // The words after "BFC": CW and CCW set the file's order from here on
    // (alone or with CERTIFY, CLIP or NOCLIP); INVERTNEXT marks the next
    // sub-file.
    void read(const char *words)
    {
        for (;;) {
            while (isspace((unsigned char)*words))
                words++;
            if (!*words)
                return;
            const char *end = words;
            while (*end && !isspace((unsigned char)*end))
                end++;
            const std::string word(words, end);
            words = end;
            if (strcasecmp(word.c_str(), "CW") == 0)
                clockwise = true;
            else if (strcasecmp(word.c_str(), "CCW") == 0)
                clockwise = false;
            else if (strcasecmp(word.c_str(), "INVERTNEXT") == 0)
                invert_next = true;
        }
    }
};

// An object the import made, with the vertex sharing of its own.
struct MadeObject {
    VorlObject *object;
    VorlObject *parent; // where it goes once it holds surfaces
    int vertex_count = 0;
    std::unordered_map<ExactKey, Vertex *, ExactKeyHash> exact;
    std::unordered_map<PrintedKey, Vertex *, PrintedKeyHash> printed;
    std::unordered_map<std::string, Vertex *> printed_wide;
};

struct MadeSurface {
    Surface *surface;
    size_t owner; // index into the made objects
};

class Import {
public:
    explicit Import(const char *path) : given_path_(path) {}
    VorlObject *run();

private:
    int load_brk(char *path, VorlObject *object, const matrix_t &matrix, bool first,
                 bool inverted);
    const char *do_line(char *line, int &line_number, VorlObject *object,
                        const matrix_t &matrix, vorl_text_lines *lines, Winding &winding);
    const char *command_comment(char *text, int &line_number, vorl_text_lines *lines,
                                Winding &winding);
    const char *command_subfile(char *text, VorlObject *object, const matrix_t &matrix,
                                bool inverted);
    const char *command_line(int type, char *text, VorlObject *object, const matrix_t &matrix);
    const char *command_triangle_quad(int type, char *text, VorlObject *object,
                                      const matrix_t &matrix, bool reversed);
    void brk_new_surface(VorlObject *object, int n, const vector_t *points, int type, int colour,
                         int twosided, int shading);

    Vertex *shared_vertex(MadeObject &made, const vector_t &point);
    void fill_printed_table(MadeObject &made);
    void store_printed(MadeObject &made, const vector_t &point, Vertex *vertex);
    size_t index_of(VorlObject *object) const;
    void make_object(VorlObject *parent, const char *path, const matrix_t &matrix);
    void show_progress();
    void tell_colour(int code, const char *text);
    const std::string &identity_of(const std::string &path);
    bool refused_as_too_big(const std::string &main_path);
    void finish();

    std::string given_path_;
    VorlObject *newworld_ = nullptr;
    VorlObject *group_ = nullptr;
    VorlObject *target_ = nullptr; // the group, or the container itself

    std::vector<MadeObject> objects_;
    std::unordered_map<VorlObject *, size_t> object_index_;
    std::vector<MadeSurface> surfaces_;
    xlist_t<brickport_file_t> brickport_file_{10}; // the files being read, the main one first
    // The files being read, by their real paths, so that a file read again
    // through its own sub-files is noticed whatever name it goes by there.
    std::vector<const std::string *> reading_;
    std::unordered_map<std::string, std::string> identities_;
    MissingFiles missing_;
    // The file and line being read, for the notes of what a line holds.
    const char *note_path_ = "";
    int note_line_ = 0;

    // The surfaces' count is bounded before the import (refused_as_too_big);
    // the vertices they share are known only as they are made: once the
    // next surface could pass the host's bound, the rest of the model is
    // left out.
    long most_vertices_ = 0;
    long vertices_made_ = 0;
    bool vertices_spent_ = false;

    int level_ = 0;
    long glob_line_num_ = 0;
    bool f_abort_ = false;
    bool f_message_ = false;
    size_t status_text_len_ = 0;
};

// A colour code the table does not hold is drawn in the current colour:
// the box names it. text: the line after its type, the code its first word.
void Import::tell_colour(int code, const char *text)
{
    if (code >= 0 && code < kColorCount)
        return;
    while (*text == ' ' || *text == '\t')
        text++;
    const int length = int(strcspn(text, " \t"));
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        vorl_load_note("%s line %d: the direct colour %.*s is not used: drawn in the current "
                       "colour\n",
                       note_path_, note_line_, length, text);
    else
        vorl_load_note("%s line %d: the colour code %.*s is not in the colour table: drawn in the "
                       "current colour\n",
                       note_path_, note_line_, length, text);
}

const std::string &Import::identity_of(const std::string &path)
{
    return file_identity(identities_, path);
}

// Where the import keeps the object it made (geometry goes nowhere else).
size_t Import::index_of(VorlObject *object) const
{
    if (!objects_.empty() && objects_.back().object == object)
        return objects_.size() - 1;
    return object_index_.at(object);
}

void Import::make_object(VorlObject *parent, const char *path, const matrix_t &matrix)
{
    VorlObject *object = new_object(OBJECT_NORMAL);
    split_path_t parts(path);
    vorl_object_set_name(object, parts.name.c_str());
    vorl_object_set_crease_angle(object, 45.0f);
    vector_t origin = matrix.t;
    brk_to_vorl(origin);
    point3_t centre = {float(origin.x), float(origin.y), float(origin.z)};
    vorl_object_set_centre(object, &centre);
    object_index_[object] = objects_.size();
    objects_.push_back(MadeObject());
    objects_.back().object = object;
    objects_.back().parent = parent;
}

void Import::store_printed(MadeObject &made, const vector_t &point, Vertex *vertex)
{
    PrintedKey key;
    std::string text;
    if (printed_key(point.x, point.y, point.z, &key, &text))
        made.printed[key] = vertex;
    else
        made.printed_wide[text] = vertex;
}

// Every vertex of the object into the printed table, the head of its list
// first, so that of two vertices printed the same the later in the list
// answers.
void Import::fill_printed_table(MadeObject &made)
{
    made.exact.clear();
    for (listitem *link = vorl_object_get_vertexlist(made.object); link; link = link->next) {
        Vertex *vertex = static_cast<Vertex *>(link->data);
        const point3_t &at = vertex->position;
        store_printed(made, vector_t{at.x, at.y, at.z}, vertex);
    }
}

Vertex *Import::shared_vertex(MadeObject &made, const vector_t &point)
{
    Vertex *vertex;
    if (made.vertex_count < kExactSharingLimit) {
        point3_t at = {float(point.x), float(point.y), float(point.z)};
        auto found = made.exact.emplace(exact_key(at), nullptr);
        if (found.second) {
            found.first->second = new_vertex_set(at.x, at.y, at.z);
            object_add_vertex_head(made.object, found.first->second);
            made.vertex_count++;
            vertices_made_++;
        }
        vertex = found.first->second;
    } else {
        PrintedKey key;
        std::string text;
        Vertex **slot;
        if (printed_key(point.x, point.y, point.z, &key, &text))
            slot = &made.printed[key];
        else
            slot = &made.printed_wide[text];
        if (!*slot) {
            *slot = new_vertex_set(float(point.x), float(point.y), float(point.z));
            object_add_vertex_head(made.object, *slot);
            made.vertex_count++;
            vertices_made_++;
        }
        vertex = *slot;
    }
    return vertex;
}

void Import::brk_new_surface(VorlObject *object, int n, const vector_t *points, int type,
                             int colour, int twosided, int shading)
{
    if (vertices_made_ + n > most_vertices_) {
        if (!vertices_spent_)
            vorl_load_note("The model would make more than %ld vertices, more than one step "
                           "makes: the rest of it, from %s line %d on, is left out\n",
                           most_vertices_, note_path_, note_line_);
        vertices_spent_ = true;
        return;
    }
    const size_t owner = index_of(object);
    MadeObject &made = objects_[owner];
    Surface *surface = new_surface();
    surface_set_type(surface, type);
    for (int i = 0; i < n; i++) {
        const bool exact = made.vertex_count < kExactSharingLimit;
        Vertex *vertex = shared_vertex(made, points[i]);
        if (exact && made.vertex_count == kExactSharingLimit)
            fill_printed_table(made);
        surface_add_vertex(surface, vertex, 0, 0);
    }
    surfaces_.push_back({surface, owner});
    if (colour >= 0)
        surface_set_col(surface, colour);
    surface_set_twosided(surface, twosided);
    surface_set_shading(surface, shading);
}

const char *Import::command_comment(char *text, int &line_number, vorl_text_lines *lines,
                                    Winding &winding)
{
    if (strncasecmp(text, "BFC", 3) == 0 && (text[3] == ' ' || text[3] == '\t')) {
        winding.read(text + 3);
        return nullptr;
    }
    char first[31], name[31], third[31];
    if (sscanf(text, "%30s %30s %30s", first, name, third) != 3 ||
        strcasecmp(first, "BUFEXCHG") != 0 || strcasecmp(third, "STORE") != 0)
        return nullptr;
    // The stored block is left out, up to the line that takes it back.
    char *line;
    bool retrieved = false;
    while (!retrieved && (line = vorl_text_lines_next(lines, nullptr))) {
        line_number++;
        glob_line_num_++;
        char a[31], b[31], c[31];
        retrieved = sscanf(line, "0 %30s %30s %30s", a, b, c) == 3 &&
                    strcasecmp(a, "BUFEXCHG") == 0 && strcasecmp(b, name) == 0 &&
                    strcasecmp(c, "RETRIEVE") == 0;
    }
    return retrieved ? nullptr
                     : "a stored block that no RETRIEVE line ends: the rest of the file is left "
                       "out";
}

// inverted: whether the sub-file goes in inside out before its own
// placement is counted.
const char *Import::command_subfile(char *text, VorlObject *object, const matrix_t &matrix,
                                    bool inverted)
{
    int colour;
    matrix_t placement(0);
    std::string path;
    if (!read_subfile_line(text, &colour, &placement, &path))
        return "a sub-file line without its colour, 12 numbers and file name: the sub-file is "
               "left out";
    // A placement that cannot give finite points is left out.
    const matrix_t combined = placement * matrix;
    if (!finite_matrix(placement) || !finite_matrix(combined))
        return "a placement that is not finite: the sub-file is left out";
    // A singular placement is read as the file says, but the part then
    // lies flat or folds to a point, which the user must hear of.
    const char *told = nullptr;
    if (std::all_of(placement.m, placement.m + 9, [](double value) { return value == 0; }))
        told = "a sub-file placed by an all-zero matrix: it is read, folded to a point";
    else if (singular(placement))
        told = "a sub-file placed by a singular matrix: it is read, flattened";
    tell_colour(colour, text);
    path = subfile_to_read(path);
    if (path.empty())
        return told;
    const int pushed = brk_color(colour, true);
    load_brk(&path[0], object, combined, false, inverted != (determinant(placement) < 0));
    brk_color(pushed, true);
    return told;
}

const char *Import::command_line(int type, char *text, VorlObject *object,
                                 const matrix_t &matrix)
{
    int colour;
    double n[6];
    const char *end;
    if (read_fields(text, &colour, n, 6, &end) < 7)
        return "a line without its colour and 6 numbers: left out";
    const int material = material_of(colour);
    tell_colour(colour, text);
    // Optional lines (type 5) carry two control points more; they are
    // never drawn.
    if (type == 5 || test_opt(5))
        return nullptr;
    vector_t points[2];
    if (!program_point(matrix, n, &points[0]) || !program_point(matrix, n + 3, &points[1]))
        return "a line whose points are not finite: left out";
    if (!only_blanks(end))
        return "text after the line's 6 numbers: the line is read, the text left out";
    brk_new_surface(object, 2, points, SURFACE_LINE, material, 0, 0);
    return nullptr;
}

const char *Import::command_triangle_quad(int type, char *text, VorlObject *object,
                                          const matrix_t &matrix, bool reversed)
{
    int colour;
    double n[12] = {0};
    const char *end;
    const int fields = read_fields(text, &colour, n, 12, &end);
    const int corners = type == 3 ? 3 : 4;
    if (fields < 1 + 3 * corners)
        return type == 3 ? "a triangle without its colour and 9 numbers: left out"
                         : "a quadrilateral without its colour and 12 numbers: left out";
    const int material = material_of(colour);
    tell_colour(colour, text);
    if (test_opt(15))
        return nullptr;
    vector_t points[4];
    for (int i = 0; i < corners; i++)
        if (!program_point(matrix, n + 3 * i, &points[i]))
            return type == 3 ? "a triangle whose corners are not finite: left out"
                             : "a quadrilateral whose corners are not finite: left out";
    // read_fields reads a quadrilateral's worth: a triangle holding more
    // (a quadrilateral typed 3) stops short of them.
    const char *told = nullptr;
    if (fields > 1 + 3 * corners || !only_blanks(end))
        told = type == 3 ? "text after the triangle's 9 numbers: the triangle is read, the text "
                           "left out"
                         : "text after the quadrilateral's 12 numbers: the quadrilateral is "
                           "read, the text left out";
    if (corners == 4 && !is_convex(4, points, kRightAngle)) {
        std::swap(points[0], points[3]);
        if (!is_convex(4, points, kRightAngle))
            std::swap(points[2], points[3]);
    }
    if (reversed)
        std::reverse(points, points + corners);
    if (test_opt(16)) {
        brk_new_surface(object, corners, points, SURFACE_POLYGON, material, 0, 1);
        vector_t reversed[4];
        for (int i = 0; i < corners; i++)
            reversed[i] = points[corners - 1 - i];
        brk_new_surface(object, corners, reversed, SURFACE_POLYGON, material, 0, 1);
    } else {
        brk_new_surface(object, corners, points, SURFACE_POLYGON, material, 1, 1);
    }
    return told;
}

const char *Import::do_line(char *line, int &line_number, VorlObject *object,
                            const matrix_t &matrix, vorl_text_lines *lines,
                            Winding &winding)
{
    char *rest;
    const int type = line_type(line, &rest);
    if (type == kEmptyLine)
        return nullptr;
    if (type == kMalformedLine)
        return "a line that does not begin with a line type (a digit from 0 to 5): left out";
    if (type == 0)
        return command_comment(rest, line_number, lines, winding);
    // INVERTNEXT holds for the line right after it only
    const bool invert = winding.invert_next;
    winding.invert_next = false;
    switch (type) {
    case 1:
        return command_subfile(rest, object, matrix, winding.inverted != invert);
    case 2:
    case 5:
        return command_line(type, rest, object, matrix);
    case 3:
    case 4:
        return command_triangle_quad(type, rest, object, matrix, winding.reversed());
    default:
        return "a line of a type other than 0 to 5: left out";
    }
}

void Import::show_progress()
{
    const brickport_file_t &main = brickport_file_[0];
    set_progress_bar(main.size > 0 ? int(vorl_text_lines_consumed(main.lines) * 100 / main.size)
                                   : 100);
    std::string status = "Loading";
    for (int i = 0; i < brickport_file_.count() && i < kStatusFiles; i++) {
        const brickport_file_t &open = brickport_file_[i];
        char part[32];
        snprintf(part, sizeof part, "%s%3d", i == 0 ? " : " : " - ",
                 open.size > 0 ? int(vorl_text_lines_consumed(open.lines) * 100.0 / open.size)
                               : 100);
        status += part;
    }
    status.resize(std::min(status.size(), kStatusTextMax));
    if (status.size() > status_text_len_) {
        status_text_len_ = status.size();
        tcl_command(".brickport_abort.status configure -width %d", int(status_text_len_));
        tcl_command("centre_window_on_screen .brickport_abort");
    }
    // Only digits, blanks and punctuation of our own: safe inside quotes.
    tcl_command(".brickport_abort.status configure -text \"%s\"", status.c_str());
}

// inverted: the file goes in inside out (Winding).
int Import::load_brk(char *path, VorlObject *object, const matrix_t &matrix, bool first,
                     bool inverted)
{
    if (first) {
        level_ = 0;
        glob_line_num_ = 0;
    }
    // Each of these is one note of its kind however often it happens: the
    // load's box tells it once, with the count of the others.
    if (level_ >= kMaxDepth) {
        vorl_load_note("Sub-files are nested more than %d deep; '%s' and the files below it "
                       "are left out\n",
                       kMaxDepth, path);
        return 1;
    }
    FILE *file = brk_open(path);
    if (!file) {
        if (first)
            vorl_load_note("Can't open file '%s' for reading\n", path);
        else
            missing_.add(path);
        return 1;
    }
    const std::string &identity = identity_of(file_list.last());
    if (std::any_of(reading_.begin(), reading_.end(),
                    [&identity](const std::string *open) { return *open == identity; })) {
        fclose(file);
        vorl_load_note("The file '%s' refers to itself; that reference is left out\n", path);
        return 1;
    }
    const long long size = brk_file_size(file);
    vorl_text_lines *lines = vorl_text_lines_open(file);
    if (!lines) {
        fclose(file);
        vorl_load_note("'%s' is left out: no memory to read it\n", path);
        return 1;
    }
    level_++;
    if (level_ == 1 || (level_ == 2 && test_opt(2))) {
        make_object(level_ == 1 ? object : objects_[index_of(object)].parent, path, matrix);
        object = objects_.back().object;
    }
    if (first)
        f_abort_ = f_message_ = true;
    brickport_file_t open;
    open.file = file;
    open.lines = lines;
    open.size = size;
    brickport_file_.add(open);
    reading_.push_back(&identity);

    char *line;
    int line_number = 0;
    Winding winding;
    winding.inverted = inverted;
    while ((line = vorl_text_lines_next(lines, nullptr))) {
        line_number++;
        glob_line_num_++;
        const bool check = glob_line_num_ % kLinesPerCheck == 0;
        if (check)
            f_abort_ = f_message_ = true;
        if (level_ == 1 && f_message_) {
            display_message("Reading brickport line %d ...", line_number);
            f_message_ = false;
        }
        if (check)
            show_progress();
        const int at = line_number;
        note_path_ = path;
        note_line_ = at;
        // Each message is a kind of its own, told once with the count of
        // the others: the format holds it.
        if (const char *left_out = do_line(line, line_number, object, matrix, lines, winding))
            vorl_load_note((std::string("%s line %d: ") + left_out + "\n").c_str(), path, at);
        if (vertices_spent_)
            break;
        if (f_abort_) {
            if (strcmp(tcl_command("brk_abort_test"), "1") == 0)
                break;
            f_abort_ = false;
        }
    }
    if (vorl_text_lines_failed(lines))
        vorl_load_note("%s line %d: the rest of the file could not be read\n", path,
                       line_number + 1);
    vorl_text_lines_close(lines);
    brickport_file_.del(-1);
    reading_.pop_back();
    fclose(file);
    level_--;
    return 0;
}

void Import::finish()
{
    set_progress_bar(100);
    display_message("Surfaces to Objects ...");
    // Each object lists its lines first, then its polygons, each in the
    // order they were made.
    for (int pass = 0; pass < 2; pass++) {
        const int wanted = pass == 0 ? SURFACE_POLYGON : SURFACE_LINE;
        for (auto made = surfaces_.rbegin(); made != surfaces_.rend(); ++made)
            if (surface_get_type(made->surface) == wanted)
                object_add_surface_head(objects_[made->owner].object, made->surface);
    }
    surfaces_.clear();
    // Objects that got no surface are dropped; the others go to their
    // parents in the order they were made. Only the import's own objects
    // are ever deleted here: the container is returned even when empty.
    // Each run of objects with one parent is appended in one call, so that
    // thousands of sub-file objects cost no walk of the parent's list each.
    listitem *run = nullptr;
    VorlObject *run_parent = nullptr;
    auto attach_run = [&] {
        listitem *in_order = nullptr;
        for (listitem *l = run; l; l = l->next)
            list_add_item_head(&in_order, l->data);
        object_add_children(run_parent, in_order);
        list_free(&in_order);
        list_free(&run);
    };
    for (MadeObject &made : objects_) {
        if (vorl_object_get_num_surfaces(made.object) == 0) {
            object_delete(made.object);
            continue;
        }
        if (run && made.parent != run_parent)
            attach_run();
        run_parent = made.parent;
        list_add_item_head(&run, made.object);
    }
    if (run)
        attach_run();
    objects_.clear();
    object_index_.clear();
    if (group_) {
        if (vorl_object_get_childrenlist(group_))
            object_add_child(newworld_, group_);
        else
            object_delete(group_);
        group_ = nullptr;
    }
    tcl_command("brk_abort_end\n");
    display_message("Calculating normals ...");
    object_calc_normals_force(newworld_);
}

// Counts what the model would make before anything is made, and refuses
// one beyond what one step of the host makes with a note in the load's
// box: a few lines of sub-files that place one another over and over would
// fill the memory.
bool Import::refused_as_too_big(const std::string &main_path)
{
    long most_surfaces = 0, most_vertices = 0;
    vorl_get_made_bounds(&most_surfaces, &most_vertices);
    const uint64_t limit = static_cast<uint64_t>(std::max(most_surfaces, 0L));
    most_vertices_ = most_vertices;
    MadeCounter counter(limit, identities_);
    const Made made = counter.count(main_path);
    if (made.surfaces <= limit && made.placements <= limit)
        return false;
    // The count stops at the first bound passed: that one is the reason.
    if (made.placements > limit)
        vorl_load_note("The model '%s' would follow more than %llu sub-file placements (its "
                       "sub-files place one another over and over); it is not read.\n",
                       given_path_.c_str(), static_cast<unsigned long long>(limit));
    else
        vorl_load_note("The model '%s' would make more than %llu surfaces and lines, more than "
                       "fits in the memory there is now; it is not read.\n",
                       given_path_.c_str(), static_cast<unsigned long long>(limit));
    file_list.free_list();
    if (!test_opt(20))
        remove_mpd_directory();
    display_message("Nothing was read from the file '%s'.", given_path_.c_str());
    return true;
}

VorlObject *Import::run()
{
    display_message("Loading brickport File ...");
    model_file.set(given_path_);
    std::string main_path = given_path_;
    std::string section = brickport_mpd(given_path_.c_str());
    if (!section.empty())
        main_path = section;
    main_file.set(main_path);
    if (refused_as_too_big(main_path))
        return nullptr;
    newworld_ = new_object(OBJECT_WORLD);
    status_text_len_ = 0;
    tcl_command("brk_abort_start\n");
    target_ = newworld_;
    if (test_opt(1)) {
        group_ = new_object(OBJECT_GROUP);
        vorl_object_set_name(group_, split_path_t(given_path_).name.c_str());
        vorl_object_set_crease_angle(group_, 45.0f);
        point3_t origin = {0, 0, 0};
        vorl_object_set_centre(group_, &origin);
        target_ = group_;
    }
    matrix_t identity;
    load_brk(&main_path[0], target_, identity, true, false);
    missing_.tell(brickport_base_path);
    const bool read_nothing = surfaces_.empty();
    finish();
    if (test_opt(21)) {
        complete_mpd(given_path_.c_str());
        clear_opt(21);
    }
    file_list.free_list();
    if (read_nothing)
        display_message("Nothing was read from the file '%s'.", given_path_.c_str());
    else
        display_message("%s", "Done.");
    set_progress_bar(0);
    if (!test_opt(20))
        remove_mpd_directory();
    return newworld_;
}

} // namespace

void brk_to_vorl(vector_t &point)
{
    point.x *= 0.04;
    point.y *= -0.04;
    point.z *= -0.04;
}

double safe_acos(double x)
{
    if (x <= -1)
        return kStraightAngle;
    if (x >= 1)
        return 0;
    return acos(x);
}

bool is_convex(int n, const vector_t *points, double angle)
{
    for (int i = 0; i < n; i++) {
        const vector_t &a = points[i];
        const vector_t &b = points[(i + 1) % n];
        const vector_t &c = points[(i + 2) % n];
        const vector_t &d = points[(i + 3) % n];
        vector_t first, second;
        first.cross(a - b, c - b);
        first.normalise();
        second.cross(b - c, d - c);
        second.normalise();
        if (safe_acos(first * second) > angle)
            return false;
    }
    return true;
}

bool printed_key(double x, double y, double z, PrintedKey *key, std::string *text)
{
    const double xyz[3] = {x, y, z};
    for (int i = 0; i < 3; i++) {
        int64_t millionths;
        if (!printed_millionths(xyz[i], &millionths)) {
            char printed[1100];
            snprintf(printed, sizeof printed, "%f,%f,%f", x, y, z);
            *text = printed;
            return false;
        }
        key->code[i] = millionths * 2 + (signbit(xyz[i]) ? 1 : 0);
    }
    return true;
}

int line_type(char *line, char **rest)
{
    while (*line == ' ' || *line == '\t')
        line++;
    if (*line == '\0')
        return kEmptyLine;
    if (*line < '0' || *line > '9' || (line[1] != '\0' && line[1] != ' ' && line[1] != '\t'))
        return kMalformedLine;
    *rest = line + 1;
    while (**rest == ' ' || **rest == '\t')
        ++*rest;
    return *line - '0';
}

bool read_subfile_line(const char *text, int *colour, matrix_t *placement, std::string *name)
{
    double n[12];
    const char *end;
    if (read_fields(text, colour, n, 12, &end) < 13)
        return false;
    while (isspace((unsigned char)*end))
        end++;
    const char *name_end = end;
    while (*name_end && !isspace((unsigned char)*name_end))
        name_end++;
    if (name_end == end)
        return false;
    placement->t = vector_t{n[0], n[1], n[2]};
    const int order[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
    for (int i = 0; i < 9; i++)
        placement->m[order[i]] = n[3 + i];
    name->assign(end, name_end);
    return true;
}

std::string subfile_to_read(const std::string &name)
{
    split_path_t parts(name);
    if (strncasecmp(parts.name.c_str(), "stud", 4) != 0)
        return name;
    if (test_opt(10))
        return "";
    if (test_opt(11) && parts.file_name.size() >= 4) {
        std::string low_resolution = parts.file_name;
        low_resolution[3] = '2';
        return low_resolution;
    }
    return name;
}

const std::string &file_identity(std::unordered_map<std::string, std::string> &known,
                                 const std::string &path)
{
    auto found = known.emplace(path, std::string());
    if (found.second) {
        char *real = realpath(path.c_str(), nullptr);
        found.first->second = real ? real : path;
        free(real);
    }
    return found.first->second;
}

bool brk_ask_settings()
{
    tcl_command("update");
    return strcmp(tcl_command("brk_settings"), "0") != 0;
}

VorlObject *brickport_read(const char *path)
{
    Import import(path);
    return import.run();
}

VorlObject *brickport_import(const char *path)
{
    return brk_ask_settings() ? brickport_read(path) : nullptr;
}

} // namespace brickport
