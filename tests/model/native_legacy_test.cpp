// native_legacy_test.cpp: the reader of native model files of versions 0 to 10, over files
// written by hand from the record layout.
#include "model/alloc.h"
#include "model/load_notes.h"
#include "model/bounds.h"
#include "model/material.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "support/file_mutations.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string fixture(const char *name)
{
    return std::string(VORL_FIXTURES_DIR "/vorl/legacy/") + name;
}

// Runs the validator quietly. Results: the number of problems it found.
int problems(VorlObject *object)
{
    testing::internal::CaptureStdout();
    int found = object_validate(object, 0);
    testing::internal::GetCapturedStdout();
    return found;
}

VorlObject *kid(VorlObject *object, int position)
{
    return object ? object_get_kid_at(object, position) : nullptr;
}

// What a leak would leave behind: live entities (objects) and myalloc
// blocks (names, corners). The palette is made afresh first, since a read
// adds the colours it meets to it.
struct Outstanding {
    int entities;
    int blocks;
};

Outstanding outstanding()
{
    create_palette();
    return {fixture::live_entity_count(), get_total_blocks()};
}

void expect_same(const Outstanding &before, const Outstanding &after)
{
    EXPECT_EQ(after.entities, before.entities);
    EXPECT_EQ(after.blocks, before.blocks);
}

// Every test starts from a fresh world and the start-up palette. Objects a
// test reads are freed after it, so LeakSanitizer sees only real leaks.
class LegacyReader : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        create_palette();
    }
    void TearDown() override
    {
        for (VorlObject *object : read_)
            object_free(object);
    }

    // Reads the file with standard output captured into *out (when given).
    VorlObject *read(const std::string &path, std::string *out = nullptr)
    {
        load_notes_take();
        testing::internal::CaptureStdout();
        VorlObject *top = readfile_vorl_old2(path.c_str());
        std::string printed = testing::internal::GetCapturedStdout();
        notes_ = load_notes_take();
        if (out)
            *out = printed;
        if (top)
            read_.push_back(top);
        return top;
    }
    // Reads the file and frees what it gave: nothing may stay allocated.
    void expect_no_leak(const std::string &path)
    {
        Outstanding before = outstanding();
        forget(read(path));
        expect_same(before, outstanding());
    }
    void forget(VorlObject *top)
    {
        if (!top)
            return;
        read_.pop_back();
        object_free(top);
    }

    std::vector<VorlObject *> read_;
    std::string notes_; // what the last read noted for the load's box
};

// ---- one file per version: a world holding the triangle "tri" ----

struct VersionCase {
    const char *file;
    int material;        // the surface's palette index (-1: a new material)
    long diffuse;        // its diffuse colour
    int type;            // surface type
    int smooth;
    int twosided;
    float u, v;          // the first corner's texture coordinates
    point3_t loc;        // the triangle's loc
    point3_t first;      // its first vertex, in world space
    float repeat_u, repeat_v;
};

// Vertices (0,0,0) (2,0,0) (0,2,0). Up to version 6 loc is the middle of
// the box; from 7 on it is the translation (5,0,0), which moves them.
const VersionCase kVersions[] = {
    {"v0.vorl", 3, 0xff0000, 0, 1, 1, 0, 0, {1, 1, 0}, {0, 0, 0}, 1, 1},
    {"v1.vorl", 3, 0xff0000, 2, 1, 1, 0, 0, {1, 1, 0}, {0, 0, 0}, 1, 1},
    {"v2.vorl", 9, 0x0000ff, 1, 1, 1, 0.25f, 0.75f, {1, 1, 0}, {0, 0, 0}, 1, 1},
    {"v3.vorl", 9, 0x0000ff, 0, 0, 1, 0.25f, 0.75f, {1, 1, 0}, {0, 0, 0}, 1, 1},
    {"v4.vorl", 3, 0xff0000, 0, 0, 1, 0.25f, 0.75f, {1, 1, 0}, {0, 0, 0}, 1, 1},
    {"v5.vorl", 6, 0x00ff00, 0, 1, 0, 0.25f, 0.75f, {1, 1, 0}, {0, 0, 0}, 1, 1},
    {"v6.vorl", 5, 0xffff00, 0, 1, 1, 0.25f, 0.75f, {1, 1, 0}, {0, 0, 0}, 1, 1},
    {"v7.vorl", 9, 0x0000ff, 0, 1, 0, 0.25f, 0.75f, {5, 0, 0}, {5, 0, 0}, 1, 1},
    {"v8.vorl", -1, 0xffffff, 0, 1, 1, 0.25f, 0.75f, {5, 0, 0}, {5, 0, 0}, 1, 1},
    {"v9.vorl", -1, 0x00ff00, 0, 1, 1, 0.25f, 0.75f, {5, 0, 0}, {5, 0, 0}, 2, 3},
    {"v10.vorl", -1, 0x00ff00, 0, 1, 1, 0.5f, 0.25f, {5, 0, 0}, {5, 0, 0}, 2, 3},
};

