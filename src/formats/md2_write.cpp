// Writing Quake II MD2 models: the triangles of the scene as one frame.
#include "formats/formats.h"
#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

const char *vorl_export_md2_info = "Quake MD2 file exporter 1.0 by Talbrook";

namespace {

constexpr int kHeaderBytes = 68;
constexpr int kSkinBytes = 64;
constexpr int kFrameHeaderBytes = 40;
// The limits of the game, which only earn a warning.
constexpr size_t kQuakeMaxVertices = 2048;
constexpr size_t kQuakeMaxTriangles = 4096;
// Triangles index vertices and texture coordinates with 16 bits.
constexpr size_t kMaxIndexed = 65535;
// Texture coordinates are in pixels of a skin this size without a texture.
constexpr int kDefaultSkinSize = 256;

struct UniqueVertex {
    point3_t position;
    point3_t normal; // of the corner that brought the vertex in
};

// The triangles of the scene numbered once: each vertex and texture
// coordinate gets its index the first time a corner brings it in.
struct IndexedTriangles {
    std::vector<UniqueVertex> vertices;
    point3_t max = {0, 0, 0}, min = {0, 0, 0};
    std::vector<std::pair<int, int>> texcoords;
    std::vector<uint16_t> triangles; // vertex a, b, c, then texcoord a, b, c

    std::unordered_map<PointKey, int, PointKeyHash> by_position;
    std::unordered_map<Vertex *, int> by_identity; // positions with a NaN
    std::unordered_map<uint64_t, int> by_texcoord;
};

// A pixel coordinate wrapped into [0, size): a texture that repeats gives
// the same pixel however far it is moved.
int pixel_of(double scaled, int size)
{
    if (!std::isfinite(scaled))
        return 0;
    const double bound = 2147483647.0;
    const long long whole = (long long)std::fmax(-bound, std::fmin(bound, scaled));
    return (int)(((whole % size) + size) % size);
}

int vertex_index(IndexedTriangles &model, svertex_t *corner)
{
    Vertex *vertex = corner->vertex;
    PointKey key;
    const bool keyed = point_key_of(vertex->position, &key);
    if (keyed) {
        auto found = model.by_position.find(key);
        if (found != model.by_position.end())
            return found->second;
    } else {
        auto found = model.by_identity.find(vertex);
        if (found != model.by_identity.end())
            return found->second;
    }
    const int index = (int)model.vertices.size();
    if (keyed)
        model.by_position.emplace(key, index);
    else
        model.by_identity.emplace(vertex, index);
    const point3_t &p = vertex->position;
    if (index == 0) {
        model.max = model.min = p;
    } else {
        model.max = {std::fmax(model.max.x, p.x), std::fmax(model.max.y, p.y),
                     std::fmax(model.max.z, p.z)};
        model.min = {std::fmin(model.min.x, p.x), std::fmin(model.min.y, p.y),
                     std::fmin(model.min.z, p.z)};
    }
    model.vertices.push_back({p, corner->normal});
    return index;
}

int texcoord_index(IndexedTriangles &model, int s, int t)
{
    const uint64_t key = (uint64_t)(uint32_t)s << 32 | (uint32_t)t;
    auto found = model.by_texcoord.find(key);
    if (found != model.by_texcoord.end())
        return found->second;
    const int index = (int)model.texcoords.size();
    model.by_texcoord.emplace(key, index);
    model.texcoords.push_back({s, t});
    return index;
}

// The byte of a coordinate in the box [min, max] of one axis: its place in
// 255 steps, truncated. The small addition keeps a value that lies exactly
// on a step (the maximum itself) from falling to the step below through
// rounding.
int packed_byte(float value, float min, float max)
{
    if (!(max > min))
        return 0;
    const double steps = ((double)value - min) * 255.0 / ((double)max - min) + 1e-9;
    if (!(steps > 0))
        return 0;
    return steps >= 255 ? 255 : (int)steps;
}

// The table entry nearest the normal: the largest dot product, starting
// from 0, a later entry with an equal product winning.
int normal_index(const point3_t &n)
{
    double best = 0;
    int index = 0;
    for (int i = 0; i < kMd2NormalCount; i++) {
        const double *entry = md2_VertexNormals[i];
        const double dot = n.x * entry[0] + n.y * entry[1] + n.z * entry[2];
        if (dot >= best) {
            best = dot;
            index = i;
        }
    }
    return index;
}

class Bytes {
public:
    void u8(int value) { data.push_back((unsigned char)value); }
    void i16(int value)
    {
        u8(value & 0xff);
        u8(value >> 8 & 0xff);
    }
    void i32(int64_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            u8((int)(value >> shift & 0xff));
    }
    void f32(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof bits);
        i32(bits);
    }
    // text in a field of size bytes, cut to size - 1 and padded with zeros.
    void text(const std::string &text, size_t size)
    {
        const size_t length = text.size() < size ? text.size() : size - 1;
        data.insert(data.end(), text.begin(), text.begin() + (long)length);
        data.insert(data.end(), size - length, 0);
    }
    // Says when the bytes so far do not end where the header put the next
    // section.
    void expect_at(const char *section, int64_t offset) const
    {
        if ((int64_t)data.size() != offset)
            printf("Incorrect %s offset. Calc=%d, actual=%d\n", section, (int)offset,
                   (int)data.size());
    }
    std::vector<unsigned char> data;
};

