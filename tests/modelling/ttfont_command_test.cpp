// The words of ttfont_create_text: sizes, depths, angles and detail as the
// fonts take them, and the words that are refused.
#include "modelling/ft_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The reader is expected to hand this path back unchanged as fontPath; the first test compares it
// by string.
const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Builds argv the way the command receives it: argv[0] is the command name, and each later entry
// points into a string held in words. The Words object must outlive every use of argv, and words
// must not be changed once built, or those pointers dangle.
struct Words {
    std::vector<std::string> words;
    std::vector<char *> argv;
    explicit Words(std::vector<std::string> w) : words(std::move(w))
    {
        // argv[0] points at a string literal, so the reader must never write through it. Only the
        // entries that follow point into owned, writable strings.
        argv.push_back(const_cast<char *>("ttfont_create_text"));
        for (std::string &word : words)
            argv.push_back(word.data());
    }
    // The count includes the command name, so a full request of font, text and six more words
    // gives 9.
    int argc() { return int(argv.size()); }
};

// type, size, extrude, bevel %, angle, detail
std::vector<std::string> words(const char *type, const char *size, const char *extrude,
                               const char *bevel, const char *angle, const char *detail)
{
    // The font and the text "Hi" come first, so in every case words[2] through words[7] are type,
    // size, extrude, bevel %, angle and detail in that order.
    return {kDejaVu, "Hi", type, size, extrude, bevel, angle, detail};
}

// Worked cases follow. A size of "12.5" sets face 12 with scale 12.5/12, and "0.25" sets face 1
// with scale 0.25. Extrude "-3" gives depth 3. A bevel of 50% of depth 4 gives 2, and -25% of "-2"
// gives -0.5, so the percent is taken of the depth after its sign is dropped. An angle of 45
// degrees gives pi/4, and detail 5 gives step 1/5 = 0.2.
TEST(TtfontWords, ReadAsTheFontsTakeThem)
{
    struct Case {
        std::vector<std::string> words;
        FTTextKind kind;
        unsigned int faceSize;
        double scale, depth, bevelDepth, bevelAngle;
        float step;
    };
    const double pi = M_PI;
    // Type words are matched regardless of case and may be cut to their first letter ("S", "b",
    // "Extrude"). Spaces around a detail (" 5 ") are accepted.
    const Case cases[] = {
        {words("solid", "12", "0", "0", "0", "5"), FTTextKind::Polygon, 12, 1, 0, 0, 0, 0.2f},
        {words("S", "12.5", "1", "0", "0", " 5 "), FTTextKind::Polygon, 12, 12.5 / 12, 1, 0, 0,
         0.2f},
        {words("outline", "0.5", "0", "0", "0", "10"), FTTextKind::Outline, 1, 0.5, 0, 0, 0,
         0.1f},
        {words("Extrude", "12", "-3", "0", "0", "2"), FTTextKind::Extruded, 12, 1, 3, 0, 0,
         0.5f},
        {words("bevel", "1", "4", "50", "45", "4"), FTTextKind::Bevelled, 1, 1, 4, 2, pi / 4,
         0.25f},
        {words("b", "2.25", "-2", "-25", "-90", "100"), FTTextKind::Bevelled, 2, 1.125, 2, -0.5,
         -pi / 2, 0.01f},
        // Flat letters need no depth: 0 is taken.
        {words("S", "3", "0", "0", "0", "5"), FTTextKind::Polygon, 3, 1, 0, 0, 0, 0.2f},
        // Below one point: one point, scaled.
        {words("S", "0.25", "0", "0", "0", "5"), FTTextKind::Polygon, 1, 0.25, 0, 0, 0, 0.2f},
    };
    for (const Case &c : cases) {
        Words w(c.words);
        SCOPED_TRACE(c.words[2] + " " + c.words[3] + " " + c.words[4] + " " + c.words[5] + " " +
                     c.words[6] + " " + c.words[7]);
        FTTextRequest request;
        // A successful read still prints one "creating text" line, and the test pins that line
        // exactly.
        testing::internal::CaptureStdout();
        const bool read = ReadTextRequest(w.argc(), w.argv.data(), request);
        const std::string printed = testing::internal::GetCapturedStdout();
        // This stops the case here so the field checks never run on a request that was not read,
        // and it shows what the reader printed.
        ASSERT_TRUE(read) << printed;
        EXPECT_EQ(printed, "ttfont: creating text \"Hi\"\n");
        EXPECT_STREQ(request.fontPath, kDejaVu);
        EXPECT_STREQ(request.text, "Hi");
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.faceSize, c.faceSize);
        EXPECT_DOUBLE_EQ(request.scale, c.scale);
        EXPECT_DOUBLE_EQ(request.depth, c.depth);
        EXPECT_DOUBLE_EQ(request.bevelDepth, c.bevelDepth);
        EXPECT_DOUBLE_EQ(request.bevelAngle, c.bevelAngle);
        EXPECT_FLOAT_EQ(request.bezierStep, c.step);
    }
}

