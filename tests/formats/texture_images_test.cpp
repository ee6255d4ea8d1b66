// Tests of the texture image readers: GIF, SGI and BMP files written by
// ImageMagick and Pillow (tests/fixtures/formats/images, with their expected
// pixels), GIF details built here, and damaged files of every kind.
#include "formats/format_table.h"
#include "formats/formats.h"
#include "model/native_file.h"
#include "model/texture.h"
#include "shell/file_registry.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/gif_writer.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Loader = VorlImage *(*)(char *);

// Every fixture lives under formats/images in the directory VORL_FIXTURES_DIR names.
std::string fixture(const std::string &name)
{
    return std::string(VORL_FIXTURES_DIR) + "/formats/images/" + name;
}

// A picture as width, height, bytes per pixel and raw bytes. This is the form in which loaded
// images and .expected files are compared.
struct Pixels {
    int width = 0, height = 0, depth = 0;
    std::string bytes;
};

// NAME.expected: "width height depth", a line end, then the pixels.
Pixels expected_pixels(const std::string &name)
{
    // Without a line end, line_end is npos and npos + 1 wraps to 0, so the bytes would be the
    // whole text. Fields that sscanf can't fill stay 0.
    const std::string text = read_file(fixture(name + ".expected"));
    Pixels pixels;
    const size_t line_end = text.find('\n');
    sscanf(text.c_str(), "%d %d %d", &pixels.width, &pixels.height, &pixels.depth);
    pixels.bytes = text.substr(line_end + 1);
    return pixels;
}

Pixels pixels_of(const VorlImage *image)
{
    Pixels pixels;
    pixels.width = image->width;
    pixels.height = image->height;
    pixels.depth = image->depth;
    // The width is widened to size_t before the multiplications, so the byte count is taken in
    // size_t. data must hold that many bytes.
    pixels.bytes.assign(reinterpret_cast<const char *>(image->data),
                        (size_t)image->width * image->height * image->depth);
    return pixels;
}

// The loader's image of the file at path (NULL on failure), with what it
// printed on standard output and standard error.
struct Loaded {
    // Loaded owns image and frees it on destruction; copying is deleted so no two Loaded free the
    // same image.
    VorlImage *image = nullptr;
    std::string out, err;
    Loaded() = default;
    Loaded(const Loaded &) = delete;
    ~Loaded() { free_vorlimage(image); }
};

// The first call in the process resets the scene once, through a static whose initialiser is a
// comma expression. The loader takes a writable char *, so the path is copied before it is passed.
VorlImage *load_quietly(Loader loader, const std::string &path)
{
    // Images are entities: their class must be registered.
    static const bool scene = (fixture::reset_scene(), true);
    (void)scene;
    std::string writable = path;
    return loader(&writable[0]);
}

// Both streams are captured around the load, so tests can compare the loader's messages instead of
// having them printed.
void load(Loader loader, const std::string &path, Loaded *loaded)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    loaded->image = load_quietly(loader, path);
    loaded->out = testing::internal::GetCapturedStdout();
    loaded->err = testing::internal::GetCapturedStderr();
}

// Differences between two pictures, described; "" when they are equal.
std::string difference(const Pixels &got, const Pixels &want)
{
    // Sizes are compared first, so the byte loop runs only when both pictures have the same
    // dimensions. A mismatch is reported as the first differing index out of the expected total,
    // such as "first different byte 5 of 45".
    if (got.width != want.width || got.height != want.height || got.depth != want.depth)
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + "x" +
               std::to_string(got.depth) + ", expected " + std::to_string(want.width) + "x" +
               std::to_string(want.height) + "x" + std::to_string(want.depth);
    for (size_t i = 0; i < want.bytes.size(); i++)
        if (got.bytes[i] != want.bytes[i])
            return "first different byte " + std::to_string(i) + " of " +
                   std::to_string(want.bytes.size());
    return "";
}

