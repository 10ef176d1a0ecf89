// The fuzz target's kept inputs (fuzz/fixtures/pptx/) replayed through the same import and
// preview: each is refused with its error, never an internal error or a crash.
#include "pptxtestsupport.h"

#include "pptx/pptxpreviewreader.h"

#include <quillex/errors.h>
#include <testsupport/checks.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace
{
using namespace PptxTests;

using TestSupport::Refused;

TEST(PptxFuzzInputs, RefusedWithTheirErrors)
{
    struct
    {
        const char* file;
        const Korv::CError* importError; // null: refused by the zip reader's error
    } const cases[] = {
        {"truncated.pptx", nullptr},
        {"part-without-name.xml", &ERR_XML_ERROR},
        {"level-ten.pptx", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"row-without-height.pptx", &ERR_XML_ERROR},
        {"shape-id-text.pptx", &ERR_XML_ERROR},
    };
    for (const auto& entry : std::filesystem::directory_iterator(FrameworkTests::FuzzFixture("pptx").ToUtf8()))
    {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() == ".py")
            continue;
        SCOPED_TRACE(file);
        const CUnicodeString path = CUnicodeString::FromUtf8(entry.path().string());
        const bool zip = path.EndsWith(u".pptx");
        const auto filter = zip ? Quillex::CreatePptxFilter() : Quillex::CreatePptxXmlFilter();
        const auto known = std::find_if(std::begin(cases), std::end(cases), [&](const auto& c) { return file == c.file; });
        if (known != std::end(cases) && known->importError)
            FrameworkTests::ExpectCheck([&] { Import(*filter, path); }, *known->importError);
        else // an input the fuzzer found: refused, whatever the error
            EXPECT_TRUE(Refused([&] { Import(*filter, path); }));
        Refused([&] { zip ? OXml::ReadPptxPreviewText(path, 4096) : OXml::ReadPptxXmlPreviewText(path, 4096); });
    }
}
} // namespace
