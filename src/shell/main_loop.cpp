// main_loop.cpp: the main loop, the exit handler and the emergency save after a fatal signal.
#include "shell/shell.h"

#include <tcl.h>
#include <tk.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

const char kCrashPath[] = "/tmp/vorlsaved.vorl";
const char kCrashTemplate[] = "/tmp/vorlsaved-XXXXXX.vorl";
const int kCrashSuffixLength = 5; // ".vorl"

// The handler writes a whole scene and runs a message box: far more than a
// few pages of stack, and a stack overflow leaves no stack at all.
const size_t kCrashStackSize = 1 << 20;

volatile sig_atomic_t crash_in_progress = 0;

void crash_signals(sigset_t *set)
{
    sigemptyset(set);
    sigaddset(set, SIGSEGV);
    sigaddset(set, SIGBUS);
}

void install_crash_handler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    static void *alternate_stack = malloc(kCrashStackSize);
    if (alternate_stack) {
        stack_t stack = {};
        stack.ss_sp = alternate_stack;
        stack.ss_size = kCrashStackSize;
        sigaltstack(&stack, nullptr);
    }
    struct sigaction action = {};
    action.sa_handler = crash_save_handler;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGSEGV);
    sigaddset(&action.sa_mask, SIGBUS);
    // A fault inside the handler itself then ends the process.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
}

// Writes the scene as a native file into the descriptor and closes it.
// Results: true when every write, the flush and the close succeeded.
bool write_world(int fd)
{
    FILE *file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        return false;
    }
    bool written = write_vorl_stream(file, world) && fflush(file) == 0 && fsync(fd) == 0;
    return fclose(file) == 0 && written;
}

} // namespace

int crash_file_open(const char *path, const char *fallback_template, char *chosen, size_t size)
{
    // The fixed name is only a first choice: in a world-writable directory
    // it may be a planted link, or hold an earlier crash's scene.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        snprintf(chosen, size, "%s", path);
        return fd;
    }
    if (strlen(fallback_template) >= size)
        return -1;
    snprintf(chosen, size, "%s", fallback_template);
    fd = mkstemps(chosen, kCrashSuffixLength);
    if (fd < 0)
        chosen[0] = '\0';
    return fd;
}

void crash_save_handler(int signal_number)
{
    if (crash_in_progress)
        _exit(1);
    crash_in_progress = 1;

    char path[sizeof kCrashTemplate + 16];
    int fd = crash_file_open(kCrashPath, kCrashTemplate, path, sizeof path);
    printf("signal %d - Emergency save > %s", signal_number, fd >= 0 ? path : kCrashPath);
    fflush(stdout);
    if (fd < 0) {
        message_dialog("A fatal error occured - no emergency file could be created in /tmp. "
                       "Please report to program authors. Program will now exit.");
        exit(1);
    }
    set_current_file(path);
    if (!write_world(fd)) {
        message_dialog("A fatal error occured - the emergency file %s could not be written "
                       "completely. Please report to program authors. Program will now exit.",
                       path);
        exit(1);
    }
    message_dialog("A fatal error occured - emergency file saved: %s. Please report to program "
                   "authors. Program will now exit.",
                   path);
    exit(1);
}

void exiting()
{
    // Tcl's exit handler comes first, while Tcl still works; the atexit
    // call that follows (or an exit() from C) finds the work done.
    static bool done = false;
    if (done)
        return;
    done = true;
    debugf("exiting\n");
    unload_plugins();
}

void win_mainloop()
{
    Tk_MainLoop();
}

void keep_crash_signals_off_new_threads()
{
    sigset_t signals;
    crash_signals(&signals);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void vorl_mainloop()
{
    // Read once: changing the preference later takes effect at the next start.
    if (prefs.unix_save_on_crash)
        install_crash_handler();
    sigset_t signals;
    crash_signals(&signals);
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    for (;;) {
        try {
            win_mainloop();
        } catch (const std::exception &) {
            message_dialog("Exception in the mainloop code of Vorl");
        }
        // Tk's loop returns at once while no main window is left: that is
        // the end of the program, not a reason to spin.
        if (Tk_GetNumMainWindows() == 0)
            Tcl_Exit(0);
    }
}
