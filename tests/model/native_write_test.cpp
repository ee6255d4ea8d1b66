// native_write_test.cpp: the native file writer: layout, materials, frames, escapes, safe saving.
#include "model/alloc.h"
#include "model/file_names.h"
#include "model/joint.h"
#include "model/list.h"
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
#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The file write_vorl_stream makes of root, as text.
std::string written(VorlObject *root)
{
    FILE *file = tmpfile();
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(write_vorl_stream(file, root), 1);
    std::string text = stream_text(file);
    fclose(file);
    return text;
}

VorlObject *named(VorlObject *object, const char *name)
{
    object_set_name(object, name);
    return object;
}

// A triangle (x, 0, 0) (x + 1, 0, 0) (x, 1, 0) of the palette entry material.
VorlObject *triangle_of(const char *name, int material, float x = 0)
{
    VorlObject *object = named(vorl_new_object(), name);
    Vertex *a = new_vertex_set(x, 0, 0);
    Vertex *b = new_vertex_set(x + 1, 0, 0);
    Vertex *c = new_vertex_set(x, 1, 0);
    object_add_vertex(object, a);
    object_add_vertex(object, b);
    object_add_vertex(object, c);
    Surface *surface = new_surface();
    surface_add_vertex(surface, a, 0, 0);
    surface_add_vertex(surface, b, 1, 0);
    surface_add_vertex(surface, c, 0, 1);
    surface_set_col(surface, material);
    object_add_surface(object, surface);
    return object;
}

class NativeWrite : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        create_palette();
        ASSERT_FALSE(dir_.path().empty());
    }
    void TearDown() override { fixture::reset_scene(); }

    // Runs save on target in a child process, under the file-size limit
    // when one is given (so that it reaches no other test). Results: what
    // the save printed, with a failure of the test when it reported success.
    std::string failed_save_output(int (*save)(const char *), const std::string &target,
                                   rlim_t limit)
    {
        const std::string out_path = dir_.path() + "/stdout";
        pid_t child = fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            FILE *out = freopen(out_path.c_str(), "w", stdout);
            signal(SIGXFSZ, SIG_IGN);
            if (limit) {
                struct rlimit limits = {limit, limit};
                setrlimit(RLIMIT_FSIZE, &limits);
            }
            int result = save(target.c_str());
            fflush(out);
            _exit(result == 0 ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save reported success";
        return read_file(out_path);
    }

    TempDir dir_{"vorl_write_"};
};

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

// The box of eight vertices and six quads, written by hand into the golden
// file from the format's description:
//
//      7-------6        x 0..2, y 0..1, z 0..0.5
//     /|      /|
//    4-------5 |
//    | 3-----|-2
//    |/      |/
//    0-------1
TEST_F(NativeWrite, BoxMatchesTheGoldenFileLineByLine)
{
    VorlObject *box = named(vorl_new_object(), "box");
    Vertex *v[8];
    for (int i = 0; i < 8; i++) {
        float x = (i == 1 || i == 2 || i == 5 || i == 6) ? 2.0f : 0.0f;
        float y = (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0f : 0.0f;
        float z = i >= 4 ? 0.5f : 0.0f;
        v[i] = new_vertex_set(x, y, z);
        object_add_vertex(box, v[i]);
    }
    static const int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    static const float kU[4] = {0, 1, 1, 0};
    static const float kV[4] = {0, 0, 1, 1};
    for (const int *face : kFaces) {
        Surface *surface = new_surface();
        for (int i = 0; i < 4; i++)
            surface_add_vertex(surface, v[face[i]], kU[i], kV[i]);
        object_add_surface(box, surface);
    }
    object_add_child(world, box);

    std::string path = dir_.path() + "/box.vorl";
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_vorl(path.c_str()), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(current_file_path(), path.c_str());

    std::vector<std::string> expected = lines_of(read_file(VORL_FIXTURES_DIR "/vorl/box_golden.vorl"));
    std::vector<std::string> actual = lines_of(read_file(path));
    ASSERT_FALSE(expected.empty());
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); i++) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(i < actual.size() ? actual[i] : "<missing>",
                  i < expected.size() ? expected[i] : "<extra>");
    }
    // The file ends with its last line's end, and the stream variant writes
    // the same bytes.
    EXPECT_EQ(read_file(path).back(), '\n');
    EXPECT_EQ(written(world), read_file(path));
}

