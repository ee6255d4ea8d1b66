// native_write_bytes_test.cpp: the native writer's output, byte for byte, against golden files
// kept from an earlier writer: every fixture read and written again, and scenes built in code
// that make the writer use every line it has.
#include "model/file_names.h"
#include "model/joint.h"
#include "model/material.h"
#include "model/matrix.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/subdivision_level.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/program.h"
#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = VORL_FIXTURES_DIR "/vorl";
const std::string kGolden = VORL_FIXTURES_DIR "/written";

// Floats whose text is easy to get wrong: signed zero, the ends of the
// range, values that round up to the next power of ten at six digits, the
// switch between the fixed and the exponent form of %g, and values that
// need all their digits.
const float kOddFloats[] = {
    -0.0f,      0.0f,        1e-45f,      FLT_MIN,      FLT_MAX,     -FLT_MAX,    1e-5f,
    1e-4f,      9.99999e-5f, 9.999999e-5f, 0.1f,        1.0f / 3,    -2.0f / 3,   0.5f,
    100000.0f,  123456.0f,   999999.0f,   999999.5f,    1e6f,        1234567.0f,  16777216.0f,
    1e10f,      1e-10f,      -123.456f,   0.000123456f, 0.99999997f, 9.9999995f,  3.14159265f,
    1.0000005f, 2.5e-7f,     5e-7f,       -7.5e-7f,     1e30f,       -1e-30f,     65504.0f,
};
const int kOddCount = sizeof kOddFloats / sizeof kOddFloats[0];

// The file write_vorl_object makes of root (the save path), which must also
// be what the stream variant writes.
std::string saved(VorlObject *root, const std::string &path)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_vorl_object(path.c_str(), root), 1);
    testing::internal::GetCapturedStdout();
    std::string text = read_file(path);
    FILE *file = tmpfile();
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(write_vorl_stream(file, root), 1);
    std::string streamed = stream_text(file);
    fclose(file);
    EXPECT_EQ(streamed, text) << "the stream variant writes other bytes";
    return text;
}

// The first line where text differs from the golden file, for the message.
std::string first_difference(const std::string &golden, const std::string &text)
{
    std::vector<std::string> expected = lines_of(golden);
    std::vector<std::string> actual = lines_of(text);
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); i++) {
        const std::string want = i < expected.size() ? expected[i] : "<missing>";
        const std::string got = i < actual.size() ? actual[i] : "<extra>";
        if (want != got)
            return "line " + std::to_string(i + 1) + ": expected \"" + want + "\", written \"" +
                   got + "\"";
    }
    return "the same lines, other line ends";
}

void expect_golden(const std::string &name, const std::string &text)
{
    SCOPED_TRACE(name);
    const std::string golden = read_file(kGolden + "/" + name);
    ASSERT_FALSE(golden.empty()) << "no golden file " << name;
    EXPECT_TRUE(text == golden) << first_difference(golden, text);
}

class NativeWriteBytes : public testing::Test {
protected:
    void SetUp() override
    {
        fresh_scene();
        ASSERT_FALSE(dir_.path().empty());
    }
    void TearDown() override { fixture::reset_scene(); }

    static void fresh_scene()
    {
        fixture::reset_scene();
        create_palette();
    }

    TempDir dir_{"vorl_bytes_"};
};

// Every fixture that reads is written again as the golden file of the same
// name says; one that reads as nothing has no golden file.
TEST_F(NativeWriteBytes, FixturesWrittenAgain)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(kFixtures))
        if (entry.is_regular_file() && entry.path().filename() != ".gitattributes")
            names.push_back(std::filesystem::relative(entry.path(), kFixtures).string());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    int written = 0;
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        fresh_scene();
        testing::internal::CaptureStdout();
        VorlObject *read = readfile_vorl2((kFixtures + "/" + name).c_str());
        testing::internal::GetCapturedStdout();
        const bool has_golden = !read_file(kGolden + "/" + name).empty();
        EXPECT_EQ(read != nullptr, has_golden) << (read ? "read, but has no golden file"
                                                        : "no longer reads");
        if (!read)
            continue;
        expect_golden(name, saved(read, dir_.path() + "/out.vorl"));
        object_free(read);
        written++;
    }
    EXPECT_GT(written, 0);
}

