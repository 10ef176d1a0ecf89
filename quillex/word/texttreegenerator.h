// The builder through which the RTF and .doc importers turn their flat event streams into a
// block tree. Those formats tell a paragraph's table level only when it ends and a row's cells
// only when the row ends, so blocks are made on demand, each paragraph is placed when it ends and
// each table's grid is computed when the table is complete.
//
// Shape of the result: the main body holds sections; a section holds paragraphs, tables and
// lists; a table holds rows; a row holds cells; a cell holds paragraphs, tables and lists. Each
// section carries six or no header and footer bodies.
#pragma once

#include "word/wordstorages.h"

#include <text/formats.h>

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

namespace Text
{
class IAuxBody;
class IBlock;
class IParagraph;
class IPicture;
class IStyle;
class ITableCell;
class ITextDocument;
class ITextPosition;
class ITextRange;
} // namespace Text

namespace Quillex
{
// How the labels of a level of a list are counted (general/listnumbering.h).
struct CListLevelNumbering
{
    Korv::CUnicodeString counter; // empty: the block counts on its own
    int start = 1;
    // Not empty: the instance that starts the count again where its first block of the level is.
    Korv::CUnicodeString restart;
};

// What an importer knows of its list definitions.
class IListTable
{
public:
    virtual ~IListTable() = default;
    // The number format of a level of a list; it becomes the list block's list type.
    virtual int GetLevelNumberFormat(int listIdentifier, int level) = 0;
    virtual CListLevelNumbering GetLevelNumbering(int /*listIdentifier*/, int /*level*/) { return {}; }
};

// One cell of a row as the importer read it.
struct CWordCellDefinition
{
    // Attached to the cell under the name (the importer's kept cell properties); may be null.
    Korv::IObject* object = nullptr;
    Korv::CUnicodeString attributeName;
    // 0 none, 1 first of a merged run, 2 merged into the cell before (left) or above.
    int horizontalMerge = 0;
    int verticalMerge = 0;
    // Twips.
    int width = 0;
    Text::CBlockFormat cellFormat;
};

// A place in a document still being built.
class CBlockOffset
{
public:
    // An offset past the paragraph's length is an internal error.
    void Set(Text::IParagraph* paragraph, int offset);
    Text::IParagraph* GetParagraph() const { return m_paragraph.Get(); }
    int GetOffset() const { return m_offset; }
    // A null paragraph is an internal error.
    Korv::CPtr<Text::ITextPosition> CreatePosition() const;

private:
    Korv::CPtr<Text::IParagraph> m_paragraph;
    int m_offset = 0;
};

class CWordTextTreeGenerator
{
public:
    // Empties the document's main body and opens a paragraph in a new section. Format code 0
    // .doc, 1 RTF.
    CWordTextTreeGenerator(Text::ITextDocument* document, int formatCode);
    CWordTextTreeGenerator(const CWordTextTreeGenerator&) = delete;
    CWordTextTreeGenerator& operator=(const CWordTextTreeGenerator&) = delete;

    // Parts.
    // The section that ends; the next text starts a new one.
    Text::IBlock* EndPart();
    // Saves the state and continues in a new aux body at the anchor.
    Text::IAuxBody* BeginAuxBody(Text::IBlock* anchor);
    // Kinds 0 to 5 in the order of a .doc section's header and footer stories; a repeated kind
    // replaces the earlier content. Ended with EndAuxBody.
    Text::IAuxBody* BeginHeaderFooter(Text::IBlock* section, int kind);
    Text::IAuxBody* EndAuxBody();

    // Tables.
    // Null when no cell is open.
    Text::ITableCell* EndCell(bool deleted);
    // Null when no row is open.
    Text::IBlock* EndRow(const Korv::CArray<CWordCellDefinition>& cells, const Text::CBlockFormat& tableFormat,
                         Text::IStyle* tableStyle, bool deleted);
    // Some writers nest a table in a cell and never end that cell and its row. When the innermost
    // table has no row open and lies in a cell, its level is left and the cell and row around it
    // end as EndRow ends them; null, with nothing changed, otherwise. An open paragraph stays open.
    Text::IBlock* EndRowAroundNestedTable(const Korv::CArray<CWordCellDefinition>& cells,
                                          const Text::CBlockFormat& tableFormat, Text::IStyle* tableStyle,
                                          bool deleted);
    // The number of tables around the place paragraphs go.
    int GetTableDepth() const { return TableDepth(); }
    // Closes the tables deeper than the level one at a time, each as a paragraph at the level
    // just below it would close it; an open paragraph stays open.
    void LeaveTableLevels(int level);

