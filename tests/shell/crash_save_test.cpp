// crash_save_test.cpp: where the emergency save may write, and the stack it runs on.
#include "shell/program.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class CrashFile : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.path().empty());
        path_ = dir_.path() + "/vorlsaved.vorl";
        template_ = dir_.path() + "/vorlsaved-XXXXXX.vorl";
    }
    // Opens the file as the crash handler does; writes "scene" through it.
    std::string open_and_write()
    {
        char chosen[256];
        int fd = crash_file_open(path_.c_str(), template_.c_str(), chosen, sizeof chosen);
        EXPECT_GE(fd, 0);
        if (fd < 0)
            return "";
        EXPECT_EQ(write(fd, "scene", 5), 5);
        close(fd);
        struct stat info;
        EXPECT_EQ(lstat(chosen, &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(read_file(chosen), "scene");
        return chosen;
    }
    bool is_fallback(const std::string &chosen)
    {
        return chosen != path_ && chosen.size() == template_.size() &&
               chosen.rfind(dir_.path() + "/vorlsaved-", 0) == 0 &&
               chosen.compare(chosen.size() - 5, 5, ".vorl") == 0;
    }

    TempDir dir_{"vorl_crash_"};
    std::string path_, template_;
};

TEST_F(CrashFile, FirstChoiceWhenItDoesNotExist)
{
    EXPECT_EQ(open_and_write(), path_);
}

// A file already there is an earlier crash's scene or a planted file: it is
// left as it is, and a fresh name used.
TEST_F(CrashFile, ExistingFileIsKept)
{
    write_file(path_, "earlier crash");
    std::string chosen = open_and_write();
    EXPECT_TRUE(is_fallback(chosen)) << chosen;
    EXPECT_EQ(read_file(path_), "earlier crash");
    // And the next crash gets a name of its own again.
    std::string next = open_and_write();
    EXPECT_TRUE(is_fallback(next)) << next;
    EXPECT_NE(next, chosen);
}

TEST_F(CrashFile, SymbolicLinksAreNeverFollowed)
{
    std::string target = dir_.path() + "/victim";
    write_file(target, "precious");
    ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
    EXPECT_TRUE(is_fallback(open_and_write()));
    EXPECT_EQ(read_file(target), "precious");

    // A dangling link must not create its target either.
    std::string missing = dir_.path() + "/created_through_link";
    ASSERT_EQ(unlink(path_.c_str()), 0);
    ASSERT_EQ(symlink(missing.c_str(), path_.c_str()), 0);
    EXPECT_TRUE(is_fallback(open_and_write()));
    EXPECT_NE(access(missing.c_str(), F_OK), 0);
}

TEST_F(CrashFile, NeitherPlaceWritable)
{
    std::string nowhere = dir_.path() + "/missing/vorlsaved.vorl";
    std::string nowhere_template = dir_.path() + "/missing/vorlsaved-XXXXXX.vorl";
    char chosen[256];
    EXPECT_EQ(crash_file_open(nowhere.c_str(), nowhere_template.c_str(), chosen, sizeof chosen),
              -1);
}

// The mapping of /proc/self/maps that ends at address: "start-end perms".
std::string mapping_ending_at(uintptr_t address)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms;
        fields >> range >> perms;
        size_t dash = range.find('-');
        if (std::stoull(range.substr(dash + 1), nullptr, 16) == address)
            return range + " " + perms;
    }
    return "";
}

// The handler's stack ends in a page nothing may touch, so a handler that
// ran over it faults there instead of writing over the heap; it has room
// for at least what the main thread has.
TEST(CrashHandler, RunsOnAGuardedStackOfItsOwn)
{
    stack_t old_stack;
    struct sigaction old_segv, old_bus;
    ASSERT_EQ(sigaltstack(nullptr, &old_stack), 0);
    sigaction(SIGSEGV, nullptr, &old_segv);
    sigaction(SIGBUS, nullptr, &old_bus);

    ASSERT_EQ(install_crash_handler(), 1);
    stack_t stack;
    ASSERT_EQ(sigaltstack(nullptr, &stack), 0);
    struct sigaction segv, bus;
    sigaction(SIGSEGV, nullptr, &segv);
    sigaction(SIGBUS, nullptr, &bus);

    sigaltstack(&old_stack, nullptr);
    sigaction(SIGSEGV, &old_segv, nullptr);
    sigaction(SIGBUS, &old_bus, nullptr);

    EXPECT_GE(stack.ss_size, 8u << 20);
    std::string below = mapping_ending_at(reinterpret_cast<uintptr_t>(stack.ss_sp));
    EXPECT_EQ(below.substr(below.find(' ') + 1), "---p") << below;
    for (const struct sigaction *action : {&segv, &bus}) {
        EXPECT_EQ(action->sa_handler, crash_save_handler);
        EXPECT_TRUE(action->sa_flags & SA_ONSTACK);
    }
}

} // namespace
