// Content controls, custom XML and smart tags: kept around the blocks, rows, cells or text they
// enclose, and written back around the same content.
#include "docx/docxfilters.h"
#include "docx/wmlimportcontext.h"
#include "oxml/oxmlnamespaces.h"

#include "docxtestsupport.h"
#include "exportertestsupport.h"
#include "importtestsupport.h"
#include "structureoutline.h"

#include <quillex/errors.h>
#include <text/body.h>
#include <text/table.h>
#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmldocument.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using DocxTests::Import;
using DocxTests::WritePackage;
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// Builds small WordprocessingML bodies from string helpers, imports them and compares the outline,
// the kept properties and the exported XML with what went in. The case table serves twice: each
// body is imported alone against its expected outline, then all are joined into one document for
// the round trip through export and a second import. Other tests cover grid positions, rejected
// input and elements nested a hundred deep. The last test stands apart and checks the counters
// behind generated object names under several threads.
std::string P(const std::string& text)
{
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

std::string Tc(const std::string& text)
{
    return "<w:tc>" + P(text) + "</w:tc>";
}

// The properties always hold one w:tag, so nested controls can be given different kept XML through
// the second argument.
std::string Sdt(const std::string& content, const std::string& tag = "t")
{
    return "<w:sdt><w:sdtPr><w:tag w:val='" + tag + "'/></w:sdtPr><w:sdtContent>" + content +
           "</w:sdtContent></w:sdt>";
}

// What the import makes of one hand-made body.
Korv::CPtr<Text::ITextDocument> ImportBody(const std::string& body)
{
    // The folder object lives until the import has returned, so the package path holds for as long
    // as the filter reads it.
    const CTempFolder folder;
    return Import(*Quillex::CreateDocxFilter(), WritePackage(folder, body));
}

// The body is a std::string because the helpers put it together at start-up; the other two members
// are plain literals.
struct COutlineCase
{
    const char* name;
    std::string body;
    const char* outline;
};

// The number after "@" follows from where the element stands: 0 around paragraphs, also within a
// cell, 1 inside a paragraph, 3 around rows and 4 around cells. The bodies are also joined one
// after another in the round trip, so each has to be a run of complete body-level elements.
const COutlineCase outlineCases[] = {
    {"sdt around two paragraphs", Sdt(P("one") + P("two")), "<w:sdt@0>one/two/</w:sdt>"},
    {"sdt inside a paragraph", "<w:p><w:r><w:t>a</w:t></w:r>" + Sdt("<w:r><w:t>bc</w:t></w:r>") + "</w:p>",
     "a<w:sdt@1>bc</w:sdt>/"},
    {"empty sdt inside a paragraph covers one object character", "<w:p>" + Sdt("") + "</w:p>",
     "<w:sdt@1>#</w:sdt>/"},
    {"smart tag and custom XML inside a paragraph",
     "<w:p><w:smartTag w:uri='u' w:element='place'><w:smartTagPr><w:attr w:name='n' w:val='v'/></w:smartTagPr>"
     "<w:r><w:t>Oslo</w:t></w:r></w:smartTag><w:customXml w:element='x'><w:r><w:t>!</w:t></w:r></w:customXml></w:p>",
     "<w:smartTag@1>Oslo</w:smartTag><w:customXml@1>!</w:customXml>/"},
    {"custom XML between paragraphs",
     P("a") + "<w:customXml w:element='sec'><w:customXmlPr><w:attr w:name='k' w:val='v'/></w:customXmlPr>" + P("b") +
         "</w:customXml>",
     "a/<w:customXml@0>b/</w:customXml>"},
    {"nested sdts", Sdt(Sdt(P("in"), "inner") + P("out"), "outer"), "<w:sdt@0><w:sdt@0>in/</w:sdt>out/</w:sdt>"},
    {"sdt around two rows",
     "<w:tbl><w:tr>" + Tc("a") + Tc("b") + "</w:tr>" + Sdt("<w:tr>" + Tc("c") + Tc("d") + "</w:tr><w:tr>" + Tc("e") +
                                                           Tc("f") + "</w:tr>") +
         "</w:tbl>",
     "T{[a/][b/]<w:sdt@3>[c/][d/][e/][f/]</w:sdt>}"},
    {"sdt around a cell", "<w:tbl><w:tr>" + Tc("a") + Sdt(Tc("b")) + "</w:tr></w:tbl>", "T{[a/]<w:sdt@4>[b/]</w:sdt>}"},
    {"sdt inside a cell", "<w:tbl><w:tr><w:tc>" + Sdt(P("x")) + P("y") + "</w:tc></w:tr></w:tbl>",
     "T{[<w:sdt@0>x/</w:sdt>y/]}"},
};

TEST(DocxStructureRanges, ElementsEncloseWhatTheyHold)
{
    for (const COutlineCase& c : outlineCases)
    {
        const auto document = ImportBody(c.body);
        EXPECT_EQ(DocxTests::Outline(document->GetBody()), c.outline) << c.name;
    }
}

// Rows inside a structure element are rows of the table, each on its own grid line.
TEST(DocxStructureRanges, RowsInsideAnElementKeepTheirGridLines)
{
    const auto document = ImportBody("<w:tbl>" + Sdt("<w:tr>" + Tc("a") + Tc("b") + "</w:tr><w:tr>" + Tc("c") +
                                                     Tc("d") + "</w:tr>") +
                                     "</w:tbl>");
    std::vector<std::string> places;
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<void(Text::IBlock*)> walk = [&](Text::IBlock* block) {
        if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
            places.push_back(std::to_string(cell->GetPosition().x) + "," + std::to_string(cell->GetPosition().y));
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            walk(child);
    };
    walk(document->GetBody());
    // Column first, then row, for a, b, c, d in turn. If both rows shared a grid line, the last
    // two would repeat y = 0.
    EXPECT_EQ(places, (std::vector<std::string>{"0,0", "1,0", "0,1", "1,1"}));
}

TEST(DocxStructureRanges, PropertiesAttributesAndOrderAreKept)
{
    const auto document = ImportBody(
        "<w:sdt><w:sdtPr><w:alias w:val='A'/></w:sdtPr><w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr><w:sdtContent>" +
        P("x") + "</w:sdtContent></w:sdt><w:sdt><w:sdtContent>" + P("y") +
        "</w:sdtContent></w:sdt><w:p><w:smartTag w:uri='urn:u' w:element='city'><w:smartTagPr/>"
        "<w:r><w:t>z</w:t></w:r></w:smartTag></w:p>");
    std::vector<OXml::CStructureRangeAttribute*> found;
    // Gives the two block-level controls first, then the smart tag found in the text of the last
    // paragraph.
    DocxTests::CollectStructures(document->GetBody(), found);
    // Fatal on a mismatch, since the lines below index up to found[2].
    ASSERT_EQ(found.size(), 3u);
    // w:sdtPr and w:sdtEndPr are kept as separate entries in the order they stood; the second
    // control has neither and keeps none.
    EXPECT_EQ(found[0]->keptXml.GetSize(), 2);
    EXPECT_NE(found[0]->keptXml[0].ToUtf8().find("w:alias"), std::string::npos);
    EXPECT_NE(found[0]->keptXml[1].ToUtf8().find("w:sdtEndPr"), std::string::npos);
    EXPECT_EQ(found[0]->contentElementName, u"w:sdtContent");
    EXPECT_EQ(found[1]->keptXml.GetSize(), 0);
    EXPECT_EQ(found[2]->elementName, u"w:smartTag");
    // An empty w:smartTagPr still counts as one kept entry.
    EXPECT_EQ(found[2]->keptXml.GetSize(), 1);
    // A smart tag holds its content directly, with no wrapper like w:sdtContent to name.
    EXPECT_TRUE(found[2]->contentElementName.IsEmpty());
    EXPECT_EQ(found[2]->attributes.GetValueOrDefault(u"w:element", {}), u"city");
    // Order numbers rise in the order the elements stood.
    EXPECT_LT(found[0]->order, found[1]->order);
    // Elements around blocks and elements in text draw on one sequence, so the inline smart tag
    // comes after both controls.
    EXPECT_LT(found[1]->order, found[2]->order);
}

// The two failures carry different codes: a control inside a run is reported as a corrupt file, a
// control without w:sdtContent as an XML error.
TEST(DocxStructureRanges, MisplacedOrIncompleteElementsFail)
{
    // Inside a run the element has no place; an sdt needs its content child.
    FrameworkTests::ExpectCheck([] { ImportBody("<w:p><w:r>" + Sdt("<w:t>x</w:t>") + "</w:r></w:p>"); },
                                Quillex::ERR_QLX_FILE_CORRUPT);
    FrameworkTests::ExpectCheck([] { ImportBody("<w:sdt><w:sdtPr/></w:sdt>"); }, ERR_XML_ERROR);
}

// The structure elements in the main part with their parents, and the range ends, in document order.
std::string WrittenStructureElements(const DocxTests::CWrittenPackage& written)
{
    CXMLMemoryDocument part(OXml::WordprocessingMLNamespaces);
    const CXMLElement root = part.LoadXml(CUnicodeString::FromUtf8(written.Part(u"word/document.xml")));
    std::string names;
    std::function<void(const CXMLElement&)> walk = [&](const CXMLElement& element) {
        for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        {
            const CUnicodeString name = child.GetName();
            const std::string local = child.GetLocalName().ToUtf8();
            // Compares whole names, so w:customXmlDelRangeStart does not pass for w:customXml
            // here. The parent shows the place: a control around paragraphs of the body gives
            // "w:sdt(w:body) ".
            if (name == u"w:sdt" || name == u"w:customXml" || name == u"w:smartTag")
                names += name.ToUtf8() + "(" + child.GetParent().GetName().ToUtf8() + ") ";
            // A range's ends may move between levels; what counts is that both are written.
            if (local.ends_with("RangeStart") || local.ends_with("RangeEnd") || local == "permStart" || local == "permEnd")
                names += name.ToUtf8() + " ";
            walk(child);
        }
    };
    walk(root);
    return names;
}

// The ranges cross paragraph borders on purpose: permission 3 opens inside the first paragraph and
// closes after the second, at body level.
TEST(DocxStructureRanges, ExportWritesWhatTheImportKeptAndReadsBackTheSame)
{
    // Custom XML revision and permission ranges are opened and closed by elements of their own.
    std::string body = "<w:p><w:customXmlDelRangeStart w:id='7'/><w:r><w:t>r</w:t></w:r><w:permStart w:id='3'/>"
                       "<w:r><w:t>s</w:t></w:r><w:customXmlDelRangeEnd w:id='7'/></w:p>" +
                       P("t") + "<w:permEnd w:id='3'/>";
    for (const COutlineCase& c : outlineCases)
        body += c.body;
    // Holds both the source and the exported out.docx, so it has to outlive the second import.
    const CTempFolder folder;
    const CUnicodeString source = WritePackage(folder, body, u"source.docx");
    const auto first = Import(*Quillex::CreateDocxFilter(), source);
    const DocxTests::CWrittenPackage written = DocxTests::ExportToFolder(first.Get(), folder);
    const auto second = Import(*Quillex::CreateDocxFilter(), folder.File(u"out.docx"));
    EXPECT_EQ(DocxTests::Outline(second->GetBody()), DocxTests::Outline(first->GetBody()));
    EXPECT_EQ(DocxTests::KeptStructures(second->GetBody()), DocxTests::KeptStructures(first->GetBody()));
    // Measured against the source package, not the first import: an element that both imports
    // dropped alike would slip through the two comparisons above.
    EXPECT_EQ(WrittenStructureElements(written), WrittenStructureElements(DocxTests::CWrittenPackage(source)));
}

// Elements nested a hundred deep around blocks, text, rows and cells are imported and written back
// whole.
TEST(DocxStructureRanges, DeepNestingReadsBackTheSame)
{
    // One seed for each place a control can stand: around blocks, in text, around rows and around
    // cells.
    std::string block = P("x"), text = "<w:r><w:t>y</w:t></w:r>", rows = "<w:tr>" + Tc("r") + "</w:tr>",
                cells = Tc("c");
    for (int i = 0; i < 100; ++i)
    {
        block = Sdt(block);
        text = Sdt(text);
        rows = Sdt(rows);
        cells = Sdt(cells);
    }
    for (const std::string& body :
         {block, "<w:p>" + text + "</w:p>", "<w:tbl>" + rows + "</w:tbl>", "<w:tbl><w:tr>" + cells + "</w:tr></w:tbl>"})
    {
        // A new folder for each body, because every export writes the same file name, out.docx.
        const CTempFolder folder;
        const auto first = Import(*Quillex::CreateDocxFilter(), WritePackage(folder, body, u"deep.docx"));
        DocxTests::ExportToFolder(first.Get(), folder);
        const auto second = Import(*Quillex::CreateDocxFilter(), folder.File(u"out.docx"));
        const std::string outline = DocxTests::Outline(first->GetBody());
        EXPECT_EQ(DocxTests::Outline(second->GetBody()), outline);
        std::size_t opened = 0;
        // Closing tags begin with "</", so this search meets opening tags only.
        for (std::size_t at = outline.find("<w:sdt@"); at != std::string::npos; at = outline.find("<w:sdt@", at + 1))
            ++opened;
        // Equal outlines alone would also pass if the first import had lost levels; the count
        // shows that all hundred are there.
        EXPECT_EQ(opened, 100u);
    }
}

// Imports in several threads at once still name their text boxes, WordArt strings and charts
// apart: each prefix's numbers are one unbroken run.
TEST(DocxAuxNames, CountersGiveDistinctNamesAcrossThreads)
{
    constexpr int threads = 8;
    constexpr int perThread = 500;
    // Sized before the threads start, and each worker appends only to its own entry, so the
    // vectors need no lock.
    std::vector<std::vector<std::string>> made(threads);
    std::vector<std::thread> workers;
    // The index is captured by value because the loop goes on changing t while the workers run.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&made, t] {
            for (int i = 0; i < perThread; ++i)
                for (const auto& make : {OXml::MakeTextBoxAuxName, OXml::MakeWordArtAuxName,
                                         OXml::MakeGraphicObjectAuxName})
                    made[t].push_back(make().ToUtf8());
        });
    // The names may be read only after every worker has finished.
    for (std::thread& worker : workers)
        worker.join();
    for (const std::string prefix : {"TextBox.ID.", "WordArt.ID.", "GraphicObject.ID."})
    {
        // The set drops duplicates, so a number handed out twice leaves it short of 8 * 500 =
        // 4000.
        std::set<long long> numbers;
        for (const auto& names : made)
            for (const std::string& name : names)
                if (name.rfind(prefix, 0) == 0)
                    numbers.insert(std::stoll(name.substr(prefix.size())));
        // Fatal on a mismatch, which also keeps the next line from dereferencing the ends of an
        // empty set.
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(threads * perThread)) << prefix;
        // Only the span is checked, not the first number, since the counters may already have
        // moved: 11 to 4010 passes, as 4010 - 11 + 1 = 4000.
        EXPECT_EQ(*numbers.rbegin() - *numbers.begin() + 1, threads * perThread) << prefix;
    }
}
} // namespace
