// Reading Quake II MD2 models: the first frame as one object of textured
// triangles.
#include "formats/formats.h"
#include "model/file_text.h"
#include "model/load_notes.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

const char *vorl_import_md2_info = "Quake MD2 file loader 1.0, By Talbrook";

namespace {

constexpr int32_t kVersion = 8;
constexpr size_t kSkinBytes = 64;
constexpr size_t kTexCoordBytes = 4;
constexpr size_t kTriangleBytes = 12;
constexpr size_t kFrameHeaderBytes = 40;
constexpr size_t kFrameVertexBytes = 4;
constexpr size_t kGlCommandBytes = 4;
// Texture coordinates are in pixels of a skin this size when the header
// gives none.
constexpr float kDefaultSkinSize = 256.0f;

struct Md2Header {
    int32_t skin_width, skin_height, frame_size;
    int32_t skin_count, vertex_count, texcoord_count, triangle_count, glcommand_count,
        frame_count;
    int32_t skins_at, texcoords_at, triangles_at, frames_at, glcommands_at, end_at;
};

struct Md2Triangle {
    uint16_t vertex[3];
    uint16_t texcoord[3];
};

// Why a file cannot be read, for the one message it gets.
struct Md2Fault {
    std::string reason;
};

bool fail(Md2Fault *fault, std::string reason)
{
    fault->reason = std::move(reason);
    return false;
}

// count items of item_size bytes from offset lie inside the file (an empty
// section lies anywhere).
bool section_fits(size_t file_size, int32_t offset, int32_t count, size_t item_size)
{
    if (count == 0)
        return true;
    if (offset < 0 || count < 0 || (size_t)offset > file_size)
        return false;
    return (size_t)count <= (file_size - (size_t)offset) / item_size;
}

bool read_header(ByteReader &reader, Md2Header *header, Md2Fault *fault)
{
    char ident[4];
    if (!reader.bytes(ident, 4) || memcmp(ident, "IDP2", 4) != 0)
        return fail(fault, "it is not an MD2 model (no \"IDP2\" at its start)");
    // Only version 8 has the layout read here.
    const int32_t version = reader.i32le();
    if (reader.failed())
        return fail(fault, "it ends inside its header");
    if (version != kVersion)
        return fail(fault, "its version is " + std::to_string(version) + ", not 8");
    int32_t *fields[] = {&header->skin_width,     &header->skin_height,     &header->frame_size,
                         &header->skin_count,     &header->vertex_count,    &header->texcoord_count,
                         &header->triangle_count, &header->glcommand_count, &header->frame_count,
                         &header->skins_at,       &header->texcoords_at,    &header->triangles_at,
                         &header->frames_at,      &header->glcommands_at,   &header->end_at};
    for (int32_t *field : fields)
        *field = reader.i32le();
    if (reader.failed())
        return fail(fault, "it ends inside its header");
    return true;
}

// Every section the header declares lies inside the file, so that a file
// cut short anywhere is refused.
bool check_sections(const Md2Header &header, size_t file_size, Md2Fault *fault,
                    std::vector<std::string> *left_out)
{
    if (header.triangle_count == 0)
        return fail(fault, "it holds no triangle");
    if (header.frame_count < 1)
        return fail(fault, "it has triangles but no frame");
    if (header.vertex_count < 0 || (size_t)header.vertex_count > file_size / kFrameVertexBytes)
        return fail(fault, "its vertex count does not fit the file");
    const size_t frame_bytes = kFrameHeaderBytes + kFrameVertexBytes * (size_t)header.vertex_count;
    const struct {
        const char *name;
        int32_t offset, count;
        size_t item_size;
        bool read; // skins and GL commands are not
    } sections[] = {
        {"skins", header.skins_at, header.skin_count, kSkinBytes, false},
        {"texture coordinates", header.texcoords_at, header.texcoord_count, kTexCoordBytes, true},
        {"triangles", header.triangles_at, header.triangle_count, kTriangleBytes, true},
        {"frames", header.frames_at, header.frame_count, frame_bytes, true},
        {"GL commands", header.glcommands_at, header.glcommand_count, kGlCommandBytes, false},
    };
    for (const auto &section : sections)
        if (!section_fits(file_size, section.offset, section.count, section.item_size))
            return fail(fault, std::string("its ") + section.name + " lie outside the file");
    // In file order, the sections must not overlap: one would be read as
    // the other. Room after a section that is read, before the next one or
    // the end of the file, is a count that came short: told.
    struct Span {
        const char *name;
        size_t start, end, item_size;
        bool read;
    };
    std::vector<Span> spans;
    for (const auto &section : sections)
        if (section.count > 0)
            spans.push_back({section.name, (size_t)section.offset,
                             (size_t)section.offset + (size_t)section.count * section.item_size,
                             section.item_size, section.read});
    std::sort(spans.begin(), spans.end(),
              [](const Span &a, const Span &b) { return a.start < b.start; });
    for (size_t i = 0; i < spans.size(); i++) {
        const size_t next = i + 1 < spans.size() ? spans[i + 1].start : file_size;
        if (next < spans[i].end)
            return fail(fault, std::string("its ") + spans[i].name + " and its " +
                                   spans[i + 1].name + " overlap");
        if (spans[i].read && next - spans[i].end >= spans[i].item_size)
            left_out->push_back("MD2 import: " + std::to_string(next - spans[i].end) +
                                " bytes after its " + spans[i].name + " (at offset " +
                                std::to_string(spans[i].end) + ") left out");
    }
    // A file shorter than its header says was cut short; what it lost
    // held nothing the sections above name, yet it is told.
    if (header.end_at >= 0 && (size_t)header.end_at > file_size)
        left_out->push_back("MD2 import: the file ends at offset " + std::to_string(file_size) +
                            ", before the end its header gives (offset " +
                            std::to_string(header.end_at) + "): it was cut short");
    // A file longer than its header says holds more than was read.
    if (header.end_at >= 0 && (size_t)header.end_at < file_size)
        left_out->push_back("MD2 import: the " + std::to_string(file_size - header.end_at) +
                            " bytes after the end its header gives (offset " +
                            std::to_string(header.end_at) + ") left out");
    return true;
}

bool read_triangles(ByteReader reader, const Md2Header &header, std::vector<Md2Triangle> *out,
                    Md2Fault *fault)
{
    reader.seek((size_t)header.triangles_at);
    out->resize((size_t)header.triangle_count);
    for (int32_t i = 0; i < header.triangle_count; i++) {
        Md2Triangle &triangle = (*out)[(size_t)i];
        for (uint16_t &index : triangle.vertex)
            index = reader.u16le();
        for (uint16_t &index : triangle.texcoord)
            index = reader.u16le();
        for (int k = 0; k < 3; k++)
            if (triangle.vertex[k] >= header.vertex_count ||
                triangle.texcoord[k] >= header.texcoord_count)
                return fail(fault, "triangle " + std::to_string(i) +
                                       " refers to a vertex or texture coordinate it does not "
                                       "have");
    }
    return true;
}

// Frame 0's positions: byte x scale + translate per axis.
std::vector<point3_t> frame_positions(ByteReader reader, const Md2Header &header)
{
    reader.seek((size_t)header.frames_at);
    float scale[3], translate[3];
    for (float &value : scale)
        value = reader.f32le();
    for (float &value : translate)
        value = reader.f32le();
    reader.skip(16); // the frame's name
    std::vector<point3_t> positions((size_t)header.vertex_count);
    for (point3_t &p : positions) {
        p.x = reader.u8() * scale[0] + translate[0];
        p.y = reader.u8() * scale[1] + translate[1];
        p.z = reader.u8() * scale[2] + translate[2];
        reader.u8(); // normal index: normals are recalculated
        if (prefs.md2_swap_yz)
            point_swap_yz(&p);
    }
    return positions;
}

VorlObject *md2_object(ByteReader reader, const Md2Header &header,
                       const std::vector<Md2Triangle> &triangles,
                       const std::vector<point3_t> &positions)
{
    const float width = header.skin_width > 0 ? (float)header.skin_width : kDefaultSkinSize;
    const float height = header.skin_height > 0 ? (float)header.skin_height : kDefaultSkinSize;
    // A size of 0 is a model without a skin, whose coordinates are in the
    // 256 x 256 pixels that writers assume; below 0 it is damage.
    if (header.skin_width < 0 || header.skin_height < 0)
        load_default_note(
            "MD2 import: the skin size %d x %d is negative: texture coordinates taken in "
            "a skin of 256 x 256\n",
            header.skin_width, header.skin_height);
    VorlObject *object = vorl_new_object();
    VertexAtPoint welder(object);
    for (const Md2Triangle &triangle : triangles) {
        Vertex *corners[3];
        float uv[3][2];
        for (int k = 0; k < 3; k++) {
            corners[k] = welder.reuse(object, positions[triangle.vertex[k]]);
            reader.seek((size_t)header.texcoords_at + kTexCoordBytes * triangle.texcoord[k]);
            uv[k][0] = reader.i16le() / width;
            uv[k][1] = 1.0f - reader.i16le() / height;
        }
        vorl_object_add_triangle_uv(object, corners[0], corners[1], corners[2], uv[0][0],
                                    uv[0][1], uv[1][0], uv[1][1], uv[2][0], uv[2][1]);
    }
    return object;
}

} // namespace

