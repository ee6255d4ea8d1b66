// tcl_access_test.cpp: the core's reads and writes of Tcl variables and its event pumping.
#include "shell/tcl_bridge.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <string>

namespace {

// Each test gets a fresh interpreter in the global interp that the bridge functions use. TearDown
// sets it back to null so that headless tests find no interpreter.
class TclAccess : public testing::Test
{
  protected:
    // Tcl_FindExecutable sets up Tcl's library state once, before any interpreter is created.
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
    void SetUp() override { interp = Tcl_CreateInterp(); }
    void TearDown() override
    {
        Tcl_DeleteInterp(interp);
        interp = nullptr;
    }
};

// The core is called from inside the scripts' procedures; its variables are
// still the global ones.
TEST_F(TclAccess, VariablesAreGlobal)
{
    Tcl_CreateObjCommand(
        interp, "core",
        [](ClientData, Tcl_Interp *, int, Tcl_Obj *const *) {
            tcl_set_int("count", -42);
            tcl_set_string("text", "a [b] $c");
            tcl_set_string("none", nullptr);
            // The lambda has no captures, so it reaches the interpreter only through the global
            // interp. TCL_VOLATILE has Tcl copy the text into the result.
            Tcl_SetResult(interp, const_cast<char *>(tcl_get_string("outer")), TCL_VOLATILE);
            return TCL_OK;
        },
        nullptr, nullptr);
    ASSERT_EQ(Tcl_Eval(interp, "set outer global; proc p {} { set outer local; core }; p"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "global");
    EXPECT_STREQ(tcl_get_string("count"), "-42");
    EXPECT_STREQ(tcl_get_string("text"), "a [b] $c");
    // Setting from a null pointer leaves an empty value, but a variable that was never set reads
    // back as null.
    EXPECT_STREQ(tcl_get_string("none"), "");
    EXPECT_EQ(tcl_get_string("never_set"), nullptr);
}

TEST_F(TclAccess, SettingAnArrayReportsTheError)
{
    ASSERT_EQ(Tcl_Eval(interp, "set arr(x) 1"), TCL_OK);
    // The error report goes to standard output. The rfind at position 0 checks only that the
    // report begins with this text.
    testing::internal::CaptureStdout();
    tcl_set_int("arr", 3);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("TCL ERROR IN Vorl in arr:\ncan't set \"arr\": variable is array\n", 0),
              0u)
        << printed;
}

TEST_F(TclAccess, PendingEventsRun)
{
    ASSERT_EQ(Tcl_Eval(interp, "after idle {lappend ::ran idle}; after 0 {lappend ::ran timer}"),
              TCL_OK);
    // The timer ran before the idle callback even though the idle callback was queued first, which
    // gives the order "timer idle".
    handle_tcl_events();
    EXPECT_STREQ(tcl_get_string("ran"), "timer idle");

    ASSERT_EQ(Tcl_Eval(interp, "after idle {lappend ::ran again}"), TCL_OK);
    // tcl_update also runs an idle callback queued after the first pump.
    tcl_update();
    EXPECT_STREQ(tcl_get_string("ran"), "timer idle again");
}

TEST(TclAccessHeadless, NothingWithoutInterpreter)
{
    ASSERT_EQ(interp, nullptr);
    tcl_set_int("x", 1);
    tcl_set_string("x", "y");
    EXPECT_EQ(tcl_get_string("x"), nullptr);
    handle_tcl_events();
    tcl_update();
    int x = 7, y = 8;
    // With no interpreter, both window queries leave their outputs alone, so 7 and 8 survive.
    tcl_get_window_coors(&x, &y);
    tcl_get_window_size(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

} // namespace
