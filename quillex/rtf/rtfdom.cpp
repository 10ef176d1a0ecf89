/*
 * Writes a document tree as RTF: section, row, cell and paragraph items each emit their opening
 * words, their content and their closing words. Where a block still carries the properties read
 * from an RTF source, these are the starting point, and for cells, paragraphs and characters the
 * current formatting is laid over a copy of them. Numbers of styles, lists and fonts come from the
 * file header, so it must be complete before any item is written. Notes, comments, shapes and page
 * headers are handed to the exporter at the place where they are anchored. Table rows need the
 * most care, as a nested row has to restore the state of the row around it.
 */
#include "rtf/rtfdocumentinfo.h"
#include "rtf/rtfdom.h"
#include "word/footnoteanchor.h"
#include "word/wordstorymarks.h"

#include "rtf/rtfexporter.h"
#include "rtf/rtfexporttools.h"
#include "rtf/rtffileheader.h"
#include "rtf/rtfformatie.h"
#include "rtf/rtfimporter.h"
#include "rtf/rtfnotereaders.h"
#include "rtf/rtfstorage.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "general/texttoolsformats.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>
#include <text/style.h>
#include <text/styletools.h>
#include <text/table.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <vector>

namespace Rtf
{
namespace
{
// Blue sits in the high byte here, so the order of the bytes is blue, green, red.
constexpr std::uint32_t linkBlue = 0xFF0000;

Text::ITextDocument* DocumentOf(Text::IBlock* block)
{
    return block ? block->GetDocument() : nullptr;
}

// The text a paragraph piece writes: paragraph marks and object characters stand for markup.
Korv::CUnicodeString WithoutMarks(const Korv::CUnicodeString& text)
{
    // A run that holds nothing but an object character becomes empty, which tells WriteTextPiece
    // to write no text for it.
    std::u16string kept;
    for (int i = 0; i < text.Length(); ++i)
    {
        char16_t c = text.Str()[i];
        if (c != Text::paragraphMark && c != Text::objectReplacementChar)
            kept += c;
    }
    return Korv::CUnicodeString(kept.c_str(), static_cast<int>(kept.size()));
}

// A link the user made shows as one: blue and underlined unless its text has a colour. Links that
// came from a field keep the field result's look.
void ApplyHyperlinkDefault(Text::ITextDocument* document, Text::ITextPosition* position, Text::CCharFormat& format)
{
    Text::IHyperLink* link = document->GetHyperLink(position);
    if (!link || link->GetAttribute(Quillex::rangedAttributeName) || format.Defines(Text::cfTextColor))
        return;
    format.TextColor = linkBlue;
    format.Flags |= Text::cfUnderline;
    // The mask is extended together with the values, as it tells which members of the format are
    // defined.
    format.Mask |= Text::cfTextColor | Text::cfUnderline;
}

// A style goes by the number the header gave it, or text read back would lose it. A kept number
// that still names the style stays where it was.
void SetStyleNumber(Text::IStyle* style, const char16_t* word, const CFileHeader& header, CPropertySet& set)
{
    if (!style)
        return;
    // With a kept "\s3" and header number 3 the set is left alone, so the word keeps its place;
    // with header number 5 the value is replaced. A style the header does not list changes
    // nothing.
    if (const int* number = header.GetStyles().FindValue(style))
        if (const CValue value(*number); !set.Has(word) || !(set.Get(word) == value))
            set.Set(word, value);
}
} // namespace

// Null means that the item has no block or that the block carries no RTF storage; callers then
// build the properties from the current formatting.
CBlockStorage* GetRtfBlockStorage(const Quillex::CDomItem* item)
{
    Text::IBlock* block = item->GetBlock();
    if (!block)
        return nullptr;
    return dynamic_cast<CBlockStorage*>(block->GetAttribute(Quillex::rtfBlockStorageClassName));
}

void WriteInTableMark(const Quillex::CDomItem* item, Korv::CArchive& ar)
{
    // A cell of a table inside another table, at level 2, gives "\intbl\itap2".
    Put(ar, "\\intbl\\itap");
    PutNumber(ar, item->GetTableNestingLevel());
}

namespace
{
// A section of another importer that shows its first page's header and footer there: one the
// .doc import keeps the properties of, or one of the DOCX import.
bool HasForeignTitlePage(Text::IBlock* section)
{
    if (!section)
        return false;
    // If the .doc storage is present, its answer is final; the DOCX test runs only without it.
    if (auto* kept = dynamic_cast<Quillex::IKeptBlockKind*>(section->GetAttribute(Quillex::docBlockStorageClassName)))
        return kept->HasTitlePage();
    return HasDocxTitlePage(section);
}
} // namespace

void CDomRtfSection::WriteStart(Korv::CArchive& ar)
{
    Put(ar, "\n\\sectd");
    // The whole document's headers and footers hang at the main body; later sections inherit them.
    Text::IBlock* body = m_exporter && GetParent() && GetParent()->GetFirstChild() == this &&
                                 GetParent()->GetBlock() == m_exporter->GetDocument()->GetBody()
                             ? GetParent()->GetBlock()
                             : nullptr;
    // Stored section words are written unchanged, so "\titlepg" is added only for a section that
    // has none stored.
    if (CBlockStorage* kept = GetRtfBlockStorage(this))
        WriteStoredProperties(kept->properties, ar);
    else if (HasForeignTitlePage(GetBlock()) || HasWordFirstPageHeaderFooter(body))
        Put(ar, "\\titlepg ");
    if (m_exporter && GetBlock())
        m_exporter->WriteHeadersFooters(GetBlock());
    if (body)
        m_exporter->WriteHeadersFooters(body);
}

void CDomRtfSection::WriteEnd(Korv::CArchive& ar)
{
    if (m_exporter)
    {
        // Open ranges are ended before the section's closing words, so that none of them reaches
        // into the next section. The remembered position is dropped only when no exporter is left
        // open, as an open one still needs it.
        Quillex::CRangedExportState& state = m_exporter->GetRangedState();
        state.CloseRanges(ar, nullptr);
        state.CloseAll(ar, nullptr);
        if (!state.HasOpenExporters())
            state.DropPosition();
    }
    Put(ar, "\\pard");
    // "\sect" separates sections: three sections give two of them, and the last one ends with
    // "\pard" alone.
    if (GetNext())
        Put(ar, "\\sect");
}

CDomRtfRow::CDomRtfRow(Text::IBlock* block) : CDomItem(block)
{
    // The effective format is taken once, at construction; a later change to the block does not
    // show in this item.
    if (block)
        Quillex::GetStyleTools()->GetEffectiveBlockFormat(m_format, block);
}

void CDomRtfRow::Write(Korv::CArchive& ar, IProgressCallback* progress)
{
    // An outer row states its definition before its cells and once more before "\row". A nested
    // row has its definition after the cells, inside "\nesttableprops", where readers without
    // nested tables skip it.
    if (GetTableNestingLevel() < 2)
    {
        WriteRowDefinition(ar);
        auto* first = dynamic_cast<CDomRtfCell*>(GetFirstChild());
        if (!first)
            KORV_INTERNAL_ERROR();
        WriteInTableMark(first, ar);
        WriteChildren(ar, progress);
        WriteRowDefinition(ar);
        Put(ar, "\\row ");
        return;
    }
    WriteChildren(ar, progress);
    Put(ar, "{\\*\\nesttableprops ");
    WriteRowDefinition(ar);
    Put(ar, "\\nestrow}{\\nonesttables \\par}");
    // What follows is again in the enclosing table's cell.
    CDomItem* table = GetParent();
    // The way up is from the row to its table, from there to the cell holding that table, and on
    // to that cell's row. A nested row without this chain is an internal error.
    auto* cell = dynamic_cast<CDomRtfCell*>(table ? table->GetParent() : nullptr);
    auto* row = dynamic_cast<CDomRtfRow*>(cell ? cell->GetParent() : nullptr);
    if (!row)
        KORV_INTERNAL_ERROR();
    // The nested definition has replaced the current row settings, so the enclosing row's
    // definition and the cell's nesting level are stated again for the text that follows.
    row->WriteRowDefinition(ar);
    WriteInTableMark(cell, ar);
}

void CDomRtfRow::WriteRowDefinition(Korv::CArchive& ar) const
{
    Put(ar, "\n\\trowd ");
    if (CBlockStorage* kept = GetRtfBlockStorage(this))
        WriteStoredProperties(kept->properties, ar);
    else
        WriteRowPadding(m_format, ar);
    // RTF gives cells by their right edges, not their widths: widths of 1000 and 2000 are passed
    // on as 1000 and 3000. A width of -1 is unset and would spoil each later edge, hence the
    // error.
    int right = 0;
    for (CDomItem* child = GetFirstChild(); child; child = child->GetNext())
    {
        auto* cell = dynamic_cast<CDomRtfCell*>(child);
        if (!cell || cell->GetWidth() == -1)
            KORV_INTERNAL_ERROR();
        right += cell->GetWidth();
        cell->WriteDefinition(ar, right);
    }
}

CDomRtfCell::CDomRtfCell(const CFileHeader* header, Text::ITableCell* cell) : CDomCellItem(cell), m_header(header)
{
    if (!cell)
        return;
    Quillex::GetStyleTools()->GetEffectiveBlockFormat(m_format, cell);
    if (CBlockStorage* kept = GetRtfBlockStorage(this))
    {
        const Korv::CArray<Korv::CUnicodeString>& names = kept->properties.names;
        // "\cellx" ends a cell's definition, so anything stored behind it would count for the next
        // cell.
        if (names.GetSize() == 0 || names[names.GetSize() - 1] != u"cellx")
            KORV_INTERNAL_ERROR();
    }
}

void CDomRtfCell::WriteDefinition(Korv::CArchive& ar, int right) const
{
    CPropertySet set;
    if (CBlockStorage* kept = GetRtfBlockStorage(this))
    {
        // The kept right edge is written, not the running sum.
        kept->properties.CopyTo(set);
        // Works on the copy, so the current format can override stored words while the storage
        // itself stays as it was read.
        WriteCellFormat(m_format, set, m_header->GetTables());
        // A continuation is written from stored words that mark the start of a vertical merge, so
        // "\clvmgf" has to become "\clvmrg". Left as it is, it would begin a new merged cell in
        // this row.
        if (GetMergeState() == continuation)
        {
            if (!set.Has(u"clvmgf"))
                KORV_INTERNAL_ERROR();
            set.Rename(u"clvmgf", u"clvmrg");
        }
        WritePropertySet(set, ar);
        return;
    }
    // Without stored words the merge state comes from the table model, and the edge is the running
    // sum from WriteRowDefinition.
    if (GetMergeState() == firstMerged)
        Put(ar, "\\clvmgf");
    else if (GetMergeState() == continuation)
        Put(ar, "\\clvmrg");
    set.Set(u"cellx", CValue(right));
    WriteCellFormat(m_format, set, m_header->GetTables());
    WritePropertySet(set, ar);
}

void CDomRtfCell::WriteEnd(Korv::CArchive& ar)
{
    // In a filled cell the paragraphs write the table mark themselves; an empty cell has none, so
    // it is written here, or the cell end would stand outside the table.
    if (!HasChildren())
        WriteInTableMark(this, ar);
    Put(ar, GetTableNestingLevel() == 1 ? "\\cell " : "\\nestcell{\\nonesttables \\par}");
}

void CDomRtfParagraph::WriteStart(Korv::CArchive& ar)
{
    // Paragraph and character properties carry over in RTF until they are reset, so each paragraph
    // starts from the defaults.
    Put(ar, "\n\\pard\\plain");
    if (auto* cell = dynamic_cast<CDomRtfCell*>(GetParent()))
        WriteInTableMark(cell, ar);
    if (GetBlock())
        WriteParagraphProperties(ar);
}

void CDomRtfParagraph::WriteParagraphProperties(Korv::CArchive& ar)
{
    Text::IBlock* block = GetBlock();
    const CFileHeader& header = m_exporter->GetHeader();
    // The nearest list labels the paragraph unless a table cell comes first: a table in a list
    // item numbers none of its paragraphs; a list inside a cell does.
    if (Text::IList* list = Quillex::GetLabellingList(block))
    {
        Put(ar, "\\ls");
        PutNumber(ar, header.GetLists().Get(list));
        Put(ar, "\\ilvl");
        PutNumber(ar, Quillex::GetListNestingLevel(list));
    }
    // Stored properties go in first; the style number and the current format are then worked into
    // the same set, which lets an edit made after the import win over the source.
    CPropertySet set;
    if (auto* kept = dynamic_cast<CBlockStorage*>(block->GetAttribute(Quillex::rtfBlockStorageClassName)))
        kept->properties.CopyTo(set);
    SetStyleNumber(block->GetStyle(), u"s", header, set);
    // An RTF source's paragraphs keep its own outline levels.
    if (!header.GetHeaderStorage())
        WriteOutlineLevel(block, set);
    Text::CBlockFormat format = Quillex::GetExportBlockFormat(block);
    WriteAlignment(format, set);
    WriteFirstIndent(format, set);
    WriteLineSpacing(format, set);
    WriteParagraphBorders(format, set, header.GetTables());
    WriteParagraphShading(format, set, header.GetTables());
    WritePropertySet(set, ar);
}

void CDomRtfParagraph::WriteChildren(Korv::CArchive& ar, IProgressCallback*)
{
    Text::IBlock* block = GetBlock();
    if (!block)
        return;
    Quillex::ForEachFormatRun(block,
                              [&](Text::ITextPosition* start, Text::ITextPosition* end) { WriteTextPiece(start, end, ar); });
}

void CDomRtfParagraph::WriteTextPiece(Text::ITextPosition* start, Text::ITextPosition* end, Korv::CArchive& ar)
{
    Text::ITextDocument* document = DocumentOf(GetBlock());
    // The range state learns the new position before anything of this piece is written, so that
    // range marks come ahead of the text they enclose.
    m_exporter->GetRangedState().EnterParagraph(ar, start);
    // The stored string is a control word, so it goes out behind a backslash without the treatment
    // WriteText gives to plain text.
    if (auto* word = dynamic_cast<Quillex::CStringStorage*>(document->GetObjectAttribute(u"ZVK.Qlx.Rtf.SC", start)))
    {
        WriteCharacterProperties(start, ar);
        Put(ar, "\\");
        Put(ar, ToEightBit(word->value));
        EndSuperSub(ar);
    }
    if (auto* special = dynamic_cast<Quillex::CCharStorage*>(document->GetObjectAttribute(Quillex::noteMarkAttributeName, start));
        special && special->value == 2)
    {
        WriteCharacterProperties(start, ar);
        Put(ar, "\\chftn");
        EndSuperSub(ar);
    }
    Korv::CUnicodeString text = WithoutMarks(document->GetText(start, end, 0));
    if (!text.IsEmpty())
    {
        // The properties must come first: they select the font, and the font's code page decides
        // how the text is encoded.
        int codePage = WriteCharacterProperties(start, ar);
        WriteText(text, codePage, ar);
        EndSuperSub(ar);
    }
    // A note is written right after its reference character.
    bool hasNote = false;
    for (const auto& [name, kind] : {std::pair{Quillex::footnoteAnchorClassName, int(apFootnote)},
                                     std::pair{Quillex::endnoteAnchorAttributeName, int(apEndnote)}})
        if (Korv::IObject* object = document->GetObjectAttribute(name, start))
        {
            auto* anchor = dynamic_cast<Quillex::CFootnoteAnchor*>(object);
            if (!anchor)
                KORV_INTERNAL_ERROR();
            m_exporter->WriteNote(anchor->GetNoteNumber(), kind, start);
            hasNote = true;
        }
    int comment = 0;
    // The DOCX reference is tried only when the piece had neither a note anchor nor a comment, so
    // that one reference does not write two bodies.
    if (Quillex::TryGetIntStorageAt(start, Quillex::commentAnchorAttributeName, comment))
        m_exporter->WriteComment(comment);
    else if (!hasNote)
        WriteDocxReference(start, ar);
    // Of the pictures only shapes are written here; any other image object leaves no output at
    // this point.
    if (Text::IPicture* picture = document->GetPicture(start))
        if (auto* shape = dynamic_cast<CShapeStorage*>(picture->GetImage()))
            m_exporter->WriteShape(shape);
}

// Returns the code page of the font in force and sets m_superSub. Each call has to be followed by
// EndSuperSub once the text is out, or raised or lowered text would run on.
int CDomRtfParagraph::WriteCharacterProperties(Text::ITextPosition* position, Korv::CArchive& ar)
{
    Text::ITextDocument* document = position->GetParagraph()->GetDocument();
    const CFileHeader& header = m_exporter->GetHeader();
    Put(ar, "\\plain ");
    CPropertySet set;
    std::vector<Korv::CPtr<Korv::IObject>> tags;
    document->GetAttributePatternAt(position)->GetObjectAttributeValues(tags, tagStorageClassName);
    for (const Korv::CPtr<Korv::IObject>& object : tags)
        if (auto* tag = dynamic_cast<CTagStorage*>(object.Get()))
            set.Set(tag->name, tag->value);
    SetStyleNumber(document->GetCharStyle(position), u"cs", header, set);
    Text::CCharFormat format = document->GetCharFormatAt(position);
    // Changes the local copy of the format; the link in the document keeps its own look.
    ApplyHyperlinkDefault(document, position, format);
    WriteCharFormat(format, set, header.GetTables());
    // What the format holds itself goes after the kept properties: reading the output back keeps
    // the others as tags, which come first again, so a second export gives the same bytes.
    CPropertySet ordered;
    // The first pass takes the tagged properties, the second the untagged ones, each in their old
    // order: from a, b, c with a and c untagged comes b, a, c.
    for (bool untagged : {false, true})
        for (const CPropertySet::CAttribute& a : set)
            if (IsUntaggedCharacterProperty(a.Name()) == untagged)
                ordered.Add(a.Name(), a.Value());
    WritePropertySet(ordered, ar);
    m_superSub = false;
    if (set.Has(u"SuperSub_"))
        if (const CValue& v = set.Get(u"SuperSub_"); v.GetType() == VT_String)
            m_superSub = v.GetString() == u"super" || v.GetString() == u"sub";
    // Text that names no font uses the default font, whose code page then applies.
    int font = header.GetTables().defaultFont;
    if (set.Has(u"f"))
        font = set.Get(u"f").GetInteger();
    return header.GetCodePage(font);
}

void CDomRtfParagraph::WriteDocxReference(Text::ITextPosition* start, Korv::CArchive& ar)
{
    // Both the story type and the id must be present; either one alone does not identify a body.
    int story = 0, id = 0;
    if (!Quillex::TryGetIntStorageAt(start, Quillex::docxStoryTypeAttributeName, story) ||
        !Quillex::TryGetIntStorageAt(start, Quillex::docxNoteIdAttributeName, id))
        return;
    Text::IAuxBody* body = m_exporter->FindDocxStory(story, id);
    if (!body)
        return;
    // A comment has no visible reference character, so its body is written without "\chftn".
    if (story == docxComment)
    {
        m_exporter->WriteCommentBody(body);
        return;
    }
    if (story != docxFootnote && story != docxEndnote)
        return;
    // The reference shows the note's number in the reference's own format.
    WriteCharacterProperties(start, ar);
    Put(ar, "\\chftn");
    EndSuperSub(ar);
    m_exporter->WriteNoteBody(body, story == docxFootnote ? int(apFootnote) : int(apEndnote), start);
}

void CDomRtfParagraph::EndSuperSub(Korv::CArchive& ar)
{
    // The flag is cleared afterwards, so a second call writes nothing.
    if (m_superSub)
        Put(ar, "\\nosupersub");
    m_superSub = false;
}

void CDomRtfParagraph::WriteEnd(Korv::CArchive& ar)
{
    if (Text::IBlock* block = GetBlock())
    {
        Korv::CPtr<Text::ITextRange> range = block->GetRange();
        // The range ends behind the paragraph mark. For "ab" and its mark the end is 3 characters
        // in, and one step back reaches the mark itself, whose own character format is written
        // before "\par".
        Korv::CPtr<Text::ITextPosition> mark = DocumentOf(block)->CreateMovedPosition(range->GetEnd(), -1);
        WriteCharacterProperties(mark.Get(), ar);
        EndSuperSub(ar);
    }
    CDomItem* parent = GetParent();
    // The last paragraph of a cell gets no "\par", since the cell end closes it and another one
    // would add an empty paragraph. Directly in a section even the last paragraph needs it.
    if (GetNext() || (parent && parent->GetKind() == Quillex::domSection))
        Put(ar, "\\par");
}
} // namespace Rtf
