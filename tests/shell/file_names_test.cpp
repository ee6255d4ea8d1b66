// file_names_test.cpp: the file-name tests and splits, and the heap-string helpers.
#include "model/file_names.h"
#include "model/plugin_api.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// By the expected answers, a name with an absolute path also counts as having a relative one. The
// second test means the name carries a path part of either kind; a bare name, with or without a
// single leading dot, counts as neither.
TEST(FileNames, AbsoluteAndRelativeTests)
{
    struct Case {
        const char *name;
        int absolute;
        int relative;
    };
    static const Case kCases[] = {
        {"/usr/share/model.vorl", 1, 1},
        {"c:\\models\\a.vorl", 1, 1},  // a drive letter
        {"c:/models/a.vorl", 1, 1},
        {"c:a.vorl", 0, 0},            // no separator after the colon
        {"models/a.vorl", 0, 1},
        {"models\\a.vorl", 0, 1},
        {"../a.vorl", 0, 1},
        {"./a.vorl", 0, 1},
        {".\\a.vorl", 0, 1},
        {"..a.vorl", 0, 1},            // ".." at the start is enough
        {".a.vorl", 0, 0},
        {"a.vorl", 0, 0},
        {"", 0, 0},
        {"c", 0, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vorl_filename_has_abs_path(c.name), c.absolute);
        EXPECT_EQ(vorl_filename_has_relative_path(c.name), c.relative);
    }
    // A null name answers 0 to both tests.
    EXPECT_EQ(vorl_filename_has_abs_path(nullptr), 0);
    EXPECT_EQ(vorl_filename_has_relative_path(nullptr), 0);
}

TEST(FileNames, SplitsAndJoins)
{
    struct Case {
        const char *path;
        const char *file;
        const char *directory; // nullptr: the working directory
        const char *base;      // vorl_basename
    };
    static const Case kCases[] = {
        {"/a/b/model.vorl", "model.vorl", "/a/b", "model.vorl"},
        {"a\\b\\model.vorl", "model.vorl", "a\\b", "model.vorl"},
        {"a\\b/model.vorl", "model.vorl", "a\\b", "b/model.vorl"}, // a backslash wins
        {"a/b\\model.vorl", "model.vorl", "a/b", "model.vorl"},
        {"/model.vorl", "model.vorl", "", "model.vorl"},
        {"dir/", "", "dir", ""},
        {"model.vorl", "model.vorl", nullptr, "model.vorl"},
    };
    // getcwd fails when the working directory does not fit in 256 bytes, which stops the test
    // rather than compare against an unset buffer.
    char cwd[256];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.path);
        // The buffer is shared by get_file and get_path; each STREQ reads its result before the
        // next call writes over it.
        char out[256];
        EXPECT_STREQ(vorl_filename_get_file(c.path, out), c.file);
        EXPECT_STREQ(vorl_filename_get_path(c.path, out), c.directory ? c.directory : cwd);
        // The file part follows the last separator of either kind, so "a\\b/model.vorl" gives
        // "model.vorl". For the same name vorl_basename gives "b/model.vorl", cutting at the
        // backslash.
        EXPECT_STREQ(vorl_basename(c.path), c.base);
        // The basename is a pointer into the given name, never before its start.
        EXPECT_GE(vorl_basename(c.path), c.path); // a pointer into the name
    }

    struct Join {
        const char *dir;
        const char *file;
        const char *joined;
    };
    // A separator is added only when the folder does not already end in one; an empty or null
    // folder gives the file name alone.
    static const Join kJoins[] = {
        {"/a/b", "c.vorl", "/a/b/c.vorl"}, {"/a/b/", "c.vorl", "/a/b/c.vorl"},
        {"a\\b\\", "c.vorl", "a\\b\\c.vorl"}, {"", "c.vorl", "c.vorl"},
        {nullptr, "c.vorl", "c.vorl"},
    };
    for (const Join &j : kJoins) {
        SCOPED_TRACE(j.joined);
        char out[256];
        EXPECT_STREQ(vorl_filename_concat_path_file(j.dir, j.file, out), j.joined);
    }
    // The start-up joins a relative name in its own buffer.
    char name[64] = "c.vorl";
    // Here the output buffer is also the file name, so the join must take the name before writing.
    // The 64 bytes hold the 17 characters and the terminator.
    EXPECT_STREQ(vorl_filename_concat_path_file("/start/dir", name, name), "/start/dir/c.vorl");
}

TEST(FileNames, SuffixIsFromTheLastDot)
{
    struct Case {
        const char *name;
        int at; // -1: none
    };
    // The suffix is a pointer to the last dot: "model.tar.gz" gives ".gz" at 9 and "model." gives
    // its lone dot at 5, but a name that is only "." has none.
    static const Case kCases[] = {
        {"model.tar.gz", 9}, {"model", -1}, {"MODEL.DXF", 5}, {".vorl", 0},
        {"model.", 5},        {".", -1},     {"x", -1},        {"", -1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const char *suffix = string_get_suffix(c.name);
        if (c.at < 0)
            EXPECT_EQ(suffix, nullptr);
        else
            EXPECT_EQ(suffix, c.name + c.at);
    }
}

TEST(FileNames, SlashesTurnInPlace)
{
    char text[] = "a/b\\c/d";
    // Both conversions work in place and return the buffer they were given.
    EXPECT_EQ(vorl_backslash_string(text), text);
    EXPECT_STREQ(text, "a\\b\\c\\d");
    EXPECT_EQ(vorl_unbackslash_string(text), text);
    EXPECT_STREQ(text, "a/b/c/d");
    EXPECT_EQ(vorl_unbackslash_string(nullptr), nullptr);
}

TEST(FileNames, ExistenceAndSize)
{
    // mkstemp replaces the XXXXXX with a unique part and opens the file, so the test owns a new
    // file that holds five bytes.
    char path[] = "/tmp/vorl_file_names_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "12345", 5), 5);
    close(fd);
    EXPECT_EQ(vorl_file_exists(path), 1);
    EXPECT_EQ(vorl_get_filesize(path), 5);
    unlink(path);
    // After the unlink a missing file answers 0 to both, so a size of 0 does not tell an empty
    // file from a missing one.
    EXPECT_EQ(vorl_file_exists(path), 0);
    EXPECT_EQ(vorl_get_filesize(path), 0);
}

TEST(HeapStrings, AppendAndSet)
{
    char *text = nullptr;
    // Appending to a null pointer allocates the first string.
    EXPECT_STREQ(string_append_string(&text, "ab"), "ab");
    char *first = text;
    EXPECT_STREQ(string_append_string(&text, "cd"), "abcd");
    EXPECT_STREQ(text, "abcd");
    EXPECT_NE(text, first); // a new allocation; the old one was freed
    // Appending null leaves the text as it is.
    EXPECT_STREQ(string_append_string(&text, nullptr), "abcd");

    string_set_value(&text, "new");
    EXPECT_STREQ(text, "new");
    // Setting null leaves the pointer null rather than pointing at an empty string.
    string_set_value(&text, nullptr);
    EXPECT_EQ(text, nullptr);
}

} // namespace
