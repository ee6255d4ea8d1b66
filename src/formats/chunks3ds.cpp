// The chunk walk of 3DS files that both readers share: every chunk must be
// at least its own header long and end within its parent.
#include "formats/formats.h"
#include "model/file_names.h"
#include "model/object_class.h"

#include <cstdio>
#include <cstring>

bool next_chunk_3ds(ByteReader &parent, size_t parent_offset, Chunk3ds *chunk,
                    std::string *error)
{
    if (parent.at_end())
        return false;
    const size_t offset = parent_offset + parent.offset();
    char text[160];
    if (!parent.has(6)) {
        snprintf(text, sizeof text, "a chunk header at offset %zu is cut off", offset);
        *error = text;
        return false;
    }
    const uint16_t id = parent.u16le();
    const uint32_t length = parent.u32le();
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
    chunk->body = parent.sub(length - 6);
    return true;
}

std::string texture_name_3ds(VorlObject *object, bool *shortened)
{
    if (!vorl_object_has_texture(object))
        return "";
    const char *path = texture_id_to_name(vorl_object_get_texture_index(object));
    if (!path)
        return "";
    std::vector<char> file(strlen(path) + 1);
    std::string name = vorl_filename_get_file(path, file.data());
    if (name.size() > 12) {
        const std::string cut = name.substr(name.size() - 12);
        printf("Truncating texture name '%s' to '%s'\n", name.c_str(), cut.c_str());
        name = cut;
        *shortened = true;
    }
    return name;
}
