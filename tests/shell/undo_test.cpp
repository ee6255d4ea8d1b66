// undo_test.cpp: the undo stack, driven by fake records against a bare interpreter.
#include "model/alloc.h"
#include "model/gesture_hold.h"
#include "model/hierarchy.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/prefs_values.h"
#include "model/selection_marks.h"
#include "model/world.h"
#include "shell/tcl_bridge.h"
#include "shell/undo.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the records did, as "x:a" (execute), "u:a", "r:a" and "D:a" (destroyed).
std::vector<std::string> events;
// Destructor calls per record, by serial number.
std::vector<int> destroy_counts;

class FakeRecord : public Undoable {
public:
    explicit FakeRecord(std::string tag, bool abort_in_execute = false)
        : tag_(std::move(tag)), serial_(destroy_counts.size()), abort_in_execute_(abort_in_execute)
    {
        destroy_counts.push_back(0);
    }
    ~FakeRecord() override
    {
        events.push_back("D:" + tag_);
        destroy_counts[serial_]++;
    }
    void execute() override
    {
        events.push_back("x:" + tag_);
        run_once(during_execute);
        if (abort_in_execute_)
            abort();
    }
    void undo() override
    {
        events.push_back("u:" + tag_);
        run_once(during_undo);
    }
    void redo() override { events.push_back("r:" + tag_); }

    // Run inside execute or undo, as a pumped Tk event would.
    void (*during_execute)() = nullptr;
    void (*during_undo)() = nullptr;

private:
    // Once only, so that a stack without a guard cannot recurse for ever.
    static void run_once(void (*&hook)())
    {
        void (*pending)() = hook;
        hook = nullptr;
        if (pending)
            pending();
    }

    std::string tag_;
    size_t serial_;
    bool abort_in_execute_;
};

// The scripts' side: labels, status-line messages and sync_ui calls.
const char kStubs[] = R"tcl(
    set ::undo_label {}
    set ::redo_label {}
    set ::messages {}
    set ::status_calls 0
    proc set_undo_string {name} { set ::undo_label $name }
    proc set_redo_string {name} { set ::redo_label $name }
    proc display_message {text} { lappend ::messages $text }
    proc sync_ui {} { incr ::status_calls }
)tcl";

std::string tcl_value(const char *script)
{
    Tcl_Eval(interp, script);
    return Tcl_GetStringResult(interp);
}

