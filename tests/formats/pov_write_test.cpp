// POV-Ray scene writer: a worked-out file, the camera and light forms, the
// per-material unions and textured meshes, escaped texture names, failed
// saves, the registry row, and a render by POV-Ray itself.
#include "file_size_limit.h"
#include "formats/formats.h"
#include "import_fixture.h"
#include "formats/format_table.h"
#include "model/alloc.h"
#include "model/camera.h"
#include "model/material.h"
#include "model/normals.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "model/texture.h"
#include "model/world.h"
#include "view/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <string>
#include <vector>

namespace {

// An unbound perspective view: its camera is the one the writer reads.
class PerspectiveView : public VorlViewWin {
public:
    PerspectiveView() : VorlViewWin(0, 6, 64, 48) {}
};

Surface *add_triangle(VorlObject *object, int a, int b, int c, int material)
{
    Surface *surface = new_surface();
    for (int k : {a, b, c})
        surface_add_vertex(surface, object_get_vertex_at(object, k), 0, 0);
    surface_set_col(surface, material);
    surface->smooth = 0;
    object_add_surface(object, surface);
    return surface;
}

void set_material(int index, float red, float green, float blue, float shininess,
                  float transparency)
{
    VorlMaterial *material = vorl_palette_get_material(index);
    const float rgb[3] = {red, green, blue};
    for (int i = 0; i < 3; i++) {
        material->diffuse[i] = rgb[i];
        material->ambient[i] = 0.3f;
        material->specular[i] = 0;
    }
    material->specular[0] = 0.6f;
    material->shininess = shininess;
    material->transparency = transparency;
}

int count_of(const std::string &text, const std::string &part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

class PovWrite : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        prefs.pov_file_header = nullptr;
        prefs.pov_use_object_data = 0;
        prefs.pov_up_aspect = 1;
        prefs.pov_right_aspect = -1.33;
        prefs.headlight = 1;
        prefs.fov = 50;
    }
    // Writes the world to name in the test's directory; out_ gets stdout.
    // Results: the file's text ("" when the writer failed).
    std::string write(const std::string &name = "scene.pov")
    {
        path_ = dir_.path() + "/" + name;
        scan_lights();
        return export_captured(write_POV, path_, 0, world, &out_) ? read_file(path_) : "";
    }
    // A texture image of that file name (any directory, made here) set on
    // the object, with the bytes as its contents.
    void texture(VorlObject *object, const std::string &path, const std::string &bytes = "x")
    {
        const size_t dot = path.rfind('.');
        fixture::register_blank_texture_loader(path.substr(dot).c_str());
        ASSERT_TRUE(write_file(path, bytes)) << path;
        const int id = add_new_texture_opt(path.c_str(), path.c_str());
        ASSERT_GE(id, 0);
        ASSERT_EQ(object_texture_set(object, id), 1);
    }
    // The unit square's corners, no surfaces yet.
    VorlObject *square(const char *name)
    {
        return fixture::mesh(name, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {});
    }

    std::string path_;
};

// A header, the default camera with the preferences' angle and aspects, a
// light, two materials of the palette changed, and one object of a flat, a
// degenerate and a smooth triangle of two materials: every line worked out
// by hand in the fixture.
TEST_F(PovWrite, SceneTextAsWorkedOut)
{
    char header[] = "#version 3.7;";
    prefs.pov_file_header = header;
    prefs.fov = 35;
    prefs.pov_up_aspect = 0.75;
    prefs.pov_right_aspect = -1.5;
    set_material(0, 1, 0.5f, 0.25f, 128, 0.25f);
    set_material(1, 0, 0, 1, 0, 0);
    fixture::add_to_world(fixture::light("lamp", {1, 2, 3}));
    VorlObject *pair = fixture::add_to_world(square("pair"));
    Surface *smooth = add_triangle(pair, 0, 2, 3, 0);
    add_triangle(pair, 0, 1, 1, 1);
    add_triangle(pair, 0, 1, 2, 1);
    smooth->smooth = 1;
    int k = 0;
    for (listitem *link = smooth->corners; link; link = link->next, k++)
        ((svertex_t *)link->data)->normal = {0, 0.6f, 0.8f * (k + 1)};

    const std::string text = write();
    EXPECT_EQ(text, read_file(VORL_FIXTURES_DIR "/formats/pov/scene.pov"));
    EXPECT_EQ(out_, "no camera found (probably no 3d view available) - camera location is "
                    "default"
                    "Degenerate triangle ignored\n"
                    "written file " + path_ + "\n");
}