void swap_yz(point3_t *p)
{
    if (prefs.md2_swap_yz)
        point_swap_yz(p);
}

std::vector<unsigned char> md2_file(const IndexedTriangles &model, const char *skin,
                                    int skin_width, int skin_height)
{
    const int64_t skin_count = skin ? 1 : 0;
    const int64_t vertex_count = (int64_t)model.vertices.size();
    const int64_t texcoord_count = model.texcoords.empty() ? 1 : (int64_t)model.texcoords.size();
    const int64_t triangle_count = (int64_t)model.triangles.size() / 6;
    const int64_t frame_size = kFrameHeaderBytes + 4 * vertex_count;
    const int64_t skins_at = kHeaderBytes;
    const int64_t texcoords_at = skins_at + kSkinBytes * skin_count;
    const int64_t triangles_at = texcoords_at + 4 * texcoord_count;
    const int64_t frames_at = triangles_at + 12 * triangle_count;
    const int64_t glcommands_at = frames_at + frame_size;
    const int64_t end_at = glcommands_at + 4;

    Bytes out;
    out.data = {'I', 'D', 'P', '2'};
    for (int64_t value : {(int64_t)8, (int64_t)skin_width, (int64_t)skin_height, frame_size,
                          skin_count, vertex_count, texcoord_count, triangle_count, (int64_t)1,
                          (int64_t)1, skins_at, texcoords_at, triangles_at, frames_at,
                          glcommands_at, end_at})
        out.i32(value);
    out.expect_at("skins", skins_at);
    if (skin)
        out.text(skin, kSkinBytes);
    out.expect_at("texcoord", texcoords_at);
    if (model.texcoords.empty())
        out.i32(0);
    for (const auto &st : model.texcoords) {
        out.i16(st.first);
        out.i16(st.second);
    }
    out.expect_at("triangle", triangles_at);
    for (uint16_t index : model.triangles)
        out.i16(index);
    out.expect_at("frames", frames_at);

    point3_t max = model.max, min = model.min;
    swap_yz(&max);
    swap_yz(&min);
    const float scale[3] = {max.x > min.x ? (max.x - min.x) / 255 : 1.0f,
                            max.y > min.y ? (max.y - min.y) / 255 : 1.0f,
                            max.z > min.z ? (max.z - min.z) / 255 : 1.0f};
    for (float value : scale)
        out.f32(value);
    out.f32(min.x);
    out.f32(min.y);
    out.f32(min.z);
    out.text("frame0", 16);
    for (const UniqueVertex &vertex : model.vertices) {
        point3_t p = vertex.position, n = vertex.normal;
        swap_yz(&p);
        swap_yz(&n);
        out.u8(packed_byte(p.x, min.x, max.x));
        out.u8(packed_byte(p.y, min.y, max.y));
        out.u8(packed_byte(p.z, min.z, max.z));
        out.u8(normal_index(n));
    }
    out.expect_at("GlCommand", glcommands_at);
    out.i32(0);
    out.expect_at("end", end_at);
    return std::move(out.data);
}

