// Quake III levels: faces by texture, textures searched beside the level,
// hostile lumps and faces.
#include "formats/formats.h"
#include "formats/format_table.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "bsp_level.h"
#include "byte_mutant_judge.h"
#include "import_fixture.h"
#include "mutate_chunks.h"
#include "support/finite_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Eight vertices; v0 at (1, 2, 3) with uv (0.25, 0.5). Faces of every type:
// a five-corner polygon and a triangle of type 1, and a patch, a mesh and a
// billboard (types 2, 3, 4) that add nothing.
BspLevel three_texture_level()
{
    BspLevel level;
    level.textures = {"textures/base/wall", "textures/base/floor", "textures/sky"};
    for (int i = 0; i < 8; i++)
        level.vertices.push_back({i + 1.0f, i + 2.0f, i + 3.0f, 0.25f * (i + 1), 0.5f});
    level.faces = {{0, 1, 0, 5}, {1, 2, 0, 8}, {1, 3, 0, 3}, {1, 4, 4, 1}, {2, 1, 5, 3}};
    return level;
}

class BspFiles : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        ASSERT_EQ(mkdir((dir_.path() + "/maps").c_str(), 0755), 0);
    }
    std::string level_file(const std::string &bytes) { return file(bytes, "maps/level.bsp"); }
    VorlObject *import(const std::string &path)
    {
        return import_with(vorl_import_quake3bsp, path);
    }
};

VorlObject *child(VorlObject *object, int position)
{
    return object_get_kid_at(object, position);
}

TEST_F(BspFiles, OneObjectPerTextureWithItsPolygonFacesFanned)
{
    fixture::register_blank_texture_loader(".jpg");
    ASSERT_EQ(mkdir((dir_.path() + "/textures").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_.path() + "/textures/base").c_str(), 0755), 0);
    file("", "textures/base/wall.jpg");
    file("", "textures/sky.jpg");

    VorlObject *level = import(level_file(three_texture_level().bytes()));
    ASSERT_NE(level, nullptr) << out_;
    EXPECT_EQ(level->type, OBJECT_WORLD);
    ASSERT_EQ(level->numchildren, 3);

    // The five-corner face: three triangles of new vertices each.
    VorlObject *wall = child(level, 0);
    EXPECT_EQ(wall->numvert, 9);
    ASSERT_EQ(wall->numsurface, 3);
    // Prepended: the last surface is the first triangle, (f, f + 2, f + 1);
    // (x, y, z) becomes (x, z, -y) and v becomes -v.
    std::vector<svertex_t *> first = corners_of(surfaces_of(wall).back());
    ASSERT_EQ(first.size(), 3u);
    const point3_t &p0 = first[0]->vertex->position;
    EXPECT_EQ(p0.x, 1.0f);
    EXPECT_EQ(p0.y, 3.0f);
    EXPECT_EQ(p0.z, -2.0f);
    EXPECT_EQ(first[0]->u, 0.25f);
    EXPECT_EQ(first[0]->v, -0.5f);
    EXPECT_EQ(first[1]->vertex->position.x, 3.0f);
    EXPECT_EQ(first[2]->vertex->position.x, 2.0f);
    std::vector<svertex_t *> last = corners_of(surfaces_of(wall).front());
    EXPECT_EQ(last[1]->vertex->position.x, 5.0f); // (f, f + 4, f + 3)
    EXPECT_EQ(last[2]->vertex->position.x, 4.0f);

    // Patches, meshes and billboards add nothing; the object stays.
    EXPECT_EQ(child(level, 1)->numsurface, 0);
    EXPECT_EQ(child(level, 2)->numsurface, 1);
    EXPECT_EQ(child(level, 2)->numvert, 3);

    // Each texture "<name>.jpg", searched from the directory above the
    // level's; the missing one keeps its name there, without pixels.
    static const struct {
        int object;
        const char *origname;
        bool found;
    } kTextures[] = {{0, "textures/base/wall.jpg", true},
                     {1, "textures/base/floor.jpg", false},
                     {2, "textures/sky.jpg", true}};
    for (const auto &t : kTextures) {
        SCOPED_TRACE(t.object);
        VorlObject *object = child(level, t.object);
        ASSERT_EQ(object->has_texture, 1);
        EXPECT_STREQ(texture_id_to_origname(object->texture_index), t.origname);
        EXPECT_EQ(std::string(texture_id_to_name(object->texture_index)),
                  dir_.path() + "/maps/../" + t.origname);
        if (!t.found) {
            EXPECT_EQ(texture_id_to_image(object->texture_index)->data, nullptr);
        }
    }
    EXPECT_TRUE(said("can't load texture file: textures/base/floor.jpg"));
}

