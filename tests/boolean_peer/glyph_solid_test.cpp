// glyph_solid_test.cpp: every printable glyph of three faces as a solid at
// the text dialog's settings, and curved letters in a line at every curve
// detail, checked by CGAL's exact predicates: closed, no zero-area surfaces,
// no two triangles crossing and none folded flat onto another, in the
// triangles the program itself draws and exports.
#include "cgal_peer.h"
#include "drawn_triangles.h"
#include "mesh_folds.h"

#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "modelling/ft_font.h"
#include "modelling/ft_glyph.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using cgal_peer::drawn_triangles_of;

struct GlyphFaults : cgal_peer::SolidFaults {
    // Fins (triangles back to back on the same corners) or folds (faces
    // turned right back onto their neighbours): closed and crossing nowhere
    // by CGAL's tests, yet no sound surface.
    bool folded = false;

    bool any() const { return open || zero_area || self_intersecting || folded; }
};

GlyphFaults faults_of(const VorlObject *glyph, bool find_intersections)
{
    auto *object = const_cast<VorlObject *>(glyph);
    GlyphFaults faults;
    static_cast<cgal_peer::SolidFaults &>(faults) =
        cgal_peer::solid_faults_of(object, find_intersections);
    int empty_surfaces = 0;
    const cgal_peer::FoldFaults folds =
        cgal_peer::fold_faults(drawn_triangles_of(object, &empty_surfaces));
    faults.folded = folds.fins > 0 || folds.folds > 0;
    return faults;
}

// The characters of the glyphs that have each fault.
struct FaceFaults {
    std::string open, zero_area, self_intersecting, folded;

    void add(char c, const GlyphFaults &glyph)
    {
        if (glyph.open)
            open += c;
        if (glyph.zero_area)
            zero_area += c;
        if (glyph.self_intersecting)
            self_intersecting += c;
        if (glyph.folded)
            folded += c;
    }
};

// No glyph of a face open, flat, crossing itself or folded.
void expect_sound(const FaceFaults &faults)
{
    EXPECT_EQ(faults.open, "") << "not closed";
    EXPECT_EQ(faults.zero_area, "") << "zero-area surfaces";
    EXPECT_EQ(faults.self_intersecting, "") << "self-intersecting";
    EXPECT_EQ(faults.folded, "") << "fins or folds";
}

// The dialog's settings as ttfont_create_text reads them: 12 points (64
// pixels a point), depth 1, bevel 10 % of the depth at 45°, curve detail 4.
constexpr int kPointSize = 12;
constexpr float kDepth = 1;
constexpr float kBevelDepth = float(kDepth * 10 / 100.0);
const float kBevelAngle = float(45 * M_PI / 180.0);
constexpr float kStep = float(1 / 4.0);

class GlyphSolidPeer : public ::testing::TestWithParam<const char *>
{
};

// Every printable character, built once: the faces hold curves, counters,
// joins at sharp angles (n, m, a), serifs, and bold stems close together.
// Extruded glyphs share the caps and their zero-area triangles; only the
// bevel can make a glyph cross itself, so only it pays for that search.
TEST_P(GlyphSolidPeer, PrintableGlyphsAreClosedSimpleSolids)
{
    fixture::reset_scene();
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + GetParam();
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Char_Size(face, 0, kPointSize * 64, 4608, 4608), 0);
    FaceFaults extruded, bevelled;
    for (char c = ' '; c <= '~'; ++c) {
        auto load = [&]() {
            FT_Glyph glyph = nullptr;
            EXPECT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_HINTING), 0);
            EXPECT_EQ(FT_Get_Glyph(face->glyph, &glyph), 0);
            return glyph;
        };
        extruded.add(c, faults_of(FTExtrdGlyph(load(), kStep, kDepth).Object(), false));
        bevelled.add(c, faults_of(FTBevelGlyph(load(), kStep, kDepth, kBevelDepth, kBevelAngle)
                                      .Object(),
                                  true));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_EQ(extruded.open, "") << "extruded, not closed";
    EXPECT_EQ(extruded.zero_area, "") << "extruded, zero-area surfaces";
    EXPECT_EQ(bevelled.open, "") << "bevelled, not closed";
    EXPECT_EQ(bevelled.zero_area, "") << "bevelled, zero-area surfaces";
    EXPECT_EQ(bevelled.self_intersecting, "") << "bevelled, self-intersecting";
    EXPECT_EQ(bevelled.folded, "") << "bevelled, fins or folds";
}

