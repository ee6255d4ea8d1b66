// formats.h: the importers, exporters and texture readers of other
// programs' files, and the pieces they share.
//
// Every reader here takes outside data: counts, offsets, lengths and
// indices are checked against the bytes that are really there before
// anything is allocated or read, and a malformed file is refused with a
// message, never read past its end.
#pragma once

#include "model/object_class.h"
#include "model/texture.h"
#include "model/world.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// ===========================================================================
// byte_reader.cpp: bounded reading of binary files
// ===========================================================================

// The largest file a binary reader takes into memory at once.
constexpr size_t kMaxBinaryFileBytes = size_t(1) << 31;

// Reads the whole file at path into bytes.
// Results: false when it cannot be opened or read, or holds more than
// limit bytes; bytes is then empty.
bool read_whole_file(const char *path, std::vector<unsigned char> *bytes,
                     size_t limit = kMaxBinaryFileBytes);

// Reads numbers and blocks from a range of bytes, never past its end. A
// read that does not fit marks the reader failed, returns zeros and leaves
// the position at the end, so a reader can read a whole record and check
// failed() once.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const unsigned char *data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<unsigned char> &bytes)
        : ByteReader(bytes.data(), bytes.size())
    {
    }

    size_t size() const { return size_; }
    size_t offset() const { return offset_; }
    size_t left() const { return size_ - offset_; }
    bool at_end() const { return offset_ >= size_; }
    bool failed() const { return failed_; }
    const unsigned char *here() const { return data_ + offset_; }

    // Whether count items of item_size bytes each are left (no overflow).
    bool has(size_t count, size_t item_size = 1) const
    {
        return item_size == 0 || count <= left() / item_size;
    }
    // Moves to an offset from the start; past the end fails.
    bool seek(size_t offset);
    bool skip(size_t count);
    // Copies count bytes to out.
    bool bytes(void *out, size_t count);
    // A reader over the next length bytes, which this one passes over.
    ByteReader sub(size_t length);

    uint8_t u8();
    uint16_t u16le();
    uint32_t u32le();
    int16_t i16le() { return (int16_t)u16le(); }
    int32_t i32le() { return (int32_t)u32le(); }
    float f32le();
    uint16_t u16be();
    uint32_t u32be();
    int16_t i16be() { return (int16_t)u16be(); }
    int32_t i32be() { return (int32_t)u32be(); }
    float f32be();

private:
    // The next count bytes, or NULL (and failed) when they are not there.
    const unsigned char *take(size_t count);

    const unsigned char *data_ = nullptr;
    size_t size_ = 0;
    size_t offset_ = 0;
    bool failed_ = false;
};

// ===========================================================================
// finite_values.cpp: numbers from files that the scene keeps
// ===========================================================================

struct material_template_t;

// A texture coordinate, colour or other value read from a file that is not
// finite (nan, inf) would stay in the scene, and the native file saved from
// it would not read back: such a value reads as 0. Positions are not passed
// through this; a file with one that is not finite is refused.
inline float finite_or_zero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
// finite_or_zero on each colour component, the shininess and the
// transparency of a material read from a file.
void material_template_zero_non_finite(material_template_t *values);

// ===========================================================================
// Texture image readers: image_pixels.cpp, gif_image.cpp, sgi_image.cpp,
// bmp_image.cpp
// ===========================================================================
//
// Each reader decodes a whole file into one pixel buffer laid out as an
// image takes it: one byte per channel, the channels of a pixel side by
// side (1 grey; 2 grey, alpha; 3 red, green, blue; 4 red, green, blue,
// alpha), rows without gaps, the bottom row first.

// The largest pixel buffer a reader makes.
constexpr size_t kMaxImageBytes = size_t(1) << 28;

struct FreePixels {
    void operator()(unsigned char *pixels) const { free(pixels); }
};
// Pixels from malloc, as an image takes them over.
using PixelBuffer = std::unique_ptr<unsigned char[], FreePixels>;

