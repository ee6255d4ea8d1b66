// Tests of the texture registry: loader choice, loading once and reloading in
// place, the search path for texture files named in model files, textures
// on objects and the texture sub-commands, with a loader of ".tst" files
// registered by the tests (it reads nothing: each call makes a 2 x 2 image).
#include "model/alloc.h"
#include "model/entity.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "model/world.h"
#include "shell/dispatcher.h"
#include "shell/selection.h"

#include "support/files.h"
#include "support/fixtures.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int tst_reads = 0;      // calls of the .tst loader
bool tst_fails = false; // while set, the .tst loader reports failure

// Every call gives pixels of a new value, so that a reload can be told from
// the image it replaced.
VorlImage *load_tst(char *path)
{
    tst_reads++;
    if (tst_fails)
        return nullptr;
    VorlImage *image = new_vorlimage(path);
    auto *pixels = static_cast<unsigned char *>(malloc(2 * 2 * 3));
    memset(pixels, tst_reads & 0xff, 2 * 2 * 3);
    vorl_image_set_dim(image, 2, 2, 3);
    vorl_image_set_data(image, pixels);
    return image;
}

// The registry lives as long as the process: every test asks for names of
// its own.
std::string unique_name(const char *stem, const char *suffix = ".tst")
{
    static int counter = 0;
    return "/virtual/" + std::string(stem) + "-" + std::to_string(++counter) + suffix;
}

const char kTextureProcs[] = R"tcl(
    proc watch_texture {args} { lappend ::ui_calls [linsert $args 0 watch_texture] }
    proc .mbar.object.menu.texture {args} { lappend ::ui_calls [linsert $args 0 menu] }
    proc get_opentexturename {title filters} {
        lappend ::ui_calls [list get_opentexturename $title $filters]
        return $::chosen_file
    }
    set ::chosen_file ""
)tcl";

class Textures : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        init_classes();
        Tcl_FindExecutable(nullptr);
        static bool registered = false;
        if (!registered)
            vorl_register_texture_loader(".tst", "test images", load_tst);
        registered = true;
    }
    void SetUp() override { tst_fails = false; }
};

