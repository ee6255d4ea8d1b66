// Damaged copies of chunked files and the digest of what was built.
#include "formats/mutate_chunks.h"

#include "model/material.h"
#include "model/plugin_api.h"
#include "model/object.h"
#include "model/texture.h"
#include "model/vertex.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

// Assembles size bytes from at into one number, the first byte highest when big_endian and lowest
// otherwise: bytes 01 02 give 0x0102 or 0x0201. There is no bounds check, so at + size must lie
// within bytes.
uint64_t read_word(const std::string &bytes, size_t at, int size, bool big_endian)
{
    uint64_t value = 0;
    for (int i = 0; i < size; i++) {
        const uint64_t byte = (unsigned char)bytes[at + (size_t)i];
        value |= big_endian ? byte << (8 * (size - 1 - i)) : byte << (8 * i);
    }
    return value;
}

// Writes the low size bytes of value in the chosen order and drops higher bits, so 0x10000 in 2
// bytes becomes 00 00.
void write_word(std::string *bytes, size_t at, int size, bool big_endian, uint64_t value)
{
    for (int i = 0; i < size; i++) {
        const int shift = big_endian ? 8 * (size - 1 - i) : 8 * i;
        (*bytes)[at + (size_t)i] = (char)((value >> shift) & 0xFF);
    }
}

// A 4-byte id of printable characters is shown as text; any other id, such as a 3DS chunk's 2-byte
// one, is shown as its value in hexadecimal.
std::string name_of(const std::string &bytes, const ChunkPlace &chunk, size_t index)
{
    char text[80];
    if (chunk.length_at - chunk.id_at == 4 &&
        std::all_of(bytes.begin() + (long)chunk.id_at, bytes.begin() + (long)chunk.id_at + 4,
                    [](char c) { return c >= 0x20 && c < 0x7F; }))
        snprintf(text, sizeof text, "chunk %zu (%.4s at %zu)", index, bytes.data() + chunk.id_at,
                 chunk.start);
    else
        snprintf(text, sizeof text, "chunk %zu (0x%04X at %zu)", index,
                 (unsigned)read_word(bytes, chunk.id_at, (int)(chunk.length_at - chunk.id_at),
                                     chunk.big_endian),
                 chunk.start);
    return text;
}

} // namespace

std::vector<ChunkMutant> chunk_mutants(const std::string &bytes,
                                       const std::vector<ChunkPlace> &chunks)
{
    std::vector<ChunkMutant> mutants;
    for (size_t i = 0; i < chunks.size(); i++) {
        const ChunkPlace &chunk = chunks[i];
        const std::string name = name_of(bytes, chunk, i);
        const uint64_t length =
            read_word(bytes, chunk.length_at, chunk.length_bytes, chunk.big_endian);
        const uint64_t limit = chunk.length_bytes == 2 ? 0xFFFF : 0xFFFFFFFF;
        const struct {
            const char *what;
            uint64_t value;
        } lengths[] = {{"shortened", length - 1}, {"lengthened", length + 1}, {"zeroed", 0}};
        for (const auto &change : lengths) {
            // Shortening a zero length wraps to 2^64 - 1, and lengthening the largest value passes
            // limit; both are skipped. Zeroing a zero length is skipped too, since it would not
            // change the file.
            if (change.value > limit || (change.value == 0 && length == 0))
                continue;
            std::string mutated = bytes;
            write_word(&mutated, chunk.length_at, chunk.length_bytes, chunk.big_endian,
                       change.value);
            mutants.push_back({name + " length " + change.what, mutated});
        }
        // Written twice, the holders grown by its size; an odd-sized one
        // with its pad byte.
        size_t size = chunk.end - chunk.start;
        // Only chunks_iff chunks are big-endian, and only they take a pad byte, when a byte
        // follows: a 5-byte chunk is copied as 6 bytes.
        if (size % 2 && chunk.end < bytes.size() && chunk.big_endian)
            size++;
        std::string doubled = bytes;
        // The copy goes after the original and past every holder's header, so each holder's
        // length_at, read from bytes, still finds the same word in doubled.
        doubled.insert(chunk.start + size, bytes.substr(chunk.start, size));
        bool fits = true;
        // Adds size to each holder's length, up to the top (-1). If a grown length no longer fits
        // its 2- or 4-byte word, the doubled mutant is dropped, because write_word would cut that
        // value.
        for (int up = chunk.parent; up >= 0; up = chunks[(size_t)up].parent) {
            const ChunkPlace &holder = chunks[(size_t)up];
            const uint64_t grown =
                read_word(bytes, holder.length_at, holder.length_bytes, holder.big_endian) +
                size;
            fits = fits && grown <= (holder.length_bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu);
            write_word(&doubled, holder.length_at, holder.length_bytes, holder.big_endian, grown);
        }
        if (fits)
            mutants.push_back({name + " doubled", doubled});
        std::string flipped = bytes;
        // Flips the first byte of the id, which is the low byte for 3DS: 0x4110 becomes 0x4111.
        flipped[chunk.id_at] ^= 0x01;
        mutants.push_back({name + " id flipped", flipped});
    }
    return mutants;
}

