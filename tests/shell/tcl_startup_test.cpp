// tcl_startup_test.cpp: the UI script loader, the linked variables and Tcl's start without a
// display.
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "shell/program.h"
#include "shell/tcl_bridge.h"
#include "shell/undo.h"
#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// These are the UI scripts in the order the loader runs them. The position of each name matters:
// first_scripts takes a prefix of this list, and the fallback test puts its own script in at index
// 10, where "vorl" is.
const char *const kScriptOrder[] = {
    "vorlutil",    "vorlkeys",  "combobox",   "vorlops",    "vorlobject", "vorlhier",
    "vorlpalette", "vorlprefs", "vorlfsbox",  "vorlview",   "vorl",       "vorluvedit",
    "vorlplugins", "vorltips",  "vorlrender", "vorlobjlib", "vorlttfont",
};

// Each test runs in a fresh directory with a bare interpreter; the working
// directory and VORL_HOME are put back afterwards.
class TclStartup : public testing::Test
{
  protected:
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
    void SetUp() override
    {
        // getcwd with a null buffer allocates with malloc, so the path is copied into a string and
        // the buffer freed.
        char *cwd = getcwd(nullptr, 0);
        old_cwd_ = cwd;
        free(cwd);
        old_home_ = VORL_HOME;
        ASSERT_FALSE(dir_.path().empty());
        // VORL_HOME is given Tcl's allocator because, once linked, Tcl frees its old text when a
        // script assigns it. TearDown frees it with Tcl_Free for the same reason.
        VORL_HOME = Tcl_Alloc(dir_.path().size() + 1);
        snprintf(VORL_HOME, dir_.path().size() + 1, "%s", dir_.path().c_str());
        interp = Tcl_CreateInterp();
    }
    void TearDown() override
    {
        // Guards against a test that has already deleted the interpreter and left interp null.
        if (interp)
            Tcl_DeleteInterp(interp);
        interp = nullptr;
        Tcl_Free(VORL_HOME);
        VORL_HOME = old_home_;
        // Tests chdir into subdirectories of the temporary directory, so the old working directory
        // is restored for the tests that follow.
        EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    }

    // tcl/<name>.tcl under root for each name; each appends its name to
    // ::loaded, except failing, which raises an error first.
    void make_scripts(const std::string &root, const char *missing, const char *failing)
    {
        // mkdir results are ignored, because root may already exist, as it does when it is
        // dir_.path() itself.
        mkdir(root.c_str(), 0700);
        mkdir((root + "/tcl").c_str(), 0700);
        for (const char *name : kScriptOrder) {
            std::string text = "lappend ::loaded " + std::string(name) + "\n";
            // A missing script is skipped before any file is written, so no file with that name
            // exists at all.
            if (missing && std::string(missing) == name)
                continue;
            if (failing && std::string(failing) == name)
                text = "error \"boom in " + std::string(name) + "\"\n" + text;
            EXPECT_TRUE(write_file(root + "/tcl/" + name + ".tcl", text)) << root;
        }
    }
    std::string loaded()
    {
        const char *value = Tcl_GetVar(interp, "loaded", TCL_GLOBAL_ONLY);
        // Tcl_GetVar returns null when ::loaded is unset, which reads here as "".
        return value ? value : "";
    }

    TempDir dir_{"vorl_tcl_startup_"};
    std::string old_cwd_;
    char *old_home_ = nullptr;
};

// The names of the first count scripts, as ::loaded lists them.
std::string first_scripts(int count)
{
    std::string names;
    // For example, first_scripts(2) is "vorlutil vorlkeys", and first_scripts(0) is "".
    for (int i = 0; i < count; i++)
        names += (i ? " " : "") + std::string(kScriptOrder[i]);
    return names;
}

struct LoaderCase {
    const char *name;
    const char *missing; // script left out
    const char *failing; // script that raises an error
    // The expected return value of read_vorltcl_files: 1 when every script ran, 0 otherwise.
    int result;
    int loaded;          // scripts that ran, in order
    const char *printed; // a line the loader prints
};

