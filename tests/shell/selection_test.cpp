// selection_test.cpp: selecting per mode, the queries, snapshots, announcements and picks.
#include "model/bounds.h"
#include "model/edges.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/selection_marks.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/scene_commands.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Both SetUp and TearDown call fixture::reset_scene. That keeps the world, the selection and the
// mode a test leaves behind from reaching the next test.
class Selection : public testing::Test {
protected:
    void SetUp() override { fixture::reset_scene(); }
    void TearDown() override { fixture::reset_scene(); }
};

// Names of the flagged objects, in order-number order.
std::vector<std::string> selected_names()
{
    // Builds the names from vorl_selection_get_objects_ordered, so the order is the selection's
    // order numbers and not the tree order.
    std::vector<std::string> names;
    listitem *objects = vorl_selection_get_objects_ordered();
    for (listitem *link = objects; link; link = link->next) {
        const char *name = static_cast<VorlObject *>(link->data)->name;
        // A null name becomes an empty string, so the vector can still be compared with a Names
        // literal and never holds a null pointer.
        names.push_back(name ? name : "");
    }
    // The ordered list is a fresh list of links owned by the caller. The names are copied out
    // before it is freed.
    list_free(&objects);
    return names;
}

using Names = std::vector<std::string>;

// The counts as "v s o".
std::string counts()
{
    // Reads currentselection's three counters directly and gives them in the order vertices,
    // surfaces, objects. For example, "0 18 0" means 18 surfaces and no vertices or objects.
    return std::to_string(currentselection->num_vertices) + " " +
           std::to_string(currentselection->num_surfaces) + " " +
           std::to_string(currentselection->num_objects);
}

// A missing name records a failure that carries the name, but the function still returns null. The
// calling test goes on and fails at its own next check.
VorlObject *named(const char *name)
{
    VorlObject *object = fixture::find(name);
    EXPECT_NE(object, nullptr) << name;
    return object;
}

// ---------------------------------------------------------------------------
// What vorl_select_object selects, per mode
// ---------------------------------------------------------------------------

// The "all" scene: cube, cube1, cube2, grid, outer > middle > inner > leaf,
// link0 > ... > link29, body (arm, leg), lamp.
struct SelectCase {
    // Shown by SCOPED_TRACE, so a failing case can be identified inside the single table test.
    const char *label;
    // Stored into selectmode before the select call.
    int mode;
    const char *target; // NULL: the world
    const char *hidden; // hidden before selecting (and its tree)
    // Locked before selecting, like hidden, and null for none.
    const char *locked;
    // Compared against selected_names(). It stays empty in surface and vertex mode because those
    // modes set no object flags.
    Names names;        // flagged objects in order
    // Compared against counts(), for example "90 0 0" for the chain's vertices.
    std::string counts; // "v s o"
};

// In object mode the world gives 9 objects where group mode gives 8 top-level ones. Groups give
// way to their polygon leaves and body to arm and leg. The thirty-link chain adds only link29, and
// its 90 vertices in vertex mode are three per link across 30 links. Hiding arm leaves 16 vertices
// of body.
const SelectCase kSelectCases[] = {
    {"group mode: a deep leaf selects its top-level group", kSelectGroup, "leaf", nullptr,
     nullptr, {"outer"}, "0 0 1"},
    {"group mode: the world selects every top-level object", kSelectGroup, nullptr, nullptr,
     nullptr, {"cube", "cube1", "cube2", "grid", "outer", "link0", "body", "lamp"}, "0 0 8"},
    {"object mode: a group stands for its polygon leaves", kSelectObject, "outer", nullptr,
     nullptr, {"leaf"}, "0 0 1"},
    {"object mode: a polygon object with children gives its children", kSelectObject, "body",
     nullptr, nullptr, {"arm", "leg"}, "0 0 2"},
    {"object mode: a light is an object", kSelectObject, "lamp", nullptr, nullptr, {"lamp"},
     "0 0 1"},
    {"object mode: the chain gives its last link only", kSelectObject, "link0", nullptr, nullptr,
     {"link29"}, "0 0 1"},
    {"object mode: the world itself is never flagged", kSelectObject, nullptr, nullptr, nullptr,
     {"cube", "cube1", "cube2", "grid", "leaf", "link29", "arm", "leg", "lamp"}, "0 0 9"},
    {"surface mode: every surface of the tree", kSelectSurface, "body", nullptr, nullptr, {},
     "0 18 0"},
    {"vertex mode: every vertex of the tree", kSelectVertex, "link0", nullptr, nullptr, {},
     "90 0 0"},
    {"a hidden tree selects nothing", kSelectVertex, "body", "body", nullptr, {}, "0 0 0"},
    {"a locked tree selects nothing", kSelectObject, "body", nullptr, "body", {}, "0 0 0"},
    {"a hidden object inside is skipped, the rest not", kSelectVertex, "body", "arm", nullptr, {},
     "16 0 0"},
    {"a locked top-level object is skipped in group mode", kSelectGroup, nullptr, nullptr, "grid",
     {"cube", "cube1", "cube2", "outer", "link0", "body", "lamp"}, "0 0 7"},
};

