// The VRML 1.0 importer's scene building: small files written by hand, the
// expected objects, positions and colours worked out from them.
#include "formats/import_fixture.h"
#include "formats/mutate_text.h"
#include "formats/vrml1_build.h"
#include "formats/format_table.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "model/count_bounds.h"
#include "model/prefs_values.h"
#include "support/lowered_made_bounds.h"
#include "support/memory_room_for_test.h"
#include "support/solid_checks.h"
#include "support/ui_sink.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace {

// Occurrences of the line in the output; the reader's own messages end in
// no line end, so a line may begin after one of them.
int count_line(const std::string &text, const std::string &line)
{
    int count = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos;
         at = text.find(line + "\n", at + 1))
        count++;
    return count;
}

struct Rgb {
    float r, g, b;
};

class Vrml1Build : public ImportTest {
protected:
    VorlObject *load(const std::string &text, const std::string &name = "scene.wrl")
    {
        return import_with(vorl_import_vrml, file(text, name));
    }
    // The single group the top Separator became, or a group's only child.
    VorlObject *top_group(VorlObject *world)
    {
        EXPECT_EQ(world->numchildren, 1);
        return world->numchildren == 1 ? (VorlObject *)world->childrenlist->data : nullptr;
    }
    VorlObject *only_child(VorlObject *group) { return group ? top_group(group) : nullptr; }
};

void each_object(VorlObject *object, const std::function<void(VorlObject *)> &visit)
{
    visit(object);
    for (listitem *link = object->childrenlist; link; link = link->next)
        each_object((VorlObject *)link->data, visit);
}

std::vector<point3_t> tree_positions(VorlObject *object)
{
    std::vector<point3_t> all;
    each_object(object, [&](VorlObject *each) {
        for (const point3_t &p : positions_of(each))
            all.push_back(p);
    });
    std::sort(all.begin(), all.end(), [](const point3_t &a, const point3_t &b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    return all;
}

int tree_surfaces(VorlObject *object)
{
    int count = 0;
    each_object(object, [&](VorlObject *each) { count += each->numsurface; });
    return count;
}

Rgb diffuse_of(int material)
{
    VorlMaterial *entry = vorl_palette_get_material(material);
    return entry ? Rgb{entry->diffuse[0], entry->diffuse[1], entry->diffuse[2]} : Rgb{-1, -1, -1};
}

void expect_colour(int material, Rgb expected, const std::string &what)
{
    const Rgb got = diffuse_of(material);
    EXPECT_NEAR(got.r, expected.r, 1e-6) << what;
    EXPECT_NEAR(got.g, expected.g, 1e-6) << what;
    EXPECT_NEAR(got.b, expected.b, 1e-6) << what;
}

void expect_points(std::vector<point3_t> got, std::vector<point3_t> expected, const std::string &what)
{
    std::sort(expected.begin(), expected.end(), [](const point3_t &a, const point3_t &b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-5) << what << " point " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-5) << what << " point " << i;
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-5) << what << " point " << i;
    }
}

// The triangle A (1 0 0), B (0 1 0), C (0 0 2).
const char kTriangle[] = "Coordinate3 { point [ 1 0 0, 0 1 0, 0 0 2 ] }\n"
                         "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n";

// Each transform moves the triangle as VRML defines it: a point p becomes
// p M + t for a matrix, and of two transforms the later one acts first.
TEST_F(Vrml1Build, TransformsMoveTheGeometryAfterThem)
{
    struct Case {
        const char *name;
        std::string body;
        std::vector<point3_t> expected;
    };
    const std::string tri = kTriangle;
    const std::vector<Case> cases = {
        {"translation", "Translation { translation 1 2 3 }\n" + tri,
         {{2, 2, 3}, {1, 3, 3}, {1, 2, 5}}},
        // 90 degrees about z, right-handed: (x, y, z) -> (-y, x, z).
        {"rotation", "Rotation { rotation 0 0 1 1.5707963 }\n" + tri,
         {{0, 1, 0}, {-1, 0, 0}, {0, 0, 2}}},
        {"scale", "Scale { scaleFactor 2 3 4 }\n" + tri, {{2, 0, 0}, {0, 3, 0}, {0, 0, 8}}},
        // Scaled first, then moved.
        {"transform", "Transform { scaleFactor 2 2 2 translation 0 1 0 }\n" + tri,
         {{2, 1, 0}, {0, 3, 0}, {0, 1, 4}}},
        // Rows (0 1 0), (-1 0 0), (0 0 1), translation (5 6 7).
        {"matrix",
         "MatrixTransform { matrix 0 1 0 0  -1 0 0 0  0 0 1 0  5 6 7 1 }\n" + tri,
         {{5, 7, 7}, {4, 6, 7}, {5, 6, 9}}},
        // Rotated first, then moved one along x.
        {"composed",
         "Translation { translation 1 0 0 }\nRotation { rotation 0 0 1 1.5707963 }\n" + tri,
         {{1, 1, 0}, {0, 0, 0}, {1, 0, 2}}},
        {"inside a group", "Group { Translation { translation 1 0 0 }\n" + tri + "}\n",
         {{2, 0, 0}, {1, 1, 0}, {1, 0, 2}}},
        {"inside a switch", "Switch { Scale { scaleFactor 0.5 0.5 0.5 }\n" + tri + "}\n",
         {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}}},
        // A transform after the shape moves nothing before it.
        {"after the shape", tri + "Translation { translation 9 9 9 }\n",
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}},
    };
    for (const Case &c : cases) {
        VorlObject *world = load("#VRML V1.0 ascii\nSeparator {\n" + c.body + "}\n");
        ASSERT_NE(world, nullptr) << c.name << "\n" << out_;
        expect_points(tree_positions(world), c.expected, c.name);
        EXPECT_EQ(tree_surfaces(world), 1) << c.name;
    }
}

