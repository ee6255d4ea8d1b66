// subdivision_commands_test.cpp: changing the subdivision level of the selection, remaking
// and committing the refined copies, through undo and redo, and their refusals.
#include "modelling/surface_edit_cases.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/subdivision.h"
#include "shell/all_or_nothing.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Levels = std::map<std::string, int>;

// Undo on, a maximum level of 3 and the surface limit (all put back), both
// undo lists emptied at the end.
class SubdivisionCommands : public testing::Test {
protected:
    void SetUp() override
    {
        // 50 levels so each command here leaves a step to undo.
        prefs.undo_levels2 = 50;
        prefs.subdiv_max_level = 3;
        fixture::reset_scene();
    }
    // Clears both undo lists before the prefs go back, so no record outlives the test.
    void TearDown() override
    {
        clear_all_undos();
        clear_all_redos();
        prefs.undo_levels2 = saved_undo_levels_;
        prefs.subdiv_max_level = saved_max_level_;
        prefs.subdivision_max_polys = saved_max_polys_;
    }

    UiSink ui;

private:
    // Member initialisers run when the fixture is constructed, before SetUp changes the prefs, so
    // these hold the values from before the test.
    const int saved_undo_levels_ = prefs.undo_levels2;
    const int saved_max_level_ = prefs.subdiv_max_level;
    // Saved although SetUp leaves it alone: one test lowers it and TearDown puts it back.
    const int saved_max_polys_ = prefs.subdivision_max_polys;
};

VorlObject *named(const char *name)
{
    // A missing name is reported with the name as a non-fatal failure.
    VorlObject *object = fixture::find(name);
    EXPECT_NE(object, nullptr) << name;
    return object;
}

// The levels of the named objects.
Levels levels_of(const Levels &names)
{
    // Reads only the keys of names. Passing c.before and comparing with c.after therefore checks
    // the same objects before and after.
    Levels levels;
    for (const auto &entry : names)
        levels[entry.first] = named(entry.first.c_str())->subdivision_level;
    return levels;
}

void set_level(const char *name, int level)
{
    // Cast to uint8_t, so only 0 to 255 arrive unchanged.
    named(name)->subdivision_level = static_cast<uint8_t>(level);
}

void select_in_group_mode(const std::vector<const char *> &names)
{
    // Group mode is set before the selection is made.
    selectmode = kSelectGroup;
    clear_selection();
    for (const char *name : names)
        vorl_select_object(named(name));
}

void pick_in_object_mode(const std::vector<const char *> &names)
{
    std::vector<VorlObject *> objects;
    for (const char *name : names)
        objects.push_back(named(name));
    edit_case::pick_objects(objects);
}

// before and after share their keys: the objects whose levels are read.
struct LevelCase {
    const char *name;
    std::function<void()> prepare; // builds the scene, sets levels, selects
    int delta;
    Levels before;
    Levels after;
    int changed; // the count the status line reports
    bool capped = false; // whether the five-level cap is said after it
};

// Called inside prepare, after the loop below has reset the maximum to 3, so a case can raise it.
void with_max_level(int level)
{
    prefs.subdiv_max_level = level;
}

