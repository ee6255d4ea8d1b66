// web_browser_test.cpp: the browser runs by argv, the URL as one word, no shell.
#include "model/prefs_values.h"
#include "shell/dispatcher.h"
#include "shell/prefs.h"
#include "shell/program.h"
#include "shell/tcl_bridge.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A directory holding a "browser": a script that writes each word it got on
// a line of its own into argv.txt.
class WebBrowser : public testing::Test {
protected:
    // Tcl's library needs the executable located once before any interpreter is created, so the
    // suite does it a single time ahead of every test.
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so afterwards the array holds the new directory's
        // name; a null return means no directory was made, and the test stops.
        char pattern[] = "/tmp/vorl_browser_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::string script = dir_ + "/browser";
        // The script writes argv.tmp and then renames it to argv.txt, so argv.txt only ever
        // appears whole; an empty word still yields an empty line.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "for word in \"$@\"; do printf '%s\\n' \"$word\"; done >'"
                              << dir_ << "/argv.tmp'\n"
                              << "mv '" << dir_ << "/argv.tmp' '" << dir_ << "/argv.txt'\n";
        // Mode 0755 lets the script run straight from its path as the browser program.
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        // The user's setting is kept and cleared, so each test starts with no browser; TearDown
        // frees whatever the test set and puts the kept one back.
        saved_ = prefs.web_browser;
        prefs.web_browser = nullptr;
    }
    void TearDown() override
    {
        vorl_pref_free_string(prefs.web_browser);
        prefs.web_browser = saved_;
        std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    void set_browser(const std::string &setting)
    {
        // The old string is freed first, so calling this twice in one test does not leak the
        // earlier setting.
        vorl_pref_free_string(prefs.web_browser);
        prefs.web_browser = vorl_pref_alloc_string(setting.c_str());
    }
    // The words the browser got, once it has written them (it runs
    // detached, so wait for it).
    std::vector<std::string> browser_words()
    {
        std::string path = dir_ + "/argv.txt";
        // The loop polls every 10 ms for at most 500 tries, about five seconds; if the file never
        // appears, it fails to open and the empty result fails the comparison instead of hanging.
        for (int tries = 0; tries < 500 && access(path.c_str(), F_OK) != 0; tries++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream file(path);
        std::vector<std::string> words;
        for (std::string line; std::getline(file, line);)
            words.push_back(line);
        // Removing the file makes the next URL in the loop wait for a fresh write rather than read
        // this one again.
        unlink(path.c_str());
        return words;
    }

    std::string dir_;
    char *saved_ = nullptr;
};

TEST_F(WebBrowser, UrlArrivesAsOneWordAndNothingInItRuns)
{
    // The setting is a Tcl list: the program, then its options.
    set_browser("{" + dir_ + "/browser} --new-tab");
    // Each hostile URL would create this file if any part of it reached a shell.
    const std::string marker = dir_ + "/FILE";
    // The URLs carry a command separator, $() and backtick substitution, quotes, a pipe and a
    // redirection, plus an empty URL that must still arrive as one empty word.
    const std::string urls[] = {
        "x;touch " + marker,
        "http://example.invalid/?q=$(touch " + marker + ")&a=`touch " + marker + "`",
        "it's \"quoted\" & | > " + marker,
        "",
    };
    for (const std::string &url : urls) {
        SCOPED_TRACE(url);
        std::vector<const char *> words = {"start_web_browser", url.c_str()};
        do_command(2, const_cast<char **>(words.data()));
        // The options from the setting come first and the URL comes last, unchanged, as a single
        // word.
        EXPECT_EQ(browser_words(), (std::vector<std::string>{"--new-tab", url}));
        EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a shell ran part of the URL";
    }
    // The middle child was reaped and the browser is not ours: no zombie.
    int status = 0;
    // waitpid(-1, WNOHANG) fails with ECHILD only once the process has no children left; an
    // unreaped child would be returned here instead.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(WebBrowser, SettingThatIsNoListRunsNothing)
{
    // The missing closing brace makes the setting an invalid Tcl list.
    set_browser("{" + dir_ + "/browser");
    testing::internal::CaptureStdout();
    start_web_browser("http://example.invalid/");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("start_web_browser: the web_browser setting"), std::string::npos)
        << printed;
    // The pause gives a wrongly started browser time to write argv.txt before its absence is
    // checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(access((dir_ + "/argv.txt").c_str(), F_OK), 0);
}

TEST_F(WebBrowser, NoBrowserShowsHowToSetOne)
{
    // The test expects that no browser is found, which the skip message says would not hold on
    // such a system.
    if (access("/usr/bin/firefox", F_OK) == 0)
        GTEST_SKIP() << "/usr/bin/firefox exists and would be started";
    ASSERT_EQ(interp, nullptr);
    testing::internal::CaptureStdout();
    start_web_browser("http://example.invalid/");
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("\n\n(No web browser is specified in the Vorl settings. To set one, "
                         "open File->Settings and select the Advanced tab)\n"),
              std::string::npos)
        << shown;
}

} // namespace