size_t occurrences(const std::string &text, const std::string &part)
{
    size_t count = 0;
    // The search restarts one past each match, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// One fixture: the file name under the images folder, the loader that reads it, and the amask its
// image must carry.
struct FixtureCase {
    const char *name;
    Loader loader;
    int amask;
};

VorlImage *from_bytes(Loader loader, const std::vector<unsigned char> &bytes, const char *path)
{
    // Picks the in-memory reader that matches a file loader; any loader that is neither the GIF
    // nor the SGI one falls to the BMP reader.
    return loader == GIFImageLoad   ? gif_texture_from_bytes(bytes, path)
           : loader == RGBImageLoad ? sgi_texture_from_bytes(bytes, path)
                                    : bmp_texture_from_bytes(bytes, path);
}

const FixtureCase kFixtures[] = {
    {"odd_87a.gif", GIFImageLoad, 0},
    {"interlaced_transparent.gif", GIFImageLoad, 0},
    {"interlaced_magick.gif", GIFImageLoad, 0},
    {"noise.gif", GIFImageLoad, 0},
    {"two_frames.gif", GIFImageLoad, 0},
    {"two_colours.gif", GIFImageLoad, 0},
    {"sgi_1ch_rle.rgb", RGBImageLoad, 0},
    {"sgi_1ch_verbatim.rgb", RGBImageLoad, 0},
    {"sgi_3ch_rle.rgb", RGBImageLoad, 0},
    {"sgi_3ch_verbatim.rgb", RGBImageLoad, 0},
    // Alphas 0, 128, 255, 1 and 254.
    {"sgi_4ch_rle.rgba", RGBImageLoad, 1 | 2 | 16},
    {"sgi_4ch_verbatim.rgba", RGBImageLoad, 1 | 2 | 16},
    {"width4.bmp", load_bmp_texture, 0},
    {"width5.bmp", load_bmp_texture, 0},
    {"width6.bmp", load_bmp_texture, 0},
    {"width7.bmp", load_bmp_texture, 0},
    {"top_down.bmp", load_bmp_texture, 0},
};

TEST(TextureImages, ToolWrittenFilesGiveEveryPixel)
{
    // Each fixture must load with exactly its expected pixels, keep its path as the image name,
    // carry its expected amask and print nothing to standard error.
    for (const FixtureCase &test : kFixtures) {
        SCOPED_TRACE(test.name);
        Loaded loaded;
        load(test.loader, fixture(test.name), &loaded);
        ASSERT_NE(loaded.image, nullptr) << loaded.out << loaded.err;
        EXPECT_EQ(difference(pixels_of(loaded.image), expected_pixels(test.name)), "");
        EXPECT_STREQ(loaded.image->name, fixture(test.name).c_str());
        EXPECT_EQ(loaded.image->amask, test.amask);
        EXPECT_EQ(loaded.err, "");
    }
}

TEST(TextureImages, BuiltInLoadersAreRegisteredBySuffix)
{
    // The lookup of ".BMP" finds the loader registered as ".bmp", so suffixes match in any case;
    // ".rgb" and ".rgba" share the SGI loader.
    vorl_register_builtin_texture_loaders();
    const struct {
        const char *suffix, *description;
        Loader loader;
    } rows[] = {{".gif", "GIF image files", GIFImageLoad},
                {".rgba", "SGI rgb image files", RGBImageLoad},
                {".rgb", "SGI rgb image files", RGBImageLoad},
                {".BMP", "BMP bitmap files (24 bit)", load_bmp_texture}};
    for (const auto &row : rows) {
        vorl_texture_loader_t *loader = vorl_get_texture_loader_by_suffix(row.suffix);
        ASSERT_NE(loader, nullptr) << row.suffix;
        EXPECT_STREQ(loader->description, row.description);
        EXPECT_EQ(loader->load, row.loader);
    }
    // Registered GIF, SGI, BMP: the list holds the last first.
    EXPECT_STREQ(static_cast<vorl_texture_loader_t *>(vorl_texture_loader_list->data)->suffixes,
                 ".bmp");
    // texture_read loads through the registry. The pixels come from the first path, while the
    // second name is kept as origname.
    testing::internal::CaptureStdout();
    VorlImage *image = texture_read(fixture("sgi_3ch_rle.rgb").c_str(), "wood.rgb");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(difference(pixels_of(image), expected_pixels("sgi_3ch_rle.rgb")), "");
    EXPECT_STREQ(image->origname, "wood.rgb");
    free_vorlimage(image);
}

// ---------------------------------------------------------------------------
// GIF
// ---------------------------------------------------------------------------

const std::vector<uint8_t> kGlobal = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// The picture a GIF image gives: colours of the table, the top row last.
Pixels gif_pixels(const gif::Image &image, const std::vector<uint8_t> &table)
{
    // Depth is 4 only when the image has a transparent index; its pixels get alpha 0 and all
    // others 255. Rows go bottom first, because loaded pictures keep the top row last. An index
    // whose colour lies past the table is black: with a 12-byte table, index 4 needs bytes 12 to
    // 14, so it gives 0, 0, 0.
    Pixels pixels;
    pixels.width = image.width;
    pixels.height = image.height;
    pixels.depth = image.transparent >= 0 ? 4 : 3;
    for (int row = image.height - 1; row >= 0; row--)
        for (int x = 0; x < image.width; x++) {
            const size_t index = image.indices[(size_t)row * image.width + x];
            for (int c = 0; c < 3; c++)
                pixels.bytes += char(3 * index + c < table.size() ? table[3 * index + c] : 0);
            if (pixels.depth == 4)
                pixels.bytes += char((int)index == image.transparent ? 0 : 255);
        }
    return pixels;
}

gif::Image gif_image(int width, int height, std::function<uint8_t(int x, int y)> index)
{
    // Indices are stored row by row, top row first, from index(x, y); other fields keep
    // gif::Image's defaults.
    gif::Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            image.indices.push_back(index(x, y));
    return image;
}

class GifFiles : public testing::Test {
protected:
    // Each test gets its own temporary folder, and write puts every file at the same test.gif
    // path, replacing the previous one.
    TempDir dir{"vorl-gif-"};

    std::string write(const std::string &bytes)
    {
        const std::string path = dir.path() + "/test.gif";
        EXPECT_TRUE(write_file(path, bytes));
        return path;
    }
};

TEST_F(GifFiles, ImageDetailsAsStored)
{
    // Each row its own colour, so that a misplaced row shows.
    gif::Image three_rows = gif_image(4, 3, [](int, int y) { return uint8_t(y); });
    three_rows.interlaced = true;
    gif::Image local = gif_image(5, 2, [](int x, int) { return uint8_t(x % 3); });
    local.local_table = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // The indices are 0, 100 and 200. kGlobal's 12 bytes hold four colours, so the last two fall
    // past the table and must come out black.
    gif::Image beyond_table = gif_image(3, 1, [](int x, int) { return uint8_t(x * 100); });
    gif::Image wide_codes = gif_image(9, 9, [](int x, int y) { return uint8_t((x * y) % 4); });
    // The indices need only two bits, yet the codes start wide: one bit more than the minimum code
    // size.
    wide_codes.min_code_size = 11;
    gif::Image nine_rows = gif_image(2, 9, [](int, int y) { return uint8_t(y % 4); });
    // Nine rows reach every one of the four interlace passes.
    nine_rows.interlaced = true;
    gif::Image transparent = gif_image(3, 3, [](int x, int y) { return uint8_t((x + y) % 4); });
    // Index 2 becomes transparent, which makes the loaded picture four bytes a pixel.
    transparent.transparent = 2;
    const struct {
        const char *what;
        gif::Image image;
        std::vector<uint8_t> table;
    } cases[] = {
        {"interlaced, three rows: stored 0, 2, 1", three_rows, kGlobal},
        {"interlaced, nine rows: every pass", nine_rows, kGlobal},
        {"a local table", local, local.local_table},
        {"indices past the table are black", beyond_table, kGlobal},
        {"11-bit minimum code size", wide_codes, kGlobal},
        {"a transparent index", transparent, kGlobal},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        // Every file carries kGlobal as its global table. Where an image has a local table, its
        // expected colours come from that table instead.
        const std::string path = write(gif::file(kGlobal, {test.image}));
        Loaded loaded;
        load(GIFImageLoad, path, &loaded);
        ASSERT_NE(loaded.image, nullptr) << loaded.out;
        EXPECT_EQ(difference(pixels_of(loaded.image), gif_pixels(test.image, test.table)), "");
    }
}

TEST_F(GifFiles, TheTransparentIndexBelongsToOneImage)
{
    // Only the first of two frames has a transparent index. The second must come back three bytes
    // a pixel, so the index doesn't carry over to it.
    gif::Image first = gif_image(2, 2, [](int x, int) { return uint8_t(x); });
    first.transparent = 1;
    gif::Image second = gif_image(3, 1, [](int x, int) { return uint8_t(x); });
    testing::internal::CaptureStdout();
    std::vector<GifPicture> pictures =
        divepic_read_gif(write(gif::file(kGlobal, {first, second})).c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].depth, 4);
    EXPECT_EQ(pictures[1].depth, 3);
    EXPECT_EQ(pictures[1].width, 3);
}