// "parent": cube "body" with the child cubes "arm" and "leg"; "groups":
// "outer" > "middle" > "inner" > cube "leaf".
TEST_F(SubdivisionCommands, LevelChangesRoundTripAndRecordWhatChanged)
{
    // Worked case: picking body and arm in object mode raises body, arm and leg by one each. Arm
    // counts once, so 3 changed, not 4.
    const LevelCase cases[] = {
        {"a cube from 0 up by one",
         [] {
             fixture::build_scene("cube");
             select_in_group_mode({"cube"});
         },
         1, {{"cube", 0}}, {{"cube", 1}}, 1},
        {"down by one on level-0 objects: nothing changes",
         [] {
             fixture::build_scene("two_cubes");
             select_in_group_mode({"cube1", "cube2"});
         },
         -1, {{"cube1", 0}, {"cube2", 0}}, {{"cube1", 0}, {"cube2", 0}}, 0},
        {"up by five with a maximum of 3 is refused",
         [] {
             fixture::build_scene("cube");
             select_in_group_mode({"cube"});
         },
         5, {{"cube", 0}}, {{"cube", 0}}, 0},
        {"a selected group: its cube below counts, the groups do not",
         [] {
             fixture::build_scene("groups");
             select_in_group_mode({"outer"});
         },
         2, {{"outer", 0}, {"middle", 0}, {"inner", 0}, {"leaf", 0}},
         {{"outer", 0}, {"middle", 0}, {"inner", 0}, {"leaf", 2}}, 1},
        {"down by 3 from level 1 stops at 0",
         [] {
             fixture::build_scene("cube");
             set_level("cube", 1);
             select_in_group_mode({"cube"});
         },
         -3, {{"cube", 1}}, {{"cube", 0}}, 1},
        {"a level-0 parent is skipped, its children are lowered",
         [] {
             fixture::build_scene("parent");
             set_level("arm", 2);
             set_level("leg", 1);
             select_in_group_mode({"body"});
         },
         -1, {{"body", 0}, {"arm", 2}, {"leg", 1}}, {{"body", 0}, {"arm", 1}, {"leg", 0}}, 2},
        {"a parent and its child both picked: the child changes once",
         [] {
             fixture::build_scene("parent");
             pick_in_object_mode({"body", "arm"});
         },
         1, {{"body", 0}, {"arm", 0}, {"leg", 0}}, {{"body", 1}, {"arm", 1}, {"leg", 1}}, 3},
        // a maximum above 5: the copies have room for five levels
        {"to 6 with a maximum of 8 is refused at the cap, which is said",
         [] {
             with_max_level(8);
             fixture::build_scene("cube");
             select_in_group_mode({"cube"});
         },
         6, {{"cube", 0}}, {{"cube", 0}}, 0, true},
        {"past 5 and within it, with a maximum of 8: one changes, the cap is said",
         [] {
             with_max_level(8);
             fixture::build_scene("two_cubes");
             set_level("cube1", 5);
             select_in_group_mode({"cube1", "cube2"});
         },
         1, {{"cube1", 5}, {"cube2", 0}}, {{"cube1", 5}, {"cube2", 1}}, 1, true},
        {"to 5 with a maximum of 8",
         [] {
             with_max_level(8);
             fixture::build_scene("cube");
             select_in_group_mode({"cube"});
         },
         5, {{"cube", 0}}, {{"cube", 5}}, 1},
        {"a level above a maximum lowered since can still go down",
         [] {
             fixture::build_scene("cube");
             set_level("cube", 5);
             select_in_group_mode({"cube"});
         },
         -1, {{"cube", 5}}, {{"cube", 4}}, 1},
        {"a light beside a cube is not counted",
         [] {
             fixture::build_scene("cube");
             fixture::build_scene("light");
             select_in_group_mode({"cube", "lamp"});
         },
         1, {{"cube", 0}, {"lamp", 0}}, {{"cube", 1}, {"lamp", 0}}, 1},
    };
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs with undo on (50) and off (0). Levels and messages must match either way;
        // only undo_count differs.
        for (int undo_levels : {50, 0}) {
            fixture::reset_scene();
            prefs.undo_levels2 = undo_levels;
            // Reset on each run, because prepare may have raised it.
            prefs.subdiv_max_level = 3;
            c.prepare();
            // Cleared after prepare, so the count holds only the command's step.
            clear_all_undos();
            ASSERT_EQ(levels_of(c.before), c.before);
            ui.clear();
            command_selected_change_subdivision_level(c.delta);
            EXPECT_EQ(levels_of(c.before), c.after);
            const std::vector<std::string> messages = ui.messages();
            // The status line with the changed count must be among the messages, in any position.
            EXPECT_NE(std::find(messages.begin(), messages.end(),
                                "subdivision level changed on objects: " +
                                    std::to_string(c.changed)),
                      messages.end());
            const std::string cap = "subdivision levels above 5 are not supported";
            // The cap message must come last exactly when the case expects it.
            EXPECT_EQ(!messages.empty() && messages.back() == cap, c.capped);
            // A step is recorded only when undo is on and at least one level changed. Refused or
            // unchanged cases record none.
            EXPECT_EQ(undo_count, undo_levels > 0 && c.changed > 0 ? 1 : 0);
            if (undo_count == 0)
                continue;
            // The record puts back what it changed, whatever is selected.
            clear_selection();
            UNDO();
            EXPECT_EQ(levels_of(c.before), c.before);
            REDO();
            EXPECT_EQ(levels_of(c.before), c.after);
            UNDO();
            EXPECT_EQ(levels_of(c.before), c.before);
        }
    }
}

