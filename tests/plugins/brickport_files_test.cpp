// brickport_files_test.cpp: the brickport plug-in's support types, its
// option string, the splitting of multi-part files, the search for model
// files and the combined multi-part file, compiled from the plug-in's
// sources against the core.
#include "brickport.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace brickport;

// Declared with C linkage so the test can call the plug-in's entry point directly, passing the
// same record the host would.
extern "C" int VorlPluginInit(plugin_init_t *record);

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// ---- option string ----

TEST(BrickportOptions, OnOnlyForACharacterOneWithinTheText)
{
    // Each case expects test_opt to be true only when the position falls inside the text and the
    // character there is '1': "0201" at 1 reads '2', so it is off; in a 21-character text,
    // position 21 is the terminator, so it is off, while a 22-character text has a '1' there.
    struct Case {
        const char *settings; // nullptr: no text at all
        int position;
        bool on;
    } cases[] = {
        {nullptr, 0, false}, {"", 0, false},         {"1", 0, true},     {"1", 1, false},
        {"0101", 1, true},   {"0101", 2, false},     {"0201", 1, false}, {"1111", -1, false},
        {"0000000000000000000001", 21, true},        {"000000000000000000001", 21, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.settings ? c.settings : "(null)") + " at " +
                     std::to_string(c.position));
        // an exact-size copy, so that a read past the end is caught
        std::vector<char> text;
        if (c.settings)
            text.assign(c.settings, c.settings + strlen(c.settings) + 1);
        brickport_settings = c.settings ? text.data() : nullptr;
        EXPECT_EQ(test_opt(c.position), c.on);
    }
    // The global would otherwise still point into the last case's vector, which is gone once the
    // loop ends.
    brickport_settings = nullptr;
}

TEST(BrickportOptions, ClearingTurnsOneOptionOffAndNeverWritesPastTheText)
{
    // std::begin and std::end of a string literal span its terminating NUL as well, so the vector
    // holds 22 ones and the terminator, and the text is 22 characters long.
    std::vector<char> full(std::begin("1111111111111111111111"), std::end("1111111111111111111111"));
    brickport_settings = full.data();
    // Position 21 is the last character of the 22, so it becomes '0' while the terminator stays.
    clear_opt(21);
    EXPECT_STREQ(full.data(), "1111111111111111111110");
    std::vector<char> shorter(std::begin("11"), std::end("11"));
    brickport_settings = shorter.data();
    // In "11", position 21 lies past the end, and position 2 is the terminator itself; clear_opt
    // must leave both untouched, so the text still reads "11".
    clear_opt(21);
    clear_opt(2);
    EXPECT_STREQ(shorter.data(), "11");
    brickport_settings = nullptr;
}

// A directory given DOS-style is used with slashes.
TEST(BrickportEntry, DirectoryWithBackslashesIsUsedWithSlashes)
{
    char directory[] = "C:\\vorl\\plugins";
    char path[] = "C:\\vorl\\plugins\\brickport.p";
    // The record's three fields are the plug-in's file name, its directory and its full path,
    // given here with backslashes as a host on DOS would give them.
    plugin_init_t record = {const_cast<char *>("brickport.p"), directory, path};
    CaptureStdout();
    EXPECT_EQ(VorlPluginInit(&record), 0);
    // The entry point prints to stdout; what it prints is captured only to keep it out of the
    // test's output, and is not checked.
    GetCapturedStdout();
    EXPECT_EQ(vorl_plugin_path, "C:/vorl/plugins");
}

// ---- support types ----