TEST_F(GifFiles, StreamsThatEndEarlyOrRunOn)
{
    gif::Image image = gif_image(6, 4, [](int x, int y) { return uint8_t((x + y) % 3); });
    // The same 6 × 4 header is followed by hand-made code streams, so the data can disagree with
    // it.
    const std::string head = gif::file_head(kGlobal) + gif::image_head(image);

    // Codes for two more rows than the image holds: they are dropped.
    gif::Image longer = image;
    longer.height = 6;
    longer.indices.resize(6 * 6, 1);
    Loaded overrun;
    load(GIFImageLoad, write(head + gif::sub_blocks(gif::lzw_encode(longer.indices, 8)) + ";"),
         &overrun);
    ASSERT_NE(overrun.image, nullptr);
    EXPECT_EQ(difference(pixels_of(overrun.image), gif_pixels(image, kGlobal)), "");
    EXPECT_EQ(overrun.out, "gif_ReadImage: too much input data, ignoring extra...");

    // The end code after half the pixels: the rest of the picture is zero.
    gif::Image half = image;
    // Twelve indices fill the top two rows. Because the picture keeps its top row last, the
    // missing bottom rows are the first 2 × 6 × 3 = 36 expected bytes, all zero.
    half.indices.resize(12);
    Loaded early;
    load(GIFImageLoad, write(head + gif::sub_blocks(gif::lzw_encode(half.indices, 8)) + ";"),
         &early);
    ASSERT_NE(early.image, nullptr);
    Pixels want = gif_pixels(image, kGlobal);
    std::fill(want.bytes.begin(), want.bytes.begin() + 2 * 6 * 3, '\0');
    EXPECT_EQ(difference(pixels_of(early.image), want), "");

    // Garbage codes never write outside the picture or loop for ever: the
    // decoder's stack and table stay bounded.
    for (unsigned seed = 1; seed <= 300; seed++) {
        std::string noise(1 + seed % 200, '\0');
        for (size_t i = 0; i < noise.size(); i++)
            noise[i] = char((seed * 2654435761u + i * 40503u) >> 13);
        const std::string file = head + gif::sub_blocks(noise) + ";";
        testing::internal::CaptureStdout();
        VorlImage *image =
            gif_texture_from_bytes(std::vector<unsigned char>(file.begin(), file.end()), "noise");
        testing::internal::GetCapturedStdout();
        ASSERT_NE(image, nullptr) << seed;
        free_vorlimage(image);
    }
}

