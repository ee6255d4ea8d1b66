// tcl_bridge_test.cpp: the core's calls into the scripts, against a bare interpreter.
#include "model/notify.h"
#include "shell/tcl_bridge.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <string>

namespace {

// Stub procedures that record each call as a list of its words in ::calls.
const char kStubs[] = R"tcl(
    set ::calls {}
    proc display_message {args} { lappend ::calls [linsert $args 0 display_message] }
    proc sync_ui {args} { lappend ::calls [linsert $args 0 sync_ui] }
    proc set_progress_bar {args} { lappend ::calls [linsert $args 0 set_progress_bar] }
    proc record {args} { lappend ::calls [linsert $args 0 record]; return done }
    proc tk_messageBox {args} { lappend ::calls [linsert $args 0 tk_messageBox]; return ok }
)tcl";

class TclBridge : public testing::Test {
protected:
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
    void SetUp() override
    {
        interp = Tcl_CreateInterp();
        ASSERT_EQ(Tcl_Eval(interp, kStubs), TCL_OK);
        current_progress = 0;
    }
    void TearDown() override
    {
        Tcl_DeleteInterp(interp);
        interp = nullptr;
    }

    // The recorded calls, one per line, each as a proper Tcl list.
    static std::string calls()
    {
        Tcl_Eval(interp, "join $::calls \\n");
        return Tcl_GetStringResult(interp);
    }
    // Word i of the only recorded call.
    static std::string word(int i)
    {
        Tcl_Eval(interp, ("lindex [lindex $::calls 0] " + std::to_string(i)).c_str());
        return Tcl_GetStringResult(interp);
    }
    static int call_count()
    {
        Tcl_Eval(interp, "llength $::calls");
        return atoi(Tcl_GetStringResult(interp));
    }
};

// Texts the scripts must receive as one word, exactly, without running any
// part of them.
const char *const kHostileTexts[] = {
    "plain",
    "a \"b\" [exec touch %s] $x",
    "[exec touch %s]",
    "}{ unbalanced { brace",
    "back\\slash \\t and \\n escapes",
    "semi; exec touch %s; #",
    "",
};

TEST_F(TclBridge, TextsReachTheScriptsVerbatim)
{
    char marker[] = "/tmp/vorl_tcl_bridge_XXXXXX";
    int fd = mkstemp(marker);
    ASSERT_GE(fd, 0);
    close(fd);
    unlink(marker);

    for (const char *pattern : kHostileTexts) {
        SCOPED_TRACE(pattern);
        std::string text = pattern;
        size_t at;
        while ((at = text.find("%s")) != std::string::npos)
            text.replace(at, 2, marker);

        Tcl_Eval(interp, "set ::calls {}");
        display_message("%s", text.c_str());
        EXPECT_EQ(call_count(), 1);
        EXPECT_EQ(word(1), text);

        Tcl_Eval(interp, "set ::calls {}");
        EXPECT_STREQ(tcl_call("record", text.c_str(), "second", nullptr), "done");
        EXPECT_EQ(word(1), text);
        EXPECT_EQ(word(2), "second");

        Tcl_Eval(interp, "set ::calls {}");
        EXPECT_EQ(message_dialog("%s", text.c_str()), 1);
        EXPECT_EQ(word(4), text);
        EXPECT_EQ(access(marker, F_OK), -1) << "a script ran";
        unlink(marker);
    }
}

TEST_F(TclBridge, MessageDialogWordsAndAnswer)
{
    EXPECT_EQ(message_dialog("saved %d objects", 3), 1);
    EXPECT_EQ(calls(),
              "tk_messageBox -title {Vorl message} -message {saved 3 objects} -type ok -icon info "
              "-parent .");
    EXPECT_STREQ(Tcl_GetVar(interp, "tkms", TCL_GLOBAL_ONLY), "ok");
}

TEST_F(TclBridge, LongTextsAreNotCut)
{
    std::string text(5000, 'x');
    text += "END";
    display_message("%s", text.c_str());
    EXPECT_EQ(word(1), text);
    EXPECT_EQ(tcl_command("string length \"%s\"", text.c_str()), std::to_string(text.size()));
}

TEST_F(TclBridge, StatusAndProgressCalls)
{
    display_status();
    set_progress_bar(30);
    EXPECT_EQ(calls(), "sync_ui\nset_progress_bar 30");
    EXPECT_EQ(current_progress, 30);
}

