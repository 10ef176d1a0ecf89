/*
 * Turns the items of an export tree into the characters of a .doc story and reports to the file
 * header writer where character runs, paragraph runs and sections end. Paragraphs write their text
 * while their children are visited; the mark that closes a paragraph, cell or section comes from a
 * paragraph's end, a row's mark from the row's end. Runs are reported by the archive position
 * behind their last character, so a report has to follow its write directly. The items share one
 * context, whose list flag passes from one written paragraph to the next. Kept sprms come first,
 * converted properties after them.
 */
#include "doc/docexporttree.h"

#include "doc/docblockstorage.h"
#include "doc/docfileheader.h"
#include "doc/docforeignstories.h"
#include "doc/docproperties.h"
#include "doc/docpropertyconversion.h"
#include "doc/docstorage.h"

#include "general/outlinelevel.h"
#include "general/rangedexport.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "general/texttoolsformats.h"
#include "word/wordstorages.h"

#include <text/block.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>
#include <text/table.h>

#include <korv/archive.h>
#include <korv/exception.h>

namespace Doc
{
namespace
{
constexpr std::uint16_t sprmCFSpec = 0x0855;
constexpr std::uint16_t sprmSFTitlePage = 0x300A;
constexpr std::uint16_t sprmPIlfo = 0x460B;
constexpr std::uint16_t sprmPOutLvl = 0x2640;
constexpr std::uint16_t sprmSBkc = 0x3009;
constexpr std::uint32_t bkcNewPage = 2;
constexpr std::uint16_t sprmSNfcEdnRef = 0x5042;
constexpr std::uint32_t nfcLowerRoman = 2;
// A paragraph's properties must fit a PAPX of a page.
constexpr int maxParagraphSprms = 484;

// Gives null for a null block, for a block without the attribute and for an attribute of another
// class, so one test of the result tells whether there are kept sprms to use.
CBlockStorage* GetKeptBlock(Text::IBlock* block)
{
    return block ? dynamic_cast<CBlockStorage*>(block->GetAttribute(Quillex::docBlockStorageClassName)) : nullptr;
}

// Wider than GetKeptBlock: a record kept from RTF counts too, and its presence is enough, whatever
// its class. The answer picks the format query used for character runs and paragraphs.
bool HasKeptBlockRecord(Text::IBlock* block)
{
    return block && (block->GetAttribute(Quillex::docBlockStorageClassName) || block->GetAttribute(Quillex::rtfBlockStorageClassName));
}

// Each unit of the string takes 16 bits in the stream, so a surrogate pair counts as two character
// positions, just as it does in the string.
void WriteUnits(Korv::CArchive& ar, const Korv::CUnicodeString& text)
{
    for (int i = 0; i < text.Length(); ++i)
        ar << static_cast<std::uint16_t>(text[i]);
}

int GetStyleIndexOf(CFileHeader& header, Text::IStyle* style)
{
    return style ? header.GetStyleIndex(style) : noStyleIndex;
}

// The sprms of a character run from a position (none: no kept sprms, empty properties). A note
// reference is a special character whether or not its source marked it so.
CByteList BuildCharSprms(CFileHeader& header, Text::IBlock* paragraph, Text::ITextPosition* position,
                         bool reference = false)
{
    // Readers apply sprms in order and a later one prevails, so the kept ones go in first and the
    // conversion is written behind them.
    CByteList sprms;
    CCharProperties properties;
    if (position && paragraph)
    {
        Text::ITextDocument* document = paragraph->GetDocument();
        if (auto* kept = dynamic_cast<CFormattingStorage*>(document->GetObjectAttribute(formattingStorageClassName, position)))
            sprms = kept->sprms;
        if (reference || document->GetObjectAttribute(Quillex::noteMarkSpecAttributeName, position))
            AppendSprm(sprms, sprmCFSpec, 1);
        if (Text::IStyle* style = document->GetCharStyle(position))
            properties.styleIndex = header.GetStyleIndex(style);
        // Both queries fill the same structure; the choice depends on the paragraph's record, not
        // on whether this run has kept sprms of its own.
        properties.format = HasKeptBlockRecord(paragraph) ? document->GetCharFormat(position, false)
                                                          : document->GetCharFormatAt(position);
    }
    WriteCharProperties(properties, sprms, header.GetTables());
    // A run longer than a CHPX holds is rebuilt from its converted properties alone.
    if (sprms.GetSize() > 255)
    {
        // Clearing the list also removes the special flag added above, so it is set again for a
        // reference before the conversion. If the conversion alone is still over 255 bytes there
        // is nothing left to drop, and the export fails.
        sprms.RemoveAll();
        if (reference)
            AppendSprm(sprms, sprmCFSpec, 1);
        WriteCharProperties(properties, sprms, header.GetTables());
        if (sprms.GetSize() > 255)
            KORV_INTERNAL_ERROR();
    }
    return sprms;
}

// The position of the block's last character, or null for a block without text.
Korv::CPtr<Text::ITextPosition> LastCharacter(Text::IBlock* block)
{
    if (!block)
        return nullptr;
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    if (!range || range->IsEmpty())
        return nullptr;
    // The move is made on a clone, so the end position taken from the range stays where it is.
    Korv::CPtr<Text::ITextPosition> last = range->GetEnd()->Clone();
    if (last->Move(-1, 0) == 0)
        return nullptr;
    return last;
}

// The paragraph run: the kept sprms and then the conversion, the conversion alone when both do
// not fit a page.
CPapx BuildParagraphRun(CFileHeader& header, Text::IBlock* block, const CParagraphProperties& properties)
{
    CPapx papx;
    // The style index is held beside the sprm list, so it survives when the list is cleared below.
    // A paragraph without a block gets noStyleIndex.
    papx.istd = static_cast<std::uint16_t>(block ? GetStyleIndexOf(header, block->GetStyle()) : noStyleIndex);
    if (CBlockStorage* kept = GetKeptBlock(block))
        papx.list = kept->sprms;
    WriteParagraphProperties(properties, papx.list, header.GetTables().styleSheet);
    // For example, a list that has grown to 500 bytes is over the 484 allowed: it is emptied and
    // filled from the conversion only. The size is tested again, as an oversized list cannot be
    // stored.
    if (papx.list.GetSize() > maxParagraphSprms)
    {
        papx.list.RemoveAll();
        WriteParagraphProperties(properties, papx.list, header.GetTables().styleSheet);
        if (papx.list.GetSize() > maxParagraphSprms)
            KORV_INTERNAL_ERROR();
    }
    return papx;
}

// Writes a closing mark and its character run. The mark takes the formatting of the block's last
// character; a null or empty block gives a run with empty properties. The paragraph run is left to
// the caller, who must add it before anything else is written, so that both end at the same
// position.
void WriteMark(CFileHeader& header, Korv::CArchive& ar, char16_t mark, Text::IBlock* block)
{
    ar << static_cast<std::uint16_t>(mark);
    Korv::CPtr<Text::ITextPosition> last = LastCharacter(block);
    Text::IBlock* paragraph = last ? last->GetParagraph() : nullptr;
    header.AddCharRun(ar.GetPosition(), BuildCharSprms(header, paragraph, last.Get()));
}

// An item without a parent does not count as a last child, so callers may use GetParent() freely
// once this has returned true.
bool IsLastChild(const Quillex::CDomItem* item)
{
    return item->GetParent() && item->GetParent()->GetLastChild() == item;
}

// Writes no character of its own: the mark that ends the section is the one its last paragraph has
// just written, and the section end is recorded at the position behind it.
class CDocDomSection : public Quillex::CDomItem
{
public:
    CDocDomSection(CDocExportContext& context, Text::IBlock* block) : CDomItem(block), m_context(context) {}
    int GetKind() const override { return Quillex::domSection; }
    void WriteEnd(Korv::CArchive& ar) override
    {
        // Without a paragraph as last child no section mark would have been written, for instance
        // when a table came last.
        if (!GetLastChild() || GetLastChild()->GetKind() != Quillex::domParagraph)
            KORV_INTERNAL_ERROR();
        CBlockStorage* kept = GetKeptBlock(GetBlock());
        // Every section gets its SEPX: LibreOffice takes a section without one for none and then
        // finds none of its headers and footers.
        CByteList sprms;
        AppendSprm(sprms, sprmSBkc, bkcNewPage);
        // The endnote numbering of the file's properties, which LibreOffice reads from here.
        AppendSprm(sprms, sprmSNfcEdnRef, nfcLowerRoman);
        // The whole document's headers and footers at the main body go with the first section.
        Text::IBlock* body = GetParent() && GetParent()->GetFirstChild() == this ? GetParent()->GetBlock() : nullptr;
        // Kept sprms replace the list built here as a whole, so the title page flag is worked out
        // only for a section without them.
        if (!kept && (HasForeignTitlePage(GetBlock()) || Quillex::HasWordFirstPageHeaderFooter(body)))
            AppendSprm(sprms, sprmSFTitlePage, 1);
        m_context.header.AddSectionEnd(GetFileCp(ar.GetPosition()), kept ? &kept->sprms : &sprms);
    }

private:
    CDocExportContext& m_context;
};

// Adds only its kind. The table's format and style reach the file through its rows, which read
// them from the table block.
class CDocDomTable : public Quillex::CDomItem
{
public:
    using CDomItem::CDomItem;
    int GetKind() const override { return Quillex::domTable; }
};

// Like the section, a cell relies on its last paragraph for its mark. A cell that is empty or ends
// in a nested table would have none, so its end is refused.
class CDocDomCell : public Quillex::CDomCellItem
{
public:
    explicit CDocDomCell(Text::ITableCell* cell) : CDomCellItem(cell) {}
    int GetKind() const override { return Quillex::domCell; }
    void WriteEnd(Korv::CArchive&) override
    {
        if (!GetLastChild() || GetLastChild()->GetKind() != Quillex::domParagraph)
            KORV_INTERNAL_ERROR();
    }
};

// Represents one table row. Its cells have written their text and marks by the time WriteEnd runs,
// which then adds the row's own mark with a paragraph run holding the cell definitions.
class CDocDomRow : public Quillex::CDomItem
{
public:
    CDocDomRow(CDocExportContext& context, Text::IBlock* block) : CDomItem(block), m_context(context) {}
    int GetKind() const override { return Quillex::domRow; }
    void WriteEnd(Korv::CArchive& ar) override
    {
        CFileHeader& header = m_context.header;
        CTableRowProperties row;
        Text::IBlock* table = nullptr;
        // A row without a block keeps the default table format and gets no style. With a block,
        // the parent must be the table itself, since format and style are read from there.
        if (Text::IBlock* block = GetBlock())
        {
            table = block->GetParent();
            if (!dynamic_cast<Text::ITable*>(table))
                KORV_INTERNAL_ERROR();
            row.format = table->GetBlockFormat(false);
        }
        if (!GetFirstChild() || GetFirstChild()->GetKind() != Quillex::domCell)
            KORV_INTERNAL_ERROR();
        // The first child must be a cell, and the walk stops at the first child of another kind,
        // so cells have to stand together at the front.
        for (Quillex::CDomItem* child = GetFirstChild(); child && child->GetKind() == Quillex::domCell; child = child->GetNext())
        {
            auto* cell = static_cast<Quillex::CDomCellItem*>(child);
            // Cell widths must have been set before the row ends; a negative one stops the export
            // instead of going into the row's definition.
            if (cell->GetWidth() < 0)
                KORV_INTERNAL_ERROR();
            Quillex::CWordCellDefinition definition;
            // The first cell of a vertical merge gets 1, the cells continuing it get 2, any other
            // cell 0. A cell merged over three rows thus gives 1, 2, 2 in the three row
            // definitions.
            definition.verticalMerge = cell->GetMergeState() == Quillex::CDomCellItem::firstMerged   ? 1
                                       : cell->GetMergeState() == Quillex::CDomCellItem::continuation ? 2
                                                                                                       : 0;
            definition.width = cell->GetWidth();
            if (Text::IBlock* cellBlock = cell->GetBlock())
                definition.cellFormat = cellBlock->GetBlockFormat(GetBlock() == nullptr);
            row.cells.push_back(definition);
        }
        const int level = GetTableNestingLevel();
        // Only a row of an outermost table ends in 0x0007. A row at level 2 ends in 0x000D like a
        // plain paragraph and is told apart by the row end property and the table depth of its
        // paragraph run.
        WriteMark(header, ar, level == 1 ? 0x0007 : 0x000D, GetBlock());
        CParagraphProperties mark;
        mark.tableDepth = level;
        mark.rowEnd = mark.innerCell = mark.inTable = true;
        CPapx papx;
        papx.istd = static_cast<std::uint16_t>(table ? GetStyleIndexOf(header, table->GetStyle()) : noStyleIndex);
        // Kept sprms of the row, then the paragraph properties that make this a row end, then the
        // row definition: what is built from the present cells comes last and so prevails over the
        // kept state.
        if (CBlockStorage* kept = GetKeptBlock(GetBlock()))
            papx.list = kept->sprms;
        WriteParagraphProperties(mark, papx.list, header.GetTables().styleSheet);
        WriteTableRowProperties(row, papx.list);
        header.AddParagraphRun(ar.GetPosition(), std::move(papx));
    }

private:
    CDocExportContext& m_context;
};

// Writes a paragraph's text run by run and then its mark, which may also close the cell or section
// around it. An item without a block writes no text but still gets its mark, so it can serve as
// the closing paragraph that cells and sections demand.
class CDocDomParagraph : public Quillex::CDomItem
{
public:
    CDocDomParagraph(CDocExportContext& context, Text::IBlock* block) : CDomItem(block), m_context(context) {}
    int GetKind() const override { return Quillex::domParagraph; }