// In each failing case, the loaded count equals the index of the script that is missing or fails:
// vorlops at 3, vorlhier at 5, vorlttfont at 16. A missing "vorl" gives 0 even though it sits at
// index 10, because nothing runs at all.
const LoaderCase kLoaderCases[] = {
    {"all present", nullptr, nullptr, 1, 17, nullptr},
    {"an error stops the loading", nullptr, "vorlops", 0, 3,
     "TCL ERROR IN Vorl in tcl/vorlops.tcl:\nboom in vorlops\n"},
    {"a missing script stops the loading", "vorlhier", nullptr, 0, 5,
     "can't eval TCL file 'tcl/vorlhier.tcl', tried @/tcl/vorlhier.tcl too - file not found\n"
     "Vorl may have been installed incorectly.\n"},
    {"no main script: nothing runs", "vorl", nullptr, 0, 0,
     "\nCan't find tcl/vorl.tcl.  Please set the environment variable VORL_HOME\n"},
    {"the last script fails", nullptr, "vorlttfont", 0, 16, "in tcl/vorlttfont.tcl:\n"},
};

TEST_F(TclStartup, ScriptsRunInOrderUntilTheFirstFailure)
{
    for (const LoaderCase &c : kLoaderCases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own subdirectory, named by its index in the table through pointer
        // difference, so one case's scripts never mix with another's.
        std::string root = dir_.path() + "/" + std::to_string(&c - kLoaderCases);
        make_scripts(root, c.missing, c.failing);
        ASSERT_EQ(chdir(root.c_str()), 0);
        // The interpreter is shared by all cases, so ::loaded from the previous case is cleared
        // first.
        Tcl_UnsetVar(interp, "loaded", TCL_GLOBAL_ONLY);

        testing::internal::CaptureStdout();
        int result = read_vorltcl_files();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(loaded(), first_scripts(c.loaded));
        if (c.printed) {
            std::string expected = c.printed;
            // An '@' in the expected text stands for the VORL_HOME path, which the missing-file
            // message names as its second attempt.
            size_t at = expected.find('@');
            if (at != std::string::npos)
                expected.replace(at, 1, VORL_HOME);
            EXPECT_NE(printed.find(expected), std::string::npos) << printed;
        } else {
            EXPECT_EQ(printed, "");
        }
        // ui_scripts_installed is expected to be 0 only when the main script "vorl" is absent.
        EXPECT_EQ(ui_scripts_installed(), c.missing && std::string(c.missing) == "vorl" ? 0 : 1);
    }
}

// A script not in the working directory is taken from VORL_HOME; one that
// is there is taken from there.
TEST_F(TclStartup, ScriptsFallBackToVorlHome)
{
    // The full set of scripts goes into VORL_HOME, while the working directory holds only its own
    // vorl.tcl.
    make_scripts(dir_.path(), nullptr, nullptr);
    std::string elsewhere = dir_.path() + "/elsewhere";
    mkdir(elsewhere.c_str(), 0700);
    mkdir((elsewhere + "/tcl").c_str(), 0700);
    EXPECT_TRUE(write_file(elsewhere + "/tcl/vorl.tcl", "lappend ::loaded local_vorl\n"));
    ASSERT_EQ(chdir(elsewhere.c_str()), 0);

    EXPECT_EQ(read_vorltcl_files(), 1);
    // Scripts 0 to 9 come from VORL_HOME, then local_vorl takes index 10's place, then indices 11
    // to 16 come from VORL_HOME again.
    std::string expected = first_scripts(10) + " local_vorl";
    for (int i = 11; i < 17; i++)
        expected += " " + std::string(kScriptOrder[i]);
    EXPECT_EQ(loaded(), expected);
}