// A transform behind a shape goes with the nodes after it into a Separator
// of its own, so it moves only the shapes that follow it.
TEST_F(Vrml1Build, TransformAfterAShapeMovesOnlyWhatFollows)
{
    VorlObject *world = load("Separator {\n"
                             "Cube { width 2 height 2 depth 2 }\n"
                             "Translation { translation 10 0 0 }\n"
                             "Cube { width 2 height 2 depth 2 }\n"
                             "}\n");
    ASSERT_NE(world, nullptr) << out_;
    VorlObject *outer = top_group(world);
    VorlObject *inner = only_child(outer);
    ASSERT_NE(inner, nullptr);
    for (const point3_t &p : positions_of(outer))
        EXPECT_EQ(std::fabs(p.x), 1.0f);
    ASSERT_EQ(inner->numvert, 8);
    for (const point3_t &p : positions_of(inner))
        EXPECT_TRUE(p.x == 9.0f || p.x == 11.0f) << p.x;
}

// A transform that mirrors (a negative scale, a matrix of negative
// determinant) leaves closed solids facing outward: their corner order is
// reversed with it, once per mirror, so that two mirrors cancel.
TEST_F(Vrml1Build, MirroringTransformsKeepSolidsFacingOut)
{
    // A cube of edge 2 (volume 8) and the outward tetrahedron over the
    // corners of the unit axes (volume 1/6).
    const std::string shapes = "Cube { width 2 height 2 depth 2 }\n"
                               "Separator { Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0, 0 0 1 ] }\n"
                               "IndexedFaceSet { coordIndex [ 0, 2, 1, -1, 0, 1, 3, -1, "
                               "0, 3, 2, -1, 1, 2, 3, -1 ] } }\n";
    const double unit = 8 + 1.0 / 6;
    const struct {
        const char *name;
        std::string transforms;
        double volume;
    } cases[] = {
        {"no mirror", "Scale { scaleFactor 2 2 2 }\n", 8 * unit},
        {"Scale", "Scale { scaleFactor -1 1 1 }\n", unit},
        {"Transform", "Transform { scaleFactor 1 -2 1 translation 5 0 0 }\n", 2 * unit},
        {"all three axes", "Transform { scaleFactor -1 -1 -1 }\n", unit},
        {"MatrixTransform",
         "MatrixTransform { matrix 0 1 0 0  1 0 0 0  0 0 1 0  3 0 0 1 }\n", unit},
        {"two mirrors cancel",
         "Scale { scaleFactor -1 1 1 }\nScale { scaleFactor 1 1 -1 }\n", unit},
        {"mirrored inside a mirror",
         "Scale { scaleFactor -1 1 1 }\n"
         "Separator { Scale { scaleFactor 1 -1 1 }\n" + shapes + "}\n",
         2 * unit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VorlObject *world = load("#VRML V1.0 ascii\nSeparator {\n" + c.transforms + shapes + "}\n");
        ASSERT_NE(world, nullptr) << out_;
        double volume = 0;
        each_object(world, [&](VorlObject *each) {
            if (!each->surfacelist)
                return;
            EXPECT_EQ(solid::closedness_fault(each), "");
            volume += solid::volume(each);
        });
        EXPECT_NEAR(volume, c.volume, 1e-4);
    }
}

// Two colours of one Material, bound per face: materialIndex 1 then 0
// gives the first face the second colour and the second face the first.
TEST_F(Vrml1Build, PerFaceIndexedMaterialsColourTheFaces)
{
    VorlObject *world = load("Separator {\n"
                             "Material { diffuseColor [ 1 0 0, 0 0 1 ] }\n"
                             "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
                             "MaterialBinding { value PER_FACE_INDEXED }\n"
                             "IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 2, 3, -1 ]\n"
                             "                 materialIndex [ 1, 0 ] }\n"
                             "}\n");
    ASSERT_NE(world, nullptr) << out_;
    VorlObject *group = top_group(world);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->numvert, 4);
    const std::vector<Surface *> faces = surfaces_of(group);
    ASSERT_EQ(faces.size(), 2u);
    // Faces are put at the head: the file's second face comes first.
    expect_colour(faces[1]->material, {0, 0, 1}, "first face");
    expect_colour(faces[0]->material, {1, 0, 0}, "second face");
    EXPECT_EQ(material_list.size(), 0u) << "emptied after the import";
}

// materialIndex counts from the first colour of the nearest Material node
// before the face set, not from the first of the file.
TEST_F(Vrml1Build, MaterialIndexCountsFromTheNearestMaterialNode)
{
    VorlObject *world = load("Separator {\n"
                             "Material { diffuseColor [ 1 0 0, 0 1 0 ] }\n"
                             "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                             "MaterialBinding { value PER_FACE_INDEXED }\n"
                             "IndexedFaceSet { coordIndex [ 0, 1, 2 ] materialIndex [ 1 ] }\n"
                             "Separator {\n"
                             "  Material { diffuseColor [ 0 0 1, 1 1 0 ] }\n"
                             "  IndexedFaceSet { coordIndex [ 0, 2, 1 ] materialIndex [ 1 ] }\n"
                             "  IndexedFaceSet { coordIndex [ 1, 2, 0 ] materialIndex [ 7 ] }\n"
                             "}\n"
                             "}\n");
    ASSERT_NE(world, nullptr) << out_;
    VorlObject *outer = top_group(world);
    VorlObject *inner = only_child(outer);
    ASSERT_NE(inner, nullptr);
    expect_colour(surfaces_of(outer)[0]->material, {0, 1, 0}, "outer face");
    const std::vector<Surface *> inner_faces = surfaces_of(inner);
    ASSERT_EQ(inner_faces.size(), 2u);
    expect_colour(inner_faces[1]->material, {1, 1, 0}, "inner face");
    EXPECT_EQ(inner_faces[0]->material, 0) << "an index past the list gives material 0";
}

