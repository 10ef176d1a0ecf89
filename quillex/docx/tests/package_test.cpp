// The story parts of a package: items by id.
#include "docx/docxpackage.h"
#include "oxml/oxmlnamespaces.h"

#include "docxtestsupport.h"

#include <quillex/errors.h>
#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>
#include <korv/object.h>
#include <text/body.h>
#include <text/document.h>
#include <text/style.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Korv::CUnicodeString;
namespace FS = Korv::FileSystem;

const std::string relsType = "application/vnd.openxmlformats-package.relationships+xml";
// Relationships appends a short type name to this prefix, so "styles" becomes the full type that
// ends in /relationships/styles. The slash at the end is needed for that.
const std::string office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// One part of a flat package. The name starts with a slash and counts from the package root, while
// relationship targets are written relative to the folder of the part that owns them. The xml goes
// inside pkg:xmlData as it stands, so it must be one well-formed element without an XML
// declaration.
struct CPart
{
    std::string name, contentType, xml;
};

// Builds a relationships part from pairs of short type and target, numbering the ids rId1, rId2
// and so on in the order given. The strings are joined in unescaped, so an apostrophe or ampersand
// in a target would break the XML. An empty list gives a valid part without relationships, which
// the "no main part" case below relies on.
std::string Relationships(const std::vector<std::pair<std::string, std::string>>& targets)
{
    std::string xml = "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>";
    int id = 1;
    for (const auto& [type, target] : targets)
        xml += "<Relationship Id='rId" + std::to_string(id++) + "' Type='" + office + type + "' Target='" + target + "'/>";
    return xml + "</Relationships>";
}

// A flat package of the parts.
CUnicodeString WritePackage(const FrameworkTests::CTempFolder& folder, const std::vector<CPart>& parts)
{
    // The processing instruction carries the program id that the first test reads back through
    // GetProgId.
    std::string xml = "<?xml version='1.0'?><?mso-application progid='Word.Document'?>"
                      "<pkg:package xmlns:pkg='http://schemas.microsoft.com/office/2006/xmlPackage'>";
    for (const CPart& part : parts)
        xml += "<pkg:part pkg:name='" + part.name + "' pkg:contentType='" + part.contentType + "'><pkg:xmlData>" +
               part.xml + "</pkg:xmlData></pkg:part>";
    return DocxTests::WriteFile(folder, u"source.xml", xml + "</pkg:package>");
}

// A main part with an empty body. A test that passes another name must pass the same name, without
// its leading slash, to PackageRelationships, or the package has no reachable main part.
CPart MainPart(const std::string& name = "/word/document.xml")
{
    return {name, "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
            DocxTests::WordPart("document", "<w:body/>")};
}

CPart PackageRelationships(const std::string& main = "word/document.xml")
{
    return {"/_rels/.rels", relsType, Relationships({{"officeDocument", main}})};
}

// The whole file as bytes in a std::string, so tests can search it for markup or compare it with
// an earlier state of the same file.
std::string Read(const CUnicodeString& path)
{
    return OXml::ReadPartFile(path).Std();
}