// DejaVu Sans Bold at the dialog's size; face is null when it cannot be
// read.
struct BoldFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    BoldFace()
    {
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0,
                        &face) != 0)
            face = nullptr;
        if (face && FT_Set_Char_Size(face, 0, kPointSize * 64, 4608, 4608) != 0) {
            FT_Done_Face(face);
            face = nullptr;
        }
    }
    ~BoldFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// Bevels far beyond the dialog's: wider than the bold stems' gaps, and
// deeper than half the extrusion, where front and back bevels meet. The
// outlines also traced the other way round with the reverse-fill flag, as
// PostScript outlines are: there the bevel cuts into the letter.
TEST(GlyphBevelLimit, ExtremeBevelsStayClosedSimpleSolids)
{
    fixture::reset_scene();
    const BoldFace bold;
    FT_Face face = bold.face;
    ASSERT_NE(face, nullptr);
    struct Row {
        const char *name;
        float depth, bevel_depth, degrees;
    } rows[] = {
        {"bevel as deep as the extrusion, 45°", 1, 1, 45},
        {"bevel twice half the depth, 30°", 0.5f, 0.5f, 30},
        {"wide and shallow, 80°", 2, 1.5f, 80},
    };
    for (const Row &row : rows)
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (reverse ? ", reverse fill" : ""));
            FaceFaults bevelled;
            for (char c : std::string("nm8e@&Wi")) {
                EXPECT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_HINTING), 0);
                FT_Glyph glyph = nullptr;
                EXPECT_EQ(FT_Get_Glyph(face->glyph, &glyph), 0);
                // Turns every contour round and toggles the flag.
                if (reverse)
                    FT_Outline_Reverse(&reinterpret_cast<FT_OutlineGlyph>(glyph)->outline);
                FTBevelGlyph solid(glyph, kStep, row.depth, row.bevel_depth,
                                   float(row.degrees * M_PI / 180));
                bevelled.add(c, faults_of(solid.Object(), true));
            }
            expect_sound(bevelled);
        }
}

// Every sign of bevel depth and angle the text dialog and the word accept,
// as ttfont_create_text turns them into the glyph's (depth 2, the bevel a
// percentage of it, the angle in degrees): the bevel stays between the
// front face at z = 0 and the back face, and the solid closed and simple.
TEST(GlyphBevelLimit, EverySignOfBevelStaysBehindTheFaces)
{
    fixture::reset_scene();
    const BoldFace bold;
    FT_Face face = bold.face;
    ASSERT_NE(face, nullptr);
    constexpr float kTextDepth = 2;
    const struct Row {
        float percent, degrees;
    } rows[] = {
        {-20, 45}, {20, -135}, {20, 135}, {-20, -135}, {-300, 45},  {-20, -45}, {20, 180},
        {-20, 90}, {20, -90},  {20, 90},  {20, -89},   {300, -100}, {20, 45},   {-5, 400},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.percent) + " %, " + std::to_string(row.degrees) + "°");
        FaceFaults bevelled;
        float nearest = -FLT_MAX, farthest = FLT_MAX;
        for (char c : std::string("I8e&")) {
            EXPECT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_HINTING), 0);
            FT_Glyph glyph = nullptr;
            EXPECT_EQ(FT_Get_Glyph(face->glyph, &glyph), 0);
            FTBevelGlyph solid(glyph, kStep, kTextDepth, kTextDepth * row.percent / 100,
                               float(row.degrees * M_PI / 180));
            bevelled.add(c, faults_of(solid.Object(), true));
            for (listitem *link = solid.Object()->vertexlist; link; link = link->next) {
                const float z = static_cast<Vertex *>(link->data)->position.z;
                nearest = std::max(nearest, z);
                farthest = std::min(farthest, z);
            }
        }
        EXPECT_EQ(nearest, 0) << "in front of the front face";
        EXPECT_EQ(farthest, -kTextDepth) << "behind the back face";
        // A bevel cut into the letter within a hair of square lies as
        // asked all but in the face's plane, under the face: folded there
        // by its angle, not by a fault.
        if (std::fabs(std::fabs(std::remainder(row.degrees, 180.0f)) - 90) < 2)
            bevelled.folded.clear();
        expect_sound(bevelled);
    }
}