    void WriteChildren(Korv::CArchive& ar, IProgressCallback*) override
    {
        Text::IBlock* block = GetBlock();
        if (!block)
            return;
        Text::ITextDocument* document = block->GetDocument();
        Quillex::ForEachFormatRun(block, [&](Text::ITextPosition* start, Text::ITextPosition* end) {
            // The state is told before the run is written, while the archive still stands at the
            // run's first character. This happens for each format run, not once per paragraph.
            if (m_context.state)
                m_context.state->EnterParagraph(ar, start);
            WriteRun(document, start, end, ar);
        });
    }

    void WriteEnd(Korv::CArchive& ar) override
    {
        CFileHeader& header = m_context.header;
        Text::IBlock* block = GetBlock();
        const int level = GetTableNestingLevel();
        const bool last = IsLastChild(this);
        // The last paragraph of an outermost cell closes it with 0x0007. Outside tables, the last
        // paragraph of a section closes it with 0x000C, but only if another item follows the
        // section: of two sections, the first ends in 0x000C and the second in 0x000D. Everything
        // else gets 0x000D.
        char16_t mark = 0x000D;
        if (level == 1 && last)
            mark = 0x0007;
        else if (level == 0 && last && GetParent()->GetKind() == Quillex::domSection && GetParent()->GetNext())
            mark = 0x000C;
        WriteMark(header, ar, mark, block);

        CParagraphProperties properties;
        properties.tableDepth = level;
        // A nested cell has no mark character of its own, so this property alone shows that the
        // 0x000D of its last paragraph also ends the cell.
        properties.innerCell = level >= 2 && last;
        properties.inTable = level > 0;
        if (block)
        {
            properties.format = HasKeptBlockRecord(block) ? block->GetBlockFormat(false) : Quillex::GetExportBlockFormat(block);
            properties.listOverride = header.GetListOverride(Quillex::GetLabellingList(block));
            // The level in the format is replaced by the nesting found in the lists, and its mask
            // bit is set so that the conversion takes it as given. A list override without a
            // nesting level is a contradiction and stops the export.
            if (properties.listOverride != 0)
            {
                const int listLevel = Quillex::GetListNestingLevel(block);
                if (listLevel < 0)
                    KORV_INTERNAL_ERROR();
                properties.format.ListLevel = listLevel;
                properties.format.Mask |= Text::bfListLevel;
            }
        }
        CPapx papx = BuildParagraphRun(header, block, properties);
        // LibreOffice lets a paragraph after a list paragraph go on in that list unless it says
        // that it is in none.
        if (properties.listOverride == 0 && m_context.afterListParagraph && !GetKeptBlock(block))
            AppendSprm(papx.list, sprmPIlfo, 0);
        // Updated only after the test above has read the previous paragraph's value. The flag
        // lives in the shared context, so it passes over cell and section borders too, following
        // the order of writing.
        m_context.afterListParagraph = properties.listOverride != 0;
        // A heading of another format carries its level: readers take it for one by that alone.
        if (block && !GetKeptBlock(block) && papx.list.GetSize() + 3 <= maxParagraphSprms)
            if (const int outline = Quillex::GetOutlineLevel(block); outline != 0)
                AppendSprm(papx.list, sprmPOutLvl, outline - 1);
        header.AddParagraphRun(ar.GetPosition(), std::move(papx));
    }

private:
    void WriteRun(Text::ITextDocument* document, Text::ITextPosition* start, Text::ITextPosition* end, Korv::CArchive& ar)
    {
        CFileHeader& header = m_context.header;
        bool reference = false;
        // Note references are recorded before the run's text is written, at the position of its
        // first character, while character runs are recorded behind their last. An anchor
        // attribute of another class stops the export.
        if (Korv::IObject* note = document->GetObjectAttribute(Quillex::footnoteAnchorClassName, start))
        {
            auto* anchor = dynamic_cast<Quillex::CFootnoteAnchor*>(note);
            if (!anchor)
                KORV_INTERNAL_ERROR();
            header.AddFootnoteReference(ar.GetPosition(), anchor);
            reference = true;
        }
        if (Korv::IObject* note = document->GetObjectAttribute(Quillex::endnoteAnchorAttributeName, start))
        {
            auto* anchor = dynamic_cast<Quillex::CFootnoteAnchor*>(note);
            if (!anchor)
                KORV_INTERNAL_ERROR();
            header.AddEndnoteReference(ar.GetPosition(), anchor);
            reference = true;
        }
        if (m_context.foreign)
            m_context.foreign->WriteReference(header, ar, start);
        const Korv::CUnicodeString text = document->GetText(start, end, 0);
        Korv::CUnicodeString written;
        for (int i = 0; i < text.Length(); ++i)
        {
            switch (text[i])
            {
            // The paragraph mark is dropped here because WriteEnd writes the closing character;
            // keeping it would end the paragraph twice.
            case Text::paragraphMark:
                break;
            case Text::lineSeparator:
                written += char16_t{0x000B};
                break;
            // The soft hyphen and, below, the non-breaking hyphen are control characters in a .doc
            // story, not their Unicode values. Each replaces one unit by one unit.
            case 0x00AD:
                written += char16_t{0x001F};
                break;
            case 0x2011:
                written += char16_t{0x001E};
                break;
            default:
                written += text[i];
            }
        }
        Korv::IObject* special = document->GetObjectAttribute(Quillex::noteMarkAttributeName, start);
        char16_t stored = 0;
        if (special)
        {
            auto* character = dynamic_cast<Quillex::CCharStorage*>(special);
            if (!character)
                KORV_INTERNAL_ERROR();
            stored = character->value;
        }
        Korv::CUnicodeString units;
        // An object placeholder becomes the stored character if the run has one and vanishes
        // otherwise: "a", placeholder, "b" gives three units with a stored character and "ab"
        // without. This follows the translation above, so the stored value is written unchanged.
        for (int i = 0; i < written.Length(); ++i)
        {
            if (written[i] != Text::objectReplacementChar)
                units += written[i];
            else if (special)
                units += stored;
        }
        // A run of nothing but dropped characters adds no character run, which would otherwise
        // have no length.
        if (units.IsEmpty())
            return;
        WriteUnits(ar, units);
        header.AddCharRun(ar.GetPosition(), BuildCharSprms(header, GetBlock(), start, reference));
    }

