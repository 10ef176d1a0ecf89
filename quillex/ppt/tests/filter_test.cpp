/*
 * Checks the PowerPoint filter from outside: the names and files it accepts, the auxiliary bodies
 * its document information lists, and the text its preview yields. Most preview cases write a
 * small CPptSpec file into a temporary folder, while the sample file supplies fuller content.
 * Damage is made by removing an object that is still needed, and must surface as an error code,
 * not as empty text.
 */
#include "ppttestsupport.h"

#include "ppt/pptdocumentinfo.h"
#include "ppt/pptpreview.h"

#include <quillex/errors.h>
#include <quillex/previewreader.h>
#include <testsupport/checks.h>

#include <gtest/gtest.h>

using namespace PptTests;

namespace
{
// Builds one slide for each inner vector, putting its text records in the slide list straight
// after the slide's own entry. Persist ids run from 3 and the entry's second number is 253 more:
// the first slide gets 3 and 256, the next 4 and 257.
CPptSpec Slides(const std::vector<std::vector<std::string>>& slides)
{
    CPptSpec spec;
    std::uint32_t id = 3;
    for (const auto& texts : slides)
    {
        spec.slideListChildren.push_back(SlidePersist(id, 253 + id));
        spec.slideListChildren.insert(spec.slideListChildren.end(), texts.begin(), texts.end());
        spec.objects.push_back({id, SlideRecord(masterSlideId, 0)});
        ++id;
    }
    return spec;
}
} // namespace

TEST(PptFilter, NamesExtensionsAndFileTest)
{
    auto filter = Quillex::CreatePptFilter();
    EXPECT_EQ(filter->GetName(), CUnicodeString(u"PptFilter"));
    EXPECT_TRUE(filter->CanExportDocumentFrom(u"PptFilter"));
    EXPECT_FALSE(filter->CanExportDocumentFrom(u"pptfilter"));
    EXPECT_EQ(filter->GetDefaultExtension(), CUnicodeString(u"ppt"));
    Korv::CArray<CUnicodeString> extensions;
    // An entry is already present, so the count of 3 below shows that GetExtensions appends and
    // does not clear the caller's array.
    extensions.Add(u"doc");
    filter->GetExtensions(extensions);
    ASSERT_EQ(extensions.GetSize(), 3);
    EXPECT_EQ(extensions[1], CUnicodeString(u"ppt"));
    EXPECT_EQ(extensions[2], CUnicodeString(u"pps"));

    CTempFolder folder;
    // A compound file with no PowerPoint stream: recognising the container is not enough to accept
    // a file.
    const CUnicodeString word = WriteCompound(folder, u"word.doc", {{u"WordDocument", "abc"}});
    const CUnicodeString text = folder.Write(u"plain.txt", "just text");
    EXPECT_TRUE(filter->CanReadFile(FrameworkTests::Fixture("ppt/sample.ppt")));
    EXPECT_FALSE(filter->CanReadFile(word));
    EXPECT_FALSE(filter->CanReadFile(text));
    EXPECT_FALSE(filter->CanReadFile(folder.File(u"missing.ppt")));
}

TEST(PptFilter, DocumentInformationListsTheSlidesStringsAndComments)
{
    auto document = FrameworkTests::NewDocument();
    Text::IBlock* slide = document->GetBody();
    // The unrelated name sits between two comments, so the result must skip index 1 and keep the
    // order 0, 2, 3.
    for (const char16_t* name : {Ppt::Attr::commentIdx, u"ZVK.Qlx.Other", Ppt::Attr::commentIdx, Ppt::Attr::hfType})
        Ppt::SetIntAttribute(slide->CreateAuxBody(), name, 1, true);
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    Ppt::CPptDocumentInfo().GetBlockAuxBodies(slide, bodies);
    ASSERT_EQ(bodies.GetSize(), 3);
    EXPECT_EQ(bodies[0].Get(), slide->GetAuxBody(0));
    EXPECT_EQ(bodies[1].Get(), slide->GetAuxBody(2));
    EXPECT_EQ(bodies[2].Get(), slide->GetAuxBody(3));
}

