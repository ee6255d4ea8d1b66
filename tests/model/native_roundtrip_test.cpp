// native_roundtrip_test.cpp: scenes written by the native writer and read back by the reader.
#include "model/list.h"
#include "model/material.h"
#include "model/matrix.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/subdivision_level.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What a text becomes in the file and back: names and urls keep no line
// ends (written as blanks); data texts keep line feeds, and carriage
// returns (alone or before a line feed) come back as line feeds.
std::string as_name(const char *text)
{
    std::string result = text ? text : "";
    for (char &c : result)
        if (c == '\n' || c == '\r')
            c = ' ';
    return result;
}

std::string as_data(const char *text)
{
    std::string result;
    for (const char *p = text ? text : ""; *p; p++) {
        if (*p == '\r') {
            result += '\n';
            if (p[1] == '\n')
                p++;
        } else {
            result += *p;
        }
    }
    return result;
}

void expect_near(const point3_t &a, const point3_t &b, const char *what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5) << what;
}

// The read tree against the written one, object by object.
void expect_same_tree(VorlObject *saved, VorlObject *loaded, bool is_root)
{
    SCOPED_TRACE("object " + as_name(saved->name).substr(0, 30));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->type, saved->type);
    EXPECT_STREQ(loaded->get_class_name(), saved->get_class_name());
    // A root without a name comes back named after its class.
    EXPECT_EQ(as_name(loaded->name), is_root ? std::string("world") : as_name(saved->name));
    EXPECT_EQ(as_data(loaded->data), as_data(saved->data));
    EXPECT_EQ(as_name(loaded->url), as_name(saved->url));
    EXPECT_FLOAT_EQ(loaded->crease, saved->crease);
    EXPECT_EQ(loaded->subdivision_level, saved->subdivision_level);
    EXPECT_EQ(loaded->showname, saved->showname);
    EXPECT_FLOAT_EQ(loaded->texture_repeat_x, saved->texture_repeat_x);
    EXPECT_FLOAT_EQ(loaded->texture_repeat_y, saved->texture_repeat_y);
    EXPECT_FLOAT_EQ(loaded->texture_offset_x, saved->texture_offset_x);
    EXPECT_FLOAT_EQ(loaded->texture_offset_y, saved->texture_offset_y);
    expect_near(loaded->loc, saved->loc, "loc");
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(loaded->rot[i], saved->rot[i], 1e-5) << "rot " << i;

    ASSERT_EQ(loaded->numvert, saved->numvert);
    for (int i = 0; i < saved->numvert; i++)
        expect_near(object_get_vertex_at(loaded, i)->position,
                    object_get_vertex_at(saved, i)->position,
                    ("vertex " + std::to_string(i)).c_str());

    ASSERT_EQ(loaded->numsurface, saved->numsurface);
    for (int i = 0; i < saved->numsurface; i++) {
        SCOPED_TRACE("surface " + std::to_string(i));
        Surface *a = object_get_surface_at(saved, i);
        Surface *b = object_get_surface_at(loaded, i);
        EXPECT_EQ(vorl_surface_get_flags(b), vorl_surface_get_flags(a));
        EXPECT_EQ(b->material, a->material);
        ASSERT_EQ(b->corner_count, a->corner_count);
        for (int k = 0; k < a->corner_count; k++) {
            svertex_t *ca = surface_get_svertex_at(a, k);
            svertex_t *cb = surface_get_svertex_at(b, k);
            EXPECT_EQ(vorl_object_get_vertex_index(loaded, cb->vertex),
                      vorl_object_get_vertex_index(saved, ca->vertex))
                << "corner " << k;
            EXPECT_NEAR(cb->u, ca->u, 1e-6) << "corner " << k;
            EXPECT_NEAR(cb->v, ca->v, 1e-6) << "corner " << k;
        }
    }

    ASSERT_EQ(loaded->numchildren, saved->numchildren);
    for (int i = 0; i < saved->numchildren; i++)
        expect_same_tree(object_get_kid_at(saved, i), object_get_kid_at(loaded, i), false);
}