TEST_F(LegacyReader, EveryVersionReadsItsLayout)
{
    for (const VersionCase &c : kVersions) {
        SCOPED_TRACE(c.file);
        std::string out;
        VorlObject *top = read(fixture(c.file), &out);
        ASSERT_NE(top, nullptr) << out;
        EXPECT_STREQ(top->name, "world");
        EXPECT_EQ(top->type, OBJECT_WORLD);
        ASSERT_EQ(top->numchildren, 1);
        VorlObject *tri = kid(top, 0);
        EXPECT_STREQ(tri->name, "tri");
        EXPECT_EQ(tri->parent, top);
        // The data item sits before the counts up to version 5, after them
        // from 6 on: read in the wrong place it would not be "hello".
        EXPECT_STREQ(tri->data, "hello");
        EXPECT_NE(out.find("STRING 5, string \"hello\" \n"), std::string::npos) << out;

        ASSERT_EQ(tri->numvert, 3);
        ASSERT_EQ(tri->numsurface, 1);
        Surface *surface = object_get_surface_at(tri, 0);
        ASSERT_EQ(surface->corner_count, 3);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(surface_get_vertex(surface, i), object_get_vertex_at(tri, i));
        if (c.material >= 0) {
            EXPECT_EQ(surface->material, c.material);
        }
        EXPECT_EQ(index_to_rgb(surface->material), c.diffuse);
        EXPECT_EQ(surface->type, c.type);
        EXPECT_EQ(surface->smooth, c.smooth);
        EXPECT_EQ(surface->twosided, c.twosided);
        svertex_t *first = surface_get_svertex_at(surface, 0);
        EXPECT_FLOAT_EQ(first->u, c.u);
        EXPECT_FLOAT_EQ(first->v, c.v);
        EXPECT_FLOAT_EQ(tri->loc.x, c.loc.x);
        EXPECT_FLOAT_EQ(tri->loc.y, c.loc.y);
        EXPECT_FLOAT_EQ(tri->loc.z, c.loc.z);
        point3_t p = object_get_vertex_at(tri, 0)->position;
        EXPECT_FLOAT_EQ(p.x, c.first.x);
        EXPECT_FLOAT_EQ(p.y, c.first.y);
        EXPECT_FLOAT_EQ(p.z, c.first.z);
        EXPECT_FLOAT_EQ(tri->texture_repeat_x, c.repeat_u);
        EXPECT_FLOAT_EQ(tri->texture_repeat_y, c.repeat_v);
        // The world keeps its own place whatever the version.
        EXPECT_FLOAT_EQ(top->loc.x, 0.0f);
        EXPECT_FLOAT_EQ(top->loc.y, 0.0f);
        // Normals were computed: the triangle is counter-clockwise in xy.
        EXPECT_FLOAT_EQ(surface->normal.z, 1.0f);
        EXPECT_EQ(problems(top), 0);
    }
}

TEST_F(LegacyReader, StatusLinesAroundTheRead)
{
    UiSink sink;
    ASSERT_NE(read(fixture("v0.vorl")), nullptr);
    EXPECT_EQ(sink.messages(),
              (std::vector<std::string>{"Loading Vorl file", "calculating normals...", "Done."}));
    EXPECT_EQ(sink.calls("set_progress_bar"), std::vector<std::string>{"0"});
}

// Diffuse, ambient, emissive and specular come in that order in the file,
// but a template keeps specular before emissive; each colour has exactly
// three floats, so nothing spills into its neighbour.
TEST_F(LegacyReader, FourColourMaterialKeepsEachColourInItsPlace)
{
    VorlObject *top = read(fixture("v8.vorl"));
    ASSERT_NE(top, nullptr);
    Surface *surface = object_get_surface_at(kid(top, 0), 0);
    VorlMaterial *material = vorl_palette_get_material(surface->material);
    ASSERT_NE(material, nullptr);
    const float grey80 = colour_byte_to_float(0x80);
    const float grey40 = colour_byte_to_float(0x40);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(material->diffuse[i], 1.0f);
        EXPECT_FLOAT_EQ(material->ambient[i], grey80);
        EXPECT_FLOAT_EQ(material->emissive[i], 0.0f);
        EXPECT_FLOAT_EQ(material->specular[i], grey40);
    }
    EXPECT_FLOAT_EQ(material->shininess, 128.0f);
    EXPECT_FLOAT_EQ(material->transparency, 0.0f);

    VorlObject *v9 = read(fixture("v9.vorl"));
    ASSERT_NE(v9, nullptr);
    material = vorl_palette_get_material(object_get_surface_at(kid(v9, 0), 0)->material);
    EXPECT_FLOAT_EQ(material->shininess, 10.0f);
    EXPECT_FLOAT_EQ(material->transparency, 0.5f);
}

