// formats.h: the importers, exporters and texture readers of other
// programs' files, and the pieces they share.
//
// Every reader here takes outside data: counts, offsets, lengths and
// indices are checked against the bytes that are really there before
// anything is allocated or read, and a malformed file is refused with a
// message, never read past its end.
#pragma once

#include "model/model.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// ===========================================================================
// byte_reader.cpp: bounded reading of binary files
// ===========================================================================

// The largest file a binary reader takes into memory at once.
constexpr size_t kMaxBinaryFileBytes = size_t(1) << 31;

// Reads the whole file at path into bytes.
// Results: false when it cannot be opened or read, or holds more than
// limit bytes; bytes is then empty.
bool read_whole_file(const char *path, std::vector<unsigned char> *bytes,
                     size_t limit = kMaxBinaryFileBytes);

// Reads numbers and blocks from a range of bytes, never past its end. A
// read that does not fit marks the reader failed, returns zeros and leaves
// the position at the end, so a reader can read a whole record and check
// failed() once.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const unsigned char *data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<unsigned char> &bytes)
        : ByteReader(bytes.data(), bytes.size())
    {
    }

    size_t size() const { return size_; }
    size_t offset() const { return offset_; }
    size_t left() const { return size_ - offset_; }
    bool at_end() const { return offset_ >= size_; }
    bool failed() const { return failed_; }
    const unsigned char *here() const { return data_ + offset_; }

    // Whether count items of item_size bytes each are left (no overflow).
    bool has(size_t count, size_t item_size = 1) const
    {
        return item_size == 0 || count <= left() / item_size;
    }
    // Moves to an offset from the start; past the end fails.
    bool seek(size_t offset);
    bool skip(size_t count);
    // Copies count bytes to out.
    bool bytes(void *out, size_t count);
    // A reader over the next length bytes, which this one passes over.
    ByteReader sub(size_t length);

    uint8_t u8();
    uint16_t u16le();
    uint32_t u32le();
    int16_t i16le() { return (int16_t)u16le(); }
    int32_t i32le() { return (int32_t)u32le(); }
    float f32le();
    uint16_t u16be();
    uint32_t u32be();
    int16_t i16be() { return (int16_t)u16be(); }
    int32_t i32be() { return (int32_t)u32be(); }
    float f32be();

private:
    // The next count bytes, or NULL (and failed) when they are not there.
    const unsigned char *take(size_t count);

    const unsigned char *data_ = nullptr;
    size_t size_ = 0;
    size_t offset_ = 0;
    bool failed_ = false;
};

// ===========================================================================
// vertex_welder.cpp: shared vertices in constant time
// ===========================================================================

// Finds an object's vertex at a position through a hash, instead of the
// walk over its vertex list: vertex_at gives the vertex that
// object_add_new_vertex_reuse would give (the first at exactly that
// position, in list order) and adds one at the head otherwise. Positions
// compare as floats do: -0 equals +0, and a NaN equals nothing. Every
// vertex added to the object while a welder is in use must go through it.
class VertexWelder {
public:
    // Indexes the vertices the object already has.
    explicit VertexWelder(VorlObject *object);

    // The vertex at position, added when there is none. Results: NULL only
    // when the vertex could not be made.
    Vertex *vertex_at(const point3_t &position);
    // The vertex at position, or NULL.
    Vertex *find(const point3_t &position) const;

private:
    struct Key {
        uint32_t x, y, z;
        bool operator==(const Key &other) const
        {
            return x == other.x && y == other.y && z == other.z;
        }
    };
    struct KeyHash {
        size_t operator()(const Key &key) const;
    };
    // False for a position with a NaN, which is never shared.
    static bool key_of(const point3_t &position, Key *key);

    VorlObject *object_;
    std::unordered_map<Key, Vertex *, KeyHash> vertices_;
};

// ===========================================================================
// lightwave_object.cpp, lightwave_scene.cpp, lightwave_import.cpp: LightWave
// objects (IFF form "LWOB") and scenes ("LWSC" text)
// ===========================================================================

extern "C" {
// The importer's info text.
extern const char vorl_import_lightwave_info[];
// Reads a scene (first bytes "LWSC") or an object file (first bytes
// "FORM"). Results: the scene's world container or the object; NULL, after
// a message, when the file cannot be read.
VorlObject *vorl_import_lightwave(char *path);
// Reads one object file of the first generation: one surface per polygon,
// coloured and sided by its SURF chunk; points at the same position share a
// vertex. Results: the new object; NULL, after a message, for anything but
// a whole, well-formed LWOB form (an LWO2 form is refused with a dialog).
VorlObject *load_lightwave_object(const char *path);
// Places an object of a scene and its descendants: the vertices and loc are
// rotated by the object's import_rotation (heading, pitch, bank in degrees
// about x, y, z), loc gains the parent's loc unless the parent is the world,
// and the vertices move by loc. Each object is placed after its parent.
void filter_trans(VorlObject *object);
}

// Reads a scene file: one object per "LoadObject" (the file the scene's
// directory and the name give, or an empty object when it does not load)
// and per "AddNullObject", named after it, under its parent and placed by
// its first motion key. A parent number that names no record, a cycle of
// parents or nesting deeper than 256 puts the object at the top level with
// a printed line. Results: a world container; NULL when the file cannot be
// read or does not start with "LWSC".
VorlObject *load_lightwave_scene(const char *path);