// The corner positions of the object's triangles in the order they were
// made (each is prepended).
std::vector<std::vector<point3_t>> triangles_of(VorlObject *object)
{
    std::vector<std::vector<point3_t>> triangles;
    for (Surface *surface : surfaces_of(object)) {
        triangles.emplace_back();
        for (svertex_t *corner : corners_of(surface))
            triangles.back().push_back(corner->vertex->position);
    }
    std::reverse(triangles.begin(), triangles.end());
    return triangles;
}

// An L-shaped polygon face as the level's compiler leaves it, its first
// vertex the end of an arm: a fan from there covers the notch (v0 v2 v3)
// and leaves part of the other arm uncovered, while its mesh vertices
// triangulate it from v1. In the file's axes, z = 0:
//
//   v3 +--+ v2
//      |  |
//      |  +--+ v0
//      |  v1 |
//   v4 +-----+ v5
//
// The level's triangles are its mesh-vertex triangles, corners in reverse
// order as the fan takes them; mesh vertices that do not name the face's
// own vertices leave the fan.
TEST_F(BspFiles, PolygonFacesTakeTheirMeshVertexTriangles)
{
    BspLevel level;
    level.textures = {"textures/base/floor"};
    // Two vertices of another face first: offsets count from the face's own.
    const float xy[8][2] = {{9, 9}, {9, 8}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}};
    for (const auto &p : xy)
        level.vertices.push_back({p[0], p[1], 0, p[0] / 2, p[1] / 2});
    // Two offsets of no triangle of this face, its triangles from v1, one
    // offset left over, then the triangles of the fan from v0.
    level.mesh_vertices = {7, 7, 1, 2, 3, 1, 3, 4, 1, 4, 5, 1, 5, 0, 0,
                           0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
    auto expected = [&](const std::vector<int> &corners) {
        std::vector<std::vector<point3_t>> triangles;
        for (size_t k = 0; k + 2 < corners.size(); k += 3) {
            triangles.emplace_back();
            for (size_t at : {k, k + 2, k + 1}) {
                const auto &p = xy[2 + corners[at]];
                triangles.back().push_back({p[0], 0, -p[1]});
            }
        }
        return triangles;
    };
    const auto mesh = expected({1, 2, 3, 1, 3, 4, 1, 4, 5, 1, 5, 0});
    const char *const kFanned = "1 polygon faces list triangles that are not their own";
    const auto fan = expected({0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5});
    static const struct {
        const char *what;
        int32_t mesh_first, mesh_count;
        int32_t offset_at_6; // the second triangle's second offset
        bool from_v1; // the triangles from v1, else the fan's
        const char *note; // "": none
    } kCases[] = {
        {"its mesh vertices", 2, 12, 3, true, ""},
        {"those of another face too", 0, 14, 3, false, kFanned}, // 7 lies past the face
        {"a count not of whole triangles", 2, 13, 3, true, "that are not whole triangles"},
        {"none", 2, 0, 3, false, ""},
        {"fewer than a triangle", 2, 2, 3, false, kFanned},
        {"the fan's own, in the same order", 15, 12, 3, false, ""},
        {"past the end of their table", 20, 12, 3, false, kFanned},
        {"a negative first", -1, 12, 3, false, kFanned},
        {"an offset past the face", 2, 12, 6, false, kFanned},
        {"a negative offset", 2, 12, -1, false, kFanned},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        level.mesh_vertices[6] = c.offset_at_6;
        level.faces = {{0, 1, 2, 6, c.mesh_first, c.mesh_count}};
        VorlObject *read = import(level_file(level.bytes()));
        ASSERT_NE(read, nullptr) << out_;
        if (*c.note)
            EXPECT_NE(notes_.find(c.note), std::string::npos) << notes_;
        else
            EXPECT_EQ(notes_, "");
        VorlObject *floor = child(read, 0);
        const auto triangles = triangles_of(floor);
        ASSERT_EQ(triangles.size(), 4u);
        const auto &want = c.from_v1 ? mesh : fan;
        for (size_t i = 0; i < want.size(); i++)
            for (int k = 0; k < 3; k++) {
                EXPECT_EQ(triangles[i][k].x, want[i][k].x) << i << " " << k;
                EXPECT_EQ(triangles[i][k].z, want[i][k].z) << i << " " << k;
            }
        EXPECT_EQ(floor->numvert, 12);
        if (c.from_v1) {
            // Each corner keeps its vertex's texture coordinates.
            svertex_t *first = corners_of(surfaces_of(floor).back())[0];
            EXPECT_EQ(first->u, 0.5f);
            EXPECT_EQ(first->v, -0.5f);
        }
    }
}

