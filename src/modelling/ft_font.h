// ft_font.h: a thin layer over FreeType 2 (library, face, size, character
// map with its cache) for the 3D text command.
#pragma once

#include "modelling/ft_outline.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The process-wide FreeType library, made on first use and released when
// the program exits.
class FTLibrary {
public:
    static const FTLibrary &Instance();
    // The library handle, or null when FreeType could not start.
    FT_Library *GetLibrary() const { return library.get(); }
    FT_Error Error() const { return err; }
    ~FTLibrary();

    FTLibrary(const FTLibrary &) = delete;
    FTLibrary &operator=(const FTLibrary &) = delete;

private:
    FTLibrary();
    bool Initialise();

    std::unique_ptr<FT_Library> library;
    FT_Error err = 0;
};

// The character size set on a face, and its metrics.
class FTSize {
public:
    FTSize() = default;
    virtual ~FTSize() = default;

    // Sets the face's character size in points at the given resolutions
    // (dots per inch); 1 on success. On failure the size is forgotten.
    bool CharSize(FT_Face *face, unsigned int point_size, unsigned int x_resolution,
                  unsigned int y_resolution);
    unsigned int CharSize() const { return size; }
    // In pixels; 0 without a size.
    float Ascender() const;
    float Descender() const;
    float Height() const;
    float Width() const;
    float Underline() const { return 0.0f; }
    unsigned int XPixelsPerEm() const;
    unsigned int YPixelsPerEm() const;
    FT_Error Error() const { return err; }

private:
    FT_Face *ftFace = nullptr;
    FT_Size ftSize = nullptr;
    unsigned int size = 0;
    FT_Error err = 0;
};

// Character code to glyph index, two levels of 256: a table of blocks made
// on first use, entries -1 until looked up. Codes of 65536 and above are
// not cached.
class FTCharToGlyphIndexMap {
public:
    static constexpr unsigned long kCachedCodes = 65536;
    static constexpr int kUnknown = -1;

    FTCharToGlyphIndexMap() = default;
    virtual ~FTCharToGlyphIndexMap() = default;

    void clear() { blocks.reset(); }
    // The cached index of a code below kCachedCodes, or kUnknown.
    int find(unsigned long code) const;
    void insert(unsigned long code, int glyph_index);

private:
    using Block = std::array<int, 256>;
    std::unique_ptr<std::array<std::unique_ptr<Block>, 256>> blocks;
};

// The selected character map of a face and the cache of its lookups.
class FTCharmap {
public:
    explicit FTCharmap(FT_Face face);
    virtual ~FTCharmap() = default;

    FT_Encoding Encoding() const { return ftEncoding; }
    // Selects an encoding; 1 on success. On failure the encoding reads 0 and
    // FreeType keeps the map in use. The cache is emptied either way.
    bool CharMap(FT_Encoding encoding);
    // The glyph index of a character code (0 when the face lacks it).
    unsigned int CharIndex(unsigned long code);
    FT_Error Error() const { return err; }

private:
    FT_Encoding ftEncoding = FT_ENCODING_NONE;
    FT_Face ftFace;
    FTCharToGlyphIndexMap charMap;
    FT_Error err = 0;
};

// One face of a font file or of a font in memory.
class FTFace {
public:
    explicit FTFace(const char *path);
    // The bytes are copied: the face keeps its own buffer while it is open.
    FTFace(const unsigned char *buffer, size_t buffer_size);
    virtual ~FTFace();

    FTFace(const FTFace &) = delete;
    FTFace &operator=(const FTFace &) = delete;

    // Extra data for the face (e.g. metrics files); 1 on success.
    bool Attach(const char *path);
    bool Attach(const unsigned char *buffer, size_t buffer_size);
    void Close();

    // The face handle, or null when opening failed.
    FT_Face *Face() { return ftFace ? &ftFace : nullptr; }
    const FTSize &Size(unsigned int size, unsigned int resolution);
    bool CharMap(FT_Encoding encoding);
    unsigned int CharIndex(unsigned long code);
    // Loads a glyph; null on failure. The caller owns the glyph.
    FT_Glyph Glyph(unsigned int index, FT_Int load_flags);
    // The kerning of a pair of glyph indices in pixels (unfitted), z 0.
    FTPoint KernAdvance(unsigned int index1, unsigned int index2);
    // The error of the last kerning lookup, 0 when none was made.
    FT_Error KernError() const { return kernErr; }
    unsigned int GlyphCount() const { return numGlyphs; }
    FT_UShort UnitsPerEM() const;
    void *FontTable(unsigned int) const { return nullptr; }
    FT_Error Error() const { return err; }

private:
    void Opened();