TEST_F(TclBridge, TclCommandEvaluatesAndReportsErrors)
{
    EXPECT_STREQ(tcl_command("expr {%d + 1}", 41), "42");

    testing::internal::CaptureStdout();
    std::string result = tcl_command("error %s", "boom");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TCL ERROR IN Vorl in error boom:\nboom\n"
              "Stack Trace:\nboom\n    while executing\n\"error boom\"\n\n");
    EXPECT_EQ(result, "boom");

    // A call's report names the command as a proper list.
    testing::internal::CaptureStdout();
    tcl_call("no_such_proc", "two words", nullptr);
    std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(report.rfind("TCL ERROR IN Vorl in no_such_proc {two words}:\n"
                           "invalid command name \"no_such_proc\"\nStack Trace:\n",
                           0),
              0u)
        << report;
}

// The message box's answer lands in the global ::tkms even when the core is
// called from inside a procedure.
TEST_F(TclBridge, DialogAnswerIsGlobal)
{
    Tcl_CreateObjCommand(
        interp, "ask",
        [](ClientData, Tcl_Interp *, int, Tcl_Obj *const *) {
            message_dialog("from a proc");
            return TCL_OK;
        },
        nullptr, nullptr);
    ASSERT_EQ(Tcl_Eval(interp, "proc p {} { ask; info exists tkms }; set local [p]"), TCL_OK);
    EXPECT_STREQ(Tcl_GetVar(interp, "local", TCL_GLOBAL_ONLY), "0");
    EXPECT_STREQ(Tcl_GetVar(interp, "tkms", TCL_GLOBAL_ONLY), "ok");
}

TEST(TclBridgeHeadless, MessagesGoToStandardOutput)
{
    ASSERT_EQ(interp, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(message_dialog("can't open %s", "x.vorl"), 1);
    EXPECT_STREQ(tcl_command("set_undo_string %d", 4), "");
    display_message("quiet");
    display_status();
    set_progress_bar(50);
    EXPECT_STREQ(tcl_call("record", "x", nullptr), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't open x.vorl\nset_undo_string 4\n");
}

struct TickCase {
    int total, done;
    const char *sent; // the set_progress_bar call, or "" for none
};

// One run: each step sees the progress the earlier steps left.
const TickCase kTicks[] = {
    {7, 3, ""},                        // 42%: not a multiple of 10
    {100, 40, "set_progress_bar 40"},
    {1000, 405, ""},                   // 40% again: already shown
    {100, 0, ""},                      // 0% is never sent
    {100, 50, "set_progress_bar 50"},
    {0, 5, ""},                        // no total: nothing, and no division by zero
    {-3, 1, ""},
    {1, INT_MAX, ""},                  // far outside int percentages
    {3, 3, "set_progress_bar 100"},
    {10, 1, "set_progress_bar 10"},
};

TEST_F(TclBridge, ProgressTickSendsNewTensOnly)
{
    for (const TickCase &c : kTicks) {
        SCOPED_TRACE(std::to_string(c.total) + ", " + std::to_string(c.done));
        Tcl_Eval(interp, "set ::calls {}");
        set_progress_bar_tick(c.total, c.done);
        EXPECT_EQ(calls(), c.sent);
    }
}

// Names and labels are single words, whatever they hold; NULL and "" both
// clear a label.
TEST_F(TclBridge, LabelsMenusAndPopup)
{
    ASSERT_EQ(Tcl_Eval(interp, "proc set_undo_string {args} { lappend ::calls [linsert $args 0 undo] }\n"
                               "proc set_redo_string {args} { lappend ::calls [linsert $args 0 redo] }\n"
                               "proc popup_3d_menu {args} { lappend ::calls [linsert $args 0 popup] }\n"
                               "proc .mbar.object.menu.texture {args} { lappend ::calls $args }"),
              TCL_OK);
    set_undo_string("move [x]");
    set_undo_string(nullptr);
    set_redo_string("");
    popup_3d_menu(10, -2);
    create_texture_menubutton("a \"b\" $c", 0);
    create_texture_menubutton("wood", 1);
    EXPECT_EQ(calls(), "undo {move [x]}\nundo {}\nredo {}\npopup 10 -2\nadd separator\n"
                       "add command -label {a \"b\" $c} -command {vorl set_texture 0}\n"
                       "add command -label wood -command {vorl set_texture 1}");
}

} // namespace
