// Quake II MD2 models: the reader on a real model and on hostile files, the
// writer, and the two together.
#include "byte_mutant_judge.h"
#include "file_size_limit.h"
#include "formats/format_table.h"
#include "formats/formats.h"
#include "import_fixture.h"
#include "model/bounds.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "support/file_mutations.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = VORL_FIXTURES_DIR "/formats/md2/";

// Little-endian fields of a file, read and written by the test.
void put32(std::string &bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = (char)((uint32_t)value >> (8 * i) & 0xff);
}
int32_t get32(const std::string &bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; i++)
        value |= (uint32_t)(unsigned char)bytes[at + i] << (8 * i);
    return (int32_t)value;
}
float get_float(const std::string &bytes, size_t at)
{
    const uint32_t bits = (uint32_t)get32(bytes, at);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}
int get16(const std::string &bytes, size_t at)
{
    return (int16_t)((unsigned char)bytes[at] | (unsigned char)bytes[at + 1] << 8);
}

// Header fields by their place among the 17 integers.
enum Field {
    kIdent, kVersion, kSkinWidth, kSkinHeight, kFrameSize, kSkinCount, kVertexCount,
    kTexCoordCount, kTriangleCount, kGlCommandCount, kFrameCount, kSkinsAt, kTexCoordsAt,
    kTrianglesAt, kFramesAt, kGlCommandsAt, kEndAt
};
int32_t header(const std::string &bytes, Field field)
{
    return get32(bytes, 4 * (size_t)field);
}

// One triangle over vertices (1, 2, 3), (4, 5, 6), (7, 8, 9) (bytes with
// scale 1 and translate 0) and texture coordinates (0, 0), (128, 0),
// (0, 256), laid out as the published format has it.
std::string small_model(int skin_width = 256, int skin_height = 256)
{
    std::string bytes(68, '\0');
    memcpy(&bytes[0], "IDP2", 4);
    const int32_t fields[] = {8,  skin_width, skin_height, 52, 0,  3,   3,   1,
                              1,  1,          68,          68, 80, 92,  144, 148};
    for (int i = 0; i < 16; i++)
        put32(bytes, 4 + 4 * (size_t)i, fields[i]);
    const int16_t texcoords[] = {0, 0, 128, 0, 0, 256};
    const int16_t triangle[] = {0, 1, 2, 0, 1, 2};
    for (int16_t value : texcoords)
        bytes += std::string{(char)(value & 0xff), (char)(value >> 8 & 0xff)};
    for (int16_t value : triangle)
        bytes += std::string{(char)(value & 0xff), (char)(value >> 8 & 0xff)};
    const float frame_numbers[] = {1, 1, 1, 0, 0, 0};
    for (float value : frame_numbers)
        bytes.append((const char *)&value, 4);
    bytes += std::string("frame0") + std::string(10, '\0');
    for (int v = 0; v < 3; v++)
        bytes += std::string{(char)(3 * v + 1), (char)(3 * v + 2), (char)(3 * v + 3), 0};
    bytes += std::string(4, '\0'); // one GL command word
    return bytes;
}

struct CornerExpected {
    float x, y, z, u, v;
};

void expect_corners(Surface *surface, const std::vector<CornerExpected> &expected)
{
    std::vector<svertex_t *> corners = corners_of(surface);
    ASSERT_EQ(corners.size(), expected.size());
    for (size_t k = 0; k < corners.size(); k++) {
        SCOPED_TRACE(k);
        const point3_t &p = corners[k]->vertex->position;
        EXPECT_NEAR(p.x, expected[k].x, 1e-5);
        EXPECT_NEAR(p.y, expected[k].y, 1e-5);
        EXPECT_NEAR(p.z, expected[k].z, 1e-5);
        EXPECT_NEAR(corners[k]->u, expected[k].u, 1e-6);
        EXPECT_NEAR(corners[k]->v, expected[k].v, 1e-6);
    }
}

VorlImage *load_skin_sized_image(char *path)
{
    VorlImage *image = new_vorlimage(path);
    vorl_image_set_dim(image, 220, 193, 3);
    vorl_image_set_data(image, static_cast<unsigned char *>(calloc(220 * 193 * 3, 1)));
    return image;
}

