// plugin_ui_test.cpp: menu items and file dialogs reach the scripts word for word.
#include "model/alloc.h"
#include "shell/plugin_host.h"
#include "shell/tcl_bridge.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <string>
#include <vector>

namespace {

// The procedures the functions call, recording their words; each dialog
// answers the path its name gives away.
const char kScriptProcedures[] = R"tcl(
    foreach name {
        add_tools_menu_item add_object_menu_item add_vertex_menu_item
        add_surface_menu_item add_export_menu_item .m
        get_exportfilename get_savefilename get_importfilename get_loadfilename
        get_opentexturename get_exportfolder
    } {
        proc $name {args} [format {
            lappend ::ui_calls [linsert $args 0 %s]
            lappend ::filters_seen $::fsBox(currentfilter)
            return "/chosen/by/%s"
        } $name $name]
    }
    set ::filters_seen {}
)tcl";

// A text that would run a command if it were ever evaluated.
const char kHostile[] = "a \"b\" [set ::ran 1] $x {";

// Name and pattern strings come in pairs, ended by a null. kFilters + 4 therefore starts at the
// terminator and gives an empty list.
const char *const kFilters[] = {"Vorl files", "*.vorl", "Vector", ".vec .r2v", nullptr};
// Each pair becomes one element such as "{ { Vorl files} { *.vorl} } ", which is the form the
// dialog procedures receive as their last word.
const char kFilterList[] = "{ { Vorl files} { *.vorl} } { { Vector} { .vec .r2v} } ";

class PluginUi : public testing::Test {
protected:
    // Initialises the Tcl library once for the suite, before any interpreter is created.
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
    void SetUp() override
    {
        // Installs the recording procedures from kScriptProcedures before each test.
        sink.eval(kScriptProcedures);
        // A value of 5 that no dialog sets, so the test can tell whether a dialog reset the
        // current filter before calling its procedure.
        sink.eval("set ::fsBox(currentfilter) 5");
    }
    // ::ran is set only if kHostile's bracketed command was evaluated instead of being passed as
    // data.
    bool script_ran() { return sink.eval("info exists ::ran") == "1"; }

    UiSink sink;
};

TEST_F(PluginUi, MenuItemsPassEachTextAsOneWord)
{
    const std::string hostile = kHostile;
    vorl_add_tools_menu_item(kHostile, "vorl fixture [x]", "help");
    vorl_add_object_menu_item("o", kHostile, "h");
    vorl_add_vertex_menu_item("v", "c", kHostile);
    // A null help text reaches the procedure as an empty word, which is why the recorded call ends
    // "s c ".
    vorl_add_surface_menu_item("s", "c", nullptr);
    vorl_add_export_menu_item("VRML 2...", "vorl exporter_select_file VRML2");
    // The widget path ".m" is called as a command with "add command -label ... -command ...". The
    // procedure's result is returned.
    EXPECT_STREQ(vorl_add_menu_item(".m", kHostile, "vorl list"), "/chosen/by/.m");

    EXPECT_EQ(sink.calls("add_tools_menu_item"),
              std::vector<std::string>{hostile + " vorl fixture [x] help"});
    EXPECT_EQ(sink.calls("add_object_menu_item"), std::vector<std::string>{"o " + hostile + " h"});
    EXPECT_EQ(sink.calls("add_vertex_menu_item"), std::vector<std::string>{"v c " + hostile});
    EXPECT_EQ(sink.calls("add_surface_menu_item"), std::vector<std::string>{"s c "});
    EXPECT_EQ(sink.calls("add_export_menu_item"),
              std::vector<std::string>{"VRML 2... vorl exporter_select_file VRML2"});
    EXPECT_EQ(sink.calls(".m"),
              std::vector<std::string>{"add command -label " + hostile + " -command vorl list"});
    EXPECT_FALSE(script_ran());
}

TEST_F(PluginUi, FilterListIsATkFileTypesList)
{
    char *list = vorl_filter_array_to_string(kFilters);
    EXPECT_STREQ(list, kFilterList);
    myfree(list);
    list = vorl_filter_array_to_string(kFilters + 4);
    EXPECT_STREQ(list, "");
    myfree(list);
}

