// The DOCX exporter on documents of any source: paragraphs, runs, lists, the package it makes and
// a cancelled export.
#include "exportertestsupport.h"

#include "docx/docxexporter.h"
#include "docx/docxpackage.h"
#include "docx/wmlparagraphexporter.h"
#include "general/storage.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include <quillex/errors.h>
#include "mltd/mltdfilter.h"
#include "plaintext/plaintextfilter.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/package.h"

#include <text/block.h>
#include <text/body.h>
#include <testsupport/command.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>
#include <korv/filesystem.h>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using FrameworkTests::CTempFolder;
using FrameworkTests::NewDocument;
using FrameworkTests::ReadFile;
using DocxTests::AppendParagraph;
using DocxTests::CWrittenPackage;
using Korv::CUnicodeString;

// The local smart pointer lets go of the block on return, so the raw pointer handed back is usable
// only because the parent now holds the block. Callers must not keep it beyond the document's
// life.
template <class I> I* AppendBlock(Text::IBlock& parent, const char16_t* className)
{
    const auto block = Korv::CreateObject<I>(className);
    parent.AppendChild(block.Get());
    return block.Get();
}

// A document whose body holds the paragraphs given, and nothing else.
Korv::CPtr<Text::ITextDocument> DocumentOf(const std::vector<CUnicodeString>& texts)
{
    // The returned smart pointer keeps the document alive; raw pointers to its body and blocks,
    // here and in the tests, must not outlive it.
    auto document = NewDocument();
    Text::IBody* body = document->GetBody();
    // Whatever a new document starts with has to go, since the tests compare the written body as
    // one exact string and an extra paragraph would show up in it.
    body->RemoveAllChildren();
    for (const CUnicodeString& text : texts)
        AppendParagraph(*document, *body, text);
    return document;
}

// Exports to a file in the folder and returns the body content read back from it. The expected
// strings list paragraphs only: the final section properties that a new package also gets do not
// appear in this result.
std::string Export(Text::ITextDocument* document, const CTempFolder& folder, int kind = 0)
{
    return DocxTests::ExportToFolder(document, folder, kind).Body();
}

TEST(DocxExporter, ParagraphsAndRunText)
{
    // Each case pairs the paragraph texts with the exact XML. A tab, line separator or
    // non-breaking hyphen becomes an element of its own between text elements of the same run, so
    // "x\ty" stays one run with three children. An empty text gives a paragraph without a run, and
    // a leading space needs xml:space="preserve" or readers would drop it.
    const struct
    {
        std::vector<CUnicodeString> paragraphs;
        std::string body;
    } cases[] = {
        {{u"x\ty"}, "<w:p><w:r><w:t>x</w:t><w:tab/><w:t>y</w:t></w:r></w:p>"},
        {{u" lead\u2028next"},
         "<w:p><w:r><w:t xml:space=\"preserve\"> lead</w:t><w:br/><w:t>next</w:t></w:r></w:p>"},
        {{u"a\u2011b\t"}, "<w:p><w:r><w:t>a</w:t><w:noBreakHyphen/><w:t>b</w:t><w:tab/></w:r></w:p>"},
        {{u"", u"z"}, "<w:p/><w:p><w:r><w:t>z</w:t></w:r></w:p>"},
        // Characters XML cannot carry are left out, never written as spaces.
        {{u"a\u0001b"}, "<w:p><w:r><w:t>ab</w:t></w:r></w:p>"},
    };
    const CTempFolder folder;
    for (const auto& c : cases)
    {
        // Both expectations below share the loop body, so the trace tells which case failed.
        SCOPED_TRACE(c.body);
        const auto document = DocumentOf(c.paragraphs);
        EXPECT_EQ(Export(document.Get(), folder), c.body);
        EXPECT_EQ(Export(document.Get(), folder, 1), c.body) << "the single-file form holds the same part";
    }
}

