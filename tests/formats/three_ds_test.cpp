// 3DS files: the importer and exporter through lib3ds, the direct chunk
// reader and writer, and what each does with real, damaged and hostile
// files.
#include "formats/formats.h"
#include "formats/format_table.h"
#include "formats/mutate_chunks.h"
#include "model/hierarchy.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "shell/file_registry.h"
#include "support/files.h"
#include "support/finite_scene.h"
#include "support/fixtures.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = VORL_FIXTURES_DIR "/formats/3ds/";

// ---------------------------------------------------------------------------
// Files built in the test

std::string u16(unsigned value)
{
    return std::string{(char)(value & 0xFF), (char)((value >> 8) & 0xFF)};
}
std::string u32(uint32_t value)
{
    return u16(value & 0xFFFF) + u16(value >> 16);
}
std::string f32(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return u32(bits);
}
std::string cstr(const std::string &text)
{
    return text + std::string(1, '\0');
}
std::string chunk(unsigned id, const std::string &body)
{
    return u16(id) + u32((uint32_t)body.size() + 6) + body;
}
// A chunk whose length word says what the test wants.
std::string chunk_with_length(unsigned id, uint32_t length, const std::string &body)
{
    return u16(id) + u32(length) + body;
}

std::string points(const std::vector<point3_t> &list)
{
    std::string body = u16((unsigned)list.size());
    for (const point3_t &p : list)
        body += f32(p.x) + f32(p.y) + f32(p.z);
    return chunk(0x4110, body);
}
std::string faces(const std::vector<std::array<unsigned, 3>> &list, const std::string &groups)
{
    std::string body = u16((unsigned)list.size());
    for (const auto &f : list)
        body += u16(f[0]) + u16(f[1]) + u16(f[2]) + u16(7);
    return chunk(0x4120, body + groups);
}
std::string group(const std::string &name, const std::vector<unsigned> &list)
{
    std::string body = cstr(name) + u16((unsigned)list.size());
    for (unsigned f : list)
        body += u16(f);
    return chunk(0x4130, body);
}
std::string object(const std::string &name, const std::string &mesh_body)
{
    return chunk(0x4000, cstr(name) + chunk(0x4100, mesh_body));
}
std::string file3ds(const std::string &editor, const std::string &keyframer = "")
{
    return chunk(0x4D4D, chunk(0x0002, u32(3)) + chunk(0x3D3D, editor) +
                             (keyframer.empty() ? "" : chunk(0xB000, keyframer)));
}
// Two triangles over four points, sharing an edge.
const std::vector<point3_t> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::string kSquareMesh = points(kSquare) + faces({{0, 1, 2}, {0, 2, 3}}, "");

std::string node(unsigned id, const std::string &name, unsigned parent)
{
    return chunk(0xB002, chunk(0xB030, u16(id)) +
                             chunk(0xB010, cstr(name) + u16(0) + u16(0) + u16(parent)));
}

// ---------------------------------------------------------------------------
// Looking at what an import made

struct Leaf {
    std::string name;
    int vertices, surfaces;
    std::string material; // palette name of the first surface's material
};

void collect_leaves(VorlObject *object, std::vector<Leaf> *out)
{
    for (listitem *link = object->childrenlist; link; link = link->next) {
        VorlObject *child = (VorlObject *)link->data;
        if (child->numsurface > 0) {
            const Surface *first = (Surface *)child->surfacelist->data;
            const char *material = vorl_material_get_name_index(first->material);
            out->push_back({child->name ? child->name : "", child->numvert, child->numsurface,
                            material ? material : ""});
        }
        collect_leaves(child, out);
    }
}

std::vector<Leaf> leaves(VorlObject *root)
{
    std::vector<Leaf> out;
    if (root)
        collect_leaves(root, &out);
    return out;
}

// Each triangle as its centre and its diffuse colour, sorted: the same
// list before and after a round trip means the same triangles in the same
// places with the same colours.
using Facet = std::array<float, 6>;

void collect_facets(VorlObject *object, bool world_frame, std::vector<Facet> *out)
{
    listitem *triangles = vorl_object_get_triangle_surfaces(object);
    for (listitem *link = triangles; link; link = link->next) {
        const Surface *s = (Surface *)link->data;
        Facet f{};
        for (listitem *c = s->corners; c; c = c->next) {
            const point3_t &p = ((svertex_t *)c->data)->vertex->position;
            f[0] += p.x / 3;
            f[1] += p.y / 3;
            f[2] += p.z / 3;
        }
        index_to_3f(s->material, &f[3], &f[4], &f[5]);
        out->push_back(f);
    }
    vorl_surfacelist_free(&triangles);
    for (listitem *link = object->childrenlist; link; link = link->next)
        collect_facets((VorlObject *)link->data, world_frame, out);
}

std::vector<Facet> facets(VorlObject *root)
{
    std::vector<Facet> out;
    collect_facets(root, true, &out);
    std::sort(out.begin(), out.end());
    return out;
}

void expect_same_facets(const std::vector<Facet> &want, const std::vector<Facet> &got,
                        const char *route)
{
    ASSERT_EQ(want.size(), got.size()) << route;
    for (size_t i = 0; i < want.size(); i++)
        for (int k = 0; k < 6; k++)
            ASSERT_NEAR(want[i][k], got[i][k], 1e-5) << route << " facet " << i << " value " << k;
}