std::vector<ChunkPlace> chunks_3ds(const std::string &bytes)
{
    // The bytes of data before a chunk's sub-chunks, or -1 for chunks of
    // data only.
    auto leading = [&bytes](unsigned id, size_t body, size_t end) -> long {
        switch (id) {
        case 0x4D4D: case 0x3D3D: case 0x4100: case 0xAFFF: case 0xB000: case 0xA010:
        case 0xA020: case 0xA030: case 0xA040: case 0xA050: case 0xA200: case 0xB001:
        case 0xB002: case 0xB003: case 0xB004: case 0xB005: case 0xB006: case 0xB007:
            return 0;
        // The name ends at its zero, and the sub-chunks follow: "Box" plus its zero gives 4. With
        // no zero before end, the chunk is data only.
        case 0x4000: {
            size_t at = body;
            while (at < end && bytes[at] != '\0')
                at++;
            return at < end ? (long)(at + 1 - body) : -1;
        }
        // A 2-byte count of 8-byte entries comes first: a count of 3 gives 26 leading bytes.
        case 0x4120:
            return end - body >= 2 ? 2 + 8 * (long)read_word(bytes, body, 2, false) : -1;
        default:
            return -1;
        }
    };
    std::vector<ChunkPlace> chunks;
    // Each chunk has a 2-byte id and a 4-byte little-endian length that counts its 6-byte header.
    // A length under 6 or past end stops this level only, and the chunks already found are kept.
    std::function<void(size_t, size_t, int)> walk = [&](size_t at, size_t end, int parent) {
        while (at + 6 <= end) {
            const unsigned id = (unsigned)read_word(bytes, at, 2, false);
            const size_t length = (size_t)read_word(bytes, at + 2, 4, false);
            if (length < 6 || length > end - at)
                return;
            ChunkPlace chunk;
            chunk.start = at;
            chunk.end = at + length;
            chunk.id_at = at;
            chunk.length_at = at + 2;
            chunk.length_bytes = 4;
            chunk.parent = parent;
            // The chunk is pushed before its sub-chunks are walked, so parents come before their
            // children and chunks.size() - 1 is its index.
            chunks.push_back(chunk);
            const long data = leading(id, at + 6, at + length);
            // A 20-byte 0x4120 chunk with a count of 5 needs 42 leading bytes, which is more than
            // its 14-byte body, so it is not descended into.
            if (data >= 0 && (size_t)data <= length - 6)
                walk(at + 6 + (size_t)data, at + length, (int)chunks.size() - 1);
            at += length;
        }
    };
    walk(0, bytes.size(), -1);
    return chunks;
}