// A triangle over vertices at the given positions, its corners at the
// given texture coordinates, of the palette entry material.
VorlObject *triangle_at(const char *name, const point3_t *p, const float *uv, int material,
                        int flags)
{
    VorlObject *object = vorl_new_object();
    object_set_name(object, name);
    Vertex *v[3];
    for (int i = 0; i < 3; i++) {
        v[i] = new_vertex_set(p[i].x, p[i].y, p[i].z);
        object_add_vertex(object, v[i]);
    }
    Surface *surface = new_surface();
    for (int i = 0; i < 3; i++)
        surface_add_vertex(surface, v[i], uv[2 * i], uv[2 * i + 1]);
    surface_set_col(surface, material);
    vorl_surface_set_flags(surface, flags);
    object_add_surface(object, surface);
    return object;
}

// world > outer (group, turned, placed; hidden) > box (every optional line,
//                                                 subdivided, textured)
//                                               > lamp (light)
//                                               > bone (joint with keys)
//       > odd (vertices, corners and settings at odd floats; locked)
//       > the codes no class gives: 3, 4, 231, 77
//       > an object with no name and a corner at another object's vertex
//       > a material beyond the palette and materials of odd values
TEST_F(NativeWriteBytes, EveryLineTheWriterHas)
{
    fixture::register_blank_texture_loader(".wbyt");
    const std::string model = dir_.path() + "/model.vorl";
    set_current_file(model.c_str());

    float turn[9], tilt[9];
    matrix_set_rotate(turn, 0.3f, 1.1f, -0.7f);
    matrix_set_rotate(tilt, (float)M_PI / 2, 0, 0);
    VorlObject *outer = fixture::add_to_world(fixture::group("outer \"quoted\" \\ group"));
    fixture::place(outer, turn, {1.5f, -2.25f, 1e-3f});

    VorlObject *box = fixture::add(outer, fixture::cube("box", {-1, 0.5f, 4}, 2));
    static const int kMaterials[6] = {3, 7, 12, 3, 7, 12};
    static const int kFlags[6] = {0x0, 0x10, 0x20, 0x31, 0x32, 0x3};
    int i = 0;
    for (listitem *link = box->surfacelist; link; link = link->next, i++) {
        surface_set_col((Surface *)link->data, kMaterials[i]);
        vorl_surface_set_flags((Surface *)link->data, kFlags[i]);
    }
    fixture::place(box, tilt, {0, 3, 0});
    vorl_object_set_data(box, "one\ntwo\r\nthree\rfour \"q\" \\");
    object_set_url(box, "http://host/a\"b\\c");
    object_set_texture_repeat(box, 2, 3.5f);
    object_set_texture_offset(box, -0.0f, 0.25f);
    box->crease = 30.5f;
    box->showname = 1;
    ASSERT_EQ(vorl_object_set_subdivision_level(box, 1), 1);
    const std::string texture = dir_.path() + "/maps/oak.wbyt";
    testing::internal::CaptureStdout();
    int id = add_new_texture_opt(texture.c_str(), texture.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_GE(id, 0);
    object_texture_set(box, id);

    fixture::add(outer, fixture::light("lamp", {2, 2, 2}));
    testing::internal::CaptureStdout(); // "new bone"
    VorlObject *bone = vorl_new_joint();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(bone, nullptr);
    object_set_name(bone, "bone");
    point3_t key = {1, 2, 3};
    vorl_object_add_position_key(bone, 0.5f, &key);
    vorl_object_add_rotation_key(bone, 1.5f, &key);
    fixture::add(outer, bone);
    fixture::hide(outer);

    // Each odd float once as a coordinate, a texture coordinate and a
    // setting.
    VorlObject *odd = fixture::add_to_world(vorl_new_object());
    object_set_name(odd, "odd");
    std::vector<Vertex *> vertices;
    for (int k = 0; k < kOddCount; k++) {
        const float a = kOddFloats[k], b = kOddFloats[(k + 1) % kOddCount],
                    c = kOddFloats[(k + 2) % kOddCount];
        vertices.push_back(new_vertex_set(a, b, c));
        object_add_vertex(odd, vertices.back());
    }
    for (int k = 0; k + 2 < kOddCount; k += 3) {
        Surface *surface = new_surface();
        for (int corner = 0; corner < 3; corner++)
            surface_add_vertex(surface, vertices[k + corner], kOddFloats[(k + corner) % kOddCount],
                               kOddFloats[(k + corner + 5) % kOddCount]);
        surface_set_col(surface, 1 + k % 5);
        object_add_surface(odd, surface);
    }
    odd->crease = 1e30f;
    odd->texture_repeat_x = 999999.5f;
    odd->texture_repeat_y = 1e-45f;
    odd->texture_offset_x = -FLT_MAX;
    odd->texture_offset_y = 9.999999e-5f;
    fixture::lock(odd);
    for (int k = 0; k < kOddCount; k++) {
        VorlObject *setting = fixture::add(odd, vorl_new_object());
        setting->crease = kOddFloats[k];
        setting->texture_offset_x = kOddFloats[k];
    }

    static const point3_t kCorners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    static const float kUV[6] = {0, 0, 1, 0, 0, 1};
    for (int type : {3, 4, 231, 77}) {
        VorlObject *object = fixture::add_to_world(new_object(type));
        object_set_name(object, ("code " + std::to_string(type)).c_str());
    }
    VorlObject *unnamed = fixture::add_to_world(triangle_at(nullptr, kCorners, kUV, 2, 0x12));
    VorlObject *other = fixture::add_to_world(triangle_at("other", kCorners, kUV, 2, 0));
    testing::internal::CaptureStdout();
    surface_add_vertex((Surface *)unnamed->surfacelist->data, (Vertex *)other->vertexlist->data,
                       0.5f, 0.5f);
    testing::internal::GetCapturedStdout();

    // A surface of an entry the palette does not have, and entries of odd
    // values with odd names.
    VorlObject *beyond = fixture::add_to_world(triangle_at("beyond", kCorners, kUV, 2, 0));
    ((Surface *)beyond->surfacelist->data)->material = 60000;
    for (int k = 0; k < 4; k++) {
        material_template_t values;
        vorl_material_template_init(&values);
        for (int c = 0; c < 3; c++) {
            values.diffuse[c] = kOddFloats[(7 * k + c) % kOddCount];
            values.ambient[c] = kOddFloats[(7 * k + c + 3) % kOddCount];
            values.emissive[c] = kOddFloats[(7 * k + c + 6) % kOddCount];
            values.specular[c] = kOddFloats[(7 * k + c + 9) % kOddCount];
        }
        values.shininess = kOddFloats[(5 * k + 1) % kOddCount];
        values.transparency = kOddFloats[(5 * k + 2) % kOddCount];
        int index = vorl_palette_get_new_material_index(&values);
        vorl_palette_set_material_name(index, k == 0 ? "" : k == 1 ? "a \"b\" \\c" : "odd");
        fixture::add_to_world(triangle_at("material", kCorners, kUV, index, 0x22));
    }

    std::string text = saved(world, model);
    expect_golden("every_line.vorl", text);
}

// The box of the format's description and the fixtures' own scenes, as
// the program saves them (write_vorl).
TEST_F(NativeWriteBytes, BuiltScenes)
{
    for (const char *scene : {"all", "far"}) {
        SCOPED_TRACE(scene);
        fresh_scene();
        fixture::build_scene(scene);
        const std::string path = dir_.path() + "/" + scene + ".vorl";
        testing::internal::CaptureStdout();
        EXPECT_EQ(write_vorl(path.c_str()), 1);
        testing::internal::GetCapturedStdout();
        expect_golden(std::string("scene_") + scene + ".vorl", saved(world, path));
    }
}

} // namespace