std::string captured_stdout(const std::function<void()> &run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

// The report of a missing loader is made once per run, and other tests of
// this program may have made it already: it is checked in a fresh run of
// this test alone. The child writes what it printed on standard error.
TEST_F(Textures, MissingLoaderReportedOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto child = [] {
        const std::string first = captured_stdout([] { texture_read("/data/a.nope", "a"); });
        const std::string second = captured_stdout([] { texture_read("/data/b.zzz", "b"); });
        fprintf(stderr, "first<%s> second<%s>", first.c_str(), second.c_str());
        const bool reported =
            first.find("I can load these files as textures:\n") == 0 &&
            first.find(".tst (test images)\n") != std::string::npos &&
            first.find("Sorry, there is no texture loader for .nope files installed.\nA plugin "
                       "may be available.\nCheck the Vorl home page for plugins or "
                       "updates.\n") != std::string::npos;
        exit(reported && second.empty() ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

// The suffix comes from the file part: a dot in a directory is no suffix.
TEST_F(Textures, NameWithoutSuffixShowsDialog)
{
    static const char *const kNames[] = {"noext", "/data/dir.v2/noext", "c:\\dir.v2\\noext"};
    for (const char *name : kNames) {
        SCOPED_TRACE(name);
        const int reads = tst_reads;
        std::string out = captured_stdout([&] { EXPECT_EQ(texture_read(name, name), nullptr); });
        EXPECT_EQ(out, "texture_read:I need a filename with a suffix (e.g. file.rgb) - got '" +
                           std::string(name) + "'\n");
        EXPECT_EQ(tst_reads, reads);
    }
}

VorlImage *load_gif(char *) { return nullptr; }
VorlImage *load_sgi(char *) { return nullptr; }
VorlImage *load_newer_gif(char *) { return nullptr; }

TEST_F(Textures, LoaderChosenBySuffix)
{
    vorl_texture_loader_t *gif = vorl_register_texture_loader(".gif", "GIF image files", load_gif);
    vorl_texture_loader_t *sgi =
        vorl_register_texture_loader(".rgb .rgba", "SGI rgb image files", load_sgi);
    ASSERT_TRUE(gif && sgi);

    struct Case {
        const char *suffix;
        vorl_texture_loader_t *expected;
    };
    const Case cases[] = {
        {".gif", gif},  {".GIF", gif},   // whole text, any case
        {".rgb", sgi},  {".rgba", sgi},  // one word of several
        {".RGBA", sgi}, {".r", nullptr}, // words, not substrings
        {".gi", nullptr}, {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.suffix);
        EXPECT_EQ(vorl_get_texture_loader_by_suffix(c.suffix), c.expected);
    }

    // The most recently registered loader is tried first.
    vorl_texture_loader_t *newer =
        vorl_register_texture_loader(".gif", "better GIF files", load_newer_gif);
    EXPECT_EQ(vorl_get_texture_loader_by_suffix(".gif"), newer);
    EXPECT_EQ(vorl_get_texture_loader_by_suffix(".rgba"), sgi);
}

TEST_F(Textures, AddTwiceWithoutReloadReadsOnce)
{
    const std::string name = unique_name("wood");
    const int count = vorl_get_num_textures();
    const int reads = tst_reads;

    const int id = add_new_texture_opt(name.c_str(), "tex\\wood.tst");
    ASSERT_EQ(id, count);
    EXPECT_EQ(add_new_texture_opt(name.c_str(), "other"), id);
    EXPECT_EQ(tst_reads, reads + 1);
    EXPECT_EQ(vorl_get_num_textures(), count + 1);

    EXPECT_STREQ(texture_id_to_name(id), name.c_str());
    EXPECT_STREQ(texture_id_to_origname(id), "tex/wood.tst"); // backslashes turned
    EXPECT_EQ(texture_find_by_name(name.c_str()), id);
    VorlImage *image = texture_id_to_image(id);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->depth, 3);

    tst_fails = true;
    EXPECT_EQ(add_new_texture_opt(unique_name("broken").c_str(), "b"), -1);
    EXPECT_EQ(vorl_get_num_textures(), count + 1);
}

// Views and the texture-coordinate editor hold the image: a reload keeps
// the same image (handle, GL name, caller's word) and changes its pixels.
TEST_F(Textures, ReloadReplacesPixelsInPlace)
{
    const std::string name = unique_name("brick");
    const int id = add_new_texture_opt(name.c_str(), "brick");
    ASSERT_GE(id, 0);
    VorlImage *image = texture_id_to_image(id);
    image->index = 7;
    image->userdata = 3;
    const unsigned char old_value = image->data[0];
    const int count = vorl_get_num_textures();

    std::string out;
    int again = -2;
    out = captured_stdout([&] { again = add_new_texture_reload(name.c_str(), "new origname"); });
    EXPECT_EQ(again, id);
    EXPECT_EQ(out, "reloading texture " + name + "\n");
    EXPECT_EQ(texture_id_to_image(id), image);
    EXPECT_TRUE(vorl_entity_exists(image));
    EXPECT_EQ(image->index, 7);
    EXPECT_EQ(image->userdata, 3);
    EXPECT_NE(image->data[0], old_value);
    EXPECT_STREQ(image->origname, "new origname");
    EXPECT_EQ(vorl_get_num_textures(), count);

    // A failed reload keeps the image as it was.
    const unsigned char *pixels = image->data;
    tst_fails = true;
    captured_stdout([&] { again = add_new_texture_reload(name.c_str(), "x"); });
    EXPECT_EQ(again, id);
    EXPECT_EQ(image->data, pixels);
    EXPECT_STREQ(image->origname, "new origname");
}

TEST_F(Textures, RegistryGrowsByTwenty)
{
    // Full (or empty) now: one more makes room, then fill that room.
    if (vorl_get_num_textures() == maxtextures) {
        ASSERT_GE(add_new_texture_opt(unique_name("fill").c_str(), "fill"), 0);
    }
    while (vorl_get_num_textures() < maxtextures)
        ASSERT_GE(add_new_texture_opt(unique_name("fill").c_str(), "fill"), 0);
    const int capacity = maxtextures;
    std::vector<VorlImage *> before(texture, texture + numtextures);

    debug = 1;
    std::string out = captured_stdout(
        [] { EXPECT_GE(add_new_texture_opt(unique_name("over").c_str(), "over"), 0); });
    debug = 0;
    EXPECT_EQ(maxtextures, capacity + 20);
    EXPECT_NE(out.find("texture space expanded , is now " + std::to_string(capacity + 20) + "\n"),
              std::string::npos)
        << out;
    for (size_t id = 0; id < before.size(); id++)
        EXPECT_EQ(texture_id_to_image((int)id), before[id]) << id;
}

TEST_F(Textures, InvalidIdsAnswerNull)
{
    add_new_texture_opt(unique_name("some").c_str(), "some");
    struct Case {
        int id;
        const char *lines; // before the name function's own line
    };
    const Case cases[] = {
        {-1, "texture id -1 invalid - in texture_id_to_image\n"},
        {INT_MIN, "texture id -2147483648 invalid - in texture_id_to_image\n"},
        {vorl_get_num_textures(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const std::string id = std::to_string(c.id);
        EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(texture_id_to_image(c.id), nullptr); }),
                  c.lines);
        EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(texture_id_to_name(c.id), nullptr); }),
                  c.lines + std::string("invalid texture id passed to texture_id_to_name (") +
                      id + ")\n");
        EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(texture_id_to_origname(c.id), nullptr); }),
                  c.lines + std::string("invalid texture id passed to texture_id_to_origname (") +
                      id + ")\n");
    }
}

