// file_registry_test.cpp: the importer and exporter registry, import into the world, export.
#include "formats/format_table.h"
#include "model/alloc.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/texture_load_report.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/dispatcher.h"
#include "shell/file_commands.h"
#include "shell/file_registry.h"
#include "shell/read_in_part.h"
#include "shell/selection.h"
#include "shell/tcl_bridge.h"
#include "shell/undo.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The fakes below are plain function pointers with no context, so each logs here what it was
// given; SetUp clears the log before every test.
std::vector<std::string> calls; // what the fake importers and exporters saw

// A refusing importer answers null, which lets the registry try the next candidate. An accepting
// one hands back a new cube named after its letter, which the caller then owns.
VorlObject *refuse_a(char *path)
{
    calls.push_back(std::string("A ") + path);
    return nullptr;
}
VorlObject *refuse_c(char *path)
{
    calls.push_back(std::string("C ") + path);
    return nullptr;
}
VorlObject *accept_b(char *path)
{
    calls.push_back(std::string("B ") + path);
    return fixture::cube("b");
}
VorlObject *accept_d(char *path)
{
    calls.push_back(std::string("D ") + path);
    return fixture::cube("d");
}
VorlObject *accept_plugin(char *path)
{
    calls.push_back(std::string("plugin ") + path);
    return fixture::cube("plugin");
}
// A settings function that answers 0 cancels the import or export it guards; one that answers 1
// lets it go on.
int settings_cancel()
{
    calls.push_back("settings 0");
    return 0;
}
int settings_go_on()
{
    calls.push_back("settings 1");
    return 1;
}
// Each writer logs whether the root it got was the world; these two answer 1 for success, while
// write_fails answers 0.
int write_inventor(char *path, VorlObject *root)
{
    calls.push_back(std::string("INVENTOR ") + path + (root == world ? " world" : " ?"));
    return 1;
}
int write_vrml2(char *path, VorlObject *root)
{
    calls.push_back(std::string("VRML2 ") + path + (root == world ? " world" : " ?"));
    return 1;
}
int write_fails(char *path, VorlObject *)
{
    calls.push_back(std::string("BROKEN ") + path);
    return 0;
}

// Importer and exporter records share these field names, so one template frees either list: each
// record's strings, the record itself, then the list links.
template <typename Record> void free_records(listitem **list)
{
    for (listitem *link = *list; link; link = link->next) {
        auto *record = static_cast<Record *>(link->data);
        myfree(record->name);
        myfree(record->suffixes);
        myfree(record->description);
        myfree(record->info);
        myfree(record);
    }
    list_free(list);
}

// Dialogs answer "/chosen/by/<procedure>" unless ::answer is set; menu
// items and dialogs record their words.
const char kScriptProcedures[] = R"tcl(
    foreach name {add_export_menu_item get_exportfilename get_importfilename} {
        proc $name {args} [format {
            lappend ::ui_calls [linsert $args 0 %s]
            if {[info exists ::answer]} { return $::answer }
            return "/chosen/by/%s"
        } $name $name]
    }
)tcl";

// Fixture for the registry. Registrations go into global lists, so TearDown frees them and every
// test starts with none registered.
class FileRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        // The log is cleared and the stub procedures are defined anew for each test, after the
        // scene and palette are fresh.
        fixture::reset_scene();
        create_palette();
        calls.clear();
        sink.eval(kScriptProcedures);
    }
    void TearDown() override
    {
        // Without these frees, the next test would find this test's importers and exporters still
        // registered ahead of its own.
        free_records<file_importer_t>(&vorl_file_importer_list);
        free_records<file_exporter_t>(&vorl_file_exporter_list);
        fixture::reset_scene();
    }
    // The importers the cases below search, in registration order.
    void register_importers()
    {
        // "A" and "C" differ only in the case of their suffix, and "B" holds two words in one
        // suffix field.
        vorl_register_file_importer("A", ".dxf", "Autocad DXF", refuse_a, nullptr);
        vorl_register_file_importer("B", ".vec .r2v", "Vector", accept_b, nullptr);
        vorl_register_file_importer("C", ".DXF", "Other DXF", refuse_c, nullptr);
        vorl_register_file_importer("D", ".d", "D files", accept_d, nullptr);
    }
    // The message of every tk_messageBox call the sink has seen since it was last cleared.
    std::vector<std::string> message_boxes() const { return sink.calls("tk_messageBox"); }

    UiSink sink;
};