TEST_F(GifFiles, DamagedFilesAreRefusedWithTheirMessage)
{
    // x ^ y on a 4 × 4 image uses indices 0 to 3, all inside the global table.
    gif::Image image = gif_image(4, 4, [](int x, int y) { return uint8_t(x ^ y); });
    const std::string good = gif::file(kGlobal, {image});
    const std::string head = gif::file_head(kGlobal);
    gif::Image huge = image;
    // 65535 × 65535 fits the header's sizes, but it is refused with the out-of-memory message.
    huge.width = huge.height = 65535;
    gif::Image empty = image;
    empty.width = 0;
    gif::Image code_size_12 = image;
    // A minimum code size of 12 and a width of 0 both end in the same read error.
    code_size_12.min_code_size = 12;
    const struct {
        const char *what;
        std::string bytes;
        const char *message;
    } cases[] = {
        {"no trailer", good.substr(0, good.size() - 1), "divepic_read_gif: EOF on image data"},
        {"not a GIF", "PNG89a" + good.substr(6), "divepic_read_gif: not a GIF file "},
        {"version", "GIF88a" + good.substr(6),
         "divepic_read_gif: bad version number, not '87a' or '89a'"},
        {"trailer only", head + ";", ""},
        {"12-bit minimum code size",
         head + gif::image_head(code_size_12) + gif::sub_blocks("\x01") + ";",
         "gif_ReadImage: error reading image"},
        {"no pixels", head + gif::image_head(empty) + gif::sub_blocks("\x01") + ";",
         "gif_ReadImage: error reading image"},
        {"65535 x 65535", head + gif::image_head(huge) + gif::sub_blocks("\x01") + ";",
         "gif_ReadImage: Not enough memory to create Dive pic"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        const std::string path = write(test.bytes);
        Loaded loaded;
        load(GIFImageLoad, path, &loaded);
        EXPECT_EQ(loaded.image, nullptr);
        // Each message is printed without a line end and runs straight into "gif load failed -
        // path". The "not a GIF" message also names the path, and a file holding only a trailer
        // prints nothing before that line.
        std::string message = test.message;
        if (message == "divepic_read_gif: not a GIF file ")
            message += path;
        EXPECT_EQ(loaded.out, message + "gif load failed - " + path + "\n");
    }
}

// ---------------------------------------------------------------------------
// SGI
// ---------------------------------------------------------------------------

void put32be(std::string &bytes, size_t at, uint32_t value)
{
    // Writes big-endian over four bytes already in the string; at + 4 must not pass its end.
    for (int i = 0; i < 4; i++)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

uint32_t get32be(const std::string &bytes, size_t at)
{
    uint32_t value = 0;
    // Reads four bytes at at as one big-endian value.
    for (int i = 0; i < 4; i++)
        value = value << 8 | (uint8_t)bytes[at + i];
    return value;
}

// Grey and alpha: channels 0 and 3 of the four-channel picture.
Pixels grey_alpha_expected()
{
    // Grey and alpha are bytes 0 and 3 of each four-byte pixel of the verbatim file's expected
    // picture; both storage forms share it.
    Pixels four = expected_pixels("sgi_4ch_verbatim.rgba"), two = four;
    two.depth = 2;
    two.bytes.clear();
    for (size_t i = 0; i < four.bytes.size(); i += 4)
        two.bytes += std::string{four.bytes[i], four.bytes[i + 3]};
    return two;
}

// The four-channel files as two-channel ones (no tool here writes them):
// the verbatim file keeps its first plane and takes the alpha plane as
// the second; the run-length file's tables name the same rows.
std::string grey_alpha_file(bool run_length)
{
    std::string bytes =
        read_file(fixture(run_length ? "sgi_4ch_rle.rgba" : "sgi_4ch_verbatim.rgba"));
    // Both four-channel fixtures are 9 × 7. Byte 11 is the low byte of the channel count at header
    // offset 10, now 2.
    const size_t width = 9, height = 7, plane = width * height;
    bytes[11] = 2;
    // Verbatim planes follow the 512-byte header in channel order, so the first plane and the
    // fourth (alpha) make the new file.
    if (!run_length)
        return bytes.substr(0, 512 + plane) + bytes.substr(512 + 3 * plane, plane);
    // A run-length file starts with a table of row starts and then one of row lengths. Each table
    // has one 4-byte entry per row of each channel: 28 entries here.
    const size_t rows = 4 * height;
    std::string tables(4 * 4 * height, '\0');
    for (size_t table = 0; table < 2; table++)
        for (size_t y = 0; y < height; y++)
            for (size_t channel = 0; channel < 2; channel++) {
                // Entry y of channel 0 or 3 in either old table moves to channel 0 or 1 of the new
                // one. For example, the length of alpha row 2 moves from 512 + 4 × (28 + 21 + 2)
                // to 4 × (14 + 7 + 2) within the new tables.
                const size_t from = 512 + 4 * (table * rows + (channel ? 3 : 0) * height + y);
                put32be(tables, 4 * (table * 2 * height + channel * height + y),
                        get32be(bytes, from));
            }
    // The 112 bytes of new tables overwrite the start of the old ones. The row data stay where
    // they were, since the entries give their offsets from the start of the file.
    return bytes.replace(512, tables.size(), tables);
}

TEST(SgiImages, GreyAndAlphaSetsTheAlphaMask)
{
    TempDir dir("vorl-sgi-");
    // Both storage forms must give grey plus alpha, with the same amask as the four-channel files.
    for (bool run_length : {false, true}) {
        SCOPED_TRACE(run_length ? "run-length" : "verbatim");
        const std::string path = dir.path() + "/grey.rgba";
        ASSERT_TRUE(write_file(path, grey_alpha_file(run_length)));
        Loaded loaded;
        load(RGBImageLoad, path, &loaded);
        ASSERT_NE(loaded.image, nullptr) << loaded.err;
        EXPECT_EQ(difference(pixels_of(loaded.image), grey_alpha_expected()), "");
        EXPECT_EQ(loaded.image->amask, 1 | 2 | 16);
    }
}

TEST(SgiImages, DamagedFilesAreRefusedWithOneReason)
{
    const std::string rle = read_file(fixture("sgi_3ch_rle.rgb"));
    const std::string verbatim = read_file(fixture("sgi_3ch_verbatim.rgb"));
    // with overwrites bytes from at with patch, keeping the file's length.
    auto with = [](std::string bytes, size_t at, std::string patch) {
        return bytes.replace(at, patch.size(), patch);
    };
    std::string row_outside = rle, row_wraps = rle, row_short = rle, long_run = rle;
    // The first row start lies far past the end of the file.
    put32be(row_outside, 512, 0xfffffff0u);
    // 512 + 4 × 21 is taken as the first entry of the length table; 0xffffffff makes start plus
    // length wrap around 32 bits.
    put32be(row_wraps, 512 + 4 * 21, 0xffffffffu);
    // A one-byte first row cannot hold the runs its width needs.
    put32be(row_short, 512 + 4 * 21, 1);
    // The first row: one repeat run of 127 bytes, 256 times the width and more.
    std::string runs;
    for (int i = 0; i < 20; i++)
        runs += "\x7f\x01";
    // The 40 bytes of runs go at the end of the file, and the first row's start and length point
    // at them. Each run repeats one byte 127 times, 2540 bytes in all.
    long_run += runs;
    put32be(long_run, 512, (uint32_t)rle.size());
    put32be(long_run, 512 + 4 * 21, (uint32_t)runs.size());
    // Setting the height at offset 8 to 32767 makes the row tables outgrow the file. Width 256 at
    // offset 6 leaves the verbatim planes cut short. Offset 3 holds bytes per channel, and offset
    // 10 the channel count, which must be 1 to 4.
    const struct {
        const char *what;
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"header cut short", rle.substr(0, 11), "header cut short"},
        {"row start past the end", row_outside, "run-length row outside the file"},
        {"row shorter than its runs", row_short, "run-length row cut short"},
        {"row length wraps around", row_wraps, "run-length row outside the file"},
        {"row tables past the end", with(rle, 8, std::string("\x7f\xff", 2)),
         "row tables outside the file"},
        {"verbatim rows past the end", with(verbatim, 6, std::string("\x01\x00", 2)),
         "image data cut short"},
        {"run past its buffer", long_run, "run-length row longer than its buffer"},
        {"two bytes per channel", with(rle, 3, "\x02"), "2 bytes per channel are not supported"},
        {"no channels", with(rle, 10, std::string("\x00\x00", 2)),
         "only 1 to 4 channels are supported"},
        {"five channels", with(rle, 10, std::string("\x00\x05", 2)),
         "only 1 to 4 channels are supported"},
        {"no width", with(rle, 6, std::string("\x00\x00", 2)), "image has no pixels"},
        {"65535 x 65535", with(verbatim, 6, "\xff\xff\xff\xff"), "image too large"},
    };
    TempDir dir("vorl-sgi-");
    const std::string path = dir.path() + "/bad.rgb";
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        // Each refusal prints "path: reason" and then "error opening rgb file" to standard error.
        // A missing file gives the system's error text in place of a reason.
        ASSERT_TRUE(write_file(path, test.bytes));
        Loaded loaded;
        load(RGBImageLoad, path, &loaded);
        EXPECT_EQ(loaded.image, nullptr);
        EXPECT_EQ(loaded.err, path + ": " + test.reason + "\nerror opening rgb file\n");
    }
    Loaded missing;
    load(RGBImageLoad, dir.path() + "/missing.rgb", &missing);
    EXPECT_EQ(missing.err, dir.path() + "/missing.rgb: No such file or directory\nerror "
                                        "opening rgb file\n");
}