// Lists of unequal length: the shorter ones repeat their last entry, an
// empty one keeps the previous value (zero at first); shininess is scaled
// by 128.
TEST_F(Vrml1Build, MaterialListsFillEachOther)
{
    VorlObject *world = load("Separator {\n"
                             "Material { diffuseColor [ ] ambientColor [ 0.5 0.5 0.5 ]\n"
                             "           specularColor [ 0 0 1, 0 1 0 ] shininess 0.5 }\n"
                             "Cube { }\n"
                             "}\n");
    ASSERT_NE(world, nullptr) << out_;
    VorlObject *group = top_group(world);
    ASSERT_NE(group, nullptr);
    // Two materials; the cube takes the last one.
    const int last = surfaces_of(group)[0]->material;
    VorlMaterial *second = vorl_palette_get_material(last);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->diffuse[0] + second->diffuse[1] + second->diffuse[2], 0.0f);
    EXPECT_FLOAT_EQ(second->ambient[1], 0.5f);
    EXPECT_FLOAT_EQ(second->specular[1], 1.0f);
    EXPECT_FLOAT_EQ(second->specular[2], 0.0f);
    EXPECT_FLOAT_EQ(second->shininess, 64.0f);
    EXPECT_EQ(wrl_current_material, last);
}

// Random files of spheres and cylinders at random segment preferences,
// under a lowered bound of what one step makes: what the file makes stays
// within it; a file read whole (no note) makes what it makes under the
// real bound, and one whose shapes were left out says so, and only then.
TEST_F(Vrml1Build, SpheresAndCylindersOfAFileStayWithinTheBound)
{
    std::mt19937 random(20261217);
    bool cut = false, whole = false;
    for (int round = 0; round < 12; round++) {
        prefs.num_surface_div = 3 + int(random() % 78);
        prefs.cylinder_segments = 3 + int(random() % 2000);
        prefs.sphere_triangles = int(random() % 2);
        std::string text = "#VRML V1.0 ascii\nSeparator {\n";
        for (int n = 1 + int(random() % 30); n > 0; n--)
            text += random() % 2 ? "Sphere { radius 2 }\n" : "Cylinder { radius 1 height 3 }\n";
        text += "}\n";
        SCOPED_TRACE(text);
        RecordsMade before = records_made();
        ASSERT_NE(load(text), nullptr) << out_;
        const unsigned long whole_surfaces = records_made().surfaces - before.surfaces;
        ASSERT_EQ(notes_, "");
        {
            LoweredMadeBounds lowered({15000, 30000});
            before = records_made();
            ASSERT_NE(load(text), nullptr) << out_;
        }
        const RecordsMade after = records_made();
        EXPECT_LE(after.surfaces - before.surfaces, 15000u);
        EXPECT_LE(after.vertices - before.vertices, 30000u);
        const bool told = notes_.find("shape not built") != std::string::npos;
        EXPECT_EQ(told, after.surfaces - before.surfaces < whole_surfaces) << notes_;
        if (!told)
            EXPECT_EQ(notes_, "");
        cut |= told;
        whole |= !told;
    }
    // the seed gives both
    EXPECT_TRUE(cut);
    EXPECT_TRUE(whole);
}

// Spheres past what fits in the memory there is are left out, and the
// load's box says so in those words, not in counts that were never passed.
TEST_F(Vrml1Build, SpheresPastWhatFitsInMemoryAreLeftOutAndToldSo)
{
    prefs.num_surface_div = 64;
    prefs.sphere_triangles = 0;
    // a few megabytes for steps: some of the twenty spheres fit
    MemoryRoomForTest room(64.0 * 1024 * 1024 + 10.0 * 1024 * 1024);
    std::string text = "#VRML V1.0 ascii\nSeparator {\n";
    for (int n = 0; n < 20; n++)
        text += "Sphere { radius 2 }\n";
    text += "}\n";
    const RecordsMade before = records_made();
    ASSERT_NE(load(text), nullptr) << out_;
    EXPECT_GT(records_made().surfaces, before.surfaces);
    EXPECT_NE(notes_.find(std::string("the file's spheres and cylinders would make more than "
                                      "fits in the ") +
                          bytes_text(memory_for_steps()).text +
                          " of memory there is for them: shape not built"),
              std::string::npos)
        << notes_;
}

