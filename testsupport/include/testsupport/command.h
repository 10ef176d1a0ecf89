// Running a helper program (the system Python, xmllint) from a test.
#pragma once

#include <string>

namespace TestSupport
{
// Runs the command through the shell; answers its standard output and sets status to its exit
// status (-1 when it could not run or was killed). The command is the test's own: quote paths.
std::string RunCommand(const std::string& command, int& status);

// Whether the probe (a tool's version or import check) runs and succeeds, its output discarded:
// checks that need other software skip without it.
bool CanRun(const std::string& probe);
} // namespace TestSupport
