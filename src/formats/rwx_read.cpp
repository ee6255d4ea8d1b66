// Reading RenderWare scripts: the vertices and the triangles and quads of
// their clumps, one line at a time. Keywords are read in any case, as the
// format has them. What the reader does not build (other shapes,
// transforms, prototypes' instances) or cannot read is told in the load's
// notes, never dropped in silence.
#include "formats/formats.h"
#include "formats/left_out_tally.h"
#include "formats/number_words.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/load_notes.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

const char *vorl_import_rwx_info = "internal 1.0, by Talbrook";

namespace {

// A clump being read: its object, the ends of its lists, its vertices in
// the order of its "Vertex" lines, which the indices count from 1, and the
// line it began on. A vertex no face names is valid, a vertex given twice
// too: writers give both.
struct Clump {
    Clump(VorlObject *object, int line) : object(object), ends(object), line(line) {}
    VorlObject *object;
    ObjectEnds ends;
    std::vector<Vertex *> vertices;
    int line;
};

enum class Keyword {
    ClumpBegin,
    ClumpEnd,
    Vertex,
    Triangle,
    Quad,
    ProtoBegin,
    ProtoEnd,
    Shape,     // geometry this reader does not build
    Transform, // moves the geometry after it; not applied
    Quiet,     // appearance and structure: nothing to build
    Unknown,
};

struct KeywordName {
    const char *name;
    Keyword keyword;
};

const KeywordName kKeywords[] = {
    {"ClumpBegin", Keyword::ClumpBegin},
    {"ClumpEnd", Keyword::ClumpEnd},
    {"Vertex", Keyword::Vertex},
    {"Triangle", Keyword::Triangle},
    {"Quad", Keyword::Quad},
    {"ProtoBegin", Keyword::ProtoBegin},
    {"ProtoEnd", Keyword::ProtoEnd},
    {"Polygon", Keyword::Shape},
    {"Block", Keyword::Shape},
    {"Cone", Keyword::Shape},
    {"Cylinder", Keyword::Shape},
    {"Disc", Keyword::Shape},
    {"Hemisphere", Keyword::Shape},
    {"Sphere", Keyword::Shape},
    {"ProtoInstance", Keyword::Shape},
    {"ProtoInstanceGeometry", Keyword::Shape},
    {"Include", Keyword::Shape},
    {"Translate", Keyword::Transform},
    {"Rotate", Keyword::Transform},
    {"Scale", Keyword::Transform},
    {"Transform", Keyword::Transform},
    {"TransformJoint", Keyword::Transform},
    {"RotateJointTM", Keyword::Transform},
    {"ModelBegin", Keyword::Quiet},
    {"ModelEnd", Keyword::Quiet},
    {"TransformBegin", Keyword::Quiet},
    {"TransformEnd", Keyword::Quiet},
    {"JointTransformBegin", Keyword::Quiet},
    {"JointTransformEnd", Keyword::Quiet},
    {"AttributeBegin", Keyword::Quiet},
    {"AttributeEnd", Keyword::Quiet},
    {"Identity", Keyword::Quiet},
    {"IdentityJoint", Keyword::Quiet},
    {"Color", Keyword::Quiet},
    {"Surface", Keyword::Quiet},
    {"Ambient", Keyword::Quiet},
    {"Diffuse", Keyword::Quiet},
    {"Specular", Keyword::Quiet},
    {"Opacity", Keyword::Quiet},
    {"Texture", Keyword::Quiet},
    {"TextureMode", Keyword::Quiet},
    {"TextureModes", Keyword::Quiet},
    {"AddTextureMode", Keyword::Quiet},
    {"RemoveTextureMode", Keyword::Quiet},
    {"TextureAddressMode", Keyword::Quiet},
    {"TextureMipmapState", Keyword::Quiet},
    {"TextureMinFilter", Keyword::Quiet},
    {"TextureMagFilter", Keyword::Quiet},
    {"MaterialMode", Keyword::Quiet},
    {"MaterialModes", Keyword::Quiet},
    {"AddMaterialMode", Keyword::Quiet},
    {"RemoveMaterialMode", Keyword::Quiet},
    {"LightSampling", Keyword::Quiet},
    {"GeometrySampling", Keyword::Quiet},
    {"Hints", Keyword::Quiet},
    {"AddHint", Keyword::Quiet},
    {"RemoveHint", Keyword::Quiet},
    {"AxisAlignment", Keyword::Quiet},
    {"Collision", Keyword::Quiet},
    {"Tag", Keyword::Quiet},
    {"Trace", Keyword::Quiet},
    {"TraceDepth", Keyword::Quiet},
};

// The keyword of a word and its name as the format writes it.
const KeywordName *keyword_of(const char *word, size_t length)
{
    for (const KeywordName &each : kKeywords)
        if (length == strlen(each.name) && strncasecmp(word, each.name, length) == 0)
            return &each;
    return nullptr;
}

bool word_is(const char *word, const char *name)
{
    const size_t length = strcspn(word, " \t");
    return length == strlen(name) && strncasecmp(word, name, length) == 0;
}

const char *skip_blanks(const char *text)
{
    return text + strspn(text, " \t");
}

// Whether a transform's numbers leave everything where it is: such lines
// lose nothing by not being applied.
bool transform_is_identity(const char *name, const char *rest)
{
    float values[16];
    NumberScan failure;
    if (strcasecmp(name, "Transform") == 0) {
        if (number_scan_floats(rest, values, 16, &failure) != 16)
            return false;
        for (int k = 0; k < 16; k++)
            if (values[k] != (k % 5 == 0 ? 1.0f : 0.0f))
                return false;
        return true;
    }
    if (strcasecmp(name, "Rotate") == 0)
        return number_scan_floats(rest, values, 4, &failure) == 4 && values[3] == 0;
    const float unchanged = strcasecmp(name, "Scale") == 0 ? 1.0f : 0.0f;
    if (strcasecmp(name, "Translate") != 0 && unchanged == 0)
        return false;
    return number_scan_floats(rest, values, 3, &failure) == 3 && values[0] == unchanged &&
           values[1] == unchanged && values[2] == unchanged;
}

class RwxReader {
public:
    explicit RwxReader(VorlObject *group) : group_(group) {}
    ~RwxReader();
    // Reads the lines of the text. Results: false after the note that
    // refuses the file.
    bool read(FileText &text);
    // Tells what was left out.
    void tell();

private:
    void line(char *line);
    bool vertex(Clump &clump, const char *name, const char *rest);
    void face(Clump &clump, const char *name, const char *rest, int count);
    // What follows a line's values: nothing, or the one option the line
    // may carry (option and its count of numbers); anything else is told.
    void trailing(const char *name, const char *rest, const char *option, int numbers);
    void left_out(const std::string &what) { tally_.add("RWX import: " + what, line_number_); }
    void geometry_left_out(const std::string &what)
    {
        tally_.add_geometry("RWX import: " + what, line_number_);
    }