// arm: translation (1,0,0), 90 degrees about z; hand below it: translation
// (2,0,0), 90 degrees about x. The two turns do not commute, so the order
// of the product shows in the hand's rotation and vertices.
TEST_F(LegacyReader, FramesBecomeWorldValues)
{
    VorlObject *top = read(fixture("frames.vorl"));
    ASSERT_NE(top, nullptr);
    VorlObject *arm = kid(top, 0);
    ASSERT_NE(arm, nullptr);
    EXPECT_STREQ(arm->get_class_name(), "group");
    VorlObject *hand = kid(arm, 0);
    ASSERT_NE(hand, nullptr);

    const float kArmRot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const float kHandRot[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 9; i++) {
        EXPECT_NEAR(arm->rot[i], kArmRot[i], 1e-6) << i;
        EXPECT_NEAR(hand->rot[i], kHandRot[i], 1e-6) << i;
    }
    EXPECT_NEAR(arm->loc.x, 1, 1e-6);
    EXPECT_NEAR(arm->loc.y, 0, 1e-6);
    EXPECT_NEAR(hand->loc.x, 1, 1e-6);
    EXPECT_NEAR(hand->loc.y, 2, 1e-6);
    EXPECT_NEAR(hand->loc.z, 0, 1e-6);

    // Local (0,0,0) (1,0,0) (0,1,0).
    const point3_t kWorld[3] = {{1, 2, 0}, {1, 3, 0}, {1, 2, 1}};
    ASSERT_EQ(hand->numvert, 3);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        point3_t p = object_get_vertex_at(hand, i)->position;
        EXPECT_NEAR(p.x, kWorld[i].x, 1e-6);
        EXPECT_NEAR(p.y, kWorld[i].y, 1e-6);
        EXPECT_NEAR(p.z, kWorld[i].z, 1e-6);
    }
}

// A top record has no parent, but its own frame still counts: turned 90
// degrees about z and raised by 1, its vertex (1,0,0) lands on (0,1,1).
TEST_F(LegacyReader, TopRecordKeepsItsOwnFrame)
{
    VorlObject *top = read(fixture("top_rotated.vorl"));
    ASSERT_NE(top, nullptr);
    const float kRot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(top->rot[i], kRot[i], 1e-6) << i;
    EXPECT_NEAR(top->loc.z, 1, 1e-6);
    ASSERT_EQ(top->numvert, 1);
    point3_t p = object_get_vertex_at(top, 0)->position;
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    EXPECT_NEAR(p.z, 1, 1e-6);
}

// ---- texture coordinates and surface order ----

struct Corner {
    int vertex;
    float u, v;
};

struct UvCase {
    const char *file;
    long diffuse[2];      // of the surfaces in the object's order
    Corner corners[2][3]; // likewise
};

// Both files list the red surface (0 1 2) first and the blue one (0 2 3)
// second, so the object holds them blue first.
const UvCase kUvCases[] = {
    // Version 9: every corner takes the pair of its vertex line.
    {"uv_v9.vorl",
     {0x0000ff, 0xff0000},
     {{{0, 0.1f, 0.2f}, {2, 0.5f, 0.6f}, {3, 0.7f, 0.8f}},
      {{0, 0.1f, 0.2f}, {1, 0.3f, 0.4f}, {2, 0.5f, 0.6f}}}},
    // Version 10: each corner its own pair, vertex 0 twice differently.
    {"uv_v10.vorl",
     {0x0000ff, 0xff0000},
     {{{0, 0.5f, 0.5f}, {2, 0.25f, 0.75f}, {3, 0, 1}}, {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}}}},
};

TEST_F(LegacyReader, CornersTakeTheirTextureCoordinatesAndSurfacesComeReversed)
{
    for (const UvCase &c : kUvCases) {
        SCOPED_TRACE(c.file);
        VorlObject *square = read(fixture(c.file));
        ASSERT_NE(square, nullptr);
        ASSERT_EQ(square->numsurface, 2);
        for (int s = 0; s < 2; s++) {
            SCOPED_TRACE(s);
            Surface *surface = object_get_surface_at(square, s);
            EXPECT_EQ(index_to_rgb(surface->material), c.diffuse[s]);
            ASSERT_EQ(surface->corner_count, 3);
            for (int i = 0; i < 3; i++) {
                svertex_t *corner = surface_get_svertex_at(surface, i);
                EXPECT_EQ(vorl_object_get_vertex_index(square, corner->vertex),
                          c.corners[s][i].vertex);
                EXPECT_FLOAT_EQ(corner->u, c.corners[s][i].u);
                EXPECT_FLOAT_EQ(corner->v, c.corners[s][i].v);
            }
        }
    }
}

// ---- failures ----

struct FailureCase {
    const char *file;
    const char *line; // printed on standard output
};