//   group "g"            leaf "leaf" with a cached subdivided copy
//    |- cube "a"
//    '- cube "b"
TEST_F(Textures, ObjectTextureSetReachesChildlessObjects)
{
    VorlObject *group = fixture::group("g");
    VorlObject *a = fixture::add(group, fixture::cube("a"));
    VorlObject *b = fixture::add(group, fixture::cube("b"));
    VorlObject *leaf = fixture::cube("leaf");
    VorlObject *copy = vorl_new_object();
    leaf->subdivisions.append(copy);
    leaf->subdivision_count = 1;
    leaf->subdivision_level = 1;
    leaf->subdivisions_dirty = 0;

    EXPECT_EQ(object_texture_set(group, 5), 1);
    EXPECT_FALSE(group->has_texture);
    for (VorlObject *child : {a, b}) {
        EXPECT_TRUE(child->has_texture) << child->name;
        EXPECT_EQ(child->texture_index, 5) << child->name;
    }
    EXPECT_EQ(object_texture_set(leaf, 255), 1);
    EXPECT_TRUE(leaf->has_texture && copy->has_texture);
    EXPECT_EQ(leaf->texture_index, 255);
    EXPECT_EQ(copy->texture_index, 255);

    // An object holds eight bits: a larger id is refused, nothing changes.
    for (int id : {256, -1}) {
        SCOPED_TRACE(id);
        std::string out = captured_stdout([&] { EXPECT_EQ(object_texture_set(leaf, id), 0); });
        EXPECT_EQ(out, "object_texture_set: texture id " + std::to_string(id) +
                           " is outside 0-255 - texture not set\n");
        EXPECT_EQ(leaf->texture_index, 255);
    }

    object_texture_clear(group);
    object_texture_clear(leaf);
    for (VorlObject *object : {group, a, b, leaf, copy})
        EXPECT_FALSE(object->has_texture) << object->name;

    // An unreadable file is kept by its names, without pixels.
    tst_fails = true;
    testing::internal::CaptureStderr();
    const std::string name = unique_name("unreadable");
    EXPECT_EQ(object_set_init_texture(leaf, name.c_str(), "u"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't assign texture " + name + "\n");
    ASSERT_TRUE(leaf->has_texture);
    EXPECT_EQ(leaf->texture_index, texture_find_by_name(name.c_str()));
    EXPECT_STREQ(texture_id_to_origname(leaf->texture_index), "u");
    EXPECT_EQ(texture_id_to_image(leaf->texture_index)->data, nullptr);

    object_delete(group);
    object_delete(leaf);
}

// File names reach the scripts as single words: nothing in them is ever
// evaluated.
TEST_F(Textures, FileNamesReachScriptsVerbatim)
{
    UiSink ui;
    ui.eval(kTextureProcs);
    const std::string path = "/virtual/x[set ::pwned 1]\"q $y {z-" + std::to_string(tst_reads) +
                             ".tst";
    const int id = add_new_texture_opt(path.c_str(), "o");
    ASSERT_GE(id, 0);
    EXPECT_EQ(ui.calls("watch_texture"), std::vector<std::string>{path});
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"loading texture " + path});
    std::vector<std::string> menu = ui.calls("menu");
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.back(),
              "add command -label " + path + " -command vorl set_texture " + std::to_string(id));

    ui.clear();
    add_new_texture_reload(path.c_str(), "o");
    EXPECT_EQ(ui.calls("watch_texture"), std::vector<std::string>{path});

    const std::string no_suffix = "/virtual/[set ::pwned 1]\"noext";
    texture_read(no_suffix.c_str(), nullptr);
    EXPECT_EQ(ui.calls("tk_messageBox"),
              std::vector<std::string>{"texture_read:I need a filename with a suffix (e.g. "
                                       "file.rgb) - got '" +
                                       no_suffix + "'"});
    EXPECT_EQ(ui.eval("info exists ::pwned"), "0");
}

