// web_browser.cpp: starting the user's web browser on a URL.
#include "model/alloc.h"
#include "model/plugin_api.h"
#include "model/prefs_values.h"
#include "shell/program.h"

#include <tcl.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

const char kDefaultBrowser[] = "/usr/bin/firefox";

// Runs argv (argv[0] found on PATH) in a grandchild that nobody waits for:
// the child exits at once and is reaped here, so no zombie is left and
// SIGCHLD stays as it was. No shell sees the words.
// Results: true when the child could be started (the program itself may
// still fail to run, which the grandchild reports).
bool spawn_detached(std::vector<const char *> &argv)
{
    argv.push_back(nullptr);
    fflush(stdout);
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (fork() == 0) {
            execvp(argv[0], const_cast<char *const *>(argv.data()));
            // Only what is safe between fork and exec: no stdio here.
            static const char kFailed[] = "start_web_browser: can't run the web browser\n";
            ssize_t ignored = write(2, kFailed, sizeof kFailed - 1);
            (void)ignored;
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace

void start_web_browser(const char *url)
{
    if (!url)
        url = "";
    debugf("start_web_browser %s\n", url);
    const char *browser = prefs.web_browser;
    if (browser && browser[0]) {
        // The preference may hold options after the program: a Tcl list.
        int count = 0;
        const char **words = nullptr;
        if (Tcl_SplitList(nullptr, browser, &count, &words) != TCL_OK || count == 0) {
            printf("start_web_browser: the web_browser setting '%s' is not a command\n",
                   browser);
            return;
        }
        std::vector<const char *> argv(words, words + count);
        argv.push_back(url);
        if (!spawn_detached(argv))
            printf("start_web_browser: can't start %s\n", argv[0]);
        Tcl_Free(reinterpret_cast<char *>(words));
        return;
    }
    if (access(kDefaultBrowser, F_OK) == 0) {
        std::vector<const char *> argv = {kDefaultBrowser, url};
        if (!spawn_detached(argv))
            printf("start_web_browser: can't start %s\n", kDefaultBrowser);
        return;
    }
    message_dialog("Please visit the Vorl web site for news, plug-ins and help.\n\n"
                   "(No web browser is specified in the Vorl settings. To set one, open "
                   "File->Settings and select the Advanced tab)");
}
