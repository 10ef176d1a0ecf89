// Edited documents imported from real DOCX files (tests/fixtures/docx): the edit reaches the
// output, every other run keeps the run properties an unchanged export gives it (compared in
// canonical XML, character by character), and python3-docx and LibreOffice read the change.
#include "editstestsupport.h"
#include "exportertestsupport.h"

#include "docx/docxfilters.h"
#include "docx/docxpackage.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"

#include <testsupport/command.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>
#include <xmltools/xmldocument.h>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

std::string Utf8(const std::u16string& text)
{
    return CUnicodeString(text).ToUtf8();
}

// Each call builds a document of its own, so a test can edit one import and keep another of the
// same file as its baseline.
Korv::CPtr<Text::ITextDocument> Import(const CUnicodeString& path)
{
    auto document = FrameworkTests::NewDocument();
    Quillex::CreateDocxFilter()->Import(document.Get(), path, nullptr, nullptr);
    return document;
}

using DocxTests::Find;
using DocxTests::ParagraphOf;

template <class I> Korv::CPtr<I> Create(const char16_t* className)
{
    return Korv::CreateObject<I>(className);
}

// Changes the first "text" in the document only; the table of edits relies on that word.
void MakeBold(Text::ITextDocument& document)
{
    DocxTests::MakeBold(document, u"text");
}

void AddParagraph(Text::ITextDocument& document)
{
    DocxTests::AddParagraphAfter(document, u"Plain text", u"An added paragraph.");
}

// A numbered list of two items at the end of the last section.
void AddList(Text::ITextDocument& document)
{
    Text::IBlock* section = document.GetBody()->GetLastChild();
    const auto list = Create<Text::IList>(Text::listClassName);
    section->AppendChild(list.Get());
    // The mask names the list type as the one property this format sets.
    Text::CBlockFormat numbered;
    numbered.ListType = Text::listDecimal;
    numbered.Mask = Text::bfListType;
    list->SetBlockFormat(numbered);
    for (const char16_t* text : {u"A new item", u"Another new item"})
    {
        const auto item = Create<Text::IListItem>(Text::listItemClassName);
        list->AppendChild(item.Get());
        DocxTests::AppendParagraph(document, *item, text);
    }
}

// A third row under the table's last one, one cell per column, in a row block as the
// importer makes them.
void AddRow(Text::ITextDocument& document)
{
    // Climbs from the paragraph holding "2" to the block whose parent is the table, which is the
    // row block. Without a table around it the climb ends at null, and the first assertion reports
    // that.
    Text::IBlock* lastRow = ParagraphOf(document, u"2");
    while (lastRow && !dynamic_cast<Text::ITable*>(lastRow->GetParent()))
        lastRow = lastRow->GetParent();
    ASSERT_NE(lastRow, nullptr);
    // If cells hung directly in the table, the climb would end at a cell, and a row block would
    // not match the table's structure.
    ASSERT_EQ(dynamic_cast<Text::ITableCell*>(lastRow), nullptr) << "cells directly in the table";
    auto* table = dynamic_cast<Text::ITable*>(lastRow->GetParent());
    const auto row = Create<Text::IBlock>(u"ZVK.Text.Block");
    // "c" goes to column 0 and "3" to column 1.
    DocxTests::AppendRow(document, *table, *row, {u"c", u"3"});
}

// The search text has a typographic apostrophe, as the fixture does; a straight one is a different
// character.
void ChangeNote(Text::ITextDocument& document)
{
    const auto text = Find(document, u"The note\u2019s text.");
    document.ReplaceText(u"A changed note.", text->GetStart(), text->GetEnd(), nullptr, 0);
}

