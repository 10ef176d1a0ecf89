/*
 * Turns a text document into a WordprocessingML package, refilling the one kept from import or
 * building a new one. ExportDocx runs one CDocxExporter, which opens the package, exports styles,
 * writes the main part, then notes, headers, footers and properties, and saves last. Bodies with a
 * docx story type already have an id in the package and are written back under it. In a new
 * package, those from other Word-family importers get their ids and parts first, because the main
 * part refers to them. m_package and m_counters carry the state between these steps, so the order
 * matters.
 */
#include "docx/docxexporter.h"

#include "docx/docxdocumentinfo.h"
#include "docx/docxpackage.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmlexporter.h"
#include "general/metadatainfo.h"
#include "general/rangedexport.h"
#include "general/storage.h"
#include "general/texttoolsiterator.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/packagefiles.h"
#include "oxml/packagepartwriter.h"
#include "oxml/relationships.h"
#include "word/wordforeignstories.h"
#include "word/headerfiller.h"
#include "word/wordstorages.h"

#include <quillex/metadatainfo.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/pattern.h>
#include <text/position.h>
#include <text/style.h>
#include <text/table.h>

#include <xmltools/xmlwriter.h>

#include <quillex/progress.h>

#include <korv/exception.h>
#include <korv/exportfile.h>
#include <korv/file.h>
#include <korv/tempfile.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace OXml
{
namespace
{
const char16_t* const headerFooterIdName = u"ZVK.Qlx.Docx.HeaderOrFooterRelationshipId";
const char16_t* const headerType = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
const char16_t* const footerType = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";

// These numbers are compared with the story type stored on aux bodies, so they must not be
// renumbered. 6 has no name here and ends in the internal error of WriteStories.
enum TStoryKind : int
{
    storyComments = 1,
    storyEndnotes = 2,
    storyFootnotes = 3,
    storyFooter = 4,
    storyHeader = 5,
    storyTextBox = 7,
};

// The w:type of a header or footer reference.
const char16_t* WmlHeaderFooterTypeName(int docxType)
{
    switch (docxType)
    {
    case Quillex::docxHeaderFooterEven:
        return u"even";
    case Quillex::docxHeaderFooterFirst:
        return u"first";
    default:
        return u"default";
    }
}

constexpr int styleParagraph = 0;
constexpr int styleCharacter = 1;
constexpr int styleTable = 2;

// The highest w:id that the kept ranges of the block's text keep for themselves (comment,
// permission and custom-XML ranges), so that new bookmark ids stay clear of them.
int HighestKeptRangeId(Text::ITextDocument* document, Text::IBlock* body)
{
    int highest = 0;
    Korv::CPtr<Text::ITextRange> range = body->GetRange();
    if (!range || range->IsEmpty())
        return highest;
    // Only the stretches that carry ranged objects are cut into pieces: most text has none.
    Korv::CPtr<Text::ITextRange> rest = range;
    while (Korv::CPtr<Text::ITextRange> carrying = document->FindAnyObjectRunInRange(Quillex::rangedAttributeName, rest.Get()))
    {
        Quillex::CTextIterator pieces(carrying.Get(), 0);
        pieces.names.Add(Quillex::rangedAttributeName);
        while (Korv::CPtr<Text::ITextRange> piece = pieces.Next())
        {
            Korv::CPtr<Text::IAttributePattern> pattern = document->GetAttributePatternAt(piece->GetStart());
            if (!pattern)
                continue;
            // Several ranges can cover one piece, so each value is looked at. Bookmark ranges do
            // not count: a comment range with id 4 next to a bookmark with id 30 gives 4.
            std::vector<Korv::CPtr<Korv::IObject>> values;
            pattern->GetObjectAttributeValues(values, Quillex::rangedAttributeName);
            for (const auto& value : values)
                if (auto* kept = dynamic_cast<CCrossLevelRangeAttribute*>(value.Get());
                    kept && kept->endElementName != u"w:bookmarkEnd")
                    highest = std::max(highest, kept->id);
        }
        // A run that does not move on would search forever.
        if (carrying->GetEnd()->Compare(rest->GetStart()) <= 0 || carrying->GetEnd()->Compare(range->GetEnd()) >= 0)
            break;
        // Goes on behind the run just read: with text from 0 to 100 and a run from 20 to 40, the
        // next search covers 40 to 100.
        rest = document->CreateRange(carrying->GetEnd(), range->GetEnd());
    }
    return highest;
}
} // namespace

CDocxExporter::CDocxExporter(Text::ITextDocument* document, const Korv::CUnicodeString& path, int packageKind,
                             IProgressCallback* progress)
    : m_document(document), m_path(path), m_packageKind(packageKind), m_progress(progress)
{
    // The later steps use GetBody() without testing it and rely on this check.
    if (!document || !document->GetBody())
        KORV_INTERNAL_ERROR();
}

// Defined here because the header only forward-declares CDocxPackage, and unique_ptr needs the
// full type to delete it.
CDocxExporter::~CDocxExporter() = default;

void CDocxExporter::Export()
{
    // m_package is set while an export runs and stays set when a later step throws, so an exporter
    // that failed there refuses a second run.
    if (m_package)
        KORV_INTERNAL_ERROR();
    // Has to come before OpenPackage, which puts the newPackage flag into these same counters.
    m_counters = {};
    // The count starts from the highest kept id of the whole document, not just of the main body:
    // with 4 in the body and 12 in a footnote it starts from 12.
    m_counters.bookmarkIds = HighestKeptRangeId(m_document.Get(), m_document->GetBody());
    for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
        m_counters.bookmarkIds =
            std::max(m_counters.bookmarkIds, HighestKeptRangeId(m_document.Get(), m_document->GetAuxBody(i)));
    Korv::CheckExportTarget(m_path); // before any work: the package is written last
    // Reopening the kept package, the main part, the other parts, checking the entries the zip form
    // copies and the save each take a share.
    QlxUtils::CProgressStage open(m_progress, 0, 10), mainPart(m_progress, 10, 60), parts(m_progress, 60, 70),
        check(m_progress, 70, 80), save(m_progress, 80, 100);
    OpenPackage(&open);
    ExportStyles();
    if (m_counters.foreign.newPackage)
        CollectForeignStories();
    WriteMainPart(&mainPart);
    // WriteStories takes the bodies that carry a docx story type, WriteForeignStories the
    // collected ones, which carry none, so no body is written twice.
    WriteStories();
    WriteForeignStories();
    WriteDocumentProperties();
    if (m_counters.foreign.newPackage)
        WriteNewPackageParts();
    // Comes after the last change to the parts: the notes, for example, have until now only been
    // changed in their elements and flagged by SetChanged.
    m_package->SaveParts();
    parts.Done();
    if (m_packageKind == CPackage::zipKind) // the single-file form reads every part as it writes it
        m_package->GetPartFiles().CheckCopiedEntries(&check);
    m_package->Save(m_path, m_packageKind, &save);
    m_package.reset();
}

void CDocxExporter::OpenPackage(IProgressCallback* progress)
{
    Korv::IObject* kept = m_document->GetAttribute(docxPackageAttributeName);
    if (!kept)
    {
        m_package = std::make_unique<CDocxPackage>();
        m_counters.foreign.newPackage = true;
        return;
    }
    // The attribute owns the bytes that the package reads, so it must stay on the document until
    // m_package is reset. An attribute of another class is an internal error, not a reason to
    // start a new package.
    auto* storage = dynamic_cast<Quillex::CFileStorage*>(kept);
    if (!storage)
        KORV_INTERNAL_ERROR();
    // The kept bytes are always a zip package, whatever form is written; they are read in place.
    m_package = std::make_unique<CDocxPackage>(storage->bytes.Data(), static_cast<size_t>(storage->bytes.GetSize()),
                                               progress);
    // The main part is written anew, and properties parts that the import could not read stay
    // out, as they stayed out of the document.
    m_package->GetPartFiles().Drop(m_package->GetMainPartPath());
    m_package->ReadPropertyParts(nullptr, false);
    m_package->DropUnsafeKeptParts();
}

// Blocks come first because their use tells a table style from a paragraph style; the collection
// then passes on its styles as character styles. Without a style collection nothing is exported,
// not even the styles of blocks.
void CDocxExporter::ExportStyles()
{
    Text::IBody* body = m_document->GetBody();
    if (!body->HasStyleCollection())
        return;
    AddBlockStyles(body);
    for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
        AddBlockStyles(m_document->GetAuxBody(i));
    Korv::CArray<Korv::CPtr<Text::IStyle>> styles;
    body->GetStyleCollection()->GetStyles(styles);
    for (int i = 0; i < styles.GetSize(); ++i)
        m_package->GetStylesPart().ExportStyle(styles[i].Get(), styleCharacter, m_package->GetFormat());
}

// Walks the block tree depth first, parent before child, so a table's style is passed on before
// those of the blocks inside it. Blocks without a style are still descended into.
void CDocxExporter::AddBlockStyles(Text::IBlock* block)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (Text::IStyle* style = child->GetStyle())
            m_package->GetStylesPart().ExportStyle(
                style, dynamic_cast<Text::ITable*>(child) ? styleTable : styleParagraph, m_package->GetFormat());
        AddBlockStyles(child);
    }
}

