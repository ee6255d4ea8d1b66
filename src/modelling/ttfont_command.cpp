// ttfont_command.cpp: the ttfont_create_text command, 3D text set in a
// TrueType font.
#include "modelling/ft_font.h"

#include "model/notify.h"
#include "model/object_class.h"
#include "model/typed_numbers.h"
#include "modelling/ft_glyph.h"
#include "modelling/text3d.h"
#include "modelling/utf8_text.h"
#include "shell/command_result.h"
#include "shell/dispatcher.h"
#include "shell/selection.h"

#include <algorithm>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kTextWords = 8;
// Larger sizes overflow FreeType's 26.6 character size.
constexpr double kLargestPointSize = 16384.0;
// Smaller sizes put the letters' grid (a 4096th to an 8192nd of the em)
// among float's subnormal numbers, where points lose their bits and the
// letters their shape; a margin of ten thousand above that.
constexpr double kSmallestPointSize = 1e-30;
// Finer than this, a glyph looks the same and only costs surfaces.
constexpr double kLargestDetail = kFTMostCurvePieces;
// Coarser than this, a curve is its chord alone: the chords of a thin
// stroke's two sides cross (an "O" whose hole cuts through its rim), and
// the solid is neither closed nor simple. Two pieces a curve keep them apart.
constexpr double kLeastSoundDetail = 2.0;

const char *const kWordNames[kTextWords] = {
    "font path", "text", "object type", "point size",
    "extrude depth", "bevel depth", "bevel angle", "font detail",
};

bool read_kind(const char *word, FTTextKind &kind)
{
    switch (std::toupper((unsigned char)word[0])) {
    case 'B': kind = FTTextKind::Bevelled; return true;
    case 'E': kind = FTTextKind::Extruded; return true;
    case 'O': kind = FTTextKind::Outline; return true;
    case 'S': kind = FTTextKind::Polygon; return true;
    default: return false;
    }
}

// The glyphs are built in floats: a number beyond their range would be an
// infinity there.
bool finite_as_float(double value)
{
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

// Below one point the face is set at one point; a whole size is never
// scaled.
void size_and_scale(double size, FTTextRequest &request)
{
    const double whole = std::floor(size);
    request.faceSize = whole < 1.0 ? 1 : unsigned(whole);
    if (size == whole)
        request.scale = 1.0;
    else
        request.scale = whole < 1.0 ? size : size / whole;
}

// Tells the user why nothing is made, in a box (printed when headless), and
// answers it, so that the dialog knows to stay open. Results: false, for the
// caller to return.
template <typename... Words>
bool refuse(const char *format, Words... words)
{
    message_dialog(format, words...);
    const int length = snprintf(nullptr, 0, format, words...);
    std::string text(length > 0 ? (size_t)length : 0, '\0');
    snprintf(&text[0], text.size() + 1, format, words...);
    command_result_set(text.c_str());
    return false;
}

} // namespace

