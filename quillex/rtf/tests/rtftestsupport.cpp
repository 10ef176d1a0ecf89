/*
 * Turns parser events into strings that a test can compare, and loads fixture files. CTrace
 * registers its one callback for the chosen events, and each call appends a line made by Describe.
 * Texts later picks lines by the number they begin with.
 */
#include "rtftestsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace RtfTest
{
std::string Describe(const Rtf::CHandlerKey& event)
{
    std::string out = std::to_string(static_cast<int>(event.kind)) + ":";
    for (char16_t c : event.keyword.Std())
    {
        if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
        {
            // Seven bytes are enough: é gives U+00E9 and the terminator.
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    out += ":" + std::to_string(event.parameter);
    return out;
}

void CTrace::RegisterAll(Rtf::CParser& parser, bool listen, const std::vector<std::u16string>& words)
{
    for (Rtf::TEventType kind : {Rtf::ET_Text, Rtf::ET_ParagraphEnd, Rtf::ET_GroupStart, Rtf::ET_GroupEnd})
        parser.AddHandler(Rtf::CHandlerKey(kind), this, &CTrace::OnEvent);
    for (const std::u16string& word : words)
        parser.AddHandler(Rtf::CHandlerKey(Rtf::ET_ControlWord, Korv::CUnicodeString(word)), this, &CTrace::OnEvent);
    if (listen)
        parser.AddListener(this, &CTrace::OnEvent);
}

void CTrace::OnEvent(const Rtf::CHandlerKey& event, Rtf::CParser&)
{
    events.push_back(Describe(event));
}

std::vector<std::string> CTrace::Texts() const
{
    std::vector<std::string> out;
    // Relies on Describe writing the kind first and on text events having kind 3; the colon keeps
    // a kind such as 30 out.
    for (const std::string& e : events)
        if (e.rfind("3:", 0) == 0)
            out.push_back(e);
    return out;
}

std::string ReadFixture(const std::string& relativePath)
{
    std::ifstream in(std::string(QUILLEX_FIXTURES) + "/" + relativePath, std::ios::binary);
    // This does not stop the test: for a file that cannot be opened the failure is recorded and an
    // empty string comes back.
    EXPECT_TRUE(in.good()) << relativePath;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace RtfTest
