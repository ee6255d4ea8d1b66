// sgi_image.cpp: SGI image files (.rgb, .rgba) as textures: run-length and
// verbatim storage, one to four channels of one byte.
#include "formats/formats.h"
#include "model/texture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 512;
// Run-length rows may expand to 256 times the width, the row buffer of
// other readers of the format; what lies past the width is dropped.
constexpr size_t kRowSlack = 256;

// Prints why the file is refused and hands the reason to the status line.
void refuse(const char *path, const char *reason)
{
    fprintf(stderr, "%s: %s\n", path, reason);
    fprintf(stderr, "error opening rgb file\n");
    texture_read_refused(reason);
}

// Expands one run-length row of the file into every step-th byte of out,
// width values. Results: NULL, or why the row is malformed.
const char *expand_row(ByteReader row, size_t width, unsigned char *out, int step)
{
    size_t x = 0;
    while (!row.at_end()) {
        const uint8_t control = row.u8();
        const size_t count = control & 0x7f;
        if (count == 0)
            return nullptr;
        if (x + count > width * kRowSlack)
            return "run-length row longer than its buffer";
        if (control & 0x80) {
            if (!row.has(count))
                return "run-length row cut short";
            for (size_t i = 0; i < count; i++, x++) {
                const uint8_t value = row.here()[i];
                if (x < width)
                    out[x * step] = value;
            }
            row.skip(count);
        } else {
            if (row.at_end())
                return "run-length row cut short";
            const uint8_t value = row.u8();
            for (size_t i = 0; i < count; i++, x++)
                if (x < width)
                    out[x * step] = value;
        }
    }
    return nullptr;
}

// The alpha-mask flags of every depth-th byte from the last channel.
int alpha_mask_of(const unsigned char *pixels, size_t count, int depth)
{
    int mask = 0;
    for (size_t i = depth - 1; i < count; i += depth) {
        const uint8_t alpha = pixels[i];
        mask |= alpha == 255 ? 1 : alpha == 0 ? 2 : 16;
    }
    return mask;
}

// Fills pixels from the file. Results: NULL, or why the file is refused.
const char *read_channels(const std::vector<unsigned char> &bytes, bool run_length,
                          size_t width, size_t height, int channels, unsigned char *pixels)
{
    ByteReader in(bytes);
    const size_t rows = height * channels;
    if (run_length) {
        if (!in.seek(kHeaderBytes) || !in.has(rows, 8))
            return "row tables outside the file";
        ByteReader starts = in.sub(rows * 4);
        ByteReader lengths = in.sub(rows * 4);
        for (int z = 0; z < channels; z++)
            for (size_t y = 0; y < height; y++) {
                const size_t start = starts.u32be();
                const size_t length = lengths.u32be();
                if (start > bytes.size() || length > bytes.size() - start)
                    return "run-length row outside the file";
                const char *fault = expand_row(ByteReader(bytes.data() + start, length), width, pixels + (y * width * channels + z),
                                               channels);
                if (fault)
                    return fault;
            }
        return nullptr;
    }
    if (!in.seek(kHeaderBytes) || !in.has(rows, width))
        return "image data cut short";
    for (int z = 0; z < channels; z++)
        for (size_t y = 0; y < height; y++) {
            unsigned char *out = pixels + (y * width * channels + z);
            const unsigned char *row = in.here();
            for (size_t x = 0; x < width; x++)
                out[x * channels] = row[x];
            in.skip(width);
        }
    return nullptr;
}

} // namespace

VorlImage *RGBImageLoad(char *path)
{
    std::vector<unsigned char> bytes;
    errno = 0;
    if (!read_whole_file(path, &bytes)) {
        refuse(path ? path : "", errno ? strerror(errno) : "cannot be read");
        return nullptr;
    }
    return sgi_texture_from_bytes(bytes, path);
}

VorlImage *sgi_texture_from_bytes(const std::vector<unsigned char> &bytes, const char *path)
{
    const char *name = path;
    ByteReader in(bytes);
    in.skip(2);
    const uint8_t storage = in.u8();
    const uint8_t bytes_per_channel = in.u8();
    in.skip(2);
    const int width = in.u16be();
    const int height = in.u16be();
    const int channels = in.u16be();
    if (in.failed()) {
        refuse(name, "header cut short");
        return nullptr;
    }
    if (bytes_per_channel == 2) {
        refuse(name, "2 bytes per channel are not supported");
        return nullptr;
    }
    if (channels < 1 || channels > 4) {
        refuse(name, "only 1 to 4 channels are supported");
        return nullptr;
    }
    PixelBuffer pixels = new_pixel_buffer(width, height, channels);
    if (!pixels) {
        const bool too_large = width > 0 && height > 0 &&
                               (size_t)width * height * channels > kMaxImageBytes;
        refuse(name, too_large            ? "image too large"
                     : width > 0 && height > 0 ? "Out of memory!"
                                           : "image has no pixels");
        return nullptr;
    }
    const char *fault = read_channels(bytes, storage == 1, width, height, channels, pixels.get());
    if (fault) {
        refuse(name, fault);
        return nullptr;
    }
    const int amask = channels == 2 || channels == 4
                          ? alpha_mask_of(pixels.get(), (size_t)width * height * channels, channels)
                          : 0;
    VorlImage *image = new_texture_image(path, width, height, channels, std::move(pixels), amask);
    if (!image) {
        fprintf(stderr, "Out of memory!\n");
        texture_read_refused("Out of memory!");
    }
    return image;
}