class ThreeDs : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        create_palette();
        saved_swap_ = prefs.swap_3ds_yz;
        saved_optimize_ = prefs.optimize_3ds_import;
    }
    void TearDown() override
    {
        prefs.swap_3ds_yz = saved_swap_;
        prefs.optimize_3ds_import = saved_optimize_;
        fixture::reset_scene();
        create_palette();
    }
    std::string write(const std::string &name, const std::string &bytes)
    {
        const std::string path = dir_.path() + "/" + name;
        EXPECT_TRUE(write_file(path, bytes));
        return path;
    }
    // Both readers on the same bytes; each result is freed.
    void read_both(const std::string &bytes, VorlObject **through_lib3ds, VorlObject **direct)
    {
        const std::string path = write("in.3ds", bytes);
        std::vector<char> words(path.begin(), path.end());
        words.push_back('\0');
        *through_lib3ds = do_lib3ds_load(words.data());
        *direct = vorl_import_3ds(path.c_str());
    }

    TempDir dir_{"vorl-3ds-"};
    int saved_swap_ = 1, saved_optimize_ = 1;
};

struct Freed {
    VorlObject *object;
    ~Freed()
    {
        if (object)
            object_free(object);
    }
};

// ---------------------------------------------------------------------------
// Real files

struct RealFile {
    const char *file;
    std::vector<Leaf> through_lib3ds; // objects of the keyframer's object nodes
    // One object per material group of every mesh; {} when the same.
    std::vector<Leaf> direct;
    std::vector<std::string> textures_missing;
};

// Worked out from the files' chunks: every mesh is a box of 12 faces over 8
// distinct positions (26 or 32 points with the texture seams). The camera
// file's Box02 hangs below the camera node, which is not built, though Box02
// is; its meshes name no material, so their faces keep the default entry 1.
const std::vector<RealFile> kRealFiles = {
    {"CameraRollAnimWithChildObject.3ds",
     {{"Box01", 8, 12, "vorlmat1"}, {"Box02", 8, 12, "vorlmat1"}},
     {},
     {}},
    {"cube_with_diffuse_texture.3DS",
     {{"Quader01", 8, 12, "01 - Default"}},
     {},
     {"TEST.PNG"}},
    {"cubes_with_alpha.3DS",
     {{"Quader01", 8, 12, "04 - Default"},
      {"Quader02", 8, 12, "01 - Default"},
      {"Quader03", 8, 12, "05 - Default"},
      {"Quader04", 8, 12, "03 - Default"},
      {"Quader05", 8, 12, "Transparent"}},
     {},
     {"BERETTA_.JPG"}},
    {"test1.3ds",
     {{"Box01", 8, 12, "2 - Default"},
      {"Box02", 8, 12, "1 - Default"},
      {"Box04", 8, 12, "1 - Default"},
      {"Box05", 8, 12, "3 - Default"},
      {"Box06", 8, 12, "3 - Default"},
      {"Box07", 8, 12, "3 - Default"},
      {"Box08", 8, 12, "1 - Default"},
      {"Box09", 8, 12, "1 - Default"},
      {"Box10", 8, 12, "2 - Default"}},
     {},
     {"IMAGE1.JPG", "CWALL02.JPG", "IMAGE2.JPG"}},
};

void expect_leaves(const std::vector<Leaf> &want, std::vector<Leaf> got, const std::string &what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    // Objects are added at the front of their parents: compare by name.
    std::sort(got.begin(), got.end(), [](const Leaf &a, const Leaf &b) { return a.name < b.name; });
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(got[i].name, want[i].name) << what;
        EXPECT_EQ(got[i].vertices, want[i].vertices) << what << " " << want[i].name;
        EXPECT_EQ(got[i].surfaces, want[i].surfaces) << what << " " << want[i].name;
        EXPECT_EQ(got[i].material, want[i].material) << what << " " << want[i].name;
    }
}

TEST_F(ThreeDs, RealFilesReadAsTheirChunksSay)
{
    for (const RealFile &real : kRealFiles) {
        const std::string path = kFixtures + real.file;
        std::vector<char> words(path.begin(), path.end());
        words.push_back('\0');
        load_notes_take();
        testing::internal::CaptureStdout();
        Freed through_lib3ds{do_lib3ds_load(words.data())};
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(through_lib3ds.object, nullptr) << real.file;
        expect_leaves(real.through_lib3ds, leaves(through_lib3ds.object),
                      std::string("lib3ds ") + real.file);
        for (const std::string &texture : real.textures_missing)
            EXPECT_NE(out.find("(3ds_import) texture not found: " + texture + "\n"),
                      std::string::npos)
                << real.file;

        Freed direct{vorl_import_3ds(path.c_str())};
        ASSERT_NE(direct.object, nullptr) << real.file;
        // Whole files give the load's box nothing to say.
        EXPECT_EQ(load_notes_take(), "") << real.file;
        expect_leaves(real.direct.empty() ? real.through_lib3ds : real.direct,
                      leaves(direct.object), std::string("direct ") + real.file);
    }
}

// Colours, shininess and transparency of the materials, read from the
// files' 0x0011 bytes and 0x0030 percentages.
TEST_F(ThreeDs, RealMaterialsKeepTheirColours)
{
    for (bool direct : {false, true}) {
        create_palette();
        const std::string path = kFixtures + "cubes_with_alpha.3DS";
        std::vector<char> words(path.begin(), path.end());
        words.push_back('\0');
        Freed read{direct ? vorl_import_3ds(path.c_str()) : do_lib3ds_load(words.data())};
        ASSERT_NE(read.object, nullptr);
        const int index = vorl_palette_find_material_by_name("Transparent");
        ASSERT_GE(index, 0);
        VorlMaterial *m = vorl_palette_get_material(index);
        const float want_diffuse[3] = {colour_byte_to_float(178), colour_byte_to_float(8), 0};
        const float want_specular[3] = {0, colour_byte_to_float(174), colour_byte_to_float(190)};
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(m->diffuse[i], want_diffuse[i], 1e-6) << direct;
            EXPECT_NEAR(m->specular[i], want_specular[i], 1e-6) << direct;
        }
        EXPECT_NEAR(m->transparency, 0.17f, 1e-6) << direct;
        EXPECT_NEAR(m->shininess, 0.10f * 128, 1e-4) << direct;
    }
}