// Raising the selection by one through selected_subdivide_objects must give the same single step,
// with the same undo label, as a level change.
TEST_F(SubdivisionCommands, RaisingByOneIsTheSameStep)
{
    fixture::build_scene("cube");
    select_in_group_mode({"cube"});
    selected_subdivide_objects();
    EXPECT_EQ(named("cube")->subdivision_level, 1);
    ASSERT_EQ(undo_count, 1);
    EXPECT_EQ(ui.calls("set_undo_string").back(), "change subdiv level");
    UNDO();
    EXPECT_EQ(named("cube")->subdivision_level, 0);
}

// The refusals leave the scene and the undo list alone and say why.
TEST(SubdivisionCommandRefusals, EachSaysWhyAndRecordsNothing)
{
    // Clears the selection, so the command finds nothing selected.
    const std::function<void(VorlObject *)> nothing = [](VorlObject *) { clear_selection(); };
    const std::function<void(VorlObject *)> whole = edit_case::select_object;
    const struct {
        edit_case::Case c;
        const char *message;
    } cases[] = {
        {{"level change with nothing selected", "cube", nothing,
          [] { command_selected_change_subdivision_level(1); }, {}},
         "change subdiv level: no objects selected"},
        {{"level change down on level 0", "cube", whole,
          [] { command_selected_change_subdivision_level(-1); }, {}},
         "subdivision level changed on objects: 0"},
        {{"commit with nothing selected", "cube", nothing, [] { selected_commit_subdivisions(); },
          {}},
         "Commit subdivision: No polygon objects selected."},
        {{"commit with every object at level 0", "cube", whole,
          [] { selected_commit_subdivisions(); }, {}},
         "Commit subdivision: No objects have subdivision levels set."},
    };
    for (const auto &entry : cases)
        edit_case::check_refused(entry.c, entry.message);
}

// Remaking is no step: it marks the copies of the selected trees only.
TEST_F(SubdivisionCommands, RemakeMarksTheSelectedTreesCopiesDirty)
{
    // Two scenes built into one world: the body tree and a separate cube.
    fixture::build_scene("parent");
    fixture::build_scene("cube");
    // Clears every dirty flag first, so only the command's marks are seen.
    for (VorlObject *object : object_tree_preorder(world))
        object->subdivisions_dirty = 0;
    select_in_group_mode({"body"});
    command_selected_remake_subdivisions();
    // Remaking records no undo step.
    EXPECT_EQ(undo_count, 0);
    const Levels dirty = {{"body", 1}, {"arm", 1}, {"leg", 1}, {"cube", 0}};
    for (const auto &entry : dirty)
        EXPECT_EQ(named(entry.first.c_str())->subdivisions_dirty, entry.second) << entry.first;
}

// ---------------------------------------------------------------------------
// With refinement: commit and the rebuild after remake
// ---------------------------------------------------------------------------

// The positions of the object's vertices, sorted.
std::vector<std::array<float, 3>> sorted_points(VorlObject *object)
{
    // Sorted, so two objects compare equal whatever order their vertices are listed in.
    std::vector<std::array<float, 3>> points;
    for (Vertex *vertex : list_items<Vertex>(object->vertexlist))
        points.push_back({vertex->position.x, vertex->position.y, vertex->position.z});
    std::sort(points.begin(), points.end());
    return points;
}

// A cube at level 2 refines to 6 x 16 quads over 8 + 12 x 3 + 6 x 9 vertices.
TEST(SubdivisionCommit, CubeAtLevelTwoRoundTrips)
{
    // At level 2 each edge gets 3 new points and each face 3 × 3: 8 + 36 + 54 = 98 vertices over 6
    // × 16 = 96 quads.
    edit_case::check_round_trip({"commit a cube at level 2", "cube",
                                 [](VorlObject *cube) {
                                     cube->subdivision_level = 2;
                                     edit_case::select_object(cube);
                                 },
                                 [] { selected_commit_subdivisions(); }, {1, 98, 96}});
}

