// file_commands_test.cpp: the save_vorl and save_selection_vorl sub-commands, and
// command_load_vorl_object.
#include "formats/format_table.h"
#include "model/file_names.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "model/world.h"
#include "shell/file_commands.h"
#include "shell/selection.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Fixture for the save and load commands: each test starts from a reset scene with its palette and
// has a temporary folder on which every file name below is built.
class FileCommands : public testing::Test {
protected:
    // The assertion stops a test whose folder could not be made, as every path is built on it.
    void SetUp() override
    {
        fixture::reset_scene();
        create_palette();
        ASSERT_FALSE(dir_.path().empty());
    }
    // Resets again so that objects a test built do not stay in the global world after it.
    void TearDown() override { fixture::reset_scene(); }

    // As a member it is made before SetUp runs, so each test gets a folder of its own, named from
    // the "vorl_save_" prefix.
    TempDir dir_{"vorl_save_"};
};

// On success the command answers 1, shows exactly two messages in order and makes the written path
// the current file. It also writes one name line per cube of the "two_cubes" scene, cube1 before
// cube2.
TEST_F(FileCommands, SaveVorlWritesTheWorldAndMakesItTheCurrentFile)
{
    // The sink exists before the command runs, so both progress messages are caught.
    UiSink ui;
    fixture::build_scene("two_cubes");
    // Every file name in this test is built on the temporary folder; the fixture stops the test if
    // that folder could not be made, since an empty folder would turn this name into "/scene.vorl"
    // at the filesystem root.
    const std::string path = dir_.path() + "/scene.vorl";
    EXPECT_EQ(command_save_vorl(path.c_str()), 1);
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{"Saving Vorl file...", "written file " + path}));
    EXPECT_STREQ(current_file_path(), path.c_str());
    // Only lines that start with "name " are compared, so the check does not depend on how the
    // writer lays out the rest of each object.
    std::string text = read_file(path);
    EXPECT_EQ(lines_starting(text, "name "),
              (std::vector<std::string>{"name \"cube1\"", "name \"cube2\""}));
}

// Only copies of the selection are written; the scene, the live entities
// and the current file stay as they were.
TEST_F(FileCommands, SaveSelectionWritesCopiesOfTheSelectionOnly)
{
    fixture::build_scene("two_cubes");
    // A one-item list holding cube2 is handed to the selection and freed at once; the test expects
    // the selection to stand without it.
    listitem *chosen = nullptr;
    list_add_item(&chosen, fixture::find("cube2"));
    vorl_selection_select_objectlist(chosen);
    list_free(&chosen);
    // The current file is in another folder, so the last check shows that the selection save does
    // not take it over.
    set_current_file("/elsewhere/model.vorl");
    // Snapshots taken before the save. The digest and the live entity count must match afterwards,
    // so any copies the command makes must be released by the time it returns.
    const std::string before = scene_digest();
    const int entities_before = fixture::live_entity_count();

    const std::string path = dir_.path() + "/selection.vorl";
    // The command's printing is captured only to keep it out of the test output; the text is
    // discarded.
    testing::internal::CaptureStdout();
    EXPECT_EQ(command_save_selection_vorl(path.c_str()), 1);
    testing::internal::GetCapturedStdout();

    std::string text = read_file(path);
    // The file holds a world of its own wrapping one poly, the copy of cube2; cube1 does not
    // appear.
    EXPECT_EQ(lines_starting(text, "OBJECT "),
              (std::vector<std::string>{"OBJECT world", "OBJECT poly"}));
    EXPECT_EQ(lines_starting(text, "name "), (std::vector<std::string>{"name \"cube2\""}));
    EXPECT_EQ(scene_digest(), before);
    EXPECT_EQ(fixture::live_entity_count(), entities_before);
    EXPECT_STREQ(current_file_path(), "/elsewhere/model.vorl");
}

