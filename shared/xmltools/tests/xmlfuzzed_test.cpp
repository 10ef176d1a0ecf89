// Replays what the XML fuzz target found; see fuzzed/README.md.
#include "xmltestsupport.h"

#include <xmlplatform/dom.h>
#include <xmlplatform/saxreader.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace XmlTest;

// Feeds each kept input to both the event parser and the document loader. An input may be accepted
// or refused with that reader's own exception; any other exception escapes and fails the test.
TEST(XmlFuzzed, FindingsAreRefusedCleanly)
{
    std::filesystem::path folder = std::filesystem::path(QUILLEX_SOURCE_DIR) / "shared/xmltools/tests/fuzzed";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        // The folder also holds a README.
        if (entry.path().extension() != ".xml")
            continue;
        ++replayed;
        std::string bytes = ReadFile(entry.path());
        std::string log;
        Korv::CPtr<CRecorder> recorder(new CRecorder(log, "h"));
        // Makes the recorder read names and values of attributes too, so that code runs on these
        // inputs as well.
        recorder->logAttributes = true;
        try
        {
            ParseBytes(recorder.Get(), DefaultNamespacesMap(), bytes);
        }
        catch (const CXMLParserException&)
        {
        }
        Korv::CPtr<XmlPlatform::CDomDocument> document(new XmlPlatform::CDomDocument());
        try
        {
            document->Load(bytes.data(), bytes.size(), false);
        }
        catch (const XmlPlatform::CSyntaxError&)
        {
        }
    }
    // An empty folder would otherwise pass without testing anything.
    EXPECT_GT(replayed, 0);
}