// The texture is searched near the model, and in lower case when the name
// in the file is in capitals.
TEST_F(ThreeDs, TextureNamesAreFoundInLowerCase)
{
    fixture::register_blank_texture_loader(".png");
    const std::string path = write("cube.3ds", read_file(kFixtures + "cube_with_diffuse_texture.3DS"));
    ASSERT_TRUE(write_file(dir_.path() + "/test.png", "x"));
    std::vector<char> words(path.begin(), path.end());
    words.push_back('\0');
    Freed read{do_lib3ds_load(words.data())};
    ASSERT_NE(read.object, nullptr);
    VorlObject *cube = (VorlObject *)read.object->childrenlist->data;
    ASSERT_TRUE(vorl_object_has_texture(cube));
    const std::string name = texture_id_to_name(vorl_object_get_texture_index(cube));
    EXPECT_EQ(name.substr(name.size() - 9), "/test.png");
}

TEST_F(ThreeDs, RegistryLoadsAndSavesBySuffix)
{
    if (!vorl_get_file_importer_by_suffix(".3ds"))
        vorl_register_internal_file_importers();
    if (!vorl_exporter_get_by_name("3DS"))
        vorl_register_internal_file_exporters();
    ASSERT_EQ(vorl_world_import_file((kFixtures + "test1.3ds").c_str()), 1);
    EXPECT_NE(fixture::find("Box10"), nullptr);
    const std::string out = dir_.path() + "/out.3ds";
    ASSERT_EQ(vorl_exporter_write_file("3DS", out.c_str()), 1);
    fixture::reset_scene();
    ASSERT_EQ(vorl_world_import_file(out.c_str()), 1);
    EXPECT_NE(fixture::find("Box10"), nullptr);
}

// ---------------------------------------------------------------------------
// Damaged and hostile files

// The offsets where the file's chunks begin and end, walking into the
// chunks that hold others.
void chunk_boundaries(const std::string &bytes, size_t begin, size_t end,
                      std::vector<size_t> *out)
{
    auto word = [&](size_t at) { return (unsigned char)bytes[at] | (unsigned char)bytes[at + 1] << 8; };
    while (begin + 6 <= end) {
        const unsigned id = word(begin);
        const size_t length = word(begin + 2) | (size_t)word(begin + 4) << 16;
        if (length < 6 || begin + length > end)
            return;
        out->push_back(begin);
        size_t body = begin + 6;
        if (id == 0x4000)
            body = bytes.find('\0', body) + 1;
        if (id == 0x4120)
            body += 2 + 8 * word(body);
        static const std::vector<unsigned> containers = {
            0x4D4D, 0x3D3D, 0x4000, 0x4100, 0x4120, 0xAFFF, 0xA010, 0xA020, 0xA030,
            0xA040, 0xA050, 0xA200, 0xB000, 0xB002, 0xB003, 0xB004};
        if (std::count(containers.begin(), containers.end(), id))
            chunk_boundaries(bytes, body, begin + length, out);
        begin += length;
        out->push_back(begin);
    }
}

// Every real file cut at each chunk boundary (and one byte past it) is
// refused by both readers; changed bytes (a sample through each file) are
// read or refused, never read past the bytes there are.
TEST_F(ThreeDs, TruncatedAndChangedRealFilesNeverCrash)
{
    for (const RealFile &real : kRealFiles) {
        const std::string whole = read_file(kFixtures + real.file);
        ASSERT_FALSE(whole.empty());
        std::vector<size_t> cuts;
        chunk_boundaries(whole, 0, whole.size(), &cuts);
        ASSERT_GT(cuts.size(), 20u) << real.file;
        testing::internal::CaptureStdout();
        for (size_t boundary : cuts)
            for (size_t length : {boundary, boundary + 1}) {
                if (length >= whole.size())
                    continue;
                VorlObject *a, *b;
                read_both(whole.substr(0, length), &a, &b);
                Freed fa{a}, fb{b};
                EXPECT_EQ(a, nullptr) << real.file << " cut at " << length;
                EXPECT_EQ(b, nullptr) << real.file << " cut at " << length;
            }
        for (size_t at = 0; at < whole.size(); at += 17) {
            if (at % 256 < 17)
                create_palette(); // the palette grows with every file read
            std::string changed = whole;
            changed[at] = (char)(changed[at] ^ 0xA5);
            VorlObject *a, *b;
            read_both(changed, &a, &b);
            Freed fa{a}, fb{b};
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("can't open file"), std::string::npos);
        EXPECT_NE(out.find("Failed to parse"), std::string::npos);
    }
}

struct Hostile {
    const char *what;
    std::string bytes;
};