// The camera block and where the lights and transforms go, for the
// perspective view's camera in spin and walk mode, with and without the
// headlight.
TEST_F(PovWrite, CameraLightsAndHeadlight)
{
    fixture::add_to_world(fixture::light("lamp", {1, 2, 3}));
    fixture::add_to_world(fixture::triangle("t"));
    PerspectiveView view;
    VorlCamera *camera = view.camera;
    ASSERT_EQ(vorl_views_get_default_camera(), camera);
    camera->location = {1, 2, 3};
    camera->offset = {0.5f, 0, -1};
    camera->direction = {0, 0.6f, -0.8f};
    camera->scale = 2;
    camera->rotation = {10, 20, 30};
    camera->fov = 40.7f;
    const std::string lamp = "light_source {<1, 2, 3> color rgb < 1 1 1 >\n}\n";
    const struct {
        const char *name;
        int walk, headlight;
        std::vector<std::string> present, absent;
    } kCases[] = {
        {"spin",
         0,
         1,
         {"\tlocation < 2.000000, 2.000000, 1.000000 >\n",
          "\tlook_at < 1.000000, 0.000000, -2.000000 >\n\tangle 40\n}\n\n\n#declare",
          "\nunion {\n" + lamp,
          "\trotate < 0, 20, 0>\n\trotate < 10, 0, 0>\n\tscale < 2, 2, 2 >\n}\n"
          "light_source {<0, 0, 3> color rgb < 1 1 1 >}\n"},
         {}},
        {"walk",
         1,
         1,
         {"\tlocation < 1.000000, 2.000000, 3.000000 >\n",
          "\tlook_at < 1.000000, 2.600000, 2.200000 >\n\tangle 40\n}\n\n" + lamp + "\n#declare",
          "}\n}\nlight_source {<0, 0, 3> color rgb < 1 1 1 >}\n"},
         {"rotate", "scale", "\nunion {\n" + lamp}},
        {"no headlight", 0, 0, {}, {"light_source {<0, 0,"}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        camera->walk_vehicle = c.walk;
        prefs.headlight = c.headlight;
        const std::string text = write();
        EXPECT_EQ(text.find("no camera"), std::string::npos);
        EXPECT_EQ(out_.find("no camera"), std::string::npos);
        EXPECT_EQ(count_of(text, lamp), 1);
        for (const std::string &part : c.present)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
        for (const std::string &part : c.absent)
            EXPECT_EQ(text.find(part), std::string::npos) << part;
        const std::string end = c.headlight ? "}\nlight_source {<0, 0, 3> color rgb < 1 1 1 >}\n"
                                            : "\tscale < 2, 2, 2 >\n}\n";
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), end.size())), end);
    }
}