TEST(BrickportSupport, SplitPathGivesFiveTexts)
{
    // The cases show the rules: the directory keeps its trailing separator, of either kind, or a
    // drive's colon; the extension is taken only from after the last dot of the name itself, so
    // the dot in "a.b/" gives none and "x.tar.gz" gives "gz"; and "." and ".." count wholly as
    // directory.
    struct Case {
        const char *path, *directory, *name, *extension, *file_name;
    } cases[] = {
        {"/lib/parts/3001.dat", "/lib/parts/", "3001", "dat", "3001.dat"},
        {"s\\3001s01.dat", "s\\", "3001s01", "dat", "3001s01.dat"},
        {"C:model.MPD", "C:", "model", "MPD", "model.MPD"},
        {"a.b/noext", "a.b/", "noext", "", "noext"},
        {"x.tar.gz", "", "x.tar", "gz", "x.tar.gz"},
        {"dir/", "dir/", "", "", ""},
        {".", ".", "", "", ""},
        {"..", "..", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        split_path_t split(c.path);
        EXPECT_EQ(split.path, c.path);
        EXPECT_EQ(split.directory, c.directory);
        EXPECT_EQ(split.name, c.name);
        EXPECT_EQ(split.extension, c.extension);
        EXPECT_EQ(split.file_name, c.file_name);
    }
}

TEST(BrickportSupport, ListOperations)
{
    using Ops = std::function<void(xlist_t<int> &)>;
    // The cases show the list's rules for out-of-range input: a negative index counts from the end
    // and is clamped to the front (l[-10] on two items writes item 0), an index or insertion past
    // the end first fills the gap with zeros, last() on an empty list makes an item, and a
    // negative or too-large delete count deletes to the end.
    struct Case {
        const char *name;
        Ops ops;
        std::vector<int> items;
    } cases[] = {
        {"add at the end", [](xlist_t<int> &l) { l.add(1), l.add(2), l.add(3); }, {1, 2, 3}},
        {"add in the middle", [](xlist_t<int> &l) { l.add(1), l.add(3), l.add(2, 1); }, {1, 2, 3}},
        {"add past the end fills the gap", [](xlist_t<int> &l) { l.add(1), l.add(7, 3); },
         {1, 0, 0, 7}},
        {"new items at the front",
         [](xlist_t<int> &l) {
             l.add(5);
             int *first = l.new_item(2, 0);
             first[0] = 1, first[1] = 2;
         },
         {1, 2, 5}},
        {"new items past the end", [](xlist_t<int> &l) { l.add(1), l.new_item(1, 2); },
         {1, 0, 0}},
        {"index from the end, clamped at the front",
         [](xlist_t<int> &l) { l.add(1), l.add(2), l[-1] = 9, l[-10] = 8; }, {8, 9}},
        {"index past the end grows", [](xlist_t<int> &l) { l.add(1), l[3] = 4; }, {1, 0, 0, 4}},
        {"last", [](xlist_t<int> &l) { l.add(1), l.add(2), l.last() = 5; }, {1, 5}},
        {"last of an empty list", [](xlist_t<int> &l) { l.last() = 3; }, {3}},
        {"delete one from the end",
         [](xlist_t<int> &l) { l.add(1), l.add(2), l.add(3), l.del(-2); }, {1, 3}},
        {"delete a negative count to the end",
         [](xlist_t<int> &l) { l.add(1), l.add(2), l.add(3), l.del(1, -1); }, {1}},
        {"delete too many to the end",
         [](xlist_t<int> &l) { l.add(1), l.add(2), l.add(3), l.del(1, 100); }, {1}},
        {"delete past the end", [](xlist_t<int> &l) { l.add(1), l.del(5); }, {1}},
        {"free", [](xlist_t<int> &l) { l.add(1), l.free_list(), l.add(2); }, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh list made with 10, the growth step, so cases do not share
        // items.
        xlist_t<int> list(10);
        c.ops(list);
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), c.items);
        EXPECT_EQ(list.count(), static_cast<int>(c.items.size()));
    }
}

// An insertion beyond the capacity raises the step to twice the count
// needed, so a long run of additions grows the storage geometrically.
TEST(BrickportSupport, ListGrowthStep)
{
    xlist_t<std::string> list(10);
    // One item needs room for 1, and the step of 10 is added on top: a capacity of 11.
    list.add("a");
    EXPECT_EQ(list.capacity(), 11);
    for (int i = 1; i < 12; i++)
        list.add(std::to_string(i));
    // The twelfth item needs 12 slots against a capacity of 11, so the step becomes twice the
    // count needed, 2 × 12 = 24, and the capacity becomes 12 + 24 = 36.
    EXPECT_EQ(list.step(), 24);
    EXPECT_EQ(list.capacity(), 36);
    EXPECT_EQ(list[11], "11");
}

