// gif_writer.h: a small GIF writer for tests and benchmarks: LZW-compressed
// images (the table starts afresh with a clear code when it is full),
// global and local colour tables, transparency, interlace, and the pieces
// to build damaged files from. Header-only so that the benchmarks can use
// it without the test support library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace gif {

struct Image {
    int width = 0;
    int height = 0;
    // Colour indices, the top row first.
    std::vector<uint8_t> indices;
    bool interlaced = false;
    // Colours of a local table (red, green, blue each); none when empty.
    std::vector<uint8_t> local_table;
    // A graphic control extension with this transparent index comes first.
    int transparent = -1;
    int min_code_size = 8;
};

inline void put16(std::string &out, int value)
{
    out += char(value & 0xff);
    out += char((value >> 8) & 0xff);
}

// The bits of a table's size for the packed bytes: the table holds 2 << n
// entries (n from 0 to 7), padded with black.
inline int table_size_bits(size_t colours)
{
    int bits = 0;
    while ((size_t(2) << bits) < colours && bits < 7)
        bits++;
    return bits;
}

inline void put_table(std::string &out, const std::vector<uint8_t> &table)
{
    const size_t entries = size_t(2) << table_size_bits(table.size() / 3);
    std::string padded(table.begin(), table.end());
    padded.resize(entries * 3, '\0');
    out += padded;
}

// The LZW code stream of the indices: a clear code first, the end code last.
inline std::string lzw_encode(const std::vector<uint8_t> &indices, int min_code_size)
{
    const int clear = 1 << min_code_size, end = clear + 1;
    std::string out;
    uint32_t buffer = 0;
    int buffered = 0, width = min_code_size + 1, next_free = clear + 2;
    auto put = [&](int code) {
        buffer |= uint32_t(code) << buffered;
        buffered += width;
        while (buffered >= 8) {
            out += char(buffer & 0xff);
            buffer >>= 8;
            buffered -= 8;
        }
    };
    // child[code * clear + c]: the entry for string code followed by c, in
    // its low 16 bits; the high ones hold the table's generation, so that a
    // clear code empties it at once.
    std::vector<uint32_t> child(size_t(4096) * clear, 0);
    uint32_t generation = 1;
    put(clear);
    int current = -1;
    for (uint8_t c : indices) {
        if (current < 0) {
            current = c;
            continue;
        }
        uint32_t &entry = child[size_t(current) * clear + c];
        if (entry >> 16 == generation) {
            current = int(entry & 0xffff);
            continue;
        }
        put(current);
        if (next_free < 4096) {
            entry = generation << 16 | uint32_t(next_free++);
            // The decoder adds its entry a code later: widen when it will
            // have reached the limit.
            if (next_free > (1 << width) && width < 12)
                width++;
        } else {
            put(clear);
            if (++generation == 0x10000) {
                std::fill(child.begin(), child.end(), 0);
                generation = 1;
            }
            width = min_code_size + 1;
            next_free = clear + 2;
        }
        current = c;
    }
    if (current >= 0)
        put(current);
    put(end);
    if (buffered > 0)
        out += char(buffer & 0xff);
    return out;
}

// Data as sub-blocks of up to 255 bytes and the zero-length block.
inline std::string sub_blocks(const std::string &data)
{
    std::string out;
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t length = std::min<size_t>(255, data.size() - at);
        out += char(length);
        out += data.substr(at, length);
    }
    out += '\0';
    return out;
}

// The rows of an image in the order they are stored.
inline std::vector<uint8_t> stored_order(const Image &image)
{
    if (!image.interlaced)
        return image.indices;
    std::vector<uint8_t> out;
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto &pass : passes)
        for (int row = pass[0]; row < image.height; row += pass[1])
            out.insert(out.end(), image.indices.begin() + size_t(row) * image.width,
                       image.indices.begin() + size_t(row + 1) * image.width);
    return out;
}

// An image's extension, descriptor, table and data, up to its code stream
// (the minimum code size byte included).
inline std::string image_head(const Image &image)
{
    std::string out;
    if (image.transparent >= 0) {
        out += "\x21\xf9\x04\x01";
        put16(out, 0);
        out += char(image.transparent);
        out += '\0';
    }
    out += ',';
    put16(out, 0);
    put16(out, 0);
    put16(out, image.width);
    put16(out, image.height);
    int packed = image.interlaced ? 0x40 : 0;
    if (!image.local_table.empty())
        packed |= 0x80 | table_size_bits(image.local_table.size() / 3);
    out += char(packed);
    if (!image.local_table.empty())
        put_table(out, image.local_table);
    out += char(image.min_code_size);
    return out;
}

inline std::string image_block(const Image &image)
{
    return image_head(image) +
           sub_blocks(lzw_encode(stored_order(image), image.min_code_size));
}

// The header and screen descriptor, with the global table when given.
inline std::string file_head(const std::vector<uint8_t> &global_table, const char *version = "89a")
{
    std::string out = std::string("GIF") + version;
    put16(out, 1);
    put16(out, 1);
    out += char(global_table.empty() ? 0 : 0x80 | table_size_bits(global_table.size() / 3));
    out += '\0';
    out += '\0';
    if (!global_table.empty())
        put_table(out, global_table);
    return out;
}

// A whole file: head, the images, the trailer.
inline std::string file(const std::vector<uint8_t> &global_table, const std::vector<Image> &images,
                        const char *version = "89a")
{
    std::string out = file_head(global_table, version);
    for (const Image &image : images)
        out += image_block(image);
    return out + ';';
}

} // namespace gif