// ---------------------------------------------------------------------------
// BMP
// ---------------------------------------------------------------------------

TEST(BmpImages, PrintsTheHeaderAndRefusesWhatItCannotRead)
{
    const std::string good = read_file(fixture("width5.bmp"));
    // Writes int32 width and height at header offsets 18 and 22 of a copy of the 5 × 3 file, in
    // the machine's byte order.
    auto with_size = [&](int32_t width, int32_t height) {
        std::string bytes = good;
        memcpy(&bytes[18], &width, 4);
        memcpy(&bytes[22], &height, 4);
        return bytes;
    };
    // width5.bmp is 102 bytes: a 54-byte header and three rows of 15 pixel bytes, each padded to
    // 16. A height of 4 asks for 16 bytes more than the file holds.
    const struct {
        const char *what;
        std::string bytes;
        const char *last_line;
    } cases[] = {
        {"8 bits", read_file(fixture("indexed8.bmp")), "I can only load 24 bit BMP files"},
        {"run-length", read_file(fixture("rle8.bmp")),
         "Sorry, I can only handle non-compressed bitmaps"},
        {"65536 x 65536", with_size(65536, 65536), "BMP file size 65536x65536 out of range"},
        {"2^31 bytes of rows", with_size(1 << 20, -(1 << 11)),
         "BMP file size 1048576x-2048 out of range"},
        {"height INT_MIN", with_size(5, INT_MIN), "BMP file size 5x-2147483648 out of range"},
        {"negative width", with_size(-5, 3), "BMP file size -5x3 out of range"},
        {"no rows", with_size(5, 0), "BMP file size 5x0 out of range"},
        {"one row more than the file holds", with_size(5, 4), "BMP file %s is too short"},
    };
    TempDir dir("vorl-bmp-");
    const std::string path = dir.path() + "/bad.bmp";
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        ASSERT_TRUE(write_file(path, test.bytes));
        Loaded loaded;
        load(load_bmp_texture, path, &loaded);
        EXPECT_EQ(loaded.image, nullptr);
        std::vector<std::string> lines = lines_of(loaded.out);
        // Every case prints six header lines before its last line, so seven in all; the good file
        // prints the six alone.
        ASSERT_EQ(lines.size(), 7u) << loaded.out;
        std::string last = test.last_line;
        if (last == "BMP file %s is too short")
            last = "BMP file " + path + " is too short";
        EXPECT_EQ(lines.back(), last);
    }
    Loaded loaded;
    load(load_bmp_texture, fixture("width5.bmp"), &loaded);
    EXPECT_EQ(loaded.out, "type 19778\nsize 102\noffset 54\nBMP file 5x3\nbits per pixel 24\n"
                          "compression 0\n");
}