void CDocxExporter::WriteMainPart(IProgressCallback* progress)
{
    Text::IBody* body = m_document->GetBody();
    CPackagePartWriter writer(m_package->GetMainPartPath(), WordprocessingMLNamespaces);
    writer.StartElement(u"w:document");
    CXMLElement background = GetKeptElement(writer.GetDocument(), body, u"w:background");
    if (!background.IsEmpty())
        writer.WriteElement(background);
    writer.StartElement(u"w:body");
    {
        // The main body is story kind 0, which no TStoryKind value uses. Its relationships belong
        // to the package, so unlike in WriteHeaderFooterPart they are not saved here.
        CWmlStoryExporter story(&writer, body, 0, m_package.get(), &m_package->GetMainPartRelationships(),
                                m_counters, progress);
        story.Export();
    }
    writer.EndElement(u"w:body");
    writer.EndElement(u"w:document");
    writer.Close();
}

void CDocxExporter::WriteStories()
{
    for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = m_document->GetAuxBody(i);
        int kind = 0;
        if (!GetIntAttribute(body, Quillex::docxStoryTypeAttributeName, kind))
            continue;
        switch (kind)
        {
        case storyComments:
            WriteNote(body, m_package->GetCommentsPart(), kind);
            break;
        case storyEndnotes:
            WriteNote(body, m_package->GetEndnotesPart(), kind);
            break;
        case storyFootnotes:
            WriteNote(body, m_package->GetFootnotesPart(), kind);
            break;
        case storyFooter:
        case storyHeader:
            WriteHeaderFooter(body, kind);
            break;
        case storyTextBox:
            break;
        default:
            KORV_INTERNAL_ERROR();
        }
    }
}

