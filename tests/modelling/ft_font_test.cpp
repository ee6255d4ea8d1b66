// The FreeType layer: opening faces, the character map and its cache,
// sizes, glyph loading and kerning, checked against FreeType's own answers.
#include "modelling/ft_font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests need DejaVu Sans installed at this path.
const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A face opened straight through FreeType, to compare answers with.
struct RawFace {
    FT_Face face = nullptr;
    // Uses the same FreeType library handle as FTFace, so both answer from the same file with the
    // same settings.
    RawFace() { FT_New_Face(*FTLibrary::Instance().GetLibrary(), kDejaVu, 0, &face); }
    ~RawFace() { FT_Done_Face(face); }
};

std::vector<unsigned char> read_file(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FtFace, OpensFontsAndRefusesOtherFiles)
{
    struct Case {
        std::string path;
        bool opens;
    };
    const Case cases[] = {
        {kDejaVu, true},
        {"/nonexistent/font.ttf", false},
        {std::string(VORL_FIXTURES_DIR) + "/../CMakeLists.txt", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        FTFace face(c.path.c_str());
        EXPECT_EQ(face.Error() == 0, c.opens);
        EXPECT_EQ(face.Face() != nullptr, c.opens);
        if (!c.opens) {
            // A face that failed to open answers zero or null to each query and keeps its error
            // set.
            EXPECT_EQ(face.GlyphCount(), 0u);
            EXPECT_EQ(face.CharIndex('A'), 0u);
            EXPECT_EQ(face.Glyph(1, FT_LOAD_NO_HINTING), nullptr);
            EXPECT_NE(face.Error(), 0);
        }
    }
}

TEST(FtCharmap, CacheAgreesWithFreeType)
{
    RawFace raw;
    FTFace face(kDejaVu);
    ASSERT_TRUE(face.CharMap(FT_ENCODING_UNICODE));
    // ASCII, Latin-1, the euro sign, a code past the cache's range, a code
    // the font lacks, and the last code of the cache's range.
    const unsigned long codes[] = {'A', 'V', ' ', 0xE9, 0x20AC, 0x1D400, 0x10FFFD, 0xFFFF};
    // The first pass fills the cache and the second reads from it; both must give FreeType's
    // index.
    for (int pass = 0; pass < 2; ++pass)
        for (unsigned long code : codes) {
            SCOPED_TRACE(code);
            EXPECT_EQ(face.CharIndex(code), FT_Get_Char_Index(raw.face, code));
        }
    EXPECT_NE(face.CharIndex('A'), 0u);
}

TEST(FtCharmap, TwoLevelCache)
{
    FTCharToGlyphIndexMap map;
    EXPECT_EQ(map.find('A'), FTCharToGlyphIndexMap::kUnknown);
    map.insert('A', 36);
    // 0xFFFF is the last code the map stores; the insert of 0x10000 is not kept, so finding it
    // gives kUnknown.
    map.insert(0xFFFF, 7);
    map.insert(0x10000, 9);
    EXPECT_EQ(map.find('A'), 36);
    EXPECT_EQ(map.find('B'), FTCharToGlyphIndexMap::kUnknown);
    EXPECT_EQ(map.find(0xFFFF), 7);
    EXPECT_EQ(map.find(0x10000), FTCharToGlyphIndexMap::kUnknown);
    map.clear();
    EXPECT_EQ(map.find('A'), FTCharToGlyphIndexMap::kUnknown);
}

TEST(FtCharmap, RefusedEncodingKeepsTheMapInUse)
{
    FTFace face(kDejaVu);
    ASSERT_TRUE(face.CharMap(FT_ENCODING_UNICODE));
    unsigned int a = face.CharIndex('A');
    // DejaVu Sans has no SJIS map, so the call fails and the Unicode map stays in use, as the
    // unchanged index of 'A' shows.
    EXPECT_FALSE(face.CharMap(FT_ENCODING_SJIS));
    EXPECT_NE(face.Error(), 0);
    EXPECT_EQ(face.CharIndex('A'), a);
    // A successful call clears the error left by the refused one.
    EXPECT_TRUE(face.CharMap(FT_ENCODING_UNICODE));
    EXPECT_EQ(face.Error(), 0);
}

TEST(FtFace, SizeAtTheCommandsResolution)
{
    FTFace face(kDejaVu);
    // 4608 dots per inch: one point is 64 pixels.
    const FTSize &size = face.Size(2, 4608);
    EXPECT_EQ(face.Error(), 0);
    EXPECT_EQ(size.CharSize(), 2u);
    // 2 points at 64 pixels a point give 128 pixels per em.
    EXPECT_EQ(size.XPixelsPerEm(), 128u);
    EXPECT_EQ(size.YPixelsPerEm(), 128u);
    EXPECT_GT(size.Ascender(), 0.0f);
    EXPECT_LT(size.Descender(), 0.0f);
    FT_Face f = *face.Face();
    // The height is the bounding box in font units scaled by 128 pixels over 2048 units per em.
    EXPECT_FLOAT_EQ(size.Height(), float(f->bbox.yMax - f->bbox.yMin) * 128.0f / 2048.0f);
    EXPECT_EQ(face.UnitsPerEM(), 2048);

    // A size never set answers zero.
    FTSize unset;
    EXPECT_EQ(unset.Ascender(), 0.0f);
    EXPECT_EQ(unset.Height(), 0.0f);
}

TEST(FtFace, LoadsGlyphsAndRefusesBadIndices)
{
    FTFace face(kDejaVu);
    face.Size(1, 4608);
    FT_Glyph glyph = face.Glyph(face.CharIndex('A'), FT_LOAD_NO_HINTING);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->format, FT_GLYPH_FORMAT_OUTLINE);
    FT_Done_Glyph(glyph);
    // Any index past the glyph count is refused with an error.
    EXPECT_EQ(face.Glyph(face.GlyphCount() + 5, FT_LOAD_NO_HINTING), nullptr);
    EXPECT_NE(face.Error(), 0);
}