// A texture that cannot be read does not leave "loading texture ..." in
// the status line: it says why, in the reader's words. Asked for outside a
// load, a GIF still shows its box of its own.
TEST(TextureImages, UnreadableTexturesSayWhyInTheStatusLine)
{
    // The built-in loaders are registered only when no earlier test has done it.
    fixture::reset_scene();
    if (!vorl_get_texture_loader_by_suffix(".bmp"))
        vorl_register_builtin_texture_loaders();
    TempDir dir("vorl-status-");
    const std::string cut_sgi = dir.path() + "/cut.rgb";
    const std::string not_gif = dir.path() + "/not.gif";
    ASSERT_TRUE(write_file(cut_sgi, read_file(fixture("sgi_3ch_rle.rgb")).substr(0, 11)));
    ASSERT_TRUE(write_file(not_gif, "not a gif"));
    const struct {
        std::string path;
        std::string reason;
        bool gif_box;
    } cases[] = {
        {fixture("indexed8.bmp"), "I can only load 24 bit BMP files", false},
        {dir.path() + "/missing.bmp", "the file cannot be read", false},
        {cut_sgi, "header cut short", false},
        {not_gif, "divepic_read_gif: not a GIF file " + not_gif, true},
        {dir.path() + "/missing.gif", "the file cannot be read", true},
    };
    UiSink ui;
    // Each texture must fail with -1 and leave "loading texture" followed by its reason on the
    // status line. Only the GIF reader opens a box of its own, even for a missing file.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        ui.clear();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(add_new_texture_opt(c.path.c_str(), c.path.c_str()), -1);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ui.messages(), (std::vector<std::string>{"loading texture " + c.path,
                                                           "texture " + c.path +
                                                               " not loaded: " + c.reason}));
        EXPECT_EQ(ui.calls("tk_messageBox"),
                  c.gif_box ? std::vector<std::string>{"gif load failed - " + c.path}
                            : std::vector<std::string>{});
    }
    // No texture that failed is left in the texture table.
    EXPECT_EQ(vorl_get_num_textures(), 0);
}