TEST_F(FileRegistry, ImportTriesEqualSuffixesBeforeHeldOnesWithoutRegardToCase)
{
    register_importers();
    struct Case {
        const char *path;
        std::vector<std::string> tried;
        const char *loaded; // the model's name, nullptr for none
    };
    // MODEL.DXF reaches A and C in registration order whatever the case of the suffix; both
    // refuse, so the load gives null and one box. A name ending in .r2v reaches B through the
    // second word of B's field.
    static const Case kCases[] = {
        {"/m/MODEL.DXF", {"A /m/MODEL.DXF", "C /m/MODEL.DXF"}, nullptr},
        {"map.r2v", {"B map.r2v"}, "b"},
        {"x.VEC", {"B x.VEC"}, "b"},
        // A whole word of a suffix field, never a fragment of one.
        {"foo.d", {"D foo.d"}, "d"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.path);
        // Both logs are cleared per case, so each case sees only its own importer calls and boxes.
        calls.clear();
        sink.clear();
        VorlObject *model = vorl_import_file(c.path);
        EXPECT_EQ(calls, c.tried);
        if (c.loaded) {
            ASSERT_NE(model, nullptr);
            EXPECT_STREQ(model->name, c.loaded);
            // vorl_import_file hands the model back without adding it to the world, so the test
            // frees it.
            object_free(model);
            EXPECT_TRUE(message_boxes().empty());
        } else {
            EXPECT_EQ(model, nullptr);
            // The importers said nothing: the load says why, once.
            EXPECT_EQ(message_boxes(),
                      std::vector<std::string>{"Load file:\n\nNothing could be read from the file "
                                               "'/m/MODEL.DXF' (no importer for its suffix read "
                                               "it)."});
        }
    }

    // Lookup by suffix ignores case and gives the first registered match; ".r2" is only part of
    // ".r2v" and finds nothing.
    EXPECT_STREQ(vorl_get_file_importer_by_suffix(".dxf")->name, "A");
    EXPECT_STREQ(vorl_get_file_importer_by_suffix(".R2V")->name, "B");
    EXPECT_EQ(vorl_get_file_importer_by_suffix(".r2"), nullptr);
    // The plural lookup gives a new list of every match in registration order. list_free releases
    // only its links, because TearDown frees the records themselves.
    listitem *equal = vorl_get_file_importers_by_suffix(".Dxf");
    ASSERT_EQ(list_count(equal), 2);
    EXPECT_STREQ(static_cast<file_importer_t *>(equal->data)->name, "A");
    EXPECT_STREQ(static_cast<file_importer_t *>(equal->next->data)->name, "C");
    list_free(&equal);
}

VorlObject *refuse_with_reason(char *)
{
    load_note("no header in it\n");
    return nullptr;
}

// The first note ends in a newline and the second does not, yet the box shows them one per line,
// so a newline is added only where one is missing.
VorlObject *accept_in_part(char *path)
{
    load_note("2 faces left out\n");
    load_note("a line cut off");
    return accept_b(path);
}

// The importers' notes reach the box: the reasons of every importer that
// refused the file, or what the one that read it left out; never the notes
// of an importer that refused when a later one read the file.
TEST_F(FileRegistry, ImportersNotesGoInTheBoxWithTheFile)
{
    // R and S both refuse ".r" with the same note, so the box for x.r carries it twice. For ".p",
    // P refuses before Q reads y.p.
    vorl_register_file_importer("R", ".r", "R files", refuse_with_reason, nullptr);
    vorl_register_file_importer("S", ".r", "S files", refuse_with_reason, nullptr);
    vorl_register_file_importer("P", ".p", "P files", refuse_with_reason, nullptr);
    vorl_register_file_importer("Q", ".p", "Q files", accept_in_part, nullptr);
    const struct {
        const char *path;
        bool read;
        const char *box;
    } kCases[] = {
        {"x.r", false,
         "Load file:\n\nNothing could be read from the file 'x.r' (no importer for its suffix "
         "read it).\n\nno header in it\nno header in it"},
        {"y.p", true,
         "Load file:\n\nThe file 'y.p' was read in part:\n\n2 faces left out\na line cut off"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.path);
        sink.clear();
        // stdout is captured only to keep the importers' printing out of the test output.
        testing::internal::CaptureStdout();
        VorlObject *model = vorl_import_file(c.path);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(model != nullptr, c.read);
        if (model)
            object_free(model);
        EXPECT_EQ(message_boxes(), std::vector<std::string>{c.box});
    }
}

TEST_F(FileRegistry, PluginImporterIsTriedOnlyAfterTheBuiltInOneReturnsNothing)
{
    // Both importers claim ".dxf". The one registered first runs first, and the second is asked
    // only because the first answered null.
    vorl_register_file_importer("DXF", ".dxf", "Autocad DXF", refuse_a, nullptr);
    vorl_register_file_importer("PLUGDXF", ".dxf", "Plug-in DXF", accept_plugin, nullptr);
    VorlObject *model = vorl_import_file("a.dxf");
    EXPECT_EQ(calls, (std::vector<std::string>{"A a.dxf", "plugin a.dxf"}));
    ASSERT_NE(model, nullptr);
    object_free(model);

    // Once the built-in one reads the file, the plug-in is never asked.
    ASSERT_EQ(vorl_replace_importer_function(".dxf", accept_d), 1);
    calls.clear();
    model = vorl_import_file("a.dxf");
    EXPECT_EQ(calls, std::vector<std::string>{"D a.dxf"});
    object_free(model);
}

