// Fonts laying glyphs along a pen with kerning, and ttfont_create_text
// with its undo, on DejaVu Sans; positions checked against FreeType's own
// advances and kerning.
#include "modelling/ft_font.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/ft_glyph.h"
#include "modelling/surface_edit_cases.h"
#include "support/commands.h"
#include "support/fixtures.h"
#include "support/solid_checks.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr unsigned int kResolution = 4608; // one point is 64 pixels

// FreeType's own unhinted advance and kerning at one point, in pixels.
struct RawFont {
    FT_Face face = nullptr;
    RawFont()
    {
        FT_New_Face(*FTLibrary::Instance().GetLibrary(), kDejaVu, 0, &face);
        FT_Set_Char_Size(face, 0, 64, kResolution, kResolution);
    }
    ~RawFont() { FT_Done_Face(face); }
    double advance(char c)
    {
        FT_Load_Glyph(face, FT_Get_Char_Index(face, (unsigned char)c), FT_LOAD_NO_HINTING);
        FT_Glyph glyph;
        FT_Get_Glyph(face->glyph, &glyph);
        double pixels = double(glyph->advance.x) / 65536.0;
        FT_Done_Glyph(glyph);
        return pixels;
    }
    double kern(char a, char b)
    {
        FT_Vector delta{};
        FT_Get_Kerning(face, FT_Get_Char_Index(face, (unsigned char)a),
                       FT_Get_Char_Index(face, (unsigned char)b), FT_KERNING_UNFITTED, &delta);
        return double(delta.x) / 64.0;
    }
};

std::vector<VorlObject *> children_of(VorlObject *group)
{
    std::vector<VorlObject *> children;
    for (listitem *item = vorl_object_get_childrenlist(group); item; item = item->next)
        children.push_back(static_cast<VorlObject *>(item->data));
    return children;
}

