#include "benchruns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Bench
{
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
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run)
        best = std::min(best, Elapsed(step));
    return best;
}

bool TimeCommand(const std::string& command, int runs, double& best)
{
    bool ok = true;
    best = BestOf(runs, [&] { ok = RunQuiet(command) && ok; });
    return ok;
}

void ReportRatio(const std::string& peer, double theirs, double ours, double goal)
{
    const double ratio = theirs / ours;
    std::printf("%s: %.3f s, ratio %.1fx (goal: at least %.0fx, %s)\n", peer.c_str(), theirs, ratio, goal,
                ratio >= goal ? "met" : "missed");
}
} // namespace Bench