class NativeRoundTrip : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        create_palette();
        ASSERT_FALSE(dir_.path().empty());
    }
    void TearDown() override
    {
        for (VorlObject *object : loaded_)
            object_free(object);
        fixture::reset_scene();
    }

    // Writes root to path and reads it back; stdout is captured into out_.
    VorlObject *round_trip(VorlObject *root, const std::string &path)
    {
        testing::internal::CaptureStdout();
        int written = write_vorl_object(path.c_str(), root);
        VorlObject *loaded = written ? readfile_vorl2(path.c_str()) : nullptr;
        out_ = testing::internal::GetCapturedStdout();
        EXPECT_EQ(written, 1);
        if (loaded)
            loaded_.push_back(loaded);
        return loaded;
    }

    TempDir dir_{"vorl_roundtrip_"};
    std::string out_;
    std::vector<VorlObject *> loaded_;
};

// world > outer: group turned 90 degrees about x, at (1, 2, 0); texts
//           > inner: group turned a further 90 degrees about z (Rx Rz and
//             Rz Rx differ, so an order mistake shows)
//               > box: cube, world rotation the identity; crease 30,
//                 subdivision 2, texture repeat and offset, several
//                 materials (a new named one among them), odd corner
//                 flags and texture coordinates
//               > lamp: light
//       > tri: a triangle named with 300 characters, crease 60, a line
//       > sun: light
TEST_F(NativeRoundTrip, ReferenceSceneComesBackTheSame)
{
    float rx[9], rz[9], inner_rot[9], identity[9];
    matrix_set_rotate(rx, (float)M_PI / 2, 0, 0);
    matrix_set_rotate(rz, 0, 0, (float)M_PI / 2);
    matrix_multiply(rx, rz, inner_rot);
    matrix_set_rotate(identity, 0, 0, 0);

    VorlObject *outer = fixture::add_to_world(fixture::group("outer \"quoted\" \\ back\nslash"));
    fixture::place(outer, rx, {1, 2, 0});
    vorl_object_set_data(outer, "data with \"quotes\", \\ backslashes\nand line ends\n");
    object_set_url(outer, "http://host/a\"b\\c");
    outer->showname = 1;

    VorlObject *inner = fixture::add(outer, fixture::group("inner"));
    fixture::place(inner, inner_rot, {0.5f, -1, 2});
    vorl_object_set_data(inner, "carriage\rreturns\rand line\nfeeds\r\nand CRLF pairs");

    VorlObject *box = fixture::add(inner, fixture::cube("box", {-0.5f, -0.5f, -0.5f}));
    fixture::place(box, identity, {1.5f, 0.25f, -0.75f});
    vorl_object_set_crease_angle(box, 30);
    ASSERT_EQ(vorl_object_set_subdivision_level(box, 2), 1);
    object_set_texture_repeat(box, 2, 3);
    object_set_texture_offset(box, 0.5f, 0.25f);

    VorlMaterial *custom = vorl_new_material_rgb(0x336699);
    vorl_material_set_name(custom, "my \"blue\"");
    int custom_index = vorl_palette_append_material(custom);
    const int materials[6] = {3, custom_index, 12, 3, 7, custom_index};
    const int flags[6] = {0x30, 0x20, 0x10, 0x00, 0x31, 0x32};
    for (int i = 0; i < 6; i++) {
        Surface *surface = object_get_surface_at(box, i);
        surface_set_col(surface, materials[i]);
        vorl_surface_set_flags(surface, flags[i]);
        svertex_t *corner = surface_get_svertex_at(surface, i % 4);
        corner->u = 0.125f * i;
        corner->v = 1.0f / 3;
    }
    fixture::add(inner, fixture::light("lamp", {0.5f, 0.5f, 0.5f}));

    const std::string long_name(300, 'L');
    VorlObject *tri = fixture::add_to_world(fixture::triangle(long_name.c_str(), {-2, 1, 3}));
    vorl_object_set_crease_angle(tri, 60);
    vorl_surface_set_flags(object_get_surface_at(tri, 0), SURFACE_LINE);
    fixture::add_to_world(fixture::light("sun", {3, 3, 3}));

    VorlObject *loaded = round_trip(world, dir_.path() + "/scene.vorl");
    ASSERT_NE(loaded, nullptr) << out_;
    expect_same_tree(world, loaded, true);

    // The lights read are registered behind the scene's own, in the order
    // they joined their parents.
    VorlObject *lamp = object_get_kid_at(object_get_kid_at(object_get_kid_at(loaded, 0), 0), 1);
    VorlObject *sun = object_get_kid_at(loaded, 2);
    int registered = list_count(lights);
    ASSERT_GE(registered, 2);
    EXPECT_EQ(list_get_item(lights, registered - 2), lamp);
    EXPECT_EQ(list_get_item(lights, registered - 1), sun);
    // The named material was found again, not added a second time.
    EXPECT_EQ(vorl_palette_find_material_by_name("my \"blue\""), custom_index);
    EXPECT_EQ(vorl_get_num_palette(), custom_index + 1);
}