TEST_F(SubdivisionCommands, CommitUndoGivesTheCageBackAtItsLevel)
{
    // The cage's 6 x 16 surfaces pass the limit; the committed 96 x 16
    // would not, and undo must not ask the limit again.
    prefs.subdivision_max_polys = 100;
    fixture::build_scene("cube");
    VorlObject *cube = named("cube");
    cube->subdivision_level = 2;
    // Builds the refined copy before the commit.
    ASSERT_NE(cube->get_subdivision(), nullptr);
    select_in_group_mode({"cube"});
    // Digest of the uncommitted scene, to compare after undo.
    const std::string cage = scene_digest();
    ui.clear();
    selected_commit_subdivisions();
    ASSERT_EQ(undo_count, 1);
    // Exactly these two messages; a refusal or a limit warning would add to or replace them.
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"committing subdivisions...", "commit done."}));
    EXPECT_EQ(cube->subdivision_level, 0);
    EXPECT_EQ(cube->subdivision_count, 0);
    // The committed vertices are a cage: nothing refers to the old one.
    for (Vertex *vertex : list_items<Vertex>(cube->vertexlist)) {
        // Each committed vertex carries no weights and no proxy back to the old cage.
        EXPECT_EQ(vertex_weights(vertex).count, 0);
        EXPECT_EQ(vertex->proxy, nullptr);
    }
    for (Surface *surface : list_items<Surface>(cube->surfacelist))
        EXPECT_EQ(surface->proxy, nullptr);
    const std::vector<std::array<float, 3>> committed = sorted_points(cube);

    UNDO();
    // Undo gives back the original cage at level 2. A limit check at this point would refuse,
    // because 96 surfaces at level 2 make 1536.
    EXPECT_EQ(scene_digest(), cage);
    EXPECT_EQ(cube->subdivision_level, 2);
    VorlObject *copy = cube->get_subdivision();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->numsurface, 96);
    // The copy rebuilt after undo has the same points the commit produced.
    EXPECT_EQ(sorted_points(copy), committed);

    REDO();
    EXPECT_EQ(cube->numsurface, 96);
    EXPECT_EQ(cube->subdivision_level, 0);
    EXPECT_EQ(sorted_points(cube), committed);
}

// Redo commits the objects of the first commit, not those selected then.
TEST_F(SubdivisionCommands, RedoCommitsTheSameObjects)
{
    fixture::build_scene("two_cubes");
    set_level("cube1", 1);
    set_level("cube2", 1);
    select_in_group_mode({"cube1"});
    selected_commit_subdivisions();
    ASSERT_EQ(undo_count, 1);
    UNDO();
    // Only cube2 is selected at redo time. The check below shows redo still commits cube1.
    select_in_group_mode({"cube2"});
    REDO();
    // At level 1 each of cube1's 6 quads becomes 4, giving 24.
    EXPECT_EQ(named("cube1")->numsurface, 24);
    EXPECT_EQ(named("cube1")->subdivision_level, 0);
    EXPECT_EQ(named("cube2")->numsurface, 6);
    EXPECT_EQ(named("cube2")->subdivision_level, 1);
    UNDO();
    EXPECT_EQ(named("cube1")->numsurface, 6);
    EXPECT_EQ(named("cube1")->subdivision_level, 1);
}

// The views and editors drop what they borrowed of the old geometry.
TEST_F(SubdivisionCommands, CommitAndItsUndoAnnounceTheSelection)
{
    // Static, because the callback is a captureless lambda passed as a plain function pointer and
    // cannot capture a local.
    static std::vector<std::string> reasons;
    reasons.clear();
    const selection_changed_callback heard = [](const char *reason, void *) {
        reasons.push_back(reason);
    };
    vorl_add_selection_changed_callback(heard, nullptr);
    fixture::build_scene("cube");
    set_level("cube", 1);
    select_in_group_mode({"cube"});
    // Cleared after the setup selection, so only the commit's announcements count.
    reasons.clear();
    selected_commit_subdivisions();
    const bool after_commit = !reasons.empty();
    reasons.clear();
    UNDO();
    const bool after_undo = !reasons.empty();
    // Removed before the checks, so later tests do not feed this list.
    vorl_remove_selection_changed_callback(heard);
    EXPECT_TRUE(after_commit);
    EXPECT_TRUE(after_undo);
}