// The letters with the tightest curves and the most of them, set in a line
// as ttfont_create_text sets them at the dialog's 12 points: every copy but
// the first is moved to its pen position, which rounds its floats.
constexpr char kCurvedLetters[] = "gS@&8e";

// The children of a text the font laid out, the caller's to delete.
VorlObject *laid_out(FTFont &font, float step)
{
    EXPECT_EQ(font.Error(), 0);
    EXPECT_TRUE(font.FaceSize(kPointSize, 4608));
    font.Depth(kDepth);
    font.setBezierStepSize(step);
    font.CharMap(FT_ENCODING_UNICODE);
    font.Render(kCurvedLetters);
    return font.VorlExtract();
}

// Curve detail from coarse to the finest the command takes: a fine detail
// cut gentle curves into points in a line but for the last bits of their
// floats, whose cap slivers turned over once the copy was moved (an "&" of
// DejaVu Serif at 96 crossed itself 14 times).
TEST_P(GlyphSolidPeer, TextAtEveryCurveDetailIsClosedAndSimple)
{
    fixture::reset_scene();
    const std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + GetParam();
    for (int detail : {4, 8, 12, 16, 24, 32, 48, 64, 80, 96, 100}) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        const float step = float(1.0 / detail);
        FTGLPolygonFont flat_font(path.c_str());
        FTGLExtrdFont solid_font(path.c_str());
        VorlObject *flat = laid_out(flat_font, step);
        VorlObject *solid = laid_out(solid_font, step);
        ASSERT_TRUE(flat && solid);
        std::string flat_crossing, solid_faults;
        for (listitem *f = flat->childrenlist, *s = solid->childrenlist; f && s;
             f = f->next, s = s->next) {
            auto *flat_glyph = static_cast<VorlObject *>(f->data);
            int empty_surfaces = 0;
            if (cgal_peer::mesh_faults(drawn_triangles_of(flat_glyph, &empty_surfaces), true)
                    .intersecting_pairs > 0)
                flat_crossing += flat_glyph->name;
            auto *solid_glyph = static_cast<VorlObject *>(s->data);
            if (faults_of(solid_glyph, true).any())
                solid_faults += solid_glyph->name;
        }
        EXPECT_EQ(flat->numchildren, 6);
        EXPECT_EQ(solid->numchildren, 6);
        EXPECT_EQ(flat_crossing, "") << "flat letters crossing themselves";
        EXPECT_EQ(solid_faults, "")
            << "extruded letters open, flat, crossing themselves or folded";
        object_delete(flat);
        object_delete(solid);
    }
}

// Samples of the line check: eighty take two seconds, but many times that
// under the sanitizers, where it takes the first ten.
#ifndef GLYPH_LINE_SAMPLES
#define GLYPH_LINE_SAMPLES 80
#endif

// The faces of fonts-dejavu-core, which every machine that builds the
// program has.
const char *const kCoreFaces[] = {
    "DejaVuSans.ttf",      "DejaVuSans-Bold.ttf",     "DejaVuSerif.ttf",
    "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf",     "DejaVuSansMono-Bold.ttf",
};