// A zeroed buffer of width x height x depth bytes. Results: empty when a
// dimension is not positive, the size is above kMaxImageBytes or memory
// runs out.
PixelBuffer new_pixel_buffer(long long width, long long height, int depth);
// A new image named path that takes over the pixels, with the alpha-mask
// flags. Results: NULL when it cannot be made.
VorlImage *new_texture_image(const char *path, int width, int height, int depth,
                             PixelBuffer pixels, int amask = 0);

// One picture of a GIF file: depth 3, or 4 when it has a transparent
// colour (alpha 0 there, 255 elsewhere).
struct GifPicture {
    int width = 0;
    int height = 0;
    int depth = 0;
    PixelBuffer pixels;
};

// Decodes every picture of a GIF file (87a or 89a), at most kMaxImageBytes
// of pixels in all. Results: the pictures; none after a failure, which is
// printed on standard output without a line end (a file that cannot be
// opened: nothing printed).
std::vector<GifPicture> divepic_read_gif(const char *path);

// Texture loaders (vorl_texture_load_func). Each returns a new image named
// path, or NULL after reporting why.
// The first picture of a GIF file; otherwise the dialog "gif load failed - %s".
VorlImage *GIFImageLoad(char *path);
// An SGI image, run-length or verbatim, one to four channels of one byte;
// the alpha-mask flags set for two and four channels. Refusals go to
// standard error, ending "error opening rgb file".
VorlImage *RGBImageLoad(char *path);
// An uncompressed 24-bit BMP file, bottom row or top row first. Prints the
// header on standard output, and the refusals.
VorlImage *ReadBMP(const char *path);
VorlImage *load_bmp_texture(char *path);
// The loaders' work on a file already read: bytes are its contents, path
// names the image and the messages.
VorlImage *gif_texture_from_bytes(const std::vector<unsigned char> &bytes, const char *path);
VorlImage *sgi_texture_from_bytes(const std::vector<unsigned char> &bytes, const char *path);
VorlImage *bmp_texture_from_bytes(const std::vector<unsigned char> &bytes, const char *path);

// ===========================================================================
// export_file.cpp: writing an exported file and reporting the result
// ===========================================================================

// Where an exporter reports a file it cannot create or write.
enum class ExportChannel { Stdout, Dialog };

// The texts an exporter reports; each takes the path for a "%s" (a text
// without one prints as it stands). written may be NULL for no report.
struct ExportMessages {
    const char *cant_open;
    const char *cant_write;
    const char *written;
    ExportChannel channel;
};

// Writes path through save_file_safely with numbers in the C locale, write
// answering false when a write failed. A failure reports cant_open or
// cant_write on the channel and keeps the old file; success prints written
// on standard output.
// Results: 1 when written, 0 otherwise.
int save_export(const char *path, const ExportMessages &messages,
                const std::function<bool(FILE *)> &write);
// "can't open file for writing: %s\n": the exporters' text, with the path
// the user chose, for a file that could not be made.
extern const char kCantOpenForWriting[];
// The texts of the exporters that report in a dialog: "File error: can't
// open file '%s' writing", "File error: can't write file '%s'", and
// "written file %s".
extern const ExportMessages kDialogExportMessages;

// One file of an export that writes several.
struct ExportFile {
    std::string path;
    ExportMessages messages;
    std::function<bool(FILE *)> write;
};
// Writes the files together through save_files_safely: none replaces its
// old file unless all were written. The first file that fails reports its
// cant_open or cant_write (with its path) and stops the export; success
// prints each file's written text in order.
// Results: 1 when all were written, 0 otherwise (the old files are kept).
int save_exports(const std::vector<ExportFile> &files);

// ===========================================================================
// tri_read.cpp, tri_write.cpp: triangle files (".tri")
// ===========================================================================

// Registry info texts.
extern const char *vorl_import_aliastri_info;
extern const char *vorl_export_tri_info;

// The most triangles a binary Alias triangle file may hold.
constexpr int kMaxAliasTriangles = 2047;

