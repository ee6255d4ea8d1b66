// brickport_test.cpp: the real brickport.p from the stage, loaded into a
// host that exports the core, as the program loads it at start-up.
#include "formats/formats.h"
#include "model/entity.h"
#include "model/material.h"
#include "model/object_class.h"
#include "shell/file_registry.h"
#include "shell/plugin_host.h"
#include "shell/prefs.h"
#include "shell/program.h"
#include "shell/read_in_part.h"
#include "support/commands.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

const char kPlugin[] = BRICKPORT_PLUGIN_DIR "/brickport.p";

file_importer_t *importer_named(const char *name)
{
    for (listitem *l = vorl_file_importer_list; l; l = l->next) {
        file_importer_t *row = static_cast<file_importer_t *>(l->data);
        if (strcmp(row->name, name) == 0)
            return row;
    }
    return nullptr;
}

// The libraries a loaded object names in its dynamic section.
std::set<std::string> needed_by(void *handle)
{
    link_map *map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return {};
    const char *strings = nullptr;
    for (const ElfW(Dyn) *entry = map->l_ld; entry->d_tag != DT_NULL; entry++)
        if (entry->d_tag == DT_STRTAB) {
            ElfW(Addr) at = entry->d_un.d_ptr;
            // the loader relocates the entry in place where it can
            strings = reinterpret_cast<const char *>(at < map->l_addr ? at + map->l_addr : at);
        }
    std::set<std::string> names;
    for (const ElfW(Dyn) *entry = map->l_ld; strings && entry->d_tag != DT_NULL; entry++)
        if (entry->d_tag == DT_NEEDED)
            names.insert(strings + entry->d_un.d_val);
    return names;
}

// The file names of the objects loaded in the process.
std::set<std::string> loaded_libraries()
{
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            std::string path = info->dlpi_name ? info->dlpi_name : "";
            static_cast<std::set<std::string> *>(data)->insert(path.substr(path.rfind('/') + 1));
            return 0;
        },
        &names);
    return names;
}

class Brickport : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sink_ = new UiSink;
        // the directory as a DOS-style path: the plug-in turns it round
        // before it sources its script from there
        std::string directory = BRICKPORT_PLUGIN_DIR;
        std::replace(directory.begin(), directory.end(), '/', '\\');
        plugin_init_t record = {const_cast<char *>("brickport.p"), &directory[0],
                                const_cast<char *>(kPlugin)};
        before_ = new std::set<std::string>(loaded_libraries());
        loaded_ = plugin_load(kPlugin, &record);
    }
    static void TearDownTestSuite()
    {
        delete sink_;
        sink_ = nullptr;
        delete before_;
        before_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(loaded_); }
    // The plug-in's dialogs answered at once: the settings taken as they
    // are, no stop asked for; no part library, default options.
    static void stub_dialogs()
    {
        sink_->eval("proc brk_settings {} { return 1 }\n"
                    "proc brk_abort_start {} {}\nproc brk_abort_end {} {}\n"
                    "proc brk_abort_test {} { return 0 }\n"
                    "proc .brickport_abort.status {args} {}\nproc centre_window_on_screen {w} {}\n"
                    "set ::prefs_brickport_base_path {}\nset ::prefs_brickport_settings {}");
    }

    static UiSink *sink_;
    static bool loaded_;
    // the libraries loaded before the plug-in
    static std::set<std::string> *before_;
};
UiSink *Brickport::sink_ = nullptr;
bool Brickport::loaded_ = false;
std::set<std::string> *Brickport::before_ = nullptr;

