// Helpers of the RTF tests: the library's start-up, RTF text in memory, and a trace of the
// events that the parser hands out.
#pragma once

#include "rtf/rtfparser.h"

#include <quillex/errors.h>

#include <testsupport/checks.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <string>
#include <vector>

namespace RtfTest
{
// A read-only file over the bytes of s.
struct CMemoryInput
{
    explicit CMemoryInput(const std::string& s) : file(s.data(), static_cast<int>(s.size())) {}
    Korv::CMemoryFile file;
};

// Events as "kind:keyword:parameter", the keyword with every unit above 0x7E as U+XXXX.
std::string Describe(const Rtf::CHandlerKey& event);

// Records every event of the kinds it is registered for.
class CTrace
{
public:
    // Text, paragraph end, group start and end, the given words, and every control word when it
    // listens.
    void RegisterAll(Rtf::CParser& parser, bool listen, const std::vector<std::u16string>& words = {});
    void OnEvent(const Rtf::CHandlerKey& event, Rtf::CParser& parser);
    // The text events alone.
    std::vector<std::string> Texts() const;
    std::vector<std::string> events;
};

std::string ReadFixture(const std::string& relativePath);

// Runs f; true when it raised the check error of that id (by default the damaged-file error).
template <class F> bool RaisesCheck(F&& f, const Korv::CError& error = Quillex::ERR_QLX_FILE_CORRUPT)
{
    return TestSupport::RaisesCheck(f, error);
}
} // namespace RtfTest