// Reads a ".tri" file: a binary Alias object-separated triangle file when
// its first four bytes hold the magic number 123322, else a text triangle
// file (vorl_import_tri). All triangles become one new object, each over
// three vertices of its own, positions with y and z swapped, the material
// of the first corner's colour.
// Results: the object (empty for a file of no triangles); NULL after a
// message_dialog for a file it cannot read, a damaged one, or one of more
// than kMaxAliasTriangles triangles.
// Side effects: "Calculating normals..." and "done" in the status line.
VorlObject *vorl_import_aliastri(char *path);
// Reads a text triangle file: one triangle per line, nine numbers (the
// corners' x, y, z) and an optional hexadecimal colour 0xRRGGBB; blank lines
// are skipped. Corners at the same position share one vertex (vertices in
// the order they first appear); a triangle without a colour keeps material 1.
// Results: the new object; NULL for a file it cannot open ("can't open file
// for reading" on stdout), and for a line of fewer than nine numbers or a
// file of no triangle (the format's description on stderr).
VorlObject *vorl_import_tri(char *path);

// Writes every object below the world as text triangles, one line per
// triangle ("x y z  x y z  x y z  0xRRGGBB"), larger polygons triangulated,
// lines left out, through save_file_safely.
// Results: 1; 0 after a message_dialog when the file cannot be created or
// written (the old file is then kept).
// Side effects: "written file %s" and the ignored / triangulated surfaces
// on stdout.
int write_tri(char *path, VorlObject *world);
// Writes the triangles of the object, then of its descendants, depth first.
// Results: 1; 0 when a write failed.
int write_tri_object(FILE *file, VorlObject *object);

// ===========================================================================
// md2_normals.cpp, md2_read.cpp, md2_write.cpp: Quake II models (".md2")
// ===========================================================================

extern const char *vorl_import_md2_info;
extern const char *vorl_export_md2_info;

// The 162 unit normals of the MD2 format, in their published order; a
// vertex's normal byte indexes them.
constexpr int kMd2NormalCount = 162;
extern const double md2_VertexNormals[kMd2NormalCount][3];

// Reads the first frame of an MD2 model into one new object of smooth
// textured triangles, sharing vertices at equal positions; y and z are
// swapped while the md2_swap_yz preference is on. Texture coordinates are
// scaled by the header's skin size (256 when it gives none).
// Results: the object; NULL after a message_dialog for a file that cannot
// be read, is no MD2 model, or whose counts, offsets or indices point
// outside the file or its tables.
VorlObject *vorl_import_md2(char *path);
// Writes the triangles of the scene below the world as an MD2 model of one
// frame, through save_file_safely, with the first textured object's texture
// as its skin.
// Results: 1 ("MD2 export completed" on stdout); 0 after a line on stdout
// for a scene with no triangle, one of more than 65535 distinct vertices or
// texture coordinates, or a file that cannot be created or written (the
// old file is then kept).
int write_md2(char *path, VorlObject *world);

// ===========================================================================
// vrml1_write.cpp, vrml2_write.cpp: VRML 1.0, Inventor and VRML 2.0 text
// ===========================================================================

extern const char *vorl_export_vrml1_info;
extern const char *vorl_export_vrml2_info;

// VRML 1.0 ("#VRML V1.0 ascii") and Inventor ("#Inventor V2.1 ascii"): the
// same text after the first line. The lights as point lights, the palette
// materials in use as one Material node bound per face, every object as a
// Separator of its coordinates, texture, texture coordinates, normals and
// indexed face and line sets (preferences output_vrml_normals,
// output_vrml_textures, vrml1_flexsim_mode). Written through
// save_file_safely.
// Results: 1; 0 when the file cannot be created ("can't open file for
// writing") or written ("can't write file %s"); the old file is then kept.
// Side effects: "Generating VRML (...)" and "written file %s" on stdout;
// palette materials' index fields and vertices' index words are renumbered.
int write_vrml1(char *path, VorlObject *world);
int write_inventor(char *path, VorlObject *world);
int write_vrml1_or_inventor(char *path, VorlObject *world, int inventor);
// The Material node of the palette materials a surface below world uses,
// numbered from 0 in palette order in their index fields, and the
// MaterialBinding line. Results: 1; 0 when a write failed.
int output_vrml_palette(FILE *file, VorlObject *world);
// 1 when the object has surfaces and at least half of them use the
// material index / are two-sided polygons.
int vrml_object_is_mostly_material(VorlObject *object, int material);
int vrml_object_is_mostly_two_sided(VorlObject *object);
// 1 when one of the object's surfaces is a polygon.
int vrml_object_contains_polygons(VorlObject *object);

