// Real DOCX files (tests/fixtures/docx) imported and written back unchanged, in both package
// forms: what the writer does not own keeps its bytes, every part is well-formed, and the output
// imports as the same text, formats and block tree.
#include "documentdump.h"
#include "exportertestsupport.h"

#include "docx/docxfilters.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"
#include "plaintext/plaintextfilter.h"

#include <testsupport/command.h>

#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// Every DOCX fixture, so that files other tests add are written back too.
std::vector<std::string> Fixtures()
{
    std::vector<std::string> names;
    const Korv::CArray<CUnicodeString> files =
        Korv::FileSystem::GetFilesInDirEx(FrameworkTests::Fixture("docx"), u"*.docx", Korv::FileSystem::filesFlag);
    for (int i = 0; i < files.GetSize(); ++i)
        names.push_back("docx/" + Korv::FileSystem::GetNameExt(files[i]).ToUtf8());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string mainRelationships = "word/_rels/document.xml.rels";

// The parts the writer rewrites; every other entry keeps its bytes, the main part's relationships
// included (an unchanged export adds none).
bool Rewritten(const std::string& entry)
{
    if (entry == "word/document.xml" || entry == "[Content_Types].xml")
        return true;
    for (const char* story : {"word/header", "word/footer", "word/footnotes", "word/endnotes", "word/comments"})
        if (entry.starts_with(story) && entry.ends_with(".xml"))
            return true;
    return false;
}

// The parts the import leaves out, with the package relationships that named them: properties
// parts that carry a DTD, which is never read.
std::set<std::string> LeftOut(const CUnicodeString& source)
{
    std::set<std::string> parts;
    for (const auto& [entry, bytes] : DocxTests::ZipEntries(source, false))
        if (entry.starts_with("docProps/") && bytes.find("<!DOCTYPE") != std::string::npos)
            parts.insert(entry);
    if (!parts.empty())
        parts.insert("_rels/.rels");
    return parts;
}

// Each relationship record in canonical form.
std::set<std::string> RelationshipRecords(const std::string& part)
{
    std::set<std::string> records;
    for (size_t start = part.find("<Relationship "); start != std::string::npos;
         start = part.find("<Relationship ", start + 1))
    {
        const size_t end = part.find("/>", start);
        if (end == std::string::npos)
            break;
        records.insert(DocxTests::Canonical(part.substr(start, end + 2 - start)));
    }
    return records;
}

// Every file entry of a zip as stored (still compressed), read with libzip itself.
std::map<std::string, std::string> RawEntries(const CUnicodeString& path) { return DocxTests::ZipEntries(path, true); }

Korv::CPtr<Text::ITextDocument> Import(Quillex::ITextFormatFilter& filter, const CUnicodeString& path)
{
    auto document = FrameworkTests::NewDocument();
    filter.Import(document.Get(), path, nullptr, nullptr);
    return document;
}

// The document's text as the plain text filter writes it.
std::string TextOf(Text::ITextDocument& document, const CTempFolder& folder)
{
    const CUnicodeString path = folder.File(u"text.txt");
    Quillex::CreatePlainTextFilter()->Export(&document, path, nullptr, nullptr);
    return FrameworkTests::ReadFile(path).Std();
}

// The paragraph and table cell texts as python3-docx reads them; empty when it fails.
std::string Python3DocxTexts(const CUnicodeString& path)
{
    int status = -1;
    const std::string texts = DocxTests::RunPython3Docx("for p in d.paragraphs: print('p|' + p.text)\n"
                                                        "for t in d.tables:\n"
                                                        "    for r in t.rows:\n"
                                                        "        for c in r.cells: print('c|' + c.text)",
                                                        path, status);
    EXPECT_EQ(status, 0) << texts;
    return status == 0 ? texts : std::string();
}

bool HasPython3Docx()
{
    return TestSupport::CanRun("/usr/bin/python3 -c 'import docx'");
}

// Tracked changes are accepted on import: insertions and moves kept where they arrive, deletions
// and text moved away dropped, a paragraph whose mark is deleted joined to the next. Where another
// reader of the source sees those changes otherwise, its text of the output differs from its text
// of the source by exactly these pieces.
struct CAcceptedChange
{
    const char* fixture;
    const char* reader; // "python3-docx" or "LibreOffice"
    const char* source;
    const char* output;
};
const CAcceptedChange acceptedChanges[] = {
    // python3-docx reads a deleted paragraph mark as a paragraph end, and skips the runs inside
    // w:ins and w:moveTo; LibreOffice shows deletions and text moved away as well.
    {"docx/deletedmarks.docx", "python3-docx", "p|First half, \np|second half.\n", "p|First half, second half.\n"},
    {"docx/deletedmarks.docx", "LibreOffice", "First half, \nsecond half.\n", "First half, second half.\n"},
    {"docx/insdel.docx", "python3-docx", "p|Kept text.\np|\np|\n", "p|Kept inserted text.\np|\np|Moved here.\n"},
    {"docx/insdel.docx", "LibreOffice", "Kept inserted deleted text.\nMoved away.\n", "Kept inserted text.\n\n"},
    {"docx/structure.docx", "python3-docx", "p|Inserted: . Deleted: gone.", "p|Inserted: new words. Deleted: gone."},
    {"docx/structure.docx", "LibreOffice", "Deleted: old wordsgone.", "Deleted: gone."},
};

// The reader's text of the source with the accepted changes of the fixture made; each piece must
// be there once.
std::string AsAccepted(const std::string& fixture, const std::string& reader, std::string text)
{
    for (const CAcceptedChange& change : acceptedChanges)
    {
        if (fixture != change.fixture || reader != change.reader)
            continue;
        const size_t at = text.find(change.source);
        EXPECT_TRUE(at != std::string::npos && text.find(change.source, at + 1) == std::string::npos)
            << reader << " text of the source no longer holds \"" << change.source << "\" once:\n" << text;
        if (at != std::string::npos)
            text.replace(at, std::string(change.source).size(), change.output);
    }
    return text;
}

// One case per fixture, so that they run in parallel; an empty fixture folder fails as a suite
// without cases.
class DocxFixtureRoundTrip : public testing::TestWithParam<std::string>
{
};

// A case is named after its file: "docx/sample.docx" gives "sample".
INSTANTIATE_TEST_SUITE_P(Fixtures, DocxFixtureRoundTrip, testing::ValuesIn(Fixtures()),
                         [](const testing::TestParamInfo<std::string>& info)
                         { return Korv::FileSystem::GetName(CUnicodeString::FromUtf8(info.param)).ToUtf8(); });

TEST_P(DocxFixtureRoundTrip, ZipFormKeepsEntriesAndText)
{
    const bool python = HasPython3Docx();
    const std::string& fixture = GetParam();
    const CTempFolder folder;
    const CUnicodeString source = FrameworkTests::Fixture(fixture.c_str());
    const auto filter = Quillex::CreateDocxFilter();
    const auto document = Import(*filter, source);
    const CUnicodeString target = folder.File(u"out.docx");
    filter->Export(document.Get(), target, nullptr, nullptr);

    const auto before = RawEntries(source);
    const auto after = RawEntries(target);
    const std::set<std::string> leftOut = LeftOut(source);
    for (const auto& [entry, bytes] : before)
    {
        if (Rewritten(entry) || leftOut.contains(entry))
            continue;
        const auto written = after.find(entry);
        ASSERT_NE(written, after.end()) << entry << " is missing";
        EXPECT_TRUE(written->second == bytes) << entry << " changed";
    }
    EXPECT_TRUE(after.contains("word/document.xml"));
    const CUnicodeString sourceRelationships = CUnicodeString::FromUtf8(mainRelationships);
    const std::set<std::string> kept =
        RelationshipRecords(DocxTests::CWrittenPackage(source).Part(sourceRelationships));
    const std::set<std::string> written =
        RelationshipRecords(DocxTests::CWrittenPackage(target).Part(sourceRelationships));
    // The least hand-made packages have no relationships of the main part.
    if (before.contains(mainRelationships))
    {
        EXPECT_FALSE(kept.empty());
    }
    EXPECT_TRUE(std::includes(written.begin(), written.end(), kept.begin(), kept.end()));

    EXPECT_EQ(TextOf(*Import(*filter, target), folder), TextOf(*document, folder));
    if (python)
    {
        EXPECT_EQ(Python3DocxTexts(target), AsAccepted(fixture, "python3-docx", Python3DocxTexts(source)));
    }
    if (!python)
        GTEST_LOG_(INFO) << "python3-docx is not installed: output not opened with it";
}

TEST_P(DocxFixtureRoundTrip, FlatFormKeepsPartsAndText)
{
    const std::string& fixture = GetParam();
    const CTempFolder folder;
    // The flat form of the fixture, made by the writer itself from the zip form.
    const CUnicodeString flat = folder.File(u"in.xml");
    const auto flatFilter = Quillex::CreateDocxXmlFilter();
    flatFilter->Export(Import(*Quillex::CreateDocxFilter(), FrameworkTests::Fixture(fixture.c_str())).Get(), flat,
                       nullptr, nullptr);
    const auto document = Import(*flatFilter, flat);
    const CUnicodeString target = folder.File(u"out.xml");
    flatFilter->Export(document.Get(), target, nullptr, nullptr);

    const DocxTests::CWrittenPackage before(flat, 1);
    const DocxTests::CWrittenPackage after(target, 1);
    const std::set<std::string> leftOut = LeftOut(FrameworkTests::Fixture(fixture.c_str()));
    for (const auto& [part, bytes] : RawEntries(FrameworkTests::Fixture(fixture.c_str())))
    {
        if (Rewritten(part) || leftOut.contains(part) || !(part.ends_with(".xml") || part.ends_with(".rels")))
            continue;
        const CUnicodeString name = CUnicodeString::FromUtf8(part);
        ASSERT_NE(after.Part(name), "(missing)") << part;
        EXPECT_EQ(DocxTests::Canonical(after.Part(name)), DocxTests::Canonical(before.Part(name))) << part;
    }
    EXPECT_EQ(TextOf(*Import(*flatFilter, target), folder), TextOf(*document, folder));
}
// Written in either form, every part is well-formed and the output imports as the first import
// did: the same text, block tree, aux bodies and formats run by run.
TEST_P(DocxFixtureRoundTrip, OutputImportsAsTheSourceDid)
{
    const bool xmllint = TestSupport::CanRun("xmllint --version");
    const std::string& fixture = GetParam();
    const CTempFolder folder;
    const auto zip = Quillex::CreateDocxFilter();
    const auto flat = Quillex::CreateDocxXmlFilter();
    const auto document = Import(*zip, FrameworkTests::Fixture(fixture.c_str()));
    const std::string first = DocxTests::DumpDocument(*document);
    for (const int kind : {0, 1})
    {
        SCOPED_TRACE(kind == 0 ? "zip" : "flat");
        Quillex::ITextFormatFilter& filter = kind == 0 ? *zip : *flat;
        const CUnicodeString target = folder.File(kind == 0 ? u"out.docx" : u"out.xml");
        filter.Export(document.Get(), target, nullptr, nullptr);
        const auto again = Import(filter, target);
        EXPECT_EQ(DocxTests::DumpDocument(*again), first);
        EXPECT_EQ(TextOf(*again, folder), TextOf(*document, folder));
        if (xmllint)
        {
            // The zip form's parts as stored; the flat form is one XML file.
            const DocxTests::CWrittenPackage written(target, kind);
            const std::string command =
                kind == 0 ? "find '" + written.package.GetFolder().ToUtf8() +
                                "' -type f \\( -name '*.xml' -o -name '*.rels' \\) -print0 | xargs -0 xmllint --noout"
                          : "xmllint --noout '" + target.ToUtf8() + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }
    if (!xmllint)
        GTEST_LOG_(INFO) << "xmllint is not installed: parts not checked";
}
// The written run properties less a w:highlight the source had only through the character
// style: the writer puts a style's highlight on the run itself on purpose.
std::string WithoutStyleHighlight(std::string written, const std::string& kept)
{
    const size_t start = written.find("<w:highlight ");
    if (start == std::string::npos || kept.find("<w:highlight ") != std::string::npos ||
        written.find("<w:rStyle ") == std::string::npos)
        return written;
    const std::string end = "</w:highlight>";
    return written.erase(start, written.find(end, start) + end.size() - start);
}

// Drops every mc:Choice below the element: the reader takes each AlternateContent's Fallback.
bool DropChoices(const CXMLElement& element)
{
    bool dropped = false;
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty();)
    {
        const CXMLElement next = child.GetNextSiblingElement();
        if (child.GetLocalName() == u"Choice" && child.GetNamespaceUri() == OXml::MarkupCompatibilityNamespaceUri)
        {
            child.Remove();
            dropped = true;
        }
        else
            dropped = DropChoices(child) || dropped;
        child = next;
    }
    return dropped;
}

// Copies the attributes and the child elements of one element into another.
void CopyInto(const CXMLElement& from, CXMLElement to)
{
    const CXMLAttributes attributes = from.GetAttributes();
    for (int i = 0; i < attributes.GetCount(); ++i)
        to.SetAttribute(attributes.GetName(i), attributes.GetValue(i));
    for (CXMLElement child = from.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        CopyInto(child, to.AddChild(child.GetName()));
}

// The writer gives a note reference a run of its own and the custom mark after it another with the
// same properties; a source run holding both is split the same way, so that the reference counts
// as an object character on both sides.
bool SplitNoteReferences(const CXMLElement& root)
{
    bool split = false;
    for (const char16_t* name : {u"w:footnoteReference", u"w:endnoteReference"})
    {
        Korv::CArray<CXMLElement> references;
        root.FindDescendants(name, references);
        for (int i = 0; i < references.GetSize(); ++i)
        {
            CXMLElement after = references[i].GetNextSiblingElement();
            if (after.IsEmpty())
                continue;
            CXMLElement run = references[i].GetParent();
            CXMLElement mark = run.CreateAfter(u"w:r");
            if (const CXMLElement rPr = run.FindChild(u"w:rPr"); !rPr.IsEmpty())
                CopyInto(rPr, mark.AddChild(u"w:rPr"));
            while (!after.IsEmpty())
            {
                const CXMLElement next = after.GetNextSiblingElement();
                mark.AppendChild(after);
                after = next;
            }
            split = true;
        }
    }
    return split;
}

// The writer puts a field's begin, code and separator in one run; the source's runs of them are
// joined the same way, so that they count as one object character on both sides.
bool JoinFieldCodes(const CXMLElement& root)
{
    const auto codeOnly = [](const CXMLElement& run, bool& separates) {
        separates = false;
        for (CXMLElement child = run.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        {
            Korv::CUnicodeString type;
            if (child.GetName() == u"w:fldChar" && child.FindAttribute(u"w:fldCharType", type) && type == u"separate")
                separates = true;
            else if (child.GetName() != u"w:rPr" && child.GetName() != u"w:instrText")
                return false;
        }
        return true;
    };
    bool joined = false;
    Korv::CArray<CXMLElement> marks;
    root.FindDescendants(u"w:fldChar", marks);
    for (int i = 0; i < marks.GetSize(); ++i)
    {
        Korv::CUnicodeString type;
        if (!marks[i].FindAttribute(u"w:fldCharType", type) || type != u"begin")
            continue;
        CXMLElement run = marks[i].GetParent();
        bool separates = false;
        for (CXMLElement next = run.GetNextSiblingElement();
             !separates && !next.IsEmpty() && next.GetName() == u"w:r" && codeOnly(next, separates);
             next = run.GetNextSiblingElement())
        {
            for (CXMLElement child = next.GetFirstChildElement(); !child.IsEmpty();)
            {
                const CXMLElement after = child.GetNextSiblingElement();
                if (child.GetName() != u"w:rPr")
                    run.AppendChild(child);
                child = after;
            }
            next.Remove();
            joined = true;
        }
    }
    return joined;
}

// The source's paragraphs of the part as the import reads them: each AlternateContent's Fallback
// only, note references in runs of their own, field codes in one run, and tracked changes accepted (runs deleted or moved away dropped, a paragraph whose mark
// is deleted joined to the next). The part's unpacked copy is changed in place.
std::vector<DocxTests::CWrittenParagraph> SourceParagraphs(const DocxTests::CWrittenPackage& source,
                                                             const char16_t* part)
{
    std::vector<bool> markDeleted;
    {
        CXMLFileDocument document(Korv::FileSystem::CombinePath(source.package.GetFolder(), part),
                                  OXml::WordprocessingMLNamespaces, false);
        bool changed = DropChoices(document.GetRoot());
        changed = SplitNoteReferences(document.GetRoot()) || changed;
        changed = JoinFieldCodes(document.GetRoot()) || changed;
        for (const char16_t* change : {u"w:del", u"w:moveFrom"})
        {
            Korv::CArray<CXMLElement> dropped;
            document.GetRoot().FindDescendants(change, dropped);
            // In a w:rPr the element marks a deleted or moved paragraph mark, not runs.
            for (int i = 0; i < dropped.GetSize(); ++i)
                if (dropped[i].GetParent().GetName() != u"w:rPr")
                {
                    dropped[i].Remove();
                    changed = true;
                }
        }
        Korv::CArray<CXMLElement> paragraphs;
        document.GetRoot().FindDescendants(u"w:p", paragraphs);
        for (int i = 0; i < paragraphs.GetSize(); ++i)
            markDeleted.push_back(!paragraphs[i].FindChild(u"w:pPr/w:rPr/w:del").IsEmpty());
        if (changed)
            document.Save();
    }
    auto paragraphs = DocxTests::WrittenParagraphs(source, part, true);
    for (size_t i = paragraphs.size(); i-- > 1;)
        if (i - 1 < markDeleted.size() && markDeleted[i - 1])
        {
            paragraphs[i - 1].text += paragraphs[i].text;
            paragraphs[i - 1].properties.insert(paragraphs[i - 1].properties.end(), paragraphs[i].properties.begin(),
                                                paragraphs[i].properties.end());
            paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    return paragraphs;
}

// Every character of the parts the writer rewrites (main part, headers, footers, notes, comments)
// keeps the run properties it had in the source, less what the writer drops on purpose (w:lang,
// w:rFonts' w:hint); the source is read as the import reads it.
TEST_P(DocxFixtureRoundTrip, CharactersKeepTheirRunProperties)
{
    const std::string& fixture = GetParam();
    const CTempFolder folder;
    const CUnicodeString source = FrameworkTests::Fixture(fixture.c_str());
    const CUnicodeString target = folder.File(u"out.docx");
    const auto filter = Quillex::CreateDocxFilter();
    filter->Export(Import(*filter, source).Get(), target, nullptr, nullptr);
    const DocxTests::CWrittenPackage before(source);
    const DocxTests::CWrittenPackage after(target);
    for (const auto& [entry, bytes] : RawEntries(source))
    {
        if (!Rewritten(entry) || !entry.starts_with("word/"))
            continue;
        SCOPED_TRACE(entry);
        const CUnicodeString name = CUnicodeString::FromUtf8(entry);
        const char16_t* part = name.Str();
        const auto kept = SourceParagraphs(before, part);
        auto written = DocxTests::WrittenParagraphs(after, part);
        ASSERT_EQ(written.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
        {
            ASSERT_EQ(CUnicodeString(written[i].text).ToUtf8(), CUnicodeString(kept[i].text).ToUtf8());
            for (size_t at = 0; at < kept[i].text.size(); ++at)
                written[i].properties[at] = WithoutStyleHighlight(written[i].properties[at], kept[i].properties[at]);
            const auto differs = std::mismatch(kept[i].properties.begin(), kept[i].properties.end(),
                                               written[i].properties.begin());
            if (differs.first != kept[i].properties.end())
                ADD_FAILURE() << CUnicodeString(kept[i].text).ToUtf8() << " at "
                              << differs.first - kept[i].properties.begin() << ": " << *differs.second << " was "
                              << *differs.first;
        }
    }
}

// LibreOffice's plain text of each unchanged export equals its plain text of the source; one
// start of LibreOffice converts them all.
TEST(DocxRoundTrip, LibreOfficeReadsTheSameText)
{
    if (!TestSupport::CanRun("soffice --version"))
        GTEST_SKIP() << "LibreOffice is not installed";
    const CTempFolder folder;
    const std::vector<std::string> fixtures = Fixtures();
    ASSERT_FALSE(fixtures.empty());
    std::string files;
    for (size_t i = 0; i < fixtures.size(); ++i)
    {
        const CUnicodeString source = FrameworkTests::Fixture(fixtures[i].c_str());
        const CUnicodeString copy = folder.File(CUnicodeString::FromUtf8("source" + std::to_string(i) + ".docx"));
        Korv::FileSystem::Copy(source, copy);
        const CUnicodeString output = folder.File(CUnicodeString::FromUtf8("output" + std::to_string(i) + ".docx"));
        const auto filter = Quillex::CreateDocxFilter();
        filter->Export(Import(*filter, source).Get(), output, nullptr, nullptr);
        files += " '" + copy.ToUtf8() + "' '" + output.ToUtf8() + "'";
    }
    int status = -1;
    const std::string log = DocxTests::ConvertWithLibreOffice(folder, "txt:Text", files, status);
    ASSERT_EQ(status, 0) << log;
    for (size_t i = 0; i < fixtures.size(); ++i)
    {
        SCOPED_TRACE(fixtures[i]);
        const auto text = [&](const std::string& name) {
            const CUnicodeString path = folder.File(CUnicodeString::FromUtf8("office/" + name + std::to_string(i) + ".txt"));
            EXPECT_TRUE(Korv::FileSystem::AccessFile(path)) << name << " not converted: " << log;
            return Korv::FileSystem::AccessFile(path) ? FrameworkTests::ReadFile(path).Std() : std::string();
        };
        const std::string source = text("source");
        EXPECT_FALSE(source.empty());
        EXPECT_EQ(text("output"), AsAccepted(fixtures[i], "LibreOffice", source));
    }
}

// The aux body standing for the header or footer part under the relationship id.
Text::IAuxBody* HeaderOrFooter(Text::ITextDocument& document, const char16_t* relationshipId)
{
    for (int i = 0; i < document.GetAuxBodyCount(); ++i)
        if (OXml::GetStringAttribute(document.GetAuxBody(i), u"ZVK.Qlx.Docx.HeaderOrFooterRelationshipId") ==
            relationshipId)
            return document.GetAuxBody(i);
    return nullptr;
}

// Two sections, each with its own header and footer (twosections.docx, made by LibreOffice): the
// section properties stay where they were, every header and footer part is rewritten with its
// own aux body's text, and an edited header reads back in our importer and in python3-docx.
TEST(DocxRoundTrip, SectionsKeepTheirHeadersAndFooters)
{
    const CTempFolder folder;
    const auto filter = Quillex::CreateDocxFilter();
    const auto document = Import(*filter, FrameworkTests::Fixture("docx/twosections.docx"));
    const DocxTests::CWrittenPackage source(FrameworkTests::Fixture("docx/twosections.docx"));
    Text::IAuxBody* secondHeader = HeaderOrFooter(*document, u"rId4");
    ASSERT_NE(secondHeader, nullptr);
    Text::IParagraph* paragraph = dynamic_cast<Text::IParagraph*>(secondHeader->GetFirstChild());
    ASSERT_NE(paragraph, nullptr);
    document->ReplaceText(u"Edited header", document->CreatePosition(paragraph, 0).Get(),
                          document->CreatePosition(paragraph, paragraph->GetLength() - 1).Get(), nullptr, 0);
    const CUnicodeString target = folder.File(u"out.docx");
    filter->Export(document.Get(), target, nullptr, nullptr);
    const DocxTests::CWrittenPackage written(target);

    // The first section ends in its last paragraph's properties, the second closes the body.
    const std::string body = written.Body();
    const size_t first = body.find("<w:sectPr");
    ASSERT_NE(first, std::string::npos) << body;
    EXPECT_LT(body.find("First section, portrait."), first);
    EXPECT_GT(body.find("Its second paragraph."), first);
    EXPECT_TRUE(body.ends_with("</w:sectPr>")) << body;
    EXPECT_EQ(body.find("<w:sectPr", first + 1), body.rfind("<w:sectPr"));
    for (const char* reference : {"r:id=\"rId2\"", "r:id=\"rId3\"", "r:id=\"rId4\"", "r:id=\"rId5\""})
        EXPECT_NE(body.find(reference), std::string::npos) << reference;
    EXPECT_EQ(written.Part(u"word/_rels/document.xml.rels"), source.Part(u"word/_rels/document.xml.rels"));

    struct
    {
        const char16_t* part;
        const char* text;
    } const parts[] = {
        {u"word/header1.xml", "Header of the first section"}, {u"word/footer1.xml", "Footer of the first section"},
        {u"word/header2.xml", "Edited header"},                {u"word/footer2.xml", "Footer of the second section"},
    };
    for (const auto& p : parts)
    {
        // header2.xml is the part of rId4.
        const std::string xml = written.Part(p.part);
        SCOPED_TRACE(xml);
        EXPECT_NE(xml.find(p.text), std::string::npos);
        EXPECT_TRUE(xml.find("<w:hdr") != std::string::npos || xml.find("<w:ftr") != std::string::npos);
    }

    const auto again = Import(*filter, target);
    EXPECT_EQ(DocxTests::DumpDocument(*again), DocxTests::DumpDocument(*document));
    if (!HasPython3Docx())
    {
        GTEST_LOG_(INFO) << "python3-docx is not installed: output not opened with it";
        return;
    }
    int status = -1;
    const std::string texts = DocxTests::RunPython3Docx(
        "for s in d.sections: print(s.header.paragraphs[0].text + '|' + s.footer.paragraphs[0].text)", target, status);
    EXPECT_EQ(status, 0) << texts;
    EXPECT_EQ(texts, "Header of the first section|Footer of the first section\n"
                     "Edited header|Footer of the second section\n");
}
} // namespace
