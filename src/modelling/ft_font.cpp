// ft_font.cpp: the FreeType layer under the 3D text command.
#include "modelling/ft_font.h"

#include FT_SIZES_H

#include <cmath>

// ---- library ----

FTLibrary::FTLibrary()
{
    // Any FreeType failure is kept in err, and the library handle is dropped, so the destructor
    // skips FT_Done_FreeType for a library that never started.
    Initialise();
}

FTLibrary::~FTLibrary()
{
    if (library)
        FT_Done_FreeType(*library);
}

const FTLibrary &FTLibrary::Instance()
{
    // A function-local static: one library for the whole program, built on the first call and shut
    // down at exit, shared by every face opened through GetLibrary.
    static FTLibrary ft_library;
    return ft_library;
}

bool FTLibrary::Initialise()
{
    library = std::make_unique<FT_Library>();
    err = FT_Init_FreeType(library.get());
    if (err)
        library.reset();
    return !err;
}

// ---- size ----

bool FTSize::CharSize(FT_Face *face, unsigned int point_size, unsigned int x_resolution,
                      unsigned int y_resolution)
{
    // FreeType takes the size in 26.6 fixed point, so 12 points become 768; a width of 0 means the
    // same as the height. On failure every field is cleared, and each metric getter below then
    // returns 0.
    err = FT_Set_Char_Size(*face, 0, FT_F26Dot6(point_size) * 64, x_resolution, y_resolution);
    if (err) {
        ftFace = nullptr;
        ftSize = nullptr;
        size = 0;
        return false;
    }
    ftFace = face;
    ftSize = (*face)->size;
    size = point_size;
    return true;
}

float FTSize::Ascender() const
{
    // Size metrics are 26.6 fixed point: dividing by 64 gives pixels.
    return ftSize ? float(ftSize->metrics.ascender) / 64.0f : 0.0f;
}

float FTSize::Descender() const
{
    return ftSize ? float(ftSize->metrics.descender) / 64.0f : 0.0f;
}

float FTSize::Height() const
{
    if (!ftSize)
        return 0.0f;
    FT_Face face = *ftFace;
    // For scalable faces the height is the face's bounding box in font units, scaled to pixels: a
    // box 2048 units tall, at 2048 units per em and 16 pixels per em, gives 16.
    if (FT_IS_SCALABLE(face))
        return float(face->bbox.yMax - face->bbox.yMin) *
               (float(ftSize->metrics.y_ppem) / float(face->units_per_EM));
    return float(ftSize->metrics.height) / 64.0f;
}

float FTSize::Width() const
{
    if (!ftSize)
        return 0.0f;
    FT_Face face = *ftFace;
    if (FT_IS_SCALABLE(face))
        return float(face->bbox.xMax - face->bbox.xMin) *
               (float(ftSize->metrics.x_ppem) / float(face->units_per_EM));
    return float(ftSize->metrics.max_advance) / 64.0f;
}

unsigned int FTSize::XPixelsPerEm() const
{
    return ftSize ? ftSize->metrics.x_ppem : 0;
}

unsigned int FTSize::YPixelsPerEm() const
{
    return ftSize ? ftSize->metrics.y_ppem : 0;
}

// ---- character map cache ----

int FTCharToGlyphIndexMap::find(unsigned long code) const
{
    // Codes are cached in blocks of 256 entries, picked by the code's high bits; 0x263A lives in
    // block 0x26 at slot 0x3A. Codes at or above kCachedCodes are never cached and always report
    // kUnknown.
    if (code >= kCachedCodes || !blocks)
        return kUnknown;
    const std::unique_ptr<Block> &block = (*blocks)[code >> 8];
    return block ? (*block)[code & 0xFF] : kUnknown;
}

void FTCharToGlyphIndexMap::insert(unsigned long code, int glyph_index)
{
    if (code >= kCachedCodes)
        return;
    // Blocks are allocated only when first written. Each new block is filled with kUnknown, so
    // find can tell unseen codes from cached ones.
    if (!blocks)
        blocks = std::make_unique<std::array<std::unique_ptr<Block>, 256>>();
    std::unique_ptr<Block> &block = (*blocks)[code >> 8];
    if (!block) {
        block = std::make_unique<Block>();
        block->fill(kUnknown);
    }
    (*block)[code & 0xFF] = glyph_index;
}

FTCharmap::FTCharmap(FT_Face face) : ftFace(face)
{
    // A face with no charmap selected takes its first one, so CharIndex works before any CharMap
    // call.
    if (!face->charmap && face->num_charmaps > 0)
        err = FT_Set_Charmap(face, face->charmaps[0]);
    if (face->charmap)
        ftEncoding = face->charmap->encoding;
}

bool FTCharmap::CharMap(FT_Encoding encoding)
{
    // Asking again for the current encoding keeps the cache and skips FreeType; FT_ENCODING_NONE
    // always goes through to FreeType.
    if (ftEncoding == encoding && encoding != FT_ENCODING_NONE)
        return true;
    err = FT_Select_Charmap(ftFace, encoding);
    ftEncoding = err ? FT_ENCODING_NONE : encoding;
    // Glyph indexes depend on the encoding, so the cache is emptied even when selection fails.
    charMap.clear();
    return !err;
}

