// Destination words in the outer group itself: their readers finish at the document's end, after
// the last section has ended.
#include "rtfimporttest.h"

#include <gtest/gtest.h>

namespace
{
TEST(RtfOuterGroup, ADestinationEndingWithTheDocumentImports)
{
    struct Case
    {
        const char* rtf;
        const char* tree;
    };
    const Case cases[] = {
        // The picture comes after the last section ended, and gets one of its own.
        {R"({\rtf1 a\pict})", "S('a')S('#')"},
        {R"({\rtf1 a\shppict})", "S('a')S('#')"},
        {R"({\rtf1 a\nesttableprops})", "S('a')"},
        {R"({\rtf1 a\xmlopen b})", "S('a')"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rtf);
        RtfTest::CImportedDocument imported(c.rtf);
        EXPECT_EQ(imported.Dump(), c.tree);
    }
}
} // namespace