TEST_F(FileRegistry, SettingsFunctionAnsweringZeroCancelsTheWholeImport)
{
    register_importers();
    // The settings function goes to A, the first importer on ".dxf". Its answer of 0 ends the
    // import before any importer on that suffix runs.
    ASSERT_EQ(vorl_importer_set_settings_function(".dxf", settings_cancel), 1);
    EXPECT_EQ(vorl_import_file("m.dxf"), nullptr);
    // Neither A nor the next candidate C was tried.
    EXPECT_EQ(calls, std::vector<std::string>{"settings 0"});

    // When the settings function answers 1 it is asked once, and then A and C are tried as usual;
    // C has no settings function of its own.
    ASSERT_EQ(vorl_importer_set_settings_function(".dxf", settings_go_on), 1);
    calls.clear();
    EXPECT_EQ(vorl_import_file("m.dxf"), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"settings 1", "A m.dxf", "C m.dxf"}));

    testing::internal::CaptureStdout();
    // Both setters answer 0 for a suffix that nobody registered, and each prints a line naming
    // itself.
    EXPECT_EQ(vorl_importer_set_settings_function(".xyz", settings_go_on), 0);
    EXPECT_EQ(vorl_replace_importer_function(".xyz", accept_b), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "vorl_importer_set_settings_function: unknown suffix .xyz\n"
              "vorl_replace_importer_function: unknown suffix .xyz\n");
}

TEST_F(FileRegistry, MissingSuffixAndMissingImporterShowDialogs)
{
    register_importers();
    struct Case {
        const char *path;
        const char *message;
    };
    // "noext" has no dot at all, and "a.xyz" has a suffix that no importer holds. Its box lists
    // every registered suffix field and description in registration order.
    static const Case kCases[] = {
        {"noext", "import file: I need a filename with a suffix (e.g. file.vorl) - got 'noext'"},
        // The dot of a directory is no suffix.
        {"dir.dxf/model",
         "import file: I need a filename with a suffix (e.g. file.vorl) - got 'dir.dxf/model'"},
        {"a.xyz", "Sorry, there is no geometry importer for .xyz files\n"
                  "Vorl can import these files:\n"
                  ".dxf (Autocad DXF)\n"
                  ".vec .r2v (Vector)\n"
                  ".DXF (Other DXF)\n"
                  ".d (D files)\n"
                  "\n"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.path);
        sink.clear();
        EXPECT_EQ(vorl_import_file(c.path), nullptr);
        std::vector<std::string> shown = message_boxes();
        ASSERT_EQ(shown.size(), 1u);
        // Only the start of each box is compared, because the box goes on after these lines.
        EXPECT_EQ(shown[0].substr(0, strlen(c.message)), c.message);
        // What loads instead, never a web site that names nothing.
        EXPECT_EQ(shown[0].find("web site"), std::string::npos);
    }
    // After the loop, the first box held is the one for "a.xyz", which goes on to point at an
    // importer plug-in as a way to load more formats.
    EXPECT_NE(message_boxes()[0].find("Only the formats above can be loaded; an importer "
                                      "plug-in (a .p file in "),
              std::string::npos);
    // No importer ran for any of the three names.
    EXPECT_TRUE(calls.empty());
    // The load that adds to the world answers 0 for the same unknown suffix.
    EXPECT_EQ(vorl_world_import_file("a.xyz"), 0);
}

VorlObject *refuse_with_dialog(char *path)
{
    message_dialog("cannot read %s", path);
    return nullptr;
}