// The scene is rebuilt for every case. Without that, one case's hidden or locked object and its
// selection would carry into the next. Hiding and locking happen before the mode is set and the
// target is selected.
TEST_F(Selection, SelectObjectPerModeTable)
{
    for (const SelectCase &c : kSelectCases) {
        SCOPED_TRACE(c.label);
        fixture::reset_scene();
        fixture::build_scene("all");
        if (c.hidden)
            fixture::hide(named(c.hidden));
        if (c.locked)
            fixture::lock(named(c.locked));
        selectmode = c.mode;
        // A null target stands for the world, so the world itself is passed to vorl_select_object.
        vorl_select_object(c.target ? named(c.target) : world);
        EXPECT_EQ(selected_names(), c.names);
        EXPECT_EQ(counts(), c.counts);
        // This is checked in every mode: selecting through the world may flag its children but
        // never the world.
        EXPECT_EQ(world->selected, 0u);
    }
}

// Runs select_all on the thirty-link chain in each mode. Group and object mode each count one
// object, surface mode counts 30 surfaces and vertex mode counts 90 vertices.
TEST_F(Selection, SelectAllOnTheChainInEveryMode)
{
    fixture::build_scene("chain");
    // Indexed directly by mode, so this table depends on kSelectGroup through kSelectVertex being
    // 0 to 3 in that order.
    const char *const expected[] = {"0 0 1", "0 0 1", "0 30 0", "90 0 0"};
    for (int mode = kSelectGroup; mode <= kSelectVertex; mode++) {
        SCOPED_TRACE(mode);
        selectmode = mode;
        select_all();
        EXPECT_EQ(counts(), expected[mode]);
    }
}

// In group mode, unselecting a nested object drops its top-level group. Here leaf removes outer
// and leaves the other seven.
TEST_F(Selection, UnselectPerMode)
{
    fixture::build_scene("all");
    selectmode = kSelectGroup;
    select_all();
    vorl_unselect_object(named("leaf"));
    EXPECT_EQ(selected_names(), (Names{"cube", "cube1", "cube2", "grid", "link0", "body", "lamp"}));

    selectmode = kSelectVertex;
    // Clearing before the switch to vertex mode keeps the group-mode flags out of the vertex
    // counts.
    clear_selection();
    vorl_select_object(named("body"));
    // Unselecting arm takes its vertices away and leaves leg's 8 plus body's own 8, which makes
    // "16 0 0".
    vorl_unselect_object(named("arm"));
    EXPECT_EQ(counts(), "16 0 0");
}

// Selects a, b, a and c one call at a time. Each vertex should get its order number on its first
// selection only, so the ordered query gives a, b, c.
TEST_F(Selection, VertexOrderNumbersFollowSelection)
{
    VorlObject *grid = fixture::add_to_world(fixture::grid("grid"));
    selectmode = kSelectVertex;
    Vertex *a = object_get_vertex_at(grid, 7);
    Vertex *b = object_get_vertex_at(grid, 2);
    Vertex *c = object_get_vertex_at(grid, 11);
    for (Vertex *vertex : {a, b, a, c}) {
        // The one-element list lives on the stack with a null next. It needs no allocation and is
        // not freed.
        listitem single = {vertex, nullptr};
        vorl_selection_select_vertexlist(&single);
    }
    EXPECT_EQ(currentselection->num_vertices, 3) << "a vertex selected twice counts once";
    listitem *ordered = vorl_selection_get_vertices_ordered();
    ASSERT_EQ(list_count(ordered), 3);
    EXPECT_EQ(list_get_item(ordered, 0), a);
    EXPECT_EQ(list_get_item(ordered, 1), b);
    EXPECT_EQ(list_get_item(ordered, 2), c);
    list_free(&ordered);

    listitem single = {b, nullptr};
    vorl_selection_deselect_vertexlist(&single);
    // Order number 0 is what a deselected vertex reads. The count drops from 3 to 2.
    EXPECT_EQ(vertex_selection_order(b), 0);
    EXPECT_EQ(currentselection->num_vertices, 2);
}

// In object mode each vertex or surface list call refuses to act. The public call prints its own
// line and then the line of the inner helper it reaches. The two queries print one line each and
// return null.
TEST_F(Selection, WrongModeListCallsPrintAndChangeNothing)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
    selectmode = kSelectObject;
    testing::internal::CaptureStdout();
    vorl_selection_select_vertexlist(cube->vertexlist);
    vorl_selection_deselect_vertexlist(cube->vertexlist);
    vorl_selection_select_surfacelist(cube->surfacelist);
    listitem *whole = find_selected_whole_surfaces();
    listitem *part = vorl_selection_get_part_selected_surfaces();
    // The captured text must match exactly and in call order, so every message is compared here.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "vorl_selection_select_vertexlist can only be called in vertex mode\n"
              "selection_select_vertices not called in VERTEX mode\n"
              "vorl_selection_deselect_vertexlist can only be called in vertex mode\n"
              "selection_unselect_vertices not called in VERTEX mode\n"
              "vorl_selection_select_surfacelist can only be called in surface or vertex mode\n"
              "selection_select_surfaces not called in SURFACE mode\n"
              "find_selected_whole_surfaces only valid in surface or vertex select mode\n"
              "vorl_selection_get_part_selected_surfaces doesn't work in this selection mode\n");
    EXPECT_EQ(whole, nullptr);
    EXPECT_EQ(part, nullptr);
    // None of the refused calls left a count behind.
    EXPECT_EQ(counts(), "0 0 0");
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