const FailureCase kBadCorners[] = {
    {"bad_index.vorl", "bad surface index at line 17\n"},
    {"negative_index.vorl", "bad surface index at line 12\n"},
    {"bad_word.vorl", "error: expected vertex-index (int or -1) at line 19\n"},
};

// A corner that names no vertex abandons its object: the top record's
// failure leaves nothing, and the object and its finished surfaces are
// freed.
TEST_F(LegacyReader, BadCornerAbandonsTheObjectWithoutLeak)
{
    for (const FailureCase &c : kBadCorners) {
        SCOPED_TRACE(c.file);
        std::string out;
        EXPECT_EQ(read(fixture(c.file), &out), nullptr);
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        expect_no_leak(fixture(c.file));
    }
}

// The first child's corner 3 fails on line 20; the world then reads its
// second child from there.
TEST_F(LegacyReader, FailedChildIsLeftOutAndItsParentGoesOn)
{
    std::string out;
    VorlObject *top = read(fixture("child_fails.vorl"), &out);
    ASSERT_NE(top, nullptr);
    EXPECT_NE(out.find("bad surface index at line 20\n"), std::string::npos) << out;
    // The load says what it left out.
    EXPECT_EQ(notes_.rfind("Left out: 1 object, at line 20\n", 0), 0u) << notes_;
    ASSERT_EQ(top->numchildren, 1);
    VorlObject *good = kid(top, 0);
    EXPECT_STREQ(good->name, "good");
    EXPECT_EQ(good->numvert, 3);
    ASSERT_EQ(good->numsurface, 1);
    EXPECT_EQ(object_get_surface_at(good, 0)->corner_count, 3);
    EXPECT_EQ(fixture::find("broken"), nullptr);
    expect_no_leak(fixture("child_fails.vorl"));
}

TEST_F(LegacyReader, ChildrenAnnouncedButMissingAreSaid)
{
    std::string out;
    VorlObject *top = read(fixture("kids_missing.vorl"), &out);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->numchildren, 1);
    EXPECT_NE(notes_.find("Left out: 2 objects announced by a kids line, not found, the first at line "),
              std::string::npos)
        << notes_;
}

TEST_F(LegacyReader, RefusesWhatItCannotRead)
{
    const std::string newer = fixture("newer.vorl");
    const std::string no_version = fixture("no_version.vorl");
    const std::string not_vorl = fixture("not_vorl.vorl");
    const std::string missing = fixture("no-such-file.vorl");
    const struct {
        std::string path;
        std::string printed; // the dialog prints headless
    } cases[] = {
        {newer, "Load Vorl file:\n\nThe Vorl file '" + newer +
                    "' cannot be loaded because it is from a newer version of Vorl.\nSee 'about' "
                    "for details on how to get the latest version.\n"},
        {no_version, "Load Vorl file:\nThe file '" + no_version +
                         "' is not a valid Vorl file.\n\nline 1: it does not begin with \"Vorl\" "
                         "and a hexadecimal version\n"},
        {not_vorl, "Load Vorl file:\nThe file '" + not_vorl +
                       "' is not a valid Vorl file.\n\nline 1: it does not begin with \"Vorl\" "
                       "and a hexadecimal version\n"},
        // The line on stdout, then the dialog with the reason.
        {missing, "can't open file for reading\nLoad Vorl file:\n\ncan't open file " + missing +
                      " for reading\n(No such file or directory)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        std::string out;
        EXPECT_EQ(read(c.path, &out), nullptr);
        EXPECT_EQ(out, c.printed);
    }
}

// ---- data items, names and primitives ----

TEST_F(LegacyReader, DataItemsSetUrlAndDataAndSkipUnknownOnes)
{
    std::string out;
    VorlObject *thing = read(fixture("data_items.vorl"), &out);
    ASSERT_NE(thing, nullptr);
    EXPECT_STREQ(thing->name, "thing");
    EXPECT_STREQ(thing->url, "http://example.org/a b");
    // Exactly ten bytes, the line end among them; the line after the
    // unknown item "note" was not taken for an item of its own.
    EXPECT_STREQ(thing->data, "two\nlines!");
    EXPECT_NE(out.find("STRING 10, string \"two\nlines!\" \n"), std::string::npos) << out;
    // The texture file does not exist: the object keeps its name, without
    // pixels, so that a save writes it back.
    ASSERT_EQ(thing->has_texture, 1);
    EXPECT_STREQ(texture_id_to_name(thing->texture_index), "no-such-texture.gif");
    EXPECT_EQ(texture_id_to_image(thing->texture_index)->data, nullptr);
}

// Reads nothing but, as a real loader, fails on a file it cannot open.
VorlImage *load_test_texture(char *path)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return nullptr;
    fclose(file);
    VorlImage *image = new_vorlimage(path);
    vorl_image_set_dim(image, 2, 2, 3);
    vorl_image_set_data(image, (unsigned char *)calloc(12, 1));
    return image;
}

