// Parsing while memory runs out: every failing allocation of ours ends in the memory exception
// (also when it happens inside a handler called from libxml2), and nothing leaks.
#include "../xmltestsupport.h"

#include <xmltools/xmlparser.h>

#include <testsupport/failingallocator.h>

#include <gtest/gtest.h>

using namespace XmlTest;

TEST(XmlParserMemory, ParseRaisesTheMemoryException)
{
    const CXMLNamespace pairs[] = {{u"x", u"urn:other"}};
    const CXMLNamespacesMap map(u"urn:test", pairs, 1);
    const std::string xml = "<?xml version='1.0' encoding='UTF-8'?>"
                            "<doc xmlns='urn:test' xmlns:x='urn:other'><p x:a='1' b='two'>text &amp; more"
                            "<x:q>inner</x:q></p><?pi data?><p>tail</p></doc>";
    const std::string expected = Events(map, xml);
    std::string events;
    const int failures = TestSupport::RunWithEachAllocationFailing([&] { events = Events(map, xml); });
    EXPECT_GT(failures, 10);
    EXPECT_EQ(events, expected);
}