TEST(BrickportSupport, MatrixProductAppliesTheLeftOneFirst)
{
    matrix_t shift; // (1, 2, 3) added
    // Only the translation is set, so the 3×3 part keeps the default-constructed value, which the
    // "identity" case relies on.
    shift.t = {1, 2, 3};
    matrix_t turn(0); // a quarter turn about z: x goes to y
    // Points are row vectors multiplied on the left, so each row is the image of one axis: the
    // first row (0, 1, 0) sends x to y.
    const double turn_m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(turn_m, turn_m + 9, turn.m);
    turn.t = {0, 0, 0};
    matrix_t scale;
    scale.m[0] = 2, scale.m[4] = 3, scale.m[8] = 4;
    scale.t = {-1, 0, 5};

    // For "shift then turn", (0, 0, 0) is shifted to (1, 2, 3), and then 1·(0,1,0) + 2·(−1,0,0) +
    // 3·(0,0,1) = (−2, 1, 3).
    struct Case {
        const char *name;
        matrix_t a, b;
        vector_t point, expected;
    } cases[] = {
        {"identity", matrix_t(), matrix_t(), {1, 2, 3}, {1, 2, 3}},
        {"shift then turn", shift, turn, {0, 0, 0}, {-2, 1, 3}},
        {"turn then shift", turn, shift, {1, 0, 0}, {1, 3, 3}},
        {"scale then turn", scale, turn, {1, 1, 1}, {-3, 1, 9}},
        {"turn then scale", turn, scale, {1, 1, 1}, {-3, 3, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both the product of the matrices and the matrices applied one after the other must give
        // the same point, so a * b means a first, then b.
        vector_t once = c.point * (c.a * c.b);
        vector_t twice = (c.point * c.a) * c.b;
        EXPECT_DOUBLE_EQ(once.x, c.expected.x);
        EXPECT_DOUBLE_EQ(once.y, c.expected.y);
        EXPECT_DOUBLE_EQ(once.z, c.expected.z);
        EXPECT_DOUBLE_EQ(twice.x, c.expected.x);
        EXPECT_DOUBLE_EQ(twice.y, c.expected.y);
        EXPECT_DOUBLE_EQ(twice.z, c.expected.z);
    }
}

// ---- files ----

// A private directory holding the plug-in's directory and the temporary
// directory (TMPDIR) that the sections of multi-part files go under.
class BrickportFiles : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.path().empty());
        plugin_ = dir_.path() + "/plugins";
        // The plug-in's directory is made only so the test can check that no section is ever
        // written into it.
        ASSERT_EQ(mkdir(plugin_.c_str(), 0755), 0);
        temporary_ = dir_.path() + "/tmp";
        ASSERT_EQ(mkdir(temporary_.c_str(), 0700), 0);
        const char *old = getenv("TMPDIR");
        // A null saved value means TMPDIR was unset before the test, and TearDown then unsets it
        // again instead of setting it to something.
        saved_tmpdir_ = old ? std::make_unique<std::string>(old) : nullptr;
        setenv("TMPDIR", temporary_.c_str(), 1);
        // The file list, the main file and the base path are globals shared by every test, so they
        // are reset before each one to keep a search or a combined file from seeing another test's
        // paths.
        file_list.free_list();
        main_file = split_path_t();
        brickport_base_path = nullptr;
    }
    void TearDown() override
    {
        // The sections' directory lies under this test's TMPDIR, so it is removed before TMPDIR is
        // restored.
        remove_mpd_directory();
        file_list.free_list();
        saved_tmpdir_ ? setenv("TMPDIR", saved_tmpdir_->c_str(), 1) : unsetenv("TMPDIR");
    }
    std::string at(const std::string &name) const { return dir_.path() + "/" + name; }
    std::string write(const std::string &name, const std::string &text) const
    {
        std::string path = at(name);
        // EXPECT rather than ASSERT, so that the path is still returned and the test goes on past
        // a failed write.
        EXPECT_TRUE(write_file(path, text)) << path;
        return path;
    }
    // Runs fn and answers the lines it printed (messages, headless).
    static std::string printed(const std::function<void()> &fn)
    {
        CaptureStdout();
        fn();
        return GetCapturedStdout();
    }

    TempDir dir_{"brickport_files"};
    std::string plugin_, temporary_;
    std::unique_ptr<std::string> saved_tmpdir_;
};

