// Destination words in the outer group itself: their readers finish at the document's end, before
// the last section ends.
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
        {R"({\rtf1 a\pict})", "S('a#')"},
        {R"({\rtf1 a\shppict})", "S('a#')"},
        {R"({\rtf1 a\footnote b})", "S('a'){'b'}"},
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
