// ft_text_layout.cpp: the glyph cache of a sized face and the fonts that lay
// characters out along a pen, kerned, as copies of their glyphs.
#include "modelling/ft_font.h"
#include "model/hierarchy.h"
#include "model/object.h"
#include "model/object_class.h"

#include "modelling/ft_glyph.h"
#include "modelling/utf8_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

// ---- glyph cache ----

FTGlyphContainer::FTGlyphContainer(FTFace *face) : face(face), glyphs(face->GlyphCount()) {}

FTGlyphContainer::~FTGlyphContainer() = default;

// Looks the character up through the face's glyph index. The table has one slot per glyph of the
// face, so the result is null both for an index past the table and for a glyph not built yet.
const FTGlyph *FTGlyphContainer::Glyph(unsigned long code)
{
    unsigned int index = face->CharIndex(code);
    return index < glyphs.size() ? glyphs[index].get() : nullptr;
}

// An index past the table is refused and the glyph is freed with the unique_ptr; a glyph already
// in the slot is replaced.
bool FTGlyphContainer::Add(std::unique_ptr<FTGlyph> glyph, unsigned int index)
{
    if (index >= glyphs.size())
        return false;
    glyphs[index] = std::move(glyph);
    return true;
}

// The kerning between the two glyph indices; ok reads the face's kerning error after that call.
// The last character of a text is passed with next_code 0.
FTPoint FTGlyphContainer::Kerning(unsigned long code, unsigned long next_code, bool &ok)
{
    FTPoint kern = face->KernAdvance(face->CharIndex(code), face->CharIndex(next_code));
    ok = face->KernError() == 0;
    return kern;
}

// The kerning x plus the glyph's own advance when it is cached; ok is not consulted here, so a
// character without a glyph still moves by its kerning.
float FTGlyphContainer::Advance(unsigned long code, unsigned long next_code)
{
    bool ok;
    float advance = float(Kerning(code, next_code, ok).x);
    if (const FTGlyph *glyph = Glyph(code))
        advance += glyph->Advance();
    return advance;
}

// Unlike Advance, a kerning error also drops the glyph: placed is then null and only the kerning
// comes back, so the caller still moves the pen but draws nothing.
FTPoint FTGlyphContainer::Step(unsigned long code, unsigned long next_code, FTGlyph *&placed)
{
    bool ok;
    FTPoint advance = Kerning(code, next_code, ok);
    // The glyph is only ever read through Render, which copies.
    placed = const_cast<FTGlyph *>(Glyph(code));
    if (!ok || !placed) {
        placed = nullptr;
        return advance;
    }
    advance.x += placed->Advance();
    return advance;
}

// The advance is returned whether or not a copy was made, so the pen keeps moving past characters
// without glyphs.
FTPoint FTGlyphContainer::Render(unsigned long code, unsigned long next_code, const FTPoint &pen,
                                 VorlObject *&out)
{
    FTGlyph *glyph;
    const FTPoint advance = Step(code, next_code, glyph);
    out = glyph ? glyph->Render(pen) : nullptr;
    return advance;
}

// An empty default box for a character whose glyph is not cached.
FTGlyphBox FTGlyphContainer::BBox(unsigned long code)
{
    const FTGlyph *glyph = Glyph(code);
    return glyph ? glyph->BBox() : FTGlyphBox();
}

// ---- fonts ----

FTFont::FTFont(const char *path) : face(path)
{
    err = face.Error();
}

FTFont::FTFont(const unsigned char *buffer, size_t buffer_size) : face(buffer, buffer_size)
{
    err = face.Error();
}

FTFont::~FTFont()
{
    glyphList.reset();
    if (textObject)
        object_delete(textObject);
}

bool FTFont::Attach(const char *path)
{
    bool ok = face.Attach(path);
    err = face.Error();
    return ok;
}

bool FTFont::Attach(const unsigned char *buffer, size_t buffer_size)
{
    bool ok = face.Attach(buffer, buffer_size);
    err = face.Error();
    return ok;
}

// On failure the old cache stays. On success the grid step is taken for the new size and the cache
// is replaced, because its glyphs were built and snapped for the old size.
bool FTFont::FaceSize(unsigned int size, unsigned int resolution)
{
    charSize = face.Size(size, resolution);
    err = face.Error();
    if (err)
        return false;
    grid.step = LetterGrid();
    glyphList = std::make_unique<FTGlyphContainer>(&face);
    return true;
}

bool FTFont::CharMap(FT_Encoding encoding)
{
    bool ok = face.CharMap(encoding);
    err = face.Error();
    return ok;
}