// A 4 mm cube far from the origin: six digits would put its two sides at
// x 1234.57 both, and it came back flat. Every float written reads back as
// itself, texture coordinates, repeats and crease included.
TEST_F(NativeRoundTrip, SmallCubeFarAwayKeepsItsSize)
{
    VorlObject *world = vorl_new_world();
    VorlObject *cube = fixture::cube("speck", {1234.5678f, -98765.43f, 0.1234567f}, 0.004f);
    object_add_child(world, cube);
    object_set_texture_repeat(cube, 1.2345678f, 3);
    cube->crease = 33.333333f;
    for (listitem *link = cube->surfacelist; link; link = link->next)
        for (listitem *corner = ((Surface *)link->data)->corners; corner; corner = corner->next)
            ((svertex_t *)corner->data)->u = 0.123456789f;

    VorlObject *loaded = round_trip(world, dir_.path() + "/speck.vorl");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->numchildren, 1);
    VorlObject *back = object_get_kid_at(loaded, 0);
    ASSERT_EQ(list_count(back->vertexlist), list_count(cube->vertexlist));
    for (int i = 0; i < list_count(cube->vertexlist); i++) {
        const point3_t a = object_get_vertex_at(cube, i)->position;
        const point3_t b = object_get_vertex_at(back, i)->position;
        EXPECT_EQ(b.x, a.x) << "vertex " << i;
        EXPECT_EQ(b.y, a.y) << "vertex " << i;
        EXPECT_EQ(b.z, a.z) << "vertex " << i;
    }
    float low = INFINITY, high = -INFINITY;
    for (int i = 0; i < list_count(back->vertexlist); i++) {
        low = std::min(low, object_get_vertex_at(back, i)->position.x);
        high = std::max(high, object_get_vertex_at(back, i)->position.x);
    }
    EXPECT_NEAR(high - low, 0.004f, 1e-4f);
    EXPECT_EQ(back->texture_repeat_x, 1.2345678f);
    EXPECT_EQ(back->crease, 33.333333f);
    Surface *surface = (Surface *)back->surfacelist->data;
    EXPECT_EQ(((svertex_t *)surface->corners->data)->u, 0.123456789f);
    object_free(world);
}

