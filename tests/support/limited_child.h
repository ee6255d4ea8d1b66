// limited_child.h: a body run in a child process held to a gigabyte more
// address space than it starts with, for what runs out of memory for real.
#pragma once

#include "support/files.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// What a child process did: its exit status (exited false when a signal
// ended it) and what it printed.
struct ChildRun {
    bool exited = false;
    int status = -1;
    std::string output;
};

// Runs body in a child with its standard output captured, at most
// seconds and one more GiB of address space than it starts with; the
// child's exit status is body's result.
template <typename Body> ChildRun run_in_child(Body body, unsigned seconds = 10)
{
    ChildRun run;
    char out_path[] = "/tmp/vorl_child_out_XXXXXX";
    int out_fd = mkstemp(out_path);
    if (out_fd < 0)
        return run;
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        dup2(out_fd, STDOUT_FILENO);
        alarm(seconds);
        long pages = 0;
        if (FILE *statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            fclose(statm);
        }
        rlim_t most = (rlim_t)pages * sysconf(_SC_PAGESIZE) + (rlim_t(1) << 30);
        struct rlimit limit = {most, most};
        setrlimit(RLIMIT_AS, &limit);
        int result = body();
        fflush(stdout);
        _exit(result);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.exited = true;
        run.status = WEXITSTATUS(status);
    }
    close(out_fd);
    run.output = read_file(out_path);
    unlink(out_path);
    return run;
}