// Untextured objects: one union per material in the order the triangles
// first use it, polygons triangulated, lines left out (an object of lines
// alone writes nothing, its children still do), subdivided objects at
// their subdivided form.
TEST_F(PovWrite, TrianglesGoIntoOneUnionPerMaterial)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
    for (listitem *link = cube->surfacelist; link; link = link->next)
        surface_set_col((Surface *)link->data, 3);
    VorlObject *mixed = fixture::add_to_world(square("mixed"));
    add_triangle(mixed, 0, 1, 2, 5);
    add_triangle(mixed, 0, 2, 3, 2);
    add_triangle(mixed, 1, 2, 3, 5);
    VorlObject *lines = fixture::add_to_world(square("lines"));
    Surface *line = add_triangle(lines, 0, 1, 2, 4);
    surface_set_type(line, SURFACE_LINE);
    fixture::add(lines, fixture::triangle("child"));
    VorlObject *smooth = fixture::add_to_world(fixture::cube("smooth", {5, 0, 0}));
    ASSERT_EQ(vorl_object_set_subdivision_level(smooth, 1), 1);

    const std::string text = write();
    // The palette's fifteen entries, all declared.
    EXPECT_EQ(lines_starting(text, "#declare vorl_col_").size(), 15u);
    EXPECT_NE(text.find("#declare vorl_col_14 = texture"), std::string::npos);
    EXPECT_EQ(text.find("// object lines"), std::string::npos);
    const struct {
        const char *object, *next;
        std::vector<std::pair<std::string, int>> unions; // material, triangles
    } kObjects[] = {
        {"cube", "// object mixed", {{"vorl_col_3", 12}}},
        {"mixed", "// object child", {{"vorl_col_5", 2}, {"vorl_col_2", 1}}},
        {"child", "// object smooth", {{"vorl_col_1", 1}}},
        // Level 1 makes the cube's six quads 24: 48 triangles.
        {"smooth", "\trotate", {{"vorl_col_1", 48}}},
    };
    for (const auto &o : kObjects) {
        SCOPED_TRACE(o.object);
        const size_t start = text.find(std::string("\n// object ") + o.object + "\n");
        ASSERT_NE(start, std::string::npos);
        const std::string block = text.substr(start, text.find(o.next, start + 1) - start);
        std::vector<std::pair<std::string, int>> unions;
        int triangles = 0;
        for (const std::string &each : lines_of(block)) {
            if (each.rfind("\ttriangle { ", 0) == 0 || each.rfind("\tsmooth_triangle { ", 0) == 0)
                triangles++;
            else if (each.rfind("texture { ", 0) == 0) {
                unions.push_back({each.substr(10, each.size() - 12), triangles});
                triangles = 0;
            }
        }
        EXPECT_EQ(unions, o.unions);
        EXPECT_EQ(count_of(block, "union {\n"), (int)o.unions.size());
    }
}

// A textured quad: a mesh2 of 6 corners and 2 faces, the corners' texture
// coordinates through the repeat and offset, and the image type word taken
// from the texture's suffix.
TEST_F(PovWrite, TexturedObjectsAreMeshesWithAnImageMap)
{
    VorlObject *quad = fixture::add_to_world(square("quad"));
    Surface *surface = new_surface();
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++)
        surface_add_vertex(surface, object_get_vertex_at(quad, k), uv[k][0], uv[k][1]);
    object_add_surface(quad, surface);
    surface->smooth = 0;
    surface_calc_normal(surface);
    texture(quad, dir_.path() + "/wood.JPG");
    quad->texture_repeat_x = 2;
    quad->texture_repeat_y = 3;
    quad->texture_offset_x = 0.5f;

    const std::string text = write();
    const size_t start = text.find("// object quad\nmesh2 {\n");
    ASSERT_NE(start, std::string::npos) << text;
    const std::string mesh = text.substr(start);
    EXPECT_EQ(lines_of(mesh).at(2), "vertex_vectors {");
    EXPECT_EQ(lines_of(mesh).at(3), "6,");
    for (const char *list : {"normal_vectors {\n6,\n", "uv_vectors {\n6,\n"})
        EXPECT_NE(mesh.find(list), std::string::npos) << list;
    EXPECT_NE(mesh.find("<0.000000,0.000000,1.000000>, <0.000000,0.000000,1.000000>, "
                        "<0.000000,0.000000,1.000000> ,\n"),
              std::string::npos)
        << mesh;
    for (const char *list : {"face_indices", "uv_indices"})
        EXPECT_NE(mesh.find(std::string(list) + " {\n2,\n<0,1,2>,\n<3,4,5>\n}\n"),
                  std::string::npos)
            << list;
    // Every corner is (2u + 0.5, 3v); the quad's corners are among them.
    for (const char *corner : {"<0.500000,0.000000>", "<2.500000,0.000000>",
                               "<2.500000,3.000000>", "<0.500000,3.000000>"})
        EXPECT_NE(mesh.find(corner), std::string::npos) << corner;
    EXPECT_NE(mesh.find("uv_mapping\ntexture { pigment {image_map { jpeg \"" + dir_.path() +
                        "/wood.JPG\" interpolate 2 }} }\n}\n\n"),
              std::string::npos)
        << mesh;

    const struct {
        const char *file, *word;
    } kWords[] = {{"a.jpg", "jpeg"}, {"a.Tif", "tiff"}, {"a.TIF", "tiff"}, {"a.bmp", ""},
                  {"a.BMP", "bmp"},  {"a.PnG", "png"},  {"a.rgb", "rgb"},  {"a.b.gif", "gif"}};
    for (const auto &c : kWords) {
        SCOPED_TRACE(c.file);
        texture(quad, dir_.path() + "/" + c.file);
        EXPECT_NE(write().find(std::string("image_map { ") + c.word + " \""), std::string::npos);
    }
}