// Faces whose vertices or texture lie outside the tables are skipped, and
// one note says how many of the polygon faces were left out; a 64-byte
// texture name without its zero byte ends there.
TEST_F(BspFiles, FacesOutsideTheTablesAreSkipped)
{
    BspLevel level = three_texture_level();
    level.textures[1] = std::string(64, 'a') + "overflow";
    level.faces = {{3, 1, 0, 3},  {-1, 1, 0, 3}, {1, 1, 6, 3},  {1, 1, -1, 3},
                   {1, 1, 0, -3}, {1, 1, 8, 0},  {1, 1, 5, 3},  {1, 2, 100, 100}};
    const std::string path = level_file(level.bytes());
    VorlObject *read = import(path);
    ASSERT_NE(read, nullptr) << out_;
    EXPECT_NE(notes_.find("5 of its 7 polygon faces refer to vertices or textures the file does "
                          "not hold and were left out."),
              std::string::npos)
        << notes_;
    EXPECT_EQ(child(read, 1)->numsurface, 1);
    EXPECT_TRUE(said("can't load texture file: " + std::string(64, 'a') + ".jpg")) << out_;
}

TEST_F(BspFiles, HostileLevelsAreRefusedWithOneMessage)
{
    const std::string good = three_texture_level().bytes();
    // The directory entry of lump n: offset at 8 + 8n, length after it.
    struct Change {
        const char *name;
        size_t at;
        int32_t value;
        const char *reason;
    };
    static const Change kCases[] = {
        {"offset past the end", 8 + 8 * 10, 1 << 20, "lump 10 lies outside the file"},
        {"negative offset", 8 + 8 * 13, -104, "lump 13 lies outside the file"},
        {"negative length", 8 + 8 * 1 + 4, -72, "lump 1 lies outside the file"},
        {"length past the end", 8 + 8 * 13 + 4, 0x7fffffff, "lump 13 lies outside the file"},
        {"unused lump past the end", 8 + 8 * 16, 1 << 24, "lump 16 lies outside the file"},
    };
    for (const Change &c : kCases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        std::string value;
        BspLevel::put(value, c.value);
        bytes.replace(c.at, 4, value);
        const std::string path = level_file(bytes);
        EXPECT_EQ(import(path), nullptr);
        EXPECT_EQ(out_, "Can't read BSP file " + path + ": " + c.reason + ".\n");
    }

    BspLevel far = three_texture_level();
    far.vertices[2].y = std::numeric_limits<float>::infinity();
    const std::string far_path = level_file(far.bytes());
    EXPECT_EQ(import(far_path), nullptr);
    EXPECT_EQ(out_, "Can't read BSP file " + far_path +
                        ": its positions lie beyond the range of numbers.\n");

    EXPECT_EQ(import(dir_.path() + "/missing.bsp"), nullptr);
    EXPECT_EQ(out_, "Can't open BSP file " + dir_.path() + "/missing.bsp\n");
}

// Cut anywhere, the header or a lump runs past the end: refused.
TEST_F(BspFiles, LevelCutShortIsRefused)
{
    const std::string whole = three_texture_level().bytes();
    for (size_t length = 0; length < whole.size(); length++) {
        SCOPED_TRACE(length);
        const std::string path = level_file(whole.substr(0, length));
        EXPECT_EQ(import(path), nullptr);
        EXPECT_EQ(out_.rfind("Can't read BSP file " + path + ": ", 0), 0u) << out_;
        EXPECT_EQ(std::count(out_.begin(), out_.end(), '\n'), 1);
    }
}

