// modes_test.cpp: the edit mode table and the select mode change with its conversions.
#include "model/bounds.h"
#include "model/object.h"
#include "model/object_class.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// The tests change the global mode and current_manip_type through set_new_draw_mode*; SetUp saves
// them and TearDown puts them back, so the initializers 100 and 1 are overwritten before any use.
class Modes : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_mode = mode;
        saved_manip_type = current_manip_type;
    }
    void TearDown() override
    {
        mode = saved_mode;
        current_manip_type = saved_manip_type;
        fixture::reset_scene();
    }
    int saved_mode = 100;
    int saved_manip_type = 1;
};

// A missing name records a failure that includes the name but does not stop the test; the null is
// still returned.
VorlObject *named(const char *name)
{
    VorlObject *object = fixture::find(name);
    EXPECT_NE(object, nullptr) << name;
    return object;
}

// ---------------------------------------------------------------------------
// Edit modes
// ---------------------------------------------------------------------------

TEST_F(Modes, NamesAndCodesFirstRowWins)
{
    // One row: the name, the code string_to_mode gives for it, the selectable flag and manip type
    // of that code, and the name mode_to_string gives back for the code.
    struct Case {
        const char *name;
        int code;
        int selectable;
        int manip_type;
        const char *name_of_code;
    };
    // "submove" and "subselect" both map to 100, and mode_to_string(100) answers "subselect", the
    // earlier row.
    const Case cases[] = {
        {"move", 0, 1, 1, "move"},         {"rotate", 1, 1, 2, "rotate"},
        {"extrude", 2, 1, 3, "extrude"},   {"polygon", 20, 0, 0, "polygon"},
        {"block", 33, 0, 0, "block"},      {"subselect", 100, 0, 0, "subselect"},
        {"submove", 100, 0, 0, "subselect"}, {"subextrude", 103, 0, 0, "subextrude"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(string_to_mode(c.name), c.code);
        EXPECT_EQ(mode_is_selectable(c.code), c.selectable);
        EXPECT_EQ(mode_to_manip_type(c.code), c.manip_type);
        EXPECT_STREQ(mode_to_string(c.code), c.name_of_code);
    }
    // Each failed lookup prints one ERROR line, compared in order below; mode_is_selectable(99)
    // returns 0 without printing, and a name lookup is case-sensitive, so "Move" gives 999.
    testing::internal::CaptureStdout();
    EXPECT_EQ(string_to_mode("Move"), 999);
    EXPECT_EQ(mode_is_selectable(99), 0);
    EXPECT_EQ(mode_to_manip_type(99), 0);
    EXPECT_EQ(mode_to_string(104), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR!!! mode Move has no equiv number!\n"
              "ERROR!!! mode 99 has no equiv manip type!\n"
              "ERROR!!! mode 104 has no equiv string!\n");
}

TEST_F(Modes, DrawModeTellsTheScriptsAndRefusesUnknownOnes)
{
    // The sink records each script hook call by name with its text arguments, so the test can
    // check what the scripts were told.
    UiSink ui;
    set_new_draw_mode_string("rotate");
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(current_manip_type, 2);
    // The scripts are told "subselect", the name mode_to_string gives for code 100, not the
    // "submove" that was passed.
    set_new_draw_mode_string("submove");
    EXPECT_EQ(mode, 100);
    EXPECT_EQ(current_manip_type, 0);
    EXPECT_EQ(ui.calls("set_draw_mode_ui"), (Texts{"rotate", "subselect"}));

    ui.clear();
    testing::internal::CaptureStdout();
    // Each refusal prints the lookup error and then a second line of its own, and leaves mode,
    // manip type and the scripts untouched.
    set_new_draw_mode_string("nonsense");
    set_new_draw_mode(77);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR!!! mode nonsense has no equiv number!\n"
              "ERROR!!! set_new_draw_mode nonsense has no equiv number!\n"
              "ERROR!!! mode 77 has no equiv string!\n"
              "ERROR!!! set_new_draw_mode_string 77 has no equiv string!\n");
    EXPECT_EQ(mode, 100);
    EXPECT_EQ(current_manip_type, 0);
    EXPECT_TRUE(ui.calls("set_draw_mode_ui").empty());
}

// ---------------------------------------------------------------------------
// Select modes
// ---------------------------------------------------------------------------

// The "all" scene (see fixtures.h). Each case starts from a selection made
// in the old mode and names what the new mode selects.
struct Conversion {
    const char *label;
    int from, to;
    std::function<void()> select;
    // Same layout as counts() below: vertices, surfaces and objects.
    std::string counts; // "v s o" after the change
    // Compared with selected_names(), so the order of the flagged objects matters.
    Texts names;        // flagged objects by order number
};

void select_named(const char *name)
{
    vorl_select_object(named(name));
}

// In vertex mode: the four vertices of the grid's first quad (0 1 6 5) and
// three of the second's (1 2 7 6).
void select_one_quad_and_a_half()
{
    // Positions 0 1 6 5 make the first quad whole; adding 2 gives the second quad 1 2 6 but not 7,
    // so converting to surfaces yields exactly one surface.
    VorlObject *grid = named("grid");
    listitem *vertices = nullptr;
    for (int position : {0, 1, 6, 5, 2})
        list_add_item(&vertices, object_get_vertex_at(grid, position));
    vorl_selection_select_vertexlist(vertices);
    list_free(&vertices);
}

// In surface mode: the cube's bottom quad.
void select_bottom_of_cube()
{
    // The cube's first surface, wrapped in a listitem on the stack whose next is null, so no list
    // has to be freed afterwards.
    listitem bottom = {named("cube")->surfacelist->data, nullptr};
    vorl_selection_select_surfacelist(&bottom);
}