class Md2Files : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        prefs.md2_swap_yz = 1;
    }
    void TearDown() override
    {
        ImportTest::TearDown();
        prefs.md2_swap_yz = 1;
    }

    std::string file(const std::string &bytes, const char *name = "model.md2")
    {
        return ImportTest::file(bytes, name);
    }
    VorlObject *import(const std::string &path) { return import_with(vorl_import_md2, path); }
    // Writes the scene; the file's bytes, "" when none was written.
    std::string export_scene(int *answer = nullptr)
    {
        const std::string path = dir_.path() + "/out.md2";
        remove(path.c_str());
        testing::internal::CaptureStdout();
        const int written = write_md2(const_cast<char *>(path.c_str()), world);
        out_ = testing::internal::GetCapturedStdout();
        if (answer)
            *answer = written;
        return read_file(path);
    }
};

// ---- reading ----

// Counts and the first triangle worked out from the file: its header holds
// 366 vertices, 487 texture coordinates, 654 triangles, 198 frames, no
// skin, a skin size of 220 x 193; the frame 0 positions of the 366 are all
// distinct, and the first triangle is vertices 294, 296, 295 with texture
// coordinates (142, 45), (123, 4), (113, 47).
TEST_F(Md2Files, RealModelGivesItsFirstFrame)
{
    VorlObject *object = import(kFixtures + "faerie.md2");
    ASSERT_NE(object, nullptr) << out_;
    EXPECT_EQ(out_.find("MD2 import:"), std::string::npos) << out_;
    EXPECT_EQ(object->type, OBJECT_NORMAL);
    EXPECT_EQ(object->numchildren, 0);
    EXPECT_EQ(object->numvert, 366);
    EXPECT_EQ(object->numsurface, 654);
    // The model names no skin, so the object shows no texture.
    EXPECT_EQ(object->has_texture, 0);
    for (Surface *surface : surfaces_of(object))
        ASSERT_EQ(surface->smooth, 1);
    // Surfaces are prepended: the file's first triangle is the last; y and
    // z swapped, u and v scaled by the skin's size.
    expect_corners(surfaces_of(object).back(),
                   {{-9.961065f, 26.622890f, 6.634901f, 142 / 220.0f, 1 - 45 / 193.0f},
                    {-3.108369f, 13.579853f, 1.700524f, 123 / 220.0f, 1 - 4 / 193.0f},
                    {-14.450764f, 18.674789f, 10.130083f, 113 / 220.0f, 1 - 47 / 193.0f}});

    // No vertices, and a triangle that uses vertex 0.
    const std::string malformed = kFixtures + "malformed_zero_numvertices.md2";
    EXPECT_EQ(import(malformed), nullptr);
    EXPECT_EQ(out_, "Can't read MD2 file " + malformed +
                        ": triangle 0 refers to a vertex or texture coordinate it does not "
                        "have.\n");
}