TEST_F(Selection, QueriesStandForTheSelectionPerMode)
{
    // Each case clears, selects one target and then counts three queries. For outer, group mode
    // covers its whole tree down to the leaf cube: 8 vertices, 6 surfaces, 1 object. The 5 x 5
    // grid in vertex mode gives 25 vertices and 16 whole quads.
    fixture::build_scene("all");
    struct Case {
        int mode;
        const char *target;
        int vertices_all, whole_surfaces, part_objects;
    };
    // Group mode covers the whole tree of a selected group.
    const Case cases[] = {
        {kSelectGroup, "outer", 8, 6, 1},
        {kSelectObject, "body", 16, 12, 2},
        {kSelectSurface, "cube", 8, 6, 1},
        {kSelectVertex, "grid", 25, 16, 1},
    };
    // SCOPED_TRACE shows the mode number, so a failure names the case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        selectmode = c.mode;
        clear_selection();
        vorl_select_object(named(c.target));
        listitem *vertices = vorl_selection_get_vertices_all();
        listitem *surfaces = vorl_selection_get_whole_surfaces_all();
        listitem *parts = vorl_selection_get_part_selected_objects();
        EXPECT_EQ(list_count(vertices), c.vertices_all);
        EXPECT_EQ(list_count(surfaces), c.whole_surfaces);
        EXPECT_EQ(list_count(parts), c.part_objects);
        // All three query results are new lists and are freed each round.
        list_free(&vertices);
        list_free(&surfaces);
        list_free(&parts);
    }
}

TEST_F(Selection, PartSelectionsOfAGrid)
{
    // Vertex mode, vertices 6 and 7 of the second row (* below): the six
    // quads of the two lower rows but the last column use them.
    //   10--11--12--13--14
    //    |   |   |   |   |
    //    5---6*--7*--8---9
    //    |   |   |   |   |
    //    0---1---2---3---4
    VorlObject *grid = fixture::add_to_world(fixture::grid("grid"));
    selectmode = kSelectVertex;
    // list_add_item builds a heap list of two vertices, which is freed right after the select
    // call.
    listitem *two = nullptr;
    list_add_item(&two, object_get_vertex_at(grid, 6));
    list_add_item(&two, object_get_vertex_at(grid, 7));
    vorl_selection_select_vertexlist(two);
    list_free(&two);

    // A quad counts as part-selected when it uses at least one selected vertex. Three quads of row
    // 0 and three of row 1 touch 6 or 7, which makes 6.
    listitem *part = vorl_selection_get_part_selected_surfaces();
    EXPECT_EQ(list_count(part), 6) << "the quads around vertices 6 and 7";
    list_free(&part);
    // No quad has all four of its vertices selected, so the whole-surface query gives null.
    listitem *whole = find_selected_whole_surfaces();
    EXPECT_EQ(whole, nullptr);

    // The part-selected top-level objects are the ones owning the touched quads, which is just the
    // grid.
    listitem *tops = vorl_selection_get_part_selected_toplevel_objects();
    ASSERT_EQ(list_count(tops), 1);
    EXPECT_EQ(tops->data, grid);
    list_free(&tops);

    // select_part_selected_surfaces: the vertices of those six quads.
    select_part_selected_surfaces();
    // The six quads cover columns 0 to 3 of vertex rows 0 to 2, which is 3 x 4 = 12 vertices.
    EXPECT_EQ(counts(), "12 0 0");
}

TEST_F(Selection, DirectionOfTheWholeSurfaces)
{
    VorlObject *grid = fixture::add_to_world(fixture::grid("grid"));
    // The start value 9, 9, 9 shows that the call writes the result even when it returns 0.
    point3_t direction = {9, 9, 9};
    selectmode = kSelectSurface;
    // With nothing selected it returns 0 and leaves the direction zeroed.
    EXPECT_EQ(vorl_selection_get_direction(&direction), 0);
    EXPECT_EQ(direction.x, 0);
    EXPECT_EQ(direction.z, 0);
    vorl_select_object(grid);
    // The flat grid's whole surfaces all face +z, so the returned direction is (0, 0, 1).
    EXPECT_EQ(vorl_selection_get_direction(&direction), 1);
    EXPECT_FLOAT_EQ(direction.z, 1.0f);
}

// Group mode flags outer and lamp. The polygon query goes down through the flagged group to leaf
// and leaves out lamp, which is not a polygon object.
TEST_F(Selection, PolyObjectsBelowAFlaggedGroup)
{
    fixture::build_scene("all");
    selectmode = kSelectGroup;
    vorl_select_object(named("outer"));
    vorl_select_object(named("lamp"));
    listitem *polys = vorl_selection_get_poly_objects();
    ASSERT_EQ(list_count(polys), 1) << "the lamp and the groups are not polygon objects";
    EXPECT_EQ(polys->data, named("leaf"));
    list_free(&polys);
}

// ---------------------------------------------------------------------------
// Snapshots
// ---------------------------------------------------------------------------

