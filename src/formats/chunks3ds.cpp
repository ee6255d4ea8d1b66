// What both 3DS readers share: the chunk walk (every chunk must be at least
// its own header long and end within its parent) and the format's kinds of
// chunk.
#include "formats/formats.h"
#include "model/file_names.h"
#include "model/object_class.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Reads one chunk from parent and sets chunk->body to a reader over its body, leaving parent past
// the whole chunk. parent_offset is where parent's data starts in the file, so chunk offsets and
// messages are file offsets. It returns false with error untouched at parent's end, and false with
// error set for a bad header. Callers tell these apart by whether error is empty.
bool next_chunk_3ds(ByteReader &parent, size_t parent_offset, Chunk3ds *chunk,
                    std::string *error)
{
    if (parent.at_end())
        return false;
    // The offset is taken before the header is read, so it is the chunk's own start.
    const size_t offset = parent_offset + parent.offset();
    char text[160];
    if (!parent.has(6)) {
        snprintf(text, sizeof text, "a chunk header at offset %zu is cut off", offset);
        *error = text;
        return false;
    }
    const uint16_t id = parent.u16le();
    const uint32_t length = parent.u32le();
    // The length counts the 6-byte header. A length below 6 is refused before length - 6 could
    // wrap. For a length of 20, 14 body bytes must remain in the parent.
    if (length < 6 || !parent.has(length - 6)) {
        snprintf(text, sizeof text,
                 "chunk 0x%04X at offset %zu has the length %u, which %s", id, offset,
                 (unsigned)length, length < 6 ? "is shorter than its header"
                                              : "runs past the chunk holding it");
        *error = text;
        return false;
    }
    chunk->id = id;
    chunk->offset = offset;
    // sub advances parent past the body, so the next call reads the following sibling.
    chunk->body = parent.sub(length - 6);
    return true;
}

bool is_known_chunk_3ds(uint16_t id)
{
    // The format's kinds: file, settings and views; objects, meshes,
    // lights and cameras; materials and their maps; the keyframer.
    static const uint16_t kKinds[] = {
        0x0002, 0x0010, 0x0011, 0x0012, 0x0013, 0x0030, 0x0031, 0x0100, 0x1100, 0x1101, 0x1200,
        0x1201, 0x1300, 0x1301, 0x1400, 0x1410, 0x1420, 0x1430, 0x1440, 0x1450, 0x1460, 0x1500,
        0x2100, 0x2200, 0x2201, 0x2210, 0x2300, 0x2301, 0x2302, 0x2303, 0x2310, 0x3000, 0x3010,
        0x3020, 0x3030, 0x3040, 0x3050, 0x3060, 0x3070, 0x3080, 0x3090, 0x3D3D, 0x3D3E, 0x3DAA,
        0x3DC2, 0x4000, 0x4010, 0x4011, 0x4012, 0x4013, 0x4014, 0x4015, 0x4016, 0x4017, 0x4100,
        0x4110, 0x4111, 0x4120, 0x4130, 0x4140, 0x4150, 0x4160, 0x4165, 0x4170, 0x4181, 0x4182,
        0x4190, 0x4600, 0x4610, 0x4620, 0x4625, 0x4627, 0x4630, 0x4640, 0x4641, 0x4650, 0x4651,
        0x4652, 0x4653, 0x4654, 0x4656, 0x4657, 0x4658, 0x4659, 0x465A, 0x465B, 0x4680, 0x4700,
        0x4710, 0x4720, 0x4D4D, 0x7001, 0x7011, 0x7012, 0x7020, 0x8000, 0xA000, 0xA010, 0xA020,
        0xA030, 0xA040, 0xA041, 0xA050, 0xA052, 0xA053, 0xA080, 0xA081, 0xA082, 0xA083, 0xA084,
        0xA085, 0xA086, 0xA087, 0xA088, 0xA08A, 0xA08C, 0xA08E, 0xA100, 0xA200, 0xA204, 0xA210,
        0xA220, 0xA230, 0xA240, 0xA250, 0xA252, 0xA254, 0xA260, 0xA270, 0xA280, 0xA300, 0xA33A,
        0xA33B, 0xA33C, 0xA33D, 0xA33E, 0xA340, 0xA342, 0xA344, 0xA346, 0xA348, 0xA34A, 0xA34C,
        0xA350, 0xA351, 0xA352, 0xA353, 0xA354, 0xA356, 0xA358, 0xA35A, 0xA35C, 0xA360, 0xA362,
        0xA364, 0xA366, 0xA368, 0xA36A, 0xA36C, 0xAFFF, 0xB000, 0xB001, 0xB002, 0xB003, 0xB004,
        0xB005, 0xB006, 0xB007, 0xB008, 0xB009, 0xB00A, 0xB010, 0xB011, 0xB012, 0xB013, 0xB014,
        0xB015, 0xB020, 0xB021, 0xB022, 0xB023, 0xB024, 0xB025, 0xB026, 0xB027, 0xB028, 0xB029,
        0xB030};
    // binary_search needs kKinds kept in ascending order; any new id must be inserted in its
    // place.
    return std::binary_search(std::begin(kKinds), std::end(kKinds), id);
}

// Gives a word naming the list a mesh chunk holds, for messages, or null for any other id.
const char *mesh_list_3ds(uint16_t id)
{
    switch (id) {
    case chunk3ds::kPoints:
        return "point";
    case chunk3ds::kTexels:
        return "texture vertex";
    case chunk3ds::kFaces:
        return "face";
    default:
        return nullptr;
    }
}

// Gives the size in bytes of the value these chunks hold, or 0 for any other id. The checker
// leaves out a value chunk whose body is shorter than this.
size_t value_size_3ds(uint16_t id)
{
    switch (id) {
    case 0x0010: case 0x0013:
        return 12;
    case 0x0011: case 0x0012:
        return 3;
    case 0x0031:
        return 4;
    case 0x0030:
        return 2;
    default:
        return 0;
    }
}

// Returns the object's texture file name, or an empty string when it has none or its index has no
// path. Only a cut sets *shortened, so the caller must initialise it.
std::string texture_name_3ds(VorlObject *object, bool *shortened)
{
    if (!vorl_object_has_texture(object))
        return "";
    const char *path = texture_id_to_name(vorl_object_get_texture_index(object));
    if (!path)
        return "";
    // Sized to hold the whole path and its terminating zero.
    std::vector<char> file(strlen(path) + 1);
    std::string name = vorl_filename_get_file(path, file.data());
    if (name.size() > 12) {
        // Keeps the last 12 characters: 'brickwall_old.bmp' becomes 'wall_old.bmp'.
        const std::string cut = name.substr(name.size() - 12);
        printf("Truncating texture name '%s' to '%s'\n", name.c_str(), cut.c_str());
        name = cut;
        *shortened = true;
    }
    return name;
}