TEST_F(TclStartup, EvalFileReportsErrorsAndAnswers)
{
    EXPECT_TRUE(write_file(dir_.path() + "/good.tcl", "set x 4\nexpr {$x * 2}\n"));
    EXPECT_TRUE(write_file(dir_.path() + "/bad.tcl", "error nope\n"));
    // The file's last command gives the result: x is 4, so expr yields 8.
    EXPECT_STREQ(tcl_eval_file((dir_.path() + "/good.tcl").c_str()), "8");

    testing::internal::CaptureStdout();
    // On error the function returns the error message and prints a report with the file path, the
    // message and a stack trace.
    EXPECT_STREQ(tcl_eval_file((dir_.path() + "/bad.tcl").c_str()), "nope");
    std::string printed = testing::internal::GetCapturedStdout();
    const std::string head =
        "TCL ERROR IN Vorl in " + dir_.path() + "/bad.tcl:\nnope\nStack Trace:\n";
    EXPECT_EQ(printed.rfind(head, 0), 0u) << printed;
}

TEST_F(TclStartup, LinkedVariables)
{
    link_c_and_ui_vars();
    // Joins the return code and the result, so "0 ..." means TCL_OK and "1 ..." means TCL_ERROR.
    auto eval = [](const char *script) {
        int code = Tcl_Eval(interp, script);
        return std::to_string(code) + " " + Tcl_GetStringResult(interp);
    };
    EXPECT_EQ(eval("set vorl_version_string"), "0 Vorl 6.8.14 ");
    EXPECT_EQ(eval("set vorl_platform"), "0 Linux");
    EXPECT_EQ(eval("set vorl_version_number"), "0 6.0");
    EXPECT_EQ(eval("set vorl_version_revision"), "0 8.14");
    EXPECT_EQ(eval("set VORL_HOME"), "0 " + dir_.path());
    EXPECT_EQ(eval("set viewsetting"), "0 ");

    // The core's own state is read-only to the scripts.
    for (const char *name : {"vorl_version_string", "vorl_version_number", "vorl_platform",
                             "undo_count", "objects_are_hidden", "objects_are_locked"}) {
        SCOPED_TRACE(name);
        std::string script = std::string("set ") + name + " 3";
        EXPECT_EQ(eval(script.c_str()).substr(0, 2), "1 ");
    }
    EXPECT_STREQ(vorl_version_string, "Vorl 6.8.14 ");
    EXPECT_EQ(undo_count, 0);

    // Strings the scripts may assign: Tcl frees the old text each time.
    EXPECT_EQ(eval("set viewsetting a; set viewsetting bb; set VORL_HOME /x; set VORL_HOME /yy"),
              "0 /yy");
    // After several assignments, the C pointers hold the last text each script assigned.
    EXPECT_STREQ(viewsetting, "bb");
    EXPECT_STREQ(VORL_HOME, "/yy");
    // The boolean link accepts "yes" as 1, and the integer link takes 4.
    EXPECT_EQ(eval("set unsaved_changes yes; set escape_pressed 4"), "0 4");
    EXPECT_EQ(unsaved_changes, 1);
    EXPECT_EQ(escape_pressed, 4);
    EXPECT_EQ(eval("set drawmode_preserve"), "0 0");
    EXPECT_EQ(eval("set drawmode_preserve true"), "0 true");
    EXPECT_EQ(drawmode_preserve, 1);
    // Setting 2 returns TCL_OK, yet the C variable stays at 1.
    EXPECT_EQ(eval("set drawmode_preserve 2").substr(0, 2), "0 ");
    EXPECT_EQ(drawmode_preserve, 1);
    // A change made on the C side shows in the next read from the script.
    drawmode_preserve = 0;
    EXPECT_EQ(eval("set drawmode_preserve"), "0 0");

    for (const char *name :
         {"vorl_version_string", "vorl_version_number", "vorl_version_revision", "vorl_platform",
          "VORL_HOME", "viewsetting", "undo_count", "objects_are_hidden", "objects_are_locked",
          "unsaved_changes", "escape_pressed", "drawmode_preserve"})
        Tcl_UnlinkVar(interp, name);
    unsaved_changes = 0;
    escape_pressed = 0;
}