// The file part of a texture's file name, after the last "/" or "\".
std::string skin_name(int texture)
{
    const char *name = texture_id_to_name(texture);
    std::string text = name ? name : "";
    const size_t at = text.find_last_of("/\\");
    return at == std::string::npos ? text : text.substr(at + 1);
}

} // namespace

int write_md2(char *path, VorlObject *world)
{
    if (!path || !world)
        return 0;
    // The triangles, depth first, and the first textured object's texture.
    std::vector<listitem *> lists;
    int texture = -1;
    object_tree_walk(world, [&](VorlObject *object) {
        if (object->numvert <= 2)
            return true;
        lists.push_back(vorl_object_get_triangle_surfaces(object));
        if (object->has_texture) {
            if (texture < 0)
                texture = object->texture_index;
            else if (texture != object->texture_index)
                printf("Warning: exporter does not currently support multiple textures\n");
        }
        return true;
    });
    const VorlImage *image = texture >= 0 ? texture_id_to_image(texture) : nullptr;
    // The texture of a model whose image could not be read: the file is
    // written without its skin, and the user is told once it is.
    std::string skin_missing;
    if (texture >= 0 && (!image || !image->data || image->width <= 0 || image->height <= 0)) {
        printf("Error: illegal texture data. Exporting without texture.\n");
        skin_missing = skin_name(texture);
        texture = -1;
        image = nullptr;
    }
    if (texture < 0)
        printf("Warning: no textures in model, assuming 256x256 texture dimensions\n");
    const int width = image ? image->width : kDefaultSkinSize;
    const int height = image ? image->height : kDefaultSkinSize;

    IndexedTriangles model;
    for (listitem *list : lists)
        for (listitem *link = list; link; link = link->next) {
            Surface *triangle = (Surface *)link->data;
            if (triangle->corner_count != 3)
                continue;
            uint16_t indexes[6];
            int k = 0;
            for (listitem *corner_link = triangle->corners; corner_link;
                 corner_link = corner_link->next, k++) {
                svertex_t *corner = (svertex_t *)corner_link->data;
                const float u = world->texture_offset_x + world->texture_repeat_x * corner->u;
                const float v = world->texture_offset_y + world->texture_repeat_y * (1 - corner->v);
                const int s = pixel_of(u * (float)(width - 1), width);
                const int t = pixel_of(v * (float)(height - 1), height);
                indexes[k] = (uint16_t)vertex_index(model, corner);
                indexes[3 + k] = (uint16_t)texcoord_index(model, s, t);
            }
            model.triangles.insert(model.triangles.end(), indexes, indexes + 6);
        }
    for (listitem *&list : lists)
        vorl_surfacelist_free(&list);

    const size_t triangle_count = model.triangles.size() / 6;
    if (triangle_count == 0) {
        message_dialog("Error: no surfaces to export, file not saved.");
        return 0;
    }
    if (model.vertices.size() > kMaxIndexed || model.texcoords.size() > kMaxIndexed) {
        message_dialog("Error: more than 65535 distinct vertices or texture coordinates, file "
                       "not saved.");
        return 0;
    }
    if (model.vertices.size() > kQuakeMaxVertices || triangle_count > kQuakeMaxTriangles)
        printf("Warning: model complexity exceeds Quake II limits. Exporting anyway.\n");

    const std::string skin = image ? skin_name(texture) : "";
    const std::vector<unsigned char> bytes =
        md2_file(model, image ? skin.c_str() : nullptr, image ? width : 0, image ? height : 0);
    // A file that cannot be written is shown as a dialog, as the refusals
    // above and the other exporters' failures are: an export from the
    // menus has no standard output to look at.
    static const ExportMessages messages = {
        "Error: export failed, could not open file for writing",
        "Error: export failed, could not write the file", "MD2 export completed\n",
        ExportChannel::Dialog};
    const int written = save_export(path, messages, [&](FILE *file) {
        return fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
    if (written && !skin_missing.empty())
        message_dialog("MD2 export: the texture '%s' could not be read: '%s' was written without "
                       "a skin, its texture coordinates in a skin of 256 x 256.",
                       skin_missing.c_str(), path);
    return written;
}
