/*
 * Times steps and shell commands for benchmarks that compare a peer program with our own code.
 * Wall time comes from a steady clock around a step, and commands are timed by wrapping the quiet
 * shell run in such a step. CPU time is a difference of two readings of a running total, from the
 * process itself for steps and from its waited-for children for commands. The best-of functions
 * keep the minimum, and the resulting seconds feed the ratio report.
 */
#include "benchruns.h"

#include <korv/exception.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <sys/resource.h>
#include <time.h>

namespace Bench
{
bool TakeCpuFlag(int& argc, char**& argv)
{
    if (argc < 2 || std::string(argv[1]) != "--cpu")
        return false;
    // Moves the window by one: for "prog --cpu 5", argc goes from 3 to 2, argv[0] becomes "--cpu"
    // and argv[1] becomes "5", so callers still read their arguments from index 1.
    --argc;
    ++argv;
    return true;
}

int RunPrintingErrors(int argc, char** argv, int (*body)(int, char**))
{
    try
    {
        return body(argc, argv);
    }
    catch (const Korv::CException& e)
    {
        std::fprintf(stderr, "%s\n", e.Describe().c_str());
        return 1;
    }
}

bool HasCommand(const std::string& name)
{
    return RunQuiet("command -v " + name);
}

bool RunQuiet(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const std::filesystem::path& path)
{
    std::string quoted(1, '"');
    (quoted += path.string()) += '"';
    return quoted;
}

double Elapsed(const std::function<void()>& step)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double BestOf(int runs, const std::function<void()>& step)
{
    // Any real time replaces this start value; with runs at 0 it is returned as it is.
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run)
        best = std::min(best, Elapsed(step));
    return best;
}

bool TimeCommand(const std::string& command, int runs, double& best)
{
    bool ok = true;
    // The command stands before ok so that a failed run does not skip the later ones. Failed runs
    // count towards best too, so it is meaningful only when the result is true.
    best = BestOf(runs, [&] { ok = RunQuiet(command) && ok; });
    return ok;
}

namespace
{
double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
} // namespace

double CpuElapsed(const std::function<void()>& step)
{
    const double start = ProcessCpuSeconds();
    step();
    return ProcessCpuSeconds() - start;
}

double BestCpuOf(int runs, const std::function<void()>& step)
{
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run)
        best = std::min(best, CpuElapsed(step));
    return best;
}

bool CpuTimeCommand(const std::string& command, int runs, double& best)
{
    bool ok = true;
    best = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run)
    {
        // The children's total grows over the process's life, hence the difference. std::system
        // waits for the shell, so its time is included by the second reading.
        const double start = ChildrenCpuSeconds();
        ok = RunQuiet(command) && ok;
        best = std::min(best, ChildrenCpuSeconds() - start);
    }
    return ok;
}

void ReportRatio(const std::string& peer, double theirs, double ours, double goal)
{
    // Above 1 means ours is faster: 10 s against 0.4 s gives 25.0x, which meets a goal of 20.
    const double ratio = theirs / ours;
    std::printf("%s: %.3f s, ratio %.1fx (goal: at least %.0fx, %s)\n", peer.c_str(), theirs, ratio, goal,
                ratio >= goal ? "met" : "missed");
}
} // namespace Bench