// VRML 2.0 ("#VRML V2.0 utf8"): the lights and the world's other children in
// one Group, or (the proto form) every top-level object as a PROTO of its
// own name (made a valid identifier). Each object is a Shape of its lines
// and one of its polygons (preferences output_vrml_normals,
// output_vrml_textures, vrml2_use_object_name_as_desc). Written through
// save_file_safely; results, messages and side effects as write_vrml1.
int write_vrml2(char *path, VorlObject *world);
int write_vrml2_proto(char *path, VorlObject *world);

// ===========================================================================
// bsp_read.cpp: Quake III levels (".bsp")
// ===========================================================================

extern const char *vorl_import_quake3bsp_info;

// Reads the polygon faces of a level (version 46 layout) into a world
// container with one object per texture record, in record order, each
// textured with "<name>.jpg" searched for from the directory above the
// level's. Faces whose vertices or texture lie outside the file's tables
// are skipped and counted on stdout.
// Results: the world container; NULL for a level with no texture record,
// and after a message_dialog for a file that cannot be read or whose lumps
// lie outside it.
// Side effects: status-line messages while it works.
VorlObject *vorl_import_quake3bsp(char *path);

// ===========================================================================
// lightwave_object.cpp, lightwave_scene.cpp, lightwave_import.cpp: LightWave
// objects (IFF form "LWOB") and scenes ("LWSC" text)
// ===========================================================================

extern "C" {
// The importer's info text.
extern const char vorl_import_lightwave_info[];
// Reads a scene (first bytes "LWSC") or an object file (first bytes
// "FORM"). Results: the scene's world container or the object; NULL, after
// a message, when the file cannot be read.
VorlObject *vorl_import_lightwave(char *path);
// Reads one object file of the first generation: one surface per polygon,
// coloured and sided by its SURF chunk; points at the same position share a
// vertex. Results: the new object; NULL, after a message, for anything but
// a whole, well-formed LWOB form (an LWO2 form is refused with a dialog).
VorlObject *load_lightwave_object(const char *path);
// Places an object of a scene and its descendants: the vertices and loc are
// rotated by the object's import_rotation (heading, pitch, bank in degrees
// about x, y, z), loc gains the parent's loc unless the parent is the world,
// and the vertices move by loc. Each object is placed after its parent.
void filter_trans(VorlObject *object);
}

// Reads a scene file: one object per "LoadObject" (the file the scene's
// directory and the name give, or an empty object when it does not load)
// and per "AddNullObject", named after it, under its parent and placed by
// its first motion key. A parent number that names no record, a cycle of
// parents or nesting deeper than 256 puts the object at the top level with
// a printed line. Results: a world container; NULL when the file cannot be
// read or does not start with "LWSC".
VorlObject *load_lightwave_scene(const char *path);
// load_lightwave_object for an object of a scene, which tells all the
// objects it could not read at once: an LWO2 form is refused without a
// word, *second_generation then set to true.
VorlObject *load_lightwave_scene_object(const char *path, bool *second_generation);

// ===========================================================================
// 3D Studio files: chunks3ds.cpp (the chunk walk the readers share),
// lib3ds_support.cpp, lib3ds_import.cpp, lib3ds_export.cpp (through
// lib3ds), chunks3ds_read.cpp and chunks3ds_write.cpp (direct)
// ===========================================================================

// A 3DS chunk: a 16-bit identifier and a 32-bit length that counts its
// 6-byte header, its data and its sub-chunks, all little-endian.
struct Chunk3ds {
    uint16_t id = 0;
    size_t offset = 0; // of the header, in the file
    ByteReader body;   // data and sub-chunks, within the chunk's length
};