TEST_F(Md2Files, TextureCoordinatesFollowTheSkinSizeAndAxesThePreference)
{
    static const struct {
        const char *name;
        int skin_width, skin_height;
        int swap;
        std::vector<CornerExpected> corners;
    } kCases[] = {
        {"256 x 256, swapped", 256, 256, 1, {{1, 3, 2, 0, 1}, {4, 6, 5, 0.5f, 1}, {7, 9, 8, 0, 0}}},
        {"no skin size", 0, 0, 1, {{1, 3, 2, 0, 1}, {4, 6, 5, 0.5f, 1}, {7, 9, 8, 0, 0}}},
        {"512 x 128, not swapped", 512, 128, 0,
         {{1, 2, 3, 0, 1}, {4, 5, 6, 0.25f, 1}, {7, 8, 9, 0, -1}}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        prefs.md2_swap_yz = c.swap;
        VorlObject *object = import(file(small_model(c.skin_width, c.skin_height)));
        ASSERT_NE(object, nullptr) << out_;
        ASSERT_EQ(object->numsurface, 1);
        expect_corners((Surface *)object->surfacelist->data, c.corners);
        EXPECT_EQ(out_.find("MD2 import:"), std::string::npos) << out_;
    }
    // A negative size is damage: the coordinates are taken in 256 x 256, and
    // that is told.
    prefs.md2_swap_yz = 1;
    VorlObject *object = import(file(small_model(-4, 256)));
    ASSERT_NE(object, nullptr) << out_;
    expect_corners((Surface *)object->surfacelist->data,
                   {{1, 3, 2, 0, 1}, {4, 6, 5, 0.5f, 1}, {7, 9, 8, 0, 0}});
    EXPECT_NE(out_.find("MD2 import: the skin size -4 x 256 is negative"), std::string::npos)
        << out_;
}

// A header whose counts, offsets or indices point outside the file or its
// tables is refused with one message, before anything is allocated for it.
TEST_F(Md2Files, HostileHeadersAreRefused)
{
    const std::string good = small_model();
    struct Change {
        const char *name;
        Field field;
        int32_t value;
        const char *reason;
    };
    static const Change kCases[] = {
        {"wrong ident", kIdent, 0x32504449 + 1, "it is not an MD2 model (no \"IDP2\" at its start)"},
        {"negative triangle count", kTriangleCount, -1, "its triangles lie outside the file"},
        {"huge triangle count", kTriangleCount, 0x7fffffff, "its triangles lie outside the file"},
        {"texture coordinates past the end", kTexCoordsAt, 150,
         "its texture coordinates lie outside the file"},
        {"negative offset", kTrianglesAt, -12, "its triangles lie outside the file"},
        {"vertex count past the end", kVertexCount, 1 << 20,
         "its vertex count does not fit the file"},
        {"more frames than the file holds", kFrameCount, 3, "its frames lie outside the file"},
        {"skins past the end", kSkinCount, 2, "its skins lie outside the file"},
        {"GL commands past the end", kGlCommandCount, 2, "its GL commands lie outside the file"},
        {"vertex index beyond the count", kVertexCount, 2,
         "triangle 0 refers to a vertex or texture coordinate it does not have"},
        {"texture coordinate beyond the count", kTexCoordCount, 2,
         "triangle 0 refers to a vertex or texture coordinate it does not have"},
        {"triangles without a frame", kFrameCount, 0, "it has triangles but no frame"},
        {"no triangle", kTriangleCount, 0, "it holds no triangle"},
    };
    for (const Change &c : kCases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        put32(bytes, 4 * (size_t)c.field, c.value);
        const std::string path = file(bytes);
        EXPECT_EQ(import(path), nullptr);
        EXPECT_EQ(out_, "Can't read MD2 file " + path + ": " + c.reason + ".\n");
    }

    // A scale that carries the positions past the range of floats.
    std::string far = good;
    const float huge = 3e38f;
    memcpy(&far[92], &huge, 4);
    const std::string path = file(far);
    EXPECT_EQ(import(path), nullptr);
    EXPECT_EQ(out_, "Can't read MD2 file " + path +
                        ": its positions lie beyond the range of numbers.\n");
}

// The real model cut at each of its section and record boundaries, and the
// small one at every byte, is refused with one message.
TEST_F(Md2Files, FileCutShortIsRefused)
{
    const std::string real = read_file(kFixtures + "faerie.md2");
    ASSERT_EQ(real.size(), 320996u);
    const size_t frames_at = (size_t)header(real, kFramesAt);
    const size_t frame_size = (size_t)header(real, kFrameSize);
    std::vector<size_t> cuts = {0, 3, 4, 67, 68, (size_t)header(real, kTrianglesAt),
                                frames_at - 12, frames_at, frames_at + 40, frames_at + frame_size,
                                frames_at + 100 * frame_size,
                                (size_t)header(real, kGlCommandsAt), real.size() - 4,
                                real.size() - 1};
    const std::string path = dir_.path() + "/cut.md2";
    for (size_t length : cuts) {
        SCOPED_TRACE(length);
        write_file(path, real.substr(0, length));
        EXPECT_EQ(import(path), nullptr);
        EXPECT_EQ(out_.rfind("Can't read MD2 file " + path + ": ", 0), 0u) << out_;
        EXPECT_EQ(std::count(out_.begin(), out_.end(), '\n'), 1);
    }
    const std::string small = small_model();
    for (size_t length = 0; length < small.size(); length++) {
        SCOPED_TRACE(length);
        write_file(path, small.substr(0, length));
        EXPECT_EQ(import(path), nullptr);
        EXPECT_EQ(out_.rfind("Can't read MD2 file " + path + ": ", 0), 0u) << out_;
    }
    EXPECT_EQ(import(dir_.path() + "/missing.md2"), nullptr);
    EXPECT_EQ(out_, "Can't open MD2 file " + dir_.path() + "/missing.md2\n");
}

// A file whose header gives an end past its last byte was cut short after
// what the sections name: it reads, and says so.
TEST_F(Md2Files, HeaderEndPastTheFileIsTold)
{
    std::string bytes = small_model();
    put32(bytes, 4 * (size_t)kEndAt, (int32_t)bytes.size() + 100);
    ASSERT_NE(import(file(bytes)), nullptr) << out_;
    EXPECT_NE(notes_.find("MD2 import: the file ends at offset " + std::to_string(bytes.size()) +
                          ", before the end its header gives (offset " +
                          std::to_string(bytes.size() + 100) + "): it was cut short"),
              std::string::npos)
        << notes_;
}

// Every count of the real and the small model shortened, lengthened and
// zeroed, every section doubled in place, the ident and the version
// flipped: each copy refused with its one message, read with a note, or
// read whole.
TEST_F(Md2Files, DamagedCopiesAreRefusedToldOrReadWhole)
{
    static const Field kCounts[] = {kFrameSize,     kSkinCount,      kVertexCount, kTexCoordCount,
                                    kTriangleCount, kGlCommandCount, kFrameCount};
    static const struct {
        Field at, count;
        size_t item_size; // 0: a frame's
    } kSections[] = {{kSkinsAt, kSkinCount, 64},
                     {kTexCoordsAt, kTexCoordCount, 4},
                     {kTrianglesAt, kTriangleCount, 12},
                     {kFramesAt, kFrameCount, 0},
                     {kGlCommandsAt, kGlCommandCount, 4}};
    for (const std::string &good : {read_file(kFixtures + "faerie.md2"), small_model()}) {
        VorlObject *whole = import(file(good));
        ASSERT_NE(whole, nullptr) << out_;
        ASSERT_EQ(notes_, "");
        const std::string expected = model_digest(whole);
        std::vector<std::pair<std::string, std::string>> mutants;
        for (Field field : kCounts)
            for (int change : {-1, 1, 0}) {
                std::string bytes = good;
                const int32_t value = header(good, field);
                put32(bytes, 4 * (size_t)field, change ? value + change : 0);
                mutants.push_back(
                    {"field " + std::to_string(field) + " " + std::to_string(change), bytes});
            }
        for (const auto &section : kSections) {
            const size_t item =
                section.item_size ? section.item_size : 40 + 4 * (size_t)header(good, kVertexCount);
            const size_t start = (size_t)header(good, section.at);
            const size_t length = item * (size_t)header(good, section.count);
            if (length == 0)
                continue;
            std::string bytes = good;
            bytes.insert(start + length, good.substr(start, length));
            mutants.push_back({"section " + std::to_string(section.at) + " twice", bytes});
        }
        for (size_t at : {0, 3, 4}) {
            std::string bytes = good;
            bytes[at] = (char)(bytes[at] ^ 0x20);
            mutants.push_back({"byte " + std::to_string(at) + " flipped", bytes});
        }
        for (const auto &mutant : mutants) {
            SCOPED_TRACE(mutant.first);
            const std::string path = file(mutant.second);
            VorlObject *read = import(path);
            if (!read) {
                EXPECT_EQ(out_.rfind("Can't read MD2 file " + path + ": ", 0), 0u) << out_;
                continue;
            }
            if (notes_.empty())
                EXPECT_EQ(model_digest(read), expected);
        }
    }
}

// Bytes flipped, inserted, deleted, the header's counts and offsets moved
// and the file cut anywhere: refused with a reason, told, or read whole.
TEST_F(Md2Files, ByteMutantsAreRefusedToldOrReadWhole)
{
    const std::string good = small_model();
    VorlObject *whole = import(file(good));
    ASSERT_NE(whole, nullptr) << out_;
    ASSERT_EQ(notes_, "");
    expect_byte_mutants_judged("MD2", binary_byte_mutants(good), model_digest(whole), true,
                               [&](const std::string &bytes) {
                                   VorlObject *read = import(file(bytes));
                                   return MutantRead{read == nullptr, notes_,
                                                     read ? model_digest(read) : ""};
                               });
}

// ---- writing ----

// Frame 0 of a written file: scale, translate, and each vertex's bytes.
struct Frame {
    float scale[3], translate[3];
    std::vector<std::array<int, 4>> vertices;
};

Frame frame_of(const std::string &bytes)
{
    Frame frame;
    const size_t at = (size_t)header(bytes, kFramesAt);
    for (int i = 0; i < 3; i++) {
        frame.scale[i] = get_float(bytes, at + 4 * i);
        frame.translate[i] = get_float(bytes, at + 12 + 4 * i);
    }
    for (int v = 0; v < header(bytes, kVertexCount); v++) {
        std::array<int, 4> packed;
        for (int i = 0; i < 4; i++)
            packed[i] = (unsigned char)bytes[at + 40 + 4 * v + i];
        frame.vertices.push_back(packed);
    }
    return frame;
}

TEST_F(Md2Files, CubeIsWrittenAsEightVerticesPackedIntoTheBox)
{
    fixture::build_scene("cube");
    const std::string bytes = export_scene();
    ASSERT_FALSE(bytes.empty()) << out_;
    EXPECT_TRUE(said("Warning: no textures in model, assuming 256x256 texture dimensions"));
    EXPECT_TRUE(said("MD2 export completed"));
    EXPECT_EQ(bytes.substr(0, 4), "IDP2");
    EXPECT_EQ(header(bytes, kVersion), 8);
    EXPECT_EQ(header(bytes, kSkinWidth), 0);
    EXPECT_EQ(header(bytes, kSkinHeight), 0);
    EXPECT_EQ(header(bytes, kSkinCount), 0);
    EXPECT_EQ(header(bytes, kVertexCount), 8);
    EXPECT_EQ(header(bytes, kTriangleCount), 12);
    EXPECT_EQ(header(bytes, kFrameSize), 40 + 4 * 8);
    EXPECT_EQ(header(bytes, kFrameCount), 1);
    EXPECT_EQ(header(bytes, kGlCommandCount), 1);
    // The sections follow one another and the end is the file's end.
    const int32_t texcoords = header(bytes, kTexCoordCount);
    EXPECT_GE(texcoords, 1);
    EXPECT_EQ(header(bytes, kSkinsAt), 68);
    EXPECT_EQ(header(bytes, kTexCoordsAt), 68);
    EXPECT_EQ(header(bytes, kTrianglesAt), 68 + 4 * texcoords);
    EXPECT_EQ(header(bytes, kFramesAt), 68 + 4 * texcoords + 12 * 12);
    EXPECT_EQ(header(bytes, kGlCommandsAt), header(bytes, kFramesAt) + 72);
    EXPECT_EQ(header(bytes, kEndAt), (int32_t)bytes.size());
    EXPECT_EQ(bytes.substr((size_t)header(bytes, kFramesAt) + 24, 16),
              std::string("frame0") + std::string(10, '\0'));
    const Frame frame = frame_of(bytes);
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(frame.scale[i], 1 / 255.0f);
        EXPECT_EQ(frame.translate[i], 0);
    }
    for (const auto &vertex : frame.vertices)
        for (int i = 0; i < 3; i++)
            EXPECT_TRUE(vertex[i] == 0 || vertex[i] == 255) << vertex[i];
}