    FT_Face ftFace = nullptr;
    FTSize charSize;
    std::unique_ptr<FTCharmap> charMap;
    unsigned int numGlyphs = 0;
    std::vector<unsigned char> memory;
    FT_Error err = 0;
    FT_Error kernErr = 0;
};

// ---- glyph cache and fonts ----

class FTGlyph;
struct FTGlyphBox;

// The glyphs of one face at one size, one slot per glyph index, built when
// first needed. It owns the glyphs.
class FTGlyphContainer {
public:
    explicit FTGlyphContainer(FTFace *face);
    ~FTGlyphContainer();

    FTGlyphContainer(const FTGlyphContainer &) = delete;
    FTGlyphContainer &operator=(const FTGlyphContainer &) = delete;

    // The glyph of a character code, or null when it is not built yet.
    const FTGlyph *Glyph(unsigned long code);
    // Stores a glyph under its index; an index past the face's glyphs is
    // refused (false) and the glyph freed.
    bool Add(std::unique_ptr<FTGlyph> glyph, unsigned int index);
    // Kerning of the pair plus the glyph's advance, in pixels.
    float Advance(unsigned long code, unsigned long next_code);
    // The pen's move past code followed by next_code (kerning and advance),
    // and in placed the glyph that Render places there, or null.
    FTPoint Step(unsigned long code, unsigned long next_code, FTGlyph *&placed);
    // Places a copy of the glyph of code at pen (out, the caller's; null
    // when the glyph is missing or the pair's kerning failed) and returns
    // the advance to the next character.
    FTPoint Render(unsigned long code, unsigned long next_code, const FTPoint &pen,
                   VorlObject *&out);
    // The glyph's box; all zero when it is not built.
    FTGlyphBox BBox(unsigned long code);

private:
    FTPoint Kerning(unsigned long code, unsigned long next_code, bool &ok);

    FTFace *face;
    std::vector<std::unique_ptr<FTGlyph>> glyphs;
};

// A face at a size whose characters are laid out along a pen, kerned, into
// a group of glyph copies.
class FTFont {
public:
    explicit FTFont(const char *path);
    FTFont(const unsigned char *buffer, size_t buffer_size);
    virtual ~FTFont();

    FTFont(const FTFont &) = delete;
    FTFont &operator=(const FTFont &) = delete;

    bool Attach(const char *path);
    bool Attach(const unsigned char *buffer, size_t buffer_size);
    // Sets the size in points at resolution dots per inch and drops every
    // built glyph; false when FreeType refuses the size.
    virtual bool FaceSize(unsigned int size, unsigned int resolution);
    unsigned int FaceSize() const { return charSize.CharSize(); }
    virtual void Depth(float) {}
    // Scales the letters in x and y (the depth stays), as they are built:
    // a scale after would round their points apart.
    void Scale(double scale);
    bool CharMap(FT_Encoding encoding);
    // Clamped to [0, 1].
    void setBezierStepSize(float step);
    float BezierStepSize() const { return bezierStep; }
    float Ascender() const { return charSize.Ascender(); }
    float Descender() const { return charSize.Descender(); }
    FT_Error Error() const { return err; }
    FTFace &Face() { return face; }
    // How often a character's glyph was looked up, and how often it was
    // already built.
    unsigned long GlyphLookups() const { return glyphLookups; }
    unsigned long GlyphHits() const { return glyphHits; }