TEST_F(ThreeDs, HostileFilesAreRefusedWithAMessage)
{
    const std::string square = object("sq", kSquareMesh);
    const std::vector<Hostile> cases = {
        {"length 0", file3ds(chunk_with_length(0x1234, 0, "") + std::string(12, '\0'))},
        {"length 5", file3ds(chunk_with_length(0x1234, 5, std::string(12, '\0')))},
        {"length past the parent", file3ds(chunk_with_length(0x1234, 400, std::string(12, 'x')))},
        {"length overflowing", file3ds(chunk_with_length(0x1234, 0xFFFFFFF0u, std::string(12, 'x')))},
        {"length 0 in a material",
         file3ds(chunk(0xAFFF, chunk_with_length(0xA999, 0, "") + std::string(12, '\0')))},
        {"length 0 in a texture map",
         file3ds(chunk(0xAFFF, chunk(0xA200, chunk_with_length(0xA999, 0, "") +
                                                   std::string(12, '\0'))))},
        {"point count past its chunk",
         file3ds(object("sq", chunk(0x4110, u16(60000) + std::string(24, '\0'))))},
        {"face count past its chunk",
         file3ds(object("sq", points(kSquare) + chunk(0x4120, u16(9000) + std::string(16, '\0'))))},
        {"name without its end", file3ds(chunk(0x4000, "unended"))},
        {"not 3ds at all", chunk(0x1111, std::string(20, 'a'))},
    };
    for (const Hostile &hostile : cases) {
        testing::internal::CaptureStdout();
        VorlObject *a, *b;
        read_both(hostile.bytes, &a, &b);
        const std::string out = testing::internal::GetCapturedStdout();
        Freed fa{a}, fb{b};
        EXPECT_EQ(a, nullptr) << hostile.what;
        EXPECT_NE(out.find("can't open file"), std::string::npos) << hostile.what << "\n" << out;
        // The direct reader takes only what it needs: it passes over the
        // materials' chunks it does not read.
        if (std::string(hostile.what).find("material") == std::string::npos &&
            std::string(hostile.what).find("texture map") == std::string::npos) {
            EXPECT_EQ(b, nullptr) << hostile.what;
        }
    }
}

// Keyframer nodes lib3ds would link into cycles, or nest without end.
TEST_F(ThreeDs, KeyframerNodesAreMadeSafeForLib3ds)
{
    const std::string editor = object("sq", kSquareMesh);
    std::string chain;
    for (unsigned i = 0; i < 100; i++)
        chain += node(i, "sq", i == 0 ? 0xFFFF : i - 1);
    const std::vector<std::pair<std::string, bool>> cases = {
        {node(5, "sq", 5), true},                        // its own parent: made top-level
        {node(1, "sq", 2) + node(2, "sq", 1), true},     // a cycle: the first made top-level
        {node(1, "sq", 0xFFFF) + node(1, "sq", 1), false}, // a repeated id
        {node(0xFFFF, "sq", 0xFFFF), false},               // the id meaning "none"
        {chain, false},                                    // nested too deeply
        {chunk(0xB002, chunk(0xB030, u16(1)) +
                           chunk(0xB020, u16(0) + u32(0) + u32(0) + u32(0x7FFFFFFF))),
         false}, // a track with more keys than bytes
    };
    for (const auto &[keyframer, readable] : cases) {
        const std::string path = write("nodes.3ds", file3ds(editor, keyframer));
        std::vector<char> words(path.begin(), path.end());
        words.push_back('\0');
        testing::internal::CaptureStdout();
        Freed read{do_lib3ds_load(words.data())};
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(read.object != nullptr, readable) << out;
        if (readable) {
            EXPECT_GE(leaves(read.object).size(), 1u);
        } else {
            EXPECT_NE(out.find("3ds import: "), std::string::npos) << out;
        }
    }
}

// Faces naming points the mesh does not have: lib3ds would read past its
// point list while it reads the file, so the file is refused on that route;
// the direct reader leaves those faces out. Faces naming texture vertices
// the mesh does not have are left out by both.
TEST_F(ThreeDs, FacesBeyondThePointsAreLeftOutOrRefused)
{
    const std::string texels = chunk(0x4140, u16(3) + std::string(24, '\0'));
    for (bool points_missing : {true, false}) {
        const std::string mesh = points_missing
                                     ? points(kSquare) + faces({{0, 1, 2}, {0, 2, 9}}, "")
                                     : points(kSquare) + texels + faces({{0, 1, 2}, {0, 2, 3}}, "");
        testing::internal::CaptureStdout();
        VorlObject *a, *b;
        read_both(file3ds(object("sq", mesh)), &a, &b);
        const std::string out = testing::internal::GetCapturedStdout();
        Freed fa{a}, fb{b};
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(leaves(b)[0].surfaces, 1);
        EXPECT_NE(out.find("3ds: 1 faces of mesh sq name points it does not have"),
                  std::string::npos)
            << out;
        if (points_missing) {
            EXPECT_EQ(a, nullptr);
            EXPECT_NE(out.find("3ds import: a face of the mesh at offset 31 names point 9 of 4"),
                      std::string::npos)
                << out;
        } else {
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(leaves(a)[0].surfaces, 1);
            EXPECT_NE(out.find("3ds import: 1 faces of mesh sq name points it does not have"),
                      std::string::npos)
                << out;
        }
    }
}