// Quotes and backslashes in a texture's file name keep the image_map string
// closed: a quote is escaped, backslashes stay, and an odd run of them
// before a quote or the end is made even. A suffix that is no plain word
// gives no type word. (The texture registry stores '\\' as '/'; a name
// set otherwise, as by a plug-in, must be written as safely.)
TEST_F(PovWrite, TextureNamesStayInsideTheirString)
{
    VorlObject *tri = fixture::add_to_world(fixture::triangle("tri"));
    texture(tri, dir_.path() + "/plain.ppm");
    VorlImage *image = texture_id_to_image(tri->texture_index);
    ASSERT_NE(image, nullptr);
    const struct {
        const char *name, *word, *written;
    } kNames[] = {
        {"q\"q.ppm", "ppm", "q\\\"q.ppm"},
        {"b\\b.ppm", "ppm", "b\\b.ppm"},
        {"b\\\\b.ppm", "ppm", "b\\\\b.ppm"},
        {"c\\\"c.ppm", "ppm", "c\\\\\\\"c.ppm"},
        {"d\\\\\"d.ppm", "ppm", "d\\\\\\\"d.ppm"},
        {"n\nn.ppm", "ppm", "n\nn.ppm"},
        {"e.pp\\", "", "e.pp\\\\"},
        {"f.p\"m", "", "f.p\\\"m"},
        {"g.x/h", "", "g.x/h"},
    };
    for (const auto &c : kNames) {
        SCOPED_TRACE(c.name);
        myfree(image->name);
        image->name = string_copy(c.name);
        EXPECT_NE(write().find(std::string("image_map { ") + c.word + " \"" + c.written +
                               "\" interpolate 2 }} }\n}\n\n"),
                  std::string::npos);
    }
}

// The object data texts go where the scene writes them, only with
// pov_use_object_data on.
TEST_F(PovWrite, ObjectDataTextsOnlyWhenAsked)
{
    VorlObject *lamp = fixture::add_to_world(fixture::light("lamp", {1, 2, 3}));
    VorlObject *flat = fixture::add_to_world(fixture::triangle("flat"));
    VorlObject *mapped = fixture::add_to_world(fixture::triangle("mapped"));
    texture(mapped, dir_.path() + "/m.gif");
    vorl_object_set_data(lamp, "fade_distance 3");
    vorl_object_set_data(flat, "no_shadow");
    vorl_object_set_data(mapped, "hollow");
    for (int use : {0, 1}) {
        SCOPED_TRACE(use);
        prefs.pov_use_object_data = use;
        const std::string text = write();
        for (const char *data : {"<1, 2, 3> color rgb < 1 1 1 >\nfade_distance 3\n}\n",
                                 "texture { vorl_col_1 }\nno_shadow\n}\n",
                                 "interpolate 2 }} }\nhollow\n}\n\n"})
            EXPECT_EQ(text.find(data) != std::string::npos, use == 1) << data;
    }
}

TEST_F(PovWrite, FailedWriteReturnsZeroAndKeepsTheOldFile)
{
    fixture::build_scene("two_cubes");
    const std::string old_path = file("old contents\n", "old.pov");
    for (const FailingSave &c : failing_saves(dir_.path(), old_path, ".pov")) {
        SCOPED_TRACE(c.name);
        const std::string message = c.created
                                        ? "File error: can't write file '" + c.path + "'\n"
                                        : "File error: can't open file '" + c.path + "' writing\n";
        std::string out;
        EXPECT_EQ(export_captured(write_POV, c.path, c.limit, world, &out), 0);
        EXPECT_NE(out.find(message), std::string::npos) << out;
        EXPECT_EQ(out.find("written file"), std::string::npos);
    }
    EXPECT_EQ(read_file(old_path), "old contents\n");
    EXPECT_EQ(directory_entries(dir_.path()), std::vector<std::string>{"old.pov"});
}

TEST_F(PovWrite, RegistryRowReachesTheWriter)
{
    vorl_register_internal_file_exporters();
    ASSERT_TRUE(exporter_row("POV", ".pov", "Povray", "internal, version 1.4, by Talbrook"));
    fixture::build_scene("cube");
    const std::string path = dir_.path() + "/registry.pov";
    EXPECT_EQ(write_through_registry("POV", path), 1);
    EXPECT_EQ(lines_of(read_file(path)).at(0), "camera ");
}

