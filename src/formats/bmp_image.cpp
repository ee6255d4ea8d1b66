// bmp_image.cpp: uncompressed 24-bit BMP files as textures.
#include "formats/formats.h"
#include "model/texture.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

// The 14-byte file header and the 40-byte info header; the fields read below end 34 bytes in, but
// the whole 54 bytes must be present.
constexpr size_t kHeadersBytes = 14 + 40;

// Prints the reader's line and hands it to the status line as the reason
// the texture was not loaded. Results: NULL.
VorlImage *refuse(const std::string &reason)
{
    printf("%s\n", reason.c_str());
    texture_read_refused(reason.c_str());
    return nullptr;
}

} // namespace

// Reads the whole file, then parses it. An unreadable file gets its own reason and yields NULL.
VorlImage *ReadBMP(const char *path)
{
    std::vector<unsigned char> bytes;
    if (!read_whole_file(path, &bytes)) {
        texture_read_refused("the file cannot be read");
        return nullptr;
    }
    return bmp_texture_from_bytes(bytes, path);
}

VorlImage *bmp_texture_from_bytes(const std::vector<unsigned char> &bytes, const char *path)
{
    auto too_short = [path] {
        return refuse(std::string("BMP file ") + (path ? path : "") + " is too short");
    };
    ByteReader in(bytes);
    const int type = in.u16le();
    const int size = in.i32le();
    in.skip(4);
    const uint32_t offset = in.u32le();
    in.skip(4);
    const int32_t width = in.i32le();
    const int32_t height = in.i32le();
    in.skip(2);
    const int bits = in.u16le();
    const int compression = in.i32le();
    // Covers both a reader that ran off the end and a file shorter than both headers.
    if (in.failed() || bytes.size() < kHeadersBytes)
        return too_short();
    printf("type %d\n", type);
    printf("size %d\n", size);
    printf("offset %d\n", (int)offset);
    printf("BMP file %dx%d\n", width, height);
    printf("bits per pixel %d\n", bits);
    printf("compression %d\n", compression);
    if (compression != 0)
        return refuse("Sorry, I can only handle non-compressed bitmaps");
    if (bits != 24)
        return refuse("I can only load 24 bit BMP files");
    // A negative height stores the top row first.
    const bool top_down = height < 0;
    // Widened before negating, so a height of INT32_MIN gives a positive count instead of
    // overflowing.
    const long long rows = top_down ? -(long long)height : height;
    PixelBuffer pixels = new_pixel_buffer(width, rows, 3);
    if (!pixels)
        return refuse("BMP file size " + std::to_string(width) + "x" + std::to_string(height) +
                      " out of range");
    // Rows are padded to a multiple of four bytes; the last row's padding
    // may be missing.
    const size_t row_bytes = (size_t)width * 3;
    // The padding is width % 4 because 3 * width mod 4 needs exactly that many bytes; for example,
    // width 5 gives 15 bytes and a stride of 16.
    const size_t stride = row_bytes + width % 4;
    // Needs rows - 1 padded strides after the pixel offset, plus one unpadded last row.
    if (!in.seek(offset) || !in.has((size_t)rows - 1, stride) ||
        in.left() - ((size_t)rows - 1) * stride < row_bytes)
        return too_short();
    for (long long y = 0; y < rows; y++) {
        const unsigned char *from = in.here() + y * stride;
        // The buffer holds the bottom row first: a bottom-up file copies straight across, and a
        // top-down file is flipped.
        unsigned char *to = pixels.get() + (top_down ? rows - 1 - y : y) * row_bytes;
        for (size_t x = 0; x < row_bytes; x += 3) {
            // The file stores blue, green, red; the buffer gets red, green, blue.
            to[x] = from[x + 2];
            to[x + 1] = from[x + 1];
            to[x + 2] = from[x];
        }
    }
    VorlImage *image = new_texture_image(path, width, (int)rows, 3, std::move(pixels));
    if (!image)
        texture_read_refused("not enough memory for the image");
    return image;
}

// Takes a non-const path and forwards it to ReadBMP.
VorlImage *load_bmp_texture(char *path)
{
    return ReadBMP(path);
}
