// Checks a 3DS file before lib3ds reads it. lib3ds trusts lengths, counts
// and indices: a chunk shorter than its header makes it loop for ever, a
// material group naming a face past the mesh's faces makes it write past
// its face list, and a node that is its own parent makes its keyframer
// tree a cycle. These are refused (or, for parents, mended) here.
#include "formats/formats.h"
#include "model/load_notes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <unordered_map>

namespace {

using namespace chunk3ds;

// A node's parent word when it has none.
constexpr uint16_t kNoParent = 0xFFFF;
// The id a chunk left out is given: one lib3ds passes over as unknown.
constexpr uint16_t kLeftOutChunk = 0xFFFF;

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
    // Gives the chunks left out an id lib3ds does not read.
    void leave_out(std::vector<unsigned char> *bytes) const
    {
        for (size_t at : left_out_) {
            (*bytes)[at] = kLeftOutChunk & 0xFF;
            (*bytes)[at + 1] = kLeftOutChunk >> 8;
        }
    }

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
    // Tells a chunk of no kind the format knows; lib3ds passes over it.
    void tell_unknown(const Chunk3ds &chunk)
    {
        if (!is_known_chunk_3ds(chunk.id))
            load_note("3ds import: chunk 0x%04X at offset %zu is of no kind the format knows - "
                      "left out\n",
                      (unsigned)chunk.id, chunk.offset);
    }
    bool named_object(Chunk3ds &chunk, int depth);
    bool mesh(Chunk3ds &chunk, int depth);
    bool faces(Chunk3ds &chunk, int depth, unsigned *points_named);
    const char *material_group_fault(Chunk3ds &group, std::vector<bool> *grouped);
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
    std::vector<size_t> left_out_; // offsets of the chunks lib3ds must not read
    // Each named object's bytes and offset: a copy of one is left out.
    std::unordered_map<std::string_view, size_t> objects_seen_;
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
        tell_unknown(chunk);
        // lib3ds reads a value's bytes whatever the chunk's length.
        if (value_size_3ds(chunk.id) > data.size()) {
            load_note("3ds import: the value chunk 0x%04X at offset %zu is shorter than its value "
                      "- left out\n",
                      (unsigned)chunk.id, chunk.offset);
            left_out_.push_back(chunk.offset);
            continue;
        }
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
            good = named_object(chunk, depth);
        else if (chunk.id == kLight || chunk.id == kSpotlight || chunk.id == kCamera) {
            const size_t prefix = chunk.id == kLight ? 12 : chunk.id == kSpotlight ? 20 : 32;
            good = data.skip(prefix) ? rest(data, data_at, depth)
                                     : fail("the chunk at offset %zu is cut off", chunk.offset);
        } else if (is_node(chunk.id) && depth == 1)
            good = node(chunk);
        else if (is_node(chunk.id) && depth == 0)
            load_note("3ds import: keyframer node chunk 0x%04X at offset %zu lies outside the "
                      "keyframer - left out\n",
                      (unsigned)chunk.id, chunk.offset);
        if (!good)
            return false;
    }
    return error_->empty();
}

// A named object's name and chunks. A copy of an earlier one, byte for
// byte, would be built over it: it is left out. lib3ds makes a mesh of
// each mesh chunk, all of the object's name.
bool Checker::named_object(Chunk3ds &chunk, int depth)
{
    const std::string_view bytes((const char *)chunk.body.here(), chunk.body.size());
    auto [first, added] = objects_seen_.emplace(bytes, chunk.offset);
    if (!added) {
        load_note("3ds import: the named object at offset %zu repeats the one at offset %zu - "
                  "left out\n",
                  chunk.offset, first->second);
        left_out_.push_back(chunk.offset);
        return true;
    }
    ByteReader &data = chunk.body;
    const size_t data_at = chunk.offset + 6;
    const char *start = (const char *)data.here();
    if (!string(data, data_at))
        return false;
    const std::string name(start, data.offset() - 1);
    ByteReader walked = data;
    ByteReader subs = walked.sub(walked.left());
    FirstChunks3ds firsts;
    Chunk3ds sub;
    while (next_chunk_3ds(subs, data_at + data.offset(), &sub, error_))
        if (sub.id == kTriangleMesh)
            if (const size_t first = firsts.repeats(sub.id, sub.offset))
                load_note("3ds import: named object %s holds a second mesh at offset %zu, read "
                          "beside the one at offset %zu\n",
                          name.c_str(), sub.offset, first);
    error_->clear();
    return rest(data, data_at, depth);
}