VorlObject *vorl_import_md2(char *path)
{
    std::vector<unsigned char> bytes;
    if (!path || !read_whole_file(path, &bytes)) {
        message_dialog("Can't open MD2 file %s", path ? path : "");
        return nullptr;
    }
    ByteReader reader(bytes);
    Md2Header header;
    Md2Fault fault;
    std::vector<Md2Triangle> triangles;
    VorlObject *object = nullptr;
    // What a model that is read leaves out, told once it is.
    std::vector<std::string> left_out;
    if (read_header(reader, &header, &fault) &&
        check_sections(header, bytes.size(), &fault, &left_out) &&
        read_triangles(reader, header, &triangles, &fault)) {
        const std::vector<point3_t> positions =
            header.frame_count > 0 ? frame_positions(reader, header) : std::vector<point3_t>();
        object = md2_object(reader, header, triangles, positions);
        if (object_tree_find_non_finite(object)) {
            object_free(object);
            object = nullptr;
            fail(&fault, "its positions lie beyond the range of numbers");
        }
    }
    if (!object) {
        message_dialog("Can't read MD2 file %s: %s.", path, fault.reason.c_str());
        return nullptr;
    }
    for (const std::string &note : left_out)
        load_note_counted(true, note, note, 0);
    object_set_surface_shading(object, 1);
    object_calc_normals_force(object);
    return object;
}