// The chunk identifiers the readers and the writer use.
namespace chunk3ds {
enum : uint16_t {
    kColourFloats = 0x0010,
    kColourBytes = 0x0011,
    kPercent = 0x0030,
    kVersion = 0x0002,
    kLibrary = 0x3DC2,
    kProject = 0x3DAA,
    kEditor = 0x3D3D,
    kNamedObject = 0x4000,
    kTriangleMesh = 0x4100,
    kPoints = 0x4110,
    kPointFlags = 0x4111,
    kFaces = 0x4120,
    kMaterialGroup = 0x4130,
    kTexels = 0x4140,
    kSmoothing = 0x4150,
    kMeshMatrix = 0x4160,
    kLight = 0x4600,
    kSpotlight = 0x4610,
    kCamera = 0x4700,
    kMain = 0x4D4D,
    kMaterialName = 0xA000,
    kAmbient = 0xA010,
    kDiffuse = 0xA020,
    kSpecular = 0xA030,
    kShininess = 0xA040,
    kTransparency = 0xA050,
    kTwoSided = 0xA081,
    kTextureMap = 0xA200,
    kMapName = 0xA300,
    kMapVScale = 0xA354,
    kMapUScale = 0xA356,
    kMapUOffset = 0xA358,
    kMapVOffset = 0xA35A,
    kMaterial = 0xAFFF,
    kKeyframer = 0xB000,
    kNodeHeader = 0xB010,
    kNodeId = 0xB030,
};
} // namespace chunk3ds

// The nesting of chunks a reader follows at most.
constexpr int kMax3dsChunkDepth = 64;

// Reads the next chunk header from parent and hands its body over, moving
// parent past the chunk. A length below 6 or past the parent's end is an
// error: *error tells which and where (offsets are from the file's start,
// which the outermost reader begins at).
// Results: false at the parent's end (no error) or on an error.
bool next_chunk_3ds(ByteReader &parent, size_t parent_offset, Chunk3ds *chunk,
                    std::string *error);

// Whether the id is one of the format's chunk kinds. The readers pass over
// kinds they do not read; an id that is no kind at all is damage (a kind
// the readers need, renamed), which they tell.
bool is_known_chunk_3ds(uint16_t id);

// The list a mesh holds one of: "point", "texture vertex", "face" for
// their chunks, NULL for any other. Both readers keep the last of each.
const char *mesh_list_3ds(uint16_t id);

// The first chunk of each kind met in one holder, so that a reader can tell
// a second one (a second list, mesh or track).
class FirstChunks3ds {
public:
    // Results: the offset of the first chunk of id met before, 0 when this
    // one (at offset) is the first.
    size_t repeats(uint16_t id, size_t offset)
    {
        for (const auto &[kind, first] : firsts_)
            if (kind == id)
                return first;
        firsts_.emplace_back(id, offset);
        return 0;
    }

private:
    std::vector<std::pair<uint16_t, size_t>> firsts_; // a holder has few kinds
};

// The bytes a colour or percentage chunk's value takes (12 for floats, 3
// for bytes, 4 and 2 for percentages); 0 for any other chunk.
size_t value_size_3ds(uint16_t id);

// Checks a 3DS file that lib3ds is about to read, and makes it safe to read:
// lengths within their parents, counts within their chunks, material group
// face numbers within the mesh's faces, keyframer nodes without cycles and
// no deeper than kMax3dsChunkDepth. A node whose parent is no node before
// it becomes a top-level node (its parent word is rewritten in bytes).
// Results: false with *error for a file lib3ds must not read.
bool check_3ds_for_lib3ds(std::vector<unsigned char> *bytes, std::string *error);

// The exporter and importer through lib3ds ("3DS" rows of the registry).
extern "C" {
VorlObject *do_lib3ds_load(char *path);
// Writes the whole world to path; 1 when written, 0 otherwise.
int lib3ds_export(const char *path);
}
// The registry's exporter shape: writes the world whatever object it gets.
int lib3ds_export_world(char *path, VorlObject *world);