TEST_F(BrickportFiles, SplitsSectionsSkippingNofileAndKeepingLongLines)
{
    std::string long_line = "0 " + std::string(100000, 'x') + "\r\n";
    std::string path = write("model.MPD", "0 header before any section\n"
                                          "0 FILE main.ldr\n"
                                          "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat\n"
                                          "0 NOFILE\n"
                                          "2 24 0 0 0 1 1 1\n"
                                          "0 FILE sub.dat\r\n" +
                                              long_line +
                                              "3 4 0 0 0 1 0 0 0 1 0\n"
                                              "0 file lower.dat\n"
                                              "4 4 0 0 0 1 0 0 1 1 0 0 1 0\n");
    // the directory of the last split goes with the next one
    ASSERT_NE(brickport_mpd(path.c_str()), "");
    // The first split's directory is remembered so the next split can be seen to remove it.
    const std::string earlier = mpd_directory();

    std::string first;
    // A split of a well-formed file prints nothing; the header before the first FILE line and the
    // lines after NOFILE are left out without a message.
    EXPECT_EQ(printed([&] { first = brickport_mpd(path.c_str()); }), "");
    const std::string sections = mpd_directory();
    // The second split removed the first split's directory, so no more than one such directory
    // exists at a time.
    EXPECT_EQ(access(earlier.c_str(), F_OK), -1);
    EXPECT_EQ(first, sections + "/main.ldr");
    EXPECT_EQ(directory_entries(sections), (std::vector<std::string>{"main.ldr", "sub.dat"}));
    EXPECT_EQ(read_file(sections + "/main.ldr"), "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat\n");
    // each line ends in a line feed, whatever its end in the file
    EXPECT_EQ(read_file(sections + "/sub.dat"),
              long_line.substr(0, long_line.size() - 2) + "\n3 4 0 0 0 1 0 0 0 1 0\n");

    remove_mpd_directory();
    EXPECT_EQ(access(sections.c_str(), F_OK), -1);
    // Removing the directory also takes the sections inside it, leaving TMPDIR as it was.
    EXPECT_EQ(directory_entries(temporary_), std::vector<std::string>{});
}