// The texture item names its file as it stands: no search from the model's
// directory, as the current format does.
TEST_F(LegacyReader, TextureItemNamesItsFileAsWritten)
{
    static bool registered = false;
    if (!registered)
        vorl_register_texture_loader(".lgtex", "legacy reader test", load_test_texture);
    registered = true;
    TempDir dir("vorl-legacy-");
    ASSERT_FALSE(dir.path().empty());
    const std::string model = dir.path() + "/model.vorl";
    const std::string texture = dir.path() + "/wood.lgtex";
    write_file(texture, "pixels");
    // The name without a directory is not found, and kept as written.
    const struct {
        std::string name;
        bool read;
    } cases[] = {{texture, true}, {"wood.lgtex", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(model, "Vorl6\nname \"a\"\ntype 0\ndata 1\nnumvert 0\nnumsurf 0\nnumkids 0\n"
                          "texture \"" + c.name + "\"\n");
        testing::internal::CaptureStderr();
        VorlObject *object = read(model);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->has_texture, 1);
        EXPECT_EQ(std::string(texture_id_to_name(object->texture_index)), c.name);
        EXPECT_EQ(texture_id_to_image(object->texture_index)->data != nullptr, c.read);
    }
}

TEST_F(LegacyReader, StringLengthIsBoundedByTheFile)
{
    TempDir dir("vorl-legacy-");
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.path() + "/string.vorl";
    const struct {
        const char *item;
        const char *data; // NULL: none
        int numvert;
    } cases[] = {
        // Far more than the file holds: the rest of the file is the text.
        {"string 99999999999\nabc\n", "abc\n", 0},
        // A negative length takes nothing; the record goes on.
        {"string -5\nnumvert 1\nnumsurf 0\nnumkids 0\n1 2 3\n", nullptr, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        write_file(path, std::string("Vorl0\nname \"a\"\ntype 0\ndata 1\n") + c.item);
        VorlObject *object = read(path);
        ASSERT_NE(object, nullptr);
        if (c.data) {
            EXPECT_STREQ(object->data, c.data);
        } else {
            EXPECT_TRUE(!object->data || !*object->data);
        }
        EXPECT_EQ(object->numvert, c.numvert);
    }
}

TEST_F(LegacyReader, UnquotedNameIsReadWithAMessage)
{
    std::string out;
    VorlObject *object = read(fixture("unquoted.vorl"), &out);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->name, "tri");
    EXPECT_NE(out.find("expected a quoted string at line 2 - read unquoted...\n"),
              std::string::npos)
        << out;
}

TEST(LegacyQuotedString, StopsAtQuoteOrLineEndAndKeepsAtMost254)
{
    const std::string long_name(300, 'x');
    const struct {
        std::string input;
        std::string expected;
        std::string rest; // what the file holds after the read
        int lines;        // line ends consumed
        bool message;
    } cases[] = {
        {"  \"box\" rest", "box", " rest", 0, false},
        {"\"open\nnext", "open", "next", 1, false},
        {"\"open\r\nnext", "open", "next", 1, false},
        {"bare\nnext", "bare", "next", 1, true},
        {"\"" + long_name + "\" tail", std::string(kQuotedStringMax, 'x'), " tail", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        std::string input = c.input;
        FILE *file = fmemopen(&input[0], input.size(), "r");
        ASSERT_NE(file, nullptr);
        char buffer[kQuotedStringMax + 1];
        int line = 7;
        testing::internal::CaptureStdout();
        EXPECT_EQ(read_quoted_string(file, buffer, &line), 1);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::string(buffer), c.expected);
        EXPECT_EQ(line, 7 + c.lines);
        EXPECT_EQ(out, c.message ? "expected a quoted string at line 7 - read unquoted...\n" : "");
        std::string rest;
        for (int ch; (ch = getc(file)) != EOF;)
            rest.push_back(static_cast<char>(ch));
        EXPECT_EQ(rest, c.rest);
        fclose(file);
    }
}

TEST_F(LegacyReader, TypesThreeAndFourAddABoxAndASphere)
{
    std::string out;
    VorlObject *top = read(fixture("primitives.vorl"), &out);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->numchildren, 2);
    EXPECT_NE(out.find("found a cube 1.000000 2.000000 3.000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("found a sphere 2.000000 0.000000 0.000000\n"), std::string::npos) << out;

    VorlObject *box = kid(top, 0);
    EXPECT_STREQ(box->name, "box");
    EXPECT_EQ(box->numvert, 8);
    EXPECT_EQ(box->numsurface, 6);
    point3_t size;
    find_object_size(box, &size);
    EXPECT_FLOAT_EQ(size.x, 1);
    EXPECT_FLOAT_EQ(size.y, 2);
    EXPECT_FLOAT_EQ(size.z, 3);

    VorlObject *ball = kid(top, 1);
    EXPECT_STREQ(ball->name, "ball");
    ASSERT_GT(ball->numvert, 0);
    for (listitem *link = ball->vertexlist; link; link = link->next) {
        point3_t p = static_cast<Vertex *>(link->data)->position;
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 2.0, 1e-4);
    }
}