// Glyphs are scaled and snapped when built, so a new scale needs a new step and an empty cache;
// before FaceSize there is no cache to replace.
void FTFont::Scale(double scale)
{
    if (scale == grid.scale)
        return;
    grid.scale = scale;
    grid.step = LetterGrid();
    if (glyphList)
        glyphList = std::make_unique<FTGlyphContainer>(&face);
}

// A step of 0 or less is kept as 0, which FTContour takes as its default step; larger ones are
// capped at 1, so 1.5 becomes 1.
void FTFont::setBezierStepSize(float step)
{
    bezierStep = step <= 0.0f ? 0.0f : std::min(step, 1.0f);
}

// Unhinted, so the outline is the design shape only scaled; err changes only on failure.
FT_Glyph FTFont::LoadGlyph(unsigned int glyph_index)
{
    FT_Glyph glyph = face.Glyph(glyph_index, FT_LOAD_NO_HINTING);
    if (!glyph)
        err = face.Error();
    return glyph;
}

// The caller owns the clone; the font keeps its own object for later calls.
VorlObject *FTFont::VorlExtract() const
{
    return textObject ? object_clone(textObject) : nullptr;
}

// Counts lookups and cache hits. On a miss the glyph is built at the face's index; false when
// there is no cache, the build fails or the index is outside the table.
bool FTFont::CheckGlyph(unsigned long code)
{
    if (!glyphList)
        return false;
    ++glyphLookups;
    if (glyphList->Glyph(code)) {
        ++glyphHits;
        return true;
    }
    unsigned int index = face.CharIndex(code);
    std::unique_ptr<FTGlyph> glyph(MakeGlyph(index));
    return glyph && glyphList->Add(std::move(glyph), index);
}

double FTFont::LetterGrid()
{
    FT_Face *ftFace = face.Face();
    // Without a face, a size or units per em, the step falls back to one outline unit.
    if (!ftFace || !(*ftFace)->size || !(*ftFace)->units_per_EM)
        return 1.0;
    const FT_Face f = *ftFace;
    // The em in outline units (26.6 pixels) by the size's 16.16 scale.
    const double em = double(f->units_per_EM) * (f->size->metrics.y_scale / 65536.0) * grid.scale;
    // For 12 pixels at 2048 units per em, a y_scale of 24576 gives an em of 768; 768/4096 is
    // 0.1875, whose ilogb is -3, so the step is 0.125.
    if (!(em > 0))
        return 1.0;
    // The power of two at or below a 4096th of the em: each size's letters
    // are the same shapes, and a line reaches 2048 ems at least before its
    // floats would round them.
    return std::ldexp(1.0, std::ilogb(em / kFTLetterGridCells));
}

double FTFont::LineReach() const
{
    // The step times 2^24, float's mantissa width: with a step of 0.125 a line may reach 2097152
    // outline units.
    return std::ldexp(grid.step, std::numeric_limits<float>::digits);
}

// Two passes: the first only measures how far the letters land, the second copies the glyphs into
// a new group. Without a cache the result is an empty named group.
void FTFont::RenderCharacters(const std::u32string &characters, const char *group_name)
{
    if (textObject)
        object_delete(textObject);
    textObject = nullptr;
    farthest = 0;
    pen = FTPoint();
    if (!glyphList) {
        textObject = new_object(1);
        object_set_name(textObject, group_name);
        return;
    }
    // Where each letter lands first: on the grid its copy is the glyph moved
    // exactly only within LineReach of the origin, and a line reaching
    // further is not made.
    auto next_of = [&characters](size_t i) -> unsigned long {
        return i + 1 < characters.size() ? characters[i + 1] : 0;
    };
    // Pen positions and boxes are scaled by 64 and the font's scale into outline units, the units
    // LineReach and the grid step are in.
    const double outline_units = 64 * grid.scale;
    for (size_t i = 0; i < characters.size(); ++i) {
        CheckGlyph(characters[i]);
        FTGlyph *glyph;
        const FTPoint advance = glyphList->Step(characters[i], next_of(i), glyph);
        if (glyph) {
            const FTGlyphBox &box = glyph->BBox();
            const double reach_x = std::max(std::fabs(pen.x + box.lower.x), std::fabs(pen.x + box.upper.x));
            const double reach_y = std::max(std::fabs(pen.y + box.lower.y), std::fabs(pen.y + box.upper.y));
            // One grid step more than the box, so a point rounded to the grid stays within the
            // reach.
            farthest = std::max({farthest, reach_x * outline_units + grid.step,
                                 reach_y * outline_units + grid.step});
        }
        pen.x += advance.x;
        pen.y += advance.y;
    }
    // A line that reaches too far leaves textObject null, so VorlExtract gives null.
    if (farthest > LineReach())
        return;
    textObject = new_object(1);
    object_set_name(textObject, group_name);
    pen = FTPoint();
    // Children are appended behind the last one added; it moves on only when the add succeeds.
    listitem *last_child = nullptr; // appended behind, not walked to
    for (size_t i = 0; i < characters.size(); ++i) {
        const unsigned long code = characters[i];
        VorlObject *placed = nullptr;
        FTPoint advance = glyphList->Render(code, next_of(i), pen, placed);
        if (placed) {
            std::string name;
            utf8_append(name, char32_t(code));
            // Each copy is named with its own character in UTF-8.
            object_set_name(placed, name.c_str());
            if (listitem *added = object_add_child_fast(textObject, placed, last_child))
                last_child = added;
        }
        pen.x += advance.x;
        pen.y += advance.y;
    }
}