// The texture dialog: its file types, loading with reload, and setting the
// texture on the selection.
TEST_F(Textures, FileSelectTextureRows)
{
    fixture::reset_scene();
    VorlObject *picked = fixture::add_to_world(fixture::cube("picked"));
    VorlObject *other = fixture::add_to_world(fixture::cube("other"));
    vorl_select_object(picked);

    UiSink ui;
    ui.eval(kTextureProcs);
    const std::string path = unique_name("chosen");
    ui.eval(("set ::chosen_file {" + path + "}").c_str());
    auto run = [](std::vector<std::string> words) {
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(&word[0]);
        do_command((int)argv.size(), argv.data());
    };

    run({"file_select_texture"});
    const int id = texture_find_by_name(path.c_str());
    ASSERT_GE(id, 0);
    EXPECT_TRUE(picked->has_texture);
    EXPECT_EQ(picked->texture_index, id);
    EXPECT_FALSE(other->has_texture);
    std::vector<std::string> dialogs = ui.calls("get_opentexturename");
    ASSERT_EQ(dialogs.size(), 1u);
    const std::string &dialog = dialogs[0];
    const std::string all_files = "{ { All files} { *} } ";
    EXPECT_EQ(dialog.rfind("Load a texture { { Texture files} { ", 0), 0u) << dialog;
    EXPECT_NE(dialog.find("{ { test images} { .tst} } "), std::string::npos) << dialog;
    EXPECT_EQ(dialog.substr(dialog.size() - all_files.size()), all_files) << dialog;

    // The same file chosen again is read again under its id.
    const int reads = tst_reads;
    run({"file_select_texture_noset"});
    EXPECT_EQ(tst_reads, reads + 1);
    EXPECT_EQ(texture_find_by_name(path.c_str()), id);

    // Cancelled: nothing is read.
    ui.eval("set ::chosen_file {}");
    ui.clear();
    run({"file_select_texture"});
    run({"file_select_background_image", "0"});
    EXPECT_EQ(tst_reads, reads + 1);
    dialogs = ui.calls("get_opentexturename");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].rfind("Load a background image ", 0), 0u) << dialogs[1];

    // add_new_texture reloads.
    run({"add_new_texture", path, "again"});
    EXPECT_EQ(tst_reads, reads + 2);
    EXPECT_STREQ(texture_id_to_origname(id), "again");
    fixture::reset_scene();
}