// One edit with what each test expects of it. The comparison with an unchanged export uses the
// fields from part to replacement, where an empty value turns its check off; the last three serve
// the test with other software.
struct CEdit
{
    const char* name;
    const char* fixture;
    std::function<void(Text::ITextDocument&)> edit;
    const char16_t* part;                   // the part the edit shows in
    std::vector<std::u16string> added;      // paragraphs the edit adds to that part
    // A text given here must also be bold after reading back, as the first test checks for that
    // flag whatever rPrHolds says.
    std::u16string changed;                 // the text whose runs change
    const char* rPrHolds;                   // what the changed runs' properties hold
    // Only the characters before the replacement are compared in its paragraph; those after it are
    // not.
    std::u16string replacement;             // a text put in place of another
    // Passed to the shell inside double quotes, so strings in the expression take single quotes.
    const char* python;                     // an expression over the document d, printed
    const char* pythonPrints;               // what it must print
    const char* officeText;                 // what LibreOffice's HTML of the output holds
};

// Built once, so both loops of the second test see the same order and can match an output to its
// edit by index.
const std::vector<CEdit>& Edits()
{
    // The bold element is spelled with a separate end tag because properties are compared in
    // canonical form, which has no self-closing tags. The expected prints are Python's own
    // notation for a list, quotes and brackets included.
    static const std::vector<CEdit> edits = {
        {"bold word", "docx/sample.docx", MakeBold, u"word/document.xml", {}, u"text", "<w:b w:val=\"true\"></w:b>", u"",
         "[r.text for p in d.paragraphs for r in p.runs if r.bold and r.text == 'text']", "['text']", "<b>text</b>"},
        {"paragraph added", "docx/sample.docx", AddParagraph, u"word/document.xml", {u"An added paragraph."}, u"",
         "", u"", "[p.text for p in d.paragraphs][2]", "An added paragraph.", "An added paragraph."},
        {"list added", "docx/sample.docx", AddList, u"word/document.xml", {u"A new item", u"Another new item"}, u"",
         "", u"", "[p._p.pPr.numPr.numId.val > 0 for p in d.paragraphs[-2:]] + [d.part.numbering_part is not None]",
         "[True, True, True]", "Another new item"},
        {"table row added", "docx/footnotes.docx", AddRow, u"word/document.xml", {u"c", u"3"}, u"", "", u"",
         "[c.text for c in d.tables[0].rows[-1].cells]", "['c', '3']", " c</p>"},
        {"footnote changed", "docx/footnotes.docx", ChangeNote, u"word/footnotes.xml", {}, u"", "",
         u"A changed note.", "[p.partname for p in d.part.package.iter_parts() if b'A changed note.' in p.blob]",
         "['/word/footnotes.xml']", "A changed note."},
    };
    return edits;
}

