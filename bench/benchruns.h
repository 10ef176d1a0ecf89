// What the benchmarks that race a peer program share: running shell commands quietly, best-of
// timing, and the line that reports a ratio against its goal.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace Bench
{
// True when the shell finds the program.
bool HasCommand(const std::string& name);

// Runs the command through the shell with its output thrown away; true when it exits with 0.
bool RunQuiet(const std::string& command);

// The path in double quotes, for a shell command.
std::string Quoted(const std::filesystem::path& path);

// The wall time of one call of `step`, in seconds.
double Elapsed(const std::function<void()>& step);

// The shortest wall time of `runs` calls of `step`, in seconds.
double BestOf(int runs, const std::function<void()>& step);

// The shortest wall time of `runs` runs of the command; false when one of them fails.
bool TimeCommand(const std::string& command, int runs, double& best);

// The same in CPU seconds, which a machine that other work shares disturbs less: the process's
// own for a step, its finished children's (every process the command started) for a command.
double CpuElapsed(const std::function<void()>& step);
double BestCpuOf(int runs, const std::function<void()>& step);
bool CpuTimeCommand(const std::string& command, int runs, double& best);

// Takes a leading "--cpu" off the arguments: true when it was there.
bool TakeCpuFlag(int& argc, char**& argv);

// Runs the benchmark's body; a base-library exception is printed and ends it with 1.
int RunPrintingErrors(int argc, char** argv, int (*body)(int, char**));

// "<peer>: 1.234 s, ratio 25.3x (goal: at least 20x, met)".
void ReportRatio(const std::string& peer, double theirs, double ours, double goal);
} // namespace Bench