TEST_F(NativeWrite, OptionalLinesInTheirOrder)
{
    VorlObject *object = triangle_of("thing", 1);
    object_add_child(world, object);
    object_set_url(object, "http://x/y");
    vorl_object_set_data(object, "ab\ncd");
    object_set_texture_repeat(object, 2, 1);
    object_set_texture_offset(object, 0, 0.25f);
    object->showname = 1;
    object->subdivision_level = 2;
    object->crease = 30;

    std::vector<std::string> lines = lines_of(written(world));
    std::vector<std::string> expected = {
        "OBJECT poly", "name \"thing\"", "url \"http://x/y\"", "data 5", "ab", "cd",
        "texrep 2 1", "texoff 0 0.25", "crease 30.000000", "showname 1", "subdiv 2",
        "numvert 3"};
    auto first = std::find(lines.begin(), lines.end(), "OBJECT poly");
    ASSERT_NE(first, lines.end());
    std::vector<std::string> actual(first, std::min(lines.end(), first + expected.size()));
    EXPECT_EQ(actual, expected);
}

// Only ordinary objects carry a crease angle and a subdivision level.
TEST_F(NativeWrite, GroupsAndLightsHaveNoCreaseOrSubdivision)
{
    VorlObject *group = fixture::add_to_world(fixture::group("g"));
    fixture::add(group, fixture::light("lamp"));
    group->subdivision_level = 1;
    std::string text = written(world);
    EXPECT_TRUE(lines_starting(text, "crease").empty()) << text;
    EXPECT_TRUE(lines_starting(text, "subdiv").empty()) << text;
    EXPECT_EQ(lines_starting(text, "OBJECT"),
              (std::vector<std::string>{"OBJECT world", "OBJECT group", "OBJECT light"}));
}

TEST(ObjectTypeWord, EveryCode)
{
    static const struct {
        int type;
        const char *word;
    } kCases[] = {
        {OBJECT_WORLD, "world"}, {OBJECT_NORMAL, "poly"}, {OBJECT_GROUP, "group"},
        {OBJECT_LIGHT, "light"}, {3, "cube"},             {4, "sphere"},
        {OBJECT_JOINT, "joint"}, {231, "group"},          {77, "poly"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.type);
        EXPECT_STREQ(objecttype_to_string(c.type), c.word);
    }
}

TEST_F(NativeWrite, JointIsWrittenAsJoint)
{
    testing::internal::CaptureStdout(); // "new bone"
    VorlObject *joint = vorl_new_joint();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(joint, nullptr);
    fixture::add_to_world(joint);
    EXPECT_EQ(lines_starting(written(world), "OBJECT"),
              (std::vector<std::string>{"OBJECT world", "OBJECT joint"}));
}