void FTFont::Render(const char *text)
{
    // The group is named with the characters read, so that its name is
    // UTF-8 even where the text was not.
    const std::u32string characters = utf8_characters(text);
    std::string name;
    for (char32_t character : characters)
        utf8_append(name, character);
    RenderCharacters(characters, name.c_str());
}

void FTFont::Render(const wchar_t *text)
{
    std::u32string characters;
    for (const wchar_t *c = text; *c; ++c)
        characters.push_back(char32_t(std::make_unsigned_t<wchar_t>(*c)));
    RenderCharacters(characters, "ttfont object");
}

// Glyphs are built on demand as in rendering; the sum includes kerning with each next character.
float FTFont::Advance(const char *text)
{
    float advance = 0.0f;
    if (!glyphList)
        return advance;
    const std::u32string characters = utf8_characters(text);
    for (size_t i = 0; i < characters.size(); ++i) {
        CheckGlyph(characters[i]);
        advance += glyphList->Advance(characters[i],
                                      i + 1 < characters.size() ? characters[i + 1] : 0);
    }
    return advance;
}

void FTFont::BBox(const char *text, float &llx, float &lly, float &llz, float &urx, float &ury,
                  float &urz)
{
    llx = lly = llz = urx = ury = urz = 0.0f;
    // No cache or an empty text gives a zero box.
    if (!glyphList || !text[0])
        return;
    float advance = 0.0f;
    const std::u32string characters = utf8_characters(text);
    for (size_t i = 0; i < characters.size(); ++i) {
        const unsigned long code = characters[i];
        CheckGlyph(code);
        FTGlyphBox box = glyphList->BBox(code);
        // Boxes are moved along x by the running advance only; y and z are taken as each glyph
        // gives them.
        float lx = box.lower.x + advance, ux = box.upper.x + advance;
        if (i == 0) {
            llx = lx, lly = box.lower.y, llz = box.lower.z;
            urx = ux, ury = box.upper.y, urz = box.upper.z;
        } else {
            llx = std::min(llx, lx), lly = std::min(lly, float(box.lower.y));
            llz = std::min(llz, float(box.lower.z));
            urx = std::max(urx, ux), ury = std::max(ury, float(box.upper.y));
            urz = std::max(urz, float(box.upper.z));
        }
        advance += glyphList->Advance(code, i + 1 < characters.size() ? characters[i + 1] : 0);
    }
}

// ---- the four kinds of letters ----

namespace {

// A builder's glyph, or null when the FreeType glyph cannot be loaded.
template <typename Glyph, typename... Extra>
FTGlyph *make_glyph(FT_Glyph ft_glyph, float step, Extra... extra)
{
    // A glyph that FreeType could not load gives null, which CheckGlyph reports as failure.
    return ft_glyph ? new Glyph(ft_glyph, step, extra...) : nullptr;
}

} // namespace

FTGlyph *FTGLPolygonFont::MakeGlyph(unsigned int glyph_index)
{
    return make_glyph<FTPolyGlyph>(LoadGlyph(glyph_index), bezierStep, grid);
}

FTGlyph *FTGLOutlineFont::MakeGlyph(unsigned int glyph_index)
{
    return make_glyph<FTOutlineGlyph>(LoadGlyph(glyph_index), bezierStep, grid);
}

FTGlyph *FTGLExtrdFont::MakeGlyph(unsigned int glyph_index)
{
    // Extruded glyphs also take the font's depth.
    return make_glyph<FTExtrdGlyph>(LoadGlyph(glyph_index), bezierStep, depth, grid);
}

FTGlyph *FTGLBevelFont::MakeGlyph(unsigned int glyph_index)
{
    // Bevelled glyphs take the depth, the bevel's depth and its angle as well.
    return make_glyph<FTBevelGlyph>(LoadGlyph(glyph_index), bezierStep, depth, bevelDepth,
                                    bevelAngle, grid);
}
