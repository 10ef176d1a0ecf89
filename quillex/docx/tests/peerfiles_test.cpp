// Files that other readers take and that once were refused or lost text (tests/fixtures/docx,
// made by peerread.py, each beside LibreOffice's text of it), and damaged packages whose errors
// must name the file given, never a file of the private folder it was unpacked into.
#include "importtestsupport.h"

#include "docx/docxfilters.h"
#include "docx/docxpackage.h"

#include <quillex/errors.h>
#include <quillex/metadatainfo.h>
#include <xmltools/xmlcommonimpl.h>
#include <text/body.h>
#include <text/document.h>
#include <text/style.h>

#include <korv/exception.h>
#include <korv/filesystem.h>

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <vector>

namespace
{
using DocxTests::Import;
using DocxTests::PlainText;
using DocxTests::ReferenceText;
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;
namespace FS = Korv::FileSystem;

const char* const types =
    "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
    "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
    "<Default Extension='xml' ContentType='application/xml'/>"
    "<Override PartName='/word/document.xml' "
    "ContentType='application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>";
const char* const packageRels =
    "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
    "<Relationship Id='rId1' Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument' Target='word/document.xml'/></Relationships>";
const std::string mainPart =
    DocxTests::WordPart("document", "<w:body><w:p><w:r><w:t>Body</w:t></w:r></w:p></w:body>");

std::string MainRels(const std::string& type, const std::string& target)
{
    return "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
           "<Relationship Id='rId1' Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           type + "' Target='" + target + "'/></Relationships>";
}

struct CEntry
{
    std::string name; // a name ending in "/" is a folder entry
    std::string data;
};

// A zip of the entries in order, written with libzip itself so that names our writer would never
// make (folder entries over parts, names that differ only in case) can be made.
void WriteZip(const CUnicodeString& path, const std::vector<CEntry>& entries)
{
    int error = 0;
    zip_t* zip = zip_open(path.ToUtf8().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const CEntry& entry : entries)
    {
        if (entry.name.ends_with('/'))
        {
            ASSERT_GE(zip_dir_add(zip, entry.name.c_str(), ZIP_FL_ENC_UTF_8), 0) << entry.name;
            continue;
        }
        zip_source_t* source = zip_source_buffer(zip, entry.data.data(), entry.data.size(), 0);
        ASSERT_GE(zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << entry.name;
    }
    ASSERT_EQ(zip_close(zip), 0);
}

TEST(DocxPeerFiles, TextEqualsLibreOfficeText)
{
    const auto filter = Quillex::CreateDocxFilter();
    for (const char* name : {"untypedstyle", "norels", "coredoctype", "bdo"})
    {
        const std::string base = std::string("docx/") + name;
        const auto document = Import(*filter, FrameworkTests::Fixture((base + ".docx").c_str()));
        EXPECT_EQ(PlainText(*document), ReferenceText((base + ".txt").c_str())) << name;
    }
}

// The style without an id is left out; the others are there.
TEST(DocxPeerFiles, AStyleWithoutTypeOrIdIsPassedOver)
{
    const auto document = Import(*Quillex::CreateDocxFilter(), FrameworkTests::Fixture("docx/untypedstyle.docx"));
    Text::IStyleCollection* styles = document->GetBody()->GetStyleCollection();
    ASSERT_NE(styles->FindStyle(u"Heading1"), nullptr);
    EXPECT_EQ(styles->FindStyle(u"Heading1")->GetBaseStyle(), styles->FindStyle(u"Normal"));
    EXPECT_NE(styles->FindStyle(u"Strong"), nullptr);
    Korv::CArray<Korv::CPtr<Text::IStyle>> all;
    styles->GetStyles(all);
    for (int i = 0; i < all.GetSize(); ++i)
        EXPECT_NE(all[i]->GetDisplayName(), u"Orphan");
}

// Without the main part's relationships the styles part beside it is related to nothing: the main
// part has no styles, and the unrelated part stays as it was through an export.
TEST(DocxPeerFiles, AMainPartWithoutRelationshipsHasNone)
{
    const CUnicodeString source = FrameworkTests::Fixture("docx/norels.docx");
    {
        OXml::CDocxPackage package(source, OXml::CPackage::zipKind);
        EXPECT_EQ(package.GetMainPartRelationships().FindTargetByType(OXml::StylesRelationshipType), u"");
        EXPECT_TRUE(package.GetStylesPart().GetDocument().GetRoot().GetFirstChildElement().IsEmpty());
    }
    const auto filter = Quillex::CreateDocxFilter();
    const auto document = Import(*filter, source);
    EXPECT_EQ(document->GetBody()->GetStyleCollection()->FindStyle(u"Heading1"), nullptr);
    CTempFolder folder;
    const CUnicodeString target = folder.File(u"out.docx");
    filter->Export(document.Get(), target, nullptr, nullptr);
    EXPECT_EQ(DocxTests::ZipEntries(target, false).at("word/styles.xml"),
              DocxTests::ZipEntries(source, false).at("word/styles.xml"));
    EXPECT_EQ(PlainText(*Import(*filter, target)), ReferenceText("docx/norels.txt"));
}

// A core properties part with a DTD is not read (no entity is ever expanded): the document has
// the extended properties only, a warning says why, the body is there, and the part is not kept
// for the writer, nor the relationship that named it.
TEST(DocxPeerFiles, PropertiesThatCannotBeReadAreLeftOutWithAWarning)
{
    std::vector<std::string> warnings;
    const Korv::WarningHook previous =
        Korv::SetWarningHook([&](const Korv::CException& e) { warnings.push_back(e.Describe()); });
    const auto filter = Quillex::CreateDocxFilter();
    const auto document = Import(*filter, FrameworkTests::Fixture("docx/coredoctype.docx"));
    Korv::SetWarningHook(previous);
    EXPECT_EQ(warnings.size(), 1u);
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(u"ZVK.Qlx.MetadataInfo"));
    ASSERT_NE(info, nullptr);
    CUnicodeString value;
    EXPECT_TRUE(info->GetValue(u"appname", value));
    EXPECT_EQ(value, u"peerread.py");
    EXPECT_FALSE(info->GetValue(u"title", value));
    EXPECT_FALSE(info->GetValue(u"creator", value));

    CTempFolder folder;
    const CUnicodeString target = folder.File(u"out.docx");
    filter->Export(document.Get(), target, nullptr, nullptr);
    for (const auto& [entry, bytes] : DocxTests::ZipEntries(target, false))
    {
        EXPECT_EQ(bytes.find("<!DOCTYPE"), std::string::npos) << entry;
        EXPECT_EQ(bytes.find("Entity Author"), std::string::npos) << entry;
    }
    // Every part the package relationships name is there.
    const auto entries = DocxTests::ZipEntries(target, false);
    const std::string rels = entries.at("_rels/.rels");
    EXPECT_NE(rels.find("docProps/app.xml"), std::string::npos) << rels;
    for (size_t at = rels.find("Target=\""); at != std::string::npos; at = rels.find("Target=\"", at + 1))
    {
        const size_t start = at + 8;
        EXPECT_TRUE(entries.contains(rels.substr(start, rels.find('"', start) - start))) << rels;
    }
    EXPECT_EQ(PlainText(*Import(*filter, target)), ReferenceText("docx/coredoctype.txt"));
}

// The runs of w:bdo and w:dir are text like any other; the element stays around them with its
// direction, and an export writes it back.
TEST(DocxPeerFiles, DirectionElementsKeepTheirRunsAndTheirDirection)
{
    const auto filter = Quillex::CreateDocxFilter();
    const auto document = Import(*filter, FrameworkTests::Fixture("docx/bdo.docx"));
    CTempFolder folder;
    const CUnicodeString target = folder.File(u"out.docx");
    filter->Export(document.Get(), target, nullptr, nullptr);
    const std::string main = DocxTests::ZipEntries(target, false).at("word/document.xml");
    for (const char* kept : {"<w:bdo w:val=\"ltr\"><w:r>", "<w:dir w:val=\"rtl\"><w:r>", "<w:bdo w:val=\"rtl\"><w:r>"})
        EXPECT_NE(main.find(kept), std::string::npos) << kept << "\n" << main;
    EXPECT_EQ(PlainText(*Import(*filter, target)), ReferenceText("docx/bdo.txt"));
}

// Damage that once surfaced as an error on a file of the private folder is damage of the file
// given: a check error whose text names no file (callers name the one they gave).
TEST(DocxPackageDamage, BadPartNamesAreDamageOfTheFileGiven)
{
    const std::vector<CEntry> start = {{"[Content_Types].xml", types}, {"_rels/.rels", packageRels}};
    auto with = [&](std::vector<CEntry> more) {
        std::vector<CEntry> entries = start;
        entries.insert(entries.end(), more.begin(), more.end());
        return entries;
    };
    const Korv::CError& corrupt = Quillex::ERR_QLX_FILE_CORRUPT;
    struct CCase
    {
        const char* what;
        std::vector<CEntry> entries;
        const Korv::CError* error; // null: imports
    } cases[] = {
        {"the main part is a folder entry", with({{"word/document.xml/", ""}}), &corrupt},
        {"the main part is a folder of parts", with({{"word/document.xml/a.xml", "<a/>"}}), &corrupt},
        {"the styles part is a folder",
         with({{"word/_rels/document.xml.rels", MainRels("styles", "styles.xml")}, {"word/styles.xml/", ""},
               {"word/document.xml", mainPart}}),
         &ERR_XML_ERROR},
        {"a footnotes part is missing",
         with({{"word/_rels/document.xml.rels", MainRels("footnotes", "footnotes.xml")},
               {"word/document.xml", mainPart}}),
         &corrupt},
        {"a second main part differs only in case",
         with({{"word/document.xml", mainPart}, {"WORD/DOCUMENT.XML", mainPart}}), &corrupt},
        {"a part of the name [Content_Types].xml in another folder",
         with({{"word/[Content_Types].xml", types}, {"word/document.xml", mainPart}}), nullptr},
        {"unrelated styles and numbering parts where new ones would go",
         with({{"word/styles.xml", DocxTests::WordPart("styles", "")},
               {"word/numbering.xml", DocxTests::WordPart("numbering", "")}, {"word/document.xml", mainPart}}),
         nullptr},
        {"a numbering part that is a folder, related to nothing",
         with({{"word/numbering.xml/", ""}, {"word/document.xml", mainPart}}), nullptr},
        // Names that cannot become files are no parts: left out, as unsafe names are.
        {"a part whose name is too long for the file system",
         with({{"word/" + std::string(300, 'x') + ".xml", "<a/>"}, {"word/document.xml", mainPart}}), nullptr},
        {"a part below the main part", with({{"word/document.xml", mainPart}, {"word/document.xml/a.xml", "<a/>"}}),
         nullptr},
    };
    const auto filter = Quillex::CreateDocxFilter();
    for (const CCase& c : cases)
    {
        CTempFolder folder;
        const CUnicodeString path = folder.File(u"damaged.docx");
        WriteZip(path, c.entries);
        try
        {
            const auto document = Import(*filter, path);
            EXPECT_EQ(c.error, nullptr) << c.what;
            EXPECT_EQ(PlainText(*document), "Body\n") << c.what;
            filter->Export(document.Get(), folder.File(u"out.docx"), nullptr, nullptr);
            EXPECT_EQ(PlainText(*Import(*filter, folder.File(u"out.docx"))), "Body\n") << c.what;
        }
        catch (const Korv::CCheckException& e)
        {
            ASSERT_NE(c.error, nullptr) << c.what << ": " << e.Describe();
            EXPECT_TRUE(e.Is(*c.error)) << c.what << ": " << e.Describe();
            EXPECT_EQ(e.Describe().find('/'), std::string::npos) << c.what << ": " << e.Describe();
        }
        catch (const Korv::CException& e)
        {
            ADD_FAILURE() << c.what << ": " << e.Describe();
        }
    }
}

// The file given that is not there is "not found", under its own name.
TEST(DocxPackageDamage, AMissingFileIsNotFound)
{
    CTempFolder folder;
    const CUnicodeString path = folder.File(u"absent.docx");
    try
    {
        Import(*Quillex::CreateDocxFilter(), path);
        ADD_FAILURE() << "imported";
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), Korv::CFileException::fileNotFound);
        EXPECT_EQ(e.FileName(), path);
    }
}
} // namespace
