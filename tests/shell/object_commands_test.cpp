// object_commands_test.cpp: the vorl sub-commands on one object named by its handle.
#include "model/joint.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/selection_marks.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/undo.h"
#include "support/commands.h"
#include "support/fixtures.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Joins the handle word of each list item's data, each followed by one space, so the result has a
// trailing space and an empty list gives "". This matches how the list queries format their
// answers.
std::string handles_of(listitem *items)
{
    std::string text;
    for (listitem *link = items; link; link = link->next)
        text += handle_word(link->data) + " ";
    return text;
}

// The "parent" scene: cube "body" (0..1) with the child cubes "arm" at
// (2, 0, 0) and "leg" at (0, -2, 0).
class ObjectCommands : public testing::Test
{
  protected:
    // Each test starts from a fresh "parent" scene, with body given the data, URL, centre and
    // crease that the query table expects back.
    void SetUp() override
    {
        fixture::reset_scene();
        fixture::build_scene("parent");
        body_ = fixture::find("body");
        vorl_object_set_data(body_, "some data");
        object_set_url(body_, "http://example.invalid/");
        // The centre query answers "1.5 2 -3" from this location, not from the cube's vertices.
        body_->loc = {1.5f, 2, -3};
        // The crease angle is read back through a "%f"-style format, so 30 comes out as
        // "30.000000".
        body_->crease = 30;
    }
    // Clears the command result before emptying the scene, so nothing set by one test's commands
    // is left for the next.
    void TearDown() override
    {
        command_result_clear();
        fixture::reset_scene();
    }

    // Points into the scene built in SetUp and is valid only until TearDown resets it.
    VorlObject *body_ = nullptr;
};

TEST_F(ObjectCommands, QueriesAnswerForAnObjectOfTheScene)
{
    // The handle word is the text the commands take to name an object. Every row below passes it
    // as the second word.
    const std::string id = handle_word(body_);
    // The three list answers depend on the fixture's handles, so they are computed here rather
    // than written in the table.
    const std::string children = handles_of(body_->childrenlist);
    const std::string vertices = handles_of(body_->vertexlist);
    const std::string surfaces = handles_of(body_->surfacelist);
    static const struct {
        const char *word;
        // For the three list rows, the loop below picks the expected text by the row's word.
        const char *expected; // NULL: compared with the list below
    } kCases[] = {
        {"object_get_name", "body"},
        {"object_get_data", "some data"},
        {"object_get_url", "http://example.invalid/"},
        {"object_get_type", "poly"},
        {"object_get_centre", "1.5 2 -3"},
        {"object_get_crease_angle", "30.000000"},
        {"object_get_subdivision_level", "0"},
        {"object_get_children", nullptr},
        {"object_get_vertices", nullptr},
        {"object_get_surfaces", nullptr},
        // The box counts the children too.
        {"object_find_bound", "3.000000 1.000000 1.000000 0.000000 -2.000000 0.000000 "},
        {"object_is_selected", "false"},
        {"object_is_hidden", "false"},
        {"object_is_locked", "false"},
        {"object_is_visible", "true"},
    };
    // SCOPED_TRACE names the failing row's word, since all rows share one EXPECT.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.word);
        std::string expected;
        if (c.expected)
            expected = c.expected;
        else if (std::string(c.word) == "object_get_children")
            expected = children;
        else if (std::string(c.word) == "object_get_vertices")
            expected = vertices;
        else
            expected = surfaces;
        // answer runs the words as one command and returns its result text.
        EXPECT_EQ(answer({c.word, id}), expected);
    }
    // Checks that the children answer compared above covered two real children (arm and leg), not
    // an empty list.
    EXPECT_EQ(list_count(body_->childrenlist), 2);
}

// The flag answers, for each state of the two flags: each says what its
// name says.
TEST_F(ObjectCommands, FlagQueriesAnswerWhatTheirNamesSay)
{
    // Each row is one combination of the visible and locked fields, with the three expected
    // answers. Hidden follows visible alone, while visible also needs the object unlocked: the row
    // {1, 1} answers hidden "false" and visible "false".
    static const struct {
        int visible, locked;
        const char *hidden, *locked_answer, *visible_answer;
    } kCases[] = {
        {1, 0, "false", "false", "true"},
        {0, 0, "true", "false", "false"},
        {1, 1, "false", "true", "false"},
        {0, 1, "true", "true", "false"},
    };
    const std::string id = handle_word(body_);
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << "visible " << c.visible << " locked " << c.locked);
        // The fields are written directly, so the queries are tested against the stored flags
        // without going through the hide or lock commands.
        body_->visible = c.visible;
        body_->locked = c.locked;
        EXPECT_EQ(answer({"object_is_hidden", id}), c.hidden);
        EXPECT_EQ(answer({"object_is_locked", id}), c.locked_answer);
        EXPECT_EQ(answer({"object_is_visible", id}), c.visible_answer);
    }
}