// A flat square (the grid lies in z = 0 and faces +z) packs its flat axis
// with scale 1 into bytes 0; its normal, swapped with the positions, picks
// the table's (0, 1, 0) entry. The two triangles share two vertices.
TEST_F(Md2Files, FlatSquarePacksItsFlatAxisAndNormal)
{
    fixture::add_to_world(fixture::grid("square", 1, 1, {2, 3, 0}, 2));
    static const struct {
        int swap;
        int flat_axis;
        int normal_index;
    } kCases[] = {{1, 1, 32}, {0, 2, 5}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.swap);
        prefs.md2_swap_yz = c.swap;
        const std::string bytes = export_scene();
        ASSERT_FALSE(bytes.empty()) << out_;
        EXPECT_EQ(header(bytes, kVertexCount), 4);
        EXPECT_EQ(header(bytes, kTriangleCount), 2);
        const Frame frame = frame_of(bytes);
        EXPECT_EQ(frame.scale[c.flat_axis], 1.0f);
        EXPECT_EQ(frame.scale[0], 2 / 255.0f);
        EXPECT_EQ(frame.translate[0], 2.0f);
        for (const auto &vertex : frame.vertices) {
            EXPECT_EQ(vertex[c.flat_axis], 0);
            EXPECT_EQ(vertex[3], c.normal_index);
        }
    }
    EXPECT_EQ(md2_VertexNormals[32][1], 1.0);
    EXPECT_EQ(md2_VertexNormals[5][2], 1.0);
}