// The text ttfont_create_text makes of its words, with the lines it prints
// swallowed; null with the refusal's words in problem.
VorlObject *command_text(const std::vector<std::string> &words, std::string &problem)
{
    std::vector<char *> argv = {const_cast<char *>("ttfont_create_text")};
    for (const std::string &word : words)
        argv.push_back(const_cast<char *>(word.c_str()));
    FTTextRequest request;
    testing::internal::CaptureStdout();
    const bool read = ReadTextRequest(int(argv.size()), argv.data(), request);
    testing::internal::GetCapturedStdout();
    if (!read) {
        problem = "words refused";
        return nullptr;
    }
    return BuildText(request, problem);
}

// The only child of a text, or its last.
VorlObject *last_letter(VorlObject *line)
{
    listitem *last = line->childrenlist;
    while (last && last->next)
        last = last->next;
    return last ? static_cast<VorlObject *>(last->data) : nullptr;
}

// "" when placed is alone moved, to the bit: the same vertices in the same
// order, each by the same offset (differences of floats are exact in
// double); otherwise the first vertex that is not.
std::string moved_copy_fault(const VorlObject *alone, const VorlObject *placed)
{
    if (alone->numvert != placed->numvert)
        return std::to_string(placed->numvert) + " vertices, " + std::to_string(alone->numvert) +
               " alone";
    double dx = 0, dy = 0, dz = 0;
    int i = 0;
    for (const listitem *a = alone->vertexlist, *p = placed->vertexlist; a && p;
         a = a->next, p = p->next, ++i) {
        const point3_t &from = static_cast<const Vertex *>(a->data)->position;
        const point3_t &to = static_cast<const Vertex *>(p->data)->position;
        if (i == 0)
            dx = double(to.x) - from.x, dy = double(to.y) - from.y, dz = double(to.z) - from.z;
        else if (double(to.x) - from.x != dx || double(to.y) - from.y != dy ||
                 double(to.z) - from.z != dz)
            return "vertex " + std::to_string(i) + " moved otherwise than the first";
    }
    return "";
}