TEST(DocxEdits, EditsReachTheOutputAndLeaveOtherRunsAlone)
{
    for (const CEdit& edit : Edits())
    {
        SCOPED_TRACE(edit.name);
        const CTempFolder folder;
        const CUnicodeString source = FrameworkTests::Fixture(edit.fixture);
        const CUnicodeString unchangedPath = folder.File(u"unchanged.docx");
        const CUnicodeString editedPath = folder.File(u"edited.docx");
        // The baseline is an export of the untouched import, not the fixture itself, so whatever
        // the writer changes on its own is the same on both sides.
        OXml::ExportDocx(Import(source).Get(), unchangedPath, 0, nullptr);
        const auto document = Import(source);
        edit.edit(*document);
        OXml::ExportDocx(document.Get(), editedPath, 0, nullptr);

        const DocxTests::CWrittenPackage unchanged(unchangedPath);
        const DocxTests::CWrittenPackage edited(editedPath);
        // Both parts are checked for every edit, so a footnote edit that disturbed the body would
        // show.
        for (const char16_t* part : {u"word/document.xml", u"word/footnotes.xml"})
        {
            if (unchanged.Part(part) == "(missing)")
                continue;
            // One side is made a string so that the names compare by content and not by address.
            // In the other part nothing may have been added.
            const std::vector<std::u16string> added =
                part == std::u16string(edit.part) ? edit.added : std::vector<std::u16string>();
            const auto before = DocxTests::WrittenParagraphs(unchanged, part);
            // With the added paragraphs taken out, equal indexes mean the same paragraph again.
            const auto after = DocxTests::WithoutAdded(DocxTests::WrittenParagraphs(edited, part), added,
                                                       [](const DocxTests::CWrittenParagraph& p) { return p.text; });
            // Must stop here on a difference, because the loop uses the index for both lists.
            ASSERT_EQ(after.size(), before.size()) << CUnicodeString(part).ToUtf8();
            for (size_t i = 0; i < before.size(); ++i)
            {
                std::u16string text = before[i].text;
                // A text may differ only where the edit has a replacement. The test for an empty
                // one matters: searching for an empty string succeeds at 0 and would accept any
                // difference.
                if (after[i].text != text)
                {
                    // Replaced text: what comes before it keeps its properties.
                    const size_t at =
                        edit.replacement.empty() ? std::u16string::npos : after[i].text.find(edit.replacement);
                    ASSERT_NE(at, std::u16string::npos) << Utf8(after[i].text) << " was " << Utf8(text);
                    // With the replacement found at 2, for example, only characters 0 and 1 are
                    // compared.
                    text = text.substr(0, at);
                }
                // In "Plain text" the word "text" is found at 6, so characters 6 to 9 must hold
                // the new property and 0 to 5 must keep the old ones. The search is made in each
                // paragraph, so a fixture should have the word in just one.
                const size_t changed = edit.changed.empty() ? std::u16string::npos : text.find(edit.changed);
                for (size_t at = 0; at < text.size(); ++at)
                {
                    SCOPED_TRACE(Utf8(text) + " at " + std::to_string(at));
                    if (changed != std::u16string::npos && at >= changed && at < changed + edit.changed.size())
                        EXPECT_NE(after[i].properties[at].find(edit.rPrHolds), std::string::npos)
                            << after[i].properties[at];
                    else
                        EXPECT_EQ(after[i].properties[at], before[i].properties[at]);
                }
            }
        }
        // The change reads back.
        const auto again = Import(editedPath);
        // Find itself fails the test when a text is not there, so its result is not needed.
        for (const std::u16string& text : edit.added)
            Find(*again, CUnicodeString(text));
        if (!edit.replacement.empty())
            Find(*again, CUnicodeString(edit.replacement));
        if (!edit.changed.empty())
        {
            const auto word = Find(*again, CUnicodeString(edit.changed));
            EXPECT_TRUE(again->GetCharFormat(word->GetStart(), true).Flags & Text::cfBold);
        }
    }
}

// A numbering part made for a package that had none is related and typed, and nothing else of
// the kept package changes for it.
TEST(DocxEdits, AListInAPackageWithoutNumberingBringsItsPart)
{
    const CTempFolder folder;
    const CUnicodeString source = FrameworkTests::Fixture("docx/sample.docx");
    const DocxTests::CWrittenPackage kept(source);
    // The fixture must lack the part, or the test would not show that the export makes one.
    ASSERT_EQ(kept.Part(u"word/numbering.xml"), "(missing)");
    const auto document = Import(source);
    AddList(*document);
    const CUnicodeString target = folder.File(u"out.docx");
    OXml::ExportDocx(document.Get(), target, 0, nullptr);
    const DocxTests::CWrittenPackage written(target);
    OXml::CDocxPackage package(target, 0);
    // The relationship has to lead to the same path that the content type is looked up for.
    EXPECT_EQ(package.GetMainPartRelationships().FindTargetByType(OXml::NumberingRelationshipType),
              Korv::FileSystem::CombinePath(package.GetFolder(), u"word/numbering.xml"));
    EXPECT_EQ(package.GetContentTypes().GetPartContentType(
                  Korv::FileSystem::CombinePath(package.GetFolder(), u"word/numbering.xml")),
              OXml::WordNumberingContentType);
    EXPECT_NE(written.Part(u"word/numbering.xml").find("w:abstractNum"), std::string::npos);
    // Every old relationship is still there as it was.
    const std::string before = kept.Part(u"word/_rels/document.xml.rels");
    const std::string after = written.Part(u"word/_rels/document.xml.rels");
    // The space in the search text keeps the enclosing Relationships element from matching. Each
    // element is cut out up to its "/>", where the + 2 includes those two characters, and must
    // occur in the new part letter for letter, so its id, target and attribute order are all held
    // fixed.
    for (size_t start = before.find("<Relationship "); start != std::string::npos;
         start = before.find("<Relationship ", start + 1))
        EXPECT_NE(after.find(before.substr(start, before.find("/>", start) + 2 - start)), std::string::npos);
}

