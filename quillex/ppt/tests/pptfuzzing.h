// The body of the PowerPoint binary fuzz target, which the module's tests also run over the kept
// inputs: the bytes as an in-memory compound file are imported, imported again with a cancel at
// each of the first progress reports, and previewed. A refusal (a check or file error) is the only
// acceptable failure; a cancelled import must leave the document empty. Anything else escapes.
#pragma once

#include "ppt/pptimporter.h"
#include "ppt/pptpreview.h"

#include <quillex/progress.h>
#include <text/body.h>
#include <text/document.h>

#include <ole/compoundfile.h>
#include <testsupport/checks.h>

#include <korv/exception.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace PptFuzzing
{
inline constexpr int previewLength = 4096;
inline constexpr int cancelledReports = 4;

class CCancelAt : public IProgressCallback
{
public:
    explicit CCancelAt(int at) : m_at(at) {}
    bool ReportProgress(int) override { return ++reports != m_at; }
    int reports = 0;

private:
    int m_at;
};

// Internal error when a cancel left something behind.
inline void ImportAndPreview(const std::uint8_t* data, std::size_t size)
{
    std::optional<Ole::CCompoundReader> file;
    if (TestSupport::Refused([&] { file.emplace(Ole::CCompoundReader::OpenMemory(Korv::CString(reinterpret_cast<const char*>(data), static_cast<int>(size)), u"input")); }))
        return;
    int reports = 0;
    const bool refused = TestSupport::Refused([&] {
        CCancelAt count(-1);
        const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        Ppt::CImporter(document.Get(), *file).Import(&count);
        reports = count.reports;
    });
    for (int at = 1; !refused && at <= reports && at <= cancelledReports; ++at)
    {
        const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        CCancelAt cancel(at);
        try
        {
            Ppt::CImporter(document.Get(), *file).Import(&cancel);
        }
        catch (const Korv::CUserException&)
        {
        }
        if (document->GetBody()->GetFirstChild() || document->GetAuxBodyCount() != 0)
            KORV_INTERNAL_ERROR();
    }
    TestSupport::Refused([&] { Ppt::ReadPreviewText(file->Root(), previewLength); });
}
} // namespace PptFuzzing