// A cage moved behind the copies' back: after remake the copy is a fresh
// refinement of the moved cage.
TEST_F(SubdivisionCommands, RemadeCopiesFollowTheCage)
{
    fixture::build_scene("cube");
    VorlObject *cube = named("cube");
    cube->subdivision_level = 1;
    // The copy is built at level 1 before the cage moves.
    ASSERT_NE(cube->get_subdivision(), nullptr);
    // Moves one cage vertex directly, with nothing told of the change.
    edit_case::vertices_of(cube)[6]->position = {2, 2, 2};

    // A separate cube moved the same way and set to level 1. Its refinement is the expected
    // answer.
    VorlObject *moved = fixture::cube("moved");
    edit_case::vertices_of(moved)[6]->position = {2, 2, 2};
    moved->subdivision_level = 1;
    const std::vector<std::array<float, 3>> expected = sorted_points(moved->get_subdivision());
    // Freed once its points are taken; only the copied positions are kept.
    object_free(moved);

    select_in_group_mode({"cube"});
    command_selected_remake_subdivisions();
    VorlObject *copy = cube->get_subdivision();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(sorted_points(copy), expected);
}

} // namespace

// ---------------------------------------------------------------------------
// Short of memory part-way
// ---------------------------------------------------------------------------

namespace {

long allocations_made = 0;
// 0 never matches, since the counter is at least 1 when compared.
long failing_allocation = 0; // 0: none fails

bool counted_allocation_fails()
{
    // Pre-increment, so the first allocation is number 1 and only the n-th one fails.
    return ++allocations_made == failing_allocation;
}

// Runs word as the dispatcher does, its n-th allocation finding no memory
// (0: none). Results: how many allocations the word made.
long run_short_of_memory(long n, const std::function<void()> &word)
{
    allocations_made = 0;
    failing_allocation = n;
    // Hooks the allocator only for the word's run; it is unhooked right after.
    allocation_should_fail = counted_allocation_fails;
    run_all_or_nothing("word", word);
    allocation_should_fail = nullptr;
    return allocations_made;
}

} // namespace

// At each allocation in turn: the level, the geometry, the selection and
// the undo list are as before, the copy served is the one served before,
// and a raised level keeps the very same cached copies.
TEST_F(SubdivisionCommands, ShortOfMemoryPartWayLeavesLevelsCopiesAndGeometry)
{
    // same_copies is true only for the raise. Only there must the cached copies be the very same
    // objects afterwards.
    const struct {
        const char *what;
        int level;
        std::function<void()> word;
        bool same_copies;
    } cases[] = {
        {"raise from 1", 1, [] { command_selected_change_subdivision_level(1); }, true},
        // A step done whole and then taken back (an allocation answered
        // nothing and the step carried on) rebuilds the copies on request.
        {"lower to 0", 2, [] { command_selected_change_subdivision_level(-2); }, false},
        {"commit at 2", 2, [] { selected_commit_subdivisions(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each run rebuilds a fresh cube at the case's level with an empty undo list. The returned
        // cube is the one a run checks.
        const auto prepare = [&c] {
            clear_all_undos();
            fixture::reset_scene();
            fixture::build_scene("cube");
            VorlObject *cube = named("cube");
            cube->subdivision_level = static_cast<uint8_t>(c.level);
            select_in_group_mode({"cube"});
            // Makes sure a copy exists, so there is one to compare after the failure.
            EXPECT_NE(cube->get_subdivision(), nullptr);
            return cube;
        };
        prepare();
        // A dry run with no failure counts the allocations, so the loop below can fail each one in
        // turn.
        const long count = run_short_of_memory(0, c.word);
        ASSERT_GT(count, 0);
        for (long n = 1; n <= count; n++) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            VorlObject *cube = prepare();
            const std::string scene = scene_digest();
            // The cached copy pointers before the run. They are compared as pointers, not
            // contents.
            const std::vector<VorlObject *> copies = vorl_object_cached_subdivisions(cube);
            const std::string served = object_digest(cube->get_subdivision());
            run_short_of_memory(n, c.word);
            EXPECT_EQ(scene_digest(), scene);
            EXPECT_EQ(cube->subdivision_level, c.level);
            // A run cut short records no step.
            EXPECT_EQ(undo_count, 0);
            if (c.same_copies)
                EXPECT_EQ(vorl_object_cached_subdivisions(cube), copies);
            EXPECT_EQ(object_digest(cube->get_subdivision()), served);
        }
    }
}
