// The host's commands. Each writes to standard output only what was asked for, and names in
// `subject` the file its errors are about, so that the message can say which one failed.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace Host
{
// Wrong arguments: exit status 2.
class CUsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "--help" (or "-h") among a command's arguments, where an option may stand: the command's usage
// goes to standard output and nothing runs.
class CHelpRequest
{
};

using Arguments = std::vector<std::string>;

int ListFilters(const Arguments& args, std::string& subject);
int Detect(const Arguments& args, std::string& subject);
int Convert(const Arguments& args, std::string& subject);
int Preview(const Arguments& args, std::string& subject);
int Metadata(const Arguments& args, std::string& subject);

// What `convert --help` adds from the filters: which sources each writes.
std::string ConvertHelp();
} // namespace Host
