// Packages made by LibreOffice, pandoc and by hand (tests/fixtures/docx, see its README) against
// those programs' text of them and against structure counted in their XML by xmllint.
#include "docx/docxfilters.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmlsectionproperties.h"
#include "general/metadatainfo.h"
#include "general/storagefunctions.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "word/wordstorages.h"

#include "exportertestsupport.h"
#include "importtestsupport.h"
#include "structureoutline.h"

#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/list.h>
#include <text/table.h>
#include <xmltools/xmldocument.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using DocxTests::Import;
using DocxTests::PlainText;
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// Imports ready-made DOCX fixtures and compares the result with outside evidence: the text
// LibreOffice and pandoc give for the same files, and element counts taken from their XML. Since
// the programs lay out text differently, both sides are first reduced to plain lines or words.
// DocumentCounts walks the imported blocks and fills the same keys that ExpectedCounts reads from
// disk, so that whole maps can be compared. Later tests export a document, import it again and
// compare it with the first import, and the last ones check the document properties, above all the
// dates.
const char* const officeFixtures[] = {"structure", "sections", "vmerge", "gridbefore", "deletedmarks", "insdel", "sdt"};
// These are the names above plus "notes", whose text is compared with pandoc's output instead of
// LibreOffice's. A new name here needs a .docx, a -flat.xml and a .counts file, since the loops
// over this list open all three.
const char* const allFixtures[] = {"structure", "sections", "notes", "vmerge", "gridbefore", "deletedmarks",
                                   "insdel", "sdt"};

CUnicodeString FixturePath(const std::string& name, const char* suffix)
{
    return FrameworkTests::Fixture(("docx/" + name + suffix).c_str());
}

