// undo_records_test.cpp: the generic undo records, as round trips of the whole scene.
#include "model/bounds.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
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

// The fixture saves prefs.undo_levels2, because the round-trip test sets it to 50 and 0. It also
// rebuilds the "all" scene, so each test starts from the same objects.
class UndoRecords : public testing::Test {
protected:
    void SetUp() override
    {
        saved_levels = prefs.undo_levels2;
        fixture::reset_scene();
        fixture::build_scene("all");
    }
    void TearDown() override
    {
        prefs.undo_levels2 = saved_levels;
        fixture::reset_scene();
    }
    int saved_levels = 50;
};

// Looks up a scene object by name and records a test failure when the name is absent.
VorlObject *named(const char *name)
{
    VorlObject *object = fixture::find(name);
    EXPECT_NE(object, nullptr) << name;
    return object;
}

// Every vertex of the object, in list order.
listitem *vertices_of(const char *name)
{
    // The caller frees the returned list with list_free, while the vertices stay the object's own.
    return list_clone(named(name)->vertexlist);
}

void move_vertices(listitem *vertices, point3_t by)
{
    // Moves every listed vertex by the same offset.
    for (listitem *link = vertices; link; link = link->next)
        vorl_vertex_translate(static_cast<Vertex *>(link->data), &by);
}

