// Small readers that others are built from: the value of one control word per group level, and
// the reader that fills a border from the border words after a border-side word.
#pragma once

#include "rtf/rtfproperties.h"

#include <korv/containers.h>
#include <korv/string.h>

#include <memory>
#include <utility>
#include <vector>

namespace Rtf
{
class CParser;
struct CHandlerKey;

class CStackedPropertyReader
{
public:
    CStackedPropertyReader(const Korv::CUnicodeString& keyword, int defaultValue);

    // The keyword, the reset word (when not empty), then group start and group end.
    void RegisterHandlers(CParser& parser, const Korv::CUnicodeString& resetWord);
    void Reset(int value);
    int Current() const { return m_values.Last(); }

private:
    void OnKeyword(const CHandlerKey& event, CParser& parser);
    void OnReset(const CHandlerKey& event, CParser& parser);
    void OnGroupStart(const CHandlerKey& event, CParser& parser);
    void OnGroupEnd(const CHandlerKey& event, CParser& parser);

    Korv::CArray<int> m_values;
    Korv::CUnicodeString m_keyword;
    int m_defaultValue;
};

class CBorderReader
{
public:
    void RegisterHandlers(CParser& parser);
    // The border that the following border words fill; a null set stops filling.
    void SetTarget(CPropertySet* target, const Korv::CUnicodeString& borderName);
    void ClearTarget() { SetTarget(nullptr, {}); }
    bool HasTarget() const { return m_target != nullptr; }

private:
    CBorderProperty* TargetBorder() const;
    void OnSpace(const CHandlerKey& event, CParser& parser);
    void OnColour(const CHandlerKey& event, CParser& parser);
    void OnWidth(const CHandlerKey& event, CParser& parser);
    void OnStyle(const CHandlerKey& event, CParser& parser);

    CPropertySet* m_target = nullptr;
    Korv::CUnicodeString m_borderName;
};

CBorderReader* FindBorderReader(const CParser& parser);

// Collects the row being defined ("\trowd" to "\row"): the row's properties and one set per cell
// definition, each closed by "\cellx", with the table depth and the in-table flag of the paragraph.
// It interprets no value: every table word goes into its set under its own name.
class CTableReader
{
public:
    CTableReader();
    ~CTableReader();
    CTableReader(const CTableReader&) = delete;
    CTableReader& operator=(const CTableReader&) = delete;

    // The border reader must be registered on the parser already.
    void RegisterHandlers(CParser& parser);

    int TableDepth() const { return m_tableDepth.Current(); }
    int InTable() const { return m_inTable.Current(); }
    const CPropertySet& RowProperties() const { return m_rowProperties; }
    // One set per cell definition; the last is the one being filled after the last "\cellx".
    const Korv::CArray<std::unique_ptr<CPropertySet>>& CellProperties() const { return m_cellProperties; }
    // True once after a nested row gave back the definitions around it, until a row uses them or
    // new ones start; a row the file never ends may end with those.
    bool TakeOuterRowDefinition() { return std::exchange(m_outerRowRestored, false); }

private:
    void OnStartRow(const CHandlerKey& event, CParser& parser);
    void OnStartNestedRowProperties(const CHandlerKey& event, CParser& parser);
    void OnEndCellDefinition(const CHandlerKey& event, CParser& parser);
    void OnEndRow(const CHandlerKey& event, CParser& parser);
    void OnEndNestedRow(const CHandlerKey& event, CParser& parser);
    void OnSkipGroup(const CHandlerKey& event, CParser& parser);
    void OnRowValue(const CHandlerKey& event, CParser& parser);
    void OnRowFlag(const CHandlerKey& event, CParser& parser);
    void OnRowBorder(const CHandlerKey& event, CParser& parser);
    void OnCellValue(const CHandlerKey& event, CParser& parser);
    void OnCellFlag(const CHandlerKey& event, CParser& parser);
    void OnCellBorder(const CHandlerKey& event, CParser& parser);

    void ClearRow(CParser& parser);
    CPropertySet& LastCell();
    void StartBorder(CPropertySet& target, const CHandlerKey& event, CParser& parser);

    struct CRowDefinition
    {
        CPropertySet row;
        Korv::CArray<std::unique_ptr<CPropertySet>> cells;
    };

    CStackedPropertyReader m_tableDepth;
    CStackedPropertyReader m_inTable;
    CPropertySet m_rowProperties;
    Korv::CArray<std::unique_ptr<CPropertySet>> m_cellProperties;
    // The definitions that nested row properties replaced, given back when the nested row ends:
    // a writer may end the row around a nested table without repeating them.
    std::vector<std::unique_ptr<CRowDefinition>> m_outerRows;
    bool m_outerRowRestored = false;
};

// The six lists of table words: row words with a value, row flags, row borders, cell words with a
// value, cell flags, cell borders.
enum TTableWordList : int
{
    twRowValue,
    twRowFlag,
    twRowBorder,
    twCellValue,
    twCellFlag,
    twCellBorder,
    twListCount
};
const Korv::CArray<Korv::CUnicodeString>& GetTableWords(TTableWordList list);
void AddTableWords();
void RemoveTableWords();

// The 31 border-style words in their fixed order.
const Korv::CArray<Korv::CUnicodeString>& GetBorderStyleWords();
void AddBorderStyleWords();
void RemoveBorderStyleWords();
} // namespace Rtf