// Sampled letters of the core faces at sampled sizes (from a hundred
// thousandth of a point to the largest FreeType takes) and curve details
// (the coarsest and the finest too), flat, extruded and bevelled, placed
// after a sampled number of others on the line (up to a line of 1500 ems),
// as the command makes them: each is the letter made alone, moved, and is
// closed (solids) and crosses itself nowhere. Fillers include a character
// the faces lack. A letter far along a line was a copy moved by floats that
// rounded its cap slivers over, later a coarser shape, open or swollen; at
// 900 points letters went missing; at detail 1 thin strokes crossed their
// own counters; below a hundredth of a point the letters vanished or were
// open.
TEST(GlyphSolidLine, SampledLettersAreSoundAnywhereOnTheLine)
{
    fixture::reset_scene();
    const char *const letters[] = {"A", "b", "g", "S", "&", "@", "0", "O", "m",  "8", "e",
                                   "%", "Q", "\u00df", "\u03a9", "\u20ac", "\u0436", "\u044e", "\u00a7", "{", "R", "W"};
    const char *const sizes[] = {"0.00001", "0.001", "0.01", "0.5", "1",    "3",   "12",
                                 "12.5",    "72",    "300",  "511", "1000", "1020"};
    const char *const details[] = {"1", "2", "3", "4", "7", "24", "100"};
    const int leads[] = {0, 1, 10, 69, 300, 800, 1500};
    // Few surfaces each: the long lines stay small. U+A000 is a Yi letter.
    const char *const fillers[] = {"W", "-", "M", "\ua000"};
    const char *const kinds[] = {"solid", "extrude", "bevel"};
    // Bevel depth (% of the extrusion) and angle.
    const char *const bevels[][2] = {{"10", "45"}, {"50", "30"}, {"100", "80"}};
    // Depths as parts of the size: a bevel many times wider than its letter
    // is another matter.
    const double depths[] = {0.02, 0.1, 0.5};
    std::mt19937 random(20261217);
    auto pick = [&random](const auto &table) {
        return table[std::uniform_int_distribution<size_t>(0, std::size(table) - 1)(random)];
    };
    for (int sample = 0; sample < GLYPH_LINE_SAMPLES; ++sample) {
        const std::string face = std::string("/usr/share/fonts/truetype/dejavu/") +
                                 pick(kCoreFaces);
        const std::string letter = pick(letters), size = pick(sizes), detail = pick(details);
        const std::string kind = pick(kinds);
        char depth_word[32];
        std::snprintf(depth_word, sizeof depth_word, "%g", std::stod(size) * pick(depths));
        const std::string depth = depth_word;
        const auto &bevel = pick(bevels);
        const int lead = pick(leads);
        std::string text;
        const char *filler = pick(fillers);
        for (int i = 0; i < lead; ++i)
            text += filler;
        text += letter;
        const std::vector<std::string> words = {face, text, kind, size, depth, bevel[0], bevel[1],
                                                detail};
        SCOPED_TRACE(face + " \"" + letter + "\" after " + std::to_string(lead) + " \"" +
                     filler + "\", " + kind + " " + size + " " + depth + " " + bevel[0] + " " +
                     bevel[1] + " " + detail);
        std::string problem;
        VorlObject *line = command_text(words, problem);
        ASSERT_NE(line, nullptr) << problem;
        ASSERT_EQ(line->numchildren, lead + 1) << "letters missing";
        VorlObject *alone_line = command_text(
            {face, letter, kind, size, depth, bevel[0], bevel[1], detail}, problem);
        ASSERT_NE(alone_line, nullptr) << problem;
        VorlObject *placed = last_letter(line);
        EXPECT_GT(placed->numsurface, 0) << "an empty letter";
        EXPECT_EQ(moved_copy_fault(last_letter(alone_line), placed), "")
            << "not the letter alone, moved";
        if (kind != "solid") {
            const GlyphFaults faults = faults_of(placed, true);
            EXPECT_FALSE(faults.open) << "not closed";
            EXPECT_FALSE(faults.zero_area) << "zero-area surfaces";
            EXPECT_FALSE(faults.self_intersecting) << "crossing itself";
            EXPECT_FALSE(faults.folded) << "fins or folds";
        } else {
            int empty_surfaces = 0;
            EXPECT_EQ(cgal_peer::mesh_faults(drawn_triangles_of(placed, &empty_surfaces), true)
                          .intersecting_pairs,
                      0)
                << "crossing itself";
        }
        object_delete(line);
        object_delete(alone_line);
    }
}

