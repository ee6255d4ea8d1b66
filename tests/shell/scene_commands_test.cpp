// scene_commands_test.cpp: the vorl sub-commands that query the selection, the scene and entities.
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/entity.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/selection_marks.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/selection.h"
#include "support/commands.h"
#include "support/fixtures.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The answer and what was printed meanwhile.
std::string quiet_answer(std::vector<std::string> words, std::string *printed)
{
    // Captures standard output around answer and stores it through printed, which must not be
    // null. The answer text is returned unchanged.
    testing::internal::CaptureStdout();
    std::string text = answer(std::move(words));
    *printed = testing::internal::GetCapturedStdout();
    return text;
}

class SceneCommands : public testing::Test
{
  protected:
    void SetUp() override { fixture::reset_scene(); }
    // Teardown clears the command result and the current object before resetting, so a current
    // object set by one test does not point into a freed scene in the next.
    void TearDown() override
    {
        command_result_clear();
        set_current_object(nullptr);
        fixture::reset_scene();
    }
};

// Selects the listed vertices in vertex mode.
void select_vertices(std::vector<Vertex *> chosen)
{
    // Vertex mode must be set before selecting so the list is taken as vertices. The temporary
    // list is freed once the selection has been set from it.
    selectmode = kSelectVertex;
    listitem *list = nullptr;
    for (Vertex *vertex : chosen)
        list_add_item(&list, vertex);
    vorl_selection_select_vertexlist(list);
    list_free(&list);
}

TEST_F(SceneCommands, SelectionInfoCountsFiveVerticesAndNoEdges)
{
    VorlObject *grid = fixture::build_scene("grid");
    std::vector<Vertex *> chosen;
    for (int i = 0; i < 5; i++)
        chosen.push_back(object_get_vertex_at(grid, i));
    select_vertices(chosen);
    // Only the last of the four numbers is non-zero. The separate counters agree: five vertices,
    // and no surfaces or objects.
    EXPECT_EQ(answer({"selection_get_info"}), "0 0 0 5");
    EXPECT_EQ(answer({"selection_get_num_vertices"}), "5");
    EXPECT_EQ(answer({"selection_get_num_surfaces"}), "0");
    EXPECT_EQ(answer({"selection_get_num_objects"}), "0");
}

TEST_F(SceneCommands, SelectionBoxAnswersZerosWhenNothingIsSelected)
{
    // With nothing selected, both the centre and the size answer zeros.
    fixture::build_scene("cube");
    EXPECT_EQ(answer({"get_selection_centre"}), "0 0 0");
    EXPECT_EQ(answer({"get_selection_size"}), "0 0 0");

    // A box of size 2 placed at (2,0,0) spans 2..4 on x and 0..2 on y and z. That gives centre
    // (3,1,1) and size (2,2,2).
    VorlObject *box = fixture::add_to_world(fixture::cube("box", {2, 0, 0}, 2));
    selectmode = kSelectObject;
    vorl_select_object(box);
    EXPECT_EQ(answer({"get_selection_centre"}), "3 1 1");
    EXPECT_EQ(answer({"get_selection_size"}), "2 2 2");
}

TEST_F(SceneCommands, AxisFromSelectionNeedsExactlyTwoVertices)
{
    UiSink ui;
    // The object holds three bare vertices: a and b share the origin, and c sits 2 up on y.
    VorlObject *points = fixture::add_to_world(vorl_new_object());
    point3_t at_origin = {0, 0, 0}, up = {0, 2, 0};
    Vertex *a = object_add_new_vertex(points, &at_origin);
    Vertex *b = object_add_new_vertex(points, &at_origin);
    Vertex *c = object_add_new_vertex(points, &up);
    const std::string ask = "get_selection_axis:  select two vertices or one edge first";

    // Nothing selected: the box is not valid.
    EXPECT_EQ(answer({"get_axis_from_selection"}), "0 1 0");
    // The nothing-selected case still answers "0 1 0" and also sends the request message to the UI
    // sink.
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{ask}));

    // Two vertices at one place: the zero difference normalises to x.
    select_vertices({a, b});
    // The sink is cleared before each case so that only that case's messages are compared.
    ui.clear();
    EXPECT_EQ(answer({"get_axis_from_selection"}), "1 0 0");
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"got axis from vertices OK"}));

    // The axis from the origin to (0,2,0) normalises to a unit y vector. Its sign depends on which
    // vertex is taken first, so either sign is accepted.
    clear_selection();
    select_vertices({a, c});
    const std::string axis = answer({"get_axis_from_selection"});
    EXPECT_TRUE(axis == "0 1 0" || axis == "0 -1 0") << axis;

    // With three vertices selected, the command answers nothing and repeats the request message.
    select_vertices({a, b, c});
    ui.clear();
    EXPECT_EQ(answer({"get_axis_from_selection"}), "");
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{ask}));
}