// A refused scene is said in a dialog, as the other exporters say theirs,
// not only on standard output.
TEST_F(Md2Files, ScenesThatCannotBeWrittenWriteNothing)
{
    UiSink ui;
    int answer = 1;
    fixture::add_to_world(fixture::group("only a group"));
    EXPECT_EQ(export_scene(&answer), "");
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ui.calls("tk_messageBox"),
              std::vector<std::string>{"Error: no surfaces to export, file not saved."});
    ui.clear();

    // 21846 separate triangles: 65538 vertices, more than 16-bit indices
    // can tell apart.
    VorlObject *many = fixture::add_to_world(vorl_new_object());
    for (int i = 0; i < 21846; i++) {
        Vertex *corners[3];
        for (int k = 0; k < 3; k++) {
            point3_t p = {(float)i, (float)k, 0};
            corners[k] = object_add_new_vertex_head(many, &p);
        }
        vorl_object_add_triangle(many, corners[0], corners[1], corners[2]);
    }
    EXPECT_EQ(export_scene(&answer), "");
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ui.calls("tk_messageBox"),
              std::vector<std::string>{"Error: more than 65535 distinct vertices or texture "
                                       "coordinates, file not saved."});
}

// Scene -> file -> scene: the same triangles, each position within one
// packing step (the box / 255 per axis) of where it was.
TEST_F(Md2Files, WrittenModelReadsBackWithinThePackingStep)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube", {-3.3f, 0.7f, 1.1f}, 2.5f));
    fixture::add(cube, fixture::triangle("tri", {0.3f, -1.9f, 4.2f}));
    const std::string path = dir_.path() + "/round.md2";
    testing::internal::CaptureStdout();
    ASSERT_EQ(write_md2(const_cast<char *>(path.c_str()), world), 1);
    testing::internal::GetCapturedStdout();
    VorlObject *read = import(path);
    ASSERT_NE(read, nullptr) << out_;
    EXPECT_EQ(notes_, "") << "the program's own file reads without a box";
    EXPECT_EQ(read->numvert, 11);
    EXPECT_EQ(read->numsurface, 13);

    // The bound only widens what it is given: from the empty corners.
    point3_t max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    point3_t min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    find_children_bound(world, &max, &min);
    const float step[3] = {(max.x - min.x) / 255, (max.y - min.y) / 255, (max.z - min.z) / 255};
    std::vector<point3_t> originals;
    for (VorlObject *object : {cube, (VorlObject *)cube->childrenlist->data})
        for (listitem *link = object->vertexlist; link; link = link->next)
            originals.push_back(((Vertex *)link->data)->position);
    for (listitem *link = read->vertexlist; link; link = link->next) {
        const point3_t &p = ((Vertex *)link->data)->position;
        bool near = false;
        for (const point3_t &o : originals)
            near = near || (std::fabs(p.x - o.x) <= step[0] * 1.001f &&
                            std::fabs(p.y - o.y) <= step[1] * 1.001f &&
                            std::fabs(p.z - o.z) <= step[2] * 1.001f);
        EXPECT_TRUE(near) << p.x << " " << p.y << " " << p.z;
    }
}

