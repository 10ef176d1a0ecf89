// LibreOffice's documents written back through a kept package, with LibreOffice and xmllint as
// the peers that read the result (each skipped, with a message, when it is not installed): what
// the writer does not own stays byte for byte, the parts are well-formed, LibreOffice reads the
// same text or grid from ours as from its own, and an edit in the model shows in what it reads.
#include "odftestsupport.h"

#include <quillex/filters.h>
#include <text/formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

namespace
{
using namespace OdfTests;

// The block tree as letters: P paragraph, L list, I list item, T table with its size, C cell with
// its place and span, B any other block; children in brackets. Then each auxiliary body's text.
void AppendStructure(Text::IBlock* block, std::string& out)
{
    for (Text::IBlock* child : Children(block))
    {
        if (dynamic_cast<Text::IParagraph*>(child))
            out += "P";
        else if (auto* table = dynamic_cast<Text::ITable*>(child))
            out += "T" + std::to_string(table->GetSize().cx) + "x" + std::to_string(table->GetSize().cy);
        else if (auto* cell = dynamic_cast<Text::ITableCell*>(child))
            out += "C" + std::to_string(cell->GetPosition().x) + "," + std::to_string(cell->GetPosition().y) + "+" +
                   std::to_string(cell->GetSpan().cx) + "," + std::to_string(cell->GetSpan().cy);
        else if (dynamic_cast<Text::IListItem*>(child))
            out += "I";
        else if (dynamic_cast<Text::IList*>(child))
            out += "L";
        else
            out += "B";
        if (child->GetFirstChild())
        {
            out += "[";
            AppendStructure(child, out);
            out += "]";
        }
    }
}

std::string Structure(Text::ITextDocument& document)
{
    std::string out;
    AppendStructure(document.GetBody(), out);
    for (int i = 0; i < document.GetAuxBodyCount(); ++i)
        out += "\naux: " + AuxBodyText(document, i);
    return out;
}

Korv::CPtr<Text::ITextRange> Find(Text::ITextDocument& document, const char16_t* text)
{
    Korv::CPtr<Text::ITextRange> found = document.Find(text, document.GetStart().Get(), Text::findMatchCase, 0);
    EXPECT_TRUE(found) << CUnicodeString(text).ToUtf8();
    return found;
}

void MakeBold(Text::ITextDocument& document, const char16_t* word)
{
    Korv::CPtr<Text::ITextRange> range = Find(document, word);
    if (!range)
        return;
    Text::CCharFormat bold;
    bold.Mask = bold.Flags = Text::cfBold;
    document.ChangeCharFormat(bold, range->GetStart(), range->GetEnd());
}

void Replace(Text::ITextDocument& document, const char16_t* text, const char16_t* by)
{
    if (Korv::CPtr<Text::ITextRange> range = Find(document, text))
        document.ReplaceText(by, range->GetStart(), range->GetEnd(), nullptr, 0);
}

// LibreOffice as a peer, or none when it is not installed; whether xmllint is. Each one missing
// is said once.
std::unique_ptr<CPeer> PeersAtHand(bool& xmllint)
{
    xmllint = HasTool("xmllint");
    if (!xmllint)
        std::cout << "xmllint is not installed: the parts are not checked for well-formedness\n";
    if (!HasTool("soffice"))
    {
        std::cout << "soffice is not installed: LibreOffice does not read the exports\n";
        return nullptr;
    }
    return std::make_unique<CPeer>();
}

struct CPeerCase
{
    const char* fixture;
    const char16_t* filter;
    const char16_t* target;
    const char* peerFormat;                             // what LibreOffice makes of both files
    std::function<void(Text::ITextDocument&)> edit;      // an edit of the imported model, or none
    const char* editFormat;                             // what LibreOffice makes of the edited file
    std::vector<std::string> shown, gone;               // in that output after the edit, and no more
    const char* notInContent = nullptr;                 // what our content.xml must not hold
};

const std::vector<CPeerCase>& PeerCases()
{
    static const std::vector<CPeerCase> cases = {
        {"odf/sample.odt", u"OdtFilter", u"out.odt", "txt", {}, nullptr, {}, {}},
        {"odf/sheets.ods", u"OdsFilter", u"out.ods", "csv", {}, nullptr, {}, {}},
        {"odf/slides.odp", u"OdpFilter", u"out.odp", nullptr, {}, nullptr, {}, {}},
        {"odf/peers.odt", u"OdtFilter", u"out.odt", "txt", {}, nullptr, {}, {}},
        // An empty paragraph would make an empty cell a text of no characters, inside the used area.
        {"odf/peers.ods", u"OdsFilter", u"out.ods", "csv", {}, nullptr, {}, {}, "<text:p/>"},
        {"odf/peers.odt", u"OdtFilter", u"out.odt", "txt", [](Text::ITextDocument& d) { MakeBold(d, u"quote"); },
         "html", {"<b>quote</b>"}, {}},
        {"odf/peers.odt", u"OdtFilter", u"out.odt", "txt",
         [](Text::ITextDocument& d) { Replace(d, u"Step two", u"Step two, edited"); }, "txt",
         {"    2. Step two, edited\n"}, {"    2. Step two\n"}},
        {"odf/peers.ods", u"OdsFilter", u"out.ods", "csv", [](Text::ITextDocument& d) { Replace(d, u"Cake", u"Pie"); },
         "csv", {",,Pie,4,"}, {"Cake"}},
    };
    return cases;
}

TEST(OdfPeers, LibreOfficeFilesComeBackAsTheyWere)
{
    bool xmllint = false;
    std::unique_ptr<CPeer> peer = PeersAtHand(xmllint);
    for (const CPeerCase& c : PeerCases())
    {
        SCOPED_TRACE(c.fixture + std::string(c.edit ? " edited" : ""));
        CTempFolder folder;
        const CUnicodeString source = FrameworkTests::Fixture(c.fixture);
        Quillex::ITextFormatFilter* filter = Filter(c.filter);
        auto document = Import(*filter, source);
        if (c.edit)
            c.edit(*document);
        const CUnicodeString target = folder.File(c.target);
        filter->Export(document.Get(), target, nullptr, nullptr);

        const auto after = ReadZip(target);
        ExpectSourceEntriesKept(ReadZip(source), after);
        if (xmllint)
            ExpectPartsWellFormed(folder, after);
        if (c.notInContent)
        {
            EXPECT_EQ(EntryData(after, "content.xml").find(c.notInContent), std::string::npos) << c.notInContent;
        }

        auto back = Import(*filter, target);
        EXPECT_EQ(BodyText(*back), BodyText(*document));
        EXPECT_EQ(Structure(*back), Structure(*document));

        if (!peer)
            continue;
        if (c.peerFormat && !c.edit)
        {
            const std::string ours = peer->Convert(target, c.peerFormat);
            EXPECT_NE(ours.find('\n'), std::string::npos) << "LibreOffice wrote nothing";
            EXPECT_EQ(ours, peer->Convert(source, c.peerFormat));
        }
        if (c.edit)
        {
            const std::string ours = peer->Convert(target, c.editFormat);
            for (const std::string& shown : c.shown)
                EXPECT_NE(ours.find(shown), std::string::npos) << shown << " in\n" << ours;
            for (const std::string& gone : c.gone)
                EXPECT_EQ(ours.find(gone), std::string::npos) << gone << " in\n" << ours;
        }
    }
}

// What LibreOffice keeps of a presentation: the characters inside its body, tags left out.
std::string SlideText(const std::string& flat)
{
    std::string text;
    bool inTag = false;
    for (char c : flat.substr(std::min(flat.size(), flat.find("<office:body"))))
    {
        if (c == '<' || c == '>')
            inTag = c == '<';
        else if (!inTag)
            text += c;
    }
    return text;
}

// Every body's text: a slide's content comes back from a frame, in a body of its own.
std::string AllText(Text::ITextDocument& document)
{
    std::string text = BodyText(document);
    for (int i = 0; i < document.GetAuxBodyCount(); ++i)
        text += AuxBodyText(document, i);
    return text;
}

int TopLevelTables(Text::ITextDocument& document)
{
    int tables = 0;
    for (Text::IBlock* child : Children(document.GetBody()))
        tables += dynamic_cast<Text::ITable*>(child) != nullptr;
    return tables;
}

// Documents made in the model, with no package of their own, written as a spreadsheet and as a
// presentation: the text has to stand in sheets and on a slide, or readers show an empty file.
TEST(OdfPeers, ModelDocumentsShowAsSheetsAndSlides)
{
    struct
    {
        const char* name;
        const char16_t* from;
        const char16_t* file;
        const char* source;
        std::vector<std::string> texts; // on the slide, and found again by our reader
        std::string sheets;             // LibreOffice's csv of every sheet
    } const cases[] = {
        {"plain text", u"PlainTextFilter", u"in.txt", "first line\nsecond, with comma\n\nlast\n",
         {"first line", "second, with comma", "last"}, "== Sheet1.csv\nfirst line\n\"second, with comma\"\n\nlast\n"},
        // A table between paragraphs: the text sheet first, where its first paragraph stands.
        {"table among paragraphs", u"HtmlFilter", u"in.html",
         "<html><body><p>before</p><table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d, e</td></tr></table>"
         "<p>after</p></body></html>",
         {"before", "a", "b", "c", "d, e", "after"}, "== Sheet1.csv\nbefore\nafter\n== Sheet2.csv\na,b\nc,\"d, e\"\n"},
        // Only a table and the empty paragraph after it: no sheet of empty rows.
        {"table alone", u"RtfFilter", u"in.rtf",
         "{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000\\intbl one\\cell two\\cell\\row\\pard\\par}", {"one", "two"},
         "== Sheet1.csv\none,two\n"},
        {"nested list", u"HtmlFilter", u"in.html",
         "<html><body><ul><li>one</li><li>two<ul><li>nested</li></ul></li></ul></body></html>",
         {"one", "two", "nested"}, "== Sheet1.csv\none\ntwo\nnested\n"},
        // One empty sheet, which LibreOffice writes as one empty line and our reader as no table.
        {"nothing", u"PlainTextFilter", u"in.txt", "", {}, "== Sheet1.csv\n\n"},
    };
    bool xmllint = false;
    std::unique_ptr<CPeer> peer = PeersAtHand(xmllint);
    for (const auto& c : cases)
        for (const char16_t* to : {u"OdsFilter", u"OdpFilter"})
        {
            const bool sheet = CUnicodeString(to) == u"OdsFilter";
            SCOPED_TRACE(std::string(c.name) + (sheet ? " as a spreadsheet" : " as a presentation"));
            CTempFolder folder;
            auto document = Import(*Filter(c.from), folder.Write(c.file, Korv::CString(c.source)));
            const CUnicodeString target = folder.File(sheet ? u"out.ods" : u"out.odp");
            Filter(to)->Export(document.Get(), target, nullptr, nullptr);
            if (xmllint)
                ExpectPartsWellFormed(folder, ReadZip(target));

            auto back = Import(*Filter(to), target);
            const std::string found = AllText(*back);
            for (const std::string& text : c.texts)
                EXPECT_NE(found.find(text), std::string::npos) << text << " in\n" << found;
            if (sheet && !c.texts.empty())
            {
                int sheets = 0;
                for (size_t at = c.sheets.find("== "); at != std::string::npos; at = c.sheets.find("== ", at + 1))
                    ++sheets;
                EXPECT_EQ(TopLevelTables(*back), sheets);
            }

            if (!peer)
                continue;
            if (sheet)
                EXPECT_EQ(peer->Convert(target, "csv"), c.sheets);
            else
            {
                const std::string shown = SlideText(peer->Convert(target, "fodp"));
                for (const std::string& text : c.texts)
                    EXPECT_NE(shown.find(text), std::string::npos) << text << " in\n" << shown;
            }
        }
}
} // namespace