    VorlObject *group_;
    listitem *group_tail_ = nullptr;
    // Clumps begun and not yet ended, the innermost last.
    std::vector<std::unique_ptr<Clump>> open_;
    // Prototypes begun and not yet ended: their lines build nothing here.
    int proto_depth_ = 0;
    int proto_line_ = 0;
    int line_number_ = 0;
    bool refused_ = false;
    LeftOutTally tally_;
};

RwxReader::~RwxReader()
{
    for (auto &clump : open_)
        object_free(clump->object);
}

bool RwxReader::read(FileText &text)
{
    size_t length = 0;
    while (char *each = text.line(&length)) {
        line_number_++;
        if (strlen(each) != length)
            geometry_left_out(kZeroByteEndsLine);
        line(each);
        if (refused_)
            return false;
    }
    if (text.failed()) {
        load_geometry_note("RWX import: a read error after line %d\n", line_number_);
        return false;
    }
    return true;
}

void RwxReader::line(char *text)
{
    // A comment runs from its '#' to the end of the line.
    if (char *comment = strchr(text, '#'))
        *comment = '\0';
    const char *word = skip_blanks(text);
    const size_t length = strcspn(word, " \t");
    if (length == 0)
        return;
    const char *rest = word + length;
    const KeywordName *known = keyword_of(word, length);
    const Keyword keyword = known ? known->keyword : Keyword::Unknown;
    if (proto_depth_ > 0) {
        // A prototype's body is built only where an instance of it stands.
        if (keyword == Keyword::ProtoBegin)
            proto_depth_++;
        else if (keyword == Keyword::ProtoEnd)
            proto_depth_--;
        return;
    }
    const std::string name = known ? known->name : std::string(word, length);
    Clump *clump = open_.empty() ? nullptr : open_.back().get();
    const bool needs_clump =
        keyword == Keyword::Vertex || keyword == Keyword::Triangle || keyword == Keyword::Quad;
    if (needs_clump && !clump) {
        geometry_left_out("a " + name + " outside any clump left out");
        return;
    }
    switch (keyword) {
    case Keyword::ClumpBegin:
        open_.emplace_back(new Clump(vorl_new_object(), line_number_));
        break;
    case Keyword::ClumpEnd:
        if (!clump) {
            left_out("a ClumpEnd that closes no clump");
            break;
        }
        if (listitem *link = object_add_child_fast(group_, clump->object, group_tail_))
            group_tail_ = link;
        open_.pop_back();
        break;
    case Keyword::Vertex:
        refused_ = !vertex(*clump, name.c_str(), rest);
        break;
    case Keyword::Triangle:
        face(*clump, name.c_str(), rest, 3);
        break;
    case Keyword::Quad:
        face(*clump, name.c_str(), rest, 4);
        break;
    case Keyword::ProtoBegin:
        proto_depth_ = 1;
        proto_line_ = line_number_;
        break;
    case Keyword::ProtoEnd:
        left_out("a ProtoEnd that closes no prototype");
        break;
    case Keyword::Shape:
        geometry_left_out("a " + name + " left out");
        break;
    case Keyword::Transform:
        if (!transform_is_identity(name.c_str(), rest))
            left_out("a " + name + " not applied");
        break;
    case Keyword::Quiet:
        break;
    case Keyword::Unknown:
        left_out("the unknown keyword " + word_quoted(word) + " left out");
        break;
    }
}

// A vertex of three numbers; a vertex that cannot be read refuses the file,
// as every index after it would name the wrong vertex.
bool RwxReader::vertex(Clump &clump, const char *name, const char *rest)
{
    float xyz[3];
    for (float &value : xyz) {
        const NumberScan scanned = number_word_float(rest, &value, &rest);
        if (scanned != NumberScan::Read) {
            const std::string why = scanned == NumberScan::NotFinite ? number_scan_reason(scanned)
                                    : only_blanks(rest) ? "fewer than three numbers"
                                                        : "no number: " + word_quoted(rest);
            load_note("RWX import: a vertex of %s at line %d\n", why.c_str(), line_number_);
            return false;
        }
    }
    Vertex *vertex = new_vertex_set(xyz[0], xyz[1], xyz[2]);
    clump.ends.add_vertex(vertex);
    clump.vertices.push_back(vertex);
    trailing(name, rest, "UV", 2);
    return true;
}

// A polygon over the corners the indices name. An index naming no vertex
// of the clump is left out, and so is a face left with fewer than three
// corners; both are told.
void RwxReader::face(Clump &clump, const char *name, const char *rest, int count)
{
    Vertex *corners[4];
    int used = 0;
    for (int k = 0; k < count; k++) {
        long long index;
        if (number_word_whole(rest, &index, &rest) != NumberScan::Read) {
            left_out(std::string("a ") + name + " of " + word_quoted(rest) +
                     " where a vertex index is due");
            rest += strlen(rest);
            break;
        }
        if (index >= 1 && (unsigned long long)index <= clump.vertices.size())
            corners[used++] = clump.vertices[(size_t)index - 1];
        else
            geometry_left_out(std::string("a ") + name +
                              " corner naming no vertex of its clump left out");
    }
    if (used < 3) {
        geometry_left_out(std::string("a ") + name + " of fewer than three corners left out");
        return;
    }
    Surface *surface = new_surface();
    for (int k = 0; k < used; k++)
        surface_add_vertex(surface, corners[k], 0, 0);
    clump.ends.add_surface(surface);
    trailing(name, rest, "Tag", 1);
}

void RwxReader::trailing(const char *name, const char *rest, const char *option, int numbers)
{
    rest = skip_blanks(rest);
    if (word_is(rest, option)) {
        rest += strlen(option);
        float value;
        for (int k = 0; k < numbers; k++)
            if (number_word_float(rest, &value, &rest) == NumberScan::NotFinite)
                break;
    }
    if (!only_blanks(rest))
        left_out(word_quoted(rest) + " at the end of a " + name + " left out");
}

void RwxReader::tell()
{
    tally_.tell();
    if (proto_depth_ > 0)
        load_geometry_note("RWX import: the prototype begun at line %d has no ProtoEnd: the rest of the "
                  "file left out\n",
                  proto_line_);
    for (auto &clump : open_)
        load_geometry_note("RWX import: the clump begun at line %d has no ClumpEnd: left out\n",
                  clump->line);
}

} // namespace

VorlObject *vorl_import_rwx(char *path)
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
    VorlObject *group = vorl_new_group();
    bool good;
    {
        RwxReader reader(group);
        FileText text(file);
        good = reader.read(text);
        if (good)
            reader.tell();
    }
    fclose(file);
    // Text that is no script (prose, an empty file, a directory) builds no
    // clump with a vertex: it is refused rather than loaded as nothing.
    bool holds_vertex = false;
    for (listitem *link = group->childrenlist; link; link = link->next)
        holds_vertex = holds_vertex || ((VorlObject *)link->data)->numvert > 0;
    if (good && !holds_vertex)
        load_note("RWX import: no clump with a vertex in the file\n");
    if (!good || !holds_vertex) {
        object_free(group);
        return nullptr;
    }
    object_calc_normals_force(group);
    return group;
}
