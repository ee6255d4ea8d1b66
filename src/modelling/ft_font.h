// ft_font.h: a thin layer over FreeType 2 (library, face, size, character
// map with its cache) for the 3D text command.
#pragma once

#include "modelling/ft_outline.h"

#include <array>
#include <cstddef>
#include <memory>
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
};

// Reads the command's words (argv[0] the sub-command itself). A request
// that cannot be made prints its "ttfont: ..." line to standard output and
// gives false. An empty text, an unknown object type, a word that is not a
// finite number and a point size of 0 or beyond the largest are refused.
bool ReadTextRequest(int argc, char **argv, FTTextRequest &request);