// The direct reader and writer, outside the registries.
extern "C" {
// A new ordinary object holding one child per material group of every
// mesh; NULL (after its message) when the file cannot be read.
VorlObject *vorl_import_3ds(const char *path);
// Reads the file as vorl_import_3ds does, without keeping what it read.
// Results: 1 when the file was read; 0 after the dialog "failed to load 3ds
// file %s".
int load_3ds_file(const char *path);
// Writes the scene below world; 1 when written, 0 when not (the old file
// is then kept).
int vorlSave3ds(const char *path, VorlObject *world);
// vorlSave3ds with status messages and the shortened-names dialog.
int write_3ds(const char *path, VorlObject *world);
}

// One data item of a chunk being written: elements of 1, 2 or 4 bytes,
// stored little-endian as they will be written.
class Save3dsData {
public:
    Save3dsData(int element_size, size_t count) : element_size_(element_size), count_(count)
    {
        bytes_.reserve((size_t)element_size * count);
    }
    void add_u8(uint8_t value) { bytes_.push_back(value); }
    void add_u16(uint16_t value);
    void add_u32(uint32_t value);
    void add_float(float value);
    size_t size() const { return bytes_.size(); }
    void write(std::vector<unsigned char> *out) const;

private:
    int element_size_;
    size_t count_;
    std::vector<unsigned char> bytes_;
};

// A chunk being written: its data items in order, then its sub-chunks.
class Save3dsChunk {
public:
    explicit Save3dsChunk(uint16_t id) : id_(id) {}
    uint16_t id() const { return id_; }
    Save3dsData &add_data(int element_size, size_t count);
    Save3dsChunk &add_chunk(uint16_t id);
    // Conveniences: one data item holding a zero-ended string, a u16, a
    // float.
    void add_string(const char *text);
    void add_u16(uint16_t value);
    void add_float(float value);
    // The whole length: header, data items and sub-chunks.
    uint64_t size() const;
    // Appends the chunk to out. Results: false when a length does not fit
    // in 32 bits (nothing useful is then in out).
    bool write(std::vector<unsigned char> *out) const;

private:
    uint16_t id_;
    std::vector<Save3dsData> data_;
    std::vector<std::unique_ptr<Save3dsChunk>> children_;
};

// The textured material chunks of one object (one per material its
// surfaces use, when it has a texture), and of an object tree, depth first.
void object_create_textured_material_chunks(VorlObject *object, Save3dsChunk *editor);
void collect_textured_materials(VorlObject *object, Save3dsChunk *editor);

// The file-name part of the object's texture as a 3DS map name: "" without
// a texture; a name longer than 12 characters keeps its last 12 (so that
// the extension survives), and *shortened is then set.
std::string texture_name_3ds(VorlObject *object, bool *shortened);
// 3DS counts are 16 bits: the largest point, face and group count.
constexpr int kMax3dsCount = 65535;

// ===========================================================================
// rib_write.cpp: RenderMan RIB files (".rib")
// ===========================================================================

// Registry info text.
extern const char *vorl_export_renderman_info;

// Writes the scene below world as RenderMan RIB text: with the preference
// output_rib_header, the image format (the perspective view's size, else
// 400 x 400), projection, default lights and the camera transform inside
// WorldBegin / WorldEnd; then the lights as numbered point lights and each
// object (lights excepted) as a TransformBegin / AttributeBegin block in its
// parent's frame, its children nested inside. The x axis is mirrored:
// positions, normals (smooth corners' or the surface's) and frames are
// written so that the composed blocks give the scene with x negated.
// Polygons of 3 or 4 corners are written whole, larger ones as triangles;
// points, lines and two-corner polygons are reported and skipped.
// rib_textures adds the paintedplastic surface and "st" lists on textured
// objects, rib_use_object_data the object's data text.
// Results: 1 when written; 0 after "can't open file for writing: %s" or "can't
// write file %s" on standard output (an old file is then kept).
// Side effects: progress and skip messages on standard output.
int write_renderman(char *path, VorlObject *world);