// The first textured object's texture is the skin: its file name without
// directories, its size, and pixel texture coordinates wrapped into it.
TEST_F(Md2Files, TextureBecomesTheSkin)
{
    vorl_register_texture_loader(".skin", "skin-sized test images", load_skin_sized_image);
    const int id = add_new_texture_opt("/models/faerie/faerie2.skin", "faerie2.skin");
    ASSERT_GE(id, 0);
    VorlObject *textured = fixture::add_to_world(fixture::triangle("tri"));
    object_texture_set(textured, id);
    svertex_t *corner = (svertex_t *)((Surface *)textured->surfacelist->data)->corners->data;
    corner->u = 1.0f;
    corner->v = -0.5f; // t = 1.5 x 192 = 288, wrapped to 95
    fixture::add_to_world(fixture::triangle("plain", {5, 0, 0}));

    const std::string bytes = export_scene();
    ASSERT_FALSE(bytes.empty()) << out_;
    EXPECT_FALSE(said("Warning: no textures in model, assuming 256x256 texture dimensions"));
    EXPECT_EQ(header(bytes, kSkinWidth), 220);
    EXPECT_EQ(header(bytes, kSkinHeight), 193);
    EXPECT_EQ(header(bytes, kSkinCount), 1);
    EXPECT_EQ(header(bytes, kTexCoordsAt), 68 + 64);
    EXPECT_EQ(bytes.substr(68, 64), "faerie2.skin" + std::string(52, '\0'));
    bool found = false;
    for (int i = 0; i < header(bytes, kTexCoordCount); i++) {
        const size_t at = (size_t)header(bytes, kTexCoordsAt) + 4 * (size_t)i;
        EXPECT_LT(get16(bytes, at), 220);
        EXPECT_LT(get16(bytes, at + 2), 193);
        EXPECT_GE(get16(bytes, at + 2), 0);
        found = found || (get16(bytes, at) == 219 && get16(bytes, at + 2) == 95);
    }
    EXPECT_TRUE(found);

    // A second texture is not written; the first stays.
    const int other = add_new_texture_opt("/models/other.skin", "other.skin");
    object_texture_set((VorlObject *)world->childrenlist->next->data, other);
    EXPECT_EQ(export_scene().substr(68, 12), "faerie2.skin");
    EXPECT_TRUE(said("Warning: exporter does not currently support multiple textures"));
}

