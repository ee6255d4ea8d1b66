// gif_image.cpp: GIF files (87a and 89a) as textures: the block structure,
// the LZW decoder and interlaced rows.
#include "formats/formats.h"

#include "model/texture.h"
#include "model/texture_load_report.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Codes are at most 12 bits wide.
constexpr int kMaxCodes = 4096;
// A colour index is a code below the clear code; indices past the file's
// colour table (or with no table) are black.
using ColourTable = std::array<unsigned char, kMaxCodes * 3>;

// Reads a colour table of 2 << size_bits entries into table, zeroing the rest.
bool read_colour_table(ByteReader &in, int size_bits, ColourTable *table)
{
    table->fill(0);
    const size_t bytes = size_t(3) << (size_bits + 1);
    if (!in.bytes(table->data(), bytes)) {
        printf("gif_ReadColorMap: bad colormap");
        return false;
    }
    return true;
}

// Passes over data sub-blocks up to the zero-length one. Results: false
// at the end of the file.
bool skip_sub_blocks(ByteReader &in)
{
    for (;;) {
        if (in.at_end())
            return false;
        const size_t length = in.u8();
        if (length == 0)
            return true;
        if (!in.skip(length))
            return false;
    }
}

// Turns an image's code stream, the data sub-blocks as they lie in the
// file (up to the zero-length one, which must be there), into colour
// indices, one at a time.
class LzwDecoder {
public:
    LzwDecoder(const unsigned char *blocks, int min_code_size)
        : at_(blocks), min_code_size_(min_code_size), clear_(1 << min_code_size),
          end_(clear_ + 1)
    {
        for (int code = 0; code < clear_; code++)
            suffix_[code] = (uint16_t)code;
        restart();
    }

    // The next colour index, or -1 once the stream has ended.
    int next()
    {
        if (depth_ > 0)
            return stack_[--depth_];
        if (ended_)
            return -1;
        for (;;) {
            int code = read_code();
            if (code < 0 || code == end_)
                return finish();
            if (code == clear_) {
                restart();
                continue;
            }
            if (fresh_) {
                fresh_ = false;
                first_ = previous_ = code;
                return code;
            }
            const int incoming = code;
            // A code not yet in the table is the previous string and its
            // own first character.
            if (code >= next_free_) {
                stack_[depth_++] = (uint16_t)first_;
                code = previous_;
            }
            while (code >= clear_) {
                // Codes from a damaged stream can make the table loop.
                if (depth_ >= kMaxCodes || prefix_[code] == code) {
                    printf("circular table entry BIG ERROR");
                    depth_ = 0;
                    return finish();
                }
                stack_[depth_++] = suffix_[code];
                code = prefix_[code];
            }
            first_ = suffix_[code];
            stack_[depth_++] = (uint16_t)first_;
            if (next_free_ < kMaxCodes) {
                prefix_[next_free_] = (uint16_t)previous_;
                suffix_[next_free_] = (uint16_t)first_;
                next_free_++;
                if (next_free_ >= limit_ && limit_ < kMaxCodes) {
                    limit_ *= 2;
                    width_++;
                }
            }
            previous_ = incoming;
            return stack_[--depth_];
        }
    }

private:
    // Entries past next_free_ are never read from a sound stream; from a
    // damaged one they hold earlier entries, which the stack bound keeps
    // harmless, so a clear code costs nothing per entry.
    void restart()
    {
        width_ = min_code_size_ + 1;
        limit_ = clear_ * 2;
        next_free_ = clear_ + 2;
        fresh_ = true;
    }

    int finish()
    {
        ended_ = true;
        return -1;
    }

    // Codes are taken least significant bit first, across sub-blocks.
    int read_code()
    {
        while (held_ < width_) {
            if (block_left_ == 0) {
                block_left_ = at_[0];
                if (block_left_ == 0) {
                    if (held_ == 0)
                        printf("gif_GetCode: ran off the end of my bits");
                    held_ = 0;
                    return -1;
                }
                at_++;
            }
            bits_ |= uint32_t(*at_++) << held_;
            held_ += 8;
            block_left_--;
        }
        const int code = (int)(bits_ & ((1u << width_) - 1));
        bits_ >>= width_;
        held_ -= width_;
        return code;
    }