TEST_F(Textures, PickOfTexturedObjectNamesItsTexture)
{
    fixture::reset_scene();
    VorlObject *box = fixture::add_to_world(fixture::cube("box"));
    const std::string path = unique_name("painted");
    ASSERT_EQ(object_set_init_texture(box, path.c_str(), "painted"), 1);

    UiSink ui;
    ui.eval(kTextureProcs);
    listitem *hits = nullptr;
    list_add_item(&hits, box);
    selection_alter(hits, 0, 0);
    list_free(&hits);
    std::vector<std::string> messages = ui.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Object 'box' has texture '" + path + "'");
    fixture::reset_scene();
}

// ---------------------------------------------------------------------------
// Texture files named in model files, in a temporary tree
// ---------------------------------------------------------------------------

class TextureSearch : public Textures {
protected:
    void SetUp() override
    {
        Textures::SetUp();
        ASSERT_FALSE(root.path().empty());
        const char *home = getenv("VORL_HOME");
        had_home = home != nullptr;
        if (home)
            saved_home = home;
    }
    void TearDown() override
    {
        if (had_home)
            setenv("VORL_HOME", saved_home.c_str(), 1);
        else
            unsetenv("VORL_HOME");
    }

    // "@" at the start of a name stands for the root of the tree.
    std::string at_root(const char *name) const
    {
        return name[0] == '@' ? root.path() + "/" + (name + 1) : name;
    }
    // Creates below the root an empty file, a directory (trailing "/") or a
    // pipe (leading "|").
    void make(const std::string &base, const char *entry) const
    {
        std::string name = entry;
        const bool pipe = name[0] == '|';
        if (pipe)
            name.erase(0, 1);
        const std::string path = base + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        if (name.back() == '/')
            fs::create_directories(path);
        else if (pipe)
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else
            std::ofstream(path).put('\0');
    }

    TempDir root{"vorl-texture-"};
    bool had_home = false;
    std::string saved_home;
};