// Finer than a hundred pieces a curve, a glyph looks no different and only
// costs surfaces: the detail is taken as 100. Coarser than two, a curve is
// its chord and thin strokes cross their counters: the detail is taken as
// 2. The user is told either way.
TEST(TtfontWords, DetailBeyondWhatAGlyphShowsIsCapped)
{
    // Detail above 100 gives a step of 1/100, and detail below 2 gives 1/2. The cases include
    // values far outside the range, 1e30 and 1e-30, on both sides.
    const struct {
        const char *detail;
        float step;
        std::string note;
    } cases[] = {
        {"101", 0.01f, "is finer than a glyph can show, 100 used"},
        {"1000", 0.01f, "is finer than a glyph can show, 100 used"},
        {"1e30", 0.01f, "is finer than a glyph can show, 100 used"},
        {"1", 0.5f, "is too coarse for letters that do not cross themselves, 2 used"},
        {"1.99", 0.5f, "is too coarse for letters that do not cross themselves, 2 used"},
        {"1e-30", 0.5f, "is too coarse for letters that do not cross themselves, 2 used"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.detail);
        Words w(words("E", "12", "1", "0", "0", c.detail));
        FTTextRequest request;
        testing::internal::CaptureStdout();
        // Capping is not a refusal: the read still succeeds.
        EXPECT_TRUE(ReadTextRequest(w.argc(), w.argv.data(), request));
        // The same note is printed after the creating line and kept in request.note.
        const std::string note = "ttfont: the font detail \"" + std::string(c.detail) + "\" " + c.note;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ttfont: creating text \"Hi\"\n" + note + "\n");
        EXPECT_EQ(request.note, note);
        EXPECT_FLOAT_EQ(request.bezierStep, c.step);
    }
}