TEST_F(Selection, SnapshotRestoreBringsBackItsMode)
{
    // UiSink records calls made to the UI. Clearing it just before the restore means only the
    // restore's own calls are checked.
    UiSink ui;
    VorlObject *grid = fixture::add_to_world(fixture::grid("grid"));
    selectmode = kSelectVertex;
    listitem *three = nullptr;
    for (int position : {12, 3, 20})
        list_add_item(&three, object_get_vertex_at(grid, position));
    vorl_selection_select_vertexlist(three);
    const std::string before = scene_digest();
    // Taken while vertex mode is still active. It is freed with vorl_selection_free once the
    // restore has been checked.
    VorlSelection *snapshot = vorl_selection_get_snapshot();

    // Switching to object mode and selecting the grid changes both the mode and the flags, so the
    // restore has to bring back both.
    selectmode = kSelectObject;
    clear_selection();
    vorl_select_object(grid);
    ui.clear();
    vorl_selection_restore_from_snapshot(snapshot);

    EXPECT_EQ(scene_digest(), before);
    // Restoring the snapshot sets vertex mode again and reports it to the UI once.
    EXPECT_EQ(ui.calls("set_select_mode_ui"), std::vector<std::string>{"vertex"});
    listitem *ordered = vorl_selection_get_vertices_ordered();
    EXPECT_EQ(list_get_item(ordered, 0), three->data) << "order numbers follow the snapshot";
    EXPECT_EQ(list_get_item(ordered, 2), three->next->next->data);
    list_free(&ordered);
    list_free(&three);
    vorl_selection_free(snapshot);

    testing::internal::CaptureStdout();
    // The selection held three vertices at this point, yet after a null snapshot the counts read
    // zero, besides the printed message.
    vorl_selection_restore_from_snapshot(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "VorlSelection::restore_from_snapshot: null selection passed\n");
    EXPECT_EQ(counts(), "0 0 0");
}

// ---------------------------------------------------------------------------
// Announcements, callbacks and the current object
// ---------------------------------------------------------------------------

std::vector<std::string> heard;

// The userdata is read as a C string. Registering it again with null userdata is refused, so here
// it is always the data buffer.
void hear_first(const char *reason, void *userdata)
{
    heard.push_back(std::string("first:") + reason + ":" + static_cast<const char *>(userdata));
}

void hear_second(const char *reason, void *)
{
    heard.push_back(std::string("second:") + reason);
}

// Removes itself and the second one while the walk is going on.
void hear_and_leave(const char *reason, void *)
{
    heard.push_back(std::string("leaving:") + reason);
    // Removes its own entry from inside its own call.
    vorl_remove_selection_changed_callback(hear_and_leave);
    vorl_remove_selection_changed_callback(hear_second);
}

TEST_F(Selection, CallbacksInOrderDuplicatesRefusedRemovalDuringTheWalk)
{
    heard.clear();
    // The buffer lives until the test ends. hear_first is removed before then, so the stored
    // pointer is never read after that.
    char data[] = "data";
    vorl_add_selection_changed_callback(hear_first, data);
    testing::internal::CaptureStdout();
    // A second add of the same function is refused with a printed message, whatever the userdata.
    // The original data entry stays.
    vorl_add_selection_changed_callback(hear_first, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error - attempt to add same callback function in "
              "vorl_add_selection_changed_callback - ignoring\n");
    vorl_add_selection_changed_callback(hear_and_leave, nullptr);
    vorl_add_selection_changed_callback(hear_second, nullptr);

    selection_changed("one");
    selection_changed("two");
    // In "one" the callbacks run in the order they were added, and hear_second is gone before the
    // walk reaches it. In "two" only hear_first is left.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:one:data", "leaving:one", "first:two:data"}));
    // Returns 0 because hear_second was already removed during the walk. The next call returns 1
    // for a callback still present.
    EXPECT_EQ(vorl_remove_selection_changed_callback(hear_second), 0);
    EXPECT_EQ(vorl_remove_selection_changed_callback(hear_first), 1);
    // With the last callback removed, both the function list and the userdata list are null, which
    // shows the two are kept in step.
    EXPECT_EQ(selection_changed_callback_list, nullptr);
    EXPECT_EQ(selection_changed_userdata_list, nullptr);
}

// Tracks the current object through a delete, a manual set and an announcement.
TEST_F(Selection, CurrentObjectSurvivesCountsThatDisagreeAndDiesWithItsObject)
{
    fixture::build_scene("two_cubes");
    selectmode = kSelectObject;
    vorl_select_object(named("cube2"));
    EXPECT_EQ(get_current_object(), named("cube2"));

    // Deleting the selected object leaves the count at 1 with no flag set.
    object_delete(named("cube2"));
    // The deleted object is no longer current, though the comment above says the count still reads
    // 1.
    EXPECT_EQ(get_current_object(), nullptr);
    set_current_object(named("cube1"));
    EXPECT_EQ(currentselection->num_objects, 1);
    // The announcement does not override a current object set by hand, even with a count that
    // disagrees with the flags.
    selection_changed("after delete");
    EXPECT_EQ(get_current_object(), named("cube1"));

    clear_selection();
    // Clearing the selection drops the current object too.
    EXPECT_EQ(get_current_object(), nullptr);
}

// ---------------------------------------------------------------------------
// selection_alter: a pick from a view
// ---------------------------------------------------------------------------

