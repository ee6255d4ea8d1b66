// brickport_test.cpp: the real brickport.p from the stage, loaded into a
// host that exports the core, as the program loads it at start-up.
#include "model/entity.h"
#include "model/material.h"
#include "model/object_class.h"
#include "shell/file_registry.h"
#include "shell/plugin_host.h"
#include "shell/prefs.h"
#include "support/commands.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <string.h>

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

} // namespace