// Model file root/<case>/m/model.vorl; the first place that holds a regular
// file wins.
TEST_F(TextureSearch, SearchPathOrder)
{
    struct Case {
        const char *name;
        const char *files[4];
        const char *texture;  // "@": the case's directory
        const char *home;     // VORL_HOME below the case's directory; NULL unset
        const char *expected; // below the case's directory; NULL not found
    };
    static const Case kCases[] = {
        {"relative path first", {"m/tex/wood.gif", "m/wood.gif", "m/textures/wood.gif"},
         "tex/wood.gif", nullptr, "m/tex/wood.gif"},
        {"then the model's directory", {"m/wood.gif", "m/textures/wood.gif"}, "tex/wood.gif",
         nullptr, "m/wood.gif"},
        {"then its textures directory", {"m/textures/wood.gif", "home/textures/wood.gif"},
         "tex/wood.gif", "home", "m/textures/wood.gif"},
        {"then VORL_HOME/textures", {"home/textures/wood.gif"}, "tex/wood.gif", "home",
         "home/textures/wood.gif"},
        {"VORL_HOME unset", {"home/textures/wood.gif"}, "tex/wood.gif", nullptr, nullptr},
        {"VORL_HOME empty", {"home/textures/wood.gif"}, "tex/wood.gif", "", nullptr},
        {"absolute name", {"other/wood.gif", "m/wood.gif"}, "@other/wood.gif", nullptr,
         "other/wood.gif"},
        {"missing absolute name: its file part", {"m/wood.gif"}, "@other/wood.gif", nullptr,
         "m/wood.gif"},
        {"parent directory", {"shared/wood.gif", "m/wood.gif"}, "../shared/wood.gif", nullptr,
         "m/../shared/wood.gif"},
        {"dot slash", {"m/wood.gif"}, "./wood.gif", nullptr, "m/./wood.gif"},
        {"backslash path", {"m/wood.gif"}, "tex\\wood.gif", nullptr, "m/wood.gif"},
        {"bare name", {"m/textures/wood.gif"}, "wood.gif", nullptr, "m/textures/wood.gif"},
        {"a directory is no texture file", {"m/wood.gif/", "m/textures/wood.gif"}, "wood.gif",
         nullptr, "m/textures/wood.gif"},
        {"a pipe is no texture file", {"|other/pipe.gif"}, "@other/pipe.gif", nullptr, nullptr},
        {"nothing anywhere", {}, "wood.gif", "home", nullptr},
    };
    int number = 0;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string base = root.path() + "/" + std::to_string(++number);
        for (const char *file : c.files)
            if (file)
                make(base, file);
        if (c.home)
            setenv("VORL_HOME", c.home[0] ? (base + "/" + c.home).c_str() : "", 1);
        else
            unsetenv("VORL_HOME");
        const std::string texture =
            c.texture[0] == '@' ? base + "/" + (c.texture + 1) : c.texture;
        const char *found = search_texture((base + "/m/model.vorl").c_str(), texture.c_str());
        if (c.expected)
            EXPECT_STREQ(found, (base + "/" + c.expected).c_str());
        else
            EXPECT_EQ(found, nullptr) << (found ? found : "");
    }

    // A model file named without a directory lies in the working directory.
    make(root.path(), "cwd/wood.gif");
    char *saved = getcwd(nullptr, 0);
    ASSERT_EQ(chdir((root.path() + "/cwd").c_str()), 0);
    char *here = getcwd(nullptr, 0);
    EXPECT_STREQ(search_texture("model.vorl", "wood.gif"),
                 (std::string(here) + "/wood.gif").c_str());
    EXPECT_EQ(chdir(saved), 0);
    free(here);
    free(saved);
}

// The name saved for a texture: relative below the model's directory, the
// file part when the search finds it, else the full path.
TEST_F(TextureSearch, SaveNameRelativeToModel)
{
    unsetenv("VORL_HOME");
    struct Case {
        const char *name;
        const char *file; // made below the root first, or NULL
        const char *model;
        const char *texture;
        const char *expected; // "@": the root
    };
    static const Case kCases[] = {
        {"below the model", nullptr, "@m/model.vorl", "@m/tex/wood.gif", "tex/wood.gif"},
        {"beside the model", nullptr, "@m/model.vorl", "@m/wood.gif", "wood.gif"},
        {"a sibling sharing the prefix", nullptr, "@m/model.vorl", "@m2/wood.gif",
         "@m2/wood.gif"},
        {"elsewhere, found beside the model", "m/wood.gif", "@m/model.vorl", "@other/wood.gif",
         "wood.gif"},
        {"elsewhere, found in textures", "n/textures/wood.gif", "@n/model.vorl",
         "@other/wood.gif", "wood.gif"},
        {"elsewhere, not found", nullptr, "@k/model.vorl", "@other/wood.gif",
         "@other/wood.gif"},
        {"model in the root directory", nullptr, "/model.vorl", "/data/m/wood.gif",
         "data/m/wood.gif"},
        // The same directory named another way is still the same.
        {"the model's path through ..", "p/tex/wood.gif", "@p/tex/../model.vorl",
         "@p/tex/wood.gif", "tex/wood.gif"},
        {"the model's path through .", "r/tex/wood.gif", "@r/./model.vorl", "@r/tex/wood.gif",
         "tex/wood.gif"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.file)
            make(root.path(), c.file);
        EXPECT_STREQ(search_texture_save(at_root(c.model).c_str(), at_root(c.texture).c_str()),
                     at_root(c.expected).c_str());
    }
}