// ===========================================================================
// dive_write.cpp, massive_write.cpp, dvs_write.cpp: DIVE (".vr"), MASSIVE
// (".massive") and DIV-VIZ2 (".dvs") scenes
// ===========================================================================

extern const char *vorl_export_dive_info;
extern const char *vorl_export_massive_info;
extern const char *vorl_export_dvs_info;

// A DIVE world file: the lights as point-light objects, then every object
// below the world as an object block in its parent's frame (rotation,
// translation, corners in its own coordinates), its children nested in it
// as "subs"; one material line per material it uses, in order of first
// use, one view of each material's polygons and one view per line. A light
// writes no block of its own; its children take its place. Written through
// save_export.
// Results: 1; 0 when the file cannot be created ("can't open file for
// writing") or written ("can't write file %s"); the old file is then kept.
// Side effects: "written file %s" on stdout.
int write_dive(char *path, VorlObject *world);
// A MASSIVE scene: one block of nested braces per object below the world,
// each surface (lines too) a shape of its corners in the object's own
// coordinates coloured by its material, the descendants nested in the
// body, each object's frame in its parent's. Written through save_export;
// results as write_dive.
// Side effects: "written Massive file %s" on stdout.
int write_massive(char *path, VorlObject *world);
// A DIV-VIZ2 scene: path + ".vmf" holds every palette material as
// "VORLMAT<index>", path + ".vgf" the objects below the world as groups of
// surfaces per material (positions, normals and u, v as stored) that name
// their material as "<path>:VORLMAT<index>". Both files are written
// before either replaces an old one (save_exports).
// Results: 1; 0 after a dialog when either file cannot be created or
// written; all old files are then kept.
// Side effects: "written material file %s" and "written geometry file %s"
// on stdout.
int write_dvs(char *path, VorlObject *world);

// ===========================================================================
// dxf_colours.cpp, dxf_read.cpp: DXF drawings (".dxf"); rwx_read.cpp:
// RenderWare scripts (".rwx"); vector_read.cpp: 2D point lists (".vec",
// ".r2v")
// ===========================================================================

extern const char *vorl_import_dxf_info;
extern const char *vorl_import_rwx_info;
extern const char *vorl_import_vector_info;

// The AutoCAD colour index table: 256 colours as red, green, blue from 0
// to 1. A number outside 0 to 255 (256 "by layer", negative "layer off")
// has no entry and gives entry 7, white.
void dxf_colour(int number, float rgb[3]);
// The entry as a packed 0xRRGGBB, each component times 255 truncated.
long dxf_colour_rgb(int number);

// The most memory, in bytes, the copies made for INSERT entities may take
// in all. A drawing whose blocks insert each other many times over (each
// level doubling the one before) is refused with a message: at once when
// its structure shows it, else when its next copy would pass the most,
// before that copy is made.
constexpr long long kMaxDxfInsertedBytes = 512ll << 20;
// The deepest blocks may nest inside blocks; an insert that would nest
// deeper is skipped with a message.
constexpr int kMaxDxfBlockNesting = 256;

// Reads a DXF drawing: LINE, LWPOLYLINE, POLYLINE with its VERTEX entities
// (3D polylines and polyface meshes), 3DFACE, CIRCLE, ARC, TEXT, and BLOCK
// definitions placed by INSERT (scaled, rotated about z, then moved to the
// insertion point; an INSERT inside a block puts its copy into that
// block). Geometry outside blocks goes into one object; corners at the
// same position of an object share a vertex. Surfaces take the colour of
// the colour number (group 62), which carries over from one entity, and
// one import, to the next.
// Results: a world container holding that object, the inserted copies and
// the block definitions (each kept when it has vertices or children);
// NULL when the file cannot be opened, and, after "failed to load dxf
// file" on stderr, for a file that ends before its "EOF" entity or holds
// an unreadable group code or value; after a message dialog when the
// copies its inserts make would pass kMaxDxfInsertedBytes.
// Side effects: status-line messages and the progress bar; the selection
// is cleared when something was read; trace lines on stdout.
VorlObject *vorl_import_dxf(char *path);
// The reader itself, with the most bytes inserted copies may take.
VorlObject *load_dxf_file(const char *path, long long max_inserted_bytes = kMaxDxfInsertedBytes);