// Every load that adds nothing says why in exactly one dialog: the
// reader's, with the file and the line, or the registry's.
TEST_F(FileRegistry, EveryLoadThatAddsNothingSaysWhyOnce)
{
    // The built-in readers give the messages for the .vorl, .dxf, .rwx and .vec cases; "SAYS" is
    // added for the importer with its own dialog.
    vorl_register_internal_file_importers();
    vorl_register_file_importer("SAYS", ".says", "Says", refuse_with_dialog, nullptr);
    TempDir dir("vorl_registry_");
    ASSERT_FALSE(dir.path().empty());
    struct Case {
        const char *name;
        const char *text; // nullptr: no such file
        int answer;
        std::string dialog_end; // the end of the one dialog
    };
    // For example, cut.vorl declares one surface and ends on its SURF line, the sixth, which is
    // the line its dialog names.
    const Case kCases[] = {
        {"nan.vorl", "Vorlb\nOBJECT poly\nloc nan 0 0\nkids 0\n", 0,
         "line 3: a number that is not finite (nan, inf or too large) ('nan')"},
        {"cut.vorl", "Vorlb\nOBJECT poly\nnumvert 1\n0 0 0\nnumsurf 1\nSURF 0x30\n", 0,
         "line 6: the file ends inside a surface"},
        {"legacy.vorl",
         "Vorl0\nname \"a\"\ntype 0\ndata 0\nnumvert 1\nnumsurf 1\n"
         "numkids 0\n0 0 0\n0000ff\n0 5 -1\n",
         0, "line 10: bad surface index 5 (the object has 1 vertices)"},
        {"nothing.vorl", "Vorlb\n", 0, "line 1: the file names no object (no OBJECT line)"},
        {"missing.vorl", nullptr, 0, "for reading\n(No such file or directory)"},
        {"blank.vorl", "", 0, "line 1: the file holds no words"},
        {"text.vorl", "hello\n", 0,
         "line 1: it does not begin with \"Vorl\" and a hexadecimal version"},
        {"empty.vorl", "Vorlb\nOBJECT world\nkids 0\n", 0, "' holds no objects."},
        // What was left out is told in the same box.
        {"unbuilt.dxf", "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\n0\n0\nENDSEC\n0\nEOF\n", 0,
         "' holds no objects.\n\nDXF import: a SPLINE entity left out at line 6"},
        {"model.says", "", 0, "cannot read "},
        // Readers of simple text formats refuse what holds no model, and
        // say so.
        {"prose.rwx", "Dear reader,\nthis is a letter, not a model.\n", 0,
         "' (Renderware).\n\nRWX import: the unknown keyword 'Dear' left out at line 1\n"
         "RWX import: the unknown keyword 'this' left out at line 2\n"
         "RWX import: no clump with a vertex in the file"},
        {"empty.vec", "", 0, "' (Vector).\n\nvector file: no point in it"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "/" + c.name;
        // A null text leaves the file unwritten, so missing.vorl reaches the reader as a file that
        // does not exist.
        if (c.text)
            write_file(path, c.text);
        sink.clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(vorl_world_import_file(path.c_str()), c.answer);
        testing::internal::GetCapturedStdout();
        // The world, emptied by SetUp, must still be empty after every case.
        EXPECT_EQ(vorl_object_get_num_children(world), 0);
        std::vector<std::string> shown = message_boxes();
        ASSERT_EQ(shown.size(), 1u);
        // Each dialog names its file.
        EXPECT_NE(shown[0].find(c.name), std::string::npos) << shown[0];
        // refuse_with_dialog ends its dialog with the full path it was given. The table cannot
        // know that path in advance, so it is appended to this case's expected end.
        const std::string tail = c.name == std::string("model.says") ? c.dialog_end + path
                                                                      : c.dialog_end;
        // The min keeps the start in range when the box is shorter than the expected end. Without
        // it, subtracting a larger size_t would wrap round, and substr would throw out_of_range
        // instead of failing the check.
        EXPECT_EQ(shown[0].substr(shown[0].size() - std::min(shown[0].size(), tail.size())),
                  tail)
            << shown[0];
    }
}

// Reads the file whole but reports one texture as not loaded.
VorlObject *whole_but_texture(char *path)
{
    texture_not_loaded("wood.png", "file not found");
    return accept_b(path);
}
// Reads the file in part and reports the same texture.
VorlObject *in_part_and_texture(char *path)
{
    texture_not_loaded("wood.png", "file not found");
    return accept_in_part(path);
}
// Answers an empty world with a note. The load then answers 0 even though the importer returned a
// model, since the model holds no object.
VorlObject *nothing_built(char *)
{
    load_note("2 entities left out\n");
    return vorl_new_world();
}

// A load ends with one box at most: what was read, what was left out and
// which textures were not loaded, together.
TEST_F(FileRegistry, EveryLoadGivesOneBoxAtMost)
{
    vorl_register_file_importer("W", ".w", "W files", accept_b, nullptr);
    vorl_register_file_importer("T", ".t", "T files", whole_but_texture, nullptr);
    vorl_register_file_importer("P", ".p", "P files", in_part_and_texture, nullptr);
    vorl_register_file_importer("E", ".e", "E files", nothing_built, nullptr);
    // The texture paragraph that the box ends with, for a given path.
    auto textures = [](const std::string &path) {
        return "Textures that '" + path +
               "' names were not loaded:\n\ntexture wood.png not loaded: file not found\n";
    };
    // x.w reads cleanly and shows no box, and x.t shows only the texture paragraph. x.p puts its
    // notes, a blank line and then the textures in one box. x.e shows "holds no objects" with its
    // note and answers 0.
    const struct {
        const char *path;
        int answer;
        std::vector<std::string> boxes;
    } kCases[] = {
        {"x.w", 1, {}},
        {"x.t", 1, {"Load file:\n\n" + textures("x.t")}},
        {"x.p",
         1,
         {"Load file:\n\nThe file 'x.p' was read in part:\n\n2 faces left out\na line cut "
          "off\n\n" +
          textures("x.p")}},
        {"x.e", 0, {"Load file:\n\nThe file 'x.e' holds no objects.\n\n2 entities left out"}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.path);
        // Each load adds to the world, so each case starts from a reset scene.
        fixture::reset_scene();
        sink.clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(vorl_world_import_file(c.path), c.answer);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(message_boxes(), c.boxes);
    }
}

// A pipe, a device or a directory never reaches an importer, whose open
// would block on the pipe and whose reading of a device would not end.
TEST_F(FileRegistry, WhatIsNoRegularFileIsRefusedBeforeAnyImporter)
{
    // These suffixes match importers A and B, so only the regular-file check keeps these names
    // from reaching them.
    register_importers();
    TempDir dir("vorl_registry_");
    ASSERT_FALSE(dir.path().empty());
    const std::string fifo = dir.path() + "/x.dxf";
    const std::string zero = dir.path() + "/zero.dxf";
    const std::string folder = dir.path() + "/folder.vec";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A link to /dev/zero is refused too, so the check looks at what the link points to, not at
    // the link.
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // "/dev/zero" has no suffix at all, yet it gets the same regular-file box rather than the
    // missing-suffix one.
    for (const std::string &path : {fifo, zero, folder, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        sink.clear();
        EXPECT_EQ(vorl_world_import_file(path.c_str()), 0);
        EXPECT_EQ(message_boxes(), std::vector<std::string>{"Load file:\n\ncan't open file " +
                                                            path + " for reading\n(it is not "
                                                                   "a regular file)"});
    }
    // The log is empty, so none of the fake importers ran.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(vorl_object_get_num_children(world), 0);
}

TEST_F(FileRegistry, ExporterIsChosenByNameAmongSeveralOnOneSuffix)
{
    // Two exporters share ".wrl", and exporter_write_file picks one by its exact name. Its result
    // is "OK", "failed" or "no exporter with that id".
    vorl_register_file_exporter("INVENTOR", ".wrl", "Inventor", write_inventor, nullptr);
    vorl_register_file_exporter("VRML2", ".wrl", "VRML 2", write_vrml2, nullptr);
    vorl_register_file_exporter("BROKEN", ".brk", "Broken", write_fails, nullptr);
    struct Case {
        std::vector<const char *> words;
        const char *answer;
        std::vector<std::string> written;
        const char *shown; // on stdout or in a message box
    };
    // "vrml2" in lower case finds nothing, so the match by name is case-sensitive.
    static const Case kCases[] = {
        {{"exporter_write_file", "VRML2", "out.wrl"}, "OK", {"VRML2 out.wrl world"}, ""},
        {{"exporter_write_file", "BROKEN", "b.brk"}, "failed", {"BROKEN b.brk"}, ""},
        {{"exporter_write_file", "vrml2", "out.wrl"},
         "no exporter with that id",
         {},
         "no exporter was found with the id \"vrml2\".\n"},
        // An empty name is refused before the exporter runs.
        {{"exporter_write_file", "VRML2", ""}, "failed", {}, "can't open file '' for writing"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.words[1]) + " " + c.words[2]);
        calls.clear();
        sink.clear();
        // do_command takes mutable words, so the table's constant strings are cast, and the list
        // ends in a null as an argv does.
        std::vector<char *> argv;
        for (const char *word : c.words)
            argv.push_back(const_cast<char *>(word));
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        // argc 3 counts the command word, the exporter's name and the file name.
        do_command(3, argv.data());
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_STREQ(command_result_get(), c.answer);
        EXPECT_EQ(calls, c.written);
        // The boxes are appended to the printed text, so the expected words may show in either.
        for (const std::string &box : message_boxes())
            printed += box;
        EXPECT_NE(printed.find(c.shown), std::string::npos) << printed;
    }

    // By suffix the first registered one is reached, silently.
    ASSERT_EQ(vorl_replace_exporter_function(".WRL", write_fails), 1);
    calls.clear();
    // The replace by ".WRL" ignored case and reached INVENTOR, the first exporter on ".wrl".
    // Writing by INVENTOR's name now runs write_fails, which answers 0.
    EXPECT_EQ(vorl_exporter_write_file("INVENTOR", "i.wrl"), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"BROKEN i.wrl"});
    // The exporters' settings setter also answers 0 for an unknown suffix.
    EXPECT_EQ(vorl_exporter_set_settings_function(".xyz", settings_go_on), 0);
}