// A missing part comes into being, beside the main part, only once a definition is written into
// it: an unchanged package keeps its main relationships and gains no empty part.
TEST(DocxPackage, MissingStylesAndNumberingAreCreatedBesideTheMainPartWhenWrittenInto)
{
    FrameworkTests::CTempFolder folder;
    // The main part is called document2.xml on purpose: its relationships must then go to
    // word/_rels/document2.xml.rels, and code that assumed the usual document.xml would fail the
    // checks on rels below.
    OXml::CDocxPackage package(WritePackage(folder, {PackageRelationships("word/document2.xml"),
                                                     MainPart("/word/document2.xml")}),
                               OXml::CPackage::flatKind);
    EXPECT_EQ(package.GetMainPartPath(), FS::CombinePath(package.GetFolder(), u"word/document2.xml"));
    const CUnicodeString styles = FS::CombinePath(package.GetFolder(), u"word/styles.xml");
    const CUnicodeString numbering = FS::CombinePath(package.GetFolder(), u"word/numbering.xml");
    const CUnicodeString rels = FS::CombinePath(package.GetFolder(), u"word/_rels/document2.xml.rels");
    const CUnicodeString types = FS::CombinePath(package.GetFolder(), u"[Content_Types].xml");
    EXPECT_EQ(package.GetFootnotesPart(), nullptr);
    EXPECT_EQ(package.GetCommentsPart(), nullptr);
    EXPECT_EQ(package.GetThemePartPath(), u"");
    EXPECT_EQ(package.GetProgId(), u"Word.Document");
    // Both parts can be asked for and know their future path although neither has a file yet.
    // Asking for them must not count as a change, which the save below checks.
    EXPECT_EQ(package.GetStylesPart().GetDocument().GetPath(), styles);
    EXPECT_EQ(package.GetNumberingPart().GetDocument().GetPath(), numbering);

    package.SaveParts();
    // FindTargetByType gives an empty string when no relationship of the type exists, so an empty
    // result here means that saving added none.
    EXPECT_EQ(package.GetMainPartRelationships().FindTargetByType(OXml::StylesRelationshipType), u"");
    EXPECT_EQ(package.GetMainPartRelationships().FindTargetByType(OXml::NumberingRelationshipType), u"");
    for (const CUnicodeString& absent : {styles, numbering, rels})
        EXPECT_FALSE(OXml::PartFileExists(absent)) << absent.ToUtf8();
    EXPECT_EQ(Read(types).find("/word/numbering.xml"), std::string::npos);

    // A definition brings the numbering part, its relationship and its type; styles stay absent.
    package.GetNumberingPart().CreateNum(package.GetNumberingPart().CreateAbstractNum());
    package.SaveParts();
    // The lookup gives the full path in the unpacked folder, while the written file holds the
    // target relative to the main part's folder. Both forms are checked, here and in the text of
    // rels.
    EXPECT_EQ(package.GetMainPartRelationships().FindTargetByType(OXml::NumberingRelationshipType), numbering);
    EXPECT_NE(Read(numbering).find("w:abstractNum"), std::string::npos);
    EXPECT_NE(Read(rels).find("Target=\"numbering.xml\""), std::string::npos) << Read(rels);
    EXPECT_NE(Read(types).find("/word/numbering.xml"), std::string::npos);
    // Each missing part is decided on its own: writing the numbering part must not bring a styles
    // part or a styles relationship with it.
    EXPECT_FALSE(OXml::PartFileExists(styles));
    EXPECT_EQ(Read(rels).find("styles.xml"), std::string::npos) << Read(rels);

    // So does a style exported into the styles part.
    const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    // The collection has to exist before CreateStyle is called on it in the next statement. The
    // style is named Quote so that its id can be found in the saved part.
    document->GetBody()->CreateStyleCollection();
    package.GetStylesPart().ExportStyle(document->GetBody()->GetStyleCollection()->CreateStyle(u"Quote"), 0,
                                        package.GetFormat());
    package.SaveParts();
    EXPECT_EQ(package.GetMainPartRelationships().FindTargetByType(OXml::StylesRelationshipType), styles);
    EXPECT_NE(Read(styles).find("w:styleId=\"Quote\""), std::string::npos) << Read(styles);
    EXPECT_NE(Read(rels).find("Target=\"styles.xml\""), std::string::npos) << Read(rels);
    EXPECT_NE(Read(types).find("/word/styles.xml"), std::string::npos);
}

// A file at the name a missing part would take, which nothing relates, stays an unrelated part;
// the missing part takes a free name beside it.
TEST(DocxPackage, MissingPartsNameTakenByAnUnrelatedFile)
{
    FrameworkTests::CTempFolder folder;
    // The numbering part is in the package, but there is no word/_rels/document.xml.rels, so
    // nothing leads from the main part to it. It has the very name a new numbering part would
    // take.
    const CUnicodeString path = WritePackage(
        folder, {PackageRelationships(), MainPart(), {"/word/numbering.xml", "application/xml", DocxTests::WordPart("numbering", "")}});
    OXml::CDocxPackage package(path, OXml::CPackage::flatKind);
    const CUnicodeString unrelated = FS::MergePath(package.GetFolder(), u"word/numbering.xml");
    // Read before anything is changed, since the last check compares the file with these bytes.
    const std::string before = Read(unrelated);
    package.GetNumberingPart().CreateNum(package.GetNumberingPart().CreateAbstractNum());
    package.SaveParts();
    // With numbering.xml taken, the new part gets a number before its extension and becomes
    // numbering1.xml. The relationship must name that file and not the unrelated one.
    EXPECT_EQ(package.GetMainPartRelationships().FindTargetByType(OXml::NumberingRelationshipType),
              FS::MergePath(package.GetFolder(), u"word/numbering1.xml"));
    EXPECT_NE(Read(FS::MergePath(package.GetFolder(), u"word/numbering1.xml")).find("w:abstractNum"), std::string::npos);
    EXPECT_EQ(Read(unrelated), before);
}