TEST(FtFace, KerningOfAPairInPixels)
{
    RawFace raw;
    // 64 is one point in 26.6 fixed point at 4608 dpi, the same size as face.Size(1, 4608).
    FT_Set_Char_Size(raw.face, 0, 64, 4608, 4608);
    FTFace face(kDejaVu);
    face.Size(1, 4608);
    unsigned int a = face.CharIndex('A'), v = face.CharIndex('V');
    FT_Vector expected{};
    // Unfitted kerning comes back in 26.6 fixed point, so the pixel value is x / 64; A followed by
    // V has negative kerning, which pulls the V back.
    ASSERT_EQ(FT_Get_Kerning(raw.face, a, v, FT_KERNING_UNFITTED, &expected), 0);
    ASSERT_LT(expected.x, 0);

    FTPoint kern = face.KernAdvance(a, v);
    EXPECT_DOUBLE_EQ(kern.x, double(expected.x) / 64.0);
    EXPECT_DOUBLE_EQ(kern.y, double(expected.y) / 64.0);
    EXPECT_EQ(face.KernError(), 0);
    // A zero index (a missing character) has no kerning.
    FTPoint none = face.KernAdvance(0, v);
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);
}

TEST(FtFace, MemoryFaceKeepsItsOwnCopy)
{
    RawFace raw;
    auto bytes = std::make_unique<std::vector<unsigned char>>(read_file(kDejaVu));
    ASSERT_FALSE(bytes->empty());
    FTFace face(bytes->data(), bytes->size());
    // The caller's buffer is freed before any use, so the face must still read its glyphs from a
    // copy of its own.
    bytes.reset();
    ASSERT_EQ(face.Error(), 0);
    face.Size(1, 4608);
    EXPECT_EQ(face.CharIndex('g'), FT_Get_Char_Index(raw.face, 'g'));
    FT_Glyph glyph = face.Glyph(face.CharIndex('g'), FT_LOAD_NO_HINTING);
    ASSERT_NE(glyph, nullptr);
    FT_Done_Glyph(glyph);

    // Sixteen bytes that are not any font format: the face must fail and hold no FT_Face.
    const unsigned char garbage[16] = {1, 2, 3};
    FTFace bad(garbage, sizeof garbage);
    EXPECT_NE(bad.Error(), 0);
    EXPECT_EQ(bad.Face(), nullptr);
}

} // namespace