struct Box {
    point3_t lower{FLT_MAX, FLT_MAX, FLT_MAX}, upper{-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

Box box_of(VorlObject *object)
{
    Box box;
    for (Vertex *v : edit_case::vertices_of(object)) {
        const point3_t &p = v->position;
        box.lower = {std::min(box.lower.x, p.x), std::min(box.lower.y, p.y),
                     std::min(box.lower.z, p.z)};
        box.upper = {std::max(box.upper.x, p.x), std::max(box.upper.y, p.y),
                     std::max(box.upper.z, p.z)};
    }
    return box;
}

// A sized font on DejaVu Sans with the Unicode map.
template <typename Font> std::unique_ptr<Font> one_point_font()
{
    auto font = std::make_unique<Font>(kDejaVu);
    EXPECT_TRUE(font->FaceSize(1, kResolution));
    font->CharMap(FT_ENCODING_UNICODE);
    return font;
}

struct Extracted {
    VorlObject *group;
    explicit Extracted(VorlObject *g) : group(g) {}
    ~Extracted() { object_delete(group); }
};

// Glyphs are model objects: the classes registered, a fresh world.
class FtFont : public ::testing::Test {
protected:
    void SetUp() override { fixture::reset_scene(); }
};

TEST_F(FtFont, KerningShortensTheAdvanceByFreeTypesValue)
{
    RawFont raw;
    auto font = one_point_font<FTGLPolygonFont>();
    ASSERT_LT(raw.kern('A', 'V'), 0.0);
    EXPECT_FLOAT_EQ(font->Advance("A"), float(raw.advance('A')));
    EXPECT_FLOAT_EQ(font->Advance("AV"),
                    font->Advance("A") + font->Advance("V") + float(raw.kern('A', 'V')));
}

TEST_F(FtFont, GlyphsSitAlongThePen)
{
    RawFont raw;
    auto font = one_point_font<FTGLExtrdFont>();
    font->Depth(2.0f);
    font->Render("V");
    Extracted lone_v(font->VorlExtract());
    font->Render("A");
    Extracted lone_a(font->VorlExtract());
    font->Render("AVA");
    Extracted text(font->VorlExtract());

    EXPECT_STREQ(vorl_object_get_name(text.group), "AVA");
    std::vector<VorlObject *> children = children_of(text.group);
    ASSERT_EQ(children.size(), 3u);
    const double pen_v = raw.advance('A') + raw.kern('A', 'V');
    const double pen_a = pen_v + raw.advance('V') + raw.kern('V', 'A');
    struct Expected {
        const char *name;
        VorlObject *lone;
        double pen;
    } expected[] = {{"A", lone_a.group, 0.0}, {"V", lone_v.group, pen_v}, {"A", lone_a.group, pen_a}};
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(vorl_object_get_name(children[i]), expected[i].name);
        Box placed = box_of(children[i]);
        Box lone = box_of(children_of(expected[i].lone)[0]);
        // 64 pixels are one model unit at one point.
        EXPECT_NEAR(placed.lower.x - lone.lower.x, expected[i].pen / 64.0, 1e-5);
        EXPECT_NEAR(placed.upper.x - lone.upper.x, expected[i].pen / 64.0, 1e-5);
        EXPECT_NEAR(placed.lower.y, lone.lower.y, 1e-6);
        EXPECT_FLOAT_EQ(placed.upper.z, 0.0f);
        EXPECT_FLOAT_EQ(placed.lower.z, -2.0f);
    }
}

// A failed glyph adds no child, and the characters after it, built or
// cached, are still placed.
class FontFailingOn : public FTGLPolygonFont {
public:
    FontFailingOn(const char *path, unsigned int failing) : FTGLPolygonFont(path), failing(failing) {}

protected:
    FTGlyph *MakeGlyph(unsigned int glyph_index) override
    {
        if (glyph_index == failing) {
            // An index past the face's glyphs: the load fails, the error stays set.
            if (FT_Glyph glyph = LoadGlyph(0xFFFFFF))
                FT_Done_Glyph(glyph);
            return nullptr;
        }
        return FTGLPolygonFont::MakeGlyph(glyph_index);
    }

private:
    unsigned int failing;
};

TEST_F(FtFont, AGlyphThatFailsIsLeftOut)
{
    FTFace face(kDejaVu);
    face.CharMap(FT_ENCODING_UNICODE);
    FontFailingOn font(kDejaVu, face.CharIndex('B'));
    ASSERT_TRUE(font.FaceSize(1, kResolution));
    font.CharMap(FT_ENCODING_UNICODE);
    font.Render("ABAC");
    EXPECT_NE(font.Error(), 0);
    Extracted text(font.VorlExtract());
    std::string names;
    for (VorlObject *child : children_of(text.group))
        names += vorl_object_get_name(child);
    EXPECT_EQ(names, "AAC");
}

// Tcl hands the text as UTF-8: each character is one glyph, the one the
// same text as wide characters gives, named with the character's UTF-8.
TEST_F(FtFont, UtfEightTextGivesOneGlyphPerCharacter)
{
    auto font = one_point_font<FTGLExtrdFont>();
    font->Depth(1.0f);
    font->Render(L"\u00E9\u00DF");
    Extracted wide(font->VorlExtract());
    font->Render("\xC3\xA9\xC3\x9F");
    Extracted text(font->VorlExtract());
    EXPECT_STREQ(vorl_object_get_name(text.group), "\xC3\xA9\xC3\x9F");
    const std::vector<VorlObject *> glyphs = children_of(text.group);
    const std::vector<VorlObject *> wide_glyphs = children_of(wide.group);
    ASSERT_EQ(glyphs.size(), 2u);
    ASSERT_EQ(wide_glyphs.size(), 2u);
    EXPECT_STREQ(vorl_object_get_name(glyphs[0]), "\xC3\xA9");
    EXPECT_STREQ(vorl_object_get_name(glyphs[1]), "\xC3\x9F");
    for (size_t k = 0; k < 2; k++) {
        EXPECT_STREQ(vorl_object_get_name(wide_glyphs[k]), vorl_object_get_name(glyphs[k]));
        EXPECT_EQ(edit_case::vertices_of(glyphs[k]).size(),
                  edit_case::vertices_of(wide_glyphs[k]).size());
        EXPECT_EQ(box_of(glyphs[k]).upper.y, box_of(wide_glyphs[k]).upper.y);
    }
    // A byte that starts no character is its Latin-1 character: "caf\xE9"
    // gives the same glyphs as "café", and names that are UTF-8.
    font->Render("caf\xE9");
    Extracted latin(font->VorlExtract());
    EXPECT_STREQ(vorl_object_get_name(latin.group), "caf\xC3\xA9");
    ASSERT_EQ(children_of(latin.group).size(), 4u);
    EXPECT_STREQ(vorl_object_get_name(children_of(latin.group)[3]), "\xC3\xA9");
}

// Tcl's own forms: NUL as C0 80 and a surrogate without its other half
// are one character each, not two or three Latin-1 letters. A surrogate
// maps to no glyph and is placed as the font's missing glyph, as any
// character the font lacks (U+10FFFD); each keeps its form in its name.
TEST_F(FtFont, TclsFormsOfNulAndLoneSurrogatesAreOneCharacter)
{
    auto font = one_point_font<FTGLExtrdFont>();
    font->Depth(1.0f);
    font->Render("\xF4\x8F\xBF\xBD");
    Extracted missing(font->VorlExtract());
    ASSERT_EQ(children_of(missing.group).size(), 1u);
    const size_t missing_vertices =
        edit_case::vertices_of(children_of(missing.group)[0]).size();
    ASSERT_GT(missing_vertices, 0u);

    const struct {
        const char *text;
        std::vector<const char *> names;
    } rows[] = {
        {"A\xC0\x80" "B", {"A", "\xC0\x80", "B"}},
        {"\xED\xA0\x80", {"\xED\xA0\x80"}},
        {"x\xED\xBF\xBFy", {"x", "\xED\xBF\xBF", "y"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        font->Render(row.text);
        Extracted text(font->VorlExtract());
        EXPECT_STREQ(vorl_object_get_name(text.group), row.text);
        const std::vector<VorlObject *> glyphs = children_of(text.group);
        ASSERT_EQ(glyphs.size(), row.names.size());
        for (size_t k = 0; k < glyphs.size(); k++)
            EXPECT_STREQ(vorl_object_get_name(glyphs[k]), row.names[k]);
    }
    font->Render("\xED\xA0\x80");
    Extracted surrogate(font->VorlExtract());
    EXPECT_EQ(edit_case::vertices_of(children_of(surrogate.group)[0]).size(), missing_vertices);
}

TEST_F(FtFont, EveryByteBuildsInEveryKind)
{
    std::string text;
    for (int c = 1; c < 256; c++)
        text += char(c);
    std::vector<std::unique_ptr<FTFont>> fonts;
    fonts.push_back(one_point_font<FTGLPolygonFont>());
    fonts.push_back(one_point_font<FTGLOutlineFont>());
    fonts.push_back(one_point_font<FTGLExtrdFont>());
    fonts.push_back(one_point_font<FTGLBevelFont>());
    for (auto &font : fonts) {
        font->Depth(1.0f);
        font->Render(text.c_str());
        Extracted extracted(font->VorlExtract());
        EXPECT_EQ(children_of(extracted.group).size(), text.size());
    }
}

TEST_F(FtFont, MemoryFontOutlivesItsBuffer)
{
    std::ifstream in(kDejaVu, std::ios::binary);
    auto bytes = std::make_unique<std::vector<unsigned char>>(
        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    FTGLPolygonFont font(bytes->data(), bytes->size());
    bytes.reset();
    ASSERT_EQ(font.Error(), 0);
    ASSERT_TRUE(font.FaceSize(1, kResolution));
    font.Render("g");
    Extracted text(font.VorlExtract());
    ASSERT_EQ(children_of(text.group).size(), 1u);
    EXPECT_FALSE(edit_case::surfaces_of(children_of(text.group)[0]).empty());
}

TEST_F(FtFont, StepIsClamped)
{
    FTGLPolygonFont font(kDejaVu);
    const float cases[][2] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.1f, 0.1f}, {1.0f, 1.0f}, {2.0f, 1.0f}};
    for (const auto &c : cases) {
        font.setBezierStepSize(c[0]);
        EXPECT_EQ(font.BezierStepSize(), c[1]) << c[0];
    }
}

// The tiny test font, 1024 units to the em: at one point and the command's
// resolution an em is one model unit.
std::string tiny_font() { return std::string(VORL_FIXTURES_DIR) + "/fonts/tiny.ttf"; }

TEST_F(FtFont, TinyFontShapesAndAdvances)
{
    FTGLExtrdFont font(tiny_font().c_str());
    ASSERT_TRUE(font.FaceSize(1, kResolution));
    font.CharMap(FT_ENCODING_UNICODE);
    font.Depth(1.0f);
    const double em = 1024.0;
    struct Row {
        const char *name;
        char c;
        size_t vertices; // 0: not pinned
        double volume;   // 0: only positive
    } rows[] = {
        {"square of on-curve points", 'I', 8, 500 * 500 / (em * em)},
        {"square with a square hole", 'O', 16, (600 * 600 - 200 * 200) / (em * em)},
        {"two off-curve points in a row", 'C', 0, 0},
        {"off-curve points only", 'o', 0, 0},
        {"space", ' ', 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const char text[] = {row.c, 0};
        font.Render(text);
        Extracted extracted(font.VorlExtract());
        ASSERT_EQ(children_of(extracted.group).size(), 1u);
        VorlObject *glyph = children_of(extracted.group)[0];
        if (row.c == ' ') {
            EXPECT_TRUE(edit_case::vertices_of(glyph).empty());
            EXPECT_FLOAT_EQ(font.Advance(" "), float(300 / em * 64));
            continue;
        }
        EXPECT_EQ(solid::closedness_fault(glyph), "");
        if (row.vertices) {
            EXPECT_EQ(edit_case::vertices_of(glyph).size(), row.vertices);
        }
        if (row.volume)
            EXPECT_NEAR(solid::volume(glyph), row.volume, 1e-6);
        else
            EXPECT_GT(solid::volume(glyph), 0.05);
    }
    // The legacy kern table pulls V 100 units towards A.
    EXPECT_FLOAT_EQ(font.Advance("AV"), float((700 + 700 - 100) / em * 64));
}

// Characters the font lacks take its missing glyph; nothing fails.
TEST_F(FtFont, MissingCharactersBuild)
{
    std::string text;
    for (int c = 32; c < 127; c++)
        text += char(c);
    FTGLBevelFont font(tiny_font().c_str());
    ASSERT_TRUE(font.FaceSize(1, kResolution));
    font.CharMap(FT_ENCODING_UNICODE);
    font.Depth(1.0f);
    font.Render(text.c_str());
    Extracted extracted(font.VorlExtract());
    EXPECT_EQ(children_of(extracted.group).size(), text.size());
}

// ---- the command ----

std::vector<std::string> text_command(const std::string &font, const std::string &text,
                                      const std::string &type, const std::string &size,
                                      const std::string &depth = "1",
                                      const std::string &detail = "4")
{
    return {"ttfont_create_text", font, text, type, size, depth, "10", "45", detail};
}

TEST(TtfontCommand, RoundTrip)
{
    // "I" is one rectangle: extruded, 8 vertices, 2 + 2 cap triangles and 4
    // sides; the space an empty child.
    edit_case::check_round_trip({"extruded I I", "cube", nullptr,
                                 [] { answer(text_command(kDejaVu, "I I", "extrude", "1")); },
                                 {5, 8 + 16, 6 + 16}});
    edit_case::check_round_trip({"flat -", "cube", nullptr,
                                 [] { answer(text_command(kDejaVu, "-", "S", "3")); },
                                 {3, 8 + 4, 6 + 2}});
}

// A fractional size scales the face's whole size in x and y; below one point
// the face is set at one point and scaled down.
TEST(TtfontCommand, PointSizesSetTheFaceAndScaleXAndY)
{
    struct Case {
        const char *size;
        const char *whole;
        double factor;
    } cases[] = {{"12.5", "12", 12.5 / 12}, {"0.5", "1", 0.5}, {"12", "12", 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        edit_case::build("cube");
        testing::internal::CaptureStdout();
        answer(text_command(kDejaVu, "I", "E", c.whole, "3"));
        answer(text_command(kDejaVu, "I", "E", c.size, "-3"));
        testing::internal::GetCapturedStdout();
        std::vector<VorlObject *> texts = children_of(world);
        ASSERT_EQ(texts.size(), 3u);
        Box whole = box_of(children_of(texts[1])[0]);
        Box sized = box_of(children_of(texts[2])[0]);
        // Each size's points lie on a grid of about a 4096th of its em.
        const double grid = std::atof(c.size) / 4096;
        EXPECT_NEAR(sized.upper.x, whole.upper.x * c.factor, grid);
        EXPECT_NEAR(sized.upper.y, whole.upper.y * c.factor, grid);
        EXPECT_FLOAT_EQ(sized.lower.z, -3.0f);
        EXPECT_FLOAT_EQ(whole.lower.z, -3.0f);
    }
}

TEST(TtfontCommand, Refusals)
{
    struct Case {
        std::vector<std::string> words;
        const char *message;
    } cases[] = {
        {text_command(kDejaVu, "", "S", "12"), "ttfont: no text supplied"},
        {text_command("/nonexistent.ttf", "A", "S", "12"), "ttfont: font initialization error"},
        {text_command(std::string(VORL_FIXTURES_DIR) + "/fonts/font2.vorl", "A", "S", "12"),
         "ttfont: font initialization error"},
        {text_command(kDejaVu, "A", "S", "nan"), "ttfont: the point size \"nan\" is not a finite number"},
        {text_command(kDejaVu, "A", "Q", "12"), "ttfont: unknown font object type \"Q\""},
        {{"ttfont_create_text", kDejaVu, "A", "S"},
         "ttfont: usage: ttfont_create_text <font path> <text> <object type> <point size> "
         "<extrude depth> <bevel depth> <bevel angle> <font detail>"},
    };
    for (const Case &c : cases)
        edit_case::check_refused({c.message, "cube", nullptr, [&] { answer(c.words); }, {}},
                                 c.message);
}

// What stops the command is shown in a box, not only printed where the user
// of the dialog never looks; the dialog's words are each one Tcl word.
TEST(TtfontCommand, RefusalsSayWhyInABox)
{
    fixture::reset_scene();
    const std::string not_a_font = std::string(VORL_FIXTURES_DIR) + "/fonts/font2.vorl";
    const std::string empty_file = testing::TempDir() + "/empty.ttf";
    std::fclose(std::fopen(empty_file.c_str(), "w"));
    const std::string not_a_font_said =
        "ttfont: font initialization error: \"" + not_a_font + "\" is not a font file";
    const std::string empty_said =
        "ttfont: font initialization error: \"" + empty_file + "\" is not a font file";
    // DejaVu Sans cut short inside its tables.
    const std::string cut_short = testing::TempDir() + "/cut_short.ttf";
    {
        std::ifstream whole(kDejaVu, std::ios::binary);
        std::vector<char> head(3000);
        whole.read(head.data(), std::streamsize(head.size()));
        std::ofstream(cut_short, std::ios::binary).write(head.data(), whole.gcount());
    }
    const std::string cut_short_said =
        "ttfont: font initialization error: \"" + cut_short + "\" is a damaged font file";
    // An X bitmap font (xfonts-base): FreeType opens it, but no size is one
    // it can set.
    const std::string bitmap = "/usr/share/fonts/X11/misc/6x13.pcf.gz";
    const std::string bitmap_said =
        "ttfont: \"" + bitmap + "\" is a bitmap font: its letters have no outlines to make 3D text of";
    const std::string tiny_lacks_said = "ttfont: \"" + tiny_font() + "\" has no letters for \"xyz\"";
    const std::string dejavu_lacks_said =
        "ttfont: \"" + std::string(kDejaVu) + "\" has no letters for \"\xea\x80\x80\xea\x80\x81\"";
    struct Case {
        std::vector<std::string> words;
        const char *message;
    } cases[] = {
        // Both said only "ttfont: font initialization error".
        {text_command("/nonexistent.ttf", "A", "S", "12"),
         "ttfont: font initialization error: \"/nonexistent.ttf\" cannot be opened: No such "
         "file or directory"},
        {text_command(not_a_font, "A", "S", "12"), not_a_font_said.c_str()},
        {text_command(empty_file, "A", "S", "12"), empty_said.c_str()},
        // Said "is not a font file", and "failed to set font size to 12, try
        // another point size", whatever the size.
        {text_command(cut_short, "A", "S", "12"), cut_short_said.c_str()},
        {text_command(bitmap, "A", "S", "12"), bitmap_said.c_str()},
        {text_command(bitmap, "A", "E", "13"), bitmap_said.c_str()},
        {text_command(VORL_FIXTURES_DIR, "A", "S", "12"),
         "ttfont: font initialization error: \"" VORL_FIXTURES_DIR
         "\" is a folder, not a font file"},
        {text_command(kDejaVu, "", "S", "12"), "ttfont: no text supplied"},
        // Each made a group of empty letters, selected and pushed as a step.
        {text_command(tiny_font(), "xyz", "E", "12"), tiny_lacks_said.c_str()},
        {text_command(kDejaVu, "\xea\x80\x80 \xea\x80\x81", "B", "12"), dejavu_lacks_said.c_str()},
        {text_command(kDejaVu, "   ", "E", "12"), "ttfont: the text \"   \" has no letter with a shape"},
        // A size or detail that is not a number above 0 made 1-point text or
        // curves of 5 pieces without a word.
        {text_command(kDejaVu, "A", "S", "0"),
         "ttfont: the point size \"0\" is not a positive number"},
        {text_command(kDejaVu, "A", "S", "-5"),
         "ttfont: the point size \"-5\" is not a positive number"},
        {text_command(kDejaVu, "A", "S", "abc"),
         "ttfont: the point size \"abc\" is not a positive number"},
        {text_command(kDejaVu, "A", "S", "12", "1", "0"),
         "ttfont: the font detail \"0\" is not a positive number"},
        {text_command(kDejaVu, "A", "S", "12", "1", "-3"),
         "ttfont: the font detail \"-3\" is not a positive number"},
        {text_command(kDejaVu, "A", "S", "1050"),
         "ttfont: failed to set font size to 1050, try another point size"},
        {text_command(kDejaVu, "A", "S", "1e30"), "ttfont: the point size \"1e30\" is too large"},
        {text_command(kDejaVu, "A", "S", "16000"),
         "ttfont: failed to set font size to 16000, try another point size"},
        {text_command(kDejaVu, "A", "S", "inf"),
         "ttfont: the point size \"inf\" is not a finite number"},
        {text_command(kDejaVu, "A", "E", "12", "nan"),
         "ttfont: the extrude depth \"nan\" is not a finite number"},
        {text_command(kDejaVu, "A", "Q", "12"), "ttfont: unknown font object type \"Q\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        UiSink ui;
        testing::internal::CaptureStdout();
        answer(c.words);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ui.calls("tk_messageBox"), std::vector<std::string>{c.message});
        EXPECT_EQ(printed.find(c.message), std::string::npos) << printed;
        EXPECT_EQ(world->numchildren, 0);
    }
}

// A line whose far letters could not be copies of the glyph moved exactly
// is refused whole; one within reach is made.
TEST(TtfontCommand, LineReachingTooFarIsRefused)
{
    fixture::reset_scene();
    // At one point a line reaches 4096 units, 4141 of DejaVu's "W" (0.989 em).
    const std::string made(4100, 'W'), refused(4200, 'W');
    UiSink ui;
    testing::internal::CaptureStdout();
    answer(text_command(kDejaVu, refused, "S", "1"));
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> said = ui.calls("tk_messageBox");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("ttfont: the text is too long for one line: at this size its letters "
                            "may reach 4096 units from the start, and these would reach 4",
                            0),
              0u)
        << said[0];
    EXPECT_EQ(world->numchildren, 0);
    testing::internal::CaptureStdout();
    answer(text_command(kDejaVu, made, "S", "1"));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(world->numchildren, 1);
    EXPECT_EQ(children_of(children_of(world)[0]).size(), made.size());
}

} // namespace