    // Never past the zero-length block: it stays the next length read.
    const unsigned char *at_;
    int block_left_ = 0;
    uint32_t bits_ = 0;
    int held_ = 0;
    const int min_code_size_, clear_, end_;
    int width_ = 0, limit_ = 0, next_free_ = 0;
    int first_ = 0, previous_ = 0;
    bool fresh_ = true, ended_ = false;
    std::array<uint16_t, kMaxCodes> prefix_{}, suffix_{};
    std::array<uint16_t, kMaxCodes + 1> stack_{};
    int depth_ = 0;
};

// Rows in the order the picture stores them: top first, or the four passes
// of an interlaced picture.
std::vector<int> row_order(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (int row = 0; row < height; row++)
            rows.push_back(row);
        return rows;
    }
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto &pass : passes)
        for (int row = pass[0]; row < height; row += pass[1])
            rows.push_back(row);
    return rows;
}

// The pixels of one image from its colour indices. A stream that ends
// early leaves the rest of the picture zero.
void decode_pixels(LzwDecoder &decoder, const ColourTable &colours, int transparent,
                   bool interlaced, GifPicture *picture)
{
    const int width = picture->width, depth = picture->depth;
    const size_t row_bytes = (size_t)width * depth;
    for (int row : row_order(picture->height, interlaced)) {
        // The top row is the last of the buffer.
        unsigned char *out = picture->pixels.get() + (size_t)(picture->height - 1 - row) * row_bytes;
        for (int x = 0; x < width; x++, out += depth) {
            const int index = decoder.next();
            if (index < 0)
                return;
            memcpy(out, &colours[index * 3], 3);
            if (depth == 4)
                out[3] = index == transparent ? 0 : 255;
        }
    }
    if (decoder.next() >= 0)
        printf("gif_ReadImage: too much input data, ignoring extra...");
}

class GifReader {
public:
    GifReader(const std::vector<unsigned char> &bytes, size_t max_pictures)
        : in_(bytes), max_pictures_(max_pictures)
    {
    }

    bool read(const char *path, std::vector<GifPicture> *pictures)
    {
        unsigned char magic[6];
        if (!in_.bytes(magic, sizeof magic)) {
            return fail("divepic_read_gif: error reading magic number");
        }
        if (memcmp(magic, "GIF", 3) != 0) {
            return fail(std::string("divepic_read_gif: not a GIF file ") + (path ? path : ""));
        }
        if (memcmp(magic + 3, "87a", 3) != 0 && memcmp(magic + 3, "89a", 3) != 0) {
            return fail("divepic_read_gif: bad version number, not '87a' or '89a'");
        }
        in_.skip(4);
        const uint8_t packed = in_.u8();
        in_.skip(2);
        if (in_.failed()) {
            return fail("divepic_read_gif: failed to read screen descriptor");
        }
        global_.fill(0);
        if ((packed & 0x80) && !read_colour_table(in_, packed & 7, &global_)) {
            return fail("divepic_read_gif: error reading global colormap");
        }
        for (;;) {
            if (in_.at_end()) {
                return fail("divepic_read_gif: EOF on image data");
            }
            const uint8_t c = in_.u8();
            if (c == ';')
                return !pictures->empty();
            if (c == '!') {
                if (!read_extension())
                    return false;
            } else if (c == ',') {
                if (!read_image(pictures))
                    return false;
            } else {
                printf("divepic_read_gif: bogus character 0x%02x, ignoring", c);
            }
        }
    }

private:
    // A graphic control extension gives the next image its transparent
    // colour; other extensions are passed over. The end of the file shows
    // when the next block is read.
    bool read_extension()
    {
        if (in_.at_end()) {
            return fail("divepic_read_gif: EOF on extention function code");
        }
        const uint8_t label = in_.u8();
        if (label == 0xF9 && !in_.at_end()) {
            const size_t length = in_.u8();
            if (length == 0)
                return true;
            if (in_.has(length)) {
                if (length >= 4 && (in_.here()[0] & 1))
                    transparent_ = in_.here()[3];
                in_.skip(length);
            } else {
                in_.skip(in_.left());
            }
        }
        skip_sub_blocks(in_);
        return true;
    }