std::string joined(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

class UndoStack : public testing::Test {
protected:
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
    void SetUp() override
    {
        interp = Tcl_CreateInterp();
        ASSERT_EQ(Tcl_Eval(interp, kStubs), TCL_OK);
        prefs.undo_levels2 = 50;
        events.clear();
        destroy_counts.clear();
    }
    void TearDown() override
    {
        clear_all_undos();
        clear_all_redos();
        EXPECT_EQ(undo_count, 0);
        for (size_t i = 0; i < destroy_counts.size(); i++)
            EXPECT_EQ(destroy_counts[i], 1) << "record #" << i;
        prefs.undo_levels2 = 50;
        Tcl_DeleteInterp(interp);
        interp = nullptr;
    }

    // Forgets what the scripts and records saw so far.
    static void reset_observations()
    {
        events.clear();
        Tcl_Eval(interp, "set ::messages {}; set ::status_calls 0");
    }

    // Runs one step of a script and returns its result:
    //   +a push a          ~a push a without clean-up    0a push a, further_undos 0
    //   !a push a that aborts in execute                 ^a push a already aborted
    //   u undo   r redo   C clear both lists   L<n> set undo_levels2 to n
    //   T<n> take back the newest n records
    //   [ open a step   ] close it   ga push a as a part of the gesture
    //   G end the gesture (the next g starts another)
    // A push followed by *N pushes a1 … aN.
    static int run_step(const std::string &step)
    {
        char op = step[0];
        std::string name = step.substr(1);
        switch (op) {
        case '[':
            open_steps.emplace_back(new UndoStepScope);
            return 1;
        case ']':
            open_steps.pop_back();
            return 1;
        case 'g': {
            UndoStepScope part(&gesture);
            return add_undoable(name.c_str(), new FakeRecord(name));
        }
        case 'G':
            gesture = 0;
            return 1;
        case 'u':
            return UNDO();
        case 'r':
            return REDO();
        case 'C':
            clear_all_undos();
            clear_all_redos();
            return 1;
        case 'L':
            prefs.undo_levels2 = atoi(name.c_str());
            return 1;
        case 'T':
            return take_back_newest(atoi(name.c_str()));
        }
        size_t star = name.find('*');
        if (star != std::string::npos) {
            int repeat = atoi(name.c_str() + star + 1);
            std::string base = name.substr(0, star);
            int result = 1;
            for (int i = 1; i <= repeat; i++) {
                if (i == repeat)
                    reset_observations();
                result = run_step(op + base + std::to_string(i));
            }
            return result;
        }
        auto *record = new FakeRecord(name, op == '!');
        if (op == '0')
            record->further_undos = 0;
        if (op == '^')
            record->abort();
        return op == '~' ? add_undoable_no_cleanup(name.c_str(), record)
                         : add_undoable(name.c_str(), record);
    }

    // Runs the script; only the last step's events, messages and status
    // calls are kept. Returns the last step's result.
    static int run_script(const char *script)
    {
        std::istringstream steps(script);
        std::string step;
        int result = 0;
        while (steps >> step) {
            reset_observations();
            result = run_step(step);
        }
        open_steps.clear();
        gesture = 0;
        return result;
    }

    static std::vector<std::unique_ptr<UndoStepScope>> open_steps;
    static unsigned long gesture;
};

std::vector<std::unique_ptr<UndoStepScope>> UndoStack::open_steps;
unsigned long UndoStack::gesture = 0;

struct Scenario {
    const char *name;
    const char *script;
    int result;            // of the last step
    int count;             // undo_count afterwards
    const char *undo_label;
    const char *redo_label;
    const char *events;    // of the last step
    const char *messages;  // of the last step, as a Tcl list
    int status_calls;      // of the last step
};

const Scenario kScenarios[] = {
    {"push keeps the record", "+a +b", 1, 2, "b", "", "x:b", "", 0},
    {"the 51st push drops the oldest", "+r*51", 1, 50, "r51", "", "x:r51 D:r1", "", 0},
    {"a lowered limit drops one per push", "+r*10 L3 +s", 1, 10, "s", "", "x:s D:r1", "", 0},
    {"no clean-up goes above the limit", "~r*55", 1, 55, "r55", "", "x:r55", "", 0},
    {"then each clean-up push drops one", "~r*55 +s", 1, 55, "s", "", "x:s D:r1", "", 0},
    {"and the next drops the next", "~r*55 +s +t", 1, 55, "t", "", "x:t D:r2", "", 0},
    {"further_undos 0 on push destroys older records", "+a +b 0c", 1, 1, "c", "",
     "x:c D:b D:a", "", 0},
    {"later records undo down to it", "+a 0c +d +e u u", 1, 1, "c", "d", "u:d",
     "{undoing d...} {undo d done}", 1},
    {"undoing it empties the undo list", "+a 0c u", 1, 0, "", "c", "u:c",
     "{undoing c...} {undo c done}", 1},
    {"redoing it makes it the only record", "+a 0c u r", 1, 1, "c", "", "r:c",
     "{redoing c...} {redo c done}", 1},
    {"undo moves the newest to the redo list", "+a +b u", 1, 1, "a", "b", "u:b",
     "{undoing b...} {undo b done}", 1},
    {"undo then redo restores count and labels", "+a +b u r", 1, 2, "b", "", "r:b",
     "{redoing b...} {redo b done}", 1},
    {"a push after undo ends the redo list", "+a +b u +c", 1, 2, "c", "", "x:c D:b", "", 0},
    {"abort in execute changes nothing", "+a +b u !c", 0, 1, "a", "b", "x:c D:c", "", 1},
    {"a record aborted before the push is destroyed", "+a ^b", 0, 1, "a", "", "D:b", "", 1},
    {"undo on an empty stack", "u", 1, 0, "", "", "", "{nothing to undo.}", 0},
    {"redo with nothing undone", "+a r", 1, 1, "a", "", "", "{nothing to redo.}", 0},
    {"undo after undoing everything", "+a u u", 1, 0, "", "a", "", "{nothing to undo.}", 0},
    // Undo off: the record takes effect and every record older than it goes.
    {"undo off executes and destroys", "L0 +a", 1, 0, "", "", "x:a D:a", "", 0},
    {"undo off clears both lists", "+a +b u L0 +c", 1, 0, "", "", "x:c D:c D:a D:b", "", 0},
    {"a negative limit is off", "+a L-1 +b", 1, 0, "", "", "x:b D:b D:a", "", 0},
    {"undo off: an abort answers 0", "+a +b u L0 !c", 0, 1, "a", "b", "x:c D:c", "", 1},
    {"undo off: undo is silent", "+a +b u L0 u", 1, 1, "a", "b", "", "", 0},
    {"undo off: redo is silent", "+a +b u L0 r", 1, 1, "a", "b", "", "", 0},
    {"undo off: clear_all still clears", "+a +b u L0 C", 1, 0, "", "", "D:a D:b", "", 0},
    {"nothing survives into undo on again", "+a +b u L0 C L50 r", 1, 0, "", "", "",
     "{nothing to redo.}", 0},
    // Taking back: undone newest first and destroyed, nothing to redo.
    {"take back the newest two", "+a +b u +c +d T2", 1, 1, "a", "", "u:d D:d u:c D:c", "", 1},
    {"take back nothing", "+a T0", 1, 1, "a", "", "", "", 0},
    {"take back more than is kept", "+a +b T3", 0, 2, "b", "", "", "", 0},
    {"take back with undo off", "+a L0 T1", 0, 1, "a", "", "", "", 0},
    // The limit counts steps; a step is dropped whole or kept whole.
    {"a step counts once against the limit", "L2 [ +a1 +a2 +a3 ] +b", 1, 4, "b", "", "x:b", "",
     0},
    {"the oldest step is dropped whole", "L2 [ +a1 +a2 +a3 ] +b +c", 1, 2, "c", "",
     "x:c D:a3 D:a2 D:a1", "", 0},
    {"the newest step is never cut", "L1 +b [ +a1 +a2", 1, 2, "a2", "", "x:a2", "", 0},
    {"at limit 1 one undo takes the whole step back", "L1 +b [ +m +e ] u", 1, 0, "", "m",
     "u:e u:m", "{undoing e...} {undo e done} {undoing m...} {undo m done}", 1},
    {"undo and redo keep the count of steps", "L2 [ +a1 +a2 ] +b u u r r +c", 1, 2, "c", "",
     "x:c D:a2 D:a1", "", 0},
    {"taking back part of a step keeps it counted", "L2 [ +a1 +a2 ] [ +b1 +b2 ] T1 +c", 1, 2,
     "c", "", "x:c D:a2 D:a1", "", 0},
    // A gesture's parts, pushed at different events, are one step.
    {"a gesture's parts undo together", "+x ga gb u", 1, 1, "x", "a", "u:b u:a",
     "{undoing b...} {undo b done} {undoing a...} {undo a done}", 1},
    {"a part pushed inside a word joins the gesture", "ga [ +w gb ] u", 1, 2, "w", "b", "u:b",
     "{undoing b...} {undo b done}", 1},
    {"the next gesture is a step of its own", "ga gb G gc u", 1, 2, "b", "c", "u:c",
     "{undoing c...} {undo c done}", 1},
};

TEST_F(UndoStack, Scenarios)
{
    for (const Scenario &scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        EXPECT_EQ(run_script(scenario.script), scenario.result);
        EXPECT_EQ(undo_count, scenario.count);
        EXPECT_EQ(tcl_value("set ::undo_label"), scenario.undo_label);
        EXPECT_EQ(tcl_value("set ::redo_label"), scenario.redo_label);
        EXPECT_EQ(joined(events), scenario.events);
        EXPECT_EQ(tcl_value("set ::messages"), scenario.messages);
        EXPECT_EQ(tcl_value("set ::status_calls"), std::to_string(scenario.status_calls));
        // A fresh stack for the next one; the fixture's own TearDown ends
        // the last.
        TearDown();
        SetUp();
    }
}

void nested_push_outer()
{
    add_undoable("n", new FakeRecord("n"));
}

// A gesture held through the test records where the stack announced a
// change of the scene.
class AnnouncedHold : public GestureHold {
public:
    void let_go() override { events.push_back("S"); }
};

TEST_F(UndoStack, SceneChangeIsAnnouncedBeforeEachChange)
{
    AnnouncedHold hold;
    hold.take();
    struct Case {
        const char *script;
        const char *events;
    };
    const Case cases[] = {
        {"+a", "S x:a"},
        {"+a u", "S u:a"},
        {"+a u r", "S r:a"},
        {"+a +b T1", "S u:b D:b"},
        {"+a u C", "S S D:a"},
        // Nothing changes: nothing is announced.
        {"^a", "D:a"},
        {"u", ""},
        {"+a r", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        run_script(c.script);
        EXPECT_EQ(joined(events), c.events);
        TearDown();
        SetUp();
    }
    // A push refused while another runs announces nothing either.
    auto *pushed = new FakeRecord("c");
    pushed->during_execute = nested_push_outer;
    testing::internal::CaptureStdout();
    add_undoable("c", pushed);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(joined(events), "S x:c D:n");
}

TEST_F(UndoStack, UndoWalksBackNewestFirst)
{
    run_script("+r*51 +s");
    events.clear();
    for (int i = 0; i < 55; i++)
        UNDO();
    std::string expected = "u:s";
    for (int i = 51; i >= 3; i--)
        expected += " u:r" + std::to_string(i);
    EXPECT_EQ(joined(events), expected) << "r1 and r2 were dropped, oldest first";
    EXPECT_EQ(undo_count, 0);
    EXPECT_EQ(tcl_value("lindex $::messages end"), "nothing to undo.");
}

void nested_undo_and_redo()
{
    UNDO();
    REDO();
}

TEST_F(UndoStack, NestedUndoOrRedoIsRefused)
{
    run_script("+a +b u");
    events.clear();
    int saved_debug = debug;
    debug = 1;

    // A nested call during a push, as from an event pumped by its messages.
    auto *pushed = new FakeRecord("c");
    pushed->during_execute = nested_undo_and_redo;
    auto *undone = new FakeRecord("d");
    undone->during_undo = nested_undo_and_redo;
    testing::internal::CaptureStdout();
    EXPECT_EQ(add_undoable("c", pushed), 1);
    EXPECT_EQ(add_undoable("d", undone), 1);
    UNDO(); // and one during an undo
    std::string trace = testing::internal::GetCapturedStdout();
    debug = saved_debug;

    EXPECT_EQ(joined(events), "x:c D:b x:d u:d") << "no nested undo or redo ran";
    EXPECT_EQ(undo_count, 2);
    EXPECT_EQ(tcl_value("set ::undo_label"), "c");
    EXPECT_EQ(tcl_value("set ::redo_label"), "d");
    size_t busy_lines = 0;
    for (size_t at = trace.find("undo busy"); at != std::string::npos;
         at = trace.find("undo busy", at + 1))
        busy_lines++;
    EXPECT_EQ(busy_lines, 4u) << trace;
}

int nested_push_result = -1;

void nested_push()
{
    nested_push_result = add_undoable("n", new FakeRecord("n"));
}

TEST_F(UndoStack, NestedPushIsRefusedUnexecuted)
{
    auto *pushed = new FakeRecord("c");
    pushed->during_execute = nested_push;
    testing::internal::CaptureStdout();
    EXPECT_EQ(add_undoable("c", pushed), 1);
    EXPECT_EQ(nested_push_result, 0);
    nested_push_result = -1;

    auto *undone = new FakeRecord("d");
    undone->during_undo = nested_push;
    EXPECT_EQ(add_undoable("d", undone), 1);
    UNDO();
    EXPECT_EQ(nested_push_result, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "n: refused while an undo, redo or undoable change is in progress\n"
              "n: refused while an undo, redo or undoable change is in progress\n");

    EXPECT_EQ(joined(events), "x:c D:n x:d u:d D:n") << "the nested record never ran";
    EXPECT_EQ(undo_count, 1);
    EXPECT_EQ(tcl_value("set ::undo_label"), "c");
    EXPECT_EQ(tcl_value("set ::redo_label"), "d");
}

TEST_F(UndoStack, BaseRecordReportsMissingOperations)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(add_undoable("plain", new Undoable), 1);
    UNDO();
    REDO(); // the base redo is execute
    Undoable loose;
    loose.repeat();
    loose.repeatable = 1;
    loose.repeat();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "NO EXECUTE DEFINED FOR UNDOABLE\n"
              "NO UNDO DEFINED FOR UNDOABLE\n"
              "NO EXECUTE DEFINED FOR UNDOABLE\n"
              "repeat called on no redoable Undoable\n"
              "NO EXECUTE DEFINED FOR UNDOABLE\n");
    EXPECT_EQ(undo_count, 1);
    EXPECT_EQ(tcl_value("set ::undo_label"), "plain");
    EXPECT_EQ(loose.user_break(), 0);
}