// The stored id leads through the main part's relationships to the path, and is looked up under
// the type that fits the kind. A missing id is an internal error, while an external or unresolved
// target is checked as file data.
void CDocxExporter::WriteHeaderFooter(Text::IAuxBody* body, int kind)
{
    const Korv::CUnicodeString id = GetStringAttribute(body, headerFooterIdName);
    if (id.IsEmpty())
        KORV_INTERNAL_ERROR();
    CRelationships& main = m_package->GetMainPartRelationships();
    const Korv::CUnicodeString path = main.GetTarget(id, kind == storyHeader ? headerType : footerType);
    // The resolver answers nothing for an external target or one outside the package folder.
    CheckFileData(!main.GetRelationship(id).external && !path.IsEmpty());
    WriteHeaderFooterPart(body, kind, path);
}

// Serves both kept and newly made parts, which differ only in where the path comes from. Each part
// has relationships of its own, and the ids used in its text are valid only within it.
void CDocxExporter::WriteHeaderFooterPart(Text::IBlock* body, int kind, const Korv::CUnicodeString& path)
{
    const Korv::CUnicodeString root = kind == storyHeader ? u"w:hdr" : u"w:ftr";
    CPackagePartWriter writer(path, WordprocessingMLNamespaces);
    writer.StartElement(root);
    CRelationships relationships(path, CRelationships::partLevel, m_package->GetFolder());
    {
        CWmlStoryExporter story(&writer, body, kind, m_package.get(), &relationships, m_counters, nullptr);
        story.Export();
    }
    // Saved after the story, because writing it can add relationships.
    relationships.Save();
    writer.EndElement(root);
    writer.Close();
}