// Takes the bytes of three related parts right after unpacking, saves without a change and
// compares. Then it changes the numbering alone and checks that this part is rewritten while the
// styles part still has its old bytes.
TEST(DocxPackage, UntouchedPartsKeepTheirBytes)
{
    // Ignorable markup is dropped on loading; a part saved again would lose it.
    const std::string styles =
        "<w:styles xmlns:w='" + DocxTests::wordNamespace +
        "' xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006' xmlns:w15='urn:x-w15'"
        " mc:Ignorable='w15'><w:style w:styleId='Normal' w15:extra='1'/></w:styles>";
    FrameworkTests::CTempFolder folder;
    OXml::CDocxPackage package(
        WritePackage(folder, {PackageRelationships(), MainPart(),
                              {"/word/_rels/document.xml.rels", relsType,
                               Relationships({{"styles", "styles.xml"}, {"numbering", "numbering.xml"},
                                              {"footnotes", "footnotes.xml"}})},
                              {"/word/styles.xml", "application/xml", styles},
                              {"/word/numbering.xml", "application/xml", DocxTests::WordPart("numbering", "<!-- kept -->")},
                              {"/word/footnotes.xml", "application/xml",
                               DocxTests::WordPart("footnotes", "<!-- kept --><w:footnote w:id='1'/>")}}),
        OXml::CPackage::flatKind);
    // The order of the names in the loop matters, because the end of the test uses indexes: 0 is
    // the styles part, 1 the numbering part and 2 the footnotes part.
    std::vector<std::pair<CUnicodeString, std::string>> before;
    for (const char16_t* name : {u"word/styles.xml", u"word/numbering.xml", u"word/footnotes.xml"})
    {
        const CUnicodeString path = FS::CombinePath(package.GetFolder(), name);
        before.emplace_back(path, Read(path));
    }
    // The footnotes part must have been found before the save, or its unchanged bytes would prove
    // nothing about how a loaded part is treated.
    ASSERT_NE(package.GetFootnotesPart(), nullptr);
    package.SaveParts();
    for (const auto& [path, bytes] : before)
        EXPECT_EQ(Read(path), bytes) << path.ToUtf8();
    // A change is saved.
    package.GetNumberingPart().CreateNum(package.GetNumberingPart().CreateAbstractNum());
    package.SaveParts();
    // Entry 1 is the numbering part, which got a definition just above and must differ now. Entry
    // 0, the styles part, had no change and must not have been written along with it.
    EXPECT_NE(Read(before[1].first), before[1].second);
    EXPECT_EQ(Read(before[0].first), before[0].second);
}

TEST(DocxPackage, NotesAndDamagedPackages)
{
    FrameworkTests::CTempFolder folder;
    // Targets are relative to the folder of the main part, so notes/footnotes.xml leads to
    // /word/notes/footnotes.xml. This shows that a notes part may lie in a folder of its own.
    const std::string rels = Relationships({{"footnotes", "notes/footnotes.xml"}, {"comments", "comments.xml"}});
    // The ids include a negative one and zero, so a lookup that took either value as "no id" would
    // fail.
    const CPart footnotes = {"/word/notes/footnotes.xml", "application/xml",
                             DocxTests::WordPart("footnotes", "<w:footnote w:id='-1'/><w:footnote w:id='0'/><w:footnote w:id='1'/>")};
    OXml::CDocxPackage package(
        WritePackage(folder, {PackageRelationships(), MainPart(), {"/word/_rels/document.xml.rels", relsType, rels},
                              footnotes,
                              {"/word/comments.xml", "application/xml", DocxTests::WordPart("comments", "<w:comment w:id='4'/>")}}),
        OXml::CPackage::flatKind);
    // An assertion rather than an expectation, since the next line uses the pointer and a null
    // would crash the whole test program.
    ASSERT_NE(package.GetFootnotesPart(), nullptr);
    EXPECT_FALSE(package.GetFootnotesPart()->GetItem(-1).IsEmpty());
    EXPECT_EQ(package.GetEndnotesPart(), nullptr);
    ASSERT_NE(package.GetCommentsPart(), nullptr);
    EXPECT_FALSE(package.GetCommentsPart()->GetItem(4).IsEmpty());

    // Each case is a complete list of parts with one thing wrong in it, so the expected error can
    // come from that one thing. In the third case the relationship says comments while the root
    // element of the part is that of footnotes.
    struct
    {
        const char* what;
        std::vector<CPart> parts;
    } const damaged[] = {
        {"no main part", {{"/_rels/.rels", relsType, Relationships({})}}},
        {"duplicate comment ids",
         {PackageRelationships(), MainPart(), {"/word/_rels/document.xml.rels", relsType, Relationships({{"comments", "comments.xml"}})},
          {"/word/comments.xml", "application/xml", DocxTests::WordPart("comments", "<w:comment w:id='4'/><w:comment w:id='4'/>")}}},
        {"comments whose root is footnotes",
         {PackageRelationships(), MainPart(), {"/word/_rels/document.xml.rels", relsType, Relationships({{"comments", "comments.xml"}})},
          {"/word/comments.xml", "application/xml", DocxTests::WordPart("footnotes", "")}}},
    };
    for (const auto& c : damaged)
    {
        SCOPED_TRACE(c.what);
        // A folder for each case, because WritePackage gives its file the same name source.xml
        // every time.
        FrameworkTests::CTempFolder other;
        const CUnicodeString path = WritePackage(other, c.parts);
        // The package is built inside the lambda because the constructor itself has to fail: the
        // damage is found while opening, before a caller asks for the comments part.
        FrameworkTests::ExpectCheck([&] { OXml::CDocxPackage broken(path, OXml::CPackage::flatKind); },
                                    Quillex::ERR_QLX_FILE_CORRUPT);
    }
}