// A primitive takes the current material for its own surfaces only; faces
// built before it in the same Separator keep theirs.
TEST_F(Vrml1Build, PrimitivesColourOnlyTheirOwnSurfaces)
{
    VorlObject *world = load("Separator {\n"
                             "Material { diffuseColor 1 0 0 }\n"
                             "Coordinate3 { point [ 0 0 5, 1 0 5, 0 1 5 ] }\n"
                             "MaterialBinding { value PER_FACE_INDEXED }\n"
                             "IndexedFaceSet { coordIndex [ 0, 1, 2 ] materialIndex [ 0 ] }\n"
                             "Material { diffuseColor 0 1 0 }\n"
                             "Sphere { radius 2 }\n"
                             "}\n");
    ASSERT_NE(world, nullptr) << out_;
    VorlObject *group = top_group(world);
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(vorl_object_get_name(group), "Sphere");
    const std::vector<Surface *> faces = surfaces_of(group);
    ASSERT_GT(faces.size(), 1u);
    // The triangle was made first, so it is last.
    expect_colour(faces.back()->material, {1, 0, 0}, "triangle");
    for (size_t i = 0; i + 1 < faces.size(); i++)
        expect_colour(faces[i]->material, {0, 1, 0}, "sphere");
    int on_sphere = 0;
    for (const point3_t &p : positions_of(group))
        on_sphere += std::fabs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - 2) < 1e-4;
    EXPECT_EQ(on_sphere, group->numvert - 3);
}

// The primitives' sizes as the file gives them, each naming its group.
TEST_F(Vrml1Build, PrimitivesTakeTheirSizes)
{
    VorlObject *world = load("Separator { Cube { width 2 height 4 depth 6 } }");
    ASSERT_NE(world, nullptr) << out_;
    VorlObject *cube = top_group(world);
    EXPECT_STREQ(vorl_object_get_name(cube), "Cube");
    EXPECT_EQ(cube->numsurface, 6);
    std::vector<point3_t> corners;
    for (float x : {-1.0f, 1.0f})
        for (float y : {-2.0f, 2.0f})
            for (float z : {-3.0f, 3.0f})
                corners.push_back({x, y, z});
    expect_points(tree_positions(cube), corners, "cube");

    world = load("Separator { Cylinder { radius 1.5 height 4 } }", "cylinder.wrl");
    ASSERT_NE(world, nullptr) << out_;
    VorlObject *cylinder = top_group(world);
    EXPECT_STREQ(vorl_object_get_name(cylinder), "Cylinder");
    ASSERT_GT(cylinder->numvert, 0);
    for (const point3_t &p : positions_of(cylinder)) {
        EXPECT_EQ(std::fabs(p.y), 2.0f);
        const float r = std::sqrt(p.x * p.x + p.z * p.z);
        EXPECT_TRUE(r < 1e-5 || std::fabs(r - 1.5f) < 1e-5) << r;
    }
}

// The current material lives on between imports: a primitive in a file
// without Material nodes takes what the previous import left.
TEST_F(Vrml1Build, CurrentMaterialSurvivesTheImport)
{
    ASSERT_NE(load("Separator { Material { diffuseColor 0.25 0.5 0.75 } }"), nullptr) << out_;
    VorlObject *world = load("Separator { Cube { } }", "second.wrl");
    ASSERT_NE(world, nullptr) << out_;
    for (Surface *face : surfaces_of(top_group(world)))
        expect_colour(face->material, {0.25f, 0.5f, 0.75f}, "cube");
}

// How coordIndex lists become faces: -1 ends a face, a last face needs no
// -1, empty faces make nothing, and corners pointing past the points (or
// below -1) are left out with one message for the face set.
TEST_F(Vrml1Build, CoordIndexListsBecomeFaces)
{
    const std::string bad = "wrl_build_faceset - coordIndex outside the points of coor3, ";
    const std::string where = " corners left out (IndexedFaceSet at line 3)";
    struct Case {
        const char *node;
        const char *indices;
        std::vector<int> corners;  // per face, in file order
        int type;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"IndexedFaceSet", "0, 1, 2", {3}, SURFACE_POLYGON, ""},
        {"IndexedFaceSet", "-1, -1", {}, SURFACE_POLYGON, ""},
        {"IndexedFaceSet", "0, 1, 2, -1, -1, -1, 2, 3, 0, -1", {3, 3}, SURFACE_POLYGON, ""},
        {"IndexedFaceSet", "0, 1, 4, 2, -1, 0, 99, 2147483647", {3, 1}, SURFACE_POLYGON,
         bad + "3" + where},
        {"IndexedFaceSet", "0, -5, 1, 2", {3}, SURFACE_POLYGON, bad + "1" + where},
        {"IndexedFaceSet", "9, 9, -1, 0, 1, 2", {3}, SURFACE_POLYGON, bad + "2" + where},
        {"IndexedLineSet", "0, 1, 2, -1, 3, 0", {3, 2}, SURFACE_LINE, ""},
    };
    for (const Case &c : cases) {
        VorlObject *world = load(std::string("Separator {\n"
                                             "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n") +
                                 c.node + " { coordIndex [ " + c.indices + " ] }\n}\n");
        ASSERT_NE(world, nullptr) << c.indices << "\n" << out_;
        VorlObject *group = top_group(world);
        std::vector<Surface *> faces = surfaces_of(group);
        std::reverse(faces.begin(), faces.end());
        std::vector<int> corners;
        for (Surface *face : faces) {
            corners.push_back(face->corner_count);
            EXPECT_EQ(face->type, c.type) << c.indices;
        }
        EXPECT_EQ(corners, c.corners) << c.indices;
        if (c.message.empty())
            EXPECT_EQ(out_.find("wrl_build_faceset"), std::string::npos) << c.indices << out_;
        else
            EXPECT_EQ(count_line(out_, c.message), 1)
                << c.indices << "\n" << out_;
    }
}