    // Lays out a UTF-8 text, one glyph copy per character named with it,
    // into a group named with the text (utf8_characters, utf8_text.h, reads
    // it). The font keeps the group until the next Render or its end.
    virtual void Render(const char *text);
    // The same for wide characters; the group is named "ttfont object".
    virtual void Render(const wchar_t *text);
    // A copy of the last rendered group, the caller's; null before any, and
    // after a line that reached too far (LineTooLong).
    VorlObject *VorlExtract() const;
    // Whether the last rendered line reached past LineReach, where its
    // letters could no longer be copies of the glyphs moved exactly: then no
    // group was made.
    bool LineTooLong() const { return farthest > LineReach(); }
    // How far from the origin a line's letters may reach, and how far the
    // last one's reached (outline units, 26.6 pixels, scaled).
    double LineReach() const;
    double LineFarthest() const { return farthest; }
    // The summed advances of a UTF-8 text, and its box: the union of its
    // glyph boxes placed along the running advance.
    float Advance(const char *text);
    void BBox(const char *text, float &llx, float &lly, float &llz, float &urx, float &ury,
              float &urz);

protected:
    // The glyph of a glyph index, or null (the font's error says why).
    virtual FTGlyph *MakeGlyph(unsigned int glyph_index) = 0;
    // The FreeType glyph of an index, unhinted; null with the error set.
    FT_Glyph LoadGlyph(unsigned int glyph_index);

    FTFace face;
    FTSize charSize;
    FT_Error err = 0;
    float bezierStep = kFTDefaultBezierStep;
    // The scale and grid the glyphs are built on (FTVectoriser).
    FTOutlineGrid grid;

private:
    // Builds the glyph of code when it is not built yet; whether it is.
    bool CheckGlyph(unsigned long code);
    // The grid of the glyphs at the face's size and scale (outline units, a
    // power of two): the same whatever the line.
    double LetterGrid();
    void RenderCharacters(const std::u32string &characters, const char *group_name);

    std::unique_ptr<FTGlyphContainer> glyphList;
    FTPoint pen;
    double farthest = 0;
    VorlObject *textObject = nullptr;
    unsigned long glyphLookups = 0;
    unsigned long glyphHits = 0;
};

// Flat filled letters.
class FTGLPolygonFont : public FTFont {
public:
    using FTFont::FTFont;

protected:
    FTGlyph *MakeGlyph(unsigned int glyph_index) override;
};

// Letter outlines.
class FTGLOutlineFont : public FTFont {
public:
    using FTFont::FTFont;

protected:
    FTGlyph *MakeGlyph(unsigned int glyph_index) override;
};

// Solid letters extruded back by the depth.
class FTGLExtrdFont : public FTFont {
public:
    using FTFont::FTFont;
    void Depth(float d) override { depth = d; }

protected:
    FTGlyph *MakeGlyph(unsigned int glyph_index) override;

private:
    float depth = 0;
};

// Extruded letters with bevelled front and back edges.
class FTGLBevelFont : public FTFont {
public:
    using FTFont::FTFont;
    void Depth(float d) override { depth = d; }
    void BevelDepth(float d) { bevelDepth = d; }
    void BevelAngle(float radians) { bevelAngle = radians; }

protected:
    FTGlyph *MakeGlyph(unsigned int glyph_index) override;

private:
    float depth = 0;
    float bevelDepth = 0;
    float bevelAngle = 0.7853982f;
};

// ---- the words of the text command ----

enum class FTTextKind { Polygon, Outline, Extruded, Bevelled };

// What a ttfont_create_text command asks for, in the units the fonts take.
struct FTTextRequest {
    const char *fontPath = nullptr;
    const char *text = nullptr;
    FTTextKind kind = FTTextKind::Polygon;
    // The whole points the face is set at, and the factor in x and y that
    // gives the fractional size asked for (1 for a whole size).
    unsigned int faceSize = 1;
    double scale = 1.0;
    double depth = 0.0;
    double bevelDepth = 0.0;
    double bevelAngle = 0.0; // radians
    float bezierStep = 0.2f; // before the font clamps it to [0, 1]
    // What was changed from the words, for the status line once the text
    // is made; empty when nothing was.
    std::string note;
};

// Reads the command's words (argv[0] the sub-command itself). A request
// that cannot be made says why in a "ttfont: ..." message box
// (message_dialog) and gives false. An empty text, an unknown object type, a
// number word that reads as an infinity or NaN, a point size or font detail
// that is not a number above 0 and a point size beyond the largest are
// refused; another word that is not a number reads as 0. A font detail above
// kFTMostCurvePieces is taken as that, and one below 2 (each curve its chord
// alone, letters that cross themselves) as 2, printed on standard output and
// kept in the request's note.
bool ReadTextRequest(int argc, char **argv, FTTextRequest &request);
// The text of a request as ttfont_create_text makes it: a group not in the
// world, the caller's. Null with problem set to the refusal's words when the
// font cannot be read or set at the size.
VorlObject *BuildText(const FTTextRequest &request, std::string &problem);