TEST_F(BrickportFiles, OnlyMultiPartFilesAreSplit)
{
    std::string text = "0 FILE a.dat\n3 4 0 0 0 1 0 0 0 1 0\n";
    struct Case {
        const char *name;
        bool split;
    } cases[] = {{"plain.dat", false}, {"plain.mpdx", false}, {"noext", false},
                 {"lower.mpd", true},  {"mixed.mPd", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = write(c.name, text);
        std::string first = brickport_mpd(path.c_str());
        EXPECT_EQ(first, c.split ? mpd_directory() + "/a.dat" : "");
        EXPECT_EQ(directory_entries(temporary_).size(), c.split ? 1u : 0u);
        remove_mpd_directory();
    }
    // a multi-part file that cannot be opened leaves no directory, the
    // last split's included
    ASSERT_NE(brickport_mpd(write("first.mpd", text).c_str()), "");
    // A multi-part file that cannot be opened answers an empty text and still removes the
    // directory of the split before it.
    EXPECT_EQ(brickport_mpd(at("missing.mpd").c_str()), "");
    EXPECT_EQ(directory_entries(temporary_), std::vector<std::string>{});
}

// Section names come from the file: each one that would leave the
// directory or pass for an option is refused with a note, and the
// sections around it are still written; one named with folders is kept
// under a plain name. A name that a script would run is only a name:
// nothing evaluates it.
TEST_F(BrickportFiles, SectionNamesThatAreNoPlainFileNamesAreSkipped)
{
    std::string marker = at("x");
    const char *bad[] = {"../evil.dat", "..", "-x.dat", "s/../x.dat", "s//x.dat"};
    // The first section's name runs on past a space; only its first word is used, so the marker
    // path in it never becomes part of the name.
    std::string text = "0 FILE [exec touch " + marker + "].dat\n1 first\n";
    for (const char *name : bad)
        text += std::string("0 FILE ") + name + "\n1 evil\n";
    text += "0 FILE [exec_touch_x].dat\n3 4 0 0 0 1 0 0 0 1 0\n"
            "0 FILE a\\b.dat\n1 dos\n0 FILE sub/c.dat\n1 unix\n";
    std::string path = write("hostile.mpd", text);

    std::string first;
    std::string shown = printed([&] { first = brickport_mpd(path.c_str()); });
    // a section's name is its first word
    EXPECT_EQ(first, mpd_directory() + "/[exec");
    EXPECT_EQ(read_file(first), "1 first\n");
    EXPECT_EQ(directory_entries(mpd_directory()),
              (std::vector<std::string>{"[exec", "[exec_touch_x].dat", "a%5Cb.dat",
                                        "sub%2Fc.dat"}));
    // Nothing was written beside the hostile file: every section stayed in the sections'
    // directory.
    EXPECT_EQ(directory_entries(dir_.path()),
              (std::vector<std::string>{"hostile.mpd", "plugins", "tmp"}));
    // The marker file does not exist, so no part of any section name was run.
    EXPECT_EQ(access(marker.c_str(), F_OK), -1);
    for (const char *name : bad)
        EXPECT_NE(shown.find(std::string("brickport : section '") + name +
                             "' skipped: its name is not a plain file name\n"),
                  std::string::npos)
            << name << "\n"
            << shown;
}

// A file or link already in the directory is never written through: a
// link planted there, a dangling one and a repeated section name.
TEST_F(BrickportFiles, ExistingFilesInTheDirectoryAreNeverOpened)
{
    std::string sections = at("sections");
    ASSERT_EQ(mkdir(sections.c_str(), 0700), 0);
    std::string kept = write("kept.txt", "keep");
    ASSERT_EQ(symlink(kept.c_str(), (sections + "/link.dat").c_str()), 0);
    ASSERT_EQ(symlink(at("new.txt").c_str(), (sections + "/dangling.dat").c_str()), 0);
    // Four sections: two onto the planted links, and one name used twice, whose second section
    // meets the file its first one made.
    std::string path = write("links.mpd", "0 FILE link.dat\n1 evil\n"
                                          "0 FILE dangling.dat\n1 evil\n"
                                          "0 FILE twice.dat\nfirst\n"
                                          "0 FILE twice.dat\nsecond\n");
    FILE *file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string first;
    // split_mpd is given the directory itself, so the links planted beforehand are in place when
    // the sections are created.
    std::string shown = printed([&] { first = split_mpd(file, sections); });
    fclose(file);

    // The first two sections are skipped, so the first section written, and answered, is the first
    // twice.dat.
    EXPECT_EQ(first, sections + "/twice.dat");
    EXPECT_EQ(read_file(kept), "keep");
    EXPECT_EQ(access(at("new.txt").c_str(), F_OK), -1);
    // Only the first of the two sections named twice.dat is kept; the second fails to create the
    // file again.
    EXPECT_EQ(read_file(sections + "/twice.dat"), "first\n");
    // Each skipped name reports the EEXIST error: the file is created only where nothing, not even
    // a dangling link, exists yet, so neither link target is written or made.
    for (const char *name : {"link.dat", "dangling.dat", "twice.dat"})
        EXPECT_NE(shown.find(std::string("brickport : section '") + name +
                             "' skipped: cannot create '" + sections + "/" + name + "' (File exists)"),
                  std::string::npos)
            << name << "\n"
            << shown;

    // nor is a directory given as a link
    std::string linked = at("linked");
    ASSERT_EQ(symlink(sections.c_str(), linked.c_str()), 0);
    file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // A directory given as a link is refused as a whole: nothing is split, and an empty text is
    // answered.
    shown = printed([&] { first = split_mpd(file, linked); });
    fclose(file);
    EXPECT_EQ(first, "");
    // (the reason differs between kernels)
    EXPECT_EQ(shown.rfind("brickport : cannot write the sections into '" + linked + "' (", 0), 0u)
        << shown;
}

// Every split makes a private directory of its own under TMPDIR, never one
// in the plug-in's directory, and it goes again with the sections.
TEST_F(BrickportFiles, SectionsGoIntoAPrivateDirectoryUnderTmpdir)
{
    std::string path = write("model.mpd", "0 FILE main.ldr\n3 4 0 0 0 1 0 0 0 1 0\n");
    std::string first = brickport_mpd(path.c_str());

    std::vector<std::string> made = directory_entries(temporary_);
    ASSERT_EQ(made.size(), 1u);
    // The directory's name starts with "brickport_mpd." and has a part of its own after it, so the
    // exact name is taken from the listing.
    EXPECT_EQ(made[0].rfind("brickport_mpd.", 0), 0u) << made[0];
    EXPECT_EQ(first, temporary_ + "/" + made[0] + "/main.ldr");
    EXPECT_EQ(read_file(first), "3 4 0 0 0 1 0 0 0 1 0\n");
    struct stat about;
    ASSERT_EQ(stat(mpd_directory().c_str(), &about), 0);
    // Only the owner may read, write or search the directory (mode 0700).
    EXPECT_EQ(about.st_mode & 0777, 0700u);
    EXPECT_EQ(directory_entries(plugin_), std::vector<std::string>{});
    remove_mpd_directory();
    EXPECT_EQ(directory_entries(temporary_), std::vector<std::string>{});
}

// The search: the name as given, the main file's folder, then PARTS, P and
// MODELS under the base path; each also with the name's backslashes as
// slashes and then in lower case, the library folders in either case.
TEST_F(BrickportFiles, SearchOrder)
{
    std::string lib = at("lib");
    // "lib/PARTS/folder.dat" is a directory, made so that a directory with a sought name is seen
    // not to be opened; both "P" and "p" are made so that either case of the library folder is
    // tried.
    for (const char *folder : {"lib", "lib/PARTS", "lib/PARTS/s", "lib/P", "lib/p", "lib/p/48",
                               "lib/MODELS", "lib/PARTS/folder.dat", "main"})
        ASSERT_EQ(mkdir(at(folder).c_str(), 0755), 0) << folder;
    for (const char *file : {"abs.dat", "main/beside.dat", "lib/PARTS/beside.dat",
                             "lib/PARTS/part.dat", "lib/P/part.dat", "lib/P/prim.dat",
                             "lib/MODELS/prim.dat", "lib/MODELS/model.ldr", "lib/PARTS/s/sub.dat",
                             "lib/PARTS/s/upper.dat", "lib/p/48/ring.dat"})
        write(file, file);
    std::string base = lib;
    brickport_base_path = &base[0];
    // The main file's folder is where "beside" names are looked for.
    main_file.set(at("main/model.ldr"));

    struct Case {
        std::string name;
        const char *found; // "" for none
    } cases[] = {
        {at("abs.dat"), "abs.dat"},
        {"beside.dat", "main/beside.dat"},
        {"part.dat", "lib/PARTS/part.dat"},
        {"prim.dat", "lib/P/prim.dat"},
        {"model.ldr", "lib/MODELS/model.ldr"},
        {"s\\sub.dat", "lib/PARTS/s/sub.dat"},
        {"S\\UPPER.DAT", "lib/PARTS/s/upper.dat"},
        {"48\\ring.dat", "lib/p/48/ring.dat"},
        {"missing.dat", ""},
        {"folder.dat", ""},
    };
    std::vector<std::string> opened;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FILE *file = brk_open(c.name.c_str());
        EXPECT_EQ(file != nullptr, *c.found != '\0');
        if (!file)
            continue;
        // The size must be the file's byte count, here the length of the path that is the file's
        // text.
        EXPECT_EQ(brk_file_size(file), static_cast<long long>(strlen(c.found)));
        EXPECT_EQ(stream_text(file), c.found);
        fclose(file);
        // The full paths of the files opened, in order, to compare with file_list after the loop.
        opened.push_back(at(c.found));
    }
    // file_list holds the paths as they were opened
    EXPECT_EQ(std::vector<std::string>(file_list.begin(), file_list.end()), opened);

    // within one import a name is found where it was found first; the
    // next import (file_list emptied) searches afresh
    struct Later {
        const char *change;
        bool new_import;
        const char *found;
    } later[] = {
        {"main/part.dat", false, "lib/PARTS/part.dat"},
        {"", true, "main/part.dat"},
        {"-main/part.dat", false, "main/part.dat"},
        {"", true, "lib/PARTS/part.dat"},
        {"-lib/PARTS/part.dat", true, "lib/P/part.dat"},
    };
    for (const Later &step : later) {
        SCOPED_TRACE(std::string(step.change) + (step.new_import ? ", new import" : ""));
        // A step starting with '-' deletes the file named after the dash, a non-empty one writes
        // it, and an empty one changes no file.
        if (*step.change == '-')
            ASSERT_EQ(unlink(at(step.change + 1).c_str()), 0);
        else if (*step.change)
            write(step.change, step.change);
        // Emptying file_list is what starts a new import: a name found before is no longer looked
        // up there, and the search begins again from the main file's folder.
        if (step.new_import)
            file_list.free_list();
        FILE *file = brk_open("part.dat");
        ASSERT_NE(file, nullptr);
        // telling the size keeps the read position
        EXPECT_EQ(fgetc(file), step.found[0]);
        EXPECT_EQ(brk_file_size(file), static_cast<long long>(strlen(step.found)));
        EXPECT_EQ(fgetc(file), step.found[1]);
        EXPECT_EQ(stream_text(file), step.found);
        fclose(file);
        // Each open adds the path where the file was found at the end of file_list.
        EXPECT_EQ(file_list.last(), at(step.found));
    }
}