TEST_F(SceneCommands, SceneQueries)
{
    // The palette is created first so that palette_get_material 1 has a material to return.
    create_palette();
    VorlObject *lamp = fixture::build_scene("light");
    // These are the answers for a scene holding only a light: no current object gives "0", the
    // texture repeat and offset print at their defaults, and the version and platform strings are
    // compared exactly.
    static const struct {
        const char *word;
        const char *expected;
    } kCases[] = {
        {"get_current_object", "0"},
        {"get_texture_repoff", "1.0 1.0 0.0 0.0"},
        {"get_3d_cursor", "0 0 0"},
        {"get_selected_objects", ""},
        {"get_platform", "Linux"},
        {"get_version_number", "6.000000"},
        {"get_version_string", "Vorl 6.8.14 "},
        {"animator_get_max_time", "60.000000"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(answer({c.word}), c.expected);
    }
    // Handles are compared through handle_word. List answers such as get_lights end with a space
    // after each handle.
    EXPECT_EQ(answer({"get_world"}), handle_word(world));
    EXPECT_EQ(answer({"get_lights"}), handle_word(lamp) + " ");
    EXPECT_EQ(answer({"palette_get_material", "1"}), handle_word(vorl_palette_get_material(1)));
    std::string printed;
    // Material 999 answers nothing. What it prints is captured but not checked.
    EXPECT_EQ(quiet_answer({"palette_get_material", "999"}, &printed), "");

    VorlObject *cube = fixture::build_scene("cube");
    object_set_texture_repeat(cube, 2, 3);
    object_set_texture_offset(cube, 0.5f, 0.25f);
    set_current_object(cube);
    EXPECT_EQ(answer({"get_current_object"}), handle_word(cube));
    // Once a current object is set, repeat and offset print with six decimals, unlike the default
    // "1.0 1.0 0.0 0.0".
    EXPECT_EQ(answer({"get_texture_repoff"}), "2.000000 3.000000 0.500000 0.250000");
    selectmode = kSelectObject;
    vorl_select_object(cube);
    EXPECT_EQ(answer({"get_selected_objects"}), handle_word(cube) + " ");

    // A current object deleted behind the selection's back counts as none.
    object_delete(cube);
    set_current_object(cube);
    EXPECT_EQ(answer({"get_current_object"}), "0");
    EXPECT_EQ(answer({"get_texture_repoff"}), "1.0 1.0 0.0 0.0");
}

TEST_F(SceneCommands, InfoListsTheTreeWithCountsAndTotals)
{
    VorlObject *group = fixture::add_to_world(fixture::group("g"));
    VorlObject *cube = fixture::add(group, fixture::cube("c"));
    fixture::add_to_world(fixture::triangle("t"));
    selectmode = kSelectObject;
    vorl_select_object(cube);
    // Each level indents by eight spaces, and "*" marks the selected object. The totals count
    // every node, including WORLD and the group: 4 objects, 6 + 1 surfaces and 8 + 3 vertices.
    EXPECT_EQ(answer({"get_info"}), "Group  \"WORLD\", v 0, s 0, kids 2 \n"
                                    "        Group  \"g\", v 0, s 0, kids 1 \n"
                                    "                Object \"c\", v 8, s 6, kids 0 *\n"
                                    "        Object \"t\", v 3, s 1, kids 0 \n"
                                    "\nTotal objects: 4   surfaces: 7   vertices: 11\n");

    // A subdivided object and a stored count that disagrees with its list.
    clear_selection();
    // Subdivision level 1 adds a "[subdivided (1) v" note after the counts. The stored numvert is
    // set to 7 to disagree with the eight listed vertices, then restored to 8 straight after
    // get_info.
    ASSERT_EQ(vorl_object_set_subdivision_level(cube, 1), 1);
    cube->numvert = 7;
    const std::string text = answer({"get_info"});
    cube->numvert = 8;
    EXPECT_NE(text.find("Object \"c\", v 8, s 6, kids 0 [subdivided (1) v "), std::string::npos)
        << text;
    // The warning names the listed count first (8) and the stored count second (7).
    EXPECT_NE(text.find("**** warning - numvert count is different to number of actual vertices "
                        "(8 instead of 7 )- please report this problem to Talbrook.\n"),
              std::string::npos)
        << text;
}

// A class with one resource of every type word, registered once.
struct Gadget : public VorlGlobalEntity {
    // Each field starts at a value whose text form is checked below: -7, 0.5 as "0.500000", 200,
    // 60000 (which fits in uint16_t), 1, and the point and colour triples.
    int32_t count = -7;
    VorlEntity *link = nullptr;
    float weight = 0.5f;
    uint8_t byte = 200;
    uint16_t half = 60000;
    int32_t flag = 1;
    char *label = nullptr;
    float where[3] = {1, -2.5f, 3};
    float colour[3] = {0.25f, 0.5f, 1};
    listitem *items = nullptr;
    // odd is registered with the type word "matrix", which entity_get_value answers with nothing
    // and a printed line.
    int32_t odd = 0;

    explicit Gadget(VorlClass *klass) : VorlGlobalEntity(klass) {}
    // Frees the label string and the cells of the items list. The cube and world those cells point
    // to are not freed here.
    ~Gadget() override
    {
        myfree(label);
        list_free(&items);
    }
};

VorlClass *gadget_class()
{
    // The lambda runs only on the first call, so the class is built and registered once however
    // many tests use it.
    static VorlClass *registered = [] {
        // A throwaway Gadget built on this unregistered class is used only to measure field
        // offsets.
        static VorlClass probe_class("scenecommandsprobe", nullptr); // never registered
        Gadget probe(&probe_class);
        // Each offset is measured from the probe's VorlEntity base pointer, so it is relative to
        // where that base sits inside Gadget.
        auto at = [&probe](const void *field) {
            return (int)(static_cast<const char *>(field) -
                         reinterpret_cast<const char *>(static_cast<VorlEntity *>(&probe)));
        };
        // Each add_resource call gives a name, a type word, that offset and a byte size. The point
        // and rgb entries are three floats, so 12 bytes each.
        auto *klass = new VorlClass("scenecommandsgadget", nullptr);
        klass->add_resource("count", "int", at(&probe.count), 4, 0);
        klass->add_resource("link", "entity", at(&probe.link), sizeof(void *), 0);
        klass->add_resource("weight", "float", at(&probe.weight), 4, 0);
        klass->add_resource("byte", "uchar", at(&probe.byte), 1, 0);
        klass->add_resource("half", "ushort", at(&probe.half), 2, 0);
        klass->add_resource("flag", "boolean", at(&probe.flag), 4, 0);
        klass->add_resource("label", "string", at(&probe.label), sizeof(char *), 0);
        klass->add_resource("where", "point", at(probe.where), 12, 0);
        klass->add_resource("colour", "rgb", at(probe.colour), 12, 0);
        klass->add_resource("items", "list", at(&probe.items), sizeof(listitem *), 0);
        klass->add_resource("odd", "matrix", at(&probe.odd), 4, 0);
        vorl_register_class(klass);
        return klass;
    }();
    return registered;
}

TEST_F(SceneCommands, EntityValueInTheTextOfEachType)
{
    // The gadget lives on the stack under the gadget class, and its handle word is what
    // entity_get_value looks up.
    Gadget gadget(gadget_class());
    VorlObject *cube = fixture::build_scene("cube");
    gadget.link = cube;
    gadget.label = string_copy("a label");
    // items holds the cube and then the world, so its answer is two handles, each followed by a
    // space.
    list_add_item(&gadget.items, cube);
    list_add_item(&gadget.items, world);
    const std::string id = handle_word(&gadget);
    const std::string list_text =
        handle_word(gadget.items->data) + " " + handle_word(gadget.items->next->data) + " ";
    const std::string link_text = handle_word(cube);
    const struct {
        const char *resource;
        std::string expected;
    } cases[] = {
        {"count", "-7"},      {"link", link_text},   {"weight", "0.500000"},
        {"byte", "200"},      {"half", "60000"},     {"flag", "1"},
        {"label", "a label"}, {"where", "1 -2.5 3"}, {"colour", "0.25 0.5 1"},
        {"items", list_text},
    };
    // The float forms differ by type: "float" prints six decimals ("0.500000"), while "point" and
    // "rgb" print short forms such as "1 -2.5 3".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.resource);
        EXPECT_EQ(answer({"entity_get_value", id, c.resource}), c.expected);
    }
    // An object's own resources through the same row.
    EXPECT_EQ(answer({"entity_get_value", handle_word(cube), "numvert"}), "8");
    EXPECT_EQ(answer({"entity_get_value", handle_word(cube), "type"}), "0");

    std::string printed;
    // The matrix resource answers nothing and prints the unknown-type line.
    EXPECT_EQ(quiet_answer({"entity_get_value", id, "odd"}, &printed), "");
    EXPECT_EQ(printed, "unknown resource type (matrix) in command_entity_get_value_as_string\n");
    // An unknown resource name answers nothing and prints two lines: one naming the entity's
    // class, then a second object lookup message.
    EXPECT_EQ(quiet_answer({"entity_get_value", id, "nosuch"}, &printed), "");
    EXPECT_EQ(printed,
              "command_entity_get_value_as_string: resource 'nosuch' not found in "
              "entity of class scenecommandsgadget\nresource nosuch not found in object\n");
    // A number that names no entity answers nothing and prints this exact line.
    EXPECT_EQ(quiet_answer({"entity_get_value", "3054", "count"}, &printed), "");
    EXPECT_EQ(printed, "entity_get_value_as_string (count): Entity bee does not exist\n");
}