const Conversion kConversions[] = {
    {"group to object: the polygon leaves", kSelectGroup, kSelectObject,
     [] { select_named("outer"); }, "0 0 1", {"leaf"}},
    {"group to surface: every surface below", kSelectGroup, kSelectSurface,
     [] { select_named("outer"); }, "0 6 0", {}},
    {"group to vertex: every vertex below", kSelectGroup, kSelectVertex,
     [] { select_named("body"); }, "24 0 0", {}},
    {"object to group: the top-level objects", kSelectObject, kSelectGroup,
     [] { select_named("link0"); }, "0 0 1", {"link0"}},
    {"object to surface", kSelectObject, kSelectSurface, [] { select_named("body"); }, "0 12 0",
     {}},
    {"object to vertex", kSelectObject, kSelectVertex, [] { select_named("body"); }, "16 0 0", {}},
    {"vertex to object", kSelectVertex, kSelectObject, select_one_quad_and_a_half, "0 0 1",
     {"grid"}},
    {"vertex to group", kSelectVertex, kSelectGroup, [] { select_named("arm"); }, "0 0 1",
     {"body"}},
    {"vertex to surface: only quads held whole", kSelectVertex, kSelectSurface,
     select_one_quad_and_a_half, "0 1 0", {}},
    {"surface to group", kSelectSurface, kSelectGroup, [] { select_named("leaf"); }, "0 0 1",
     {"outer"}},
    {"surface to object", kSelectSurface, kSelectObject, select_bottom_of_cube, "0 0 1",
     {"cube"}},
    {"surface to vertex", kSelectSurface, kSelectVertex, select_bottom_of_cube, "4 0 0", {}},
    {"to the light mode: nothing", kSelectObject, kSelectLight, [] { select_named("body"); },
     "0 0 0", {}},
};

// Indexed by select mode code, so the lookups below need kSelectGroup through kSelectLight to be 0
// to 4 in this order; "tree" is what the scripts are told for group mode.
const char *const kModeNames[] = {"tree", "object", "surface", "vertex", "light"};

std::string counts()
{
    return std::to_string(currentselection->num_vertices) + " " +
           std::to_string(currentselection->num_surfaces) + " " +
           std::to_string(currentselection->num_objects);
}

// Copies the names in the order vorl_selection_get_objects_ordered returns, then frees that list.
Texts selected_names()
{
    Texts names;
    listitem *objects = vorl_selection_get_objects_ordered();
    for (listitem *link = objects; link; link = link->next)
        names.push_back(static_cast<VorlObject *>(link->data)->name);
    list_free(&objects);
    return names;
}

TEST_F(Modes, ConversionTableAndItsUndo)
{
    for (const Conversion &c : kConversions) {
        SCOPED_TRACE(c.label);
        fixture::reset_scene();
        fixture::build_scene("all");
        selectmode = c.from;
        c.select();
        // Taken after the old mode's selection is made but before the change, so undo must return
        // to exactly that selection.
        const std::string before = scene_digest();
        // Created after the selection is made, so it records only the calls of the mode change and
        // of undo.
        UiSink ui;
        set_new_select_mode(c.to);
        EXPECT_EQ(selectmode, c.to);
        EXPECT_EQ(counts(), c.counts);
        EXPECT_EQ(selected_names(), c.names);
        // Only the last call is checked; earlier calls during the change may pass other texts.
        EXPECT_EQ(ui.calls("set_select_mode_ui").back(), kModeNames[c.to]);
        EXPECT_EQ(ui.calls("set_undo_string").back(), "change select mode");
        const std::string after = scene_digest();

        ui.clear();
        UNDO();
        EXPECT_EQ(scene_digest(), before);
        // Undo tells the scripts the old mode once and nothing else.
        EXPECT_EQ(ui.calls("set_select_mode_ui"), Texts{kModeNames[c.from]});
        REDO();
        EXPECT_EQ(scene_digest(), after);
    }
}

TEST_F(Modes, SameModeOnlyTellsTheScriptsAndOutOfRangeIsRefused)
{
    fixture::build_scene("cube");
    selectmode = kSelectSurface;
    vorl_select_object(named("cube"));
    const std::string before = scene_digest();
    UiSink ui;
    // Setting the current mode again adds no undo step but still tells the scripts and shows the
    // status line.
    set_new_select_mode(kSelectSurface);
    EXPECT_EQ(undo_count, 0);
    EXPECT_EQ(ui.calls("set_select_mode_ui"), Texts{"surface"});
    EXPECT_EQ(ui.messages(), Texts{"select mode set to 'surface'"});

    ui.clear();
    testing::internal::CaptureStdout();
    // Codes 5 and -1 are outside the five modes and are only reported on stdout.
    set_new_select_mode(5);
    set_new_select_mode(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "unknown select mode 5 - ignored\nunknown select mode -1 - ignored\n");
    EXPECT_EQ(scene_digest(), before);
    EXPECT_EQ(undo_count, 0);
    EXPECT_TRUE(ui.calls("set_select_mode_ui").empty());

    // The light mode exists by name only: accepted, no status line.
    set_new_select_mode(kSelectLight);
    // Neither refused call recorded anything after the clear, so these single entries come from
    // the light mode change alone.
    EXPECT_EQ(ui.calls("set_select_mode_ui"), Texts{"light"});
    EXPECT_EQ(ui.messages(), Texts{"nothing selected"});
}

} // namespace