// What was read before the end stays; what the counts promised beyond it
// is not made up.
TEST_F(LegacyReader, FileEndingEarlyKeepsWhatWasRead)
{
    TempDir dir("vorl-legacy-");
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.path() + "/short.vorl";
    const struct {
        const char *rest; // after "Vorl0\nname \"a\"\n"
        int numvert, numchildren;
    } cases[] = {
        {"type 1\ndata 0\nnumvert 0\nnumsurf 0\nnumkids 3\n", 0, 0},
        {"type 0\ndata 0\nnumvert", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rest);
        write_file(path, std::string("Vorl0\nname \"a\"\n") + c.rest);
        VorlObject *object = read(path);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->name, "a");
        EXPECT_EQ(object->numvert, c.numvert);
        EXPECT_EQ(object->numchildren, c.numchildren);
    }
}

// ---- hostile files ----

// Each level a group with one child: the reader keeps its own stack, so a
// file nests as deep as it says.
TEST_F(LegacyReader, DeepNestingIsReadWhole)
{
    TempDir dir("vorl-legacy-");
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.path() + "/deep.vorl";
    std::string text = "Vorl0\n";
    const int levels = 100000;
    for (int i = 0; i < levels; i++)
        text += "name \"g\"\ntype 1\ndata 0\nnumvert 0\nnumsurf 0\nnumkids " +
                std::string(i + 1 < levels ? "1" : "0") + "\n";
    write_file(path, text);

    std::string out;
    VorlObject *top = read(path, &out);
    ASSERT_NE(top, nullptr);
    int depth = 0;
    for (VorlObject *o = top; o; o = kid(o, 0))
        depth++;
    EXPECT_EQ(depth, levels);
    EXPECT_EQ(out, "");
}

// The fixture's text with the first occurrence of each from replaced by its
// to, and cut where cut begins (when given).
std::string variant(const char *name, std::vector<std::pair<std::string, std::string>> edits,
                    const char *cut = nullptr)
{
    std::string text = read_file(fixture(name));
    for (const auto &edit : edits)
        text.replace(text.find(edit.first), edit.first.size(), edit.second);
    if (cut)
        text.resize(text.find(cut));
    return text;
}