// lib3ds works out face normals from the points while it reads a mesh:
// every face must name points the mesh has.
bool Checker::mesh(Chunk3ds &chunk, int depth)
{
    unsigned points = 0, points_named = 0;
    // lib3ds keeps the last list of each kind.
    FirstChunks3ds lists;
    Chunk3ds sub;
    while (next_chunk_3ds(chunk.body, chunk.offset + 6, &sub, error_)) {
        bool good = true;
        tell_unknown(sub);
        if (const char *list = mesh_list_3ds(sub.id))
            if (const size_t first = lists.repeats(sub.id, sub.offset))
                load_note("3ds import: the mesh at offset %zu holds a second %s list at offset "
                          "%zu - the one at offset %zu is left out\n",
                          chunk.offset, list, sub.offset, first);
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
    std::vector<bool> grouped(face_count);
    Chunk3ds sub;
    while (next_chunk_3ds(subs, subs_at, &sub, error_)) {
        tell_unknown(sub);
        if (sub.id == kMaterialGroup) {
            // lib3ds would write past its faces: the group is left out,
            // the rest of the file read.
            if (const char *fault = material_group_fault(sub, &grouped)) {
                load_note("3ds import: the material group at offset %zu %s - left out, its faces "
                          "take no material\n",
                          sub.offset, fault);
                left_out_.push_back(sub.offset);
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

// grouped: the faces earlier groups list; a face a later group lists too
// takes the later group's material in lib3ds, which is told.
// Results: what is wrong with a material group lib3ds cannot read, or
// NULL.
const char *Checker::material_group_fault(Chunk3ds &group, std::vector<bool> *grouped)
{
    ByteReader &body = group.body;
    bool named = false;
    while (!named && !body.at_end())
        named = body.u8() == 0;
    if (!named)
        return "has a name without its end";
    const uint16_t count = body.u16le();
    if (body.failed() || !body.has(count, 2))
        return "is shorter than its faces";
    ByteReader faces = body;
    for (unsigned i = 0; i < count; i++)
        if (faces.u16le() >= grouped->size())
            return "names a face the mesh does not have";
    unsigned again = 0;
    for (unsigned i = 0; i < count; i++) {
        const uint16_t face = body.u16le();
        again += (*grouped)[face];
        (*grouped)[face] = true;
    }
    if (again)
        load_note("3ds import: the material group at offset %zu names %u faces an earlier group "
                  "names - they take this group's material\n",
                  group.offset, again);
    return nullptr;
}

// A keyframer node: its id, its parent and its tracks' key counts.
bool Checker::node(Chunk3ds &chunk)
{
    Node node;
    // lib3ds reads a second track of a kind over the first.
    FirstChunks3ds tracks;
    Chunk3ds sub;
    while (next_chunk_3ds(chunk.body, chunk.offset + 6, &sub, error_)) {
        tell_unknown(sub);
        if (is_track(sub.id))
            if (const size_t first = tracks.repeats(sub.id, sub.offset))
                load_note("3ds import: the keyframer node at offset %zu holds a second track "
                          "0x%04X at offset %zu - the one at offset %zu is left out\n",
                          chunk.offset, (unsigned)sub.id, sub.offset, first);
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
    if (!checker.container(main.body, 6, 0) || !checker.finish_nodes(bytes))
        return false;
    checker.leave_out(bytes);
    if (!file.at_end())
        load_geometry_note("3ds import: %zu bytes follow the main chunk's end at offset %zu - "
                           "left out\n",
                           file.left(), file.offset());
    return true;
}