// A preview among the selected objects (marked unwritten, with a child of
// its own) is left out of the file, as a save of the whole scene leaves it,
// and stays in the scene where it was.
TEST_F(FileCommands, SaveSelectionLeavesOutPreviews)
{
    fixture::build_scene("two_cubes");
    const std::string path = dir_.path() + "/selection.vorl";
    // Every object selected, the scene before the save, and the file.
    auto save_all_selected = [&](std::string *scene) {
        vorl_selection_select_objectlist(world->childrenlist);
        *scene = scene_digest();
        testing::internal::CaptureStdout();
        EXPECT_EQ(command_save_selection_vorl(path.c_str()), 1);
        testing::internal::GetCapturedStdout();
        return read_file(path);
    };
    std::string before;
    // The first save, made before the preview exists, gives the text that the later save must
    // match byte for byte.
    const std::string without = save_all_selected(&before);
    // The preview at x 5 carries a child at x 6, so leaving the preview out must leave its child
    // out too.
    VorlObject *preview = fixture::cube("preview", {5, 0, 0});
    fixture::add(preview, fixture::cube("under", {6, 0, 0}));
    vorl_object_set_unwritten(preview, 1);
    // Index 1 puts the preview between cube1 and cube2, not at the end, among the children that
    // the lambda selects.
    ASSERT_EQ(object_add_child_at(world, preview, 1), 1);
    // Equal text means neither the preview nor its child was written. Here before holds the digest
    // taken with the preview in the scene.
    EXPECT_EQ(save_all_selected(&before), without);
    EXPECT_EQ(scene_digest(), before);
}

// The texture names of a selection saved into another folder are written
// relative to the file saved, not to the current file: it reloads with its
// texture.
TEST_F(FileCommands, SaveSelectionWritesTextureNamesForItsOwnFolder)
{
    // With a blank loader for ".wsel", a one-byte file with that suffix is enough for
    // add_new_texture_opt to accept it as a texture.
    fixture::register_blank_texture_loader(".wsel");
    const struct {
        const char *name;
        const char *texture; // under the test's folder
        const char *written; // the texture line, "@" for the test's folder
    } kCases[] = {
        {"beside the current file", "/a/oak.wsel", "texture \"@/a/oak.wsel\""},
        {"below the saved file", "/b/maps/oak.wsel", "texture \"maps/oak.wsel\""},
    };
    // In the first case the texture sits beside the current file in a, but the file is saved in b,
    // so its name is written whole. In the second the texture is under b/maps, so it is written as
    // maps/oak.wsel, relative to b/selection.vorl.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one test, so each starts from a fresh scene and palette;
        // create_directories does not fail when the first pass already made the folders.
        fixture::reset_scene();
        create_palette();
        std::filesystem::create_directories(dir_.path() + "/a");
        std::filesystem::create_directories(dir_.path() + "/b/maps");
        const std::string texture = dir_.path() + c.texture;
        ASSERT_TRUE(write_file(texture, "x"));
        VorlObject *cube = fixture::add_to_world(fixture::cube("oak"));
        testing::internal::CaptureStdout();
        // An id below zero means the texture was not added; stdout is captured around the call
        // only to keep its printing out.
        const int id = add_new_texture_opt(texture.c_str(), texture.c_str());
        testing::internal::GetCapturedStdout();
        ASSERT_GE(id, 0);
        ASSERT_EQ(object_texture_set(cube, id), 1);
        vorl_select_object(cube);
        // The current file lies in a, so a name made relative to it would differ from one made
        // relative to the saved file in b.
        set_current_file((dir_.path() + "/a/model.vorl").c_str());

        const std::string path = dir_.path() + "/b/selection.vorl";
        testing::internal::CaptureStdout();
        EXPECT_EQ(command_save_selection_vorl(path.c_str()), 1);
        // Reading back inside the capture keeps the reader's printing out of the output too.
        VorlObject *read = readfile_vorl2(path.c_str());
        testing::internal::GetCapturedStdout();

        std::string written = c.written;
        const size_t folder = written.find('@');
        // For example, with the folder /tmp/x, texture "@/a/oak.wsel" becomes texture
        // "/tmp/x/a/oak.wsel".
        if (folder != std::string::npos)
            written.replace(folder, 1, dir_.path());
        EXPECT_EQ(lines_starting(read_file(path), "texture "),
                  std::vector<std::string>{written});
        ASSERT_NE(read, nullptr);
        // The read model is the saved world with the one cube under it.
        ASSERT_EQ(vorl_object_get_num_children(read), 1);
        VorlObject *back = object_get_kid_at(read, 0);
        EXPECT_TRUE(back->has_texture);
        // texture_id_to_name is called only when the cube came back with a texture; otherwise the
        // null name fails the STREQ instead of crashing.
        const char *name = back->has_texture ? texture_id_to_name(back->texture_index) : nullptr;
        EXPECT_STREQ(name, texture.c_str());
        // The read model is not in the world, so the test frees it.
        object_free(read);
    }
}