// The item must already exist in the part: a note is rewritten in place under its id and never
// added here. With note id 3, GetItem(3) returns the element whose content WriteNoteItem replaces.
void CDocxExporter::WriteNote(Text::IAuxBody* body, CDocxNotesPart* part, int kind)
{
    int id = 0;
    if (!GetIntAttribute(body, Quillex::docxNoteIdAttributeName, id) || !part)
        KORV_INTERNAL_ERROR();
    CXMLElement item = part->GetItem(id);
    if (item.IsEmpty())
        KORV_INTERNAL_ERROR();
    WriteNoteItem(body, part, kind, item);
}

void CDocxExporter::WriteNoteItem(Text::IBlock* body, CDocxNotesPart* part, int kind, CXMLElement item)
{
    // Only the children go. The attributes of the item stay, among them the author, initials and
    // date that CollectForeignStories sets on comments.
    item.RemoveAllChildren();
    CXMLDOMWriter writer(item, WordprocessingMLNamespaces);
    {
        CWmlStoryExporter story(&writer, body, kind, m_package.get(), &part->GetRelationships(), m_counters, nullptr);
        story.Export();
    }
    writer.Close();
    part->SetChanged();
}

// Writes no text: it hands out items, paths and ids, and fills m_foreignNotes and
// m_foreignHeadersFooters for WriteForeignStories. The ids in m_counters.foreign must be complete
// before the main part is written.
void CDocxExporter::CollectForeignStories()
{
    CWmlForeignStories& foreign = m_counters.foreign;
    Text::IBody* body = m_document->GetBody();
    // Notes and comments hang at the main body; a workbook's comments hang at their cells.
    std::vector<Text::IAuxBody*> candidates;
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
        candidates.push_back(body->GetAuxBody(i));
    for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
        if (Text::IAuxBody* aux = m_document->GetAuxBody(i); aux && aux->GetAttribute(Quillex::commentPartAttributeName))
            candidates.push_back(aux);
    Quillex::CWordStoryFinder comments(m_document.Get());
    for (Text::IAuxBody* aux : candidates)
    {
        int storyKind = 0;
        // Empty bodies get no item, and those with a docx story type are left to WriteStories.
        // storyKind serves only as the output of this test and is set anew below.
        if (!aux || !aux->GetFirstChild() || GetIntAttribute(aux, Quillex::docxStoryTypeAttributeName, storyKind))
            continue;
        auto* part = dynamic_cast<Quillex::CAuxPartStorage*>(aux->GetAttribute(Quillex::auxPartStorageClassName));
        if (!part)
            part = dynamic_cast<Quillex::CAuxPartStorage*>(aux->GetAttribute(Quillex::commentPartAttributeName));
        if (!part)
            continue;
        const int partKind = part->GetPartKind();
        storyKind = partKind == Quillex::wordPartFootnote ? storyFootnotes
                    : partKind == Quillex::wordPartEndnote ? storyEndnotes
                    : partKind == Quillex::wordPartComment ? storyComments
                                              : 0;
        // A body reached through both lists above gets one item, since its key is found in noteIds
        // the second time. Kind 0 stands for a part that is no footnote, endnote or comment.
        if (storyKind == 0 || foreign.noteIds.contains({partKind, part->GetIndex()}))
            continue;
        CDocxNotesPart& notes = m_package->GetOrCreateNotesPart(storyKind);
        int id = 0;
        CXMLElement item = notes.AddItem(id);
        if (storyKind == storyComments)
        {
            const Quillex::CCommentProperties properties = comments.GetCommentProperties(aux);
            // w:author is required, so an unknown author is an empty one.
            item.SetAttribute(u"w:author", properties.author);
            if (!properties.initials.IsEmpty())
                item.SetAttribute(u"w:initials", properties.initials);
            if (!properties.date.IsEmpty())
                item.SetAttribute(u"w:date", properties.date);
        }
        foreign.noteIds[{partKind, part->GetIndex()}] = id;
        m_foreignNotes.push_back({aux, storyKind, item});
    }
    // Headers and footers hang at the top-level block of their section, or those of the whole
    // document at the main body: they go with the final section properties.
    bool evenPages = false;
    // The holder is where the bodies hang, the section is the block whose properties will name
    // them. The two differ only for bodies at the main body, which go to its last child.
    auto collect = [&](Text::IBlock* holder, Text::IBlock* section) {
        for (int i = 0; i < holder->GetAuxBodyCount(); ++i)
        {
            Text::IAuxBody* aux = holder->GetAuxBody(i);
            auto* index = aux ? dynamic_cast<Quillex::CIntStorage*>(aux->GetAttribute(Quillex::headerFooterSlotAttributeName)) : nullptr;
            Quillex::CWordHeaderFooterKind kind;
            if (!index || !Quillex::GetWordHeaderFooterKind(index->value, kind) || !aux->GetFirstChild())
                continue;
            CWmlSectionReference reference{kind.header, WmlHeaderFooterTypeName(kind.docxType), {}};
            const Korv::CUnicodeString path = m_package->CreateHeaderFooterPart(kind.header, reference.id);
            foreign.sections[section].push_back(reference);
            m_foreignHeadersFooters.push_back({aux, kind.header ? storyHeader : storyFooter, path});
            evenPages = evenPages || kind.docxType == Quillex::docxHeaderFooterEven;
        }
    };
    for (Text::IBlock* section = body->GetFirstChild(); section; section = section->GetNext())
        collect(section, section);
    // A body without blocks has no section to hold references, so its headers and footers are not
    // collected.
    if (body->GetLastChild())
        collect(body, body->GetLastChild());
    // Word heeds even-page headers only with the evenAndOddHeaders setting, so a single even
    // header or footer turns it on for the document.
    m_evenAndOddHeaders = evenPages;
}