struct PickCase {
    // Shown by SCOPED_TRACE for each row.
    const char *label;
    int mode;
    // Both false means the pick replaces the selection. add adds to it and remove takes from it.
    bool add, remove;
    const char *first_pick; // replaced selection before the pick, NULL for none
    const char *hit;        // its object, or surfaces / vertices of it
    // Passed to hits_of as its item limit.
    int hit_items;          // how many of them (0: all)
    // The status message the pick should produce. A replacing pick also produces "nothing
    // selected" before it.
    const char *message;
    // The expected return of selection_alter, which also equals how many undo records it adds.
    int result;
    std::string counts;
};

// The "added again" rows expect result 0 and a count of 0 in the message, because the first pick
// already holds those items. "vertex: removed" takes 3 of the cube's 8 vertices and leaves 5.
const PickCase kPickCases[] = {
    {"group: a nested object names its top-level group", kSelectGroup, false, false, nullptr,
     "leaf", 0, "Object leaf selected", 1, "0 0 1"},
    {"group: added again, nothing new", kSelectGroup, true, false, "leaf", "inner", 0,
     "objects/groups selected: 0", 0, "0 0 1"},
    {"group: removed", kSelectGroup, false, true, "leaf", "middle", 0,
     "objects/groups unselected: 1", 1, "0 0 0"},
    {"object: a polygon object with children is selected itself", kSelectObject, false, false,
     nullptr, "body", 0, "Object 'body' selected (Vertices 8, Surfaces 6)", 1, "0 0 1"},
    {"object: a group stands for its leaves", kSelectObject, false, false, nullptr, "outer", 0,
     "Object 'outer' selected (Vertices 0, Surfaces 0)", 1, "0 0 1"},
    {"object: removed", kSelectObject, false, true, "cube", "cube", 0, "objects unselected: 1", 1,
     "0 0 0"},
    {"surface: one", kSelectSurface, false, false, nullptr, "cube", 1,
     "surface material index is 1, shading is smooth, 2S", 1, "0 1 0"},
    {"surface: several", kSelectSurface, false, false, nullptr, "cube", 0,
     "surfaces selected: 6", 1, "0 6 0"},
    {"surface: added again, no change", kSelectSurface, true, false, "cube", "cube", 1,
     "surfaces selected: 0", 0, "0 6 0"},
    {"vertex: several", kSelectVertex, false, false, nullptr, "cube", 0, "vertices selected: 8",
     1, "8 0 0"},
    {"vertex: removed", kSelectVertex, false, true, "cube", "cube", 3, "vertices unselected: 3", 1,
     "5 0 0"},
};

// The hit list depends on the current selectmode, so the mode must be set before calling. In
// surface or vertex mode it takes that list's first items, and in the other modes it takes the
// object itself.
listitem *hits_of(VorlObject *object, int items)
{
    listitem *source = selectmode == kSelectSurface  ? object->surfacelist
                       : selectmode == kSelectVertex ? object->vertexlist
                                                     : nullptr;
    listitem *hits = nullptr;
    if (!source) {
        list_add_item(&hits, object);
        return hits;
    }
    int taken = 0;
    // taken rises after each item, so with items 3 the loop stops after three links. With items 0
    // the limit never applies and every link is taken.
    for (listitem *link = source; link && (items == 0 || taken < items); link = link->next, taken++)
        list_add_item(&hits, link->data);
    return hits;
}

TEST_F(Selection, PickTable)
{
    // The scene is rebuilt for every row, so no flags, hidden state or undo history carry over.
    for (const PickCase &c : kPickCases) {
        SCOPED_TRACE(c.label);
        fixture::reset_scene();
        fixture::build_scene("all");
        selectmode = c.mode;
        UiSink ui;
        if (c.first_pick) {
            listitem *first = hits_of(named(c.first_pick), 0);
            // The first pick replaces whatever was selected. Its messages and undo record come
            // before the counts taken next.
            selection_alter(first, 0, 0);
            list_free(&first);
        }
        // The undo count is taken after the first pick, so only the pick under test is measured.
        const int records = undo_count;
        // Drops the first pick's messages.
        ui.clear();
        listitem *hits = hits_of(named(c.hit), c.hit_items);
        EXPECT_EQ(selection_alter(hits, c.add, c.remove), c.result);
        list_free(&hits);
        // A pick that replaces the selection clears it first.
        std::vector<std::string> expected = {c.message};
        // Only replacing picks clear first, and that clear produces its own message ahead of the
        // pick's.
        if (!c.add && !c.remove)
            expected.insert(expected.begin(), "nothing selected");
        EXPECT_EQ(ui.messages(), expected);
        EXPECT_EQ(counts(), c.counts);
        EXPECT_EQ(undo_count, records + c.result) << "a pick that changes nothing is no step";
    }
}

// Outside text reaches the status line as one word, never as script.
TEST_F(Selection, PickMessageShowsAHostileNameLiterally)
{
    // The object name holds square brackets and a double quote, characters a script interpreter
    // treats as command syntax.
    VorlObject *cube = fixture::add_to_world(fixture::cube("[set ::pwned 1]\"x"));
    selectmode = kSelectObject;
    UiSink ui;
    listitem *hits = hits_of(cube, 0);
    selection_alter(hits, 0, 0);
    list_free(&hits);
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{
                  "nothing selected",
                  "Object '[set ::pwned 1]\"x' selected (Vertices 8, Surfaces 6)"}));
    // The message arrived as literal text, and evaluating it created no ::pwned variable.
    EXPECT_EQ(ui.eval("info exists ::pwned"), "0");
}

// Written by note_box during the announcement and read after the pick.
point3_t box_seen_max;
int box_seen_valid;

// Records the box only for the "selection_alter" reason, so announcements with other reasons leave
// the recorded values alone.
void note_box(const char *reason, void *)
{
    if (std::string(reason) == "selection_alter") {
        box_seen_max = currentselection->max;
        box_seen_valid = currentselection->valid;
    }
}

// Checks that the box has been recomputed before the pick announces the change.
TEST_F(Selection, PickAnnouncesWithTheNewBox)
{
    fixture::build_scene("two_cubes");
    selectmode = kSelectObject;
    vorl_select_object(named("cube1"));
    vorl_add_selection_changed_callback(note_box, nullptr);
    // Reset, so a callback that never runs leaves 0 and fails the check.
    box_seen_valid = 0;
    listitem *hits = hits_of(named("cube2"), 0);
    selection_alter(hits, 0, 0);
    list_free(&hits);
    vorl_remove_selection_changed_callback(note_box);
    EXPECT_EQ(box_seen_valid, 1);
    // A box still built from the earlier cube1 selection would end at x 1.
    EXPECT_FLOAT_EQ(box_seen_max.x, 4.0f) << "cube2 ends at x 4; cube1 at x 1";
}

// Announcements with the box each one sees.
std::vector<std::string> announced;

// Gives valid and then the max and min corners with %g. snprintf cuts off at the buffer size
// rather than writing past it.
std::string box_text()
{
    const VorlSelection *box = currentselection;
    char text[160];
    snprintf(text, sizeof text, "%d %g %g %g %g %g %g", box->valid, box->max.x, box->max.y,
             box->max.z, box->min.x, box->min.y, box->min.z);
    return text;
}

// Records the box as each callback sees it. Comparing two runs therefore also compares the box at
// every announcement.
void note_announcement(const char *reason, void *)
{
    announced.push_back(std::string(reason) + " " + box_text());
}

// Three selectable cubes "twin" (one in a group), a hidden one, an empty
// group "twin" last and another name, selected and deselected by name, or
// one match after the other.
std::string by_name_trip(int mode, bool listening, bool one_by_one)
{
    // Builds a fresh scene with five objects named "twin": one top-level, one inside group g, a
    // hidden one, a half-size one and an empty group. The other cube inside g is named "other".
    fixture::reset_scene();
    fixture::add_to_world(fixture::cube("twin"));
    VorlObject *group = fixture::add_to_world(fixture::group("g"));
    fixture::add(group, fixture::cube("twin", {3, 0, 0}));
    fixture::add(group, fixture::cube("other", {6, 0, 0}));
    fixture::hide(fixture::add_to_world(fixture::cube("twin", {0, 5, 0})));
    fixture::add_to_world(fixture::cube("twin", {-4, 1, 2}, 0.5f));
    fixture::add_to_world(fixture::group("twin"));
    selectmode = mode;
    announced.clear();
    if (listening)
        vorl_add_selection_changed_callback(note_announcement, nullptr);
    std::string trip;
    // The first pass selects and the second deselects. A digest, the box, the counts and the
    // current object are recorded after each pass.
    for (bool select : {true, false}) {
        if (!one_by_one) {
            (select ? select_by_name : unselect_by_name)("twin");
        } else {
            for (VorlObject *object : object_tree_preorder(world)) {
                // The world test comes first, so strcmp never reads the world's name. Hidden and
                // locked matches are skipped as the by-name path is expected to skip them.
                if (object == world || strcmp(object->name, "twin") || !object->visible ||
                    object->locked)
                    continue;
                if (!select)
                    vorl_unselect_object(object);
                else if (!object->selected)
                    vorl_select_object(object);
            }
        }
        VorlObject *current = get_current_object();
        trip += scene_digest() + box_text() + " " + counts() + " current " +
                (current ? current->name : "none") + "\n";
        for (const std::string &name : selected_names())
            trip += name + " ";
    }
    if (listening)
        vorl_remove_selection_changed_callback(note_announcement);
    // The announcements go at the end, so their count and order are compared too.
    for (const std::string &line : announced)
        trip += line + "\n";
    return trip;
}

// In every mode, with and without a listener, the by-name calls must leave the same scene, box,
// counts, current object and announcements as selecting the matches one at a time.
TEST_F(Selection, ByNameEndsAsSelectingEachMatchInTurn)
{
    for (int mode : {kSelectGroup, kSelectObject, kSelectSurface, kSelectVertex})
        for (bool listening : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (listening ? " listening" : ""));
            const std::string expected = by_name_trip(mode, listening, true);
            EXPECT_EQ(by_name_trip(mode, listening, false), expected);
        }
}

// The pick adds the cube's first two surfaces to the grid's surfaces. The digests before and after
// must differ, or the undo and redo checks would prove nothing.
TEST_F(Selection, UndoOfAPickRestoresTheSelectionBefore)
{
    fixture::build_scene("all");
    selectmode = kSelectSurface;
    vorl_select_object(named("grid"));
    const std::string before = scene_digest();
    listitem *hits = hits_of(named("cube"), 2);
    selection_alter(hits, 1, 0);
    list_free(&hits);
    const std::string after = scene_digest();
    ASSERT_NE(before, after);
    UNDO();
    EXPECT_EQ(scene_digest(), before);
    REDO();
    EXPECT_EQ(scene_digest(), after);
}

// Whether the ordered query gives exactly the items of expected, in order.
bool ordered_vertices_are(listitem *expected)
{
    listitem *ordered = vorl_selection_get_vertices_ordered();
    listitem *a = ordered, *b = expected;
    for (; a && b && a->data == b->data; a = a->next, b = b->next) {
    }
    const bool same = !a && !b;
    list_free(&ordered);
    return same;
}

// More vertices than 16-bit order numbers can count keep their order
// through the ordered query, an undo and a redo, and a cleared selection's
// undo.
TEST_F(Selection, OrderOfALargeSelectionSurvivesUndoAndRedo)
{
    // The count is above 65535, so order numbers that wrap at 16 bits would scramble the order.
    const int count = 70000;
    VorlObject *cloud = fixture::add_to_world(vorl_new_object());
    listitem *tail = nullptr;
    for (int i = 0; i < count; i++)
        tail = vorl_object_add_vertex_fast(cloud, new_vertex_set((float)i, 0, 0), tail);
    selectmode = kSelectVertex;
    // Back to front, so the order is no tree order.
    listitem *order = list_clone_reverse(cloud->vertexlist);
    selection_alter(order, 1, 0);
    ASSERT_EQ(currentselection->num_vertices, count);
    EXPECT_TRUE(ordered_vertices_are(order));
    UNDO();
    // Undoing the single pick leaves nothing selected.
    EXPECT_EQ(currentselection->num_vertices, 0);
    REDO();
    EXPECT_TRUE(ordered_vertices_are(order)) << "after redo";
    command_clear_selection();
    // Undoing the clear must bring back the order numbers as well as the flags.
    UNDO();
    EXPECT_TRUE(ordered_vertices_are(order)) << "after undoing the clear";
    list_free(&order);
}

// ---------------------------------------------------------------------------
// The box and resize handles
// ---------------------------------------------------------------------------

