// crash_save.cpp: the emergency save after a fatal signal, and the stack it runs on.
#include "model/native_file.h"
#include "model/prefs_values.h"
#include "model/world.h"
#include "shell/program.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kCrashPath[] = "/tmp/vorlsaved.vorl";
const char kCrashTemplate[] = "/tmp/vorlsaved-XXXXXX.vorl";
const int kCrashSuffixLength = 5; // ".vorl"

// The handler runs the native writer on this stack: eight times the main
// thread's usual 8 MiB, so that any tree the program can build and draw is
// written out, also by a writer that recurses per level and in the
// sanitizer build's larger frames. Only address space until pages are
// touched.
const size_t kCrashStackSize = 64 << 20;

// A save that cannot finish still ends the process: a fault inside the
// allocator leaves its lock held, and the writer allocates.
const unsigned kCrashSaveSeconds = 60;

volatile sig_atomic_t crash_in_progress = 0;

// Formats a line onto standard error with one write: no stdio buffer, no
// lock that the interrupted code may hold.
void report(const char *format, ...) __attribute__((format(printf, 1, 2)));
void report(const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0)
        return;
    if ((size_t)length >= sizeof line)
        length = sizeof line - 1;
    ssize_t ignored = write(STDERR_FILENO, line, (size_t)length);
    (void)ignored;
}

void crash_signals(sigset_t *set)
{
    sigemptyset(set);
    sigaddset(set, SIGSEGV);
    sigaddset(set, SIGBUS);
}

// Memory for an alternate signal stack with an inaccessible page below
// it, where the stack ends: running over it faults at once, where a plain
// allocation would let the handler write over whatever lies below.
// Results: the lowest usable address, or NULL.
void *guarded_stack(size_t size)
{
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    void *mapped = mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    char *base = static_cast<char *>(mapped);
    if (mprotect(base, page, PROT_NONE) != 0) {
        munmap(base, size + page);
        return nullptr;
    }
    return base + page;
}

void save_timed_out(int)
{
    report("\nA fatal error occured - the emergency save did not finish. Program will now "
           "exit.\n");
    _exit(1);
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

// Ends the process after the emergency save; the trace on standard output
// is flushed last, once the file is safe.
[[noreturn]] void end_after_crash()
{
    fflush(stdout);
    _exit(1);
}

} // namespace

int install_crash_handler()
{
    static void *alternate_stack = guarded_stack(kCrashStackSize);
    if (!alternate_stack)
        return 0;
    stack_t stack = {};
    stack.ss_sp = alternate_stack;
    stack.ss_size = kCrashStackSize;
    if (sigaltstack(&stack, nullptr) != 0)
        return 0;
    struct sigaction action = {};
    action.sa_handler = crash_save_handler;
    crash_signals(&action.sa_mask);
    // A fault inside the handler itself then ends the process.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    return sigaction(SIGSEGV, &action, nullptr) == 0 && sigaction(SIGBUS, &action, nullptr) == 0;
}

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

    // Nothing here may run Tcl or Tk: an event loop entered from a signal
    // handler never returns, and a dialog would never paint.
    struct sigaction timeout = {};
    timeout.sa_handler = save_timed_out;
    sigaction(SIGALRM, &timeout, nullptr);
    alarm(kCrashSaveSeconds);

    char path[sizeof kCrashTemplate + 16];
    int fd = crash_file_open(kCrashPath, kCrashTemplate, path, sizeof path);
    report("signal %d - Emergency save > %s\n", signal_number, fd >= 0 ? path : kCrashPath);
    if (fd < 0) {
        report("A fatal error occured - no emergency file could be created in /tmp. Please "
               "report to program authors. Program will now exit.\n");
        end_after_crash();
    }
    if (!write_world(fd)) {
        report("A fatal error occured - the emergency file %s could not be written completely. "
               "Please report to program authors. Program will now exit.\n",
               path);
        end_after_crash();
    }
    report("A fatal error occured - emergency file saved: %s. Please report to program authors. "
           "Program will now exit.\n",
           path);
    end_after_crash();
}

void arm_crash_save()
{
    static bool armed = false;
    if (armed)
        return;
    armed = true;
    // Read once: changing the preference later takes effect at the next start.
    if (prefs.unix_save_on_crash && !install_crash_handler())
        printf("the emergency save could not be set up\n");
    let_crash_signals_reach_this_thread();
}

void keep_crash_signals_off_new_threads()
{
    sigset_t signals;
    crash_signals(&signals);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void let_crash_signals_reach_this_thread()
{
    sigset_t signals;
    crash_signals(&signals);
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}