std::vector<ChunkPlace> chunks_iff(const std::string &bytes,
                                   const std::vector<std::string> &nested_ids)
{
    std::vector<ChunkPlace> chunks;
    if (bytes.size() < 12)
        return chunks;
    // The form's size leaves out its 8-byte header. It is clamped to the file, so a form that
    // claims too much ends where the file ends.
    const size_t form_end = std::min(bytes.size(), 8 + (size_t)read_word(bytes, 4, 4, true));
    chunks.push_back({0, form_end, 0, 4, 4, true, -1});
    // Each chunk has a 4-byte id and a 4-byte big-endian size that leaves out the 8-byte header. A
    // size past form_end ends the walk.
    for (size_t at = 12; at + 8 <= form_end;) {
        const size_t size = (size_t)read_word(bytes, at + 4, 4, true);
        if (size > form_end - at - 8)
            break;
        const int index = (int)chunks.size();
        chunks.push_back({at, at + 8 + size, at, at + 4, 4, true, 0});
        const std::string id = bytes.substr(at, 4);
        if (std::find(nested_ids.begin(), nested_ids.end(), id) != nested_ids.end()) {
            size_t sub = at + 8;
            const size_t end = at + 8 + size;
            while (sub < end && bytes[sub] != '\0')
                sub++;
            // The name with its zero is padded to an even length. If "ab" and its zero take 3
            // bytes, sub moves 2 past the zero; if "abc" and its zero take 4, it moves 1.
            sub += 1 + (sub + 1 - (at + 8)) % 2;
            while (sub + 6 <= end) {
                // Each sub-chunk has a 6-byte header whose size is 2 bytes big-endian. Sub-chunks
                // are not padded, and one that runs past the chunk's end stops the list.
                const size_t sub_size = (size_t)read_word(bytes, sub + 4, 2, true);
                if (sub_size > end - sub - 6)
                    break;
                chunks.push_back({sub, sub + 6 + sub_size, sub, sub + 4, 2, true, index});
                sub += 6 + sub_size;
            }
        }
        // The pad byte after an odd size is skipped, so a size of 5 moves at by 14.
        at += 8 + size + size % 2;
    }
    return chunks;
}

std::string built_digest(VorlObject *object)
{
    std::string text;
    char line[512];
    // Writes the object, then its vertices and its surfaces, and then its children one level
    // deeper, indented two spaces per level. line is reused, and snprintf cuts any line past 511
    // characters.
    std::function<void(VorlObject *, int)> add = [&](VorlObject *each, int depth) {
        const int texture = vorl_object_has_texture(each) ? vorl_object_get_texture_index(each)
                                                         : -1;
        const char *texture_name = texture >= 0 ? texture_id_to_name(texture) : nullptr;
        snprintf(line, sizeof line, "%*sobject '%s' type %d texture %s\n", 2 * depth, "",
                 each->name ? each->name : "", each->type, texture_name ? texture_name : "-");
        text += line;
        for (listitem *link = each->vertexlist; link; link = link->next) {
            const point3_t &p = ((Vertex *)link->data)->position;
            snprintf(line, sizeof line, "%*s v %.9g %.9g %.9g\n", 2 * depth, "", p.x, p.y, p.z);
            text += line;
        }
        for (listitem *link = each->surfacelist; link; link = link->next) {
            Surface *surface = (Surface *)link->data;
            float red, green, blue;
            index_to_3f(surface->material, &red, &green, &blue);
            const char *material = vorl_material_get_name_index(surface->material);
            snprintf(line, sizeof line, "%*s s type %d sides %d smooth %d material '%s' %g %g %g",
                     2 * depth, "", surface->type, surface->twosided, surface->smooth,
                     material ? material : "", red, green, blue);
            text += line;
            for (listitem *c = surface->corners; c; c = c->next) {
                const svertex_t *corner = (svertex_t *)c->data;
                const point3_t &p = corner->vertex->position;
                snprintf(line, sizeof line, " (%.9g %.9g %.9g / %g %g)", p.x, p.y, p.z, corner->u,
                         corner->v);
                text += line;
            }
            text += "\n";
        }
        for (listitem *link = each->childrenlist; link; link = link->next)
            add((VorlObject *)link->data, depth + 1);
    };
    if (object)
        add(object, 0);
    return text;
}