// Face sets without what they need say so and build nothing; properties are
// found among earlier siblings and those of the ancestors, never inside an
// earlier sibling.
TEST_F(Vrml1Build, FaceSetsWithoutTheirNodesBuildNothing)
{
    struct Case {
        std::string body;
        std::string line;
    };
    const std::string ifs = "IndexedFaceSet { coordIndex [ 0, 1, 2 ] }\n";
    const std::vector<Case> cases = {
        {ifs, "no coor3 preceeding faceset (IndexedFaceSet at line 2)"},
        {"Group { Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] } }\n" + ifs,
         "no coor3 preceeding faceset (IndexedFaceSet at line 3)"},
        {"Separator { Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] } }\n" + ifs,
         "no coor3 preceeding faceset (IndexedFaceSet at line 3)"},
        {"Coordinate3 { point [ ] }\n" + ifs, "no points in coor3 (IndexedFaceSet at line 3)"},
        {"Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
         "IndexedFaceSet { coordIndex [ ] }\n",
         "coordIndex holds no faces, none built (its group may be left empty) (IndexedFaceSet at "
         "line 3)"},
    };
    for (const Case &c : cases) {
        VorlObject *world = load("Separator {\n" + c.body + "}\n");
        ASSERT_NE(world, nullptr) << c.body << out_;
        EXPECT_EQ(tree_surfaces(world), 0) << c.body;
        EXPECT_EQ(count_line(out_, c.line), 1) << c.body << "\n" << out_;
    }
}

// A property before the face set's Separator is found from inside it, and
// two face sets of one Separator share the vertices at equal points.
TEST_F(Vrml1Build, FaceSetsShareVerticesAndFindOuterProperties)
{
    VorlObject *world = load("Separator {\n"
                             "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 0 0 0 ] }\n"
                             "Separator {\n"
                             "  IndexedFaceSet { coordIndex [ 0, 1, 2 ] }\n"
                             "  IndexedFaceSet { coordIndex [ 2, 3, 4 ] }\n"
                             "}\n"
                             "}\n");
    ASSERT_NE(world, nullptr) << out_;
    VorlObject *inner = (VorlObject *)top_group(world)->childrenlist->data;
    EXPECT_EQ(inner->numsurface, 2);
    EXPECT_EQ(inner->numvert, 4) << "points 0 and 4 are equal, point 2 is shared";
}

// PER_VERTEX_INDEXED is not handled: the faces are built, uncoloured.
TEST_F(Vrml1Build, PerVertexBindingIsReported)
{
    VorlObject *world = load("Separator {\n"
                             "Material { diffuseColor [ 1 0 0, 0 1 0 ] }\n"
                             "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                             "MaterialBinding { value PER_VERTEX_INDEXED }\n"
                             "IndexedFaceSet { coordIndex [ 0, 1, 2 ] materialIndex [ 1 ] }\n"
                             "}\n");
    ASSERT_NE(world, nullptr) << out_;
    EXPECT_EQ(count_line(out_, "can't handle PER_VERTEX_INDEXED material binding "
                               "(IndexedFaceSet at line 5)"),
              1)
        << out_;
    EXPECT_EQ(surfaces_of(top_group(world))[0]->material, 1);
}

// DEF names reach the objects as they stand (never as script text); USE
// builds an independent copy; a node type the file describes itself stands
// for the standard node its isA names.
TEST_F(Vrml1Build, NamesCopiesAndSelfDescribedNodes)
{
    VorlObject *world = load("Separator {\n"
                             "DEF a$[exit];x Separator {\n"
                             "  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                             "  DEF face$(x) IndexedFaceSet { coordIndex [ 0, 1, 2 ] }\n"
                             "}\n"
                             "DEF m$[x]; Separator { Translation { translation 0 0 5 } USE a$[exit];x }\n"
                             "Separator {\n"
                             "  Ball { fields [ SFFloat radius, MFString isA ] radius 3 isA [ \"Sphere\" ] }\n"
                             "}\n"
                             "}\n");
    ASSERT_NE(world, nullptr) << out_;
    VorlObject *top = top_group(world);
    ASSERT_EQ(top->numchildren, 3);
    VorlObject *first = (VorlObject *)top->childrenlist->data;
    VorlObject *moved = (VorlObject *)top->childrenlist->next->data;
    VorlObject *ball = (VorlObject *)top->childrenlist->next->next->data;
    // The face set's name replaces the Separator's on the same object.
    EXPECT_STREQ(vorl_object_get_name(first), "face$(x)");
    EXPECT_STREQ(vorl_object_get_name(moved), "m$[x];");
    ASSERT_EQ(moved->numchildren, 1);
    VorlObject *copy = (VorlObject *)moved->childrenlist->data;
    EXPECT_STREQ(vorl_object_get_name(copy), "face$(x)");
    expect_points(tree_positions(first), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, "defined");
    expect_points(tree_positions(copy), {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, "used");
    EXPECT_STREQ(vorl_object_get_name(ball), "Sphere");
    ASSERT_GT(ball->numvert, 0);
    for (const point3_t &p : positions_of(ball))
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 3.0f, 1e-4);
}

// A self-described node taken for a Material without some of its fields
// gets the standard defaults for them.
TEST_F(Vrml1Build, SelfDescribedMaterialTakesTheDefaults)
{
    VorlObject *world = load("Separator {\n"
                             "Paint { fields [ MFColor diffuseColor, MFString isA ]\n"
                             "        diffuseColor 0 1 0 isA \"Material\" }\n"
                             "Cube { }\n"
                             "}\n");
    ASSERT_NE(world, nullptr) << out_;
    VorlMaterial *made = vorl_palette_get_material(surfaces_of(top_group(world))[0]->material);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->diffuse[1], 1.0f);
    EXPECT_FLOAT_EQ(made->ambient[0], 0.2f);
    EXPECT_FLOAT_EQ(made->shininess, 0.2f * 128);
}