TEST_F(PluginUi, DialogsAskTheirProcedureAndKeepTheAnswer)
{
    struct Case {
        // The five dialogs share this signature: a title and a null-terminated filter array,
        // returning the chosen path.
        const char *(*ask)(const char *, const char *const *);
        const char *proc;
        // Export and save reset the current filter to 0 before asking, while the other three leave
        // the 5 set before each case.
        const char *filter_before; // fsBox(currentfilter) as the procedure saw it
    };
    static const Case kCases[] = {
        {vorl_get_export_filename, "get_exportfilename", "0"},
        {vorl_get_save_filename, "get_savefilename", "0"},
        {vorl_get_import_filename, "get_importfilename", "5"},
        {vorl_get_load_filename, "get_loadfilename", "5"},
        {vorl_get_open_texturefilename, "get_opentexturename", "5"},
    };
    // Pointers are kept and checked again after every call, to show that a later dialog does not
    // overwrite an earlier dialog's answer.
    std::vector<const char *> answers;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.proc);
        sink.clear();
        sink.eval("set ::fsBox(currentfilter) 5; set ::filters_seen {}");
        answers.push_back(c.ask(kHostile, kFilters));
        EXPECT_STREQ(answers.back(), (std::string("/chosen/by/") + c.proc).c_str());
        EXPECT_EQ(sink.calls(c.proc),
                  std::vector<std::string>{std::string(kHostile) + " " + kFilterList});
        EXPECT_EQ(sink.eval("set ::filters_seen"), c.filter_before);
    }
    // Each function keeps its own answer.
    for (size_t i = 0; i < answers.size(); i++)
        EXPECT_STREQ(answers[i], (std::string("/chosen/by/") + kCases[i].proc).c_str());

    sink.clear();
    // The suffix is passed to the procedure as a third word after the filter list.
    EXPECT_STREQ(vorl_get_export_filename_with_suffix("Export", kFilters, ".wrl"),
                 "/chosen/by/get_exportfilename");
    EXPECT_EQ(sink.calls("get_exportfilename"),
              std::vector<std::string>{std::string("Export ") + kFilterList + " .wrl"});
    // The folder dialog passes only the title and no filter list.
    EXPECT_STREQ(vorl_get_export_folder(kHostile), "/chosen/by/get_exportfolder");
    EXPECT_EQ(sink.calls("get_exportfolder"), std::vector<std::string>{kHostile});
    EXPECT_FALSE(script_ran());
}

// A dialog whose script fails was cancelled: the error is reported, and
// its text never comes back as a file name.
TEST_F(PluginUi, DialogWhoseScriptFailsAnswersCancel)
{
    // Redefines every dialog procedure to fail with a text shaped like a path, so the test can
    // tell an error text from a real answer.
    sink.eval("foreach name {get_exportfilename get_savefilename get_importfilename "
              "get_loadfilename get_opentexturename get_exportfolder} {"
              "proc $name {args} {error \"/not/a/choice\"}}");
    static const struct {
        const char *name;
        const char *(*ask)();
    } kCases[] = {
        {"export", [] { return vorl_get_export_filename("t", kFilters); }},
        {"export with suffix",
         [] { return vorl_get_export_filename_with_suffix("t", kFilters, ".wrl"); }},
        {"save", [] { return vorl_get_save_filename("t", kFilters); }},
        {"import", [] { return vorl_get_import_filename("t", kFilters); }},
        {"load", [] { return vorl_get_load_filename("t", kFilters); }},
        {"texture", [] { return vorl_get_open_texturefilename("t", kFilters); }},
        {"folder", [] { return vorl_get_export_folder("t"); }},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        // Each failing dialog must return "", not the error text, and must print a report
        // containing "TCL ERROR IN Vorl in ".
        const char *answer = c.ask();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_STREQ(answer, "");
        EXPECT_NE(printed.find("TCL ERROR IN Vorl in "), std::string::npos) << printed;
    }
}

// Runs without the fixture, so no interpreter exists. In that case the dialogs return null and the
// menu functions return "".
TEST(PluginUiHeadless, DialogsAnswerNothingAndWithdrawnItemExplains)
{
    ASSERT_EQ(interp, nullptr);
    EXPECT_EQ(vorl_get_load_filename("Load", kFilters), nullptr);
    EXPECT_EQ(vorl_get_export_folder("Folder"), nullptr);
    EXPECT_STREQ(vorl_add_tools_menu_item("l", "c", "h"), "");

    testing::internal::CaptureStdout();
    // The import menu item is expected to return "" and to print a message naming
    // vorl_register_file_importer with the arguments ".pf" and "Point field files".
    EXPECT_STREQ(vorl_add_import_menu_item("Point field", "import_pf"), "");
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("vorl_add_import_menu_item"), std::string::npos) << shown;
    EXPECT_NE(shown.find("vorl_register_file_importer("), std::string::npos) << shown;
    EXPECT_NE(shown.find("\".pf\", \"Point field files\""), std::string::npos) << shown;
}

} // namespace
