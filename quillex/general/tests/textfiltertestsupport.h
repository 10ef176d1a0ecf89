// What the plain text and .mltd filter tests share: new documents, parameters with a code page,
// and a progress callback that records what it is told and can answer false.
#pragma once

#include <quillex/plaintext.h>
#include <quillex/progress.h>
#include <text/document.h>

#include <korv/object.h>

#include <vector>

namespace FrameworkTests
{
inline Korv::CPtr<Text::ITextDocument> NewDocument()
{
    return Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
}

inline Korv::CPtr<Quillex::IPlainTextFilterParameters> CodePage(int codePage)
{
    auto parameters = Korv::CreateObject<Quillex::IPlainTextFilterParameters>(u"Quillex.PlainTextFilterParameters");
    parameters->SetCodePage(codePage);
    return parameters;
}

// The plain text fixtures made by iconv, each with the code page to read it in (-1: detected) and
// the UTF-8 source it was made from.
struct CTextFixture
{
    const char* file;
    int codePage;
    const char* source;
};
inline const std::vector<CTextFixture>& IconvFixtures()
{
    static const std::vector<CTextFixture> fixtures = {
        {"text/russian-1251.txt", 1251, "text/russian.utf8"},
        {"text/russian-866.txt", 866, "text/russian.utf8"},
        {"text/french-1252.txt", 1252, "text/french.utf8"},
        {"text/mixed-utf8.txt", -1, "text/mixed.utf8"},
        {"text/mixed-utf8-bom.txt", -1, "text/mixed.utf8"},
        {"text/mixed-utf16le-bom.txt", -1, "text/mixed.utf8"},
        {"text/mixed-utf16be-bom.txt", -1, "text/mixed.utf8"},
        {"text/mixed-utf16le.txt", 1200, "text/mixed.utf8"},
        {"text/mixed-utf16be.txt", 1201, "text/mixed.utf8"},
        {"text/mixed-utf8-bom.txt", 65001, "text/mixed.utf8"},
        {"text/mixed-utf16le-bom.txt", 1200, "text/mixed.utf8"},
    };
    return fixtures;
}

// Answers false to the report number falseAt (from 1), true to all others.
class CRecordingProgress : public IProgressCallback
{
public:
    explicit CRecordingProgress(int falseAt = -1) : m_falseAt(falseAt) {}
    void OnNotifyA(int) override {}
    void OnNotifyB(int) override {}
    void OnNotifyC(int) override {}
    bool ReportProgress(int percent) override
    {
        reported.push_back(percent);
        return static_cast<int>(reported.size()) != m_falseAt;
    }
    std::vector<int> reported;

private:
    int m_falseAt;
};
} // namespace FrameworkTests