TEST_F(FileRegistry, ExportMenuItemsAndDialogKeepEveryTextOneWord)
{
    // The name holds a Tcl command in brackets, so if any text were evaluated instead of quoted,
    // ::ran would be set.
    const char hostile[] = "X [set ::ran 1]";
    vorl_register_file_exporter("VRML2", ".wrl", "VRML 2", write_vrml2, nullptr);
    vorl_register_file_exporter(hostile, ".h", "H $x", write_vrml2, nullptr);
    // Each registration adds a menu item. The hostile name is braced into one word, and "H $x"
    // stays as written, with no substitution.
    EXPECT_EQ(sink.calls("add_export_menu_item"),
              (std::vector<std::string>{"VRML 2... vorl exporter_select_file VRML2",
                                        "H $x... vorl exporter_select_file {X [set ::ran 1]}"}));
    // The item's command names the exporter as one word.
    EXPECT_EQ(sink.eval("lindex [lindex $::ui_calls end] 2"),
              "vorl exporter_select_file {X [set ::ran 1]}");

    // With a settings function answering 0, the export stops before the file dialog is shown.
    ASSERT_EQ(vorl_exporter_set_settings_function(".wrl", settings_cancel), 1);
    sink.clear();
    vorl_exporter_select_file("VRML2");
    EXPECT_EQ(calls, std::vector<std::string>{"settings 0"});
    EXPECT_TRUE(sink.calls("get_exportfilename").empty());

    vorl_exporter_set_settings_function(".wrl", settings_go_on);
    calls.clear();
    vorl_exporter_select_file("VRML2");
    // The dialog gets its title, a filetype list made of this exporter's description and suffix,
    // and the suffix as default.
    EXPECT_EQ(sink.calls("get_exportfilename"),
              std::vector<std::string>{"Export VRML 2 { { VRML 2} { .wrl} }  .wrl"});
    // The stub's default answer became the file name, and the writer got the world as its root.
    EXPECT_EQ(calls, (std::vector<std::string>{"settings 1",
                                               "VRML2 /chosen/by/get_exportfilename world"}));

    // A cancelled dialog writes nothing.
    sink.eval("set ::answer {}");
    calls.clear();
    vorl_exporter_select_file("VRML2");
    EXPECT_EQ(calls, std::vector<std::string>{"settings 1"});
    // ::ran was never set, so no step ran the hostile name as a command.
    EXPECT_EQ(sink.eval("info exists ::ran"), "0");
}

