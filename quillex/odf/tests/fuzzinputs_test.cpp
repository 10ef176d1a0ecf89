// The fuzz target's kept inputs (fuzz/fixtures/odf/) replayed through the same import and
// probe: each is refused with its error, never an internal error or a crash.
#include "odftestsupport.h"

#include "odf/odfpackage.h"

#include <quillex/errors.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace
{
using namespace OdfTests;

bool Refused(const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const Korv::CCheckException&)
    {
        return true;
    }
    catch (const Korv::CFileException&)
    {
        return true;
    }
    return false;
}

TEST(OdfFuzzInputs, RefusedWithTheirErrors)
{
    struct
    {
        const char* file;
        const Korv::CError* importError; // null: refused by the zip reader's error
    } const cases[] = {
        {"truncated.odt", nullptr},
        {"no-content.odt", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"cut-content.odt", &ERR_XML_ERROR},
        {"foreign-root.odt", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"span-zero.odt", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"huge-space.odt", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"link-without-href.odt", &ERR_XML_ERROR},
    };
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FrameworkTests::FuzzFixture("odf").ToUtf8()))
    {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() == ".py")
            continue;
        SCOPED_TRACE(file);
        ++replayed;
        const CUnicodeString path = CUnicodeString::FromUtf8(entry.path().string());
        const auto known = std::find_if(std::begin(cases), std::end(cases), [&](const auto& c) { return file == c.file; });
        if (known != std::end(cases) && known->importError)
            FrameworkTests::ExpectCheck([&] { ImportOdt(path); }, *known->importError);
        else // a zip cut short, or an input the fuzzer found: refused, whatever the error
            EXPECT_TRUE(Refused([&] { ImportOdt(path); }));
        Odf::ReadPackageMimeType(path);
    }
    EXPECT_GE(replayed, static_cast<int>(std::size(cases)));
}
} // namespace