// A texture below the model's directory is saved relative to it, quoted
// like any text; an id the registry does not know writes no texture line.
TEST_F(NativeWrite, TextureLineNamesTheFileRelativeToTheModel)
{
    fixture::register_blank_texture_loader(".wtst");
    const std::string texture_path = dir_.path() + "/maps/oak \"old\".wtst";
    testing::internal::CaptureStdout();
    int id = add_new_texture_opt(texture_path.c_str(), texture_path.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_GE(id, 0);
    VorlObject *textured = fixture::add_to_world(triangle_of("textured", 1));
    object_texture_set(textured, id);
    VorlObject *lost = fixture::add_to_world(triangle_of("lost", 1));
    lost->has_texture = 1;
    lost->texture_index = 250;

    const std::string path = dir_.path() + "/model.vorl";
    testing::internal::CaptureStdout();
    ASSERT_EQ(write_vorl(path.c_str()), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines_starting(read_file(path), "texture "),
              (std::vector<std::string>{"texture \"maps/oak \\\"old\\\".wtst\""}));
    EXPECT_NE(out.find("invalid texture id passed to texture_id_to_name (250)"),
              std::string::npos)
        << out;
}

// ---------------------------------------------------------------------------
// Materials
// ---------------------------------------------------------------------------

// world > a (entries 7, 3) > b (entry 12); c (entry 3)
TEST_F(NativeWrite, MaterialsInUseAscendingAndSurfacesByFilePosition)
{
    VorlObject *a = fixture::add_to_world(triangle_of("a", 7));
    Surface *second = new_surface();
    surface_add_vertex(second, (Vertex *)a->vertexlist->data, 0, 0);
    surface_set_col(second, 3);
    object_add_surface(a, second);
    fixture::add(a, triangle_of("b", 12));
    fixture::add_to_world(triangle_of("c", 3));
    vorl_palette_set_material_name(12, "quote\" and \\ here");

    std::string text = written(world);
    std::vector<std::string> materials = lines_starting(text, "MATERIAL");
    ASSERT_EQ(materials.size(), 3u) << text;
    EXPECT_EQ(materials[0].substr(0, 20), "MATERIAL \"vorlmat3\" ");
    EXPECT_EQ(materials[1].substr(0, 20), "MATERIAL \"vorlmat7\" ");
    EXPECT_EQ(materials[2].rfind("MATERIAL \"quote\\\" and \\\\ here\" rgb ", 0), 0u)
        << materials[2];
    // Entry 3 is red, with the default ambient, emissive, specular,
    // shininess and transparency.
    EXPECT_EQ(materials[0], "MATERIAL \"vorlmat3\" rgb 1 0 0  amb 0.2 0.2 0.2  emis 0 0 0  "
                            "spec 0.2 0.2 0.2  shi 128  trans 0");
    // Surfaces in file order: a's two (7, 3), b's (12), c's (3).
    EXPECT_EQ(lines_starting(text, "mat "),
              (std::vector<std::string>{"mat 1", "mat 0", "mat 2", "mat 0"}));
}

TEST_F(NativeWrite, CollectMaterialsKeepsListedOnesAndSorts)
{
    VorlObject *a = fixture::add_to_world(triangle_of("a", 9));
    fixture::add(a, triangle_of("b", 2));
    fixture::add(a, triangle_of("c", 9));

    listitem *list = nullptr;
    list_add_item(&list, (void *)(intptr_t)5);
    list_add_item(&list, (void *)(intptr_t)2);
    vorl_collect_materials(world, &list);
    std::vector<intptr_t> items;
    for (listitem *link = list; link; link = link->next)
        items.push_back((intptr_t)link->data);
    list_free(&list);
    EXPECT_EQ(items, (std::vector<intptr_t>{2, 5, 9}));

    vorl_collect_materials(world, &list);
    items.clear();
    for (listitem *link = list; link; link = link->next)
        items.push_back((intptr_t)link->data);
    list_free(&list);
    EXPECT_EQ(items, (std::vector<intptr_t>{2, 9}));
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

TEST(OutputString, EscapesAndLineEnds)
{
    static const struct {
        const char *text;
        const char *quoted;
    } kCases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {nullptr, "\"\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"c:\\dir\\", "\"c:\\\\dir\\\\\""},
        {"two\nlines\r\nhere", "\"two lines  here\""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "NULL");
        FILE *file = tmpfile();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(output_string(file, c.text), 1);
        rewind(file);
        char buffer[128] = {};
        size_t length = fread(buffer, 1, sizeof buffer - 1, file);
        fclose(file);
        EXPECT_EQ(std::string(buffer, length), c.quoted);
    }
}

// A name, a url and a texture name read back through the tokenizer give
// the text written (line ends become blanks: a record is one line).
TEST_F(NativeWrite, QuotedTextsReadBackThroughTheTokenizer)
{
    VorlObject *object = fixture::add_to_world(triangle_of("x", 1));
    const std::string name = "a \"quoted\" \\ name\nwith a line end";
    object_set_name(object, name.c_str());
    object_set_url(object, "http://host/a\"b\\c");

    std::string text = written(world);
    for (const char *keyword : {"name", "url"}) {
        SCOPED_TRACE(keyword);
        std::vector<std::string> found = lines_starting(text, std::string(keyword) + " ");
        ASSERT_EQ(found.size(), 1u) << text;
        std::vector<char> line(found[0].begin(), found[0].end());
        line.push_back('\0');
        char *words[30];
        int count = 0;
        EXPECT_EQ(vorl_get_tokens(line.data(), &count, words, 30), 2);
        EXPECT_STREQ(words[1], std::string(keyword) == "name"
                                   ? "a \"quoted\" \\ name with a line end"
                                   : "http://host/a\"b\\c");
    }
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

// world > parent (90 degrees about x, at (1, 0, 0)) > child (a further 90
// degrees about z in the parent's frame, at (0, 2, 0) in it). The two turns
// do not commute, so a product taken the wrong way round shows.
TEST_F(NativeWrite, PlacementIsRelativeToTheParent)
{
    float rx[9], rz[9], child_world[9];
    matrix_set_rotate(rx, (float)M_PI / 2, 0, 0);
    matrix_set_rotate(rz, 0, 0, (float)M_PI / 2);
    matrix_multiply(rx, rz, child_world);

    VorlObject *parent = fixture::add_to_world(triangle_of("parent", 1));
    fixture::place(parent, rx, {1, 0, 0});
    VorlObject *child = fixture::add(parent, triangle_of("child", 1));
    point3_t child_origin = {0, 2, 0};
    matrix_rotate_point(rx, &child_origin);
    child_origin.x += 1;
    fixture::place(child, child_world, child_origin);

    std::string text = written(world);
    std::vector<std::string> locs = lines_starting(text, "loc ");
    std::vector<std::string> rots = lines_starting(text, "rot ");
    ASSERT_EQ(locs.size(), 2u) << text;
    ASSERT_EQ(rots.size(), 2u) << text;
    EXPECT_EQ(locs[0], "loc 1 0 0");
    EXPECT_EQ(locs[1], "loc 0 2 0");

    float parent_rot[9], child_rot[9];
    ASSERT_EQ(sscanf(rots[0].c_str(), "rot %f %f %f %f %f %f %f %f %f", &parent_rot[0],
                     &parent_rot[1], &parent_rot[2], &parent_rot[3], &parent_rot[4],
                     &parent_rot[5], &parent_rot[6], &parent_rot[7], &parent_rot[8]),
              9);
    ASSERT_EQ(sscanf(rots[1].c_str(), "rot %f %f %f %f %f %f %f %f %f", &child_rot[0],
                     &child_rot[1], &child_rot[2], &child_rot[3], &child_rot[4], &child_rot[5],
                     &child_rot[6], &child_rot[7], &child_rot[8]),
              9);
    for (int i = 0; i < 9; i++) {
        EXPECT_NEAR(parent_rot[i], rx[i], 1e-5) << i;
        EXPECT_NEAR(child_rot[i], rz[i], 1e-5) << i;
    }
    // Vertices are in each object's own frame: the triangle as built.
    std::vector<std::string> lines = lines_of(text);
    size_t at = 0;
    for (int block = 0; block < 2; block++) {
        while (at < lines.size() && lines[at] != "numvert 3")
            at++;
        ASSERT_LT(at + 3, lines.size());
        float x, y, z;
        ASSERT_EQ(sscanf(lines[at + 2].c_str(), "%f %f %f", &x, &y, &z), 3);
        EXPECT_NEAR(x, 1, 1e-5);
        EXPECT_NEAR(y, 0, 1e-5);
        EXPECT_NEAR(z, 0, 1e-5);
        at++;
    }
}

// Rounding in the frame arithmetic must not add rot lines: a child turned
// with its group writes none; a child left unturned under a turned group
// writes the inverse turn.
TEST_F(NativeWrite, RotationWrittenOnlyWhenNotTheIdentity)
{
    float turn[9], inverse[9], identity[9];
    matrix_set_rotate(turn, 0.3f, 1.1f, -0.7f);
    rotinvert(inverse, turn);
    matrix_set_rotate(identity, 0, 0, 0);

    VorlObject *group = fixture::add_to_world(fixture::group("g"));
    fixture::place(group, turn, {0, 0, 0});
    VorlObject *with_group = fixture::add(group, triangle_of("turned", 1));
    fixture::place(with_group, turn, {0, 0, 0});
    VorlObject *unturned = fixture::add(group, triangle_of("unturned", 1));
    fixture::place(unturned, identity, {0, 0, 0});

    std::vector<std::string> lines = lines_of(written(world));
    std::vector<std::string> rot_owner;
    std::string current;
    for (const std::string &line : lines) {
        if (line.compare(0, 5, "name ") == 0)
            current = line.substr(5);
        if (line.compare(0, 4, "rot ") == 0)
            rot_owner.push_back(current);
    }
    EXPECT_EQ(rot_owner, (std::vector<std::string>{"\"g\"", "\"unturned\""}));
    std::vector<std::string> rots = lines_starting(written(world), "rot ");
    ASSERT_EQ(rots.size(), 2u);
    float r[9];
    ASSERT_EQ(sscanf(rots[1].c_str(), "rot %f %f %f %f %f %f %f %f %f", &r[0], &r[1], &r[2],
                     &r[3], &r[4], &r[5], &r[6], &r[7], &r[8]),
              9);
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(r[i], inverse[i], 1e-5) << i;
}

// The root is written with no placement, so its vertices go out as world
// positions: read back, nothing moves.
TEST_F(NativeWrite, RootHasNoPlacement)
{
    VorlObject *root = triangle_of("root", 1);
    float turn[9];
    matrix_set_rotate(turn, 0, 0, (float)M_PI / 2);
    fixture::place(root, turn, {5, 0, 0});
    std::string text = written(root);
    EXPECT_TRUE(lines_starting(text, "loc ").empty()) << text;
    EXPECT_TRUE(lines_starting(text, "rot ").empty()) << text;
    EXPECT_EQ(lines_starting(text, "5 0 0").size(), 1u) << text;
    object_free(root);
}

// ---------------------------------------------------------------------------
// Corners that cannot be written
// ---------------------------------------------------------------------------

// A corner at another object's vertex, or at a vertex that has left its
// object's list (its index word stale), is left out with a line, and the
// corner count says what was written.
TEST_F(NativeWrite, CornerAtAForeignOrRemovedVertexIsLeftOut)
{
    VorlObject *object = fixture::add_to_world(triangle_of("t", 1));
    VorlObject *other = fixture::add_to_world(triangle_of("other", 1));
    Vertex *foreign = (Vertex *)other->vertexlist->data;
    Vertex *removed = new_vertex_set(9, 9, 9);
    object_add_vertex_head(object, removed);
    vertexlist_set_index(object->vertexlist); // removed gets number 0
    object_remove_vertex(object, removed);    // its owner stays, for undo

    Surface *surface = (Surface *)object->surfacelist->data;
    surface_add_vertex(surface, foreign, 0, 0);
    surface_add_vertex(surface, removed, 0, 0);

    testing::internal::CaptureStdout();
    std::string text = written(world);
    std::string out = testing::internal::GetCapturedStdout();

    char expected[512];
    snprintf(expected, sizeof expected,
             "save_vorl_object: bad surface vertex index of vertex %lx in object %lx, Surface %lx "
             "(numvert 5)\n"
             "save_vorl_object: bad surface vertex index of vertex %lx in object %lx, Surface %lx "
             "(numvert 5)\n",
             address_of(foreign), address_of(object), address_of(surface), address_of(removed),
             address_of(object), address_of(surface));
    EXPECT_EQ(out, expected);
    std::vector<std::string> refs = lines_starting(text, "refs ");
    EXPECT_EQ(refs, (std::vector<std::string>{"refs 3", "refs 3"}));
    vertex_free(removed);
}

// ---------------------------------------------------------------------------
// Round trip through the reader
// ---------------------------------------------------------------------------

void expect_near(const point3_t &a, const point3_t &b, const std::string &what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5) << what;
}

// The read tree against the written one: classes, texts, settings, world
// frames, vertices in order, surfaces with their corners, flags and
// materials, children in order.
void expect_same_tree(VorlObject *written_object, VorlObject *read, bool is_root)
{
    const std::string where = written_object->name ? written_object->name : "";
    SCOPED_TRACE("object " + where.substr(0, 40));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->type, written_object->type);
    EXPECT_STREQ(read->get_class_name(), written_object->get_class_name());
    if (!is_root) {
        EXPECT_STREQ(read->name, written_object->name);
    }
    EXPECT_STREQ(read->data ? read->data : "", written_object->data ? written_object->data : "");
    EXPECT_STREQ(read->url ? read->url : "", written_object->url ? written_object->url : "");
    EXPECT_FLOAT_EQ(read->crease, written_object->crease);
    EXPECT_EQ(read->subdivision_level, written_object->subdivision_level);
    EXPECT_EQ(read->showname, written_object->showname);
    EXPECT_FLOAT_EQ(read->texture_repeat_x, written_object->texture_repeat_x);
    EXPECT_FLOAT_EQ(read->texture_repeat_y, written_object->texture_repeat_y);
    EXPECT_FLOAT_EQ(read->texture_offset_x, written_object->texture_offset_x);
    EXPECT_FLOAT_EQ(read->texture_offset_y, written_object->texture_offset_y);
    if (!is_root) {
        expect_near(read->loc, written_object->loc, "loc");
        for (int i = 0; i < 9; i++)
            EXPECT_NEAR(read->rot[i], written_object->rot[i], 1e-5) << "rot " << i;
    }

    ASSERT_EQ(read->numvert, written_object->numvert);
    listitem *a = written_object->vertexlist, *b = read->vertexlist;
    for (int i = 0; a && b; i++, a = a->next, b = b->next)
        expect_near(((Vertex *)b->data)->position, ((Vertex *)a->data)->position,
                    "vertex " + std::to_string(i));

    ASSERT_EQ(read->numsurface, written_object->numsurface);
    a = written_object->surfacelist;
    b = read->surfacelist;
    for (int i = 0; a && b; i++, a = a->next, b = b->next) {
        SCOPED_TRACE("surface " + std::to_string(i));
        Surface *sa = (Surface *)a->data, *sb = (Surface *)b->data;
        EXPECT_EQ(vorl_surface_get_flags(sb), vorl_surface_get_flags(sa));
        EXPECT_EQ(sb->material, sa->material);
        ASSERT_EQ(sb->corner_count, sa->corner_count);
        for (listitem *ca = sa->corners, *cb = sb->corners; ca && cb;
             ca = ca->next, cb = cb->next) {
            svertex_t *corner_a = (svertex_t *)ca->data, *corner_b = (svertex_t *)cb->data;
            EXPECT_EQ(list_index(read->vertexlist, corner_b->vertex),
                      list_index(written_object->vertexlist, corner_a->vertex));
            EXPECT_FLOAT_EQ(corner_b->u, corner_a->u);
            EXPECT_FLOAT_EQ(corner_b->v, corner_a->v);
        }
    }

    ASSERT_EQ(read->numchildren, written_object->numchildren);
    a = written_object->childrenlist;
    b = read->childrenlist;
    for (; a && b; a = a->next, b = b->next)
        expect_same_tree((VorlObject *)a->data, (VorlObject *)b->data, false);
}