    bool read_image(std::vector<GifPicture> *pictures)
    {
        in_.skip(4);
        const int width = in_.u16le();
        const int height = in_.u16le();
        const uint8_t packed = in_.u8();
        if (in_.failed()) {
            return fail("divepic_read_gif: couldn't read left/top/width/height");
        }
        ColourTable local;
        const bool has_local = packed & 0x80;
        if (has_local && !read_colour_table(in_, packed & 7, &local)) {
            return fail("divepic_read_gif: error reading local colormap");
        }
        const int transparent = transparent_;
        transparent_ = -1;
        if (in_.at_end()) {
            return fail("gif_ReadImage: EOF on image data");
        }
        const int min_code_size = in_.u8();
        // Its clear code must fit the 4096-entry table.
        if (min_code_size > 11 || width <= 0 || height <= 0) {
            return fail("gif_ReadImage: error reading image");
        }
        const bool wanted = pictures->size() < max_pictures_;
        const unsigned char *blocks = in_.here();
        if (!skip_sub_blocks(in_)) {
            return fail("divepic_read_gif: EOF on image data");
        }
        if (!wanted)
            return true;

        GifPicture picture;
        picture.width = width;
        picture.height = height;
        picture.depth = transparent >= 0 ? 4 : 3;
        const size_t bytes = (size_t)width * height * picture.depth;
        if (bytes > kMaxImageBytes - pixel_bytes_ ||
            !(picture.pixels = new_pixel_buffer(width, height, picture.depth))) {
            return fail("gif_ReadImage: Not enough memory to create Dive pic");
        }
        pixel_bytes_ += bytes;
        LzwDecoder decoder(blocks, min_code_size);
        decode_pixels(decoder, has_local ? local : global_, transparent, packed & 0x40,
                      &picture);
        pictures->push_back(std::move(picture));
        return true;
    }

    // Prints the reader's line (without a line end, as its lines always
    // were) and keeps it as the reason the read failed. Results: false.
    bool fail(const std::string &line)
    {
        fputs(line.c_str(), stdout);
        failure_ = line;
        return false;
    }

    ByteReader in_;
    const size_t max_pictures_;
    size_t pixel_bytes_ = 0;
    ColourTable global_;
    int transparent_ = -1;

public:
    std::string failure_; // the line of the failure that ended the read
};

// The first max_pictures pictures of the file; the rest are passed over.
// failure, when given, receives why none came back.
std::vector<GifPicture> read_gif(const std::vector<unsigned char> &bytes, const char *path,
                                 size_t max_pictures, std::string *failure = nullptr)
{
    std::vector<GifPicture> pictures;
    GifReader reader(bytes, max_pictures);
    if (!reader.read(path, &pictures)) {
        pictures.clear();
        if (failure)
            *failure = reader.failure_.empty() ? "the file holds no picture" : reader.failure_;
    }
    return pictures;
}

// A GIF that gives no image: the reason goes to the status line and to the
// report of the load that asked for it; only a texture asked for outside a
// load gets the box of its own.
VorlImage *refuse(const char *path, const std::string &reason)
{
    texture_read_refused(reason.c_str());
    if (!texture_load_report_open())
        message_dialog("gif load failed - %s", path ? path : "");
    return nullptr;
}

} // namespace

std::vector<GifPicture> divepic_read_gif(const char *path)
{
    std::vector<unsigned char> bytes;
    if (!read_whole_file(path, &bytes))
        return {};
    return read_gif(bytes, path, std::numeric_limits<size_t>::max());
}

VorlImage *gif_texture_from_bytes(const std::vector<unsigned char> &bytes, const char *path)
{
    std::string failure;
    std::vector<GifPicture> pictures = read_gif(bytes, path, 1, &failure);
    if (pictures.empty())
        return refuse(path, failure);
    GifPicture &first = pictures.front();
    VorlImage *image = new_texture_image(path, first.width, first.height, first.depth,
                                         std::move(first.pixels));
    return image ? image : refuse(path, "not enough memory for the image");
}

VorlImage *GIFImageLoad(char *path)
{
    std::vector<unsigned char> bytes;
    if (!read_whole_file(path, &bytes))
        return refuse(path, "the file cannot be read");
    return gif_texture_from_bytes(bytes, path);
}