// The reader refuses a file for one nan or inf, so the writer must not put
// one in: each is written as 0 (a texture repeat as 1, a frame as none),
// the rest of the scene whole, and one dialog says how many there were.
TEST_F(NativeRoundTrip, NonFiniteValuesAreWrittenSoThatTheFileLoads)
{
    VorlObject *world = vorl_new_world();
    VorlObject *odd = fixture::cube("odd", {1, 2, 3}, 1);
    object_add_child(world, odd);
    object_get_vertex_at(odd, 0)->position.x = NAN;
    object_get_vertex_at(odd, 1)->position.y = INFINITY;
    Surface *face = (Surface *)odd->surfacelist->data;
    ((svertex_t *)face->corners->data)->u = NAN;
    odd->texture_repeat_x = NAN;
    odd->texture_repeat_y = 2;
    odd->texture_offset_x = -INFINITY;
    odd->texture_offset_y = 0.5f;
    odd->crease = NAN;
    VorlMaterial *material = vorl_palette_get_material(3);
    ASSERT_NE(material, nullptr);
    const float diffuse = material->diffuse[0];
    material->diffuse[0] = NAN;
    surface_set_col(face, 3);
    // A group placed at nan holds a cube: the cube keeps its world place.
    VorlObject *lost = fixture::group("lost");
    object_add_child(world, lost);
    lost->loc = {NAN, 0, 0};
    VorlObject *inner = fixture::cube("inner", {5, 6, 7}, 2);
    object_add_child(lost, inner);

    VorlObject *loaded = round_trip(world, dir_.path() + "/odd.vorl");
    material->diffuse[0] = diffuse;
    ASSERT_NE(loaded, nullptr) << out_;
    EXPECT_NE(out_.find("The .vorl file \"" + dir_.path() + "/odd.vorl\" was written, but 8 values "
                        "in the scene were not numbers (nan or inf)"),
              std::string::npos)
        << out_;
    VorlObject *back = object_get_kid_at(loaded, 0);
    ASSERT_EQ(list_count(back->vertexlist), 8);
    EXPECT_EQ(object_get_vertex_at(back, 0)->position.x, 0);
    EXPECT_EQ(object_get_vertex_at(back, 1)->position.y, 0);
    for (int i = 2; i < 8; i++) {
        const point3_t a = object_get_vertex_at(odd, i)->position;
        const point3_t b = object_get_vertex_at(back, i)->position;
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "vertex " << i;
    }
    EXPECT_EQ(back->texture_repeat_x, 1);
    EXPECT_EQ(back->texture_repeat_y, 2);
    EXPECT_EQ(back->texture_offset_x, 0);
    EXPECT_EQ(back->texture_offset_y, 0.5f);
    EXPECT_EQ(back->crease, 0);
    Surface *back_face = (Surface *)back->surfacelist->data;
    EXPECT_EQ(((svertex_t *)back_face->corners->data)->u, 0);

    VorlObject *inner_back = object_get_kid_at(object_get_kid_at(loaded, 1), 0);
    ASSERT_NE(inner_back, nullptr);
    for (int i = 0; i < 8; i++) {
        const point3_t a = object_get_vertex_at(inner, i)->position;
        const point3_t b = object_get_vertex_at(inner_back, i)->position;
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "inner vertex " << i;
    }
    object_free(world);
}

// A child at (0, 2, 0) in a parent at (1, 0, 0) is at (1, 2, 0) in the
// world, and saving the tree again writes its file location unchanged. A
// child without a rot line under a rotated group shares the group's world
// rotation, so no rot line is written for it again.
TEST_F(NativeRoundTrip, FileFramesSurviveASecondSave)
{
    const std::string path = dir_.path() + "/scene.vorl";
    write_file(path, "Vorlb\n"
                     "OBJECT world\nkids 2\n"
                     "OBJECT group\nname \"moved\"\nloc 1 0 0\nkids 1\n"
                     "OBJECT poly\nname \"child\"\nloc 0 2 0\nnumvert 1\n0 0 1\nkids 0\n"
                     "OBJECT group\nname \"turned\"\nrot 0 1 0  -1 0 0  0 0 1\nkids 1\n"
                     "OBJECT poly\nname \"same\"\nnumvert 1\n1 0 0\nkids 0\n");
    testing::internal::CaptureStdout();
    VorlObject *loaded = readfile_vorl2(path.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_NE(loaded, nullptr);
    loaded_.push_back(loaded);

    VorlObject *child = object_get_kid_at(object_get_kid_at(loaded, 0), 0);
    EXPECT_FLOAT_EQ(child->loc.x, 1);
    EXPECT_FLOAT_EQ(child->loc.y, 2);
    EXPECT_FLOAT_EQ(child->loc.z, 0);
    point3_t p = object_get_vertex_at(child, 0)->position;
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 1);
    VorlObject *same = object_get_kid_at(object_get_kid_at(loaded, 1), 0);
    point3_t q = object_get_vertex_at(same, 0)->position;
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.y, 1, 1e-6);

    const std::string again = dir_.path() + "/again.vorl";
    testing::internal::CaptureStdout();
    ASSERT_EQ(write_vorl_object(again.c_str(), loaded), 1);
    testing::internal::GetCapturedStdout();
    std::string text = read_file(again);
    EXPECT_EQ(lines_starting(text, "loc "), (std::vector<std::string>{"loc 1 0 0", "loc 0 2 0"}));
    EXPECT_EQ(lines_starting(text, "rot "), (std::vector<std::string>{"rot 0 1 0  -1 0 0  0 0 1"}));
    EXPECT_EQ(lines_starting(text, "0 0 1"), (std::vector<std::string>{"0 0 1"}));
}

