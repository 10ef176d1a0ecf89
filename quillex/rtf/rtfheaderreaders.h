// The readers of the header's font, colour, list and list override tables. Each takes the text
// key over while its table's group is open, so table text never reaches the document.
#pragma once

#include "rtf/rtfheadertables.h"

#include <korv/string.h>

#include <memory>
#include <utility>
#include <vector>

namespace Rtf
{
class CParser;
struct CHandlerKey;

class CFontTableReader
{
public:
    explicit CFontTableReader(CHeaderTables* tables) : m_tables(tables) {}
    void RegisterHandlers(CParser& parser);

private:
    void OnFontTable(const CHandlerKey& event, CParser& parser);
    void OnDefaultFont(const CHandlerKey& event, CParser& parser);
    void OnFontNameText(const CHandlerKey& event, CParser& parser);
    void OnFontCharset(const CHandlerKey& event, CParser& parser);
    void OnFontCodePage(const CHandlerKey& event, CParser& parser);
    void OnFontNumber(const CHandlerKey& event, CParser& parser);
    void OnFontTableEnd(const CHandlerKey& event, CParser& parser);
    CFontEntry* CurrentFont();

    CHeaderTables* m_tables;
    std::int32_t m_currentFont = -1;
};

class CColorTableReader
{
public:
    explicit CColorTableReader(CHeaderTables* tables) : m_colours(&tables->colours) {}
    void RegisterHandlers(CParser& parser);

private:
    void OnColorTable(const CHandlerKey& event, CParser& parser);
    void OnColorText(const CHandlerKey& event, CParser& parser);
    void OnRed(const CHandlerKey& event, CParser& parser);
    void OnGreen(const CHandlerKey& event, CParser& parser);
    void OnBlue(const CHandlerKey& event, CParser& parser);
    void OnColorTableEnd(const CHandlerKey& event, CParser& parser);
    void AddComponent(const CHandlerKey& event, int shift);

    Korv::CArray<CColorEntry>* m_colours;
};

// Reads the text of level-text groups, each on a parser of its own, as if that parser were new.
// One parser serves every group that leaves it as it found it (no handler added or removed, no
// font code page read), as the level texts of common writers do: a long list table has thousands.
class CLevelTextReader
{
public:
    CLevelTextReader();
    ~CLevelTextReader();
    CLevelTextReader(const CLevelTextReader&) = delete;
    CLevelTextReader& operator=(const CLevelTextReader&) = delete;
    // The text of a group's bytes decoded in the code page the group starts in; empty when the
    // group cannot be read.
    Korv::CUnicodeString Read(const Korv::CString& source, int codePage);

private:
    void OnText(const CHandlerKey& event, CParser& parser);

    std::unique_ptr<CParser> m_parser;
    unsigned m_version = 0; // the handler table's version as the parser was made
    Korv::CUnicodeString m_text;
};

class CListTableReader
{
public:
    explicit CListTableReader(CHeaderTables* tables) : m_lists(&tables->lists), m_starts(&tables->listStarts) {}
    void RegisterHandlers(CParser& parser);

private:
    void OnListTable(const CHandlerKey& event, CParser& parser);
    void OnList(const CHandlerKey& event, CParser& parser);
    void OnListId(const CHandlerKey& event, CParser& parser);
    void OnListLevel(const CHandlerKey& event, CParser& parser);
    void OnLevelNumberFormat(const CHandlerKey& event, CParser& parser);
    void OnLevelStart(const CHandlerKey& event, CParser& parser);
    void OnLevelText(const CHandlerKey& event, CParser& parser);
    void OnListEnd(const CHandlerKey& event, CParser& parser);
    void OnListTableEnd(const CHandlerKey& event, CParser& parser);
    void OnListOutsideTable(const CHandlerKey& event, CParser& parser);

    int m_openTables = 0;
    std::int32_t m_listId = -1;
    bool m_hasListId = false;
    Korv::CHashMap<std::int32_t, CListEntry>* m_lists;
    Korv::CHashMap<std::int32_t, CListLevelStarts>* m_starts;
    CListEntry m_entry;
    CListLevelStarts m_entryStarts;
    CLevelTextReader m_levelText;
};

class CListOverrideTableReader
{
public:
    explicit CListOverrideTableReader(CHeaderTables* tables)
        : m_overrides(&tables->listOverrides), m_starts(&tables->overrideStarts)
    {
    }
    void RegisterHandlers(CParser& parser);

private:
    void OnListOverrideTable(const CHandlerKey& event, CParser& parser);
    void OnListOverride(const CHandlerKey& event, CParser& parser);
    void OnListId(const CHandlerKey& event, CParser& parser);
    void OnOverrideNumber(const CHandlerKey& event, CParser& parser);
    void OnListLevel(const CHandlerKey& event, CParser& parser);
    void OnLevelNumberFormat(const CHandlerKey& event, CParser& parser);
    void OnOverrideLevel(const CHandlerKey& event, CParser& parser);
    void OnOverrideStart(const CHandlerKey& event, CParser& parser);
    void OnLevelStart(const CHandlerKey& event, CParser& parser);
    void OnLevelText(const CHandlerKey& event, CParser& parser);
    void OnListOverrideEnd(const CHandlerKey& event, CParser& parser);
    void OnListOverrideTableEnd(const CHandlerKey& event, CParser& parser);