// A damaged file's numbers that are not finite never reach the scene,
// where the native file saved from it would not read back: texture
// coordinates, colours, shininess and transparency read as 0 on both
// routes; a point that is not finite, or a mesh matrix that makes the
// points so through lib3ds, refuses the file.
TEST_F(ThreeDs, NumbersThatAreNotFiniteNeverReachTheScene)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto colour = [](float r, float g, float b) { return chunk(0x0010, f32(r) + f32(g) + f32(b)); };
    const std::string material =
        chunk(0xAFFF, chunk(0xA000, cstr("m")) + chunk(0xA010, colour(nan, 0.5f, inf)) +
                          chunk(0xA020, colour(-inf, nan, 1)) +
                          chunk(0xA030, colour(inf, inf, inf)) +
                          chunk(0xA040, chunk(0x0031, f32(nan))) +
                          chunk(0xA050, chunk(0x0031, f32(inf))));
    std::string texels = u16(4);
    for (float value : {nan, 0.5f, inf, -inf, 0.25f, nan, 1.0f, 1.0f})
        texels += f32(value);
    const std::string mesh =
        points(kSquare) + chunk(0x4140, texels) + faces({{0, 1, 2}, {0, 2, 3}}, group("m", {0, 1}));
    VorlObject *a, *b;
    testing::internal::CaptureStdout();
    read_both(file3ds(material + object("sq", mesh)), &a, &b);
    testing::internal::GetCapturedStdout();
    Freed fa{a}, fb{b};
    for (VorlObject *read : {a, b}) {
        SCOPED_TRACE(read == a ? "lib3ds" : "direct");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(non_finite_number(read), "");
        std::vector<std::pair<float, float>> uv;
        for (VorlObject *leaf : object_tree_preorder(read))
            for (listitem *s = leaf->surfacelist; s; s = s->next)
                for (listitem *c = ((Surface *)s->data)->corners; c; c = c->next)
                    uv.emplace_back(((svertex_t *)c->data)->u, ((svertex_t *)c->data)->v);
        std::sort(uv.begin(), uv.end());
        uv.erase(std::unique(uv.begin(), uv.end()), uv.end());
        const std::vector<std::pair<float, float>> want = {{0, 0}, {0, 0.5f}, {0.25f, 0}, {1, 1}};
        EXPECT_EQ(uv, want);
    }
    // The finite values stay.
    const int index = vorl_palette_find_material_by_name("m");
    ASSERT_GE(index, 0);
    const VorlMaterial *m = vorl_palette_get_material(index);
    EXPECT_EQ(m->ambient[1], 0.5f);
    EXPECT_EQ(m->diffuse[2], 1.0f);

    static const struct {
        const char *what;
        std::string mesh;
        bool direct_reads; // the direct reader does not move points by the matrix
    } kPositions[] = {
        {"a point", points({{0, 0, 0}, {1, nan, 0}, {1, 1, 0}}) + faces({{0, 1, 2}}, ""), false},
        {"a point of a float's range", points({{0, 0, 0}, {1, 0, -inf}, {1, 1, 0}}) + faces({{0, 1, 2}}, ""), false},
        {"the mesh matrix",
         kSquareMesh + chunk(0x4160, f32(1) + f32(0) + f32(0) + f32(0) + f32(1) + f32(0) + f32(0) +
                                         f32(0) + f32(1) + f32(0) + f32(0) + f32(nan)),
         true},
    };
    for (const auto &c : kPositions) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        read_both(file3ds(object("bad", c.mesh)), &a, &b);
        const std::string out = testing::internal::GetCapturedStdout();
        Freed fa{a}, fb{b};
        EXPECT_EQ(a, nullptr);
        EXPECT_NE(out.find("3ds import: a position lies beyond the range of numbers"),
                  std::string::npos)
            << out;
        EXPECT_EQ(b != nullptr, c.direct_reads);
        if (b)
            EXPECT_EQ(non_finite_number(b), "");
        else
            EXPECT_NE(out.find("3ds: a position lies beyond the range of numbers"),
                      std::string::npos)
                << out;
    }
}

// ---------------------------------------------------------------------------
// The direct reader's own rules

TEST_F(ThreeDs, DirectReaderGroupsColoursAndLongNames)
{
    const std::string long_name(60, 'n');
    const std::string material =
        chunk(0xAFFF, chunk(0xA000, cstr(long_name)) +
                          chunk(0xA020, chunk(0x0011, std::string{(char)255, (char)128, 0})) +
                          chunk(0xA040, chunk(0x0030, u16(50))));
    const std::string bytes = file3ds(
        material + object("grouped", points(kSquare) +
                                         faces({{0, 1, 2}, {0, 2, 3}}, group(long_name, {1}))) +
        object("plain", kSquareMesh));
    for (int optimize : {1, 0}) {
        create_palette();
        prefs.optimize_3ds_import = optimize;
        Freed read{vorl_import_3ds(write("d.3ds", bytes).c_str())};
        ASSERT_NE(read.object, nullptr);
        const std::vector<Leaf> got = leaves(read.object);
        // The face no group lists takes no material, as through lib3ds.
        ASSERT_EQ(got.size(), 3u);
        // A name of 50 bytes or more keeps 49 characters, and what follows
        // it is read as the group's data.
        const std::string kept(49, 'n');
        const int index = vorl_palette_find_material_by_name(kept.c_str());
        ASSERT_GE(index, 0);
        VorlMaterial *m = vorl_palette_get_material(index);
        EXPECT_FLOAT_EQ(m->diffuse[0], 1.0f);
        EXPECT_FLOAT_EQ(m->diffuse[1], colour_byte_to_float(128));
        EXPECT_FLOAT_EQ(m->shininess, 64.0f);
        std::vector<std::string> grouped;
        for (const Leaf &leaf : got) {
            if (leaf.name == "grouped") {
                EXPECT_EQ(leaf.surfaces, 1);
                grouped.push_back(leaf.material);
            } else {
                // Without groups: every face, the default material.
                EXPECT_EQ(leaf.surfaces, 2);
                EXPECT_EQ(leaf.vertices, optimize ? 4 : 6);
            }
        }
        std::sort(grouped.begin(), grouped.end());
        EXPECT_EQ(grouped, (std::vector<std::string>{kept, "vorlmat1"}));
    }
}