// The world positions of every vertex of the tree, preorder.
std::vector<point3_t> world_positions(VorlObject *top)
{
    std::vector<point3_t> positions;
    std::vector<VorlObject *> pending{top};
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        for (listitem *link = object->vertexlist; link; link = link->next)
            positions.push_back(((Vertex *)link->data)->position);
        for (int i = object->numchildren - 1; i >= 0; i--)
            pending.push_back(object_get_kid_at(object, i));
    }
    return positions;
}

// Three nested objects turned about x, z and y with rotations of six digits,
// as files were written before every float was written whole: such a
// rotation is orthonormal only to about 1e-6, and writing through its
// transpose moved the innermost vertices on every save (z 3 became
// 3.0000172 after eight). The first save must read back as what was loaded,
// bit for bit, and every later save give the same bytes.
TEST_F(NativeRoundTrip, SixDigitFramesReachAFixedPoint)
{
    const std::string path = dir_.path() + "/six.vorl";
    write_file(path, "Vorlb\n"
                     "OBJECT world\nkids 1\n"
                     "OBJECT group\nname \"arm\"\nloc 1 2 0\n"
                     "rot 1 0 0  0 0.866025 0.5  0 -0.5 0.866025\nkids 1\n"
                     "OBJECT group\nname \"hand\"\nloc 0 0.25 3\n"
                     "rot 0.766044 0.642788 0  -0.642788 0.766044 0  0 0 1\nkids 1\n"
                     "OBJECT poly\nname \"finger\"\nloc 0.5 0 3\n"
                     "rot 0.906308 0 -0.422618  0 1 0  0.422618 0 0.906308\n"
                     "numvert 4\n0 0 3\n0.1 0 3\n0.1 0.2 3\n-7.25 0.333333 0.001\n"
                     "numsurf 1\nSURF 0x0\nmat 0\nrefs 4\n0 0 0\n1 1 0\n2 1 1\n3 0 1\n"
                     "kids 0\n");
    auto load = [&](const std::string &from) {
        testing::internal::CaptureStdout();
        VorlObject *loaded = readfile_vorl2(from.c_str());
        testing::internal::GetCapturedStdout();
        if (loaded)
            loaded_.push_back(loaded);
        return loaded;
    };
    auto save = [&](VorlObject *root, const std::string &to) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(write_vorl_object(to.c_str(), root), 1);
        testing::internal::GetCapturedStdout();
        return read_file(to);
    };
    VorlObject *first = load(path);
    ASSERT_NE(first, nullptr);
    const std::vector<point3_t> loaded_at = world_positions(first);
    ASSERT_EQ(loaded_at.size(), 4u);

    std::string previous = save(first, dir_.path() + "/save0.vorl");
    for (int cycle = 1; cycle <= 8; cycle++) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const std::string saved_path = dir_.path() + "/save" + std::to_string(cycle - 1) + ".vorl";
        VorlObject *again = load(saved_path);
        ASSERT_NE(again, nullptr);
        const std::vector<point3_t> at = world_positions(again);
        ASSERT_EQ(at.size(), loaded_at.size());
        for (size_t i = 0; i < at.size(); i++) {
            EXPECT_EQ(at[i].x, loaded_at[i].x) << "vertex " << i;
            EXPECT_EQ(at[i].y, loaded_at[i].y) << "vertex " << i;
            EXPECT_EQ(at[i].z, loaded_at[i].z) << "vertex " << i;
        }
        const std::string text = save(again, dir_.path() + "/save" + std::to_string(cycle) + ".vorl");
        ASSERT_EQ(text, previous);
        previous = text;
    }
}

} // namespace
