// Running the built host as a user runs it, from a private folder that is also its current folder:
// exit status, and what goes to standard output and what to standard error.
#pragma once

#include <testsupport/command.h>
#include <testsupport/tempfolder.h>

#include <gtest/gtest.h>

#include <string>

namespace HostTests
{
struct CRun
{
    int status;
    std::string out;
    std::string err;
};

inline std::string Quote(const std::string& s)
{
    std::string quoted = "'";
    for (const char c : s)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string Fixture(const std::string& relative)
{
    return std::string(QUILLEX_FIXTURES) + "/" + relative;
}

// Whether `quillex metadata` printed the value for the key: as the value, or, for a time or a
// duration, as the FILETIME count beside its ISO 8601 form.
inline bool PrintsProperty(const std::string& json, const std::string& key, const std::string& value)
{
    const size_t at = json.find("\"" + key + "\": {");
    if (at == std::string::npos)
        return false;
    const std::string entry = json.substr(at, json.find('}', at) - at);
    return entry.find("\"value\": \"" + value + "\"") != std::string::npos ||
           entry.find("\"filetime\": \"" + value + "\"") != std::string::npos;
}

class HostTest : public ::testing::Test
{
protected:
    // The arguments are shell words; `redirect` may send standard output elsewhere (CRun::out is
    // then empty).
    CRun Run(const std::string& arguments, const std::string& redirect = "")
    {
        const std::string err = m_folder.Path() + "/stderr";
        CRun run;
        run.out = TestSupport::RunCommand("cd " + Quote(m_folder.Path()) + " && " + Quote(QUILLEX_HOST) +
                                              " " + arguments + " 2>" + Quote(err) + redirect,
                                          run.status);
        run.err = TestSupport::ReadFile(err);
        return run;
    }
    std::string File(const std::string& name) const { return m_folder.Path() + "/" + name; }

    TestSupport::CTempFolder m_folder;
};
} // namespace HostTests