// Property elements are written once per kind of run or paragraph and repeated after: each run
// and paragraph here differs from its neighbours in one thing only, which its properties must show.
TEST(DocxExporter, RunsAndParagraphsAlikeButForOneThingKeepTheirOwnProperties)
{
    // Of "abcde", only b and d get something of their own, so a plain run follows each special
    // one. Properties carried over from the run before would show up in c or e; in the same way q
    // would show p's alignment.
    auto document = DocumentOf({u"abcde", u"p", u"q", u"r"});
    Text::IBody* body = document->GetBody();
    // The offset counts characters from the paragraph's start. The cast gives null for any other
    // kind of block, so pass only paragraphs, as DocumentOf makes.
    auto at = [&](Text::IBlock* block, int offset) {
        return document->CreatePosition(dynamic_cast<Text::IParagraph*>(block), offset);
    };
    Text::IBlock* first = body->GetFirstChild();
    Text::CCharFormat bold;
    // Mask names the features a format defines and Flags holds their values, so bold must be in
    // both. In Mask alone it would define the character as not bold.
    bold.Mask = bold.Flags = Text::cfBold;
    // The end position is exclusive: from 1 to 2 covers just the b.
    document->SetCharFormat(bold, at(first, 1).Get(), at(first, 2).Get(), false);
    // This stores raw run properties as an attribute on the d alone, and the exporter is expected
    // to write the caps element from them. The fragment declares the w prefix itself because it is
    // a piece of XML on its own, outside any part that would declare it.
    OXml::SetRangeStringAttribute(at(first, 3).Get(), at(first, 4).Get(), OXml::MakeXmlDataAttributeName(u"w:rPr"),
                                  u"<w:rPr xmlns:w='" + CUnicodeString::FromUtf8(DocxTests::wordNamespace) +
                                      u"'><w:caps/></w:rPr>");
    Text::CBlockFormat centred;
    centred.Mask = Text::bfAlignment;
    centred.Alignment = Text::alignCenter;
    Text::IBlock* second = first->GetNext();
    // Start and end are the same position: a block format applies to the whole paragraph around
    // the range, so even an empty range centres p.
    document->SetBlockFormat(centred, at(second, 0).Get(), at(second, 0).Get(), false);
    const CTempFolder folder;
    EXPECT_EQ(Export(document.Get(), folder),
              "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:b w:val=\"true\"/></w:rPr><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r>"
              "<w:r><w:rPr><w:caps/></w:rPr><w:t>d</w:t></w:r><w:r><w:t>e</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>p</w:t></w:r></w:p>"
              "<w:p><w:r><w:t>q</w:t></w:r></w:p><w:p><w:r><w:t>r</w:t></w:r></w:p>");
}

TEST(DocxExporter, ListsGetNewNumberingWithCappedLevels)
{
    auto document = NewDocument();
    Text::IBody* body = document->GetBody();
    body->RemoveAllChildren();
    // After each round this moves to the newest item, so every list lies inside the item of the
    // one before: ten lists deep, with texts L0 to L9.
    Text::IBlock* parent = body;
    std::vector<Text::IListItem*> items;
    for (int depth = 0; depth < 10; ++depth)
    {
        auto* list = AppendBlock<Text::IList>(*parent, Text::listClassName);
        auto* item = AppendBlock<Text::IListItem>(*list, Text::listItemClassName);
        AppendParagraph(*document, *item, CUnicodeString(u"L") + Korv::UnicodeStr(depth));
        items.push_back(item);
        parent = item;
    }
    // Item 2 already holds its first paragraph and the nested list, so this paragraph comes after
    // both. Only the first paragraph of an item carries the number.
    AppendParagraph(*document, *items[2], u"second");
    const CTempFolder folder;
    const std::string written = Export(document.Get(), folder);
    // Builds the paragraph expected for one item. The level goes into w:ilvl and the depth into
    // the text; they are separate because they differ once the cap applies. The number id is 1
    // throughout, as nested lists do not start a numbering of their own.
    auto numbered = [](int level, int depth) {
        return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) +
               "\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>L" + std::to_string(depth) + "</w:t></w:r></w:p>";
    };
    EXPECT_NE(written.find(numbered(0, 0)), std::string::npos) << written;
    EXPECT_NE(written.find(numbered(2, 2)), std::string::npos) << "all levels share the outermost list's number";
    // Depth 9 would be level 9, but WordprocessingML levels run from 0 to 8, so L9 is expected on
    // level 8.
    EXPECT_NE(written.find(numbered(8, 9)), std::string::npos) << "levels deeper than 8 are written as 8";
    EXPECT_NE(written.find("<w:p><w:r><w:t>second</w:t></w:r></w:p>"), std::string::npos)
        << "a later paragraph of an item is not numbered";
}