// world > outer (group turned 90 degrees about x, at (1, 0, 0))
//           > inner (group turned a further 90 degrees about z)
//               > box (turned 30 degrees about y more; texts, settings)
//           > lamp (light)
//       > a triangle with a name of 300 characters (a line, flat, one-sided)
//       > bone (joint)
TEST_F(NativeWrite, ReferenceSceneReadsBackTheSame)
{
    float rx[9], rz[9], ry[9], inner_rot[9], box_rot[9];
    matrix_set_rotate(rx, (float)M_PI / 2, 0, 0);
    matrix_set_rotate(rz, 0, 0, (float)M_PI / 2);
    matrix_set_rotate(ry, 0, (float)M_PI / 6, 0);
    matrix_multiply(rx, rz, inner_rot);
    matrix_multiply(inner_rot, ry, box_rot);

    VorlObject *outer = fixture::add_to_world(fixture::group("outer"));
    fixture::place(outer, rx, {1, 0, 0});
    VorlObject *inner = fixture::add(outer, fixture::group("in \"q\" \\ side"));
    fixture::place(inner, inner_rot, {1, 2, 0});
    VorlObject *box = fixture::add(inner, fixture::cube("box"));
    static const int kMaterials[6] = {3, 7, 12, 3, 7, 12};
    int i = 0;
    for (listitem *link = box->surfacelist; link; link = link->next)
        surface_set_col((Surface *)link->data, kMaterials[i++]);
    fixture::place(box, box_rot, {-1, 0.5f, 4});
    vorl_object_set_data(box, "a \"quoted\" \\ back\nslash");
    object_set_url(box, "http://host/a\"b");
    object_set_texture_repeat(box, 2, 3);
    object_set_texture_offset(box, 0.5f, 0.25f);
    vorl_object_set_crease_angle(box, 30);
    ASSERT_EQ(vorl_object_set_subdivision_level(box, 1), 1);
    box->showname = 1;
    fixture::add(outer, fixture::light("lamp", {2, 2, 2}));

    const std::string long_name(300, 'n');
    VorlObject *line = fixture::add_to_world(triangle_of(long_name.c_str(), 5, 7));
    Surface *line_surface = (Surface *)line->surfacelist->data;
    vorl_surface_set_flags(line_surface, SURFACE_LINE);
    testing::internal::CaptureStdout(); // "new bone"
    VorlObject *bone = vorl_new_joint();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(bone, nullptr);
    object_set_name(bone, "bone");
    fixture::add_to_world(bone);

    const std::string path = dir_.path() + "/reference.vorl";
    testing::internal::CaptureStdout();
    ASSERT_EQ(write_vorl(path.c_str()), 1);
    VorlObject *read = readfile_vorl2(path.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(read, nullptr) << out;
    expect_same_tree(world, read, true);
    object_free(read);
}

// ---------------------------------------------------------------------------
// Saving safely
// ---------------------------------------------------------------------------

TEST_F(NativeWrite, FailedSavesReturnZeroWithTheirDialog)
{
    fixture::build_scene("cube");
    const std::string missing = dir_.path() + "/missing/model.vorl";
    static const struct {
        const char *name;
        std::string path;
        std::string dialog;
    } kCases[] = {
        {"device that is full", "/dev/full",
         "An error occured when writing the .vorl file \"/dev/full\"\n"},
        {"missing directory", missing, "can't open file '" + missing + "' for writing\n"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(write_vorl_object(c.path.c_str(), world), 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.dialog);
    }
    EXPECT_EQ(access((dir_.path() + "/missing").c_str(), F_OK), -1);
}

// A write that fails is blamed on the part of the file whose text was being
// written when the file refused it, blocks of 4 KiB at a time, as a stream
// sends them: a palette of many materials that runs past the first blocks
// gets the palette's dialog, from a full device or under a file-size limit
// (set in a child process so that it cannot reach other tests).
TEST_F(NativeWrite, FailedWriteInsideALongPaletteHasThePalettesDialog)
{
    // About 100 bytes per material line: 150 of them fill the first two
    // blocks.
    VorlObject *object = fixture::add_to_world(triangle_of("many", 1));
    for (int k = 0; k < 150; k++) {
        material_template_t values;
        vorl_material_template_init(&values);
        values.shininess = 1000.0f + k;
        Surface *surface = new_surface();
        surface_add_vertex(surface, (Vertex *)object->vertexlist->data, 0, 0);
        surface_set_col(surface, vorl_palette_get_new_material_index(&values));
        object_add_surface(object, surface);
    }
    const std::string path = dir_.path() + "/model.vorl";
    static const struct {
        const char *name;
        bool full_device;
        rlim_t limit;
    } kCases[] = {{"full device", true, 0}, {"limit at the first block's end", false, 4096}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string target = c.full_device ? "/dev/full" : path;
        EXPECT_EQ(failed_save_output([](const char *p) { return write_vorl_object(p, world); },
                                     target, c.limit),
                  "An error occured when writing the palette to the .vorl file \"" + target +
                      "\"\n");
    }
}

// A save that fails part-way (the file-size limit) leaves the previous file
// as it was and no temporary file beside it. The limit is set in a child
// process so that it cannot reach other tests.
TEST_F(NativeWrite, FailingPartWayKeepsThePreviousFile)
{
    for (int i = 0; i < 40; i++)
        fixture::add_to_world(fixture::grid("big", 8, 8, {(float)i, 0, 0}));
    const std::string path = dir_.path() + "/model.vorl";
    const std::string previous = "Vorlb\nOBJECT world\nkids 0\n";
    write_file(path, previous);

    EXPECT_EQ(failed_save_output(write_vorl, path, 4096),
              "An error occured when writing the .vorl file \"" + path + "\"\n");
    EXPECT_EQ(read_file(path), previous);
    std::string listing;
    FILE *ls = popen(("ls -A '" + dir_.path() + "'").c_str(), "r");
    ASSERT_NE(ls, nullptr);
    char name[256];
    while (fgets(name, sizeof name, ls))
        listing += name;
    pclose(ls);
    EXPECT_EQ(listing, "model.vorl\nstdout\n");

    // Without the limit the same save succeeds and replaces the file.
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_vorl(path.c_str()), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file(path), written(world));
}

} // namespace