TEST_F(Brickport, LoadsItsImporterRowScriptAndTexts)
{
    file_importer_t *row = importer_named("brickport");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->suffixes, ".brk .dat .mpd");
    EXPECT_STREQ(row->description, "brickport Model File (Lego)");
    EXPECT_EQ(std::string(row->info).rfind("plugin, version 1.1, by ", 0), 0u) << row->info;
    // the options dialog runs as the row's settings function
    EXPECT_NE(row->settings, nullptr);
    EXPECT_EQ(vorl_get_file_importer_by_suffix(".MPD"), row);

    // the script came from the plug-in directory, given with backslashes
    EXPECT_EQ(sink_->eval("lsort [info procs brk_*]"),
              "brk_abort_end brk_abort_start brk_abort_stop brk_abort_test brk_del_vertex "
              "brk_get_vertex brk_option_string brk_pref brk_set_vertex brk_settings "
              "brk_settings_browse brk_settings_close");
    EXPECT_EQ(sink_->eval("set brk_version"), "1.1");

    EXPECT_EQ(answer({"get_plugin_about", kPlugin}), "brickport - 1.1 - the Vorl developers");
    EXPECT_EQ(answer({"get_plugin_info", kPlugin}), "brickport ( Lego ) Import/Export\n\n");
}

// Every library the plug-in needs was loaded with the program already: it
// brings none of its own.
TEST_F(Brickport, NeedsNoLibraryOfItsOwn)
{
    void *plugin = dlopen(kPlugin, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(plugin, nullptr);
    std::set<std::string> needed = needed_by(plugin);
    dlclose(plugin);
    EXPECT_FALSE(needed.empty());
    for (const std::string &library : needed)
        EXPECT_EQ(before_->count(library), 1u) << library;
}

// Both preferences are strings that start empty, with no default of the
// host's, and a script's assignment is what the plug-in reads.
TEST_F(Brickport, PreferencesStartEmptyAndAreLinked)
{
    for (const char *name : {"brickport_base_path", "brickport_settings"}) {
        SCOPED_TRACE(name);
        prefspec *spec = vorl_prefs_get_spec(name);
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->flags, PREF_STRING);
        EXPECT_STREQ(vorl_prefs_get_string(name), "");
        std::string variable = std::string("prefs_") + name;
        EXPECT_EQ(sink_->eval(("set " + variable).c_str()), "");

        std::string value = std::string("0100000000000000000001 ") + name;
        sink_->eval(("set " + variable + " {" + value + "}").c_str());
        EXPECT_EQ(vorl_prefs_get_string(name), value);
        // the value cell is the plug-in's own variable
        EXPECT_STREQ(*static_cast<char **>(spec->value), value.c_str());
        sink_->eval(("set " + variable + " {}").c_str());
    }
}

// The triangles of a tree.
int triangles_in(VorlObject *object)
{
    int count = 0;
    for (listitem *l = vorl_object_get_surfacelist(object); l; l = l->next)
        count += static_cast<Surface *>(l->data)->corner_count == 3;
    for (listitem *l = vorl_object_get_childrenlist(object); l; l = l->next)
        count += triangles_in(static_cast<VorlObject *>(l->data));
    return count;
}

// A load through the registry, as the program makes it: the options dialog
// comes first, and a cancel there ends the load without another word. With
// no part library set, the parts are found in the folders beside the model:
// the tower's four bricks come whole.
TEST_F(Brickport, RegistryLoadAsksFirstAndACancelSaysNothing)
{
    init_classes();
    create_palette();
    sink_->eval("proc brk_settings {} { lappend ::asked 1; return $::answer }\n"
                "proc brk_abort_start {} {}\nproc brk_abort_end {} {}\n"
                "proc brk_abort_test {} { return 0 }\n"
                "proc .brickport_abort.status {args} {}\nproc centre_window_on_screen {w} {}\n"
                "set ::prefs_brickport_base_path {}\nset ::prefs_brickport_settings {}");
    const std::string tower = VORL_FIXTURES_DIR "/plugins/brickport/tower.mpd";
    struct Case {
        const char *answer;
        int triangles; // -1: nothing returned
    } cases[] = {{"0", -1}, {"1", 4 * 128}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        sink_->clear();
        sink_->eval((std::string("set ::asked {}; set ::answer ") + c.answer).c_str());
        VorlObject *model = vorl_import_file(tower.c_str());
        EXPECT_EQ(sink_->eval("llength $::asked"), "1");
        EXPECT_EQ(sink_->calls("tk_messageBox"), std::vector<std::string>());
        EXPECT_EQ(model ? triangles_in(model) : -1, c.triangles);
        if (model)
            object_delete(model);
    }
}