bool ReadTextRequest(int argc, char **argv, FTTextRequest &request)
{
    if (argc < kTextWords + 1) {
        const command_t *row = find_command("ttfont_create_text");
        printf("ttfont: usage: ttfont_create_text %s\n", row && row->usage ? row->usage : "");
        return false;
    }
    request.fontPath = argv[1];
    request.text = argv[2];
    if (!request.text[0])
        return refuse("ttfont: no text supplied");
    printf("ttfont: creating text \"%s\"\n", request.text);

    if (!read_kind(argv[3], request.kind))
        return refuse("ttfont: unknown font object type \"%s\"", argv[3]);

    // The numbers are read as every real word of a command is: the whole
    // word or nothing ("1,5", "2abc" and "abc" would make other letters
    // than the ones asked for).
    double numbers[kTextWords];
    for (int i = 3; i < kTextWords; i++) {
        // Kept in double: the size's scale is worked out in double.
        switch (typed_float_number(argv[i + 1], nullptr, Blanks::Around)) {
        case TypedFloat::Number:
            typed_real_number(argv[i + 1], &numbers[i], Blanks::Around);
            break;
        case TypedFloat::NotFinite:
            return refuse("ttfont: the %s \"%s\" is not a finite number", kWordNames[i],
                          argv[i + 1]);
        case TypedFloat::NotNumber:
            // The size and the detail must be above 0 as well.
            return refuse(i == 3 || i == 7 ? "ttfont: the %s \"%s\" is not a positive number"
                                           : "ttfont: the %s \"%s\" is not a number",
                          kWordNames[i], argv[i + 1]);
        }
    }
    const double size = numbers[3], detail = numbers[7];
    if (size <= 0)
        return refuse("ttfont: the %s \"%s\" is not a positive number", kWordNames[3], argv[4]);
    if (size > kLargestPointSize)
        return refuse("ttfont: the %s \"%s\" is too large", kWordNames[3], argv[4]);
    if (size < kSmallestPointSize)
        return refuse("ttfont: the %s \"%s\" is too small", kWordNames[3], argv[4]);
    size_and_scale(size, request);

    request.depth = std::fabs(numbers[4]);
    // Letters of no depth are the flat kind, which the user did not ask for.
    if (request.depth == 0 &&
        (request.kind == FTTextKind::Extruded || request.kind == FTTextKind::Bevelled))
        return refuse("ttfont: the %s \"%s\" is not a depth", kWordNames[4], argv[5]);
    request.bevelDepth = request.depth * numbers[5] / 100.0;
    request.bevelAngle = numbers[6] * M_PI / 180.0;
    if (!finite_as_float(request.bevelDepth))
        return refuse("ttfont: the %s \"%s\" is not a finite number", kWordNames[5], argv[6]);
    if (detail <= 0)
        return refuse("ttfont: the %s \"%s\" is not a positive number", kWordNames[7], argv[8]);
    char note[256] = "";
    double used_detail = detail;
    if (detail > kLargestDetail) {
        // Capped before anything is built: a detail of a thousand made
        // "Ab" of 48,048 surfaces in seconds, and no finer to the eye.
        snprintf(note, sizeof note, "ttfont: the %s \"%.40s\" is finer than a glyph can show, %g used",
                 kWordNames[7], argv[8], kLargestDetail);
        used_detail = kLargestDetail;
    } else if (detail < kLeastSoundDetail) {
        snprintf(note, sizeof note,
                 "ttfont: the %s \"%.40s\" is too coarse for letters that do not cross "
                 "themselves, %g used",
                 kWordNames[7], argv[8], kLeastSoundDetail);
        used_detail = kLeastSoundDetail;
    }
    if (note[0])
        printf("%s\n", note);
    request.note = note;
    request.bezierStep = float(1.0 / used_detail);
    return true;
}

namespace {

// Resolution at which one point is 64 pixels: the glyph builders' scale
// then makes one point one model unit.
constexpr unsigned int kTextResolution = 4608;

std::unique_ptr<FTFont> make_font(const FTTextRequest &request)
{
    std::unique_ptr<FTFont> font;
    switch (request.kind) {
    case FTTextKind::Bevelled: {
        auto bevel = std::make_unique<FTGLBevelFont>(request.fontPath);
        bevel->BevelDepth(float(request.bevelDepth));
        bevel->BevelAngle(float(request.bevelAngle));
        font = std::move(bevel);
        break;
    }
    case FTTextKind::Extruded: font = std::make_unique<FTGLExtrdFont>(request.fontPath); break;
    case FTTextKind::Outline: font = std::make_unique<FTGLOutlineFont>(request.fontPath); break;
    case FTTextKind::Polygon: font = std::make_unique<FTGLPolygonFont>(request.fontPath); break;
    }
    font->Depth(float(request.depth));
    return font;
}

// Whether the file at path begins as a font file does: the tags of
// TrueType, OpenType, font collections, WOFF, PostScript Type 1 and BDF, and
// the compressed or plain X bitmap fonts FreeType reads.
bool starts_as_font(const char *path)
{
    static const struct {
        const char *bytes;
        size_t size;
    } kFontStarts[] = {
        {"\x00\x01\x00\x00", 4}, {"true", 4}, {"typ1", 4}, {"OTTO", 4}, {"ttcf", 4},
        {"wOFF", 4}, {"wOF2", 4}, {"\x80\x01", 2}, {"%!PS-AdobeFont", 14}, {"%!FontType1", 11},
        {"STARTFONT", 9}, {"\x01" "fcp", 4}, {"\x1f\x8b", 2},
    };
    char head[16] = {};
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return false;
    const size_t read = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    for (const auto &start : kFontStarts)
        if (read >= start.size && std::memcmp(head, start.bytes, start.size) == 0)
            return true;
    return false;
}

// What keeps FreeType from opening the font file at path, which gave error.
std::string font_file_problem(const char *path, FT_Error error)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return std::string("cannot be opened: ") + std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return "is a folder, not a font file";
    if (FILE *file = std::fopen(path, "rb"))
        std::fclose(file);
    else
        return std::string("cannot be opened: ") + std::strerror(errno);
    switch (error) {
    case FT_Err_Unknown_File_Format:
        // FreeType reads a cut-short font as no format it knows.
        return starts_as_font(path) ? "is a damaged font file" : "is not a font file";
    case FT_Err_Invalid_File_Format: return "is a damaged font file";
    case FT_Err_Out_Of_Memory: return "is too large to read";
    default: break;
    }
    char words[64];
    snprintf(words, sizeof words, "cannot be read as a font (FreeType error %d)", int(error));
    return words;
}