    CDocExportContext& m_context;
};
} // namespace

std::unique_ptr<Quillex::CDomItem> CreateDocItem(CDocExportContext& context, int kind, Text::IBlock* block)
{
    switch (kind)
    {
    case Quillex::domSection:
        return std::make_unique<CDocDomSection>(context, block);
    case Quillex::domTable:
        return std::make_unique<CDocDomTable>(block);
    case Quillex::domRow:
        return std::make_unique<CDocDomRow>(context, block);
    case Quillex::domCell:
        // A null block, or one that is not a table cell, yields a cell item without a block.
        return std::make_unique<CDocDomCell>(dynamic_cast<Text::ITableCell*>(block));
    case Quillex::domParagraph:
        return std::make_unique<CDocDomParagraph>(context, block);
    default:
        KORV_INTERNAL_ERROR();
    }
}

// Tells the item kind from the block's own type first and from kept records only after that.
// Sections and rows have no type tested here, so they are known by their record or as foreign
// sections; a block matching nothing gets null.
std::unique_ptr<Quillex::CDomItem> CreateDocItemForBlock(CDocExportContext& context, Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    if (dynamic_cast<Text::IParagraph*>(block))
        return CreateDocItem(context, Quillex::domParagraph, block);
    if (dynamic_cast<Text::ITable*>(block))
        return CreateDocItem(context, Quillex::domTable, block);
    if (dynamic_cast<Text::ITableCell*>(block))
        return CreateDocItem(context, Quillex::domCell, block);
    if (CBlockStorage* kept = GetKeptBlock(block))
    {
        // The kind comes from stored data, so it is checked against the range from section to
        // paragraph before an item is made from it.
        if (kept->kind < Quillex::domSection || kept->kind > Quillex::domParagraph)
            KORV_INTERNAL_ERROR();
        return CreateDocItem(context, kept->kind, block);
    }
    // An RTF import keeps its sections and rows as blocks of their own.
    if (auto* rtf = dynamic_cast<Quillex::IKeptBlockKind*>(block->GetAttribute(Quillex::rtfBlockStorageClassName)))
    {
        // Other kinds reported by an RTF record are not taken over; such a block goes on to the
        // foreign section test.
        const int kind = rtf->GetKeptBlockKind();
        if (kind == Quillex::domSection || kind == Quillex::domRow)
            return CreateDocItem(context, kind, block);
    }
    if (IsForeignSection(block))
        return CreateDocItem(context, Quillex::domSection, block);
    return nullptr;
}

void WriteGuardParagraphMark(CFileHeader& header, Korv::CArchive& ar)
{
    ar << std::uint16_t{0x000D};
    // Both runs end at the same position, right behind the mark, as they do for the marks of the
    // story items.
    header.AddCharRun(ar.GetPosition(), {});
    header.AddParagraphRun(ar.GetPosition(), CPapx{});
}
} // namespace Doc
