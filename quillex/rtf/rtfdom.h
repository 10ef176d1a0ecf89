// The nodes of the RTF writer's export tree: sections, tables, rows, cells and paragraphs, each
// writing its opening markup, its children and its closing markup.
#pragma once

#include "general/exporttree.h"

#include <text/formats.h>

#include <korv/string.h>

namespace Text
{
class ITextPosition;
}

namespace Rtf
{
class CBlockStorage;
class CExporter;
class CFileHeader;

// The kept RTF properties of the item's block; null when it has none.
CBlockStorage* GetRtfBlockStorage(const Quillex::CDomItem* item);
// "\intbl" and the item's table nesting level.
void WriteInTableMark(const Quillex::CDomItem* item, Korv::CArchive& ar);

class CDomRtfSection : public Quillex::CDomItem
{
public:
    CDomRtfSection(CExporter* exporter, Text::IBlock* block) : CDomItem(block), m_exporter(exporter) {}
    int GetKind() const override { return Quillex::domSection; }
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;

private:
    CExporter* m_exporter;
};

class CDomRtfTable : public Quillex::CDomItem
{
public:
    using CDomItem::CDomItem;
    int GetKind() const override { return Quillex::domTable; }
};

class CDomRtfRow : public Quillex::CDomItem
{
public:
    explicit CDomRtfRow(Text::IBlock* block);
    int GetKind() const override { return Quillex::domRow; }
    // Rows check no progress themselves: their cells do.
    void Write(Korv::CArchive& ar, IProgressCallback* progress) override;
    void WriteRowDefinition(Korv::CArchive& ar) const;

private:
    Text::CBlockFormat m_format;
};

class CDomRtfCell : public Quillex::CDomCellItem
{
public:
    // A null cell gives a cell of no width, merge state 0 and an empty format.
    CDomRtfCell(const CFileHeader* header, Text::ITableCell* cell);
    int GetKind() const override { return Quillex::domCell; }
    void WriteEnd(Korv::CArchive& ar) override;
    // The cell's part of the row definition; right is the running sum of widths.
    void WriteDefinition(Korv::CArchive& ar, int right) const;

private:
    Text::CBlockFormat m_format;
    const CFileHeader* m_header;
};

class CDomRtfParagraph : public Quillex::CDomItem
{
public:
    CDomRtfParagraph(CExporter* exporter, Text::IBlock* block) : CDomItem(block), m_exporter(exporter) {}
    int GetKind() const override { return Quillex::domParagraph; }
    void WriteStart(Korv::CArchive& ar) override;
    void WriteChildren(Korv::CArchive& ar, IProgressCallback* progress) override;
    void WriteEnd(Korv::CArchive& ar) override;

    // Writes the character properties at the position; answers the code page of what follows.
    int WriteCharacterProperties(Text::ITextPosition* position, Korv::CArchive& ar);

private:
    void WriteParagraphProperties(Korv::CArchive& ar);
    void WriteTextPiece(Text::ITextPosition* start, Text::ITextPosition* end, Korv::CArchive& ar);
    // Ends a superscript or subscript that the last properties began, right after what they
    // cover: readers that keep such text aside until it ends would otherwise lose what follows.
    void EndSuperSub(Korv::CArchive& ar);
    // The note or comment of a reference character that the DOCX importer tagged.
    void WriteDocxReference(Text::ITextPosition* start, Korv::CArchive& ar);

    CExporter* m_exporter;
    bool m_superSub = false;
};
} // namespace Rtf