// A model whose textures cannot be read loads without their pictures, and
// one box after the load lists each such texture once with its reason:
// the status line that said it is overwritten by the load's next steps,
// and no reader shows a box of its own. The names stay on the objects: a
// save writes them back, and a load once the file is there reads it.
TEST(TextureImages, UnreadableTexturesOfAModelAreListedAfterTheLoadAndKept)
{
    fixture::reset_scene();
    if (!vorl_get_texture_loader_by_suffix(".bmp"))
        vorl_register_builtin_texture_loaders();
    if (!vorl_get_file_importer_by_suffix(".vorl"))
        vorl_register_internal_file_importers();
    TempDir dir("vorl-model-textures-");
    ASSERT_TRUE(write_file(dir.path() + "/eight.bmp", read_file(fixture("indexed8.bmp"))));
    ASSERT_TRUE(write_file(dir.path() + "/cut.rgb",
                           read_file(fixture("sgi_3ch_rle.rgb")).substr(0, 11)));
    ASSERT_TRUE(write_file(dir.path() + "/good.bmp", read_file(fixture("width5.bmp"))));
    ASSERT_TRUE(write_file(dir.path() + "/picture.png", "\x89PNG\r\n"));
    ASSERT_TRUE(write_file(dir.path() + "/damaged.gif", "GIF89a\x04"));
    // eight.bmp is named twice yet listed once, and good.bmp loads and is not listed. Only the
    // missing file's name stays as written, sub/missing.gif; the others carry the model's folder.
    const char *const textures[] = {"eight.bmp",   "cut.rgb",          "eight.bmp",
                                    "good.bmp",    "sub/missing.gif", "picture.png",
                                    "damaged.gif"};
    const std::string model = dir.path() + "/model.vorl";
    // A world with seven polygon children, each naming one texture; the box lists the failures in
    // this order.
    std::string text = "Vorlb\nOBJECT world\nkids 7\n";
    for (const char *texture : textures)
        text += std::string("OBJECT poly\ntexture \"") + texture + "\"\nkids 0\n";
    ASSERT_TRUE(write_file(model, text));

    UiSink ui;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(vorl_world_import_file(model.c_str()), 1);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    const std::string in = dir.path() + "/";
    EXPECT_EQ(ui.calls("tk_messageBox"),
              std::vector<std::string>{
                  "Load file:\n\nTextures that '" + model + "' names were not loaded:\n\n"
                  "texture " + in + "eight.bmp not loaded: I can only load 24 bit BMP files\n"
                  "texture " + in + "cut.rgb not loaded: header cut short\n"
                  "texture sub/missing.gif not loaded: file not found\n"
                  "texture " + in + "picture.png not loaded: there is no texture loader for "
                  ".png files\n"
                  "texture " + in + "damaged.gif not loaded: divepic_read_gif: failed to read "
                  "screen descriptor\n"});

    // Saved elsewhere, each name is written as the search finds it from there.
    const std::string saved = dir.path() + "/saved.vorl";
    testing::internal::CaptureStdout();
    ASSERT_EQ(write_vorl(saved.c_str()), 1);
    testing::internal::GetCapturedStdout();
    const std::string written = read_file(saved);
    size_t from = 0;
    for (const char *texture : textures) {
        SCOPED_TRACE(texture);
        // Each name is searched for after the previous match, so the names must be written back in
        // the model's order.
        from = written.find(std::string("texture \"") + texture + "\"\n", from);
        EXPECT_NE(from, std::string::npos) << written;
    }

    // The missing file is there now: a load of the saved model reads it
    // into the id that kept its name.
    ASSERT_EQ(mkdir((dir.path() + "/sub").c_str(), 0755), 0);
    ASSERT_TRUE(write_file(dir.path() + "/sub/missing.gif", read_file(fixture("odd_87a.gif"))));
    // The missing texture still has an id, found by its full path, with no picture.
    const int kept = texture_find_by_name((in + "sub/missing.gif").c_str());
    ASSERT_GE(kept, 0);
    EXPECT_EQ(texture_id_to_image(kept)->data, nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Loading the saved model reads the picture into that same id.
    EXPECT_EQ(vorl_world_import_file(saved.c_str()), 1);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(texture_find_by_name((in + "sub/missing.gif").c_str()), kept);
    EXPECT_NE(texture_id_to_image(kept)->data, nullptr);
    // Resets the scene so these textures don't reach the tests that follow.
    fixture::reset_scene();
}

// The box names every texture a model names and cannot load, however many:
// past the first lines, one line per reason names the rest. A name that
// leads to a folder or a pipe is told as such, not as a file not found.
TEST(TextureImages, EveryTextureNotLoadedIsNamedWithItsReason)
{
    fixture::reset_scene();
    if (!vorl_get_file_importer_by_suffix(".vorl"))
        vorl_register_internal_file_importers();
    TempDir dir("vorl-many-textures-");
    ASSERT_EQ(mkdir((dir.path() + "/folder.gif").c_str(), 0755), 0);
    // A FIFO is neither a folder nor a regular file, and it must be told as such.
    ASSERT_EQ(mkfifo((dir.path() + "/pipe.gif").c_str(), 0644), 0);
    std::vector<std::string> textures = {"folder.gif", "pipe.gif"};
    for (int i = 0; i < 30; i++)
        textures.push_back("missing" + std::to_string(i) + ".gif");
    std::string text = "Vorlb\nOBJECT world\nkids " + std::to_string(textures.size()) + "\n";
    for (const std::string &texture : textures)
        text += "OBJECT poly\ntexture \"" + texture + "\"\nkids 0\n";
    const std::string model = dir.path() + "/model.vorl";
    ASSERT_TRUE(write_file(model, text));

    UiSink ui;
    testing::internal::CaptureStdout();
    EXPECT_EQ(vorl_world_import_file(model.c_str()), 1);
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> boxes = ui.calls("tk_messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    const std::string &box = boxes[0];
    const std::string in = dir.path() + "/";
    EXPECT_NE(box.find("texture folder.gif not loaded: '" + in +
                       "folder.gif' is a folder, not an image file\n"),
              std::string::npos)
        << box;
    EXPECT_NE(box.find("texture pipe.gif not loaded: '" + in + "pipe.gif' is not a regular file\n"),
              std::string::npos)
        << box;
    // Of the thirty missing files, missing0 to missing17 get lines of their own. The remaining
    // twelve, missing18 to missing29, share one line for their reason.
    EXPECT_NE(box.find("texture missing17.gif not loaded: file not found\n"
                       "and 12 more not loaded (file not found): missing18.gif, missing19.gif, "),
              std::string::npos)
        << box;
    // Every name, listed on its own or in a shared line, appears somewhere in the box.
    for (const std::string &texture : textures)
        EXPECT_NE(box.find(texture), std::string::npos) << texture;
}

// ---------------------------------------------------------------------------
// Every reader
// ---------------------------------------------------------------------------

// Cut short anywhere, a file is refused, or (a BMP without its last row's
// padding) read whole.
TEST(TextureImages, EveryTruncationIsRefusedOrReadWhole)
{
    fixture::reset_scene();
    for (const FixtureCase &test : kFixtures) {
        SCOPED_TRACE(test.name);
        const std::string file = read_file(fixture(test.name));
        const std::vector<unsigned char> bytes(file.begin(), file.end());
        const Pixels want = expected_pixels(test.name);
        size_t refused = 0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Tries every length short of the whole file, from 0 bytes up.
        for (size_t length = 0; length < bytes.size(); length++) {
            // Exactly the bytes that are left, so that the sanitizers see
            // any read past them.
            const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + length);
            VorlImage *image = from_bytes(test.loader, cut, test.name);
            // Only a BMP may be accepted, and only with at most three bytes missing, and its
            // picture must still be whole. A 24-bit row is padded to a multiple of four bytes, so
            // width 5 (15 bytes) pads one byte and width 7 (21 bytes) pads three.
            if (image) {
                EXPECT_EQ(test.loader, load_bmp_texture) << length;
                EXPECT_GE(length, bytes.size() - 3) << length;
                EXPECT_EQ(difference(pixels_of(image), want), "") << length;
                free_vorlimage(image);
            } else {
                refused++;
            }
        }
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        // Each refusal said why, once.
        if (test.loader == GIFImageLoad) {
            EXPECT_EQ(occurrences(out, "gif load failed - "), refused);
        } else if (test.loader == RGBImageLoad) {
            EXPECT_EQ(occurrences(err, "error opening rgb file"), refused);
        }
    }
}

} // namespace