TEST_F(FileRegistry, NamesDescriptionsAndInfoTexts)
{
    vorl_register_file_importer("A", ".dxf", "Autocad DXF", refuse_a, "v1");
    // "B" has no description or info text; both show as "-" in the info table.
    vorl_register_file_importer("B", ".vec .r2v", nullptr, accept_b, nullptr);
    vorl_register_file_exporter("INVENTOR", ".wrl", "Inventor", write_inventor, "v2");
    vorl_register_file_exporter("VRML2", ".wrl", "VRML 2", write_vrml2, nullptr);
    // A null name or null suffixes make registration answer null.
    EXPECT_EQ(vorl_register_file_importer(nullptr, ".x", "X", refuse_a, nullptr), nullptr);
    EXPECT_EQ(vorl_register_file_exporter("X", nullptr, "X", write_vrml2, nullptr), nullptr);

    struct Case {
        const char *word;
        const char *answer;
    };
    // Names and descriptions come back quoted and each followed by a space, with a space inside
    // the quotes before each description. The info tables separate suffixes, description and info
    // with two tabs.
    static const Case kCases[] = {
        {"exporters_get_names", "\"INVENTOR\" \"VRML2\" "},
        {"exporters_get_descs", "\" Inventor\" \" VRML 2\" "},
        {"get_importer_info", "Importers:\n\n.dxf\t\tAutocad DXF\t\tv1\n.vec .r2v\t\t-\t\t-\n"},
        {"get_exporter_info", "Exporters:\n\n.wrl\t\tInventor\t\tv2\n.wrl\t\tVRML 2\t\t-\n"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.word);
        char *argv[] = {const_cast<char *>(c.word), nullptr};
        do_command(1, argv);
        EXPECT_STREQ(command_result_get(), c.answer);
    }
    EXPECT_STREQ(vorl_exporter_get_by_name("VRML2")->description, "VRML 2");
    EXPECT_EQ(vorl_exporter_get_by_name("vrml2"), nullptr);
    // stristr finds its needle whatever the case and answers a pointer to the match inside the
    // haystack, or null.
    EXPECT_STREQ(stristr("a .VEC .r2v", ".vec"), ".VEC .r2v");
    EXPECT_EQ(stristr(".dxf", ".dae"), nullptr);
}