// A ".." after a symbolic link leaves the link's target, not the directory
// that holds the link: lexically below is not below there, and the full
// path is kept. The native writer saves through a path with ".." as through
// the plain one.
TEST_F(TextureSearch, SaveNameThroughLinksAndWriter)
{
    unsetenv("VORL_HOME");
    make(root.path(), "deep/x/");
    make(root.path(), "p/tex/wood.tst");
    ASSERT_EQ(symlink((root.path() + "/deep/x").c_str(), (root.path() + "/link").c_str()), 0);
    EXPECT_STREQ(search_texture_save(at_root("@link/../p/model.vorl").c_str(),
                                     at_root("@p/tex/wood.tst").c_str()),
                 at_root("@p/tex/wood.tst").c_str());

    VorlObject *world = vorl_new_world();
    VorlObject *cube = fixture::cube("textured");
    object_add_child(world, cube);
    ASSERT_EQ(search_and_set_texture(cube, at_root("@p/model.vorl").c_str(), "tex/wood.tst"), 1);
    const std::string path = at_root("@p/tex/../model.vorl");
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_vorl_object(path.c_str(), world), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines_starting(read_file(path), "texture "),
              std::vector<std::string>{"texture \"tex/wood.tst\""});
    object_free(world);
}

TEST_F(TextureSearch, SearchAndSetTexture)
{
    make(root.path(), "m/tex/wood.tst");
    const std::string model = root.path() + "/m/model.vorl";
    const std::string found = root.path() + "/m/tex/wood.tst";
    VorlObject *first = fixture::cube("first");
    VorlObject *second = fixture::cube("second");

    // Names from model files written on other systems use backslashes.
    const int reads = tst_reads;
    EXPECT_EQ(search_and_set_texture(first, model.c_str(), "tex\\wood.tst"), 1);
    const int id = texture_find_by_name(found.c_str());
    ASSERT_GE(id, 0);
    EXPECT_STREQ(texture_id_to_origname(id), "tex/wood.tst");
    EXPECT_TRUE(first->has_texture);
    EXPECT_EQ(first->texture_index, id);

    EXPECT_EQ(search_and_set_texture(second, model.c_str(), "tex/wood.tst"), 1);
    EXPECT_EQ(second->texture_index, id);
    EXPECT_EQ(tst_reads, reads + 1);

    std::string out = captured_stdout([&] {
        EXPECT_EQ(search_and_set_texture(second, model.c_str(), "missing.tst"), 0);
    });
    EXPECT_EQ(out, "can't load texture file: missing.tst\n");
    // Kept by its name, beside the model, without pixels.
    const int kept = texture_find_by_name((root.path() + "/m/missing.tst").c_str());
    ASSERT_GE(kept, 0);
    EXPECT_EQ(second->texture_index, kept);
    EXPECT_EQ(texture_id_to_image(kept)->data, nullptr);

    // The sub-command finds and loads, and sets nothing.
    make(root.path(), "m/textures/stone.tst");
    const int count = vorl_get_num_textures();
    char *argv[] = {const_cast<char *>("search_and_set_new_texture"),
                    const_cast<char *>(model.c_str()), const_cast<char *>("stone.tst")};
    do_command(3, argv);
    EXPECT_EQ(vorl_get_num_textures(), count + 1);
    EXPECT_GE(texture_find_by_name((root.path() + "/m/textures/stone.tst").c_str()), 0);

    object_delete(first);
    object_delete(second);
}

} // namespace