// Each edited output as python3-docx and LibreOffice read it.
TEST(DocxEdits, OtherSoftwareReadsTheChanges)
{
    const bool python = TestSupport::CanRun("/usr/bin/python3 -c 'import docx'");
    const bool office = TestSupport::CanRun("soffice --version");
    // One of the two programs is enough to run; the missing one is only logged further down.
    if (!python && !office)
        GTEST_SKIP() << "neither python3-docx nor LibreOffice is installed";
    const CTempFolder folder;
    std::string outputs;
    std::vector<std::string> names;
    for (const CEdit& edit : Edits())
    {
        // The names become edit0, edit1 and so on. LibreOffice names its output after the input
        // file, which is how the second loop finds each HTML file.
        const std::string name = "edit" + std::to_string(names.size());
        const CUnicodeString target = folder.File(CUnicodeString::FromUtf8(name + ".docx"));
        const auto document = Import(FrameworkTests::Fixture(edit.fixture));
        edit.edit(*document);
        OXml::ExportDocx(document.Get(), target, 0, nullptr);
        // Each path is quoted and led by a space, so the list can go straight into the command
        // line, and one start of LibreOffice converts all the files.
        outputs += " '" + target.ToUtf8() + "'";
        names.push_back(name);
        if (python)
        {
            int status = -1;
            const std::string printed =
                DocxTests::RunPython3Docx("print(" + std::string(edit.python) + ")", target, status);
            EXPECT_EQ(status, 0) << edit.name << ": " << printed;
            // The newline is the one print adds. Error output is captured as well, so a Python
            // traceback appears in the failure message.
            EXPECT_EQ(printed, std::string(edit.pythonPrints) + "\n") << edit.name;
        }
    }
    if (!python)
        GTEST_LOG_(INFO) << "python3-docx is not installed: outputs not opened with it";
    if (!office)
    {
        GTEST_LOG_(INFO) << "LibreOffice is not installed: outputs not opened with it";
        return;
    }
    int status = -1;
    const std::string log = DocxTests::ConvertWithLibreOffice(folder, "html", outputs, status);
    ASSERT_EQ(status, 0) << log;
    for (size_t i = 0; i < names.size(); ++i)
    {
        const CUnicodeString html = folder.File(CUnicodeString::FromUtf8("office/" + names[i] + ".html"));
        ASSERT_TRUE(Korv::FileSystem::AccessFile(html)) << Edits()[i].name << ": " << log;
        // LibreOffice breaks and indents its lines anywhere: compare with white space runs as one space.
        const std::string read = FrameworkTests::ReadFile(html).Std();
        // A line break with its indent becomes one space, so a "c" on a new line before its end
        // tag still matches " c</p>". The cast is needed because bytes of UTF-8 text can be
        // negative as char, which isspace does not accept.
        std::string text;
        for (const char c : read)
            if (!std::isspace(static_cast<unsigned char>(c)))
                text += c;
            else if (!text.ends_with(' '))
                text += ' ';
        EXPECT_NE(text.find(Edits()[i].officeText), std::string::npos) << Edits()[i].name << ": " << text;
    }
}
} // namespace