// Bevels far wider than the strokes, as the command makes them, in the core
// faces and in Liberation's (whose strokes are thinner): the rings of
// neighbouring points shrink by different shares where the bevel collapses,
// and the solid must still be closed, simple and free of fins and folds.
// First the cases that failed, then sampled ones. An inner corner halved
// alone among its neighbours jutted back towards the outline, and the wall
// on it folded into a fin 7.8 units tall (a LiberationMono "d"); an inner
// corner landing on a point of another contour was taken as joined to it,
// and the sides crossed there (a LiberationSans Bold "8").
TEST(GlyphSolidLine, BevelsWiderThanTheStrokesCollapseSoundly)
{
    fixture::reset_scene();
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const std::string liberation = "/usr/share/fonts/truetype/liberation2/";
    // Face, letter, size, depth, bevel (% of the depth), angle, detail.
    using Words = std::vector<std::string>;
    std::vector<Words> cases = {
        {liberation + "LiberationMono-Regular.ttf", "d", "10", "8.333", "50", "60", "50"},
        {liberation + "LiberationMono-Regular.ttf", "d", "10", "8.333", "50", "60", "100"},
        {liberation + "LiberationSans-Bold.ttf", "8", "10", "20", "300", "80", "24"},
    };
    const std::string faces[] = {
        liberation + "LiberationMono-Regular.ttf", liberation + "LiberationSans-Bold.ttf",
        liberation + "LiberationSerif-Italic.ttf", dejavu + "DejaVuSerif.ttf",
        dejavu + "DejaVuSansMono-Bold.ttf"};
    const char *const letters[] = {"d", "b", "a", "e", "g", "m", "8", "S", "&", "@", "k", "w"};
    const char *const sizes[] = {"1", "10", "72"};
    // Depths as parts of the size, bevels and angles: every pick but the
    // shallowest bevel at 45 degrees sets in wider than half a stem.
    const double depths[] = {0.3, 0.8333, 2};
    const char *const bevels[] = {"50", "100", "300"};
    const char *const angles[] = {"45", "60", "80"};
    const char *const details[] = {"4", "24", "50", "100"};
    std::mt19937 random(20261219);
    auto pick = [&random](const auto &table) {
        return table[std::uniform_int_distribution<size_t>(0, std::size(table) - 1)(random)];
    };
    for (int sample = 0; sample < GLYPH_LINE_SAMPLES; ++sample) {
        const std::string size = pick(sizes);
        char depth[32];
        std::snprintf(depth, sizeof depth, "%g", std::stod(size) * pick(depths));
        cases.push_back({pick(faces), pick(letters), size, depth, pick(bevels), pick(angles),
                         pick(details)});
    }
    for (const Words &words : cases) {
        std::string trace;
        for (const std::string &word : words)
            trace += word + " ";
        SCOPED_TRACE(trace);
        std::string problem;
        VorlObject *line = command_text(
            {words[0], words[1], "bevel", words[2], words[3], words[4], words[5], words[6]},
            problem);
        ASSERT_NE(line, nullptr) << problem;
        const GlyphFaults faults = faults_of(last_letter(line), true);
        EXPECT_FALSE(faults.open) << "not closed";
        EXPECT_FALSE(faults.zero_area) << "zero-area surfaces";
        EXPECT_FALSE(faults.self_intersecting) << "crossing itself";
        EXPECT_FALSE(faults.folded) << "fins or folds";
        object_delete(line);
    }
}

// Texts of letters a font does not have, in every kind, at sampled sizes:
// refused, naming the font and the letters, where a group of empty letters
// was made.
TEST(GlyphSolidLine, TextsTheFontLacksAreRefused)
{
    fixture::reset_scene();
    const std::string tiny = std::string(VORL_FIXTURES_DIR) + "/fonts/tiny.ttf";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Yi and Tamil letters, and Latin ones the tiny font lacks.
    const struct {
        const std::string &face;
        const char *text;
    } lacking[] = {{dejavu, "\ua000\ua001"}, {dejavu, "\u0b95 \u0b99"}, {tiny, "xyz"}, {tiny, "b c"}};
    const char *const kinds[] = {"solid", "outline", "extrude", "bevel"};
    const char *const sizes[] = {"0.001", "1", "12", "511"};
    std::mt19937 random(20261218);
    auto pick = [&random](const auto &table) {
        return table[std::uniform_int_distribution<size_t>(0, std::size(table) - 1)(random)];
    };
    for (int sample = 0; sample < 12; ++sample) {
        const auto &row = pick(lacking);
        const std::string kind = pick(kinds), size = pick(sizes);
        SCOPED_TRACE(row.face + " \"" + row.text + "\" " + kind + " " + size);
        std::string problem;
        VorlObject *text = command_text({row.face, row.text, kind, size, "1", "10", "45", "4"},
                                        problem);
        EXPECT_EQ(text, nullptr);
        if (text)
            object_delete(text);
        std::string letters;
        for (const char *c = row.text; *c; ++c)
            if (*c != ' ')
                letters += *c;
        EXPECT_EQ(problem, "ttfont: \"" + row.face + "\" has no letters for \"" + letters + "\"");
    }
}

INSTANTIATE_TEST_SUITE_P(DejaVu, GlyphSolidPeer,
                         ::testing::Values("DejaVuSans-Bold.ttf", "DejaVuSerif.ttf",
                                           "DejaVuSansMono.ttf"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name;
                             for (const char *c = info.param; *c && *c != '.'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace

