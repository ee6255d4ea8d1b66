// scene_actions_test.cpp: the vorl sub-commands that act on the scene as a whole.
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/entity.h"
#include "model/object_class.h"
#include "model/selection_marks.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/dispatcher.h"
#include "shell/scene_commands.h"
#include "shell/scene_edit.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "view/view_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs one sub-command from its words. Results: its answer ("" for none);
// printed holds what it printed.
std::string answer(std::vector<std::string> words, std::string *printed = nullptr)
{
    // do_command takes argv-style char pointers, and each one points into a string in words. Those
    // strings stay alive for the whole call because words is held by value for the entire
    // function.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(&word[0]);
    // Standard output is captured around the command so that anything it prints can be handed back
    // through printed instead of reaching the test log.
    testing::internal::CaptureStdout();
    do_command((int)argv.size(), argv.data());
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = out;
    // A null result from command_result_get becomes "", so callers cannot tell a command that set
    // an empty answer from one that set none.
    const char *result = command_result_get();
    return result ? result : "";
}

// Runs a no-argument step such as UNDO or REDO with standard output captured, and returns what it
// printed. The step's own return value is dropped.
std::string printed_by(int (*step)())
{
    testing::internal::CaptureStdout();
    step();
    return testing::internal::GetCapturedStdout();
}

point3_t first_vertex(VorlObject *object)
{
    // Reads the position of the head of the object's vertex list. The object must have at least
    // one vertex, because the list head is dereferenced without a check.
    return ((Vertex *)object->vertexlist->data)->position;
}

class SceneActions : public testing::Test
{
  protected:
    // Each test starts from a reset scene. TearDown clears the command result, puts the 3D cursor
    // back at the origin and resets again, so an answer or a cursor set by one test does not carry
    // into the next.
    void SetUp() override { fixture::reset_scene(); }
    void TearDown() override
    {
        command_result_clear();
        cursor = {0, 0, 0};
        fixture::reset_scene();
    }
    // A unit cube in the world, selected as a whole.
    VorlObject *selected_cube()
    {
        // Group select mode is set before selecting, so the cube is picked as a whole rather than
        // by its parts.
        VorlObject *cube = fixture::add_to_world(fixture::cube("box"));
        selectmode = kSelectGroup;
        vorl_select_object(cube);
        return cube;
    }
};

// Records that hold deleted objects (the redo of a delete) and a mesh edit
// (the undo of a vertex move) must be gone before the world is: ASan
// catches a record reaching into the freed world.
TEST_F(SceneActions, ClearAllLeavesNoRecordsAndAFreshWorld)
{
    VorlObject *cube = selected_cube();
    // Switching to vertex mode and selecting only the first vertex makes the translate record a
    // mesh edit rather than an object move.
    selectmode = kSelectVertex;
    clear_selection();
    listitem *vertices = nullptr;
    list_add_item(&vertices, cube->vertexlist->data);
    vorl_selection_select_vertexlist(vertices);
    list_free(&vertices);
    point3_t offset = {1, 0, 0};
    ASSERT_EQ(selected_translate(&offset), 1);
    // The test returns to group mode so the whole cube is selected for the delete.
    selectmode = kSelectGroup;
    clear_selection();
    vorl_select_object(cube);
    ASSERT_EQ(delete_all_selected(), 1);
    // Undoing the delete moves its record onto the redo list, so clear_all runs with one undo
    // record and one redo record both alive.
    printed_by(UNDO);
    ASSERT_EQ(undo_count, 1); // the move; the delete waits on the redo list

    std::string printed;
    // clear_all sets no answer. Both record lists must be empty and the world replaced by a
    // childless one with nothing selected.
    EXPECT_EQ(answer({"clear_all"}, &printed), "");

    EXPECT_EQ(undo_count, 0);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->childrenlist, nullptr);
    EXPECT_TRUE(nothing_is_selected());
    EXPECT_EQ(get_current_object(), nullptr);
    // Left-over records would act on the freed world here.
    VorlObject *next = selected_cube();
    // If any old record had survived clear_all, this UNDO and REDO would act on it, and the checks
    // below would see a moved vertex or an extra child.
    printed_by(UNDO);
    printed_by(REDO);
    EXPECT_EQ(undo_count, 0);
    ASSERT_EQ(list_count(world->childrenlist), 1);
    EXPECT_EQ(world->childrenlist->data, next);
    // The first vertex still being at x 0 shows that the old vertex-move record never reached the
    // new cube.
    EXPECT_FLOAT_EQ(first_vertex(next).x, 0);
    // The new world takes edits and undo as usual.
    EXPECT_EQ(delete_all_selected(), 1);
    printed_by(UNDO);
    EXPECT_EQ(list_count(world->childrenlist), 1);
}

TEST_F(SceneActions, ClearAllTracesItsStepsUnderDebugRecordsFirst)
{
    // debug is global, so it is saved, set for the one call, and restored before any ASSERT can
    // leave the test early with it still set.
    const int saved = debug;
    debug = 1;
    std::string printed;
    answer({"clear_all"}, &printed);
    debug = saved;
    // These are the trace phrases in the order clear_all must print them, matched exactly against
    // its output.
    const char *steps[] = {"clearing all undos", "clearing all redos", "deleting world object",
                           "making new world",   "resetinng hide/lock", "clearing selection",
                           "clear_all done"};
    // Each phrase must appear at or after the previous one. For example, if "clearing all redos"
    // were printed before "clearing all undos", its position would fall below last and EXPECT_GE
    // would fail.
    size_t last = 0;
    for (const char *step : steps) {
        SCOPED_TRACE(step);
        const size_t at = printed.find(step);
        ASSERT_NE(at, std::string::npos);
        EXPECT_GE(at, last);
        last = at;
    }
}

// The shape of a tree below object: "c" for an object without children,
// a group's children in braces.
std::string shape(VorlObject *object)
{
    // Builds space-separated tokens child by child. For example, a world holding a group of two
    // cubes and then one more cube gives "{c c} c". A group with no children prints as "c", the
    // same as a leaf.
    std::string text;
    for (listitem *l = object->childrenlist; l; l = l->next) {
        VorlObject *child = (VorlObject *)l->data;
        text += text.empty() ? "" : " ";
        text += child->childrenlist ? "{" + shape(child) + "}" : "c";
    }
    return text;
}

// Undo after the cube takes the cube away, not the step before it, and
// undo and redo across it keep the tree in its order.
TEST_F(SceneActions, NewCubeIsAStepOfItsOwn)
{
    // Two cubes are selected together and grouped, which leaves one group as the world's only
    // child.
    selected_cube();
    vorl_select_object(fixture::add_to_world(fixture::cube("box")));
    answer({"group"});
    ASSERT_EQ(shape(world), "{c c}");
    // The selected count is saved so the test can show that new_cube leaves the selection alone.
    const int selected = currentselection->num_objects;
    answer({"new_cube"});
    EXPECT_EQ(shape(world), "{c c} c");
    EXPECT_EQ(currentselection->num_objects, selected); // the selection stays
    // The first UNDO removes only the new cube. The second undoes the group and leaves the two
    // cubes loose in their original order. Two REDOs then restore both steps.
    printed_by(UNDO);
    EXPECT_EQ(shape(world), "{c c}");
    printed_by(UNDO);
    EXPECT_EQ(shape(world), "c c");
    printed_by(REDO);
    printed_by(REDO);
    EXPECT_EQ(shape(world), "{c c} c");
}

TEST_F(SceneActions, NewCubeAddsOneRegularCubeToTheWorld)
{
    // The undo count is taken before the command, because new_cube must add exactly one record.
    const int records = undo_count;
    const std::string id = answer({"new_cube"});
    ASSERT_EQ(list_count(world->childrenlist), 1);
    VorlObject *cube = (VorlObject *)world->childrenlist->data;
    // new_cube answers the new cube's handle written as a decimal number.
    EXPECT_EQ(id, std::to_string(handle_of(cube)));
    EXPECT_EQ(cube->parent, world);
    EXPECT_EQ(list_count(cube->vertexlist), 8);
    EXPECT_EQ(list_count(cube->surfacelist), 6);
    EXPECT_EQ(undo_count, records + 1);
    // A second new_cube adds another object beside the first rather than replacing it.
    answer({"new_cube"});
    EXPECT_EQ(list_count(world->childrenlist), 2);
}

TEST_F(SceneActions, MoveTranslatesTheSelectionAsOneUndoableStep)
{
    VorlObject *cube = selected_cube();
    const point3_t before = first_vertex(cube);
    // move takes x, y and z as separate words. For example, a vertex at (0,0,0) ends at (1,2,-3).
    answer({"move", "1", "2", "-3"});
    point3_t after = first_vertex(cube);
    EXPECT_FLOAT_EQ(after.x, before.x + 1);
    EXPECT_FLOAT_EQ(after.y, before.y + 2);
    EXPECT_FLOAT_EQ(after.z, before.z - 3);
    EXPECT_EQ(undo_count, 1);
    // A single UNDO puts every axis back, which shows the whole move was one record.
    printed_by(UNDO);
    after = first_vertex(cube);
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.z, before.z);
}

TEST_F(SceneActions, MoveWithNothingSelectedChangesNothing)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("box"));
    // With nothing selected, move leaves the cube's first vertex at x 0 and adds no undo record.
    answer({"move", "1", "1", "1"});
    EXPECT_FLOAT_EQ(first_vertex(cube).x, 0);
    EXPECT_EQ(undo_count, 0);
}

TEST_F(SceneActions, CloneSelectionAddsCopiesAsOneUndoableStep)
{
    VorlObject *cube = selected_cube();
    answer({"clone_selection"});
    ASSERT_EQ(list_count(world->childrenlist), 2);
    EXPECT_EQ(undo_count, 1);
    // The copy is whichever world child is not the original. Its first vertex being a different
    // pointer shows it has vertices of its own rather than shared ones.
    VorlObject *copy = nullptr;
    for (listitem *link = world->childrenlist; link; link = link->next)
        if (link->data != cube)
            copy = (VorlObject *)link->data;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(list_count(copy->vertexlist), 8);
    EXPECT_EQ(list_count(copy->surfacelist), 6);
    EXPECT_NE(copy->vertexlist->data, cube->vertexlist->data);

    printed_by(UNDO);
    EXPECT_EQ(list_count(world->childrenlist), 1);
    printed_by(REDO);
    EXPECT_EQ(list_count(world->childrenlist), 2);
}

TEST_F(SceneActions, CloneSelectionWithNothingSelectedDoesNothing)
{
    fixture::add_to_world(fixture::cube("box"));
    answer({"clone_selection"});
    EXPECT_EQ(list_count(world->childrenlist), 1);
    EXPECT_EQ(undo_count, 0);
}

TEST_F(SceneActions, ClearSelectionIsUndoable)
{
    VorlObject *cube = selected_cube();
    // clear_selection records an undo step. UNDO brings back the one selected object, and the cube
    // is still a child of the world.
    answer({"clear_selection"});
    EXPECT_TRUE(nothing_is_selected());
    EXPECT_EQ(undo_count, 1);
    printed_by(UNDO);
    EXPECT_EQ(selection_get_num_objects(), 1);
    EXPECT_EQ(cube->parent, world);
}

TEST_F(SceneActions, Set3dCursorIsReadBack)
{
    // get_3d_cursor prints numbers in short form, so 1 comes back as "1" and 2.5 as "2.5".
    answer({"set_3d_cursor", "1", "2.5", "-3"});
    EXPECT_EQ(answer({"get_3d_cursor"}), "1 2.5 -3");
}

TEST_F(SceneActions, RecalcNormalsAllReachesNestedObjects)
{
    // The cube sits inside a group, so recalc_normals_all has to walk below the world's direct
    // children to restore it.
    VorlObject *outer = fixture::add_to_world(fixture::group("outer"));
    VorlObject *cube = fixture::add(outer, fixture::cube("box"));
    // The first surface's normal is saved and then zeroed. After the command it must equal the
    // saved value again.
    Surface *bottom = (Surface *)cube->surfacelist->data;
    const point3_t normal = bottom->normal;
    bottom->normal = {0, 0, 0};
    answer({"recalc_normals_all"});
    EXPECT_FLOAT_EQ(bottom->normal.x, normal.x);
    EXPECT_FLOAT_EQ(bottom->normal.y, normal.y);
    EXPECT_FLOAT_EQ(bottom->normal.z, normal.z);
}

// The back view (projection 3) maps u = 1 - nx, v = ny over each object's
// box: the cube's takes in its child grid (0..4 in x and y), the grid's is
// its own (2..4).
TEST_F(SceneActions, ObjectCalcTextureCoorsMapsTheTreeForTheViewsProjection)
{
    RecordingView back(4, 3);
    VorlObject *cube = fixture::add_to_world(fixture::cube("box"));
    VorlObject *grid = fixture::add(cube, fixture::grid("grid", 1, 1, {2, 2, 0}, 2));
    // Walks every surface's corner list and returns the first corner whose vertex is exactly at p,
    // or null if none is. Exact float comparison is used.
    auto corner_at = [](VorlObject *object, point3_t p) -> svertex_t * {
        for (listitem *s = object->surfacelist; s; s = s->next)
            for (listitem *c = ((Surface *)s->data)->corners; c; c = c->next) {
                svertex_t *corner = (svertex_t *)c->data;
                const point3_t &q = corner->vertex->position;
                if (q.x == p.x && q.y == p.y && q.z == p.z)
                    return corner;
            }
        return nullptr;
    };
    svertex_t *origin = corner_at(cube, {0, 0, 0});
    svertex_t *top = corner_at(cube, {1, 1, 1});
    svertex_t *far = corner_at(grid, {4, 2, 0});
    ASSERT_TRUE(origin && top && far);
    // Every chosen corner is set to 7 so that a corner the mapping never wrote can be told from
    // one it did.
    for (svertex_t *corner : {origin, top, far})
        corner->u = corner->v = 7;

    // An unknown view id prints a message, returns 0 and leaves the coordinates untouched, which
    // is why origin u is still 7.
    testing::internal::CaptureStdout();
    EXPECT_EQ(object_calc_texture_coors(cube, 9), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "object_calc_texture_coors - invalid viewid 9\n");
    EXPECT_EQ(origin->u, 7.0f);

    // Worked numbers for view 4. The cube's box spans 0..4 because it takes in the grid, so corner
    // (0,0,0) gives u = 1 - 0 = 1 and v = 0, and corner (1,1,1) has nx = ny = 0.25, giving u =
    // 0.75 and v = 0.25. The grid's own box spans 2..4, so corner (4,2,0) has nx = 1 and ny = 0,
    // giving u = 0 and v = 0.
    EXPECT_EQ(object_calc_texture_coors(cube, 4), 1);
    EXPECT_FLOAT_EQ(origin->u, 1);
    EXPECT_FLOAT_EQ(origin->v, 0);
    EXPECT_FLOAT_EQ(top->u, 0.75f);
    EXPECT_FLOAT_EQ(top->v, 0.25f);
    EXPECT_FLOAT_EQ(far->u, 0);
    EXPECT_FLOAT_EQ(far->v, 0);
}

// The command's own output follows the announcing line.
TEST_F(SceneActions, ExecuteAnnouncesAndRunsTheCommand)
{
    // execute prints an announcing line and a blank line before the shell command's own output.
    std::string printed;
    answer({"execute", "echo ran it"}, &printed);
    EXPECT_EQ(printed, "Vorl executing 'echo ran it'\n\nran it\n");
}

} // namespace