TEST_F(Selection, BoundingBoxFromEachKindOfSelection)
{
    // Each case clears the selection and selects one target in one mode, then checks the valid
    // flag and both corners.
    fixture::build_scene("all");
    struct Case {
        int mode;
        const char *target;
        point3_t max, min;
    };
    // The lamp gives a box of zero size at its own position, with max and min both at 1, 2, 3.
    const Case cases[] = {
        {kSelectGroup, "leaf", {1, 1, 1}, {0, 0, 0}},
        {kSelectObject, "body", {3, 1, 1}, {0, -2, 0}},
        {kSelectVertex, "link29", {30, 1, 0}, {29, 0, 0}},
        {kSelectSurface, "grid", {4, 4, 0}, {0, 0, 0}},
        {kSelectObject, "lamp", {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        selectmode = c.mode;
        clear_selection();
        vorl_select_object(named(c.target));
        EXPECT_EQ(currentselection->valid, 1);
        EXPECT_FLOAT_EQ(currentselection->max.x, c.max.x);
        EXPECT_FLOAT_EQ(currentselection->max.y, c.max.y);
        EXPECT_FLOAT_EQ(currentselection->max.z, c.max.z);
        EXPECT_FLOAT_EQ(currentselection->min.x, c.min.x);
        EXPECT_FLOAT_EQ(currentselection->min.y, c.min.y);
        EXPECT_FLOAT_EQ(currentselection->min.z, c.min.z);
    }
    // Nothing selected: invalid, the corners stay.
    clear_selection();
    // With nothing selected the box becomes invalid but keeps the corners from the lamp case,
    // which is why max.z still reads 3.
    find_bounding_box();
    EXPECT_EQ(currentselection->valid, 0);
    EXPECT_FLOAT_EQ(currentselection->max.z, 3.0f);
}

TEST_F(Selection, ResizeHandlesAreValidTable)
{
    struct Case {
        point3_t max, min;
        // One expected answer for each projection from 0 to 6.
        int answers[7];
    };
    // A line along x, a flat square in XY, a point, a NaN extent in z.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A line along x gives 0 for projections 1 and 4. The flat square gives 1 everywhere, and the
    // point gives 0 everywhere.
    const Case cases[] = {
        {{2, 0, 0}, {0, 0, 0}, {1, 0, 1, 1, 0, 1, 1}},
        {{1, 1, 0}, {0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
        {{1, 1, 1}, {1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
        {{0, 0, nan}, {0, 0, 0}, {0, 1, 1, 0, 1, 1, 1}},
    };
    // Only max and min are set for each case. The query reads just these two corners.
    VorlSelection box;
    for (const Case &c : cases) {
        box.max = c.max;
        box.min = c.min;
        for (int projection = 0; projection < 7; projection++) {
            SCOPED_TRACE(projection);
            EXPECT_EQ(box.resize_handles_are_valid(projection), c.answers[projection]);
        }
    }
    testing::internal::CaptureStdout();
    // An unknown projection prints a message and still answers 1.
    EXPECT_EQ(box.resize_handles_are_valid(-1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "unknown proj -1 in VorlSelection::resize_handles_are_valid\n");
}

// ---------------------------------------------------------------------------
// Functions of the model that read the selection
// ---------------------------------------------------------------------------

TEST_F(Selection, SelectedEdgesOfTwoAdjacentQuads)
{
    // A 2 x 1 grid; both quads selected as surfaces, or all six vertices.
    VorlObject *pair = fixture::add_to_world(fixture::grid("pair", 2, 1));
    // Two quads give 7 edges: 2 along the top, 2 along the bottom and 3 across. Only the middle
    // one is shared, by both quads.
    for (int mode : {kSelectSurface, kSelectVertex}) {
        SCOPED_TRACE(mode);
        selectmode = mode;
        clear_selection();
        vorl_select_object(pair);
        listitem *all = vorl_selection_get_edges(1);
        listitem *outer = vorl_selection_get_edges_external();
        listitem *inner = vorl_selection_get_edges_internal();
        EXPECT_EQ(list_count(all), 7);
        EXPECT_EQ(list_count(outer), 6) << "the shared edge is not outer";
        ASSERT_EQ(list_count(inner), 1);
        VorlEdge_t *shared = static_cast<VorlEdge_t *>(inner->data);
        EXPECT_EQ(shared->num_surfaces, 2);
        // Edge lists are freed with vorl_edgelist_free and not list_free.
        vorl_edgelist_free(&all);
        vorl_edgelist_free(&outer);
        vorl_edgelist_free(&inner);
    }

    // One quad in surface mode: with whole only its four edges; without,
    // the edges between its vertices, the neighbour's shared edge included.
    selectmode = kSelectSurface;
    clear_selection();
    // In surface mode hits_of gives the grid's first surface.
    listitem *first = hits_of(pair, 1);
    vorl_selection_select_surfacelist(first);
    list_free(&first);
    listitem *whole = vorl_selection_get_edges(1);
    listitem *part = vorl_selection_get_edges(0);
    EXPECT_EQ(list_count(whole), 4);
    // Without the whole requirement the count is still 4, because the edge shared with the
    // neighbour is one of this quad's own four.
    EXPECT_EQ(list_count(part), 4);
    vorl_edgelist_free(&whole);
    vorl_edgelist_free(&part);

    listitem *edges = vorl_object_get_edges(pair);
    listitem *found = vorl_edgelist_find_selected_edges(edges);
    EXPECT_EQ(list_count(found), 4) << "edges bordering the selected quad";
    // found shares its edges with edges, so only its links are freed here. The edges themselves go
    // with vorl_edgelist_free below.
    list_free(&found);
    selectmode = kSelectObject;
    found = vorl_edgelist_find_selected_edges(edges);
    // Outside surface and vertex mode, no edge counts as selected.
    EXPECT_EQ(found, nullptr);
    vorl_edgelist_free(&edges);
}

TEST_F(Selection, HideDeleteAndRefreshTheSelectedSurfaces)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
    selectmode = kSelectVertex;
    // Selecting a surface in vertex mode selects its four vertices, so the hide below works from
    // vertices.
    listitem bottom = {cube->surfacelist->data, nullptr};
    vorl_selection_select_surfacelist(&bottom);

    surfaces_hide_selected();
    int hidden = 0;
    for (listitem *link = cube->surfacelist; link; link = link->next)
        hidden += static_cast<Surface *>(link->data)->hidden;
    // A quad is hidden only when all four of its vertices are selected, and just the bottom quad
    // meets that.
    EXPECT_EQ(hidden, 1) << "the one quad whose four vertices are selected";
    surfaces_unhide_all();
    hidden = 0;
    for (listitem *link = cube->surfacelist; link; link = link->next)
        hidden += static_cast<Surface *>(link->data)->hidden;
    EXPECT_EQ(hidden, 0);

    // Moving a selected vertex and refreshing recalculates the normals of
    // the surfaces at it: the bottom quad tilts.
    Vertex *corner = object_get_vertex_at(cube, 0);
    point3_t lowered = {0, 0, -1};
    vertex_set_point(corner, &lowered);
    Surface *bottom_quad = object_get_surface_at(cube, 0);
    // With recalc_normals off, the refresh leaves the bottom quad's normal pointing straight down
    // (z -1).
    prefs.recalc_normals = 0;
    selected_calc_normals();
    EXPECT_EQ(bottom_quad->normal.z, -1.0f) << "recalc_normals off: nothing";
    prefs.recalc_normals = 1;
    selected_calc_normals();
    // With it on, the lowered corner tilts the quad, so the normal's z rises above -1.
    EXPECT_GT(bottom_quad->normal.z, -1.0f);

    cube->subdivisions_dirty = 0;
    vorl_selected_dirty_subdivisions();
    // The flag is cleared first, so reading 1 shows that the call set it on the cube that owns the
    // selection.
    EXPECT_EQ(cube->subdivisions_dirty, 1u);

    // The bottom quad and the vertices only it used go: none, as every
    // vertex of a cube is shared.
    selected_surfaces_delete_with_vertices();
    // One quad goes and all 8 vertices stay, because each is shared with other quads.
    EXPECT_EQ(cube->numsurface, 5);
    EXPECT_EQ(cube->numvert, 8);
    testing::internal::CaptureStdout();
    // Output is captured and thrown away, so only the return value of the check over the whole
    // world is compared.
    EXPECT_EQ(object_validate(world, 0), 0);
    testing::internal::GetCapturedStdout();
}

} // namespace