bool has_surfaces(const VorlObject *group)
{
    for (const listitem *link = group->childrenlist; link; link = link->next)
        if (static_cast<const VorlObject *>(link->data)->numsurface > 0)
            return true;
    return false;
}

// Whether text has characters other than blanks and the face has a glyph
// for none of them; missing receives those characters.
bool no_letter_found(FTFace &face, const char *text, std::string &missing)
{
    bool found = false;
    for (char32_t character : utf8_characters(text)) {
        if (character < 128 && std::isspace(int(character)))
            continue;
        if (face.CharIndex(character) != 0)
            found = true;
        else
            utf8_append(missing, character);
    }
    return !found && !missing.empty();
}

} // namespace

VorlObject *BuildText(const FTTextRequest &request, std::string &problem)
{
    std::unique_ptr<FTFont> font = make_font(request);
    char words[512];
    if (font->Error()) {
        snprintf(words, sizeof words, "ttfont: font initialization error: \"%s\" %s",
                 request.fontPath, font_file_problem(request.fontPath, font->Error()).c_str());
        problem = words;
        return nullptr;
    }
    FT_Face *face = font->Face().Face();
    if (face && !FT_IS_SCALABLE(*face)) {
        // No size but its own would do: say what is wrong with the font.
        snprintf(words, sizeof words,
                 "ttfont: \"%s\" is a bitmap font: its letters have no outlines to make "
                 "3D text of",
                 request.fontPath);
        problem = words;
        return nullptr;
    }
    if (!font->FaceSize(request.faceSize, kTextResolution)) {
        snprintf(words, sizeof words,
                 "ttfont: failed to set font size to %d, try another point size",
                 int(request.faceSize));
        problem = words;
        return nullptr;
    }
    font->setBezierStepSize(request.bezierStep);
    font->Scale(request.scale);
    // Without a Unicode map the face's first map stays in use.
    font->CharMap(FT_ENCODING_UNICODE);
    font->Render(request.text);
    if (font->LineTooLong()) {
        // Past this, the floats of far letters would round them out of shape.
        snprintf(words, sizeof words,
                 "ttfont: the text is too long for one line: at this size its letters may "
                 "reach %g units from the start, and these would reach %g",
                 font->LineReach() * kGlyphScale, font->LineFarthest() * kGlyphScale);
        problem = words;
        return nullptr;
    }
    VorlObject *text = font->VorlExtract();
    // None of its letters in the font: each would be the font's missing
    // glyph, empty in most fonts.
    std::string missing;
    const bool none_found = no_letter_found(font->Face(), request.text, missing);
    if (text && (none_found || !has_surfaces(text))) {
        object_delete(text);
        if (none_found)
            snprintf(words, sizeof words, "ttfont: \"%s\" has no letters for \"%.200s\"",
                     request.fontPath, missing.c_str());
        else
            snprintf(words, sizeof words,
                     "ttfont: the text \"%.200s\" has no letter with a shape", request.text);
        problem = words;
        return nullptr;
    }
    return text;
}

int ttfont_create_text(int argc, char **argv)
{
    FTTextRequest request;
    if (!ReadTextRequest(argc, argv, request))
        return 0;
    std::string problem;
    VorlObject *text = BuildText(request, problem);
    if (!problem.empty())
        return refuse("%s", problem.c_str());
    if (!text)
        return 0;
    if (!add_undoable_world_add_object("create 3D/2D text", text)) {
        object_delete(text);
        return 0;
    }
    vorl_select_object(text);
    redraw_and_show_status();
    // Last, so that the status of the new selection does not hide it; the
    // step cleared the selection first, and the status line would still
    // say "nothing selected" beside the new text.
    if (!request.note.empty())
        display_message("%s", request.note.c_str());
    else
        display_message("3D text \"%.40s\" created", request.text);
    return 1;
}