// Every load through the registry ends in one box at most, with the real
// readers: parts not found, sections named with folders, nesting past the
// limit, a file placing itself and an all-zero placement in brick models;
// LightWave 6 objects, a damaged keyword and binary bytes in scenes. A
// model read in part is not written over unasked: the exporter over it
// asks, and the answer no keeps the file byte for byte.
TEST_F(Brickport, EveryLoadGivesOneBoxAtMost)
{
    fixture::reset_scene();
    create_palette();
    stub_dialogs();
    vorl_register_file_importer("LWSC", ".lws", "LightWave scene", vorl_import_lightwave,
                                nullptr);
    TempDir dir("brickport_boxes_");
    auto at = [&dir](const std::string &name) { return dir.path() + "/" + name; };
    auto place = [](const std::string &name) {
        return "1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + name + "\n";
    };
    const std::string triangle = "3 16 0 0 0 1 0 0 0 1 0\n";
    std::string twelve = triangle, parts25, named;
    for (int i = 0; i < 25; i++) {
        const std::string part = "p" + std::to_string(i) + ".dat";
        parts25 += place(part);
        if (i < 12)
            twelve += place(part);
        if (i < 20)
            named += (i ? ", '" : "'") + part + "'";
    }
    write_file(at("twelve.brk"), twelve);
    write_file(at("parts25.brk"), parts25);
    write_file(at("folders.mpd"), "0 FILE main.ldr\n" + place("s\\sub.dat") +
                                      "0 FILE s/sub.dat\n" + triangle);
    for (int i = 0; i < 70; i++)
        write_file(at("d" + std::to_string(i) + ".dat"),
                   i == 69 ? triangle : place("d" + std::to_string(i + 1) + ".dat"));
    write_file(at("self.dat"), place("self.dat"));
    write_file(at("tri.dat"), triangle);
    write_file(at("zero.brk"), "1 16 0 0 0 0 0 0 0 0 0 0 0 0 tri.dat\n" + triangle);
    const std::string lwo2 = read_file(VORL_FIXTURES_DIR "/formats/lightwave/simple_cube_lwo2.lwo");
    write_file(at("a.lwo"), lwo2);
    write_file(at("b.lwo"), lwo2);
    write_file(at("newer.lws"), "LWSC\n1\nLoadObject a.lwo\nLoadObject b.lwo\n"
                                "AddNullObject n\n");
    write_file(at("junk.lws"), "LWSC\n1\nAddNullObject n\nAddNullObject m\n"
                               "Pare,ntObject 1\n" + std::string("\x01\0\xfe", 3) + "\n");

    const std::string library = "\nThe part library (the preference brickport_base_path) is not "
                                "set: they were looked for beside the model only.";
    auto in_part = [&at](const std::string &name, const std::string &notes) {
        return "Load file:\n\nThe file '" + at(name) + "' was read in part:\n\n" + notes;
    };
    auto nothing = [&at](const std::string &name, const std::string &notes) {
        return "Load file:\n\nThe file '" + at(name) + "' holds no objects.\n\n" + notes;
    };
    const struct {
        const char *file;
        int answer;
        std::vector<std::string> boxes;
    } cases[] = {
        {"twelve.brk",
         1,
         {in_part("twelve.brk",
                  "12 parts were not found and are left out (12 placements): " +
                      named.substr(0, named.find(", 'p12")) + "." + library)}},
        {"parts25.brk",
         0,
         {nothing("parts25.brk", "25 parts were not found and are left out (25 placements): " +
                                     named + " and 5 more." + library)}},
        {"folders.mpd", 1, {}},
        {"d0.dat",
         0,
         {nothing("d0.dat", "Sub-files are nested more than 64 deep; 'd64.dat' and the files "
                            "below it are left out")}},
        {"self.dat",
         0,
         {nothing("self.dat", "The file 'self.dat' refers to itself; that reference is left "
                              "out")}},
        {"zero.brk",
         1,
         {in_part("zero.brk", at("zero.brk") + " line 1: a sub-file placed by an all-zero "
                                               "matrix: it is read, folded to a point")}},
        {"newer.lws",
         1,
         {in_part("newer.lws",
                  "LightWave scene '" + at("newer.lws") +
                      "': 2 objects are LightWave 6 objects, which this importer does not read "
                      "(an importer plug-in for newer LightWave objects, a .p file in " +
                      (VORL_HOME ? VORL_HOME : ".") +
                      "/plugins, can read them); empty objects stand for them: 'a.lwo', "
                      "'b.lwo'")}},
        {"junk.lws",
         1,
         {in_part("junk.lws", "LightWave scene '" + at("junk.lws") +
                                  "': line 6 holds bytes that are no text (at offset 55): the "
                                  "scene is read up to that line, the rest left out\n"
                                  "'Pare,ntObject' at line 5 is no word of a scene, though it "
                                  "looks like ParentObject: it is left out")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        sink_->clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(vorl_world_import_file(at(c.file).c_str()), c.answer);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(sink_->calls("tk_messageBox"), c.boxes);
    }

    // The last brick model read in part is written over only after a yes.
    ASSERT_EQ(vorl_world_import_file(at("twelve.brk").c_str()), 1);
    sink_->clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(answer({"exporter_write_file", "brickport", at("twelve.brk")}), "failed");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file(at("twelve.brk")), twelve);
    EXPECT_EQ(sink_->calls("tk_messageBox"),
              std::vector<std::string>{"The file '" + at("twelve.brk") +
                                       "' was read only in part: writing over it loses for good "
                                       "what could not be read.\n\nWrite over it?"});
}

// A brick model whose parts are named in mixed case ("3001.dat" and
// "3001.DAT" are one part) and not found: one box names the part once. Read
// again once the part library is set, as that box advises, the model is
// read whole: no box, the scene not marked, and its export writes over the
// file without asking.
TEST_F(Brickport, AModelReadWholeAfterTheLibraryIsSetIsWrittenWithoutAsking)
{
    fixture::reset_scene();
    create_palette();
    stub_dialogs();
    TempDir dir("brickport_whole_");
    const std::string model = dir.path() + "/model.brk";
    const std::string text = "3 16 0 0 0 1 0 0 0 1 0\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                             "1 4 40 0 0 1 0 0 0 1 0 0 0 1 3001.DAT\n";
    write_file(model, text);
    ASSERT_EQ(mkdir((dir.path() + "/library").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir.path() + "/library/parts").c_str(), 0700), 0);
    write_file(dir.path() + "/library/parts/3001.dat", "3 16 0 0 0 10 0 0 0 10 0\n");

    sink_->clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(vorl_world_open_file(model.c_str()), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sink_->calls("tk_messageBox"),
              std::vector<std::string>{
                  "Load file:\n\nThe file '" + model + "' was read in part:\n\n1 part was not "
                  "found and is left out (2 placements): '3001.dat'.\nThe part library (the "
                  "preference brickport_base_path) is not set: they were looked for beside the "
                  "model only."});
    EXPECT_EQ(scene_read_in_part, 1);

    sink_->eval(("set ::prefs_brickport_base_path {" + dir.path() + "/library}").c_str());
    sink_->clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(vorl_world_open_file(model.c_str()), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sink_->calls("tk_messageBox"), std::vector<std::string>());
    EXPECT_EQ(scene_read_in_part, 0);

    testing::internal::CaptureStdout();
    EXPECT_NE(answer({"exporter_write_file", "brickport", model}), "failed");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sink_->calls("tk_messageBox"), std::vector<std::string>());
    const std::string written = read_file(model);
    size_t triangles = 0;
    for (size_t at = written.find("\n3 "); at != std::string::npos; at = written.find("\n3 ", at + 1))
        triangles++;
    EXPECT_EQ(triangles, 3u) << written; // the model's own and one of each brick
    sink_->eval("set ::prefs_brickport_base_path {}");
}

} // namespace
