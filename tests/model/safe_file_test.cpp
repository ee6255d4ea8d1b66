// safe_file_test.cpp: the targets save_file_safely writes or refuses; what a killed save leaves.
#include "model/file_names.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kText[] = "new contents\n";

class SafeFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

    // Saves kText to path; writes_ counts the calls of the write function.
    SaveResult save(const std::string &path)
    {
        return save_file_safely(path, [this](FILE *file) {
            writes_++;
            return fputs(kText, file) >= 0;
        });
    }
    std::vector<std::string> entries() { return directory_entries(dir_.path()); }

    TempDir dir_{"vorl_safe_"};
    int writes_ = 0;
};

// Neither a regular file nor a character device: a pipe would block the
// save until some reader came (forever, as a rule), and the others cannot
// hold a model. Each is refused before anything is written.
TEST_F(SafeFile, TargetsThatAreNoFileAreRefused)
{
    const std::string fifo = dir_.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // With a reader present the old code wrote into the pipe; without one
    // it waited forever. Keep one, so that a regression fails, not hangs.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const std::string socket_path = dir_.path() + "/socket";
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    const std::string directory = dir_.path() + "/folder";
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    const std::string link_to_fifo = dir_.path() + "/link";
    ASSERT_EQ(symlink("pipe", link_to_fifo.c_str()), 0);

    static const struct {
        const char *name;
        const char *file;
    } kCases[] = {
        {"a pipe", "/pipe"},
        {"a link to a pipe", "/link"},
        {"a socket", "/socket"},
        {"a directory", "/folder"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        writes_ = 0;
        EXPECT_EQ(save(dir_.path() + c.file), SaveResult::CantOpen);
        EXPECT_EQ(writes_, 0);
    }
    char byte;
    EXPECT_EQ(read(reader, &byte, 1), 0) << "something was written into the pipe";
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "link", "pipe", "socket"}));
    close(reader);
    close(listener);
}

// A character device is written where it is, and stays a device.
TEST_F(SafeFile, CharacterDeviceIsWrittenInPlace)
{
    const std::string link = dir_.path() + "/null";
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    EXPECT_EQ(save(link), SaveResult::Saved);
    EXPECT_EQ(writes_, 1);
    struct stat status;
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(save("/dev/full"), SaveResult::CantWrite);
}

// An empty name names no file: nothing is written, not even a temporary
// file in the working directory.
TEST_F(SafeFile, EmptyNameIsRefusedFirst)
{
    char *old_dir = getcwd(nullptr, 0);
    ASSERT_NE(old_dir, nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    SaveResult result = save("");
    ASSERT_EQ(chdir(old_dir), 0);
    free(old_dir);
    EXPECT_EQ(result, SaveResult::CantOpen);
    EXPECT_EQ(writes_, 0);
    EXPECT_TRUE(entries().empty());
}

// A new file gets the mode the umask allows, an existing one keeps its own.
TEST_F(SafeFile, NewFileModeFromTheUmaskExistingKeepsItsMode)
{
    mode_t old_mask = umask(027);
    const std::string fresh = dir_.path() + "/fresh";
    const std::string kept = dir_.path() + "/kept";
    write_file(kept, "old");
    chmod(kept.c_str(), 0604);
    EXPECT_EQ(save(fresh), SaveResult::Saved);
    EXPECT_EQ(save(kept), SaveResult::Saved);
    umask(old_mask);

    struct stat status;
    ASSERT_EQ(stat(fresh.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(kept.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(read_file(fresh), kText);
    EXPECT_EQ(read_file(kept), kText);
    EXPECT_EQ(entries(), (std::vector<std::string>{"fresh", "kept"}));
}

// A save killed while it writes (SIGKILL runs no clean-up) leaves the old
// file as it was and nothing beside it.
TEST_F(SafeFile, SaveKilledMidWriteLeavesNothing)
{
    const std::string path = dir_.path() + "/model.vorl";
    write_file(path, "old");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        save_file_safely(path, [&](FILE *file) {
            fputs("half a model", file);
            fflush(file);
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1)
                _exit(2);
            for (;;)
                pause();
            return true;
        });
        _exit(3);
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"model.vorl"});
}

// Files saved together: a failure in any of them, while it is made or
// written, leaves every old file as it was and no temporary file; the
// files after the failing one are not written at all.
TEST_F(SafeFile, FilesSavedTogetherReplaceNothingUnlessAllAreWritten)
{
    const std::string first = dir_.path() + "/model.a";
    const std::string second = dir_.path() + "/model.b";
    const std::string missing = dir_.path() + "/missing/model.b";
    const struct {
        const char *name;
        std::string second_path;
        bool first_writes, second_writes;
        SaveResult result;
        size_t failed;
        int writes;
    } kCases[] = {
        {"first write fails", second, false, true, SaveResult::CantWrite, 0, 1},
        {"second cannot be made", missing, true, true, SaveResult::CantOpen, 1, 1},
        {"second write fails", second, true, false, SaveResult::CantWrite, 1, 2},
        {"both written", second, true, true, SaveResult::Saved, 0, 2},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        write_file(first, "old a");
        write_file(second, "old b");
        int writes = 0;
        auto writer = [&](bool succeeds) {
            return [&writes, succeeds](FILE *file) {
                writes++;
                return fputs(kText, file) >= 0 && succeeds;
            };
        };
        size_t failed = 0;
        EXPECT_EQ(save_files_safely({first, c.second_path},
                                    {writer(c.first_writes), writer(c.second_writes)}, &failed),
                  c.result);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(writes, c.writes);
        const bool saved = c.result == SaveResult::Saved;
        EXPECT_EQ(read_file(first), saved ? kText : "old a");
        EXPECT_EQ(read_file(second), saved ? kText : "old b");
        EXPECT_EQ(entries(), (std::vector<std::string>{"model.a", "model.b"}));
    }
}

} // namespace