std::string validated_digest(bool any_order = false)
{
    // object_validate prints its findings, and that output is captured and discarded; only the
    // problem count is checked. any_order selects the digest that ignores list order.
    testing::internal::CaptureStdout();
    int problems = object_validate(world, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(problems, 0);
    return any_order ? scene_digest_any_order() : scene_digest();
}

// One undoable step of each record, made from a fixed starting selection.
struct RoundTrip {
    const char *label;
    // The selectmode set before the starting selection is made.
    int mode;
    const char *selected; // selected with vorl_select_object first, or NULL
    std::function<void()> step;
    // The whole-world record gives back a copy, whose vertex and surface
    // lists run the other way.
    bool any_order = false;
};

// Each record's creator is called before the change it guards, so it captures the state as it was
// before.
const RoundTrip kRoundTrips[] = {
    {"selection change (group)", kSelectGroup, "cube",
     [] {
         add_undoable_change_selection("change selection");
         vorl_select_object(named("leaf"));
     }},
    {"selection change (vertex)", kSelectVertex, "cube",
     [] {
         add_undoable_change_selection("change selection");
         // Moves the selection from cube to arm after the record has saved the earlier selection.
         clear_selection();
         vorl_select_object(named("arm"));
     }},
    {"select all (object)", kSelectObject, "grid", [] { select_all(); }},
    {"select all (surface)", kSelectSurface, nullptr, [] { select_all(); }},
    {"vertex positions", kSelectVertex, "grid",
     [] {
         listitem *vertices = vertices_of("grid");
         // The positions are recorded before the move by (0.25, -1, 2), which the undo then
         // reverses.
         add_undoable_vertex_positions("move vertices", vertices);
         move_vertices(vertices, {0.25f, -1, 2});
         list_free(&vertices);
     }},
    {"add an object to the world (group)", kSelectGroup, "cube",
     [] { add_undoable_world_add_object("add cube", fixture::cube("added", {5, 5, 5})); }},
    {"add an object to the world (vertex)", kSelectVertex, "cube",
     [] { add_undoable_world_add_object("add cube", fixture::cube("added", {5, 5, 5})); }},
    {"add a list of objects to the world", kSelectObject, "leaf",
     [] {
         listitem *objects = nullptr;
         list_add_item(&objects, fixture::cube("A"));
         list_add_item(&objects, fixture::triangle("B"));
         list_add_item(&objects, fixture::light("C"));
         // The records takes objects A, B and C into the world, and the test frees only the list
         // that held them.
         add_undoable_world_add_objectlist("add objects", objects);
         list_free(&objects);
     }},
    {"recentre (group: the whole tree below)", kSelectGroup, "outer", [] { selected_recentre(); }},
    {"recentre (object)", kSelectObject, "body", [] { selected_recentre(); }},
    {"min-centre (group)", kSelectGroup, "link0", [] { selected_mincentre(); }},
    // Its undo leaves nothing selected, so nothing is selected before.
    {"whole world", kSelectObject, nullptr,
     [] {
         // The whole-world record is taken before three changes: a delete, an add and a vertex
         // move.
         add_undoable_all("sweeping change");
         object_delete(named("grid"));
         fixture::add_to_world(fixture::cube("new"));
         listitem *vertices = vertices_of("body");
         move_vertices(vertices, {1, 1, 1});
         list_free(&vertices);
     },
     true},
};

// before, after, undo (= before), redo (= after), undo again; with undo
// off the step still takes effect and undo and redo do nothing.
TEST_F(UndoRecords, RoundTripTable)
{
    // Each trip runs twice, first with 50 levels and then with 0. The second run compares against
    // after_with_undo from the first, so the order {50, 0} matters.
    for (const RoundTrip &trip : kRoundTrips) {
        SCOPED_TRACE(trip.label);
        std::string after_with_undo;
        for (int levels : {50, 0}) {
            SCOPED_TRACE(levels);
            // The scene is rebuilt on each run so that both runs start from the same state.
            fixture::reset_scene();
            fixture::build_scene("all");
            prefs.undo_levels2 = levels;
            selectmode = trip.mode;
            if (trip.selected)
                vorl_select_object(named(trip.selected));
            const bool any = trip.any_order;
            const std::string before = validated_digest(any);
            trip.step();
            const std::string after = validated_digest(any);
            // A step that changed nothing would make the round trip prove nothing.
            ASSERT_NE(after, before);
            if (levels > 0) {
                after_with_undo = after;
                // Two full undo and redo cycles check that a step can be undone and redone
                // repeatedly.
                UNDO();
                EXPECT_EQ(validated_digest(any), before);
                REDO();
                EXPECT_EQ(validated_digest(any), after);
                UNDO();
                EXPECT_EQ(validated_digest(any), before);
                REDO();
                EXPECT_EQ(validated_digest(any), after);
            } else {
                // With undo off, the step still has the same effect but records nothing, so
                // undo_count is 0 and UNDO leaves the scene as it was after the step.
                EXPECT_EQ(after, after_with_undo);
                EXPECT_EQ(undo_count, 0);
                UNDO();
                EXPECT_EQ(validated_digest(any), after);
            }
        }
    }
}

TEST_F(UndoRecords, WholeWorldCopyIsAWorldAndEndsOlderSteps)
{
    selectmode = kSelectObject;
    add_undoable_change_selection("one");
    add_undoable_change_selection("two");
    // The two selection steps are recorded, and the whole-world record then drops them, leaving
    // undo_count at 1.
    ASSERT_EQ(undo_count, 2);
    VorlObject *live = world;
    add_undoable_all("sweeping change");
    EXPECT_EQ(undo_count, 1);
    add_undoable_change_selection("three");
    // The first UNDO undoes "three", and the second puts back the copy taken by add_undoable_all,
    // so world is no longer the object live pointed to.
    UNDO();
    UNDO();
    ASSERT_NE(world, live);
    EXPECT_EQ(world->type, OBJECT_WORLD);
    EXPECT_TRUE(world->klass && world->klass->is_class("world"));
    EXPECT_EQ(undo_count, 0);
    EXPECT_EQ(currentselection->num_objects, 0) << "undo leaves nothing selected";
    // The stack owns the live world taken out: a new step destroys it.
    add_undoable_change_selection("four");
}

TEST_F(UndoRecords, ObjectlistKeepsItsOrderAtTheFront)
{
    VorlObject *a = fixture::cube("A");
    VorlObject *b = fixture::cube("B");
    VorlObject *c = fixture::cube("C");
    listitem *objects = nullptr;
    for (VorlObject *object : {a, b, c})
        list_add_item(&objects, object);
    // The objects go to the front of the world's children in list order, A, B, C at indices 0 to
    // 2, and all three become selected.
    EXPECT_EQ(add_undoable_world_add_objectlist("add", objects), 1);
    list_free(&objects);
    EXPECT_EQ(list_get_item(world->childrenlist, 0), a);
    EXPECT_EQ(list_get_item(world->childrenlist, 1), b);
    EXPECT_EQ(list_get_item(world->childrenlist, 2), c);
    EXPECT_EQ(currentselection->num_objects, 3);

    // Undone, then ended by a new step: the record deletes the three.
    UNDO();
    EXPECT_EQ(object_exists(a), 0);
    add_undoable_change_selection("new step");
}

TEST_F(UndoRecords, AddingRefusesWhatCannotBeAdded)
{
    const std::string before = scene_digest();
    UiSink ui;
    testing::internal::CaptureStdout();
    // Each of these is refused with a return of 0 and one printed line: a null object, leaf
    // already in the scene, and the world itself.
    EXPECT_EQ(add_undoable_world_add_object("add", nullptr), 0);
    EXPECT_EQ(add_undoable_world_add_object("add", named("leaf")), 0);
    EXPECT_EQ(add_undoable_world_add_object("add", world), 0);
    listitem *objects = nullptr;
    list_add_item(&objects, nullptr);
    list_add_item(&objects, named("arm"));
    // Both entries are refused, so nothing is left to add: the call returns 0 and records no step.
    EXPECT_EQ(add_undoable_world_add_objectlist("add", objects), 0);
    VorlObject *twice = fixture::cube("twice");
    // The same list is reused, so it now holds null, arm, twice, twice. Only the first twice is
    // added, the second is reported as listed twice, and the call returns 1.
    list_add_item(&objects, twice);
    list_add_item(&objects, twice);
    EXPECT_EQ(add_undoable_world_add_objectlist("add", objects), 1);
    list_free(&objects);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "add_undoable_world_add_object: NULL object - not added\n"
              "add_undoable_world_add_object: object is already in the scene - not added\n"
              "add_undoable_world_add_object: object is already in the scene - not added\n"
              "add_undoable_world_add_objectlist: NULL object - not added\n"
              "add_undoable_world_add_objectlist: object is already in the scene - not added\n"
              "add_undoable_world_add_objectlist: NULL object - not added\n"
              "add_undoable_world_add_objectlist: object is already in the scene - not added\n"
              "add_undoable_world_add_objectlist: object listed twice - not added\n");
    EXPECT_EQ(undo_count, 1) << "only the list with an object left to add is a step";
    EXPECT_EQ(world->childrenlist->data, twice);
    UNDO();
    // Undoing the single step removes twice and restores the starting scene.
    EXPECT_EQ(scene_digest(), before);
}

