/*
 * Creates the library's public objects by their registered names and checks that the preview
 * reader reports unsupported formats through error codes.
 */
#include "frameworktestsupport.h"

#include <quillex/documentinfo.h>
#include <quillex/errors.h>
#include <quillex/metadatainfo.h>
#include <quillex/previewreader.h>

#include <korv/object.h>

namespace
{
using FrameworkTests::ExpectCheck;
using FrameworkTests::Fixture;

TEST(EntryObjects, AreCreatedByTheirRegisteredNames)
{
    EXPECT_TRUE(Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1"));
    EXPECT_TRUE(Korv::CreateObject<Quillex::IPreviewReader>(u"PreviewReader.1"));
    const auto info = Korv::CreateObject<Quillex::IDocumentInfo>(u"Qlx.DocumentInfo.1");
    // Created by name, the object has no filter name yet; it is empty, not an error.
    EXPECT_EQ(info->GetFilterName(), u"");
    EXPECT_TRUE(Korv::CreateObject<Quillex::IMetadataInfo>(u"ZVK.Qlx.MetadataInfo"));
    EXPECT_NE(Korv::DoCreateObject(u"Quillex.1"), Korv::DoCreateObject(u"Quillex.1")) << "a new object each time";
}

TEST(PreviewReader, NamesWithoutAReaderAreUnsupported)
{
    const auto reader = Korv::CreateObject<Quillex::IPreviewReader>(u"PreviewReader.1");
    // Filters without a reader, the empty name and a name in the wrong case are all refused alike:
    // names must match exactly.
    for (const char16_t* name : {u"HtmlOnLibxmlFilter", u"MonolingualDocumentFilter", u"", u"rtffilter"})
        ExpectCheck([&] { reader->GetPreviewText(name, Fixture("detect/written.html"), 100, nullptr); },
                    Quillex::ERR_QLX_UNSUPPORTED_FILE_FORMAT);
    // OpenDocument files have a reader now.
    EXPECT_NO_THROW(reader->DetectAndGetPreviewText(Fixture("detect/written.odt"), 100));
    // The detector's own error comes through the reader unchanged, not as an unsupported format.
    ExpectCheck([&] { reader->DetectAndGetPreviewText(Fixture("detect/word2003.xml"), 100); },
                Quillex::ERR_QLX_XML_OFFICE_2003_UNSUPPORTED);
}
} // namespace