// The file's model is handed back, not added: the world stays as it was
// and the selection is cleared.
TEST_F(FileCommands, LoadVorlObjectReadsWithoutAddingToTheWorld)
{
    UiSink ui;
    vorl_register_internal_file_importers();
    VorlObject *old = fixture::add_to_world(fixture::cube("old"));
    vorl_select_object(old);
    // Drops the messages from building and selecting "old", so the search below sees only the
    // load's.
    ui.clear();

    VorlObject *model = command_load_vorl_object(VORL_FIXTURES_DIR "/vorl/import_three.vorl");
    ASSERT_NE(model, nullptr);
    // A null parent shows the model came back detached, not under the world.
    EXPECT_EQ(model->parent, nullptr);
    std::vector<std::string> names;
    for (listitem *link = model->childrenlist; link; link = link->next)
        names.push_back(static_cast<VorlObject *>(link->data)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
    ASSERT_EQ(vorl_object_get_num_children(world), 1);
    EXPECT_EQ(world->childrenlist->data, old);
    // The selection is empty afterwards even though "old" was selected before the load.
    EXPECT_EQ(selection_get_num_objects(), 0);
    std::vector<std::string> shown = ui.messages();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Loading Vorl file..."), shown.end());
    // The caller owns the returned model.
    object_free(model);

    testing::internal::CaptureStdout();
    // A missing file gives null and leaves the world with its one child.
    EXPECT_EQ(command_load_vorl_object((dir_.path() + "/missing.vorl").c_str()), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(vorl_object_get_num_children(world), 1);
}

TEST_F(FileCommands, SaveIntoAMissingDirectoryAnswersZero)
{
    fixture::build_scene("cube");
    const std::string path = dir_.path() + "/missing/scene.vorl";
    // Both save commands share one signature, so one loop puts each through the same checks; the
    // "missing" folder is never created.
    static int (*const kCommands[])(const char *) = {command_save_vorl,
                                                      command_save_selection_vorl};
    for (auto command : kCommands) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(command(path.c_str()), 0);
        // This refusal is printed on stdout with a trailing newline, unlike the empty name below,
        // which prints nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "can't open file '" + path + "' for writing\n");
    }
}

// An empty name names no file: refused before anything is written (the
// writer's temporary file once landed in the working directory) or becomes
// the current file.
TEST_F(FileCommands, EmptyNameIsRefusedFirst)
{
    fixture::build_scene("cube");
    set_current_file("/elsewhere/model.vorl");
    // getcwd with a null buffer and size 0 allocates the name, which free releases at the end.
    char *old_dir = getcwd(nullptr, 0);
    ASSERT_NE(old_dir, nullptr);
    // Working inside the temporary folder means any file written under an empty or relative name
    // lands where the final check looks.
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    static int (*const kCommands[])(const char *) = {command_save_vorl,
                                                      command_save_selection_vorl};
    for (auto command : kCommands) {
        // A fresh sink for each command, so each is seen to raise exactly one box of its own.
        UiSink ui;
        testing::internal::CaptureStdout();
        EXPECT_EQ(command(""), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        std::vector<std::string> boxes = ui.calls("tk_messageBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("can't open file '' for writing"), std::string::npos);
        // There is no progress message either: the refusal comes before "Saving Vorl file...".
        EXPECT_TRUE(ui.messages().empty());
    }
    // The old directory is restored before the checks below, so later tests run where they began.
    EXPECT_EQ(chdir(old_dir), 0);
    free(old_dir);
    // An empty folder shows that neither command wrote anything.
    EXPECT_TRUE(directory_entries(dir_.path()).empty());
    EXPECT_STREQ(current_file_path(), "/elsewhere/model.vorl");
}

} // namespace