Korv::CPtr<Text::ITextDocument> ImportFixture(const std::string& name, bool flat = false)
{
    if (flat)
        return Import(*Quillex::CreateDocxXmlFilter(), FixturePath(name, "-flat.xml"));
    return Import(*Quillex::CreateDocxFilter(), FixturePath(name, ".docx"));
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A last line without a line break is still returned, and a final break adds no empty line.
    // Join ends each line with a break, so texts that differ only there become equal.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string MainPart(const std::string& name)
{
    // The XML is read from the package itself and not through the import, so expectations built on
    // it do not depend on the code under test.
    return DocxTests::CWrittenPackage(FixturePath(name, ".docx")).Part(u"word/document.xml");
}

// The texts of the elements of that name in the main part that have the child given (any when
// empty), in document order.
std::vector<std::string> ElementTexts(const std::string& name, const char16_t* element, const char16_t* child = u"")
{
    CXMLMemoryDocument part(OXml::WordprocessingMLNamespaces);
    const CXMLElement root = part.LoadXml(CUnicodeString::FromUtf8(MainPart(name)));
    Korv::CArray<CXMLElement> found;
    root.FindDescendants(element, found);
    std::vector<std::string> texts;
    // The child may be a path, such as w:pPr/w:rPr/w:del, and is only tested for presence. The
    // text collected is that of the whole element.
    for (int i = 0; i < found.GetSize(); ++i)
        if (!*child || !found[i].FindChild(child).IsEmpty())
            texts.push_back(found[i].GetText().ToUtf8());
    return texts;
}

// A list paragraph's label as either program writes it: a number, letter or roman numeral with
// "." or ")", or a bullet.
bool IsListLabel(const std::string& word)
{
    // Bullets are compared as whole words because each of the round ones takes several bytes in
    // UTF-8, and those bytes would not pass the letter and digit test below.
    if (word == "\u2022" || word == "\u25E6" || word == "-")
        return true;
    // The limits include the closing sign, so one to four characters may stand before it: "1." and
    // "viii)" are labels, while "xviii." with six characters is not.
    if (word.size() < 2 || word.size() > 5 || (word.back() != '.' && word.back() != ')'))
        return false;
    // The cast matters because std::isalnum is undefined for negative values, which bytes of
    // non-ASCII text have where char is signed.
    return std::all_of(word.begin(), word.end() - 1, [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Each line without its indent and list label, empty lines left out: the two programs indent and
// label lists their own way, and write empty and merged cells differently.
std::vector<std::string> ContentLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::string line : Lines(text))
    {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        line.erase(0, start);
        // A label goes only when a space follows it, so a line that is nothing but "1." stays.
        // Just one label is taken off: "  a) Item" becomes "Item".
        if (const size_t space = line.find(' '); space != std::string::npos && IsListLabel(line.substr(0, space)))
            line.erase(0, space + 1);
        lines.push_back(line);
    }
    return lines;
}

// LibreOffice's text less what it shows that the import drops by design: tracked deletions and
// text moved away are shown by LibreOffice; a paragraph whose mark was deleted is joined to the next.
std::string NormalizedOfficeText(const std::string& name)
{
    std::string text = DocxTests::ReferenceText(("docx/" + name + ".txt").c_str());
    // Each dropped text is cut once, at its first occurrence, so a fixture's deleted text should
    // not also stand earlier as kept text. A w:del that only marks a paragraph end has no text; it
    // is found at 0 and erases nothing.
    for (const char16_t* dropped : {u"w:del", u"w:moveFrom"})
        for (const std::string& deleted : ElementTexts(name, dropped))
            if (const size_t at = text.find(deleted); at != std::string::npos)
                text.erase(at, deleted.size());
    const std::vector<std::string> joined = ElementTexts(name, u"w:p", u"w:pPr/w:rPr/w:del");
    std::vector<std::string> lines;
    bool join = false;
    for (const std::string& line : ContentLines(text))
    {
        // The flag can be set only after a line has been stored, so lines.back() exists whenever a
        // join is due.
        if (join)
            lines.back() += line;
        else
            lines.push_back(line);
        // If the paragraph "ab" has a deleted mark and "cd" follows, "ab" is found in the list,
        // the flag is set, and the next round appends to give "abcd".
        join = std::find(joined.begin(), joined.end(), lines.back()) != joined.end();
    }
    return Join(lines);
}

TEST(DocxFixtureText, EqualsLibreOfficeText)
{
    // Both sides pass through ContentLines, which is needed because it also removes list labels
    // and blank lines. Applied to one side only, it would produce differences by itself.
    for (const char* name : officeFixtures)
        EXPECT_EQ(Join(ContentLines(PlainText(*ImportFixture(name)))), NormalizedOfficeText(name)) << name;
}

// pandoc's words in order without its table rules and note marks, then the notes' words.
void PandocWords(const std::string& plain, std::vector<std::string>& body, std::vector<std::string>& notes)
{
    for (const std::string& line : ContentLines(plain))
    {
        std::istringstream words(line);
        // The target is chosen anew for each line, so a note's words reach the notes list only
        // while they stand on the line that begins with its mark.
        std::vector<std::string>* target = &body;
        bool first = true;
        for (std::string word; words >> word; first = false)
        {
            // The digit after the bracket tells a mark such as "[1]" from bracketed words. At the
            // start of a line "[1] See here" puts "See" and "here" into the notes.
            const bool mark = word.size() > 2 && word.front() == '[' && std::isdigit(static_cast<unsigned char>(word[1]));
            if (first && mark && word.back() == ']')
            {
                target = &notes;
                // The loop's own step still runs after continue, so first becomes false and a
                // second mark on the line does not count as a leading one.
                continue;
            }
            // A word made only of hyphens, such as "-----", is part of a table rule. A single
            // hyphen standing alone is dropped by the same test.
            if (word.find_first_not_of('-') == std::string::npos)
                continue;
            // In "text[1]." the bracket is at 4 and its partner at 6, so three characters go and
            // "text." is left. Without a closing bracket the unsigned count wraps to a huge number
            // and the rest of the word is erased. A word that starts with the bracket is left
            // alone.
            if (const size_t at = word.find('['); at != std::string::npos && at > 0)
                word.erase(at, word.find(']', at) - at + 1);
            target->push_back(word);
        }
    }
}

std::vector<std::string> Words(const std::string& text)
{
    // Splitting at white space of any kind makes the comparison independent of where lines are
    // broken.
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string BodyText(Text::IBlock* block)
{
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    // A block may have no range, and it then counts as having no text.
    if (!range)
        return {};
    CUnicodeString text = block->GetDocument()->GetText(range->GetStart(), range->GetEnd(), 1);
    // U+FFFC stands in the text where an object is embedded. It has no counterpart in pandoc's
    // words and would otherwise stick to the word next to it.
    text.Replace(u"\uFFFC", u"");
    return text.ToUtf8();
}

int StoredInt(Text::IAttributedObject* object, const char16_t* name)
{
    // Absence is an ordinary answer here and not a test failure: -1 is no story or header type, so
    // callers can compare or range-check the result directly.
    int value = -1;
    return Quillex::TryGetStoredValue(object, name, value) ? value : -1;
}

TEST(DocxFixtureText, EqualsPandocPlainText)
{
    const Korv::CString plain = FrameworkTests::ReadFile(FixturePath("notes", ".plain.txt"));
    std::vector<std::string> body, notes;
    PandocWords(plain.Std(), body, notes);
    const auto document = ImportFixture("notes");
    // The imported text goes through the same label removal as pandoc's did in PandocWords, so
    // list numbering does not take part in the comparison.
    EXPECT_EQ(Words(Join(ContentLines(PlainText(*document)))), body);
    std::string ours;
    // Only footnotes are gathered, in the order of the auxiliary bodies, which has to match the
    // order of pandoc's notes. The space added after each keeps the last word of one note apart
    // from the first of the next.
    for (int i = 0; i < document->GetBody()->GetAuxBodyCount(); ++i)
        if (StoredInt(document->GetBody()->GetAuxBody(i), u"ZVK.Qlx.Docx.StoryType") == OXml::wmlStoryFootnote)
            ours += BodyText(document->GetBody()->GetAuxBody(i)) + " ";
    EXPECT_EQ(Words(ours), notes);
}

// The counts xmllint made of the main part (counts.sh), by key.
std::map<std::string, long> ExpectedCounts(const std::string& name)
{
    std::map<std::string, long> counts;
    std::istringstream in(FrameworkTests::ReadFile(FixturePath(name, ".counts")).Std());
    std::string key;
    // XPath numbers are floating point, so the value is read as a double and then cut to a whole
    // number. Reading ends at the first pair that does not parse, and the keys after it would be
    // missing from the map.
    for (double value; in >> key >> value;)
        counts[key] = static_cast<long>(value);
    return counts;
}

void Walk(Text::IBlock* block, const std::function<void(Text::IBlock*)>& visit)
{
    // A block is visited before its children. Headers, footers and notes are not reached this way,
    // as they are auxiliary bodies and not children.
    visit(block);
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        Walk(child, visit);
}

int ListDepth(Text::IBlock* block)
{
    // Starting at -1 makes the outermost list level 0, as in the XML: a paragraph inside two
    // nested lists passes two IList parents and gets 1.
    int depth = -1;
    for (; block; block = block->GetParent())
        if (dynamic_cast<Text::IList*>(block))
            ++depth;
    return depth;
}

void CollectFields(Korv::IObject* object, std::set<Korv::IObject*>& fields)
{
    auto* field = dynamic_cast<Quillex::CFieldStorage*>(object);
    // An object already in the set ends the descent, so a field met at many text positions counts
    // once and fields that refer to each other cannot recurse forever.
    if (!field || !fields.insert(object).second)
        return;
    for (int i = 0; i < field->GetObjects().GetSize(); ++i)
        CollectFields(field->GetObjects()[i].Get(), fields);
}

// The same keys, counted in the imported main story.
std::map<std::string, long> DocumentCounts(Text::ITextDocument& document)
{
    // Keys are set to zero first because the maps are compared whole: a key found on one side only
    // makes them unequal, even if its count is 0.
    std::map<std::string, long> counts;
    for (const char* key : {"tables", "nested-tables", "rows", "grid-columns", "cells", "spanned-columns",
                            "spanned-rows", "list-paragraphs", "list-level-0", "list-level-1", "list-level-2",
                            "footnotes", "endnotes", "comments", "bookmarks", "fields", "sections"})
        counts[key] = 0;
    for (const char* kind : {"header", "footer"})
        for (const char* type : {"default", "first", "even"})
            counts[std::string(kind) + "-" + type] = 0;
    std::set<Korv::IObject*> bookmarks, fields;
    // The position is the stored story type: 1 comment, 2 endnote, 3 footnote. Slot 0 is never
    // used, because the lookup below admits only 1 to 3.
    const char* const noteKeys[] = {nullptr, "comments", "endnotes", "footnotes"};
    // The order here is that of the stored type numbers, with "even" before "first", unlike the
    // order in which the keys are set up above.
    const char* const hdrFtrTypes[] = {"default", "even", "first"};
    Text::IBody* body = document.GetBody();
    Walk(body, [&](Text::IBlock* block) {
        if (auto* table = dynamic_cast<Text::ITable*>(block))
        {
            ++counts["tables"];
            for (Text::IBlock* up = block->GetParent(); up; up = up->GetParent())
                if (dynamic_cast<Text::ITable*>(up))
                {
                    ++counts["nested-tables"];
                    // Without the break, a table three levels deep would count once for each outer
                    // table, although it is one nested table.
                    break;
                }
            counts["rows"] += table->GetSize().cy;
            counts["grid-columns"] += table->GetSize().cx;
        }
        if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
        {
            ++counts["cells"];
            // Only the extra slots are added: a cell over three columns and one row gives 2 here
            // and 0 for the rows, and an unmerged cell adds nothing to either.
            counts["spanned-columns"] += cell->GetSpan().cx - 1;
            counts["spanned-rows"] += cell->GetSpan().cy - 1;
        }
        // The paragraph has to be a direct child of the list item. One in a table cell inside the
        // item is not a list paragraph.
        if (dynamic_cast<Text::IParagraph*>(block) && dynamic_cast<Text::IListItem*>(block->GetParent()))
        {
            ++counts["list-paragraphs"];
            ++counts["list-level-" + std::to_string(ListDepth(block))];
        }
        // A child of the body counts as a section only if it carries a kept w:sectPr, which
        // matches a count of those elements in the XML. Blocks without one add neither a section
        // nor headers.
        if (block->GetParent() == body && block->GetAttribute(OXml::MakeXmlDataAttributeName(u"w:sectPr")))
        {
            ++counts["sections"];
            for (int i = 0; i < block->GetAuxBodyCount(); ++i)
            {
                Text::IAuxBody* aux = block->GetAuxBody(i);
                const int story = StoredInt(aux, u"ZVK.Qlx.Docx.StoryType");
                const int type = StoredInt(aux, u"ZVK.Qlx.Docx.HdrFtrType");
                // The type is used as an index into three names, so it must be 0 to 2; StoredInt
                // gives -1 when the attribute is missing.
                if ((story == OXml::wmlStoryHeader || story == OXml::wmlStoryFooter) && type >= 0 && type <= 2)
                    ++counts[std::string(story == OXml::wmlStoryHeader ? "header-" : "footer-") + hdrFtrTypes[type]];
            }
        }
        auto* paragraph = dynamic_cast<Text::IParagraph*>(block);
        // The last position, the paragraph's end mark, is left out, so a paragraph of length 1 has
        // nothing to look at. For other blocks the pointer is null and the loop does not start.
        for (int i = 0; paragraph && i + 1 < paragraph->GetLength(); ++i)
        {
            const auto at = document.CreatePosition(paragraph, i);
            const Korv::CPtr<Text::IAttributePattern> pattern = document.GetAttributePatternAt(at.Get());
            std::vector<Korv::CPtr<Text::IBookmark>> marks;
            pattern->GetBookmarks(marks);
            // A bookmark is returned at every position it covers, and the set of pointers reduces
            // these to one entry.
            for (const auto& mark : marks)
                bookmarks.insert(mark.Get());
            std::vector<Korv::CPtr<Korv::IObject>> values;
            pattern->GetObjectAttributeValues(values, Quillex::rangedAttributeName);
            for (const auto& value : values)
                CollectFields(value.Get(), fields);
            // The vector is used for a second query, so the field values have to go first, or they
            // would be looked at again as notes.
            values.clear();
            // Unlike bookmarks and fields, notes are counted at each position where the story type
            // is found. This is right as long as a reference takes up a single character.
            pattern->GetObjectAttributeValues(values, u"ZVK.Qlx.Docx.StoryType");
            for (const auto& value : values)
                if (auto* story = dynamic_cast<Quillex::CObjectStorage<int>*>(value.Get());
                    story && story->value >= 1 && story->value <= 3)
                    ++counts[noteKeys[story->value]];
        }
    });
    counts["bookmarks"] = static_cast<long>(bookmarks.size());
    counts["fields"] = static_cast<long>(fields.size());
    return counts;
}

TEST(DocxFixtureStructure, MatchesTheXmllintCounts)
{
    for (const char* name : allFixtures)
    {
        std::map<std::string, long> expected = ExpectedCounts(name);
        // The engine's grid has no holes: the columns rows skip with w:gridBefore are filled by the
        // cells above them stretched down, two slots below "a" and one below "e".
        if (std::string(name) == "gridbefore")
            expected["spanned-rows"] += 3;
        EXPECT_EQ(DocumentCounts(*ImportFixture(name)), expected) << name;
    }
}

TEST(DocxFixtureStructure, FlatFormGivesTheSameDocument)
{
    for (const char* name : allFixtures)
    {
        // The zipped form is the yardstick here; the other tests hold it against the outside text
        // and counts. Equal outlines, counts and text then carry those results over to the flat
        // form.
        const auto zip = ImportFixture(name);
        const auto flat = ImportFixture(name, true);
        EXPECT_EQ(DocxTests::Outline(flat->GetBody()), DocxTests::Outline(zip->GetBody())) << name;
        EXPECT_EQ(DocumentCounts(*flat), DocumentCounts(*zip)) << name;
        EXPECT_EQ(PlainText(*flat), PlainText(*zip)) << name;
    }
}
} // namespace

namespace
{
// Each section: its kept w:sectPr without the relationship ids (new parts may get new ones), then
// each header and footer as story, type and text.
std::string Sections(Text::ITextDocument& document)
{
    std::string out;
    for (Text::IBlock* block = document.GetBody()->GetFirstChild(); block; block = block->GetNext())
    {
        CUnicodeString kept = OXml::GetStringAttribute(block, OXml::MakeXmlDataAttributeName(u"w:sectPr"));
        // Children without kept section properties are left out, in line with how DocumentCounts
        // finds sections.
        if (kept.IsEmpty())
            continue;
        // The ids are removed from a separately parsed copy, so the string kept on the block stays
        // unchanged for the comparisons that follow.
        CXMLMemoryDocument copy(OXml::WordprocessingMLNamespaces);
        CXMLElement sectPr = copy.LoadXml(kept);
        for (const char16_t* name : {u"w:headerReference", u"w:footerReference"})
        {
            Korv::CArray<CXMLElement> references;
            sectPr.FindChildren(name, references);
            for (int i = 0; i < references.GetSize(); ++i)
                references[i].RemoveAttribute(u"r:id");
        }
        out += DocxTests::Canonical(sectPr) + "\n";
        for (int i = 0; i < block->GetAuxBodyCount(); ++i)
        {
            Text::IAuxBody* aux = block->GetAuxBody(i);
            // A missing story or type shows as -1 in the output, so a value lost on the way
            // through the export makes the strings differ.
            out += "  " + std::to_string(StoredInt(aux, u"ZVK.Qlx.Docx.StoryType")) + "/" +
                   std::to_string(StoredInt(aux, u"ZVK.Qlx.Docx.HdrFtrType")) + " " + DocxTests::Outline(aux) + "\n";
        }
    }
    return out;
}

TEST(DocxFixtureRoundTrip, SectionsKeepTheirPropertiesHeadersAndFooters)
{
    // Kind 0 is read back from out.docx with the package filter and kind 1 from out.xml with the
    // flat one, so the filter has to follow the kind.
    for (const int kind : {0, 1})
    {
        const CTempFolder folder;
        const auto first = ImportFixture("sections");
        // The first document is compared only after its export, so the expected side is its state
        // at that time.
        DocxTests::ExportToFolder(first.Get(), folder, kind);
        const auto second = kind == 0 ? Import(*Quillex::CreateDocxFilter(), folder.File(u"out.docx"))
                                      : Import(*Quillex::CreateDocxXmlFilter(), folder.File(u"out.xml"));
        EXPECT_EQ(Sections(*second), Sections(*first)) << kind;
        EXPECT_EQ(DocxTests::Outline(second->GetBody()), DocxTests::Outline(first->GetBody())) << kind;
    }
}

// Written back and read again, each fixture keeps its text, blocks, counted structure and the
// structure elements with what they keep.
TEST(DocxFixtureRoundTrip, EveryFixtureReadsBackWithTheSameStructure)
{
    for (const char* name : allFixtures)
    {
        const CTempFolder folder;
        const auto first = ImportFixture(name);
        DocxTests::ExportToFolder(first.Get(), folder);
        const auto second = Import(*Quillex::CreateDocxFilter(), folder.File(u"out.docx"));
        EXPECT_EQ(DocxTests::Outline(second->GetBody()), DocxTests::Outline(first->GetBody())) << name;
        EXPECT_EQ(DocumentCounts(*second), DocumentCounts(*first)) << name;
        EXPECT_EQ(DocxTests::KeptStructures(second->GetBody()), DocxTests::KeptStructures(first->GetBody())) << name;
    }
}

std::map<std::string, std::string> Properties(Text::ITextDocument& document)
{
    auto* info = dynamic_cast<Quillex::CMetadataInfo*>(document.GetAttribute(u"ZVK.Qlx.MetadataInfo"));
    std::map<std::string, std::string> values;
    // Without metadata the map is empty, and a later at() then throws and fails the test instead
    // of comparing a default value.
    if (!info)
        return values;
    Korv::CArray<CUnicodeString> keys;
    info->GetKeys(keys);
    for (int i = 0; i < keys.GetSize(); ++i)
    {
        CUnicodeString value;
        info->GetValue(keys[i], value);
        values[keys[i].ToUtf8()] = value.ToUtf8();
    }
    return values;
}

// FILETIME values from /usr/bin/python3:
//   (datetime(Y, M, D, h, m, s, tzinfo=timezone.utc) - datetime(1601, 1, 1, tzinfo=timezone.utc))
//   // timedelta(microseconds=1) * 10
TEST(DocxFixtureProperties, TitleCreatorSubjectAndDatesOfLibreOfficeFiles)
{
    const auto structure = Properties(*ImportFixture("structure"));
    EXPECT_EQ(structure.at("title"), "Structure sample");
    EXPECT_EQ(structure.at("subject"), "Lists, tables, notes and ranges");
    EXPECT_EQ(structure.at("keywords"), "fixture");
    EXPECT_EQ(structure.at("creator"), "Grace Builder");
    EXPECT_EQ(structure.at("lastauthor"), "Linus Editor");
    EXPECT_EQ(structure.at("created"), "133433865000000000");   // 2023-11-02 08:15:00
    EXPECT_EQ(structure.at("lastsaved"), "133502463100000000"); // 2024-01-20 17:45:10
    // This one is read from the flat form, so the properties are checked on both ways into the
    // import.
    const auto sections = Properties(*ImportFixture("sections", true));
    EXPECT_EQ(sections.at("title"), "Two sections");
    EXPECT_EQ(sections.at("created"), "133642655990000000"); // 2024-06-30 23:59:59
}
// A package with both property parts whose core part dates its creation as given.
CUnicodeString WriteDatedPackage(const CTempFolder& folder, const std::string& created)
{
    // Only the part shared by the package and the officeDocument names is held here; each use adds
    // the rest. The core properties relationship belongs to the package family, the other two to
    // officeDocument.
    const std::string relNs = "http://schemas.openxmlformats.org/";
    const CUnicodeString path = folder.File(u"dated.docx");
    Zlib::CZipArchive zip;
    zip.Create(path);
    zip.AddData(u"[Content_Types].xml",
                Korv::CString("<Types xmlns='" + relNs + "package/2006/content-types'>"
                              "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package."
                              "relationships+xml'/><Default Extension='xml' ContentType='application/xml'/>"
                              "<Override PartName='/word/document.xml' ContentType='application/vnd."
                              "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"));
    zip.AddData(u"_rels/.rels",
                Korv::CString("<Relationships xmlns='" + relNs + "package/2006/relationships'>"
                              "<Relationship Id='rId1' Type='" + relNs + "officeDocument/2006/relationships/"
                              "officeDocument' Target='word/document.xml'/>"
                              "<Relationship Id='rId2' Type='" + relNs + "package/2006/relationships/metadata/"
                              "core-properties' Target='docProps/core.xml'/>"
                              "<Relationship Id='rId3' Type='" + relNs + "officeDocument/2006/relationships/"
                              "extended-properties' Target='docProps/app.xml'/></Relationships>"));
    zip.AddData(u"word/document.xml", Korv::CString(DocxTests::WordPart("document", "<w:body><w:p/></w:body>")));
    // The date is pasted in unescaped, so a case must not contain markup characters. The title
    // stands before it in the same part and shows later whether the part was read.
    zip.AddData(u"docProps/core.xml",
                Korv::CString("<cp:coreProperties xmlns:cp='" + relNs + "package/2006/metadata/core-properties' "
                              "xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:dcterms='http://purl.org/dc/terms/'>"
                              "<dc:title>Dated</dc:title><dcterms:created>" + created +
                              "</dcterms:created></cp:coreProperties>"));
    // The extended properties are present but empty, so the values the test sees come from the
    // core part.
    zip.AddData(u"docProps/app.xml",
                Korv::CString("<Properties xmlns='" + relNs + "officeDocument/2006/extended-properties'/>"));
    zip.Close();
    return path;
}

// The date forms a property part may hold, through the whole import: a date that does not parse
// is left out and the import goes on.
TEST(DocxFixtureProperties, DateFormsThroughTheImport)
{
    struct CDateCase
    {
        const char* text;
        const char* created; // null: no "created" value
    };
    // A FILETIME counts 100 ns steps, so the half second adds 5,000,000. The offset +01:30 takes
    // off 5,400 seconds, or 54,000,000,000 steps, to reach UTC. Missing parts count from their
    // start: no seconds is :00, a bare date is midnight and "2010" is the first of January. A time
    // without a zone and a day the month does not have give no value.
    const CDateCase cases[] = {
        {"2010-03-04T05:06:07Z", "129121527670000000"},
        {"2010-03-04T05:06:07.5Z", "129121527675000000"},
        {"2010-03-04T05:06:07+01:30", "129121473670000000"},
        {"2010-03-04T05:06Z", "129121527600000000"},
        {"2010-03-04", "129121344000000000"},
        {"2010", "129067776000000000"},
        {"2010-03-04T05:06:07", nullptr},
        {"2010-02-30", nullptr},
        {"yesterday", nullptr},
    };
    for (const CDateCase& c : cases)
    {
        const CTempFolder folder;
        const auto values = Properties(*Import(*Quillex::CreateDocxFilter(), WriteDatedPackage(folder, c.text)));
        // The title has to be there even when the date is bad, which shows that only the date was
        // dropped and not the rest of the part.
        EXPECT_EQ(values.count("title"), 1u) << c.text;
        // The word "none" stands for a missing value on both sides, so one comparison covers a
        // wrong date, a lost one and one that should not be there.
        EXPECT_EQ(values.count("created") ? values.at("created") : "none", c.created ? c.created : "none") << c.text;
    }
}
} // namespace