// A step whose undo tries to add to the world, as a plug-in reached from
// the undo's messages would.
class AddsWhileUndone : public Undoable {
public:
    void execute() override {}
    void undo() override
    {
        one = add_undoable_world_add_object("add", object);
        listitem *objects = nullptr;
        list_add_item(&objects, listed);
        many = add_undoable_world_add_objectlist("add", objects);
        list_free(&objects);
    }
    VorlObject *object = fixture::cube("one");
    VorlObject *listed = fixture::cube("listed");
    int one = -1, many = -1;
};

TEST_F(UndoRecords, AddingWhileAnUndoRunsIsRefusedAndLeavesTheObjectsToTheCaller)
{
    UiSink ui;
    auto *record = new AddsWhileUndone;
    VorlObject *object = record->object, *listed = record->listed;
    add_undoable("adds", record);
    const std::string before = scene_digest();
    testing::internal::CaptureStdout();
    UNDO();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "add: refused while an undo, redo or undoable change is in progress\n"
              "add: refused while an undo, redo or undoable change is in progress\n");
    // Both adds are refused and return 0, and with null parents the objects were never linked
    // anywhere.
    EXPECT_EQ(record->one, 0);
    EXPECT_EQ(record->many, 0);
    EXPECT_EQ(object->parent, nullptr);
    EXPECT_EQ(listed->parent, nullptr);
    EXPECT_EQ(scene_digest(), before);
    // The single step has been undone, and no new step came from the refused adds.
    EXPECT_EQ(undo_count, 0);
    object_free(object);
    object_free(listed);
}

// The positions before the move are taken when the record is made, and those after it at the first
// UNDO. x traces 0, then 1 after the move, 0 after undo, 1 after redo, 6 after the unrecorded +5
// move, 0 after undo, and 1 after redo, so the +5 is lost.
TEST_F(UndoRecords, PositionsAfterTheChangeAreTakenAtTheFirstUndo)
{
    listitem *vertices = vertices_of("cube");
    Vertex *first = static_cast<Vertex *>(vertices->data);
    add_undoable_vertex_positions("move", vertices);
    move_vertices(vertices, {1, 0, 0});
    UNDO();
    EXPECT_EQ(first->position.x, 0.0f);
    REDO();
    EXPECT_EQ(first->position.x, 1.0f);
    move_vertices(vertices, {5, 0, 0}); // not recorded
    UNDO();
    EXPECT_EQ(first->position.x, 0.0f);
    REDO();
    EXPECT_EQ(first->position.x, 1.0f);
    list_free(&vertices);
}

// In vertex mode with cube selected, no object is flagged for recentring, so neither call adds a
// step or changes the scene.
TEST_F(UndoRecords, RecentreWithNoObjectFlaggedIsNoStep)
{
    selectmode = kSelectVertex;
    vorl_select_object(named("cube"));
    const std::string before = scene_digest();
    selected_recentre();
    selected_mincentre();
    EXPECT_EQ(undo_count, 0);
    EXPECT_EQ(scene_digest(), before);
}

TEST_F(UndoRecords, AddedObjectRedoneAndUndoneManyTimes)
{
    // Each redo takes a new "before"; the old one must not leak (run under
    // LeakSanitizer), and the object must come and go each time.
    selectmode = kSelectObject;
    vorl_select_object(named("cube"));
    VorlObject *added = fixture::cube("added");
    // The added object is appended as the world's last child and becomes the selection. Undo
    // removes it and gives cube its selection back.
    ASSERT_EQ(add_undoable_world_add_object("add", added), 1);
    EXPECT_EQ(list_last_item(world->childrenlist), added);
    EXPECT_EQ(added->selected, 1u);
    for (int i = 0; i < 3; i++) {
        UNDO();
        EXPECT_EQ(object_exists(added), 0);
        EXPECT_EQ(named("cube")->selected, 1u);
        REDO();
        EXPECT_EQ(list_last_item(world->childrenlist), added);
        UNDO();
        REDO();
    }
    // This leaves the addition undone, so the following step ends its redo.
    UNDO();
    UNDO();
    // A new step ends the redo of the undone addition, which deletes it.
    add_undoable_change_selection("new step");
}

} // namespace