// Texture coordinates that are not finite read as 0, so that the native
// file saved from the level reads back; positions that are not finite
// refuse the level (above).
TEST_F(BspFiles, TextureCoordinatesThatAreNotFiniteReadAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    BspLevel level = three_texture_level();
    level.vertices[0].u = nan;
    level.vertices[0].v = inf;
    level.vertices[1].u = -inf;
    level.vertices[2].v = nan;
    VorlObject *read = import(level_file(level.bytes()));
    ASSERT_NE(read, nullptr) << out_;
    EXPECT_EQ(non_finite_number(read), "");
    // The first triangle, (f, f + 2, f + 1); v becomes -v.
    const std::vector<svertex_t *> first = corners_of(surfaces_of(child(read, 0)).back());
    const float want[3][2] = {{0, 0}, {0.75f, 0}, {0, -0.5f}};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(first[k]->u, want[k][0]) << k;
        EXPECT_EQ(first[k]->v, want[k][1]) << k;
    }
}

// Damage the tables' checks do not catch: refused with the reason, or
// read with a note naming what was left out.
TEST_F(BspFiles, DamagedLevelsAreRefusedOrTold)
{
    struct Case {
        const char *what;
        void (*change_level)(BspLevel &level);
        void (*change_bytes)(std::string &bytes);
        bool read;
        const char *note;
    };
    const Case cases[] = {
        {"polygons only",
         [](BspLevel &level) {
             level.faces.erase(std::remove_if(level.faces.begin(), level.faces.end(),
                                              [](const BspLevel::Face &f) { return f.type != 1; }),
                               level.faces.end());
         },
         nullptr, true, ""},
        {"faces of every type", nullptr, nullptr, true,
         "BSP: 1 curved patches (faces of type 2, the first face 1) were left out: only polygon "
         "faces are built."},
        {"a polygon retyped as a patch", [](BspLevel &level) { level.faces[0].type = 2; },
         nullptr, true, "BSP: 2 curved patches (faces of type 2, the first face 0) were left out"},
        {"triangle meshes", nullptr, nullptr, true,
         "BSP: 1 triangle meshes (faces of type 3, the first face 2) were left out"},
        {"billboards", nullptr, nullptr, true, "BSP: 1 billboards (faces of type 4, the first face 3) were left out"},
        // The version word follows the magic.
        {"version 47", nullptr, [](std::string &bytes) { bytes[4] = 47; }, true,
         "BSP: the file is of version 47; it was read as version 46."},
        {"no textures", [](BspLevel &level) { level.textures.clear(); }, nullptr, false,
         "it holds no textures"},
        {"another magic", nullptr, [](std::string &bytes) { bytes[0] = 'X'; }, false,
         "it does not begin with IBSP"},
        {"a face of an unknown type", [](BspLevel &level) { level.faces.push_back({0, 9, 0, 3}); },
         nullptr, true, "1 faces of a type other than 1 to 4 were left out"},
        // The vertex lump's length, at 8 + 8 * 10 + 4, three bytes longer.
        {"a vertex lump longer than its records", nullptr,
         [](std::string &bytes) { bytes[8 + 8 * 10 + 4] += 3; }, true,
         "the vertex lump at offset 360 ends in 3 bytes that are not a whole record"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BspLevel level = three_texture_level();
        if (c.change_level)
            c.change_level(level);
        std::string bytes = level.bytes();
        if (c.change_bytes)
            c.change_bytes(bytes);
        VorlObject *read = import(level_file(bytes));
        EXPECT_EQ(read != nullptr, c.read) << out_;
        if (*c.note)
            EXPECT_NE(notes_.find(c.note), std::string::npos) << notes_;
        else
            EXPECT_EQ(notes_, "");
    }
}

// Billboards of a real level share their vertex fields and differ only in
// fields the reader does not build from: they are counted as left out, never
// told as faces built over each other. A polygon face given twice is.
TEST_F(BspFiles, OnlyRepeatedPolygonFacesAreTold)
{
    BspLevel billboards = three_texture_level();
    for (int i = 0; i < 3; i++)
        billboards.faces.push_back({1, 4, 4, 1});
    ASSERT_NE(import(level_file(billboards.bytes())), nullptr) << out_;
    EXPECT_EQ(notes_.find("repeats"), std::string::npos) << notes_;
    EXPECT_NE(notes_.find("BSP: 4 billboards"), std::string::npos) << notes_;

    notes_.clear();
    BspLevel polygons = three_texture_level();
    polygons.faces.push_back(polygons.faces[0]);
    ASSERT_NE(import(level_file(polygons.bytes())), nullptr) << out_;
    EXPECT_NE(notes_.find("BSP: face 5 repeats face 0; it is built over it."), std::string::npos)
        << notes_;
}

// Every lump of a level shortened, lengthened, emptied and doubled, and its
// magic and version changed: each mutant is refused with
// a reason, read with a note, or read whole.
// The end of a level's header: its magic, version and 17 lump entries.
constexpr size_t kLumpTableEnd = 8 + 17 * 8;

// The three-texture level with polygon faces only, read without a note.
BspLevel polygon_level()
{
    BspLevel level = three_texture_level();
    level.faces = {{0, 1, 0, 5}, {1, 1, 2, 3, 0, 3}, {2, 1, 5, 3}};
    level.mesh_vertices = {0, 2, 1};
    return level;
}

TEST_F(BspFiles, MutantsAreRefusedToldOrReadWhole)
{
    const BspLevel level = polygon_level();
    const std::string whole = level.bytes();
    VorlObject *original = import(level_file(whole));
    ASSERT_NE(original, nullptr);
    ASSERT_EQ(notes_, "");
    const std::string expected = built_digest(original);
    auto word = [](const std::string &bytes, size_t at) {
        uint32_t value;
        memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    auto set_word = [](std::string &bytes, size_t at, uint32_t value) {
        memcpy(&bytes[at], &value, 4);
    };
    std::vector<std::pair<std::string, std::string>> mutants;
    for (size_t at : {size_t(0), size_t(4)}) {
        std::string flipped = whole;
        flipped[at] ^= 1;
        mutants.emplace_back(at ? "version flipped" : "magic flipped", flipped);
    }
    for (int lump = 0; lump < 17; lump++) {
        const size_t entry = 8 + 8 * (size_t)lump;
        const uint32_t offset = word(whole, entry), length = word(whole, entry + 4);
        const std::string name = "lump " + std::to_string(lump);
        for (const auto &[what, value] : {std::make_pair("shortened", length - 1),
                                          std::make_pair("lengthened", length + 1),
                                          std::make_pair("zeroed", 0u)}) {
            if (value > whole.size() || (length == 0 && value != 1))
                continue;
            std::string changed = whole;
            set_word(changed, entry + 4, value);
            mutants.emplace_back(name + " length " + what, changed);
        }
        if (length == 0)
            continue;
        std::string doubled = whole + whole.substr(offset, length) + whole.substr(offset, length);
        set_word(doubled, entry, (uint32_t)whole.size());
        set_word(doubled, entry + 4, 2 * length);
        mutants.emplace_back(name + " doubled", doubled);
    }
    for (const auto &[what, bytes] : mutants) {
        VorlObject *read = import(level_file(bytes));
        if (!read) {
            EXPECT_NE(notes_, "") << what;
        } else if (notes_.empty()) {
            EXPECT_EQ(built_digest(read), expected) << what;
        }
    }
}

// Bytes flipped, inserted, deleted, each byte of the lump table made one
// more, one less and 0xFF, and the level cut anywhere (a sample of the
// offsets past the table): refused with a reason, told, or read whole.
TEST_F(BspFiles, ByteMutantsAreRefusedToldOrReadWhole)
{
    const BspLevel level = polygon_level();
    const std::string good = level.bytes();
    VorlObject *whole = import(level_file(good));
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(notes_, "");
    expect_byte_mutants_judged("Quake III level", binary_byte_mutants(good, 600, kLumpTableEnd),
                               built_digest(whole), true, [&](const std::string &bytes) {
                                   VorlObject *read = import(level_file(bytes));
                                   return MutantRead{read == nullptr, notes_,
                                                     read ? built_digest(read) : ""};
                               });
}

TEST_F(BspFiles, RegistryLoadsTheLevelsObjects)
{
    vorl_register_internal_file_importers();
    const std::string path = level_file(three_texture_level().bytes());
    testing::internal::CaptureStdout();
    EXPECT_EQ(vorl_world_import_file(path.c_str()), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(vorl_object_get_num_children(world), 3);
}

} // namespace