TEST(PptFilter, FailedImportAttachesNoInformation)
{
    CTempFolder folder;
    // Both streams exist but hold one byte each, so their content, not their absence, makes the
    // import throw.
    const CUnicodeString broken = WriteCompound(folder, u"broken.ppt", {{u"Current User", "x"}, {u"PowerPoint Document", "y"}});
    auto document = FrameworkTests::NewDocument();
    EXPECT_THROW(Quillex::CreatePptFilter()->Import(document.Get(), broken, nullptr, nullptr), Korv::CException);
    EXPECT_EQ(document->GetAttribute(u"Qlx.DocumentInfo.1"), nullptr);
}

TEST(PptPreview, SlideTextsInOrder)
{
    const std::string twice = Chars(u"a\rb");
    const struct
    {
        const char* name;
        CPptSpec spec;
        // Limit in UTF-16 units, counted after a stored CR has become CR LF: of a, CR, LF, b, CR,
        // LF a limit of 2 keeps a and CR.
        int max;
        std::u16string text;
    } cases[] = {
        {"two slides of one text each", Slides({{TextHeader(0), Chars(u"text1")}, {TextHeader(1), Chars(u"text2")}}), 100, u"text1\r\ntext2\r\n"},
        {"a paragraph break inside a text", Slides({{TextHeader(1), twice}}), 100, u"a\r\nb\r\n"},
        {"cut between CR and LF", Slides({{TextHeader(1), twice}}), 2, u"a\r"},
        {"no slides", Slides({}), 100, u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        EXPECT_EQ(Ppt::ReadPreviewText(WritePpt(folder, c.spec), c.max).Std(), c.text);
    }
    // Masters and notes never appear; the sample's slides do, WordArt after the texts.
    const std::u16string sample = Ppt::ReadPreviewText(FrameworkTests::Fixture("ppt/sample.ppt"), 10000).Std();
    EXPECT_EQ(sample.find(u"Binary review\r\n"), 0u);
    EXPECT_NE(sample.find(u"Fontwork\r\n"), std::u16string::npos);
    EXPECT_EQ(sample.find(u"Speaker notes"), std::u16string::npos);
    EXPECT_EQ(sample.find(u"Click to edit"), std::u16string::npos);
}

TEST(PptPreview, ThroughThePreviewReader)
{
    const auto reader = Korv::CreateObject<Quillex::IPreviewReader>(u"PreviewReader.1");
    ASSERT_TRUE(reader);
    // 13 is exactly the length of the expected words, so the CR LF after them is cut off.
    EXPECT_EQ(reader->GetPreviewText(u"PptFilter", FrameworkTests::Fixture("ppt/sample.ppt"), 13, nullptr), u"Binary review");
    EXPECT_EQ(reader->DetectAndGetPreviewText(FrameworkTests::Fixture("ppt/sample.ppt"), 13), u"Binary review");
}

TEST(PptPreview, DamagedFilesRaiseTheImportersErrors)
{
    CTempFolder folder;
    CPptSpec noDocument = Slides({{TextHeader(0), Chars(u"t")}});
    std::uint32_t edit = 0;
    auto objects = PptObjects(noDocument);
    objects.erase(objects.begin()); // persist id 1
    // edit passes through DocumentStream before CurrentUser uses it, so the stream has to be built
    // first.
    const std::string stream = DocumentStream(objects, edit);
    const CUnicodeString missingDocument =
        WriteCompound(folder, u"nodoc.ppt", {{u"Current User", CurrentUser(edit)}, {u"PowerPoint Document", stream}});
    EXPECT_TRUE(TestSupport::RaisesCheck([&] { Ppt::ReadPreviewText(missingDocument, 10); }, Quillex::ERR_QLX_FILE_CORRUPT));
    CPptSpec noSlide = Slides({{TextHeader(0), Chars(u"t")}});
    // The slide list still refers to persist id 3, but no object carries that id now.
    noSlide.objects.clear();
    EXPECT_TRUE(TestSupport::RaisesCheck([&] { Ppt::ReadPreviewText(WritePpt(folder, noSlide, u"noslide.ppt"), 10); }, Quillex::ERR_QLX_FILE_CORRUPT));
}