// A number that is not finite wherever the versions carry one, a count
// beyond the file, coordinates that add up beyond the range of float: the
// read yields nothing, frees what it read and says why in one dialog with
// the line.
TEST_F(LegacyReader, FaultsOfTheFileEndTheReadWithOneDialog)
{
    TempDir dir("vorl-legacy-");
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.path() + "/fault.vorl";
    const std::string kNotFinite = "a number that is not finite (nan, inf or too large)";
    struct Case {
        std::string text;
        int line;
        std::string reason;
    };
    const Case cases[] = {
        {variant("v0.vorl", {{"2 0 0", "2 nan 0"}}), 17, kNotFinite},
        {variant("v4.vorl", {{"0 0 0 0.25 0.75", "0 0 0 -inf 0.75"}}), 16, kNotFinite},
        {variant("v9.vorl", {{"texrep 2 3", "texrep inf 3"}}), 13, kNotFinite},
        {variant("v7.vorl", {{"trans 5 0 0", "trans 5 1e39 0"}}), 18, kNotFinite},
        {variant("v7.vorl", {{"rot 1 0 0 0 1 0 0 0 1\n0", "rot 1 0 0 0 NaN 0 0 0 1\n0"}}), 19,
         kNotFinite},
        {variant("v7.vorl", {{"rot 1 0 0 0 1 0 0 0 1\n0", "rot 1 0 0 0 1 0 -3.4e38 0 1\n0"}}), 19,
         "rot is not a rotation (its rows are not of unit length at right angles)"},
        {variant("v8.vorl", {{"128 0", "128 nan"}}), 23, kNotFinite},
        {variant("v10.vorl", {{"0 0.5 0.25", "0 0.5 inf"}}), 29, kNotFinite},
        {variant("primitives.vorl", {{"size 1 2 3", "size 1 infinity 3"}}), 10, kNotFinite},
        {variant("primitives.vorl", {{"size 2 0 0", "size nan 0 0"}}), 17, kNotFinite},
        // Finite numbers that add up to an infinity: the object's first line.
        {variant("v7.vorl", {{"trans 0 0 0", "trans 3e38 0 0"}, {"trans 5 0 0", "trans 3e38 0 0"}}),
         10, "the object's coordinates are beyond the range of numbers"},
        {variant("v0.vorl", {{"numvert 3", "numvert 2000000000"}}), 13,
         "numvert 2000000000 is more than the rest of the file holds"},
        {variant("v0.vorl", {}, "2 0 0"), 13, "numvert 3 is more than the rest of the file holds"},
        // A corner of the top record that names no vertex.
        {variant("v0.vorl", {{"name \"world\"\ntype 999\ndata 0\nnumvert 0\nnumsurf 0\nnumkids 1\n",
                              ""}, {"0 1 2 -1", "0 1 7 -1"}}),
         14, "bad surface index 7 (the object has 3 vertices)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        write_file(path, c.text);
        Outstanding before = outstanding();
        std::string out;
        EXPECT_EQ(read(path, &out), nullptr);
        expect_same(before, outstanding());
        std::vector<std::string> lines = lines_of(out);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Load Vorl file:"), 1) << out;
        EXPECT_NE(out.find("The file '" + path + "' could not be loaded:\nline " +
                           std::to_string(c.line) + ": " + c.reason),
                  std::string::npos)
            << out;
    }
}

// A surface keeps a 16-bit palette index: a colour that would add an entry
// beyond it is refused, not wrapped round to another material.
TEST_F(LegacyReader, ColourBeyondTheIndexesSurfacesHoldIsRefused)
{
    while (vorl_get_num_palette() <= kMaxMaterialIndex)
        vorl_palette_append_material(vorl_new_material_rgb(0x123456));
    TempDir dir("vorl-legacy-");
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.path() + "/new_colour.vorl";
    write_file(path, variant("v4.vorl", {{"rgb 0xff0000", "rgb 0x123457"}}));
    std::string out;
    EXPECT_EQ(read(path, &out), nullptr);
    EXPECT_NE(out.find("line 19: palette entry 65536 is beyond the 65536 materials a surface can "
                       "refer to"),
              std::string::npos)
        << out;
}

// A good file cut at every length, and counts far beyond what the file
// holds: each read ends without a crash or a hang, gives a consistent tree
// or nothing, and leaks nothing.
TEST_F(LegacyReader, TruncatedAndOverstatedFilesEndCleanly)
{
    TempDir dir("vorl-legacy-");
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.path() + "/cut.vorl";

    std::vector<std::string> texts;
    for (const char *name : {"frames.vorl", "uv_v10.vorl", "v0.vorl"}) {
        const std::string whole = read_file(fixture(name));
        ASSERT_FALSE(whole.empty()) << name;
        for (size_t length = 0; length < whole.size(); length++)
            texts.push_back(whole.substr(0, length));
    }
    const char *head = "Vorl0\nname \"a\"\ntype 0\ndata 0\n";
    texts.push_back(std::string(head) + "numvert 2000000000\nnumsurf 2000000000\nnumkids 0\n");
    texts.push_back(std::string(head) + "numvert 0\nnumsurf 0\nnumkids 2000000000\n");
    texts.push_back(std::string("Vorl0\nname \"a\"\ntype 0\ndata 2000000000\nurl"));

    Outstanding before = outstanding();
    std::vector<std::string> inconsistent;
    testing::internal::CaptureStdout();
    for (const std::string &text : texts) {
        write_file(path, text);
        if (VorlObject *top = readfile_vorl_old2(path.c_str())) {
            if (object_validate(top, 0) != 0)
                inconsistent.push_back(text);
            object_free(top);
        }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(inconsistent.empty()) << inconsistent.front();
    expect_same(before, outstanding());
}

// ---- damaged files ----

// A version 10 world of three triangles, the second with a child.
std::string three_triangles(const char *middle_corners = "0 0 0 1 0 0 2 0 0 -1")
{
    auto record = [](const char *name, int kids, const char *corners) {
        return std::string("name \"") + name + "\"\ntype 0\ntexrep 1 1\ndata 0\n"
               "numvert 3\nnumsurf 1\nnumkids " + std::to_string(kids) + "\n"
               "trans 0 0 0\nrot 1 0 0 0 1 0 0 0 1\n0 0 0\n1 0 0\n0 1 0\n"
               "mat 0xff0000 0x000000 0x000000 0x000000 10 0\ntype polygon\nshaded 1\n"
               "twosided 0\n" + corners + "\n";
    };
    const char *corners = "0 0 0 1 0 0 2 0 0 -1";
    return "Vorla\nname \"world\"\ntype 999\ntexrep 1 1\ndata 0\nnumvert 0\nnumsurf 0\n"
           "numkids 3\ntrans 0 0 0\nrot 1 0 0 0 1 0 0 0 1\n" +
           record("a", 0, corners) + record("b", 1, middle_corners) + record("b1", 0, corners) +
           record("c", 0, corners);
}

// Each damage is refused with one dialog naming its line and why, or read
// with a note of what was left out from which line on.
TEST_F(LegacyReader, DamagedRecordsAreToldOrRefused)
{
    TempDir dir("vorl-legacy-");
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.path() + "/damaged.vorl";
    const std::string whole = three_triangles();
    const std::string kWord =
        "Left out: 1 word that could not be read (0 or the default taken in place), at line ";
    struct Case {
        std::string text;
        std::string said; // the note's start, or the refusal's last line
        bool refused;
    };
    const Case kCases[] = {
        // A record beyond the world's count of children.
        {whole + "name \"d\"\ntype 0\n",
         "Left out: 2 lines after the end of the top object, not read, the first at line 79\n",
         false},
        // numvert one too high: the material line ends the vertices.
        {replaced(whole, "numvert 3", 1, "numvert 4"),
         "Left out: 1 vertex announced by a count, not found, at line 23\n", false},
        {replaced(whole, "1 0 0\n", 1, "1 x 0\n"), kWord + "21\n", false},
        {replaced(whole, "type polygon", 2, "type polygn"), kWord + "41\n", false},
        {replaced(whole, "0xff0000", 1, "0xffgg00"), kWord + "23\n", false},
        {replaced(whole, "type 0", 1, "type 7"), kWord + "12\n", false},
        {replaced(whole, "shaded 1", 1, "shaded one"), kWord + "25\n", false},
        // A count that is no number leaves the layout of the rest unknown.
        {replaced(whole, "numsurf 1", 2, "numsurf x"), "line 33: expected a whole number, got 'x'",
         true},
        // A corner naming no vertex in a middle child: its record is
        // abandoned, and what follows it cannot be read as a record.
        {three_triangles("0 0 0 7 0 0 2 0 0 -1"),
         "line 44: bad surface index 7 (the object has 3 vertices)", true},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.text);
        write_file(path, c.text);
        std::string out;
        VorlObject *top = read(path, &out);
        if (c.refused) {
            EXPECT_EQ(top, nullptr);
            EXPECT_NE(out.find("could not be loaded:\n" + c.said), std::string::npos) << out;
        } else {
            ASSERT_NE(top, nullptr) << out;
            EXPECT_EQ(notes_.rfind(c.said, 0), 0u) << notes_;
        }
    }
    write_file(path, whole);
    VorlObject *top = read(path);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(notes_, "");
    EXPECT_EQ(top->numchildren, 3);
}

// A file damaged in every place, one way at a time: each copy is refused,
// or read with a note, or read to what the whole file gives.
TEST_F(LegacyReader, EveryDamagedCopyIsRefusedToldOrReadWhole)
{
    TempDir dir("vorl-legacy-");
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.path() + "/mutated.vorl";
    std::vector<std::string> wholes = {three_triangles()};
    // Version 0 is left out: its surfaces have no keyword that a line left
    // out would shift, so such a file can be valid.
    for (const char *name : {"v4.vorl", "v8.vorl", "frames.vorl"})
        wholes.push_back(read_file(fixture(name)));
    for (const std::string &whole : wholes) {
        write_file(path, whole);
        VorlObject *valid = read(path);
        ASSERT_NE(valid, nullptr);
        ASSERT_EQ(notes_, "");
        const std::string expected = model_digest(valid);
        const std::vector<std::string> lines = lines_of(whole);
        for (const FileMutation &m : file_mutations(whole)) {
            SCOPED_TRACE(m.what);
            // The line after a string's length is the object's text, of
            // any case: in another case it is another valid file.
            int changed = 0;
            if (m.what.find(" in another case") != std::string::npos &&
                sscanf(m.what.c_str(), "line %d", &changed) == 1 && changed > 1 &&
                lines[(size_t)changed - 2].rfind("string ", 0) == 0)
                continue;
            write_file(path, m.text);
            std::string out;
            VorlObject *top = read(path, &out);
            if (!top) {
                EXPECT_NE(out.find("Load Vorl file:"), std::string::npos) << out;
            } else if (notes_.empty()) {
                EXPECT_EQ(model_digest(top), expected) << m.text;
            }
        }
    }
}

// ---- words and colours ----

TEST(LegacyWords, SurfaceTypesAndReversedColours)
{
    const char *const kWords[] = {"polygon", "closedline", "line", "tmesh"};
    for (int type = 0; type < 4; type++) {
        EXPECT_EQ(string_to_surfacetype(kWords[type]), type);
        EXPECT_STREQ(surfacetype_to_string(type), kWords[type]);
    }
    EXPECT_EQ(string_to_surfacetype("Polygon"), 0);
    EXPECT_EQ(string_to_surfacetype("quad"), 0);
    EXPECT_EQ(surfacetype_to_string(4), nullptr);
    EXPECT_EQ(surfacetype_to_string(-1), nullptr);

    EXPECT_EQ(reverse_rgb(0x123456), 0x563412);
    EXPECT_EQ(reverse_rgb(reverse_rgb(0xa0b0c0)), 0xa0b0c0);
    EXPECT_EQ(reverse_rgb(0x7f123456), 0x563412); // the top byte is dropped
}

} // namespace