// Files from other programs often give two meshes one name: each is built
// from its own chunk, with keyframer nodes for both, one or none, on both
// routes.
TEST_F(ThreeDs, MeshesOfOneNameEachKeepTheirOwnGeometry)
{
    prefs.swap_3ds_yz = 0;
    const std::vector<point3_t> raised = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}};
    const std::string editor =
        object("sq", kSquareMesh) + object("sq", points(raised) + faces({{0, 1, 2}}, ""));
    // With one node, the second mesh is named by none and read on its own.
    for (const std::string &keyframer : {std::string(), node(0, "sq", 0xFFFF),
                                         node(0, "sq", 0xFFFF) + node(1, "sq", 0xFFFF)}) {
        VorlObject *a, *b;
        read_both(file3ds(editor, keyframer), &a, &b);
        Freed fa{a}, fb{b};
        for (VorlObject *read : {a, b}) {
            ASSERT_NE(read, nullptr);
            std::vector<float> heights;
            for (const Facet &f : facets(read))
                heights.push_back(f[2]);
            EXPECT_EQ(heights, (std::vector<float>{0, 0, 5}))
                << (read == a ? "lib3ds" : "direct") << (keyframer.empty() ? "" : " with nodes");
        }
    }
}

// What a file holds that neither reader can build as it stands is told:
// each case is read on both routes with the surfaces counted and the note
// looked for ("" where that route says nothing).
TEST_F(ThreeDs, WhatIsNotBuiltAsStoredIsTold)
{
    prefs.swap_3ds_yz = 0;
    const std::string red = chunk(0xAFFF, chunk(0xA000, cstr("red")) +
                                              chunk(0xA020, chunk(0x0011, std::string("\xff\0\0", 3))));
    const std::string singular = chunk(0x4160, std::string(48, '\0'));
    struct Case {
        const char *what;
        std::string bytes;
        int lib3ds_surfaces, direct_surfaces;
        const char *lib3ds_note, *direct_note;
    };
    const Case cases[] = {
        {"a mesh no keyframer node names",
         file3ds(object("sq", kSquareMesh) + object("tri", points(kSquare) + faces({{0, 1, 2}}, "")),
                 node(0, "sq", 0xFFFF)),
         3, 3, "3ds import: no keyframer object node names mesh tri - it is placed as stored, at "
               "the top level",
         ""},
        {"points and no faces",
         file3ds(object("dots", points(kSquare)) + object("sq", kSquareMesh)), 2, 2,
         "3ds import: mesh dots has 4 points and no faces - its points are left out",
         "3ds: mesh dots at offset 33 has 4 points and no faces - its points are left out"},
        {"a second face list",
         file3ds(object("sq", kSquareMesh + faces({{1, 2, 3}}, ""))), 1, 1,
         "3ds import: the mesh at offset 31 holds a second face list at offset 117 - the one at "
         "offset 93 is left out",
         "3ds: mesh sq holds a second face list at offset 117 - the one at offset 93 is left out"},
        {"a group naming a material the file lacks",
         file3ds(red + object("sq", points(kSquare) +
                                        faces({{0, 1, 2}, {0, 2, 3}},
                                              group("red", {0}) + group("blue", {1})))),
         2, 2,
         "3ds import: mesh sq names material blue, which the file does not hold - its faces take "
         "the default material",
         "3ds: mesh sq names material blue, which the file does not hold - its faces take the "
         "default material"},
        {"an empty mesh with a bad group beside a whole one",
         file3ds(red + object("empty", faces({}, group("red", {0}))) +
                 object("sq", points(kSquare) + faces({{0, 1, 2}, {0, 2, 3}}, group("red", {0, 1})))),
         2, 2,
         "3ds import: the material group at offset 79 names a face the mesh does not have - left "
         "out, its faces take no material",
         "3ds: material group red names 1 faces the mesh does not have - left out"},
        {"a group shorter than its faces",
         file3ds(object("sq", points(kSquare) +
                                  faces({{0, 1, 2}}, chunk(0x4130, cstr("red") + u16(9))))),
         1, 1, "3ds import: the material group at offset 109 is shorter than its faces",
         "3ds: material group red at offset 109 is shorter than its faces - left out"},
        {"data after the main chunk", file3ds(object("sq", kSquareMesh)) + "junk", 2, 2,
         "3ds import: 4 bytes follow the main chunk's end at offset",
         "3ds: 4 bytes follow the main chunk's end at offset"},
        {"a face in two groups",
         file3ds(red + object("sq", points(kSquare) +
                                        faces({{0, 1, 2}}, group("red", {0}) + group("red", {0})))),
         1, 1, "3ds import: the material group at offset 154 names 1 faces an earlier group names",
         "3ds: material group red at offset 154 names 1 faces an earlier group names"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        create_palette();
        load_notes_take();
        testing::internal::CaptureStdout();
        VorlObject *a, *b;
        const std::string path = write("told.3ds", c.bytes);
        std::vector<char> words(path.begin(), path.end());
        words.push_back('\0');
        a = do_lib3ds_load(words.data());
        const std::string lib3ds_notes = load_notes_take();
        b = vorl_import_3ds(path.c_str());
        const std::string direct_notes = load_notes_take();
        testing::internal::GetCapturedStdout();
        Freed fa{a}, fb{b};
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        int lib3ds_surfaces = 0, direct_surfaces = 0;
        for (const Leaf &leaf : leaves(a))
            lib3ds_surfaces += leaf.surfaces;
        for (const Leaf &leaf : leaves(b))
            direct_surfaces += leaf.surfaces;
        EXPECT_EQ(lib3ds_surfaces, c.lib3ds_surfaces);
        EXPECT_EQ(direct_surfaces, c.direct_surfaces);
        for (const auto &[notes, wanted] :
             {std::make_pair(lib3ds_notes, c.lib3ds_note), std::make_pair(direct_notes, c.direct_note)})
            if (*wanted) {
                EXPECT_NE(notes.find(wanted), std::string::npos) << notes;
            } else {
                EXPECT_EQ(notes, "");
            }
    }
    // A singular mesh matrix has no inverse: the points are taken as
    // stored, four of them, where they once fell onto two.
    const std::string path = write("singular.3ds", file3ds(object("sq", kSquareMesh + singular)));
    std::vector<char> words(path.begin(), path.end());
    words.push_back('\0');
    load_notes_take();
    testing::internal::CaptureStdout();
    Freed read{do_lib3ds_load(words.data())};
    testing::internal::GetCapturedStdout();
    ASSERT_NE(read.object, nullptr);
    EXPECT_EQ(leaves(read.object).at(0).vertices, 4);
    EXPECT_NE(load_notes_take().find("3ds import: the matrix of mesh sq is singular - its points are "
                                     "taken as stored"),
              std::string::npos);
}

// Every chunk of a small file of materials, groups, texture vertices and
// keyframer nodes, and of a real file, shortened, lengthened, zeroed,
// doubled and renamed: each mutant is refused with a reason, read with a
// note, or read whole, on both routes.
TEST_F(ThreeDs, MutantsAreRefusedToldOrReadWhole)
{
    const std::string material =
        chunk(0xAFFF, chunk(0xA000, cstr("red")) +
                          chunk(0xA020, chunk(0x0011, std::string("\xff\0\0", 3))) +
                          chunk(0xA040, chunk(0x0030, u16(50))));
    const std::string texels = chunk(0x4140, u16(4) + std::string(32, '\0'));
    const std::string small = file3ds(
        material + object("sq", points(kSquare) + texels +
                                    faces({{0, 1, 2}, {0, 2, 3}}, group("red", {0, 1}))) +
            object("tri", points(kSquare) + faces({{0, 1, 2}}, "")),
        node(0, "sq", 0xFFFF) + node(1, "tri", 0));
    const std::string real = read_file(kFixtures + "cube_with_diffuse_texture.3DS");
    ASSERT_FALSE(real.empty());
    const std::string path = write("mutant.3ds", "");
    std::vector<char> words(path.begin(), path.end());
    words.push_back('\0');
    for (const std::string &whole : {small, real}) {
        const std::vector<ChunkPlace> places = chunks_3ds(whole);
        ASSERT_GT(places.size(), 10u);
        // Each route's reading of the file and of each mutant: the digest
        // of what was built, "" when refused, and the notes.
        auto read = [&](bool lib3ds, const std::string &bytes, std::string *notes) {
            write_file(path, bytes);
            create_palette();
            load_notes_take();
            testing::internal::CaptureStdout();
            Freed made{lib3ds ? do_lib3ds_load(words.data()) : vorl_import_3ds(path.c_str())};
            testing::internal::GetCapturedStdout();
            *notes = load_notes_take();
            return made.object ? built_digest(made.object) : std::string();
        };
        for (bool lib3ds : {true, false}) {
            std::string notes;
            const std::string expected = read(lib3ds, whole, &notes);
            ASSERT_NE(expected, "");
            ASSERT_EQ(notes, "");
            for (const ChunkMutant &mutant : chunk_mutants(whole, places)) {
                const std::string got = read(lib3ds, mutant.bytes, &notes);
                if (got.empty()) {
                    EXPECT_NE(notes, "") << (lib3ds ? "lib3ds " : "direct ") << mutant.what;
                } else if (notes.empty()) {
                    EXPECT_EQ(got, expected) << (lib3ds ? "lib3ds " : "direct ") << mutant.what;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Writing

// A scene with two materials, a hierarchy and a flat-shaded object.
void build_round_trip_scene()
{
    VorlObject *body = fixture::add_to_world(fixture::cube("body", {0.5f, -1, 2}, 1.5f));
    fixture::add(body, fixture::cube("arm", {2, 0.25f, 0}));
    VorlObject *plate = fixture::add_to_world(fixture::grid("plate", 3, 2, {-4, 1, 0.5f}, 0.5f));
    int side = 0;
    for (listitem *link = vorl_object_get_surfacelist(body); link; link = link->next)
        surface_set_col((Surface *)link->data, (side++ % 2) ? 3 : 5);
    for (listitem *link = vorl_object_get_surfacelist(plate); link; link = link->next)
        surface_set_shading((Surface *)link->data, 0);
}

TEST_F(ThreeDs, RoundTripsKeepGeometryAndColours)
{
    struct Route {
        const char *name;
        std::function<int(const std::string &)> write;
        std::function<VorlObject *(const std::string &)> read;
    };
    auto lib3ds_read = [](const std::string &path) {
        std::vector<char> words(path.begin(), path.end());
        words.push_back('\0');
        return do_lib3ds_load(words.data());
    };
    auto lib3ds_write = [](const std::string &path) { return lib3ds_export(path.c_str()); };
    auto direct_write = [](const std::string &path) { return vorlSave3ds(path.c_str(), vorl_get_world()); };
    auto direct_read = [](const std::string &path) { return vorl_import_3ds(path.c_str()); };
    const std::vector<Route> routes = {
        {"lib3ds to lib3ds", lib3ds_write, lib3ds_read},
        {"direct to direct", direct_write, direct_read},
        {"lib3ds to direct", lib3ds_write, direct_read},
        {"direct to lib3ds", direct_write, lib3ds_read},
    };
    for (int swap : {1, 0}) {
        prefs.swap_3ds_yz = swap;
        for (const Route &route : routes) {
            fixture::reset_scene();
            create_palette();
            build_round_trip_scene();
            const std::vector<Facet> want = facets(vorl_get_world());
            const std::string path = dir_.path() + "/trip.3ds";
            testing::internal::CaptureStdout();
            ASSERT_EQ(route.write(path), 1) << route.name;
            load_notes_take();
            Freed read{route.read(path)};
            testing::internal::GetCapturedStdout();
            ASSERT_NE(read.object, nullptr) << route.name;
            // The program's own files are whole.
            EXPECT_EQ(load_notes_take(), "") << route.name;
            expect_same_facets(want, facets(read.object), route.name);
        }
    }
}

// The lib3ds route keeps the hierarchy through "$$$DUMMY" nodes.
TEST_F(ThreeDs, Lib3dsRouteKeepsTheHierarchy)
{
    build_round_trip_scene();
    const std::string path = dir_.path() + "/tree.3ds";
    ASSERT_EQ(lib3ds_export(path.c_str()), 1);
    std::vector<char> words(path.begin(), path.end());
    words.push_back('\0');
    Freed read{do_lib3ds_load(words.data())};
    ASSERT_NE(read.object, nullptr);
    // body's two materials make the meshes "body" and "body000000"; its
    // children hang below a "$$$DUMMY" node whose instance name is the next
    // free mesh name, and which is read back as a group of that name.
    std::vector<std::string> top;
    VorlObject *group = nullptr;
    for (listitem *link = read.object->childrenlist; link; link = link->next) {
        VorlObject *child = (VorlObject *)link->data;
        top.push_back(child->name ? child->name : "");
        if (child->type == OBJECT_GROUP)
            group = child;
    }
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"body", "body000000", "body000001", "plate"}));
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->name, "body000001");
    ASSERT_EQ(leaves(group).size(), 1u);
    EXPECT_EQ(leaves(group)[0].name, "arm");
}

// An object the 16-bit counts cannot hold is refused before any file is
// opened: the file already there is kept as it was.
TEST_F(ThreeDs, TooLargeObjectsAreRefusedAndTheOldFileKept)
{
    fixture::add_to_world(fixture::grid("huge", 182, 181));
    const std::string path = write("old.3ds", "old contents");
    testing::internal::CaptureStdout();
    EXPECT_EQ(lib3ds_export(path.c_str()), 0);
    EXPECT_EQ(vorlSave3ds(path.c_str(), vorl_get_world()), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file(path), "old contents");
    EXPECT_NE(out.find("3DS file will not be written."), std::string::npos);
    EXPECT_NE(out.find("This object has 65884 triangles"), std::string::npos);
}

TEST_F(ThreeDs, FailedWritesReportFailure)
{
    fixture::build_scene("cube");
    const std::string missing = dir_.path() + "/missing/x.3ds";
    UiSink ui;
    testing::internal::CaptureStdout();
    EXPECT_EQ(lib3ds_export("/dev/full"), 0);
    EXPECT_EQ(vorlSave3ds("/dev/full", vorl_get_world()), 0);
    EXPECT_EQ(lib3ds_export(missing.c_str()), 0);
    testing::internal::GetCapturedStdout();
    // Each in a message box, as the user of the window sees it.
    EXPECT_EQ(ui.calls("tk_messageBox"), (std::vector<std::string>{
                                "lib3ds_file_save(file, /dev/full) failed\n",
                                "export 3ds: Failed to write '/dev/full'",
                                "lib3ds_file_save(file, " + missing + ") failed\n"}));
}

// The direct writer's chunks, as the format lays them out.
TEST_F(ThreeDs, DirectWriterLaysOutACube)
{
    fixture::build_scene("cube");
    const std::string path = dir_.path() + "/cube.3ds";
    ASSERT_EQ(vorlSave3ds(path.c_str(), vorl_get_world()), 1);
    const std::string bytes = read_file(path);
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 2), u16(0x4D4D));
    EXPECT_EQ(bytes.substr(2, 4), u32((uint32_t)bytes.size()));
    EXPECT_EQ(bytes.substr(6, 10), chunk(0x0002, u32(3)));
    // One named object of 8 points and 12 faces with the flags 7.
    const size_t named = bytes.find(u16(0x4000));
    ASSERT_NE(named, std::string::npos);
    const size_t pts = bytes.find(u16(0x4110), named);
    EXPECT_EQ(bytes.substr(pts + 6, 2), u16(8));
    const size_t fcs = bytes.find(u16(0x4120), pts);
    EXPECT_EQ(bytes.substr(fcs + 6, 2), u16(12));
    EXPECT_EQ(bytes.substr(fcs + 8 + 6, 2), u16(7));
    // One material chunk per palette entry.
    for (int index = 0; index < vorl_get_num_palette(); index++)
        EXPECT_NE(bytes.find(chunk(0xA000, cstr("vorlmat" + std::to_string(index)))),
                  std::string::npos)
            << index;
}

} // namespace