// Readers take a package without settings, font table or final section properties for a damaged
// one, so a new package has them all, and its properties parts.
TEST(DocxExporter, NewPackageHoldsThePartsReadersExpect)
{
    const CTempFolder folder;
    const auto document = DocumentOf({u"one", u"two"});
    const CUnicodeString target = folder.File(u"new.docx");
    OXml::ExportDocx(document.Get(), target, 0, nullptr);
    const CWrittenPackage written(target);
    // Content types name parts by absolute path, hence the leading slash in this list. The
    // relationships checked further down hold targets relative to the folder of their source, so
    // those names have none.
    const std::string types = written.Part(u"[Content_Types].xml");
    for (const char* part : {"/word/document.xml", "/word/settings.xml", "/word/fontTable.xml", "/docProps/core.xml",
                             "/docProps/app.xml"})
        EXPECT_NE(types.find(part), std::string::npos) << part;
    const std::string main = written.Part(u"word/document.xml");
    EXPECT_NE(main.find("<w:document xmlns"), std::string::npos) << "the root declares the namespaces";
    // Page sizes are in twentieths of a point, 1440 to the inch: 12240 by 15840 is 8.5 by 11
    // inches.
    EXPECT_NE(main.find("<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"), std::string::npos);
    // The match includes the closing tags because the final section properties must be the last
    // child of the body; a paragraph written after them would fail here.
    EXPECT_NE(main.find("</w:sectPr></w:body></w:document>"), std::string::npos) << main;
    const std::string relationships = written.Part(u"word/_rels/document.xml.rels");
    for (const char* part : {"styles.xml", "numbering.xml", "settings.xml", "fontTable.xml"})
        EXPECT_NE(relationships.find(part), std::string::npos) << part;
    const std::string packageRelationships = written.Part(u"_rels/.rels");
    EXPECT_NE(packageRelationships.find("docProps/core.xml"), std::string::npos);
    EXPECT_NE(packageRelationships.find("docProps/app.xml"), std::string::npos);
    EXPECT_NE(written.Part(u"word/settings.xml").find("<w:defaultTabStop w:val=\"720\"/>"), std::string::npos);
}

TEST(DocxExporter, CancelLeavesTheTargetAsItWas)
{
    const CTempFolder folder;
    // The target exists beforehand with known bytes, so the test can tell an untouched file from
    // one replaced or deleted.
    const CUnicodeString target = folder.Write(u"kept.docx", Korv::CString("old bytes"));
    const auto document = DocumentOf({u"one", u"two"});
    FrameworkTests::CRecordingProgress cancel(1);
    // A cancel reaches the caller as a user exception, not as a normal return, so code after the
    // export does not run on a file that was never written.
    EXPECT_THROW(OXml::ExportDocx(document.Get(), target, 0, &cancel), Korv::CUserException);
    EXPECT_EQ(cancel.reported.size(), 1u) << "the first answer stops it";
    EXPECT_EQ(ReadFile(target).Std(), "old bytes");
    // The one file counted is kept.docx itself. The count covers this folder only; a temporary
    // file put elsewhere would not be noticed.
    EXPECT_EQ(Korv::FileSystem::GetFilesInDirEx(folder.Path()).GetSize(), 1) << "no temporary file is left";

    // The main part, the other parts and the zip save each move the bar, up to the end.
    FrameworkTests::CRecordingProgress all;
    OXml::ExportDocx(document.Get(), target, 0, &all);
    // Sorted allows repeated values, so progress may stand still but must not go back. The set
    // below drops the repeats and so counts real steps.
    EXPECT_TRUE(std::is_sorted(all.reported.begin(), all.reported.end()));
    EXPECT_GE(std::set<int>(all.reported.begin(), all.reported.end()).size(), 4u);
    EXPECT_EQ(all.reported.back(), 100);
}

