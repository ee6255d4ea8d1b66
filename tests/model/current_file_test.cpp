// current_file_test.cpp: the current model file changes only when a read or a save succeeds.
#include "model/file_names.h"
#include "model/material.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Fixture models come from the directory the build passes in VORL_FIXTURES_DIR; the macro and the
// literal join at compile time.
const std::string kFixtures = VORL_FIXTURES_DIR "/vorl/";
// Each test starts with this path as the current file, so a failed read or save shows up as the
// path, directory and file part staying "/models" and "previous.vorl". The file itself need not
// exist.
const char kPrevious[] = "/models/previous.vorl";

class CurrentFile : public testing::Test
{
  protected:
    // The scene is reset before the palette is made and the current file is set. A temporary
    // directory that could not be made stops the test here, before any case writes into it.
    void SetUp() override
    {
        fixture::reset_scene();
        create_palette();
        ASSERT_FALSE(dir_.path().empty());
        set_current_file(kPrevious);
    }
    void TearDown() override { fixture::reset_scene(); }

    // Writes text into the test's directory and returns the full path. The case table calls it, so
    // the file exists before the read.
    std::string file(const char *name, const std::string &text)
    {
        std::string path = dir_.path() + "/" + name;
        write_file(path, text);
        return path;
    }

    // Constructed with the fixture, before SetUp runs, so SetUp can already check its path.
    TempDir dir_{"vorl_current_"};
};

TEST_F(CurrentFile, FailedReadLeavesThePreviousFile)
{
    const struct {
        const char *name;
        std::string path;
    } kCases[] = {
        {"missing", dir_.path() + "/missing.vorl"},
        {"directory", dir_.path()},
        {"not a model", kFixtures + "read_not_vorl.txt"},
        {"no version", kFixtures + "read_no_version.vorl"},
        {"end of file inside a surface", kFixtures + "read_eof_in_surface.vorl"},
        {"legacy version, nothing in it", file("empty_v4.vorl", "Vorl4\n")},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // The reader's messages are captured and dropped. GetCapturedStdout has to be called even
        // so, because it is what ends the capture.
        testing::internal::CaptureStdout();
        VorlObject *top = readfile_vorl2(c.path.c_str());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(top, nullptr);
        object_free(top);
        EXPECT_STREQ(current_file_path(), kPrevious);
        EXPECT_STREQ(current_file_directory(), "/models");
        EXPECT_STREQ(current_file_part(), "previous.vorl");
    }
}

TEST_F(CurrentFile, SuccessfulReadMakesTheFileCurrent)
{
    for (const std::string &path :
         {kFixtures + "import_three.vorl", kFixtures + "legacy/v4.vorl"}) {
        SCOPED_TRACE(path);
        // Reset on each pass, so the second path is checked against kPrevious and not against the
        // first path.
        set_current_file(kPrevious);
        testing::internal::CaptureStdout();
        VorlObject *top = readfile_vorl2(path.c_str());
        testing::internal::GetCapturedStdout();
        ASSERT_NE(top, nullptr);
        object_free(top);
        EXPECT_EQ(current_file_path(), path);
    }
}

TEST_F(CurrentFile, OnlyASuccessfulSaveMakesTheFileCurrent)
{
    // The scene needs a model in it, so that every save has something to write.
    fixture::build_scene("cube");
    // Both saves fail. On Linux every write to /dev/full fails with "no space left", and the
    // second path lies under a directory that does not exist.
    for (const std::string &path :
         {std::string("/dev/full"), dir_.path() + "/missing/model.vorl"}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStdout();
        // write_vorl answers 0 on failure and 1 on success.
        EXPECT_EQ(write_vorl(path.c_str()), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(current_file_path(), kPrevious);
    }
    std::string saved = dir_.path() + "/saved.vorl";
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_vorl(saved.c_str()), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(current_file_path(), saved);
}

} // namespace