TEST_F(SceneCommands, EntityClassAndResourceHandlesAreLookedUp)
{
    VorlObject *cube = fixture::build_scene("cube");
    VorlClass *object_class = vorl_find_class("object");
    const std::string id = handle_word(cube);
    EXPECT_EQ(answer({"entity_get_class", id}), handle_word(object_class));
    EXPECT_EQ(answer({"entity_get_class_name", id}), "object");
    // entity_get_resource answers the handle of the class's resource record. An unknown name
    // answers "0" rather than nothing.
    EXPECT_EQ(answer({"entity_get_resource", id, "loc"}),
              handle_word(object_class->get_resource("loc")));
    EXPECT_EQ(answer({"entity_get_resource", id, "nosuch"}), "0");

    // A deleted object and a number that never was an entity.
    VorlObject *gone = fixture::build_scene("cube");
    const std::string gone_id = handle_word(gone);
    object_delete(gone);
    for (const std::string &bad : {gone_id, std::string("987654321987")}) {
        for (const char *word : {"entity_get_class", "entity_get_class_name"}) {
            SCOPED_TRACE(std::string(word) + " " + bad);
            std::string printed;
            EXPECT_EQ(quiet_answer({word, bad}, &printed), "");
            EXPECT_EQ(printed, std::string(word) + ": no entity with handle " + bad + "\n");
        }
        std::string printed;
        EXPECT_EQ(quiet_answer({"entity_get_resource", bad, "loc"}, &printed), "");
        EXPECT_EQ(printed, "entity_get_resource: no entity with handle " + bad + "\n");
    }
}

} // namespace