// Reads the clumps of a RenderWare script ("ClumpBegin" ... "ClumpEnd"
// with "Vertex", "Triangle" and "Quad" lines); a clump begun inside another
// is a clump of its own. Results: a new group whose children are the
// closed clumps, normals computed; NULL for a file that cannot be opened
// ("can't open file for reading") or holds a vertex that is not three
// finite numbers (the line named), both on stdout, and, in silence, for one
// whose closed clumps hold no vertex (prose, an empty file).
VorlObject *vorl_import_rwx(char *path);

// Reads lists of 2D points: a count, then that many x y pairs, each list an
// open line over the points (x, 0, y) with shared vertices; lines starting
// with "#" are comments. Results: one new object of those lines; NULL for a
// file that cannot be opened ("can't open file for reading"), a count that
// is no number or above kMaxSurfaceCorners ("file error num vect") or a
// pair that is missing or not finite ("file error reading float pair"),
// all on stdout, and, in silence, for a file that holds no point.
VorlObject *vorl_import_vector(char *path);

// ===========================================================================
// pov_write.cpp: POV-Ray scene files (".pov")
// ===========================================================================

// Registry info text.
extern const char *vorl_export_pov_info;

// Writes the scene as a POV-Ray scene: the header preference, the camera of
// the perspective view (a default one without), the lights, a texture
// "vorl_col_<index>" per palette material, and every object of the tree
// below world (itself included) at its subdivided form: a textured one as a
// mesh2 with an image map, the others as one union of triangles per
// material; then the headlight.
// Results: 1; 0 after a message_dialog when the file cannot be created or
// written (the old file is then kept).
// Side effects: "written file %s", the missing camera and degenerate
// triangles on stdout; subdivided copies are built where missing.
int write_POV(char *path, VorlObject *world);

// ===========================================================================
// kml_write.cpp, stl_write.cpp: placemarks for globe viewers (".kml") and
// ASCII STL triangles (".stl")
// ===========================================================================

// Registry info texts.
extern const char *vorl_export_kml_info;
extern const char *vorl_export_stl_info;

// Registers the KML exporter and attaches kml_settings as its settings
// function.
void register_kml_export();
// Asks the script procedure kml_settings, which shows the settings dialog
// and fills the kml_export_ preferences.
// Results: 1 when it answers exactly "true", else 0 (the export is
// cancelled).
int kml_settings();
// Metres in one degree of latitude and of longitude at latitude (degrees).
void calc_metres_in_degree(double latitude, float *per_latitude_degree,
                           float *per_longitude_degree);

// Writes every surface of the world and of the objects below it (a
// subdivided object at its subdivided form) as a placemark of one polygon,
// its corners turned about the vertical axis by minus kml_export_rotation
// degrees and placed around kml_export_longitude, kml_export_latitude in
// degrees, kml_export_altitude metres higher, as "lon,lat,alt" tuples of a
// closed ring; the document is named kml_export_name. A missing preference
// counts as 0, a missing name as empty.
// Results: 1 when written; 0 after a message_dialog when the file cannot be
// opened or written (an older file there stays).
int write_kml(char *path, VorlObject *world);

// Writes every polygon of the world and of the objects below it as
// triangles (larger polygons triangulated, lines left out, subdivision not
// applied), each with the unit normal of its corners' turn.
// Results: 1 when written; 0 after a message_dialog when the file cannot be
// opened or written (an older file there stays).
int write_stl(char *path, VorlObject *world);

// ===========================================================================
// format_table.cpp: the built-in importers, exporters and texture loaders
// ===========================================================================

// vorl_register_builtin_texture_loaders (model/texture.h) and
// vorl_register_internal_file_importers / _exporters (format_table.h), the tables
// the registries below this layer are filled from at start-up.