TEST(DocxPackage, NewPackage)
{
    FrameworkTests::CTempFolder folder;
    // Kept outside the block below, as the package is gone by the time its folder is looked for.
    CUnicodeString folderOfPackage;
    {
        OXml::CDocxPackage package;
        folderOfPackage = package.GetFolder();
        EXPECT_EQ(package.GetMainPartPath(), FS::CombinePath(package.GetFolder(), u"word/document.xml"));
        package.SaveParts();
        package.Save(folder.File(u"new.docx"), OXml::CPackage::zipKind);
        // Unlike a loaded package that lacks them, a new one does have styles and numbering files,
        // with their relationships, after a save in which nothing was added.
        for (const char16_t* name : {u"word/styles.xml", u"word/numbering.xml", u"word/_rels/document.xml.rels",
                                     u"_rels/.rels", u"[Content_Types].xml"})
            EXPECT_TRUE(OXml::PartFileExists(FS::CombinePath(package.GetFolder(), name))) << CUnicodeString(name).ToUtf8();
        // The path of the main part is known, yet neither SaveParts nor Save makes a file for it,
        // so code that needs its content must write it first.
        EXPECT_FALSE(OXml::PartFileExists(package.GetMainPartPath()));
    }
    EXPECT_FALSE(OXml::PartFileExists(folderOfPackage));
}

TEST(NotesPart, ItemsByTheirIds)
{
    FrameworkTests::CTempFolder folder;
    // The last element has another name but repeats id 1. It must be neither reported as a
    // duplicate nor returned, so ids count only among elements of the item name given to the
    // constructor.
    const CUnicodeString path = DocxTests::WriteFile(
        folder, u"word/footnotes.xml",
        DocxTests::WordPart("footnotes", "<w:footnote w:type='separator' w:id='-1'/>"
                                         "<w:footnote w:type='continuationSeparator' w:id='0'/>"
                                         "<w:footnote w:id='1'><w:p/></w:footnote><w:other w:id='1'/>"));
    OXml::CDocxNotesPart part(path, u"w:footnotes", u"w:footnote");
    for (int id : {-1, 0, 1})
        EXPECT_FALSE(part.GetItem(id).IsEmpty()) << id;
    // The footnote with id 1 holds a paragraph and w:other is empty, so the child's name shows
    // which of the two was found.
    EXPECT_EQ(part.GetItem(1).GetFirstChildElement().GetName(), u"w:p");
    // An unknown id gives an empty handle and no exception. Callers have to test IsEmpty before
    // they use the item.
    EXPECT_TRUE(part.GetItem(2).IsEmpty());
    // The handle is on the part's own tree.
    part.GetItem(1).RemoveAllChildren();
    // The paragraph in footnote 1 is the only one in the part, so once it is removed through the
    // handle, Find must give -1 for the whole tree.
    EXPECT_EQ(part.GetDocument().GetRoot().GetXml().Find(u"<w:p"), -1);
}

TEST(NotesPart, DamagedParts)
{
    FrameworkTests::CTempFolder folder;
    // Two kinds of error are told apart. Repeated ids and a root of the wrong name are a corrupt
    // file, while a missing id or one that is no number, such as 'x', is an XML error.
    struct
    {
        std::string xml;
        const Korv::CError& error;
    } const cases[] = {
        {DocxTests::WordPart("comments", "<w:comment w:id='3'/><w:comment w:id='3'/>"), Quillex::ERR_QLX_FILE_CORRUPT},
        {DocxTests::WordPart("footnotes", ""), Quillex::ERR_QLX_FILE_CORRUPT},
        {DocxTests::WordPart("comments", "<w:comment/>"), ERR_XML_ERROR},
        {DocxTests::WordPart("comments", "<w:comment w:id='x'/>"), ERR_XML_ERROR},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        // Every case writes to the same path, so each one replaces the part before it.
        const CUnicodeString path = DocxTests::WriteFile(folder, u"word/comments.xml", c.xml);
        FrameworkTests::ExpectCheck([&] { OXml::CDocxNotesPart part(path, u"w:comments", u"w:comment"); }, c.error);
    }
    // A part without a file is reported as a file exception and not as one of the check errors
    // above, so a caller can tell a missing part from a damaged one.
    EXPECT_THROW(OXml::CDocxNotesPart(folder.File(u"word/endnotes.xml"), u"w:endnotes", u"w:endnote"),
                 Korv::CFileException);
}
} // namespace