TEST_F(FileRegistry, ImportDialogOffersEveryImporterThenLoads)
{
    vorl_register_file_importer("A", ".dxf", "Autocad DXF", refuse_a, nullptr);
    vorl_register_file_importer("B", ".vec .r2v", "Vector", accept_b, nullptr);
    // The stub dialog answers with this name, so the load goes ahead without a real dialog.
    sink.eval("set ::answer /m/x.vec");
    EXPECT_EQ(vorl_file_select_import("Load"), 1);
    // The filetype list opens with every suffix under one entry, then gives one entry per importer
    // in registration order, then all files.
    EXPECT_EQ(sink.calls("get_importfilename"),
              std::vector<std::string>{"Load { { Geometry files} { .dxf .vec .r2v } } "
                                       "{ { Autocad DXF} { .dxf} } { { Vector} { .vec .r2v} } "
                                       "{ { All files} { *} } "});
    EXPECT_EQ(calls, std::vector<std::string>{"B /m/x.vec"});
    // A model that is no world is added as the world's last child.
    ASSERT_EQ(vorl_object_get_num_children(world), 1);

    sink.eval("set ::answer {}");
    calls.clear();
    // An empty answer cancels: the call answers 0 and no importer is called.
    EXPECT_EQ(vorl_file_select_import("Load"), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(FileRegistry, LoadedNativeFileAddsItsObjectsAsOneUndoStep)
{
    vorl_register_internal_file_importers();
    VorlObject *old = fixture::add_to_world(fixture::cube("old"));
    int undos_before = undo_count;

    char word[] = "load_file";
    std::string path = VORL_FIXTURES_DIR "/vorl/import_three.vorl";
    char *argv[] = {word, path.data(), nullptr};
    // The command is run through the dispatcher with argc 2, the command word and the path.
    do_command(2, argv);

    std::vector<std::string> names;
    for (listitem *link = world->childrenlist; link; link = link->next)
        names.push_back(static_cast<VorlObject *>(link->data)->name);
    // The three loaded objects come before "old" among the world's children, and they, not "old",
    // make up the selection.
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third", "old"}));
    EXPECT_EQ(selection_get_num_objects(), 3);
    // The whole load is one undo step, named "load file" in the undo label.
    EXPECT_EQ(undo_count, undos_before + 1);
    EXPECT_EQ(sink.calls("set_undo_string").back(), "load file");

    // One undo takes all three away and leaves "old".
    UNDO();
    ASSERT_EQ(vorl_object_get_num_children(world), 1);
    EXPECT_EQ(world->childrenlist->data, old);

    // load_vorl does the same; its undo gives back the selection before it.
    vorl_select_object(old);
    sink.clear();
    char load_vorl[] = "load_vorl";
    argv[0] = load_vorl;
    do_command(2, argv);
    std::vector<std::string> shown = sink.messages();
    // Only the first message is compared, and it is the loading one; the resize cuts off the
    // messages after it.
    shown.resize(1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Loading Vorl file..."}));
    EXPECT_EQ(vorl_object_get_num_children(world), 4);
    EXPECT_EQ(selection_get_num_objects(), 3);
    UNDO();
    // After the undo, "old" is selected again, as it was before load_vorl.
    EXPECT_EQ(selection_get_num_objects(), 1);
    EXPECT_TRUE(old->selected);
}

// Runs vorl open_file path. Results: its answer.
std::string open_file(const std::string &path)
{
    char word[] = "open_file";
    // The path is copied because the argv words must be mutable. A null result becomes an empty
    // string, so the comparison fails instead of crashing.
    std::string own = path;
    char *argv[] = {word, own.data(), nullptr};
    testing::internal::CaptureStdout();
    do_command(2, argv);
    testing::internal::GetCapturedStdout();
    return command_result_get() ? command_result_get() : "";
}

// Open reads the file once, into a model of its own, and replaces the
// scene only when that gave objects: a file that fails, one that holds no
// objects and an importer's cancelled settings leave the world, its
// objects and its undo history as they were.
TEST_F(FileRegistry, OpenReplacesTheSceneOnlyWhenTheFileLoads)
{
    vorl_register_internal_file_importers();
    register_importers();
    // A's settings function cancels, which sets up the "cancelled.dxf" case.
    ASSERT_EQ(vorl_importer_set_settings_function(".dxf", settings_cancel), 1);
    TempDir dir("vorl_registry_");
    ASSERT_FALSE(dir.path().empty());
    const std::string three = VORL_FIXTURES_DIR "/vorl/import_three.vorl";
    // A first open gives three objects, and "old" makes four. That scene pointer and undo count
    // must survive every failing open.
    ASSERT_EQ(open_file(three), "1");
    fixture::add_to_world(fixture::cube("old"));
    VorlObject *scene = world;
    const int undos = undo_count;
    ASSERT_EQ(vorl_object_get_num_children(scene), 4);

    // empty.vorl holds a world with no children, and cut.vorl ends after declaring one surface.
    write_file(dir.path() + "/empty.vorl", "Vorlb\nOBJECT world\nkids 0\n");
    write_file(dir.path() + "/cut.vorl", "Vorlb\nOBJECT poly\nnumvert 1\n0 0 0\nnumsurf 1\n");
    // missing.vorl and cancelled.dxf are never written. The cancelled one still reaches A's
    // settings function, as the log after the loop shows.
    for (const char *name : {"missing.vorl", "empty.vorl", "cut.vorl", "cancelled.dxf"}) {
        SCOPED_TRACE(name);
        sink.clear();
        calls.clear();
        EXPECT_EQ(open_file(dir.path() + "/" + name), "0");
        EXPECT_EQ(world, scene);
        EXPECT_EQ(vorl_object_get_num_children(world), 4);
        EXPECT_EQ(undo_count, undos);
        // Each failing open shows at most one box.
        EXPECT_LE(message_boxes().size(), 1u);
    }
    EXPECT_EQ(calls, std::vector<std::string>{"settings 0"});

    calls.clear();
    // model.d is never written. D does not read the file and answers a cube named "d", so the open
    // succeeds.
    const std::string model = dir.path() + "/model.d";
    EXPECT_EQ(open_file(model), "1");
    EXPECT_EQ(calls, std::vector<std::string>{"D " + model});
    // The old scene with its four objects is gone, and the world holds only D's cube.
    ASSERT_EQ(vorl_object_get_num_children(world), 1);
    EXPECT_STREQ(static_cast<VorlObject *>(world->childrenlist->data)->name, "d");
    // The load is the one step left to undo, and undoing it empties the scene.
    EXPECT_EQ(undo_count, 1);
    UNDO();
    EXPECT_EQ(vorl_object_get_num_children(world), 0);
}

// A file a load read only in part (the native reader's own box, or an
// importer's notes) makes the scene count as changed, and nothing writes
// over that file (by any of its names) without a yes; the headless answer is
// no. Another file is written at once, and a yes forgets the file.
TEST_F(FileRegistry, FileReadInPartIsWrittenOverOnlyAfterAYes)
{
    vorl_register_internal_file_importers();
    vorl_register_file_importer("P", ".p", "Partial", accept_in_part, nullptr);
    vorl_register_file_exporter("INVENTOR", ".wrl", "Inventor", write_inventor, nullptr);
    TempDir dir("vorl_in_part_");
    // The text declares two kids but holds one object.
    const std::string damaged_text = "Vorlb\nOBJECT world\nkids 2\nOBJECT poly\nkids 0\n";
    const std::string whole = VORL_FIXTURES_DIR "/vorl/import_three.vorl";
    // asked_yes makes every yes-or-no box answer yes. asked_no answers ok, which is not yes, and
    // puts back the no answer for the next pass.
    const std::string asked_yes = R"tcl(
        proc tk_messageBox {args} {
            lappend ::ui_calls [list tk_messageBox [dict get $args -message]]
            return [expr {[dict get $args -type] eq "yesno" ? "yes" : "ok"}]
        })tcl";
    const std::string asked_no = R"tcl(
        proc tk_messageBox {args} {
            lappend ::ui_calls [list tk_messageBox [dict get $args -message]]
            return ok
        })tcl";
    // damaged.vorl is read in part by the native reader, and notes.p by importer P through its
    // notes.
    for (const std::string name : {"damaged.vorl", "notes.p"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.path() + "/" + name;
        write_file(path, damaged_text);
        // Opening a whole file first clears the read-in-part mark left by the previous pass.
        ASSERT_EQ(open_file(whole), "1");
        EXPECT_EQ(scene_read_in_part, 0);
        // Zeroed so that the 1 checked afterwards comes from the partial load.
        unsaved_changes = 0;
        sink.clear();
        ASSERT_EQ(open_file(path), "1");
        EXPECT_EQ(message_boxes().size(), 1u); // the read-in-part box
        EXPECT_EQ(scene_read_in_part, 1);
        EXPECT_EQ(unsaved_changes, 1);

        const std::string question = "The file '%s' was read only in part: writing over it "
                                     "loses for good what could not be read.\n\nWrite over it?";
        // The same file under two spellings, plain and with "/./", must be recognised both times.
        for (const std::string &same : {path, dir.path() + "/./" + name}) {
            sink.clear();
            calls.clear();
            testing::internal::CaptureStdout();
            // Each of the three writers asks once and refuses on the no, so three identical boxes
            // appear. The file keeps its text, and the exporter is never called.
            EXPECT_EQ(command_save_vorl(same.c_str()), 0);
            EXPECT_EQ(command_save_selection_vorl(same.c_str()), 0);
            EXPECT_EQ(vorl_exporter_write_file("INVENTOR", same.c_str()), 0);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(read_file(path), damaged_text);
            EXPECT_TRUE(calls.empty());
            std::string asked = question;
            asked.replace(asked.find("%s"), 2, same);
            EXPECT_EQ(message_boxes(), std::vector<std::string>(3, asked));
        }
        EXPECT_EQ(scene_read_in_part, 1);

        // Saved elsewhere, the scene is whole in a file.
        sink.clear();
        const std::string other = dir.path() + "/other.vorl";
        testing::internal::CaptureStdout();
        // A save to another file clears the mark and asks nothing.
        EXPECT_EQ(command_save_vorl(other.c_str()), 1);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(message_boxes().empty());
        EXPECT_EQ(scene_read_in_part, 0);

        sink.eval(asked_yes.c_str());
        testing::internal::CaptureStdout();
        // With the yes answer, the overwrite asks once and then writes; the second save of the
        // same path below shows no box.
        EXPECT_EQ(command_save_vorl(path.c_str()), 1);
        EXPECT_EQ(message_boxes().size(), 1u);
        EXPECT_NE(read_file(path), damaged_text);
        sink.clear();
        EXPECT_EQ(command_save_vorl(path.c_str()), 1);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(message_boxes().empty());
        // Restores the no answer before the next pass.
        sink.eval(asked_no.c_str());
    }
}

// Without an interpreter the question is printed and answered no.
TEST(ReadInPart, HeadlessAnswerIsNo)
{
    // This test has no UiSink, so there is no interpreter to ask.
    TempDir dir("vorl_in_part_");
    const std::string path = dir.path() + "/damaged.vorl";
    write_file(path, "kept");
    // Marks the path as read in part, as a partial load would.
    read_in_part_note_file(path.c_str());
    testing::internal::CaptureStdout();
    // For the marked path save_path_given answers 0 and prints the question, and the file keeps
    // its text "kept".
    EXPECT_EQ(save_path_given(path.c_str()), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("The file '" + path + "' was read only in part"), std::string::npos) << out;
    EXPECT_EQ(read_file(path), "kept");
}

} // namespace