// A step that makes another object current (or none) and leaves the
// current object alone when undone or redone, as a record that restores a
// selection of several objects does.
class CurrentSwitch : public Undoable {
public:
    explicit CurrentSwitch(VorlObject *to) : to_(to) {}
    void execute() override { set_current_object(to_); }
    void undo() override {}
    void redo() override {}

private:
    VorlObject *to_;
};

// Whatever a step's undo and redo do, the stack makes current again the
// object it found before the step and after it; one that has left the
// scene is never made current.
TEST_F(UndoStack, UndoAndRedoGiveBackTheCurrentObject)
{
    fixture::reset_scene();
    VorlObject *a = fixture::add_to_world(fixture::cube("a"));
    VorlObject *b = fixture::add_to_world(fixture::cube("b"));
    set_current_object(a);
    add_undoable("to b", new CurrentSwitch(b));
    add_undoable("to none", new CurrentSwitch(nullptr));
    struct Step {
        int (*run)();
        VorlObject *current;
    };
    const Step steps[] = {{UNDO, b}, {UNDO, a}, {REDO, b}, {REDO, nullptr}, {UNDO, b}};
    for (const Step &step : steps) {
        step.run();
        EXPECT_EQ(get_current_object(), step.current) << (step.run == UNDO ? "undo" : "redo");
    }
    object_remove_child(world, a);
    UNDO();
    EXPECT_EQ(get_current_object(), b) << "a left the scene";
    clear_all_redos();
    object_free(a);
    set_current_object(nullptr);
}

} // namespace