TEST_F(ObjectCommands, TypeWordsIncludeTheMisspeltUnknown)
{
    VorlObject *group = fixture::add_to_world(fixture::group("g"));
    VorlObject *lamp = fixture::add_to_world(fixture::light("lamp"));
    // Creating a joint prints text, and this capture keeps it out of the test's output. The
    // matching GetCapturedStdout at the end only discards it.
    testing::internal::CaptureStdout(); // "new bone"
    VorlObject *joint = fixture::add_to_world(vorl_new_joint());
    const struct {
        VorlObject *object;
        const char *word;
    } cases[] = {{group, "group"}, {lamp, "light"}, {world, "world"}, {joint, "uknkown"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(answer({"object_get_type", handle_word(c.object)}), c.word);
    }
    testing::internal::GetCapturedStdout();
}

// Every row that takes an object, with a number that was never an object
// and with the handle of an object deleted since: nothing is read through
// the handle (ASan), nothing changes, the answer is empty, and the
// unchecked queries say why.
TEST_F(ObjectCommands, UnknownAndDeletedHandlesAreRefused)
{
    // The deleted cube supplies a handle that once named a live object, unlike the two numbers
    // tried beside it.
    VorlObject *gone = fixture::add_to_world(fixture::cube("gone", {5, 5, 5}));
    const std::string gone_id = handle_word(gone);
    object_delete(gone);
    static const struct {
        const char *word;
        // Setter rows need a value word, so the command is refused for its handle and not for a
        // missing argument.
        const char *extra; // a second word, or NULL
        // True for the rows expected to print "<word>: no object with handle <id>". The other rows
        // are expected to print nothing.
        bool says_why;
    } kRows[] = {
        {"object_get_name", nullptr, false},
        {"object_get_data", nullptr, false},
        {"object_get_url", nullptr, false},
        {"object_get_type", nullptr, false},
        {"object_get_centre", nullptr, false},
        {"object_get_crease_angle", nullptr, false},
        {"object_set_crease_angle", "12", false},
        {"object_get_subdivision_level", nullptr, false},
        {"object_set_subdivision_level", "1", false},
        {"object_calc_normals", nullptr, false},
        {"object_get_vertices", nullptr, false},
        {"object_get_surfaces", nullptr, false},
        {"object_get_children", nullptr, true},
        {"object_find_bound", nullptr, true},
        {"object_move_to_head", nullptr, false},
        {"object_move_to_tail", nullptr, false},
        {"object_is_selected", nullptr, true},
        {"object_is_hidden", nullptr, true},
        {"object_is_locked", nullptr, true},
        {"object_is_visible", nullptr, true},
        {"object_hide", nullptr, false},
        {"object_unhide", nullptr, false},
        {"object_lock", nullptr, false},
        {"object_unlock", nullptr, false},
        {"object_select", nullptr, false},
        {"object_deselect", nullptr, false},
    };
    // The digest and undo count taken before the loop let the test prove that no refused command
    // changed the scene or recorded an undo step.
    const std::string before = scene_digest();
    const int undo_before = undo_count;
    // Three handles are tried: a long number that was never issued, the deleted cube's handle, and
    // "0".
    for (const std::string &id : {std::string("123456789012345"), gone_id, std::string("0")}) {
        for (const auto &row : kRows) {
            SCOPED_TRACE(std::string(row.word) + " " + id);
            std::vector<std::string> words = {row.word, id};
            if (row.extra)
                words.push_back(row.extra);
            // Standard output is captured per command, so each row's printed text is compared on
            // its own.
            testing::internal::CaptureStdout();
            EXPECT_EQ(answer(words), "");
            const std::string printed = testing::internal::GetCapturedStdout();
            if (row.says_why)
                EXPECT_EQ(printed, std::string(row.word) + ": no object with handle " + id + "\n");
            else
                EXPECT_EQ(printed, "");
        }
    }
    EXPECT_EQ(scene_digest(), before);
    EXPECT_EQ(undo_count, undo_before);
}

// Hide and lock also change the child arm, and both clear body's selection, which was set just
// before each of them.
TEST_F(ObjectCommands, HideAndLockActOnTheTreeAndDeselectFirst)
{
    VorlObject *arm = fixture::find("arm");
    const std::string id = handle_word(body_);
    // Group mode: body is a top-level object, so it is flagged itself.
    answer({"object_select", id});
    EXPECT_TRUE(body_->selected);
    EXPECT_EQ(answer({"object_is_selected", id}), "true");

    EXPECT_EQ(answer({"object_hide", id}), "");
    EXPECT_FALSE(body_->selected);
    EXPECT_FALSE(body_->visible);
    EXPECT_FALSE(arm->visible);
    // Unhide restores visibility on both body and arm, the same tree that hide changed.
    answer({"object_unhide", id});
    EXPECT_TRUE(body_->visible);
    EXPECT_TRUE(arm->visible);

    // Body is selected again before the lock so that the lock's own deselection can be checked.
    answer({"object_select", id});
    answer({"object_lock", id});
    EXPECT_FALSE(body_->selected);
    EXPECT_TRUE(body_->locked);
    EXPECT_TRUE(arm->locked);
    answer({"object_unlock", id});
    EXPECT_FALSE(arm->locked);

    answer({"object_select", id});
    answer({"object_deselect", id});
    EXPECT_FALSE(body_->selected);
}

TEST_F(ObjectCommands, MoveToHeadAndTailReorderTheParentsChildren)
{
    VorlObject *arm = fixture::find("arm");
    VorlObject *leg = fixture::find("leg");
    // Leg starts as body's second child. Moving it to the head puts it at index 0, and moving it
    // to the tail restores the order arm, leg.
    answer({"object_move_to_head", handle_word(leg)});
    EXPECT_EQ(object_get_kid_at(body_, 0), leg);
    answer({"object_move_to_tail", handle_word(leg)});
    EXPECT_EQ(object_get_kid_at(body_, 0), arm);
    EXPECT_EQ(object_get_kid_at(body_, 1), leg);
}

TEST_F(ObjectCommands, CreaseAngleIsSetAndNormalsRecalculated)
{
    // The first surface of body's list. Its normal is overwritten with a vector of squared length
    // 243, so a unit length afterwards can only come from a recalculation.
    auto *bottom = static_cast<Surface *>(body_->surfacelist->data);
    bottom->normal = {9, 9, 9}; // stale: only a recalculation mends it
    answer({"object_set_crease_angle", handle_word(body_), "60"});
    EXPECT_FLOAT_EQ(body_->crease, 60);
    // The squared length of the normal is compared with 1, so the test does not depend on which
    // way the surface faces.
    EXPECT_FLOAT_EQ(bottom->normal.x * bottom->normal.x + bottom->normal.y * bottom->normal.y +
                        bottom->normal.z * bottom->normal.z,
                    1.0f);
    EXPECT_EQ(answer({"object_get_crease_angle", handle_word(body_)}), "60.000000");
}

TEST_F(ObjectCommands, SubdivisionLevelIsOneUndoableStep)
{
    // The UiSink records the messages the command shows, which are checked for the refused levels
    // below.
    UiSink ui;
    const std::string id = handle_word(body_);
    const int undo_before = undo_count;
    answer({"object_set_subdivision_level", id, "2"});
    EXPECT_EQ(body_->subdivision_level, 2);
    EXPECT_EQ(undo_count, undo_before + 1);
    EXPECT_EQ(answer({"object_get_subdivision_level", id}), "2");

    // Undo returns the level to 0, the fixture's starting level.
    UNDO();
    EXPECT_EQ(body_->subdivision_level, 0);
    // The level it has: no step, and the undone one can still be redone.
    answer({"object_set_subdivision_level", id, "0"});
    EXPECT_EQ(undo_count, undo_before);
    REDO();
    EXPECT_EQ(body_->subdivision_level, 2);
    EXPECT_EQ(undo_count, undo_before + 1);

    // A level the object refuses: a message and no record.
    const int undo_refused = undo_count;
    // The sink is cleared so that messages() holds only what this one command showed.
    ui.clear();
    answer({"object_set_subdivision_level", id, "9"});
    EXPECT_EQ(body_->subdivision_level, 2);
    EXPECT_EQ(undo_count, undo_refused);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"subdivision failed"}));

    // A level the preference allows past the five the copies have room
    // for: the cap is said as well.
    const int saved_max_level = prefs.subdiv_max_level;
    // The preference is raised to 8 so that level 6 passes the preference and meets the cap of 5
    // instead. The old value is restored right after the call, before any check, so that later
    // tests see it unchanged.
    prefs.subdiv_max_level = 8;
    ui.clear();
    answer({"object_set_subdivision_level", id, "6"});
    prefs.subdiv_max_level = saved_max_level;
    EXPECT_EQ(body_->subdivision_level, 2);
    EXPECT_EQ(undo_count, undo_refused);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{
                                 "subdivision failed",
                                 "subdivision levels above 5 are not supported"}));
}

// The current object's texts; a current object that has left the scene
// is not written through.
TEST_F(ObjectCommands, CurrentObjectTextsNeedALiveCurrentObject)
{
    // The three set_current_object_* commands take no handle and write into whichever object is
    // current.
    set_current_object(body_);
    answer({"set_current_object_name", "torso"});
    answer({"set_current_object_data", "d2"});
    answer({"set_current_object_url", "u2"});
    EXPECT_STREQ(body_->name, "torso");
    EXPECT_STREQ(vorl_object_get_data(body_), "d2");
    EXPECT_STREQ(body_->url, "u2");

    VorlObject *gone = fixture::add_to_world(fixture::cube("gone"));
    object_delete(gone);
    // The current object now points at a deleted object. The scene digest below shows that the
    // three commands leave the scene unchanged.
    set_current_object(gone); // dangling, as after its delete record was destroyed
    const std::string before = scene_digest();
    answer({"set_current_object_name", "x"});
    answer({"set_current_object_data", "x"});
    answer({"set_current_object_url", "x"});
    EXPECT_EQ(scene_digest(), before);
    // Clears the current object so that nothing after this test holds the dangling pointer.
    set_current_object(nullptr);
}

} // namespace
