// A step run in a child process of its own, so that its peak memory is its own: the child sends
// the step's result back through a pipe, and the parent reads the child's peak from its resource
// usage.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <type_traits>

namespace Bench
{
// False when the child could not be started or did not send a whole result.
template <class T, class Step> bool RunInChild(Step step, T& result, long& peakKb)
{
    static_assert(std::is_trivially_copyable_v<T>, "the result crosses a pipe as its bytes");
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
    {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child == 0)
    {
        close(ends[0]);
        const T value = step();
        const ssize_t written = write(ends[1], &value, sizeof value);
        _exit(written == static_cast<ssize_t>(sizeof value) ? 0 : 1);
    }
    close(ends[1]);
    const ssize_t got = read(ends[0], &result, sizeof result);
    close(ends[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    peakKb = usage.ru_maxrss;
    return got == static_cast<ssize_t>(sizeof result) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace Bench