// A change the core makes reaches the scripts' traces on the variable.
TEST_F(TclStartup, UpdateLinkedVarFiresScriptTraces)
{
    link_c_and_ui_vars();
    ASSERT_EQ(Tcl_Eval(interp, "set ::seen {}; trace add variable ::unsaved_changes write "
                               "{apply {{args} {lappend ::seen $::unsaved_changes}}}"),
              TCL_OK);
    unsaved_changes = 1;
    testing::internal::CaptureStdout();
    // The linked variable is found by its C address. The second call passes an address that was
    // never linked, which only prints "variable not found".
    ui_update_linked_var(&unsaved_changes);
    int unknown;
    ui_update_linked_var(&unknown);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ui_update_linked_var - variable not found\n");
    // The write trace fired once, for the update to 1.
    EXPECT_STREQ(Tcl_GetVar(interp, "seen", TCL_GLOBAL_ONLY), "1");
    Tcl_UnlinkVar(interp, "unsaved_changes");
    unsaved_changes = 0;
}

// Hiding an object and resetting hide and lock reach the scripts' traces on
// the flags.
TEST_F(TclStartup, HideAndLockFlagsReachTheScripts)
{
    // Starts from a known empty scene. Hiding and locking the cube each raise a flag, and
    // reset_hide_lock writes both back to 0. The traces record each write in that order.
    fixture::reset_scene();
    link_c_and_ui_vars();
    ASSERT_EQ(Tcl_Eval(interp, "set ::seen {}; foreach v {objects_are_hidden objects_are_locked} {"
                               "trace add variable ::$v write "
                               "[list apply {{v args} {lappend ::seen $v [set ::$v]}} $v]}"),
              TCL_OK);
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
    object_set_visible(cube, 0);
    object_set_locked(cube, 1);
    reset_hide_lock();
    EXPECT_STREQ(Tcl_GetVar(interp, "seen", TCL_GLOBAL_ONLY),
                 "objects_are_hidden 1 objects_are_locked 1 objects_are_hidden 0 "
                 "objects_are_locked 0");
    fixture::reset_scene();
}

// Tcl starts from the system's library when VORL_HOME has none; without a
// display Tk cannot start, which is a failure to report.
TEST_F(TclStartup, InitWithoutDisplayFailsAtTk)
{
    // init_tcl_stuff makes its own interpreter, so the fixture's interpreter is deleted first.
    Tcl_DeleteInterp(interp);
    interp = nullptr;
    const char *display_env = getenv("DISPLAY");
    std::string saved_display = display_env ? display_env : "";
    // With DISPLAY unset, Tk cannot reach a display and its start fails.
    unsetenv("DISPLAY");

    char *argv[] = {const_cast<char *>("vorl"), nullptr};
    testing::internal::CaptureStdout();
    int result = init_tcl_stuff(1, argv);
    std::string printed = testing::internal::GetCapturedStdout();
    if (display_env)
        setenv("DISPLAY", saved_display.c_str(), 1);

    // The call returns 0, yet interp stays set, because the Tcl part succeeded and only Tk failed.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(printed.rfind("TK failed\nTCL ERROR IN Vorl in initing dynamic TK:\n", 0), 0u)
        << printed;
    ASSERT_NE(interp, nullptr);
    // Tcl itself is up: its library was found.
    EXPECT_EQ(Tcl_Eval(interp, "info exists tcl_library"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "1");
    // After the call the working directory is dir_.path(), the VORL_HOME set in SetUp. TearDown
    // restores the old one.
    char *cwd = getcwd(nullptr, 0);
    EXPECT_EQ(std::string(cwd), dir_.path());
    free(cwd);
}

} // namespace