TEST_F(BrickportFiles, CombinedFileHoldsEachFileReadOnce)
{
    std::string a = write("a.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n");
    std::string b = write("b.dat", "3 4 0 0 0 1 0 0 0 1 0");
    std::string model = write("model.ldr", "");
    for (const std::string &path : {a, b, a, b})
        file_list.add(path);
    // A combined file left from before must be replaced, not added to.
    write("model-complete.mpd", "an earlier combined file");

    EXPECT_TRUE(complete_mpd(model.c_str()));
    // Each file goes in as a "0 FILE" line with its name, its text, a line feed (b's text has none
    // of its own), and then a line holding only 0.
    EXPECT_EQ(read_file(at("model-complete.mpd")), "0 FILE a.dat\n"
                                                    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n"
                                                    "\n0\n"
                                                    "0 FILE b.dat\n"
                                                    "3 4 0 0 0 1 0 0 0 1 0"
                                                    "\n0\n");
    EXPECT_EQ(directory_entries(dir_.path()),
              (std::vector<std::string>{"a.dat", "b.dat", "model-complete.mpd", "model.ldr",
                                        "plugins", "tmp"}));

    // a folder that does not exist: a message, nothing written
    std::string shown;
    std::string nowhere = at("nowhere/model.ldr");
    // When the model's folder does not exist, complete_mpd answers false and prints the path with
    // the system's error text.
    shown = printed([&] { EXPECT_FALSE(complete_mpd(nowhere.c_str())); });
    EXPECT_EQ(shown, "brickport : cannot write '" + at("nowhere/model-complete.mpd") +
                         "' (No such file or directory)\n");
}

} // namespace