// A texture whose image could not be read gives no skin: the file is still
// written, and the user is told in a box, not only on standard output.
TEST_F(Md2Files, SkinThatCannotBeReadIsTold)
{
    const int id = texture_register_unread("/models/gone.skin", "gone.skin");
    ASSERT_GE(id, 0);
    VorlObject *textured = fixture::add_to_world(fixture::triangle("tri"));
    object_texture_set(textured, id);
    UiSink ui;
    int answer = 0;
    const std::string bytes = export_scene(&answer);
    EXPECT_EQ(answer, 1);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(header(bytes, kSkinCount), 0);
    EXPECT_TRUE(said("Error: illegal texture data. Exporting without texture."));
    EXPECT_EQ(ui.calls("tk_messageBox"),
              std::vector<std::string>{"MD2 export: the texture 'gone.skin' could not be read: '" +
                                       dir_.path() +
                                       "/out.md2' was written without a skin, its texture "
                                       "coordinates in a skin of 256 x 256."});
}

TEST_F(Md2Files, FailedWriteKeepsTheOldFile)
{
    fixture::build_scene("two_cubes");
    const std::string old_path = file("old contents\n", "old.md2");
    UiSink ui;
    for (const FailingSave &c : failing_saves(dir_.path(), old_path, ".md2")) {
        SCOPED_TRACE(c.name);
        const std::string message =
            c.created ? "Error: export failed, could not write the file"
                      : "Error: export failed, could not open file for writing";
        ui.clear();
        EXPECT_EQ(export_captured(write_md2, c.path, c.limit, world, &out_), 0);
        EXPECT_EQ(ui.calls("tk_messageBox"), std::vector<std::string>{message}) << out_;
        EXPECT_FALSE(said("MD2 export completed"));
    }
    EXPECT_EQ(read_file(old_path), "old contents\n");
    EXPECT_EQ(directory_entries(dir_.path()), std::vector<std::string>{"old.md2"});
}

TEST_F(Md2Files, RegistryLoadsTheModelAndWritesTheScene)
{
    vorl_register_internal_file_importers();
    vorl_register_internal_file_exporters();
    testing::internal::CaptureStdout();
    EXPECT_EQ(vorl_world_import_file((kFixtures + "faerie.md2").c_str()), 1);
    const std::string path = dir_.path() + "/scene.md2";
    EXPECT_EQ(vorl_exporter_write_file("QUAKEMD2", path.c_str()), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(vorl_object_get_num_children(world), 1);
    EXPECT_EQ(((VorlObject *)world->childrenlist->data)->numsurface, 654);
    EXPECT_EQ(header(read_file(path), kVertexCount), 366);
}

} // namespace