// Texture2 finds its file beside the model and sets it on the group;
// texture coordinates are taken per corner through textureCoordIndex, and
// an index outside them gives 0 0 with one message.
TEST_F(Vrml1Build, TexturesAndTheirCoordinates)
{
    fixture::register_blank_texture_loader(".png");
    ASSERT_TRUE(write_file(dir_.path() + "/wood.png", "x"));
    VorlObject *world = load("Separator {\n"
                             "Texture2 { filename \"wood.png\" }\n"
                             "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                             "TextureCoordinate2 { point [ 0.25 0.5, 0.75 1, 1 0 ] }\n"
                             "IndexedFaceSet { coordIndex [ 0, 1, 2 ] textureCoordIndex [ 2, 0, 5 ] }\n"
                             "Separator { Texture2 { filename \"none.png\" } }\n"
                             "}\n");
    ASSERT_NE(world, nullptr) << out_;
    EXPECT_NE(out_.find("got texture wood.png\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("failed to find texture none.png\n"), std::string::npos) << out_;
    EXPECT_EQ(count_line(out_, "wrl_build_faceset - textureCoordIndex outside the TextureCoordinate2 "
                         "points, corners get 0 0 (IndexedFaceSet at line 5)"),
              1)
        << out_;
    VorlObject *group = top_group(world);
    EXPECT_TRUE(vorl_object_has_texture(group));
    const std::vector<svertex_t *> corners = corners_of(surfaces_of(group)[0]);
    ASSERT_EQ(corners.size(), 3u);
    const float expected[3][2] = {{1, 0}, {0.25f, 0.5f}, {0, 0}};
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(corners[i]->u, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(corners[i]->v, expected[i][1]) << i;
    }
}

// Shapes and transforms alternating deeper than the builder nests groups
// are refused with one message, without a crash.
TEST_F(Vrml1Build, TooDeepObjectificationIsRefused)
{
    std::string text = "Separator {\n";
    for (int i = 0; i <= kWrlMaxBuildDepth; i++)
        text += "Cube { }\nTranslation { translation 1 0 0 }\n";
    text += "}\n";
    EXPECT_EQ(load(text), nullptr);
    EXPECT_EQ(count_line(out_, "VRML nesting deeper than 1000 levels, import refused"),
              1)
        << out_.substr(0, 2000);
}

// Loading through the registry adds the file's objects to the world.
TEST_F(Vrml1Build, RegistryLoadsWrlFiles)
{
    if (!vorl_get_file_importer_by_suffix(".wrl"))
        vorl_register_internal_file_importers();
    const std::string path = file("#Inventor V2.1 ascii\nSeparator { Cube { } }\n", "box.wrl");
    const int before = vorl_object_get_num_children(world);
    testing::internal::CaptureStdout();
    EXPECT_EQ(vorl_world_import_file(path.c_str()), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(vorl_object_get_num_children(world), before + 1);
    int surfaces = 0;
    for (listitem *link = world->childrenlist; link; link = link->next)
        surfaces += tree_surfaces((VorlObject *)link->data);
    EXPECT_EQ(surfaces, 6);
}

// A VRML 2.0 file, the program's own export among them, is refused with
// one box that says why; so is a VRML 1.0 body under a VRML 2.0 heading.
TEST_F(Vrml1Build, Vrml2FilesAreRefusedWithOneBox)
{
    if (!vorl_get_file_importer_by_suffix(".wrl"))
        vorl_register_internal_file_importers();
    fixture::add_to_world(fixture::cube("box", {0, 0, 0}, 1));
    const std::string exported = dir_.path() + "/exported.wrl";
    testing::internal::CaptureStdout();
    ASSERT_EQ(write_vrml2(const_cast<char *>(exported.c_str()), world), 1);
    testing::internal::GetCapturedStdout();
    const std::string body = "Separator { Cube { } }\n";
    for (const std::string &path :
         {exported, file("#VRML V2.0 utf8\n" + body, "v1body.wrl"),
          file("#vrml v2.0 utf8\n" + body, "small.wrl")}) {
        SCOPED_TRACE(path);
        UiSink ui;
        testing::internal::CaptureStdout();
        VorlObject *model = vorl_import_file(path.c_str());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(model, nullptr);
        const std::vector<std::string> boxes = ui.calls("tk_messageBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("), which is not read: only VRML 1.0 and Inventor 2.1 are"),
                  std::string::npos)
            << boxes[0];
        EXPECT_EQ(boxes[0].find("Wrong syntax"), std::string::npos) << boxes[0];
    }
}

// What the parse leaves out is told as what it is, before the values it
// kept at their defaults however many of them there are.
TEST_F(Vrml1Build, LostFieldsAndNodesAreToldBeforeDefaults)
{
    const std::string points = "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n";
    std::string defaults;
    for (int i = 0; i < 9; i++)
        defaults += "Cube { width abc }\n";
    struct Case {
        std::string body;
        const char *first_note;
        const char *later_note = "";
    } cases[] = {
        {points + "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ]\ncoordIndex [ 0, 2, 3, -1 ] }\n",
         "Field coordIndex given twice in IndexedFaceSet (line 4), its first value left out"},
        {defaults + "Seperator { " + points + "IndexedFaceSet { coordIndex [ 0, 1, 2 ] } }\n",
         "Unknown node type Seperator (line 11), left out with all it holds",
         "\nCould not understand abc as float, keeping default (line 2) (and 8 more like it)"},
        {points + "IndexedFaceSet { coordIndx [ 0, 1, 2 ] }\n",
         "Unknown field coordIndx in IndexedFaceSet (line 3), the rest of the node left out"},
        {"renderCullng ON\n" + points, "Unknown field renderCullng in Separator (line 2), left out"},
        {"Separator { renderCullng [ ON ] }\n" + points,
         "Unknown field renderCullng in Separator (line 2), left out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_NE(load("Separator {\n" + c.body + "}\n"), nullptr) << out_;
        EXPECT_EQ(notes_.rfind(c.first_note, 0), 0u) << notes_;
        EXPECT_NE(notes_.find(c.later_note), std::string::npos) << notes_;
    }
}

// A file damaged in every line, one way at a time: each copy is refused
// with a reason, read with a note, or read to the whole file.
TEST_F(Vrml1Build, EveryDamagedCopyIsRefusedToldOrReadWhole)
{
    // No line holds a whole node: a node given twice is a valid file.
    const std::string whole = "#VRML V1.0 ascii\n"
                              "Separator {\n"
                              "  Material { diffuseColor [ 1 0 0,\n"
                              "    0 1 0 ] }\n"
                              "  MaterialBinding {\n"
                              "    value PER_FACE_INDEXED }\n"
                              "  Transform { translation 1 2 3\n"
                              "    scaleFactor 2 2 2 }\n"
                              "  Coordinate3 { point [ 0 0 0, 1 0 0,\n"
                              "    1 1 0, 0 1 0 ] }\n"
                              "  DEF quad IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 2, 3 ]\n"
                              "    materialIndex [ 1, 0 ] }\n"
                              "  IndexedLineSet { coordIndex [ 0, 1,\n"
                              "    2, 3 ] }\n"
                              "  Group { Rotation { rotation 0 1 0 1 }\n"
                              "    Cube { width 1 } }\n"
                              "  Separator { Translation { translation 0 0 -4 }\n"
                              "    USE quad }\n"
                              "  Sphere {\n"
                              "    radius 0.5 }\n"
                              "}\n";
    expect_refused_told_or_whole(whole, file_mutations(whole, false),
                                 [this](const std::string &text, std::string *notes) {
                                     VorlObject *top = load(text);
                                     *notes = notes_;
                                     return mutation_digest(top);
                                 });
}

} // namespace

namespace {

// A file using every node the builder knows, for the damage sweeps.
const char kEveryNode[] = "#VRML V1.0 ascii\n"
                          "Separator {\n"
                          "  Material { diffuseColor [ 1 0 0, 0 1 0 ] shininess 0.5 }\n"
                          "  MaterialBinding { value PER_FACE_INDEXED }\n"
                          "  Transform { translation 1 2 3 scaleFactor 2 2 2 }\n"
                          "  Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
                          "  TextureCoordinate2 { point [ 0 0, 1 0, 1 1 ] }\n"
                          "  DEF quad IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 2, 3 ]\n"
                          "    materialIndex [ 1, 0 ] textureCoordIndex [ 0, 1, 2, -1, 0, 2, 1 ] }\n"
                          "  IndexedLineSet { coordIndex [ 0, 1, 2, 3 ] }\n"
                          "  Group { Rotation { rotation 0 1 0 1 } Cube { width 1 } }\n"
                          "  Switch { Scale { scaleFactor 1 2 1 } Cylinder { radius 2 } }\n"
                          "  TransformSeparator { MatrixTransform { matrix 1 0 0 0 0 1 0 0 0 0 1 0 1 1 1 1 }\n"
                          "    Sphere { radius 0.5 } }\n"
                          "  Separator { Translation { translation 0 0 -4 } USE quad }\n"
                          "  Texture2 { filename \"missing.gif\" }\n"
                          "}\n";

// Hostile files: each is refused or built without a crash, in bounded
// memory (the sanitizer build runs these too). USE chains that would copy
// without bound are the reader's to refuse and are tested with it.
TEST_F(Vrml1Build, HostileFilesAreRefusedOrBuiltSafely)
{
    struct Case {
        const char *name;
        std::string text;
        bool refused;
    };
    std::string deep;
    for (int i = 0; i < 100000; i++)
        deep += "Separator {\n";
    const std::vector<Case> cases = {
        {"unbalanced", "Separator { Cube { width 2 }\nSeparator { Cube {", true},
        {"only closing", "}}}}", true},
        {"undefined USE", "Separator { USE nothing Cube { } }", false},
        {"nested 100000 deep", deep, true},
        {"indices past the tables",
         "Separator { Coordinate3 { point [ 0 0 0 ] } TextureCoordinate2 { point [ 0 0 ] }\n"
         "MaterialBinding { value PER_FACE_INDEXED }\n"
         "IndexedFaceSet { coordIndex [ 0, 2147483647, -2147483648 ]\n"
         "  textureCoordIndex [ 99 ] materialIndex [ 2147483647 ] } }",
         false},
        {"numbers that are not finite", "Separator { Cube { width 1e39 height -1e39 depth nan } }",
         true},
        {"numbers at the ends of the range",
         "Separator { Translation { translation 1e38 1e38 1e38 } Sphere { radius 1e-45 } }", false},
    };
    for (const Case &c : cases) {
        VorlObject *world = load(c.text);
        EXPECT_EQ(world == nullptr, c.refused) << c.name << "\n" << out_.substr(0, 500);
    }
}

// The file cut at every byte: the import gives a world or nothing, never a
// crash or a read past what was parsed.
TEST_F(Vrml1Build, CutFilesNeverCrash)
{
    const std::string whole = kEveryNode;
    VorlObject *world = load(whole);
    ASSERT_NE(world, nullptr) << out_;
    for (size_t length = 0; length < whole.size(); length++)
        load(whole.substr(0, length), "cut.wrl");
}

} // namespace

namespace {

// Each surface of a tree as text: its type, diffuse colour and corners in
// order with their texture coordinates; sorted, so that the order of the
// lists does not count.
std::vector<std::string> surface_digest(VorlObject *object)
{
    std::vector<std::string> digest;
    for (Surface *surface : surfaces_of(object)) {
        const Rgb colour = diffuse_of(surface->material);
        char text[128];
        snprintf(text, sizeof text, "type %d colour %g %g %g:", surface->type, colour.r, colour.g,
                 colour.b);
        std::string line = text;
        for (svertex_t *corner : corners_of(surface)) {
            const point3_t &p = corner->vertex->position;
            snprintf(text, sizeof text, " (%g %g %g / %g %g)", p.x, p.y, p.z, corner->u, corner->v);
            line += text;
        }
        digest.push_back(line);
    }
    std::sort(digest.begin(), digest.end());
    return digest;
}

// Two objects, three materials, a textured quad and a line: written as
// VRML 1.0 and Inventor, read back with the same positions, faces, lines,
// texture coordinates and colours; the two files differ in their first
// line only.
TEST_F(Vrml1Build, WrittenScenesReadBackTheSame)
{
    fixture::register_blank_texture_loader(".png");
    ASSERT_TRUE(write_file(dir_.path() + "/wood.png", "x"));
    const int red = material_of(1, 0, 0), green = material_of(0, 1, 0),
              blue = material_of(0, 0, 1);
    VorlObject *box = fixture::add_to_world(fixture::cube("box", {-1, 0.5f, 2}, 2));
    int i = 0;
    for (Surface *face : surfaces_of(box)) {
        surface_set_col(face, i++ % 2 ? red : green);
        // Untextured: its texture coordinates are not written.
        for (svertex_t *corner : corners_of(face))
            corner->u = corner->v = 0;
    }
    VorlObject *panel = fixture::add_to_world(fixture::grid("panel", 1, 1, {4, 0, 0}));
    Surface *quad = (Surface *)panel->surfacelist->data;
    surface_set_col(quad, blue);
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 1}};
    i = 0;
    for (svertex_t *corner : corners_of(quad)) {
        corner->u = uv[i][0];
        corner->v = uv[i][1];
        i++;
    }
    const std::string model = dir_.path() + "/model.wrl";
    ASSERT_EQ(search_and_set_texture(panel, model.c_str(), "wood.png"), 1);
    Surface *line = new_surface();
    for (Vertex *vertex : {(Vertex *)panel->vertexlist->data, (Vertex *)panel->vertexlist->next->data,
                           (Vertex *)panel->vertexlist->next->next->data})
        surface_add_vertex(line, vertex, 0, 0);
    surface_set_type(line, SURFACE_LINE);
    surface_set_col(line, red);
    object_add_surface(panel, line);

    const std::vector<std::string> box_faces = surface_digest(box);
    const std::vector<std::string> panel_faces = surface_digest(panel);
    const std::vector<point3_t> box_points = tree_positions(box);
    const std::vector<point3_t> panel_points = tree_positions(panel);
    const std::string vrml_path = dir_.path() + "/scene.wrl";
    const std::string inventor_path = dir_.path() + "/scene.iv.wrl";
    testing::internal::CaptureStdout();
    ASSERT_EQ(write_vrml1(const_cast<char *>(vrml_path.c_str()), world), 1);
    ASSERT_EQ(write_inventor(const_cast<char *>(inventor_path.c_str()), world), 1);
    testing::internal::GetCapturedStdout();

    const std::string vrml = read_file(vrml_path), inventor = read_file(inventor_path);
    EXPECT_EQ(vrml.substr(0, vrml.find('\n')), "#VRML V1.0 ascii");
    EXPECT_EQ(inventor.substr(0, inventor.find('\n')), "#Inventor V2.1 ascii");
    EXPECT_EQ(vrml.substr(vrml.find('\n')), inventor.substr(inventor.find('\n')));

    for (const std::string &path : {vrml_path, inventor_path}) {
        load_notes_take();
        VorlObject *read = import_with(vorl_import_vrml, path);
        ASSERT_NE(read, nullptr) << out_;
        // Read whole: nothing to tell.
        EXPECT_EQ(load_notes_take(), "") << path;
        // The top Separator, holding one Separator per object.
        VorlObject *top = top_group(read);
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(top->numchildren, 2) << path;
        VorlObject *box_read = (VorlObject *)top->childrenlist->data;
        VorlObject *panel_read = (VorlObject *)top->childrenlist->next->data;
        EXPECT_EQ(surface_digest(box_read), box_faces) << path;
        EXPECT_EQ(surface_digest(panel_read), panel_faces) << path;
        expect_points(tree_positions(box_read), box_points, path + " box");
        expect_points(tree_positions(panel_read), panel_points, path + " panel");
        EXPECT_TRUE(vorl_object_has_texture(panel_read)) << path;
    }
}

} // namespace