// ---- POV-Ray itself ----

// A binary PPM picture as POV-Ray writes it.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // The mean red, green and blue over the box of pixels.
    std::vector<double> mean(int x0, int y0, int x1, int y1) const
    {
        std::vector<double> sum(3, 0.0);
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                for (int i = 0; i < 3; i++)
                    sum[i] += rgb[3 * ((size_t)y * width + x) + i];
        for (double &s : sum)
            s /= (double)(x1 - x0) * (y1 - y0);
        return sum;
    }
};

// "P6", comment lines, width, height, 255, then the pixels. Results: false
// for anything else.
bool read_ppm(const std::string &bytes, Picture *picture)
{
    size_t at = 0;
    auto token = [&]() {
        while (at < bytes.size()) {
            if (bytes[at] == '#')
                at = bytes.find('\n', at);
            else if (isspace((unsigned char)bytes[at]))
                at++;
            else
                break;
        }
        const size_t start = at;
        while (at < bytes.size() && !isspace((unsigned char)bytes[at]))
            at++;
        return bytes.substr(start, at - start);
    };
    if (token() != "P6")
        return false;
    picture->width = atoi(token().c_str());
    picture->height = atoi(token().c_str());
    if (token() != "255" || picture->width <= 0 || picture->height <= 0)
        return false;
    const size_t size = 3 * (size_t)picture->width * picture->height;
    if (bytes.size() < ++at + size)
        return false;
    picture->rgb.assign(bytes.begin() + at, bytes.begin() + at + size);
    return true;
}

// A red cube in the middle and a quad textured with a green picture to its
// right, whose file name holds a quote, rendered by
// POV-Ray from the exported scene: it must read the file without an error
// and show red where the camera looks and green where the quad is.
TEST_F(PovWrite, PovRayRendersTheExportedScene)
{
    if (system("command -v povray >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "povray is not installed (scripts/install-deps.sh installs it)";
    set_material(3, 1, 0, 0, 0, 0);
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube", {-1, -1, -1}, 2));
    for (listitem *link = cube->surfacelist; link; link = link->next)
        surface_set_col((Surface *)link->data, 3);
    VorlObject *quad = fixture::add_to_world(
        fixture::mesh("quad", {{2, -0.8f, 0}, {3.6f, -0.8f, 0}, {3.6f, 0.8f, 0}, {2, 0.8f, 0}},
                      {{0, 1, 2, 3}}));
    const std::string images = dir_.path() + "/odd \"name";
    ASSERT_EQ(mkdir(images.c_str(), 0700), 0);
    std::string green = "P6\n2 2\n255\n";
    for (int i = 0; i < 4; i++)
        green += std::string("\0\377\0", 3);
    texture(quad, images + "/green.ppm", green);

    const std::string scene = write();
    ASSERT_FALSE(scene.empty()) << out_;
    const std::string command = "cd '" + dir_.path() + "' && HOME='" + dir_.path() +
                                "' timeout -s KILL 60 povray +Iscene.pov +Orender.ppm +FP +W64 "
                                "+H48 -D +WT1 -V </dev/null >povray.log 2>&1";
    const int status = system(command.c_str());
    const std::string log = read_file(dir_.path() + "/povray.log");
    ASSERT_TRUE(WIFEXITED(status)) << "povray was killed (timeout?)\n" << log;
    ASSERT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    Picture picture;
    ASSERT_TRUE(read_ppm(read_file(dir_.path() + "/render.ppm"), &picture)) << log;
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 48);
    // The cube covers about a quarter of the width about the centre; the
    // quad spans columns 46 to 56.
    const std::vector<double> centre = picture.mean(28, 20, 36, 28);
    EXPECT_GT(centre[0], 100);
    EXPECT_LT(centre[1], centre[0] / 4);
    EXPECT_LT(centre[2], centre[0] / 4);
    const std::vector<double> right = picture.mean(48, 21, 54, 27);
    EXPECT_GT(right[1], 60);
    EXPECT_LT(right[0], right[1] / 4);
    EXPECT_LT(right[2], right[1] / 4);
    const std::vector<double> corner = picture.mean(0, 0, 8, 8);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 30);
}

} // namespace