void CDocxExporter::WriteForeignStories()
{
    for (const CForeignNote& note : m_foreignNotes)
    {
        CDocxNotesPart& part = m_package->GetOrCreateNotesPart(note.storyKind);
        WriteNoteItem(note.body, &part, note.storyKind, note.item);
    }
    for (const CForeignHeaderFooter& story : m_foreignHeadersFooters)
        WriteHeaderFooterPart(story.body, story.storyKind, story.path);
}

// With a kept package and no metadata nothing is written, so the kept properties stay. A new
// package gets its properties part even when info is null, but custom properties need metadata.
void CDocxExporter::WriteDocumentProperties()
{
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(m_document->GetAttribute(Quillex::metadataInfoClassName));
    if (!info && !m_counters.foreign.newPackage)
        return;
    WriteDocumentPropertiesPart(*m_package, info, m_counters.foreign.newPackage);
    // A kept package that has a custom part keeps it as it is.
    if (info)
        WriteCustomPropertiesPart(*m_package, *info);
}

// Comes after the foreign notes have been collected, because the settings depend on whether the
// package has footnotes and endnotes parts.
void CDocxExporter::WriteNewPackageParts()
{
    WriteSettingsPart(*m_package, m_evenAndOddHeaders, m_package->GetFootnotesPart() != nullptr,
                      m_package->GetEndnotesPart() != nullptr);
    // The fonts of the text and its styles, as the Word-family header writers find them.
    class CFontNames : public Quillex::CWordHeaderFiller
    {
    public:
        int AddListLevel(Text::IList*, int) override { return 0; }
        int AddStyle(Text::IStyle*) override { return 0; }
        void LinkStyle(Text::IStyle*) override {}
        void AddFont(const Text::CCharFormat& format) override
        {
            // FontName counts only when its mask bit is set. The set drops repeats, so a font used
            // in ten places is listed once.
            if ((format.Mask & Text::cfFontName) && !format.FontName.IsEmpty())
                names.insert(format.FontName);
        }
        void AddColor(int) override {}
        std::set<Korv::CUnicodeString> names;
    } fonts;
    fonts.CollectHeaderData(m_document.Get(), 1, Quillex::CWordHeaderFiller::collectFonts);
    WriteFontTablePart(*m_package, std::move(fonts.names));
}

void ExportDocx(Text::ITextDocument* document, const Korv::CUnicodeString& path, int packageKind,
                IProgressCallback* progress)
{
    CDocxExporter exporter(document, path, packageKind, progress);
    exporter.Export();
}
} // namespace OXml
