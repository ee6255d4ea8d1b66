// child.h: work done in a fresh process, its result handed back through a pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <type_traits>

// Runs work() in a forked child and returns what it returned there, a plain
// record copied byte for byte; a value-initialised record when the child
// could not be started or sent nothing whole.
template <typename Work> auto in_child(Work work) -> decltype(work())
{
    using Result = decltype(work());
    static_assert(std::is_trivially_copyable_v<Result>, "the result crosses a pipe as bytes");
    Result result{};
    int ends[2];
    if (pipe(ends) != 0)
        return result;
    fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const Result mine = work();
        const ssize_t sent = write(ends[1], &mine, sizeof mine);
        _exit(sent == (ssize_t)sizeof mine ? 0 : 1);
    }
    close(ends[1]);
    if (child > 0 && read(ends[0], &result, sizeof result) != (ssize_t)sizeof result)
        result = Result{};
    close(ends[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return result;
}