// Each refusal returns false and prints exactly the listed output. The empty-text refusal comes
// before the creating line, and every other refusal comes after it.
TEST(TtfontWords, RefusedWithALine)
{
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    const std::string creating = "ttfont: creating text \"Hi\"\n";
    // Where two words are bad, the earlier one is reported: extrude before bevel, and bevel before
    // angle. "1e300" and a 1e30 bevel both parse to finite doubles yet are refused as not finite.
    const Case cases[] = {
        {{kDejaVu, "", "solid", "12", "0", "0", "0", "0"}, "ttfont: no text supplied\n"},
        {words("x3", "12", "0", "0", "0", "0"),
         creating + "ttfont: unknown font object type \"x3\"\n"},
        {words("", "12", "0", "0", "0", "0"), creating + "ttfont: unknown font object type \"\"\n"},
        {words("S", "nan", "0", "0", "0", "0"),
         creating + "ttfont: the point size \"nan\" is not a finite number\n"},
        {words("S", "-inf", "0", "0", "0", "0"),
         creating + "ttfont: the point size \"-inf\" is not a finite number\n"},
        {words("S", "1e30", "0", "0", "0", "0"),
         creating + "ttfont: the point size \"1e30\" is too large\n"},
        // Letters on a grid of subnormal floats, or none: open, or empty.
        {words("S", "1e-31", "0", "0", "0", "0"),
         creating + "ttfont: the point size \"1e-31\" is too small\n"},
        {words("S", "1e-320", "0", "0", "0", "0"),
         creating + "ttfont: the point size \"1e-320\" is not a positive number\n"},
        {words("E", "12", "inf", "0", "0", "0"),
         creating + "ttfont: the extrude depth \"inf\" is not a finite number\n"},
        {words("B", "12", "1", "nan", "0", "0"),
         creating + "ttfont: the bevel depth \"nan\" is not a finite number\n"},
        {words("B", "12", "1e300", "1", "0", "0"),
         creating + "ttfont: the extrude depth \"1e300\" is not a finite number\n"},
        {words("B", "12", "1e30", "1e30", "0", "0"),
         creating + "ttfont: the bevel depth \"1e30\" is not a finite number\n"},
        {words("B", "12", "1", "1", "nan", "0"),
         creating + "ttfont: the bevel angle \"nan\" is not a finite number\n"},
        {words("S", "12", "0", "0", "0", "inf"),
         creating + "ttfont: the font detail \"inf\" is not a finite number\n"},
        // These made 1-point text, or curves of five pieces, without a word.
        {words("S", "0", "0", "0", "0", "4"),
         creating + "ttfont: the point size \"0\" is not a positive number\n"},
        {words("S", "-12", "0", "0", "0", "4"),
         creating + "ttfont: the point size \"-12\" is not a positive number\n"},
        {words("S", "abc", "0", "0", "0", "4"),
         creating + "ttfont: the point size \"abc\" is not a positive number\n"},
        {words("S", "12abc", "0", "0", "0", "4"),
         creating + "ttfont: the point size \"12abc\" is not a positive number\n"},
        {words("S", "12", "0", "0", "0", "0"),
         creating + "ttfont: the font detail \"0\" is not a positive number\n"},
        {words("S", "12", "0", "0", "0", "-3"),
         creating + "ttfont: the font detail \"-3\" is not a positive number\n"},
        {words("S", "12", "0", "0", "0", ""),
         creating + "ttfont: the font detail \"\" is not a positive number\n"},
        // These made flat letters, or a depth or bevel read in part.
        {words("E", "12", "abc", "0", "0", "4"),
         creating + "ttfont: the extrude depth \"abc\" is not a number\n"},
        {words("E", "12", "1,5", "0", "0", "4"),
         creating + "ttfont: the extrude depth \"1,5\" is not a number\n"},
        {words("B", "12", "2abc", "10", "45", "4"),
         creating + "ttfont: the extrude depth \"2abc\" is not a number\n"},
        {words("E", "12", "0", "0", "0", "4"),
         creating + "ttfont: the extrude depth \"0\" is not a depth\n"},
        {words("B", "12", "-0", "10", "45", "4"),
         creating + "ttfont: the extrude depth \"-0\" is not a depth\n"},
        {words("B", "12", "1", "10%", "45", "4"),
         creating + "ttfont: the bevel depth \"10%\" is not a number\n"},
        {words("B", "12", "1", "10", "0x2d", "4"),
         creating + "ttfont: the bevel angle \"0x2d\" is not a number\n"},
    };
    // The request is fresh for each case, so no field read in one case can carry into the next.
    for (const Case &c : cases) {
        Words w(c.words);
        SCOPED_TRACE(c.message);
        FTTextRequest request;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ReadTextRequest(w.argc(), w.argv.data(), request));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    }
}

// With 0, 2 or 7 words (argc 1, 3 or 8) the request is short; a full request needs 8 words.
TEST(TtfontWords, TooFewWordsGiveTheUsage)
{
    for (size_t count : {0, 2, 7}) {
        // Every word is "1", so any refusal comes from the word count and not from a bad value.
        Words w(std::vector<std::string>(count, "1"));
        FTTextRequest request;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ReadTextRequest(w.argc(), w.argv.data(), request));
        // rfind at position 0 returns 0 only if the output begins with the usage line. The rest of
        // the usage text is left unpinned.
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("ttfont: usage: ttfont_create_text", 0),
                  0u);
    }
}

} // namespace
