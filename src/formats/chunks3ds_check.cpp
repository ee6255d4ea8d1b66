// Checks a 3DS file before lib3ds reads it. lib3ds trusts lengths, counts
// and indices: a chunk shorter than its header makes it loop for ever, a
// material group naming a face past the mesh's faces makes it write past
// its face list, and a node that is its own parent makes its keyframer
// tree a cycle. These are refused (or, for parents, mended) here.
#include "formats/formats.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>

namespace {

using namespace chunk3ds;

// A node's parent word when it has none.
constexpr uint16_t kNoParent = 0xFFFF;

// Chunks holding only sub-chunks that lib3ds walks.
bool is_plain_container(uint16_t id)
{
    switch (id) {
    case kMain: case kLibrary: case kProject: case kEditor: case kTriangleMesh:
    case kMaterial: case kKeyframer:
    case 0xA010: case 0xA020: case 0xA030: case 0xA040: case 0xA041: case 0xA050:
    case 0xA052: case 0xA053: case 0xA084:
    case 0xA200: case 0xA204: case 0xA210: case 0xA220: case 0xA230: case 0xA33A:
    case 0xA33B: case 0xA33C: case 0xA33D: case 0xA33E: case 0xA340: case 0xA342:
    case 0xA344: case 0xA34C:
        return true;
    default:
        return false;
    }
}

bool is_node(uint16_t id) { return id >= 0xB001 && id <= 0xB007; }
bool is_track(uint16_t id) { return id >= 0xB020 && id <= 0xB029; }

struct Node {
    bool has_id = false;
    uint16_t id = 0;
    uint16_t parent = kNoParent;
    size_t parent_at = 0; // offset of the parent word in the file; 0 = no header
};

class Checker {
public:
    explicit Checker(std::string *error) : error_(error) {}

    bool container(ByteReader body, size_t at, int depth);
    bool finish_nodes(std::vector<unsigned char> *bytes);

private:
    bool fail(const char *format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[200];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        *error_ = text;
        return false;
    }
    // Passes a zero-ended string within the body.
    bool string(ByteReader &body, size_t at)
    {
        while (!body.at_end())
            if (body.u8() == 0)
                return true;
        return fail("a name at offset %zu has no end", at);
    }
    bool counted(ByteReader &body, size_t at, size_t item_size)
    {
        const uint16_t count = body.u16le();
        if (body.failed() || !body.has(count, item_size))
            return fail("the chunk at offset %zu is shorter than its %u items", at, (unsigned)count);
        return body.skip((size_t)count * item_size);
    }
    // The sub-chunks after a chunk's leading data.
    bool rest(ByteReader &data, size_t data_at, int depth)
    {
        const size_t at = data_at + data.offset();
        return container(data.sub(data.left()), at, depth + 1);
    }
    bool mesh(Chunk3ds &chunk, int depth);
    bool faces(Chunk3ds &chunk, int depth, unsigned *points_named);
    bool node(Chunk3ds &chunk);

    // lib3ds keeps its materials, meshes and nodes in lists sorted by name,
    // inserting each with a walk over the list: so many that the walks
    // would not end in reasonable time are refused.
    bool count(size_t *counter, size_t at, const char *what)
    {
        if (++*counter <= kMaxListed)
            return true;
        return fail("the %s at offset %zu is one too many for lib3ds", what, at);
    }
    static constexpr size_t kMaxListed = 10000;

    std::string *error_;
    std::vector<Node> nodes_;
    size_t materials_ = 0, objects_ = 0;
};

bool Checker::container(ByteReader body, size_t at, int depth)
{
    if (depth > kMax3dsChunkDepth)
        return fail("chunks are nested too deeply at offset %zu", at);
    Chunk3ds chunk;
    while (next_chunk_3ds(body, at, &chunk, error_)) {
        const size_t data_at = chunk.offset + 6;
        ByteReader &data = chunk.body;
        bool good = true;
        if (chunk.id == kMaterial)
            good = count(&materials_, chunk.offset, "material");
        else if (chunk.id == kNamedObject)
            good = count(&objects_, chunk.offset, "named object");
        if (!good)
            return false;
        if (chunk.id == kTriangleMesh)
            good = mesh(chunk, depth);
        else if (is_plain_container(chunk.id))
            good = container(data, data_at, depth + 1);
        else if (chunk.id == kNamedObject)
            good = string(data, data_at) && rest(data, data_at, depth);
        else if (chunk.id == kLight || chunk.id == kSpotlight || chunk.id == kCamera) {
            const size_t prefix = chunk.id == kLight ? 12 : chunk.id == kSpotlight ? 20 : 32;
            good = data.skip(prefix) ? rest(data, data_at, depth)
                                     : fail("the chunk at offset %zu is cut off", chunk.offset);
        } else if (is_node(chunk.id) && depth == 1)
            good = node(chunk);
        if (!good)
            return false;
    }
    return error_->empty();
}

// lib3ds works out face normals from the points while it reads a mesh:
// every face must name points the mesh has.
bool Checker::mesh(Chunk3ds &chunk, int depth)
{
    unsigned points = 0, points_named = 0;
    Chunk3ds sub;
    while (next_chunk_3ds(chunk.body, chunk.offset + 6, &sub, error_)) {
        bool good = true;
        if (sub.id == kPoints) {
            ByteReader count = sub.body;
            points = count.u16le();
            good = counted(sub.body, sub.offset, 12);
        } else if (sub.id == kTexels)
            good = counted(sub.body, sub.offset, 8);
        else if (sub.id == kPointFlags)
            good = counted(sub.body, sub.offset, 2);
        else if (sub.id == kFaces)
            good = faces(sub, depth + 1, &points_named);
        else if (is_plain_container(sub.id))
            good = container(sub.body, sub.offset + 6, depth + 1);
        if (!good)
            return false;
    }
    if (!error_->empty())
        return false;
    if (points_named > points)
        return fail("a face of the mesh at offset %zu names point %u of %u", chunk.offset,
                    points_named - 1, points);
    return true;
}

// *points_named: how many points the faces need (the largest index + 1).
bool Checker::faces(Chunk3ds &chunk, int depth, unsigned *points_named)
{
    ByteReader &data = chunk.body;
    const uint16_t face_count = data.u16le();
    if (data.failed() || !data.has(face_count, 8))
        return fail("the face list at offset %zu is shorter than its %u faces", chunk.offset,
                    (unsigned)face_count);
    *points_named = 0;
    for (unsigned i = 0; i < face_count; i++) {
        for (int k = 0; k < 3; k++)
            *points_named = std::max(*points_named, data.u16le() + 1u);
        data.u16le();
    }
    const size_t subs_at = chunk.offset + 6 + data.offset();
    ByteReader subs = data.sub(data.left());
    Chunk3ds sub;
    while (next_chunk_3ds(subs, subs_at, &sub, error_)) {
        if (sub.id == kMaterialGroup) {
            if (!string(sub.body, sub.offset))
                return false;
            const uint16_t count = sub.body.u16le();
            if (sub.body.failed() || !sub.body.has(count, 2))
                return fail("the material group at offset %zu is shorter than its %u faces",
                            sub.offset, (unsigned)count);
            for (unsigned i = 0; i < count; i++) {
                const uint16_t face = sub.body.u16le();
                if (face >= face_count)
                    return fail("the material group at offset %zu names face %u of %u",
                                sub.offset, (unsigned)face, (unsigned)face_count);
            }
        } else if (sub.id == kSmoothing) {
            if (!sub.body.has(face_count, 4))
                return fail("the smoothing groups at offset %zu are fewer than the %u faces",
                            sub.offset, (unsigned)face_count);
        } else if (is_plain_container(sub.id)) {
            if (!container(sub.body, sub.offset + 6, depth + 1))
                return false;
        }
    }
    return error_->empty();
}

// A keyframer node: its id, its parent and its tracks' key counts.
bool Checker::node(Chunk3ds &chunk)
{
    Node node;
    Chunk3ds sub;
    while (next_chunk_3ds(chunk.body, chunk.offset + 6, &sub, error_)) {
        if (sub.id == kNodeId) {
            node.id = sub.body.u16le();
            if (sub.body.failed())
                return fail("the node id at offset %zu is cut off", sub.offset);
            node.has_id = true;
        } else if (sub.id == kNodeHeader) {
            if (!string(sub.body, sub.offset))
                return false;
            sub.body.skip(4);
            const size_t parent_at = sub.offset + 6 + sub.body.offset();
            node.parent = sub.body.u16le();
            if (sub.body.failed())
                return fail("the node header at offset %zu is cut off", sub.offset);
            node.parent_at = parent_at;
        } else if (is_track(sub.id)) {
            // Flags, two unknown words, the key count; every key holds at
            // least its frame number and its flags.
            sub.body.skip(10);
            const uint32_t keys = sub.body.u32le();
            if (sub.body.failed() || !sub.body.has(keys, 6))
                return fail("the track at offset %zu is shorter than its %u keys", sub.offset,
                            (unsigned)keys);
        }
    }
    if (!error_->empty())
        return false;
    // Without a header lib3ds leaves the node its own parent.
    if (!node.parent_at)
        return fail("the keyframer node at offset %zu has no header", chunk.offset);
    if (nodes_.size() >= kMaxListed)
        return fail("the node at offset %zu is one too many for lib3ds", chunk.offset);
    nodes_.push_back(node);
    return true;
}

// Parents must come before their children, so that the tree lib3ds builds
// has no cycle; a node naming any other parent is made a top-level node.
bool Checker::finish_nodes(std::vector<unsigned char> *bytes)
{
    bool all_have_ids = true;
    for (const Node &node : nodes_)
        all_have_ids = all_have_ids && node.has_id;
    std::unordered_map<uint16_t, int> depth_of;
    for (const Node &node : nodes_) {
        if (node.has_id && (node.id == kNoParent || depth_of.count(node.id)))
            return fail("the keyframer node id %u is repeated or reserved", (unsigned)node.id);
        int depth = 0;
        if (node.parent != kNoParent) {
            auto parent = depth_of.find(node.parent);
            // Without ids on every node, lib3ds numbers some itself: no
            // parent can then be told for sure.
            if (!all_have_ids || parent == depth_of.end()) {
                (*bytes)[node.parent_at] = 0xFF;
                (*bytes)[node.parent_at + 1] = 0xFF;
            } else {
                depth = parent->second + 1;
                if (depth > kMax3dsChunkDepth)
                    return fail("the keyframer nodes are nested too deeply");
            }
        }
        if (node.has_id)
            depth_of[node.id] = depth;
    }
    return true;
}

} // namespace

bool check_3ds_for_lib3ds(std::vector<unsigned char> *bytes, std::string *error)
{
    error->clear();
    ByteReader file(*bytes);
    Chunk3ds main;
    if (!next_chunk_3ds(file, 0, &main, error)) {
        if (error->empty())
            *error = "the file is empty";
        return false;
    }
    if (main.id != kMain && main.id != kLibrary && main.id != kProject) {
        *error = "the file does not begin with a 3DS main chunk";
        return false;
    }
    Checker checker(error);
    return checker.container(main.body, 6, 0) && checker.finish_nodes(bytes);
}