unsigned int FTCharmap::CharIndex(unsigned long code)
{
    int cached = charMap.find(code);
    if (cached != FTCharToGlyphIndexMap::kUnknown)
        return unsigned(cached);
    // Index 0, FreeType's missing glyph, is cached like any other, so repeated misses are not
    // asked again.
    unsigned int index = FT_Get_Char_Index(ftFace, code);
    charMap.insert(code, int(index));
    return index;
}

// ---- face ----

FTFace::FTFace(const char *path)
{
    FT_Library *library = FTLibrary::Instance().GetLibrary();
    if (!library) {
        err = FTLibrary::Instance().Error() ? FTLibrary::Instance().Error() : FT_Err_Invalid_Library_Handle;
        return;
    }
    err = FT_New_Face(*library, path, 0, &ftFace);
    Opened();
}

FTFace::FTFace(const unsigned char *buffer, size_t buffer_size)
    : memory(buffer, buffer + buffer_size)
{
    FT_Library *library = FTLibrary::Instance().GetLibrary();
    if (!library) {
        err = FTLibrary::Instance().Error() ? FTLibrary::Instance().Error() : FT_Err_Invalid_Library_Handle;
        return;
    }
    // FreeType reads a memory face from its buffer for as long as the face lives, so the face
    // loads from its own copy rather than the caller's buffer.
    err = FT_New_Memory_Face(*library, memory.data(), FT_Long(memory.size()), 0, &ftFace);
    Opened();
}

void FTFace::Opened()
{
    // A failed open drops the copied font data and leaves no charmap, so CharIndex returns 0 and
    // CharMap fails.
    if (err) {
        ftFace = nullptr;
        memory.clear();
        return;
    }
    charMap = std::make_unique<FTCharmap>(ftFace);
    numGlyphs = unsigned(ftFace->num_glyphs);
}

FTFace::~FTFace()
{
    // The charmap holds the FT_Face, so it goes before FT_Done_Face frees the face.
    charMap.reset();
    Close();
}

void FTFace::Close()
{
    if (ftFace) {
        FT_Done_Face(ftFace);
        ftFace = nullptr;
    }
    charMap.reset();
    numGlyphs = 0;
    memory.clear();
}

bool FTFace::Attach(const char *path)
{
    if (!ftFace)
        return false;
    err = FT_Attach_File(ftFace, path);
    return !err;
}

bool FTFace::Attach(const unsigned char *buffer, size_t buffer_size)
{
    if (!ftFace)
        return false;
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = buffer;
    args.memory_size = FT_Long(buffer_size);
    err = FT_Attach_Stream(ftFace, &args);
    return !err;
}

const FTSize &FTFace::Size(unsigned int size, unsigned int resolution)
{
    if (!ftFace) {
        err = FT_Err_Invalid_Face_Handle;
        return charSize;
    }
    // The same resolution serves both axes; err mirrors the size's own error.
    charSize.CharSize(&ftFace, size, resolution, resolution);
    err = charSize.Error();
    return charSize;
}

bool FTFace::CharMap(FT_Encoding encoding)
{
    if (!charMap) {
        err = FT_Err_Invalid_Face_Handle;
        return false;
    }
    bool ok = charMap->CharMap(encoding);
    err = charMap->Error();
    return ok;
}

unsigned int FTFace::CharIndex(unsigned long code)
{
    return charMap ? charMap->CharIndex(code) : 0;
}

FT_Glyph FTFace::Glyph(unsigned int index, FT_Int load_flags)
{
    if (!ftFace) {
        err = FT_Err_Invalid_Face_Handle;
        return nullptr;
    }
    err = FT_Load_Glyph(ftFace, index, load_flags);
    if (err)
        return nullptr;
    // FT_Get_Glyph refuses a glyph whose advance reaches 32768 pixels (512
    // points at the text's 64 pixels a point), as its 16.16 advance would
    // overflow 32 bits; FT_Pos is wide enough here. The copy is made
    // without the advance, which is then set in full.
    static_assert(sizeof(FT_Pos) >= 8, "a 16.16 advance of 32768 pixels needs 64 bits");
    FT_GlyphSlot slot = ftFace->glyph;
    const FT_Vector advance = slot->advance;
    slot->advance = FT_Vector{0, 0};
    FT_Glyph glyph = nullptr;
    err = FT_Get_Glyph(slot, &glyph);
    slot->advance = advance;
    if (err)
        return nullptr;
    // The slot's advance is 26.6 and a glyph's is 16.16, so multiplying by 1024 converts: 10
    // pixels, 640 in 26.6, become 655360.
    glyph->advance.x = advance.x * 1024;
    glyph->advance.y = advance.y * 1024;
    return glyph;
}

FTPoint FTFace::KernAdvance(unsigned int index1, unsigned int index2)
{
    // kernErr is reset on every call, so it only reports this pair; index 0, the missing glyph,
    // never kerns.
    kernErr = 0;
    FTPoint kern;
    if (!ftFace || !FT_HAS_KERNING(ftFace) || index1 == 0 || index2 == 0)
        return kern;
    FT_Vector delta{};
    kernErr = FT_Get_Kerning(ftFace, index1, index2, FT_KERNING_UNFITTED, &delta);
    err = kernErr;
    if (kernErr)
        return kern;
    // Unfitted kerning comes in 26.6 units, hence the division by 64.
    kern.x = double(delta.x) / 64.0;
    kern.y = double(delta.y) / 64.0;
    return kern;
}

FT_UShort FTFace::UnitsPerEM() const
{
    // Returns 0 when no face is open.
    return ftFace ? ftFace->units_per_EM : 0;
}
