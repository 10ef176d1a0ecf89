// A relationship that points a part the package needs (a worksheet, a slide, a header) at an
// external target names no part of the package: the file is damaged, whichever format it is, and
// nothing outside the package is read in the part's place.
#include "oxml/relationships.h"

#include "frameworktestsupport.h"

#include <packwell/ziparchive.h>
#include <quillex/errors.h>
#include <quillex/previewreader.h>
#include <text/document.h>

#include <gtest/gtest.h>

namespace
{
using FrameworkTests::CTempFolder;
using FrameworkTests::ExpectCheck;
using Korv::CString;
using Korv::CUnicodeString;

// The relationship element of the id, with its target replaced by an external one.
std::string MakeExternal(const std::string& rels, const std::string& id, const std::string& target)
{
    const size_t idAt = rels.find("Id=\"" + id + "\"");
    EXPECT_NE(idAt, std::string::npos) << id;
    const size_t begin = rels.rfind("<Relationship ", idAt);
    const size_t end = rels.find("/>", idAt);
    std::string element = rels.substr(begin, end - begin);
    const size_t targetAt = element.find("Target=\"");
    const size_t targetEnd = element.find('"', targetAt + 8);
    element.replace(targetAt, targetEnd + 1 - targetAt, "Target=\"" + target + "\" TargetMode=\"External\"");
    return rels.substr(0, begin) + element + rels.substr(end);
}

TEST(ExternalTargets, NeededPartsWithExternalTargetsAreDamage)
{
    const struct
    {
        const char* filter;
        const char* fixture;
        const char16_t* rels;
        const char* id;
        const char16_t* part; // what the relationship named, copied outside the package
    } cases[] = {
        {"XlsxFilter", "xlsx/sample.xlsx", u"xl/_rels/workbook.xml.rels", "rId1", u"xl/worksheets/sheet1.xml"},
        {"PptxFilter", "pptx/sample.pptx", u"ppt/_rels/presentation.xml.rels", "rId5", u"ppt/slides/slide1.xml"},
        {"PptxFilter", "pptx/sample.pptx", u"ppt/_rels/presentation.xml.rels", "rId2",
         u"ppt/slideMasters/slideMaster1.xml"},
        {"WordDocXFilter", "docx/sections.docx", u"word/_rels/document.xml.rels", "rId2", u"word/header1.xml"},
        {"WordDocXFilter", "docx/sections.docx", u"_rels/.rels", "rId3", u"word/document.xml"},
    };
    const auto quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    const auto previews = Korv::CreateObject<Quillex::IPreviewReader>(u"PreviewReader.1");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.id);
        CTempFolder folder;
        const CUnicodeString source = FrameworkTests::Fixture(c.fixture);
        CString rels, part;
        {
            Zlib::CZipArchive zip(source, Zlib::CZipArchive::openRead);
            rels = zip.ExtractToMemory(c.rels);
            part = zip.ExtractToMemory(c.part);
        }
        // A sound part in reach, so that reading it in the package's place would go unnoticed.
        const CUnicodeString outside = folder.Write(u"outside.xml", part);
        Zlib::CZipChanges changes;
        changes.Put(c.rels, CString(MakeExternal(rels.Std(), c.id, "file://" + outside.ToUtf8())));
        const CUnicodeString damaged = folder.File(u"damaged" + Korv::FileSystem::GetExt(source));
        Zlib::CZipArchive::CopyWithChanges(source, damaged, changes);

        Quillex::ITextFormatFilter* filter = quillex->GetTextFormatFilters()->FindFilter(CUnicodeString::FromUtf8(c.filter));
        ASSERT_NE(filter, nullptr);
        const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        ExpectCheck([&] { filter->Import(document.Get(), damaged, nullptr, nullptr); }, Quillex::ERR_QLX_FILE_CORRUPT);
        // A preview that does not need the part may still be read; one that does is refused.
        try
        {
            previews->GetPreviewText(filter->GetName(), damaged, 10000, nullptr);
        }
        catch (const Korv::CCheckException& e)
        {
            EXPECT_TRUE(e.Is(Quillex::ERR_QLX_FILE_CORRUPT)) << e.ErrorId().ToUtf8();
        }
    }
}

TEST(ExternalTargets, PartTargetsRefuseExternalRecordsOnly)
{
    CTempFolder folder;
    const CUnicodeString part = folder.Write(u"part.xml", "<x/>");
    Korv::FileSystem::MakeDir(folder.File(u"_rels"));
    folder.Write(u"_rels/part.xml.rels",
                 "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                 "<Relationship Id='rId1' Type='t/sheet' Target='sheet.xml'/>"
                 "<Relationship Id='rId2' Type='t/sheet' Target='sheet.xml' TargetMode='External'/>"
                 "<Relationship Id='rId3' Type='t/link' Target='https://example.org/' TargetMode='External'/>"
                 "</Relationships>");
    const OXml::CRelationships relationships(part, OXml::CRelationships::partLevel, folder.Path());
    EXPECT_EQ(relationships.GetPartTarget(u"rId1", u"t/sheet"), folder.File(u"sheet.xml"));
    EXPECT_EQ(relationships.GetPartTarget(u"rId1"), folder.File(u"sheet.xml"));
    ExpectCheck([&] { relationships.GetPartTarget(u"rId1", u"t/link"); }, Quillex::ERR_QLX_FILE_CORRUPT);
    ExpectCheck([&] { relationships.GetPartTarget(u"rId2", u"t/sheet"); }, Quillex::ERR_QLX_FILE_CORRUPT);
    ExpectCheck([&] { relationships.GetPartTarget(u"rId2"); }, Quillex::ERR_QLX_FILE_CORRUPT);
    ExpectCheck([&] { relationships.GetPartTarget(u"rId9"); }, Quillex::ERR_QLX_FILE_CORRUPT);
    EXPECT_EQ(relationships.GetTarget(u"rId3", u"t/link"), u"https://example.org/") << "links keep their text";
}
} // namespace
