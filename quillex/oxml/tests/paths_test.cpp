// Part names and the resolution of internal relationship targets.
#include "oxml/oxmlcommon.h"

#include <korv/exception.h>
#include <quillex/errors.h>

#include <gtest/gtest.h>

namespace
{
using Korv::CUnicodeString;

TEST(OXmlPaths, PartNames)
{
    // The flag decides whether the part name starts with a slash. The base may also be a folder
    // inside the package, which gives a name relative to that folder.
    EXPECT_EQ(OXml::MakePartName(u"/tmp/p", u"/tmp/p/word/document.xml", true), u"/word/document.xml");
    EXPECT_EQ(OXml::MakePartName(u"/tmp/p", u"/tmp/p/word/document.xml", false), u"word/document.xml");
    EXPECT_EQ(OXml::MakePartName(u"/tmp/p/word", u"/tmp/p/word/media/image1.png", false), u"media/image1.png");
    // The base folder itself is refused along with paths outside it, since it leaves no part name.
    for (const char16_t* outside : {u"/tmp/q/a.xml", u"/tmp/p", u"relative.xml"})
        EXPECT_THROW(OXml::MakePartName(u"/tmp/p", outside, true), Korv::CInternalError)
            << CUnicodeString(outside).ToUtf8();
    EXPECT_EQ(OXml::MakeXmlDataAttributeName(u"w:rPr"), u"ZVK.Qlx.OXml.w:rPr.XmlData");
    EXPECT_EQ(OXml::MakeXmlDataAttributeName(u""), u"ZVK.Qlx.OXml..XmlData");
}

TEST(OXmlPaths, InternalTargets)
{
    // Only the final path counts. From word, '../../p/word/x' leaves the package and comes back,
    // so it is accepted, while '../../pp/x' ends in /tmp/pp, which shares only the leading text of
    // /tmp/p. '..' ends at the root itself and gives an empty string.
    struct Case
    {
        const char16_t* target;
        const char16_t* resolved;
    } cases[] = {
        {u"media/image1.png", u"/tmp/p/word/media/image1.png"},
        {u"./media/../styles.xml", u"/tmp/p/word/styles.xml"},
        {u"../docProps/core.xml", u"/tmp/p/docProps/core.xml"},
        {u"/word/theme/theme1.xml", u"/tmp/p/word/theme/theme1.xml"},
        {u"/etc/passwd", u"/tmp/p/etc/passwd"},
        {u"../../x", u""},
        {u"/../x", u""},
        {u"..", u""},
        {u"", u"/tmp/p/word"}, // the source folder: no part file, readers find nothing there
        {u"../../p/word/x", u"/tmp/p/word/x"},
        {u"../../pp/x", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OXml::ResolveInternalTarget(u"/tmp/p", u"/tmp/p/word/", c.target).ToUtf8(),
                  CUnicodeString(c.resolved).ToUtf8())
            << CUnicodeString(c.target).ToUtf8();
}

TEST(OXmlPaths, CheckFileData)
{
    CheckFileData(true);
    try
    {
        CheckFileData(false);
        // Reached only if the call above did not throw, so a silent return fails the test.
        ADD_FAILURE() << "no error";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_TRUE(e.Is(Quillex::ERR_QLX_FILE_CORRUPT));
    }
}
} // namespace