// Runs a command over the file; -1 when the shell or the tool is missing.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// Documents read by the plain text and .mltd filters give packages that other software opens.
TEST(DocxExporter, OtherSourcesOpenInOtherSoftware)
{
    const CTempFolder folder;
    // The sample has what is easily lost on the way: a leading tab, and an ampersand and angle
    // brackets that must be escaped in XML.
    const CUnicodeString text = folder.Write(u"in.txt", Korv::CString("first line\r\n\tsecond & <third>\r\n"));
    const auto fromText = NewDocument();
    Quillex::CPlainTextFilter().Import(fromText.Get(), text, nullptr, nullptr);
    const CUnicodeString mltd = folder.File(u"in.mltd");
    // The text document goes out to .mltd and back in, so the second source should hold the same
    // content and the loop can expect the same text from both.
    Quillex::CMonolingualDocumentFilter().Export(fromText.Get(), mltd, nullptr, nullptr);
    const auto fromMltd = NewDocument();
    Quillex::CMonolingualDocumentFilter().Import(fromMltd.Get(), mltd, nullptr, nullptr);

    // The tools are optional. Each is probed once here, and a missing one skips its check instead
    // of failing the test.
    const bool xmllint = TestSupport::CanRun("xmllint --version");
    const bool docx = TestSupport::CanRun("/usr/bin/python3 -c 'import docx'");
    const bool office = TestSupport::CanRun("soffice --version");
    for (const auto& source : {fromText, fromMltd})
    {
        const CUnicodeString target = folder.File(u"other.docx");
        OXml::ExportDocx(source.Get(), target, 0, nullptr);
        const CWrittenPackage written(target);
        const std::string unpacked = written.package.GetFolder().ToUtf8();
        if (xmllint)
        {
            // Without a schema xmllint checks only that each part is well formed. The pipeline's
            // exit status is that of xargs, which is not zero if xmllint fails on any file.
            EXPECT_EQ(Shell("find '" + unpacked + "' -name '*.xml' -o -name '*.rels' | xargs xmllint --noout"), 0);
        }
        if (docx)
        {
            // Only the first two paragraphs are compared, so a further one after the last line
            // break does not matter. The doubled backslash leaves a \t for Python to turn into the
            // tab.
            EXPECT_EQ(Shell("/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
                          "t=[p.text for p in d.paragraphs]; sys.exit(0 if t[:2]==['first line','\\tsecond & <third>'] "
                          "else 1)\" '" + target.ToUtf8() + "'"),
                      0);
        }
        if (office)
        {
            const std::string out = folder.File(u"office").ToUtf8();
            // HOME points into the test folder, so the office profile is not shared with the
            // user's own, and the time limit ends a run that hangs. A failure must stop the test
            // here, since the text read next would be absent or left from the previous source.
            ASSERT_EQ(Shell("cd '" + folder.Path().ToUtf8() + "' && HOME='" + out + "' timeout 120 soffice --headless "
                          "--convert-to txt --outdir '" + out + "' '" + target.ToUtf8() + "' >/dev/null 2>&1"),
                      0);
            EXPECT_NE(ReadFile(folder.File(u"office/other.txt")).Std().find("second & <third>"), std::string::npos);
        }
    }
    // The log notes keep a pass on a machine without the tools from being taken for a full check.
    if (!xmllint)
        GTEST_LOG_(INFO) << "xmllint is not installed: parts not checked";
    if (!docx)
        GTEST_LOG_(INFO) << "python3-docx is not installed: not opened with it";
    if (!office)
        GTEST_LOG_(INFO) << "LibreOffice is not installed: not opened with it";
}
// A kept package whose main part relates two headers, one inside the package and one whose
// target climbs out of it.
CUnicodeString KeptPackage(const CTempFolder& folder)
{
    OXml::CDocxPackage made;
    // The parts must be on disk before the edits below: the relationships file is read back and
    // extended, and the main part is overwritten.
    made.SaveParts();
    const std::string w = "xmlns:w='" + DocxTests::wordNamespace + "'";
    // Relationship targets of the main part resolve against this folder, so the header and
    // footnotes go here to match their plain file names.
    const CUnicodeString word = Korv::FileSystem::GetDrivePath(made.GetMainPartPath());
    auto write = [](const CUnicodeString& path, const std::string& text) { OXml::WritePartFile(path, text); };
    write(made.GetMainPartPath(), "<w:document " + w + "><w:body/></w:document>");
    write(Korv::FileSystem::CombinePath(word, u"header1.xml"), "<w:hdr " + w + "><w:p/></w:hdr>");
    // The id ties this item to a note in the document, and its type attribute lets a test see that
    // the exporter keeps the item and replaces only the content.
    write(Korv::FileSystem::CombinePath(word, u"footnotes.xml"),
          "<w:footnotes " + w + "><w:footnote w:id='1' w:type='normal'><w:p/></w:footnote></w:footnotes>");
    const CUnicodeString rels = Korv::FileSystem::CombinePath(word, u"_rels/document.xml.rels");
    std::string text = OXml::ReadPartFile(rels).Std();
    const std::string header = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
    // The entries go in before the closing tag, so the relationships already there stay. From the
    // word folder, "../../evil.xml" goes up once to the package root and once more out of it.
    text.insert(text.rfind("</Relationships>"),
                "<Relationship Id='rIdIn' Type='" + header + "' Target='header1.xml'/>"
                "<Relationship Id='rIdOut' Type='" + header + "' Target='../../evil.xml'/>"
                "<Relationship Id='rIdNotes' Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "footnotes' Target='footnotes.xml'/>");
    write(rels, text);
    const CUnicodeString path = folder.File(u"kept-source.docx");
    made.Save(path, 0);
    return path;
}

// Makes a document as if imported from the given package, with one header tied to a relationship
// id. The id is not checked here, so tests can pass one that is unusable or missing and see what
// the export does.
Korv::CPtr<Text::ITextDocument> DocumentWithHeader(const CUnicodeString& keptPackage, const CUnicodeString& id)
{
    auto document = DocumentOf({u"main"});
    Korv::CPtr<Quillex::CFileStorage> storage(new Quillex::CFileStorage(keptPackage));
    // The exporter finds the kept package through this attribute; without it there would be no
    // relationships in which to look up the header's id.
    document->SetAttribute(OXml::docxPackageAttributeName, storage.Get());
    Text::IAuxBody* header = document->GetBody()->CreateAuxBody();
    // Mind the argument order: the integer setter takes the value first, the string setter takes
    // it last.
    OXml::SetIntAttribute(5, header, u"ZVK.Qlx.Docx.StoryType");
    OXml::SetStringAttribute(header, u"ZVK.Qlx.Docx.HeaderOrFooterRelationshipId", id);
    header->RemoveAllChildren();
    AppendParagraph(*document, *header, u"head");
    return document;
}

// The good id must lead to the header part and leave the main text alone. The two bad ids fail
// differently, one found but pointing outside, the other not found, and both must end in the same
// error.
TEST(DocxExporter, HeadersOfAKeptPackageAreWrittenOnlyInsideIt)
{
    const CTempFolder folder;
    const CUnicodeString kept = KeptPackage(folder);
    const CUnicodeString target = folder.File(u"out.docx");
    OXml::ExportDocx(DocumentWithHeader(kept, u"rIdIn").Get(), target, 0, nullptr);
    const CWrittenPackage written(target);
    // The match runs through the closing tag, so nothing may follow the document's paragraph in
    // the header part.
    EXPECT_NE(written.Part(u"word/header1.xml").find("<w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>"),
              std::string::npos);
    EXPECT_EQ(written.Body(), "<w:p><w:r><w:t>main</w:t></w:r></w:p>");

    // One file serves both refused exports, so the last check shows that neither of them touched
    // it.
    const CUnicodeString untouched = folder.Write(u"untouched.docx", Korv::CString("old"));
    FrameworkTests::ExpectCheck(
        [&] { OXml::ExportDocx(DocumentWithHeader(kept, u"rIdOut").Get(), untouched, 0, nullptr); },
        Quillex::ERR_QLX_FILE_CORRUPT);
    FrameworkTests::ExpectCheck(
        [&] { OXml::ExportDocx(DocumentWithHeader(kept, u"rIdMissing").Get(), untouched, 0, nullptr); },
        Quillex::ERR_QLX_FILE_CORRUPT);
    EXPECT_EQ(ReadFile(untouched).Std(), "old");
}
// Bookmark ids must be unique in the whole document, not per part. The main text's bookmark gets 1
// and the note's gets 2; a count restarted for each part would give 1 twice.
TEST(DocxExporter, BookmarkIdsAreUniqueAcrossMainTextAndNotes)
{
    const CTempFolder folder;
    const auto document = DocumentWithHeader(KeptPackage(folder), u"rIdIn");
    Text::IParagraph* main = dynamic_cast<Text::IParagraph*>(document->GetBody()->GetFirstChild());
    document->CreateBookmark(document->CreatePosition(main, 0).Get(), document->CreatePosition(main, 1).Get(), u"m");
    Text::IAuxBody* note = document->GetBody()->CreateAuxBody();
    OXml::SetIntAttribute(3, note, u"ZVK.Qlx.Docx.StoryType");
    // This must equal the w:id of the footnote that KeptPackage writes, as the note's content goes
    // into the item with that id.
    OXml::SetIntAttribute(1, note, u"ZVK.Qlx.Docx.NoteId");
    note->RemoveAllChildren();
    Text::IParagraph* text = AppendParagraph(*document, *note, u"note");
    document->CreateBookmark(document->CreatePosition(text, 0).Get(), document->CreatePosition(text, 1).Get(), u"n");

    const CUnicodeString target = folder.File(u"notes.docx");
    OXml::ExportDocx(document.Get(), target, 1, nullptr);
    // The reader is given the same kind as the export, since the file is in the single-file form
    // here.
    const CWrittenPackage written(target, 1);
    EXPECT_NE(written.Body().find("<w:bookmarkStart w:id=\"1\" w:name=\"m\"/>"), std::string::npos);
    const std::string notes = written.Part(u"word/footnotes.xml");
    EXPECT_NE(notes.find("<w:footnote w:id=\"1\" w:type=\"normal\"><w:p><w:bookmarkStart w:id=\"2\" w:name=\"n\"/>"),
              std::string::npos)
        << "the item keeps its attributes; its content is the note's: " << notes;
}
} // namespace