    // Content.
    // The end of every paragraph: placed at its table level (0 outside tables), with its
    // format, style and list identifier (0: none).
    Text::IParagraph* AddListParagraph(int tableLevel, int listIdentifier, const Text::CBlockFormat& format,
                                       Text::IStyle* style, bool deleted);
    // The inserted text's range; null when the text went into a field's code or result string.
    Korv::CPtr<Text::ITextRange> AddTextRun(const Korv::CUnicodeString& text, bool deleted,
                                            const Text::CCharFormat& format, Text::IStyle* style);
    // A new picture character whose image the importer sets; null inside a field code or for
    // deleted content.
    Text::IPicture* AddPicture(bool deleted, const Text::CCharFormat& format, Text::IStyle* style);

    // Fields: begin, optional separator, end; fields nest. A field inside another field's code
    // ends with EndNestedField, any other with EndField.
    void BeginField(CFieldStorage* field);
    CFieldStorage* SeparateField();
    bool IsInFieldCode() const;
    CFieldStorage* EndNestedField();
    CFieldStorage* EndField();

    // Removes deleted content, builds the list blocks, drops header and footer bodies left
    // empty, normalizes and hands the document back; the generator holds nothing afterwards.
    Korv::CPtr<Text::ITextDocument> Finish(IListTable* lists);

    // The open paragraph before its mark; without one, the last paragraph at its full length.
    void GetCurrentOffset(CBlockOffset& offset) const;

    // Read access for the importers.
    Text::ITextDocument* GetDocument() const { return m_document.Get(); }
    Text::IBlock* GetContainer() const { return m_container.Get(); }
    Text::IParagraph* GetOpenParagraph() const { return m_paragraph.Get(); }
    // The section of the main body being filled, or null (in an aux body, or between sections).
    Text::IBlock* GetCurrentSection() const;
    int GetFieldCount() const { return m_fields.GetSize(); }
    // The innermost open field and where its result begins; null without one.
    CFieldStorage* GetCurrentField() const;
    Text::ITextPosition* GetCurrentFieldStart() const;
    int GetFormatCode() const { return m_formatCode; }

    // A file's table levels open this many tables at most.
    static constexpr int maxTableDepth = 64;

private:
    struct CFieldEntry
    {
        Korv::CPtr<Text::ITextPosition> start;
        Korv::CPtr<CFieldStorage> field;
    };

    // A new block by registered name, parentless.
    static Korv::CPtr<Text::IBlock> NewBlock(const char16_t* className);
    Text::IBlock* MainBody() const;
    void EnsureParagraph();
    Korv::CPtr<Text::ITextPosition> GetCurrentEndPosition();
    int TableDepth() const;
    void SetTableLevel(int level);
    void OpenTableLevel();
    void OpenRowAndCell();
    void CloseTableLevel();
    void FinishTable(Text::IBlock* table);
    void PushState();
    void PopState();
    void RemoveDeletedBlocks();
    void RemoveDeletedText();
    void BuildLists(Text::IBlock* block, IListTable* lists);
    Text::IBlock* BuildList(Text::IBlock* first, int identifier, IListTable* lists);
    void SetNumbering(Text::IBlock& list, int identifier, int level, IListTable* lists);
    int ListIdentifierOf(Text::IBlock* block) const;
    void RemoveEmptyHeaders();

    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CPtr<Text::IBlock> m_container;
    Korv::CPtr<Text::IParagraph> m_paragraph;
    Korv::CPtr<Text::IParagraph> m_lastParagraph;
    Korv::CArray<Korv::CPtr<Text::IBlock>> m_savedContainers;
    Korv::CArray<Korv::CPtr<Text::IParagraph>> m_savedParagraphs;
    Korv::CArray<Korv::CPtr<Text::IParagraph>> m_savedLastParagraphs;
    Korv::CArray<CFieldEntry> m_fields;
    int m_formatCode;
    Korv::CArray<Korv::CPtr<Text::IBlock>> m_deletedBlocks;
};

// The attribute names the generator uses while building.
inline constexpr const char16_t* mergeTypeAttributeName = u"ZVK.Qlx.Word.MergeType";
inline constexpr const char16_t* deletedTextAttributeName = u"ZVK.Qlx.Word.DTM";
} // namespace Quillex