    Korv::CHashMap<std::int32_t, CListOverrideEntry>* m_overrides;
    Korv::CHashMap<std::int32_t, CListLevelStarts>* m_starts;
    CListOverrideEntry m_entry;
    CListLevelStarts m_entryStarts;
    std::int32_t m_overrideNumber = -1;
    CLevelTextReader m_levelText;
};

// The number or bullet text that a writer puts before a list paragraph ("listtext", "pntext").
// It never reaches the text directly: the importer keeps it as the paragraph's label only where
// the paragraph belongs to no list that the file defines.
class CListLabelReader
{
public:
    CListLabelReader();
    ~CListLabelReader();
    CListLabelReader(const CListLabelReader&) = delete;
    CListLabelReader& operator=(const CListLabelReader&) = delete;
    void RegisterHandlers(CParser& parser);
    // The text of the last label group since the last take; empty when there was none.
    Korv::CUnicodeString TakeLabel() { return std::exchange(m_label, {}); }

private:
    void OnLabel(const CHandlerKey& event, CParser& parser);
    void OnLabelText(const CHandlerKey& event, CParser& parser);

    Korv::CUnicodeString m_label;
    // Reads each label group alone, so that nothing inside it (paragraph or cell ends, fields,
    // pictures) acts on the document; made at the first label.
    std::unique_ptr<CParser> m_reader;
};

// Paragraph numbering of the older form: a "pn" group among a paragraph's properties numbers or
// bullets it, and "pard" ends it. Its texts ("pntxta", "pntxtb") never reach the document.
struct CLegacyNumbering
{
    enum TKind : int
    {
        none,
        bullet,      // "pnlvlblt"
        body,        // "pnlvlbody", a simple numbered list
        outline,     // "pnlvlN", level N of an outline
        continuation // "pnlvlcont": no number of its own
    };
    TKind kind = none;
    std::int32_t listType = 1; // the text engine's list type
    int level = 0;             // from 0; outlines only
    friend bool operator==(const CLegacyNumbering&, const CLegacyNumbering&) = default;
};

class CLegacyNumberingReader
{
public:
    CLegacyNumberingReader();
    ~CLegacyNumberingReader();
    CLegacyNumberingReader(const CLegacyNumberingReader&) = delete;
    CLegacyNumberingReader& operator=(const CLegacyNumberingReader&) = delete;
    void RegisterHandlers(CParser& parser);
    const CLegacyNumbering& Current() const { return m_levels.back(); }

private:
    void OnNumbering(const CHandlerKey& event, CParser& parser);
    void OnKind(const CHandlerKey& event, CParser& parser);
    void OnNumberFormat(const CHandlerKey& event, CParser& parser);
    void OnReset(const CHandlerKey& event, CParser& parser);
    void OnGroupStart(const CHandlerKey& event, CParser& parser);
    void OnGroupEnd(const CHandlerKey& event, CParser& parser);

    // One value per open group, as the paragraph's other properties are kept.
    std::vector<CLegacyNumbering> m_levels;
    CLegacyNumbering m_reading;
    // Reads each numbering group alone; made at the first one.
    std::unique_ptr<CParser> m_reader;
};

// One style definition of the style sheet: its number, base and next style and name; the format
// reader reads its formatting words as it reads body text.
class CStyleReader
{
public:
    explicit CStyleReader(CHeaderTables* tables) : m_tables(tables) {}

    void Begin(CParser& parser);
    void End(CParser& parser);
    const CStyleEntry& Entry() const { return m_entry; }
    std::int32_t StyleNumber() const { return m_styleNumber; }

private:
    void OnStyleNameText(const CHandlerKey& event, CParser& parser);
    void OnNextStyle(const CHandlerKey& event, CParser& parser);
    void OnBasedOn(const CHandlerKey& event, CParser& parser);
    void OnStyleNumber(const CHandlerKey& event, CParser& parser);
    void OnStyleGroupEnd(const CHandlerKey& event, CParser& parser);

    CHeaderTables* m_tables;
    CStyleEntry m_entry;
    std::int32_t m_styleNumber = 0;
};

// Follows the style sheet's groups and stores every first-level definition under its number.
class CStyleSheetReader
{
public:
    explicit CStyleSheetReader(CHeaderTables* tables) : m_styles(&tables->styles), m_styleReader(tables) {}
    void RegisterHandlers(CParser& parser);

private:
    void OnStyleSheet(const CHandlerKey& event, CParser& parser);
    void OnGroupOpen(const CHandlerKey& event, CParser& parser);
    void OnGroupClose(const CHandlerKey& event, CParser& parser);
    void OnStyleSheetEnd(const CHandlerKey& event, CParser& parser);

    Korv::CHashMap<std::int32_t, CStyleEntry>* m_styles;
    CStyleReader m_styleReader;
    std::int32_t m_depth = 0;
    bool m_active = false; // a style sheet inside the style sheet is not read again
};

// The name trimmed, without its final ";" and without the script suffix of its code page.
Korv::CUnicodeString CleanFontName(const Korv::CUnicodeString& name, int codePage);

// The list type of a "levelnfc" value: the first row of the level format table, 1 when none.
std::int32_t ListTypeOfLevelFormat(int levelFormat);
// The "levelnfc" value of a list type: the first row that gives it, -1 when none.
int LevelFormatOfListType(std::int32_t listType);
void AddLevelFormats();
void RemoveLevelFormats();
} // namespace Rtf
