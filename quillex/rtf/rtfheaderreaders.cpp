/*
 * Collects what an RTF header defines, namely fonts, colours, lists, list overrides and styles,
 * and also list labels and the older paragraph numbering. While a table or a style definition is
 * open, its reader overrides the text handlers, so names do not reach the document, and adds
 * handlers for the inner words; both are undone when the group ends. Level texts, labels and old
 * numbering are instead skipped on the main parser and read again on a private one through
 * ReadGroupAlone. AddLevelFormats has to run before level formats are looked up, and a style
 * definition needs a CFormatReader on the parser.
 */
#include "rtf/rtfheaderreaders.h"

#include "general/listnumbering.h"

#include "rtf/rtfformatie.h"
#include "rtf/rtfformatreader.h"
#include "rtf/rtfparser.h"

#include <quillex/errors.h>

#include <korv/file.h>

#include <string>

namespace Rtf
{
namespace
{
struct CLevelFormat
{
    int levelFormat;
    std::int32_t listType;
};
// Row order matters, because both lookups take the first match. Format 23 stands in three rows, so
// reading it gives list type 6, while list types 6, 7 and 8 all lead back to 23.
constexpr CLevelFormat levelFormatRows[] = {{0, 1}, {1, 5}, {2, 4}, {3, 3}, {4, 2}, {23, 6}, {23, 7}, {23, 8}, {255, 0}};

// A function-local static is built on first use, so code that runs during start-up can fill it
// whatever the initialisation order. It stays empty until AddLevelFormats runs.
Korv::CArray<CLevelFormat>& LevelFormats()
{
    static Korv::CArray<CLevelFormat> table;
    return table;
}

// A missing parameter becomes -1, which callers cannot tell from a written -1; where that matters
// they look at event.hasParameter or keep a flag of their own.
std::int32_t ParameterOf(const CHandlerKey& event)
{
    return event.hasParameter ? event.parameter : -1;
}

const CHandlerKey textKey(ET_Text);
// Handlers under this key are added from inside the group whose end they wait for. The readers
// below take their word and text handlers off themselves, but not these.
const CHandlerKey endOfGroup(ET_GroupEndAtDepth);
} // namespace

void AddLevelFormats()
{
    for (const CLevelFormat& row : levelFormatRows)
        LevelFormats().Add(row);
}

void RemoveLevelFormats()
{
    LevelFormats().RemoveAll();
}

// Falls back to 1 for a format without a row, which also covers the -1 of a missing parameter: 4
// gives 2, 5 gives 1. With the table still empty everything gives 1.
std::int32_t ListTypeOfLevelFormat(int levelFormat)
{
    for (const CLevelFormat& row : LevelFormats())
        if (row.levelFormat == levelFormat)
            return row.listType;
    return 1;
}

// The reverse lookup has no default type to offer, so an unknown list type gives -1: 8 gives 23, 9
// gives -1.
int LevelFormatOfListType(std::int32_t listType)
{
    for (const CLevelFormat& row : LevelFormats())
        if (row.listType == listType)
            return row.levelFormat;
    return -1;
}

// Works from the outside in: blanks first, then one closing semicolon, then a character set
// suffix. The semicolon has to go before the suffix test, since that looks at the very end of the
// name. A code page of -1 means none is known, and the suffix step is left out.
Korv::CUnicodeString CleanFontName(const Korv::CUnicodeString& name, int codePage)
{
    Korv::CUnicodeString result = name;
    result.Trim();
    if (result.IsEmpty())
        return result;
    if (result.Last() == u';')
        result.Delete(result.Length() - 1);
    if (codePage == -1)
        return result;
    for (const CCharacterSet& row : GetCharacterSets())
    {
        const int suffixLength = row.suffix.Length();
        // The two extra characters leave room for the parentheses of the second form, so Right
        // below does not ask for more than the name holds. A suffix of two letters needs a name of
        // at least four characters.
        if (row.codePage != codePage || suffixLength == 0 || result.Length() < suffixLength + 2)
            continue;
        if (result.Right(suffixLength).CompareNoCase(row.suffix))
            result.Delete(result.Length() - suffixLength, suffixLength);
        else if (result.Right(suffixLength + 2).CompareNoCase(u"(" + row.suffix + u")"))
            result.Delete(result.Length() - suffixLength - 2, suffixLength + 2);
        // The first row that passes the filter settles the matter, whether or not a suffix was
        // removed; later rows of the same code page are not tried.
        break;
    }
    // Removing a suffix can leave the blank that stood between it and the name.
    result.TrimRight();
    return result;
}

// ---- fonts

void CFontTableReader::RegisterHandlers(CParser& parser)
{
    parser.AddHandler(CHandlerKey::Word(u"fonttbl"), this, &CFontTableReader::OnFontTable);
    parser.AddHandler(CHandlerKey::Word(u"deff"), this, &CFontTableReader::OnDefaultFont);
}

// Stores the bare number without looking it up, as the word normally comes before the font table
// is read.
void CFontTableReader::OnDefaultFont(const CHandlerKey& event, CParser&)
{
    m_tables->defaultFont = ParameterOf(event);
}

void CFontTableReader::OnFontTable(const CHandlerKey&, CParser& parser)
{
    // The override comes before the reader's own text handler is added, so that the new handler is
    // the one left in force. OnFontTableEnd goes the other way round: remove, then restore.
    parser.OverrideHandlers(textKey);
    parser.AddHandler(textKey, this, &CFontTableReader::OnFontNameText);
    parser.AddHandler(CHandlerKey::Word(u"fcharset"), this, &CFontTableReader::OnFontCharset);
    parser.AddHandler(CHandlerKey::Word(u"cpg"), this, &CFontTableReader::OnFontCodePage);
    parser.AddHandler(CHandlerKey::Word(u"f"), this, &CFontTableReader::OnFontNumber);
    parser.AddHandler(endOfGroup, this, &CFontTableReader::OnFontTableEnd);
}

// Looks the entry up again for each event instead of keeping a pointer, because OnFontNumber
// removes and adds entries in the same table. Null means that no font is open: before the first
// number, or after the semicolon that ended a name.
CFontEntry* CFontTableReader::CurrentFont()
{
    return m_currentFont == -1 ? nullptr : m_tables->fonts.FindValue(m_currentFont);
}

void CFontTableReader::OnFontNumber(const CHandlerKey& event, CParser&)
{
    std::int32_t number = ParameterOf(event);
    // A number defined twice starts again from an empty entry, so the last definition wins and the
    // names are not joined.
    m_tables->fonts.RemoveKey(number);
    m_tables->fonts.SetAt(number, CFontEntry());
    m_currentFont = number;
}

void CFontTableReader::OnFontCharset(const CHandlerKey& event, CParser&)
{
    for (const CCharacterSet& row : GetCharacterSets())
        if (row.charset == ParameterOf(event))
        {
            CFontEntry* font = CurrentFont();
            // A row without a code page leaves the entry alone, so a following \cpg can still fill
            // it in.
            if (font && row.codePage != -1)
                font->codePage = row.codePage;
            return;
        }
}

// The character set has precedence in either order: \cpg fills the page only while it is -1,
// whereas OnFontCharset overwrites whatever \cpg has set.
void CFontTableReader::OnFontCodePage(const CHandlerKey& event, CParser&)
{
    CFontEntry* font = CurrentFont();
    if (font && font->codePage == -1)
        font->codePage = ParameterOf(event);
}

// A name may arrive in several pieces, which are joined until the text so far ends in a semicolon:
// "Ari" and then "al;" give "Arial". Cleaning uses the code page known at that moment, so
// \fcharset and \cpg count for the suffix only when they precede the name.
void CFontTableReader::OnFontNameText(const CHandlerKey& event, CParser&)
{
    CFontEntry* font = CurrentFont();
    if (!font)
        return;
    font->name += event.keyword;
    if (font->name.Last() == u';')
    {
        font->name = CleanFontName(font->name, font->codePage);
        // Closes the font, so that stray text up to the next font number is dropped and not added
        // to a finished name.
        m_currentFont = -1;
    }
}

void CFontTableReader::OnFontTableEnd(const CHandlerKey&, CParser& parser)
{
    parser.RemoveHandler(CHandlerKey::Word(u"f"), this, &CFontTableReader::OnFontNumber);
    parser.RemoveHandler(CHandlerKey::Word(u"cpg"), this, &CFontTableReader::OnFontCodePage);
    parser.RemoveHandler(CHandlerKey::Word(u"fcharset"), this, &CFontTableReader::OnFontCharset);
    parser.RemoveHandler(textKey, this, &CFontTableReader::OnFontNameText);
    parser.RestoreHandlers(textKey);
}

// ---- colours

void CColorTableReader::RegisterHandlers(CParser& parser)
{
    parser.AddHandler(CHandlerKey::Word(u"colortbl"), this, &CColorTableReader::OnColorTable);
}

void CColorTableReader::OnColorTable(const CHandlerKey&, CParser& parser)
{
    parser.OverrideHandlers(textKey);
    parser.AddHandler(textKey, this, &CColorTableReader::OnColorText);
    parser.AddHandler(CHandlerKey::Word(u"red"), this, &CColorTableReader::OnRed);
    parser.AddHandler(CHandlerKey::Word(u"green"), this, &CColorTableReader::OnGreen);
    parser.AddHandler(CHandlerKey::Word(u"blue"), this, &CColorTableReader::OnBlue);
    parser.AddHandler(endOfGroup, this, &CColorTableReader::OnColorTableEnd);
    // One entry is open from the start, because components are written to the last entry and a
    // semicolon opens the next. For ";\red255\green0\blue0;" the count goes from 1 to 2 to 3, and
    // the final Pop leaves 2.
    m_colours->Add(CColorEntry());
}

// Packs red into the lowest byte, green into the next and blue above them: 18, 52 and 86 give
// 0x563412. The shift is 0, 8 or 16, so the sign bit stays clear and a real colour cannot be
// mistaken for -1.
void CColorTableReader::AddComponent(const CHandlerKey& event, int shift)
{
    CColorEntry& entry = m_colours->Last();
    // -1 marks an entry for which no component has been read. All its bits are set, so it must
    // become 0 before anything is combined into it with OR.
    if (entry.colour == -1)
        entry.colour = 0;
    // Keeps the low byte alone, so one component cannot spill into its neighbour: 256 becomes 0,
    // and a missing parameter, -1, becomes 255. The unsigned type keeps the shift of a negative
    // value well defined.
    auto component = static_cast<std::uint32_t>(ParameterOf(event)) & 0xFFu;
    entry.colour = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.colour) | (component << shift));
}

void CColorTableReader::OnRed(const CHandlerKey& event, CParser&)
{
    AddComponent(event, 0);
}

void CColorTableReader::OnGreen(const CHandlerKey& event, CParser&)
{
    AddComponent(event, 8);
}

void CColorTableReader::OnBlue(const CHandlerKey& event, CParser&)
{
    AddComponent(event, 16);
}

// Each semicolon counts, as one piece of text can hold several. An entry closed without components
// keeps its initial colour and its place, so the indexes of later colours stay right.
void CColorTableReader::OnColorText(const CHandlerKey& event, CParser&)
{
    for (char16_t c : event.keyword.Std())
        if (c == u';')
            m_colours->Add(CColorEntry());
}

void CColorTableReader::OnColorTableEnd(const CHandlerKey&, CParser& parser)
{
    // Drops the entry that the last semicolon opened. OnColorTable added one entry up front, so
    // there is one to drop even for an empty table.
    m_colours->Pop();
    parser.RemoveHandler(CHandlerKey::Word(u"blue"), this, &CColorTableReader::OnBlue);
    parser.RemoveHandler(CHandlerKey::Word(u"green"), this, &CColorTableReader::OnGreen);
    parser.RemoveHandler(CHandlerKey::Word(u"red"), this, &CColorTableReader::OnRed);
    parser.RemoveHandler(textKey, this, &CColorTableReader::OnColorText);
    parser.RestoreHandlers(textKey);
}

// ---- lists

namespace
{
// A group's bytes read on a parser of their own, its text decoded in the code page the group
// starts in. A group that cannot be read counts as empty, as a skipped group always was; the
// parser is then made anew.
void ReadGroupAlone(std::unique_ptr<CParser>& reader, const Korv::CString& source, int codePage)
{
    // The private parser has not seen the file's header, so the code page is handed over as a
    // control word. The blank ends that word; without it, a group starting with a digit would
    // lengthen the number.
    const std::string prefix = "\\ansicpg" + std::to_string(codePage) + " ";
    Korv::CString fragment(prefix.c_str());
    fragment += source;
    Korv::CMemoryFile input(fragment.Std().data(), fragment.Length());
    reader->ParseFragment(&input);
}

// A level format with no level to belong to makes the file corrupt. The check has to come before
// Last, which needs an element; the override reader filters that case out before it calls.
void SetLastLevelType(Korv::CArray<std::int32_t>& levels, const CHandlerKey& event)
{
    if (levels.IsEmpty())
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    levels.Last() = ListTypeOfLevelFormat(ParameterOf(event));
}

// A bullet level's text tells its bullet kind; the group is read, and skipped, either way.
void ReadBulletKind(CParser& parser, CLevelTextReader& reader, Korv::CArray<std::int32_t>& levels)
{
    // Taken before the group is skipped, since the bytes are to be decoded in the page in force
    // where the group starts.
    const int codePage = parser.GetTextCodePage();
    const Korv::CString source = parser.SkipGroupSource();
    // The level's type must already be known here, so this works when \levelnfc comes before
    // \leveltext. Levels of other types keep theirs, and their text is not parsed at all.
    if (levels.IsEmpty() || levels.Last() != Text::listBullet)
        return;
    // The text is its length, the bullet, and the closing semicolon.
    const Korv::CUnicodeString text = reader.Read(source, codePage);
    // The length is a character with a small code, so the test against the blank passes over it.
    // With the characters 1, U+2022 and a semicolon, U+2022 is the one taken. If nothing remains,
    // the level keeps the type it had.
    for (char16_t c : text.Std())
        if (c > u' ' && c != u';')
        {
            levels.Last() = Quillex::ListTypeOfBullet(c);
            return;
        }
}
} // namespace

CLevelTextReader::CLevelTextReader() = default;
// Defaulted where CParser is a complete type, which the destructor of the unique_ptr member needs.
CLevelTextReader::~CLevelTextReader() = default;

// Keeps one parser across calls, so that a document with many levels does not build one for each.
// The parser is reused only if the last group left it as it was; after a failure or a change the
// next call builds a new one. Unreadable bytes give an empty text.
Korv::CUnicodeString CLevelTextReader::Read(const Korv::CString& source, int codePage)
{
    if (!m_parser)
    {
        m_parser = std::make_unique<CParser>();
        m_parser->AddHandler(textKey, this, &CLevelTextReader::OnText);
        // An empty input gives the parser the handlers each input adds while missing.
        ReadGroupAlone(m_parser, {}, codePage);
        // Taken after the empty read, so that the handlers added by it belong to the baseline.
        // Taken earlier, the first real group would look like one that changed the parser.
        m_version = m_parser->HandlerTableVersion();
    }
    // Text may be left over from a read that failed halfway, and a string that was moved from has
    // no promised content.
    m_text = {};
    try
    {
        ReadGroupAlone(m_parser, source, codePage);
    }
    catch (const Korv::CCheckException&)
    {
        m_parser.reset();
        return {};
    }
    catch (...)
    {
        // Other failures go on to the caller, but the half-used parser is dropped first, so that a
        // later call does not continue from its state.
        m_parser.reset();
        throw;
    }
    // A group that changed the parser is followed by a new one.
    if (m_parser->HandlerTableVersion() != m_version || m_parser->HasFontCodePages())
        m_parser.reset();
    // A member is not moved from implicitly on return; without the move the text would be copied.
    return std::move(m_text);
}

void CLevelTextReader::OnText(const CHandlerKey& event, CParser&)
{
    m_text += event.keyword;
}

void CListTableReader::RegisterHandlers(CParser& parser)
{
    parser.AddHandler(CHandlerKey::Word(u"listtable"), this, &CListTableReader::OnListTable);
    // Remains registered inside a list table as well, next to OnList for the same word;
    // m_openTables makes it do nothing there.
    parser.AddHandler(CHandlerKey::Word(u"list"), this, &CListTableReader::OnListOutsideTable);
}

void CListTableReader::OnListOutsideTable(const CHandlerKey&, CParser& parser)
{
    // A list definition outside the list table is a destination of its own: none of its level
    // texts or names is document text.
    if (m_openTables == 0)
        parser.SkipGroup();
}

void CListTableReader::OnListTable(const CHandlerKey&, CParser& parser)
{
    // A count, not a flag, so OnListOutsideTable stays quiet until every table that was opened has
    // ended.
    ++m_openTables;
    parser.AddHandler(CHandlerKey::Word(u"list"), this, &CListTableReader::OnList);
    parser.AddHandler(CHandlerKey::Word(u"listlevel"), this, &CListTableReader::OnListLevel);
    parser.AddHandler(CHandlerKey::Word(u"listid"), this, &CListTableReader::OnListId);
    parser.AddHandler(CHandlerKey::Word(u"levelnfc"), this, &CListTableReader::OnLevelNumberFormat);
    parser.AddHandler(CHandlerKey::Word(u"levelstartat"), this, &CListTableReader::OnLevelStart);
    parser.AddHandler(CHandlerKey::Word(u"leveltext"), this, &CListTableReader::OnLevelText);
    // No text handler of its own follows: list names and other text in the table are simply
    // dropped. Bullets are found by OnLevelText, which reads the group's bytes itself.
    parser.OverrideHandlers(textKey);
    parser.AddHandler(endOfGroup, this, &CListTableReader::OnListTableEnd);
}

// Clears what the previous list left in the shared pending entry. The end handler is added here,
// inside the list's own group, so the entry is stored when this list ends and not at the end of
// the table.
void CListTableReader::OnList(const CHandlerKey&, CParser& parser)
{
    m_hasListId = false;
    m_listId = -1;
    m_entry.levelTypes.RemoveAll();
    m_entryStarts = CListLevelStarts();
    parser.AddHandler(endOfGroup, this, &CListTableReader::OnListEnd);
}

void CListTableReader::OnListId(const CHandlerKey& event, CParser&)
{
    // A flag of its own, because -1 may also come from the parameter and so cannot show that the
    // word was absent.
    m_hasListId = true;
    m_listId = ParameterOf(event);
}

// Types and starts grow together, so one index means the same level in both. A level begins with
// type 1 and start 1, which hold if its own words are missing.
void CListTableReader::OnListLevel(const CHandlerKey&, CParser&)
{
    m_entry.levelTypes.Add(1);
    m_entryStarts.starts.Add(1);
}

void CListTableReader::OnLevelNumberFormat(const CHandlerKey& event, CParser&)
{
    SetLastLevelType(m_entry.levelTypes, event);
}

void CListTableReader::OnLevelText(const CHandlerKey&, CParser& parser)
{
    ReadBulletKind(parser, m_levelText, m_entry.levelTypes);
}

// A start value before any level is ignored, unlike a level format there, which makes the file
// corrupt. A missing parameter reaches the clamp as -1.
void CListTableReader::OnLevelStart(const CHandlerKey& event, CParser&)
{
    if (!m_entryStarts.starts.IsEmpty())
        m_entryStarts.starts.Last() = Quillex::ClampListStart(ParameterOf(event));
}

// A list without an id could not be referred to by an override, so it is refused. Types and starts
// are stored under the same id, and a repeated id replaces both.
void CListTableReader::OnListEnd(const CHandlerKey&, CParser&)
{
    if (!m_hasListId)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    m_lists->RemoveKey(m_listId);
    m_lists->SetAt(m_listId, m_entry);
    m_starts->RemoveKey(m_listId);
    m_starts->SetAt(m_listId, m_entryStarts);
}

void CListTableReader::OnListTableEnd(const CHandlerKey&, CParser& parser)
{
    --m_openTables;
    parser.RestoreHandlers(textKey);
    parser.RemoveHandler(CHandlerKey::Word(u"leveltext"), this, &CListTableReader::OnLevelText);
    parser.RemoveHandler(CHandlerKey::Word(u"levelstartat"), this, &CListTableReader::OnLevelStart);
    parser.RemoveHandler(CHandlerKey::Word(u"levelnfc"), this, &CListTableReader::OnLevelNumberFormat);
    parser.RemoveHandler(CHandlerKey::Word(u"listid"), this, &CListTableReader::OnListId);
    // Names OnList, so OnListOutsideTable, registered for the same word, stays for the rest of the
    // file.
    parser.RemoveHandler(CHandlerKey::Word(u"list"), this, &CListTableReader::OnList);
    parser.RemoveHandler(CHandlerKey::Word(u"listlevel"), this, &CListTableReader::OnListLevel);
}

// ---- list overrides

void CListOverrideTableReader::RegisterHandlers(CParser& parser)
{
    parser.AddHandler(CHandlerKey::Word(u"listoverridetable"), this, &CListOverrideTableReader::OnListOverrideTable);
}

void CListOverrideTableReader::OnListOverrideTable(const CHandlerKey&, CParser& parser)
{
    parser.AddHandler(CHandlerKey::Word(u"listoverride"), this, &CListOverrideTableReader::OnListOverride);
    parser.AddHandler(CHandlerKey::Word(u"listlevel"), this, &CListOverrideTableReader::OnListLevel);
    parser.AddHandler(CHandlerKey::Word(u"listid"), this, &CListOverrideTableReader::OnListId);
    parser.AddHandler(CHandlerKey::Word(u"ls"), this, &CListOverrideTableReader::OnOverrideNumber);
    parser.AddHandler(CHandlerKey::Word(u"levelnfc"), this, &CListOverrideTableReader::OnLevelNumberFormat);
    parser.AddHandler(CHandlerKey::Word(u"lfolevel"), this, &CListOverrideTableReader::OnOverrideLevel);
    parser.AddHandler(CHandlerKey::Word(u"listoverridestartat"), this, &CListOverrideTableReader::OnOverrideStart);
    parser.AddHandler(CHandlerKey::Word(u"levelstartat"), this, &CListOverrideTableReader::OnLevelStart);
    parser.AddHandler(CHandlerKey::Word(u"leveltext"), this, &CListOverrideTableReader::OnLevelText);
    parser.OverrideHandlers(textKey);
    // Runs OnListOverrideTableEnd, which must remove each word handler added above; one left
    // behind would go on changing m_entry from words outside the table.
    parser.AddHandler(endOfGroup, this, &CListOverrideTableReader::OnListOverrideTableEnd);
}

// The number starts at -1, which OnListOverrideEnd reads as missing.
void CListOverrideTableReader::OnListOverride(const CHandlerKey&, CParser& parser)
{
    m_entry = CListOverrideEntry();
    m_entryStarts = CListLevelStarts();
    m_overrideNumber = -1;
    parser.AddHandler(endOfGroup, this, &CListOverrideTableReader::OnListOverrideEnd);
}

void CListOverrideTableReader::OnListId(const CHandlerKey& event, CParser&)
{
    m_entry.listId = ParameterOf(event);
}

void CListOverrideTableReader::OnOverrideNumber(const CHandlerKey& event, CParser&)
{
    m_overrideNumber = ParameterOf(event);
}

void CListOverrideTableReader::OnListLevel(const CHandlerKey&, CParser&)
{
    m_entry.levelTypes.Add(1);
}

void CListOverrideTableReader::OnLevelNumberFormat(const CHandlerKey& event, CParser&)
{
    // Some writers repeat the list's level words right in the override, outside any level; they
    // override no level, so they change nothing.
    if (m_entry.levelTypes.IsEmpty())
        return;
    SetLastLevelType(m_entry.levelTypes, event);
}

void CListOverrideTableReader::OnLevelText(const CHandlerKey&, CParser& parser)
{
    ReadBulletKind(parser, m_levelText, m_entry.levelTypes);
}

// Opens a level whose restart is off and whose start is 1. These two arrays grow with \lfolevel,
// while levelTypes grows with \listlevel, so an override that changes nothing but the start adds
// no type. For "\lfolevel\listoverridestartat\levelstartat3" the restarts are {1}, the starts {3}
// and the types empty.
void CListOverrideTableReader::OnOverrideLevel(const CHandlerKey&, CParser&)
{
    m_entryStarts.restarts.Add(0);
    m_entryStarts.starts.Add(1);
}

// Marks that the start value is meant to take effect. The value itself comes from \levelstartat,
// and either word may come first.
void CListOverrideTableReader::OnOverrideStart(const CHandlerKey&, CParser&)
{
    if (!m_entryStarts.restarts.IsEmpty())
        m_entryStarts.restarts.Last() = 1;
}

void CListOverrideTableReader::OnLevelStart(const CHandlerKey& event, CParser&)
{
    if (!m_entryStarts.starts.IsEmpty())
        m_entryStarts.starts.Last() = Quillex::ClampListStart(ParameterOf(event));
}

// Overrides are stored under their own \ls number, with the list's id inside the entry. A \ls
// without a parameter gives -1 and is refused like a missing one. Whether the list id exists is
// not checked here.
void CListOverrideTableReader::OnListOverrideEnd(const CHandlerKey&, CParser&)
{
    if (m_overrideNumber == -1)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    m_overrides->RemoveKey(m_overrideNumber);
    m_overrides->SetAt(m_overrideNumber, m_entry);
    m_starts->RemoveKey(m_overrideNumber);
    m_starts->SetAt(m_overrideNumber, m_entryStarts);
}

void CListOverrideTableReader::OnListOverrideTableEnd(const CHandlerKey&, CParser& parser)
{
    parser.RestoreHandlers(textKey);
    parser.RemoveHandler(CHandlerKey::Word(u"leveltext"), this, &CListOverrideTableReader::OnLevelText);
    parser.RemoveHandler(CHandlerKey::Word(u"levelstartat"), this, &CListOverrideTableReader::OnLevelStart);
    parser.RemoveHandler(CHandlerKey::Word(u"listoverridestartat"), this, &CListOverrideTableReader::OnOverrideStart);
    parser.RemoveHandler(CHandlerKey::Word(u"lfolevel"), this, &CListOverrideTableReader::OnOverrideLevel);
    parser.RemoveHandler(CHandlerKey::Word(u"levelnfc"), this, &CListOverrideTableReader::OnLevelNumberFormat);
    parser.RemoveHandler(CHandlerKey::Word(u"ls"), this, &CListOverrideTableReader::OnOverrideNumber);
    parser.RemoveHandler(CHandlerKey::Word(u"listid"), this, &CListOverrideTableReader::OnListId);
    parser.RemoveHandler(CHandlerKey::Word(u"listlevel"), this, &CListOverrideTableReader::OnListLevel);
    parser.RemoveHandler(CHandlerKey::Word(u"listoverride"), this, &CListOverrideTableReader::OnListOverride);
}

// ---- style sheet

namespace
{
// The style-number words; the format reader's own handlers for them stay away inside a definition.
constexpr const char16_t* styleNumberWords[] = {u"cs", u"s", u"ts", u"ds"};
} // namespace

// Called for each style definition, with End as its counterpart. The format reader must be on the
// parser, since it gathers the formatting words of the definition; OnStyleGroupEnd merely reads
// its sets.
void CStyleReader::Begin(CParser& parser)
{
    if (!FindFormatReader(parser))
        KORV_INTERNAL_ERROR();
    parser.OverrideHandlers(textKey);
    parser.AddHandler(textKey, this, &CStyleReader::OnStyleNameText);
    parser.AddHandler(CHandlerKey::Word(u"snext"), this, &CStyleReader::OnNextStyle);
    parser.AddHandler(CHandlerKey::Word(u"sbasedon"), this, &CStyleReader::OnBasedOn);
    for (const char16_t* word : styleNumberWords)
    {
        // Each word is overridden before the own handler is added, so inside a definition \s or
        // \cs gives the style its number and does not apply a style.
        parser.OverrideHandlers(CHandlerKey::Word(word));
        parser.AddHandler(CHandlerKey::Word(word), this, &CStyleReader::OnStyleNumber);
    }
    parser.AddHandler(endOfGroup, this, &CStyleReader::OnStyleGroupEnd);
    m_entry = CStyleEntry();
    // A definition without a number word is style 0.
    m_styleNumber = 0;
}

void CStyleReader::End(CParser& parser)
{
    // Holds the words of styleNumberWords in reverse. A word added there has to be added here too,
    // or its usual handlers stay overridden after the style sheet.
    for (const char16_t* word : {u"ds", u"ts", u"s", u"cs"})
    {
        parser.RemoveHandler(CHandlerKey::Word(word), this, &CStyleReader::OnStyleNumber);
        parser.RestoreHandlers(CHandlerKey::Word(word));
    }
    parser.RemoveHandler(CHandlerKey::Word(u"sbasedon"), this, &CStyleReader::OnBasedOn);
    parser.RemoveHandler(CHandlerKey::Word(u"snext"), this, &CStyleReader::OnNextStyle);
    parser.RemoveHandler(textKey, this, &CStyleReader::OnStyleNameText);
    parser.RestoreHandlers(textKey);
}

void CStyleReader::OnStyleNameText(const CHandlerKey& event, CParser&)
{
    m_entry.name += event.keyword;
}

void CStyleReader::OnNextStyle(const CHandlerKey& event, CParser&)
{
    m_entry.next = ParameterOf(event);
}

void CStyleReader::OnBasedOn(const CHandlerKey& event, CParser&)
{
    m_entry.basedOn = ParameterOf(event);
}

void CStyleReader::OnStyleNumber(const CHandlerKey& event, CParser&)
{
    m_styleNumber = ParameterOf(event);
}

// Has to run while the format sets of the definition's group are still in force, and before
// CStyleSheetReader::OnGroupClose stores the entry; earlier, later formatting words would be
// missed.
void CStyleReader::OnStyleGroupEnd(const CHandlerKey&, CParser& parser)
{
    CFormatReader* format = FindFormatReader(parser);
    if (!format)
        KORV_INTERNAL_ERROR();
    m_entry.charFormat = ReadCharFormat(*m_tables, format->CharacterSet());
    m_entry.blockFormat = ReadBlockFormat(format->ParagraphSet(), *m_tables);
    // The name ends at its first semicolon, and text after that is dropped: in "heading 1;" it
    // stands at index 9, leaving "heading 1". Without a semicolon the whole text is kept.
    int semicolon = m_entry.name.Find(u';');
    if (semicolon >= 0)
        m_entry.name = m_entry.name.Left(semicolon);
}

void CStyleSheetReader::RegisterHandlers(CParser& parser)
{
    parser.AddHandler(CHandlerKey::Word(u"stylesheet"), this, &CStyleSheetReader::OnStyleSheet);
}

void CStyleSheetReader::OnStyleSheet(const CHandlerKey&, CParser& parser)
{
    // A second \stylesheet inside an open one would add the group handlers twice and upset the
    // depth count.
    if (m_active)
        return;
    m_active = true;
    parser.AddHandler(CHandlerKey(ET_GroupStart), this, &CStyleSheetReader::OnGroupOpen);
    parser.AddHandler(CHandlerKey(ET_GroupEnd), this, &CStyleSheetReader::OnGroupClose);
    parser.AddHandler(endOfGroup, this, &CStyleSheetReader::OnStyleSheetEnd);
    m_depth = 0;
}

// Each group directly inside the style sheet is one style. Deeper groups belong to that style and
// just move the depth: with one nested group it goes 0, 1, 2, 1, 0, with Begin at the first step
// and End at the last.
void CStyleSheetReader::OnGroupOpen(const CHandlerKey&, CParser& parser)
{
    if (m_depth++ == 0)
        m_styleReader.Begin(parser);
}

void CStyleSheetReader::OnGroupClose(const CHandlerKey&, CParser& parser)
{
    if (m_depth == 1)
    {
        m_styleReader.End(parser);
        // Paragraph, character, table and section styles share one set of numbers here, so a later
        // definition replaces an earlier one with the same number, whatever its kind.
        m_styles->RemoveKey(m_styleReader.StyleNumber());
        m_styles->SetAt(m_styleReader.StyleNumber(), m_styleReader.Entry());
    }
    --m_depth;
}

void CStyleSheetReader::OnStyleSheetEnd(const CHandlerKey&, CParser& parser)
{
    parser.RemoveHandler(CHandlerKey(ET_GroupEnd), this, &CStyleSheetReader::OnGroupClose);
    parser.RemoveHandler(CHandlerKey(ET_GroupStart), this, &CStyleSheetReader::OnGroupOpen);
    m_active = false;
}
// ---- list labels


CListLabelReader::CListLabelReader() = default;
CListLabelReader::~CListLabelReader() = default;

void CListLabelReader::RegisterHandlers(CParser& parser)
{
    parser.AddHandler(CHandlerKey::Word(u"listtext"), this, &CListLabelReader::OnLabel);
    parser.AddHandler(CHandlerKey::Word(u"pntext"), this, &CListLabelReader::OnLabel);
}

// Keeps the text of the latest label alone. The group is skipped on the main parser, so the label
// does not become document text, and its bytes are then read on the private one.
void CListLabelReader::OnLabel(const CHandlerKey&, CParser& parser)
{
    const int codePage = parser.GetTextCodePage();
    const Korv::CString source = parser.SkipGroupSource();
    if (!m_reader)
    {
        m_reader = std::make_unique<CParser>();
        m_reader->AddHandler(textKey, this, &CListLabelReader::OnLabelText);
    }
    // A label without text must leave an empty string, not the label of an earlier paragraph.
    m_label = {};
    try
    {
        ReadGroupAlone(m_reader, source, codePage);
    }
    catch (const Korv::CCheckException&)
    {
        // Text read before the failure is dropped too, so a broken label counts as none and not as
        // half of one.
        m_label = {};
        m_reader.reset();
    }
}

void CListLabelReader::OnLabelText(const CHandlerKey& event, CParser&)
{
    m_label += event.keyword;
}

// ---- numbering of the older form

namespace
{
struct CNumberFormatWord
{
    const char16_t* word;
    std::int32_t listType;
};
// Four words share type 1: \pnord, \pncard and \pnordt are treated like \pndec.
constexpr CNumberFormatWord numberFormatWords[] = {{u"pndec", 1},   {u"pnlcltr", 2}, {u"pnucltr", 3},
                                                   {u"pnlcrm", 4},  {u"pnucrm", 5},  {u"pnord", 1},
                                                   {u"pncard", 1},  {u"pnordt", 1}};
} // namespace

CLegacyNumberingReader::CLegacyNumberingReader()
{
    // The bottom entry serves text outside any group and is not popped, so back() has an element
    // to return.
    m_levels.push_back({});
}

CLegacyNumberingReader::~CLegacyNumberingReader() = default;

void CLegacyNumberingReader::RegisterHandlers(CParser& parser)
{
    parser.AddHandler(CHandlerKey::Word(u"pn"), this, &CLegacyNumberingReader::OnNumbering);
    parser.AddHandler(CHandlerKey::Word(u"pard"), this, &CLegacyNumberingReader::OnReset);
    parser.AddHandler(CHandlerKey(ET_GroupStart), this, &CLegacyNumberingReader::OnGroupStart);
    parser.AddHandler(CHandlerKey(ET_GroupEnd), this, &CLegacyNumberingReader::OnGroupEnd);
}

// Reads the numbering into m_reading and then hands it to the surrounding group. In
// "{{\pn\pnlvlblt}text}" the levels are bottom, outer and inner, indexes 0 to 2; the result goes
// to index 1, which is the last one once the inner group has closed.
void CLegacyNumberingReader::OnNumbering(const CHandlerKey&, CParser& parser)
{
    const Korv::CString source = parser.SkipGroupSource();
    if (!m_reader)
    {
        m_reader = std::make_unique<CParser>();
        for (const char16_t* word : {u"pnlvlblt", u"pnlvlbody", u"pnlvlcont", u"pnlvl"})
            m_reader->AddHandler(CHandlerKey::Word(word), this, &CLegacyNumberingReader::OnKind);
        for (const CNumberFormatWord& format : numberFormatWords)
            m_reader->AddHandler(CHandlerKey::Word(format.word), this, &CLegacyNumberingReader::OnNumberFormat);
    }
    // Starts afresh for each group, so a \pn without a kind word counts as body and takes nothing
    // over from the one before.
    m_reading = {CLegacyNumbering::body, 1, 0};
    try
    {
        // Control words are all that is wanted from this group, so the code page given does not
        // matter.
        ReadGroupAlone(m_reader, source, 0);
    }
    catch (const Korv::CCheckException&)
    {
        // Returns without touching the levels, so after an unreadable group the numbering already
        // in force stays.
        m_reader.reset();
        return;
    }
    // The parser stands at the group's closing brace, whose end drops the group's own level: the
    // numbering holds for the group around it, with the paragraph's other properties.
    if (m_levels.size() >= 2)
        m_levels[m_levels.size() - 2] = m_reading;
}

// One handler serves the four kind words, and the last one read wins. \pnlvl counts from 1 in the
// file and from 0 here: \pnlvl3 gives outline level 2. Without a parameter, or outside 1 to 9, it
// changes nothing.
void CLegacyNumberingReader::OnKind(const CHandlerKey& event, CParser&)
{
    if (event.keyword == u"pnlvlblt")
        m_reading.kind = CLegacyNumbering::bullet;
    else if (event.keyword == u"pnlvlbody")
        m_reading.kind = CLegacyNumbering::body;
    else if (event.keyword == u"pnlvlcont")
        m_reading.kind = CLegacyNumbering::continuation;
    else if (event.hasParameter && event.parameter >= 1 && event.parameter <= 9)
    {
        m_reading.kind = CLegacyNumbering::outline;
        m_reading.level = event.parameter - 1;
    }
}

void CLegacyNumberingReader::OnNumberFormat(const CHandlerKey& event, CParser&)
{
    for (const CNumberFormatWord& format : numberFormatWords)
        if (event.keyword == format.word)
            m_reading.listType = format.listType;
}

// Clears the innermost group's numbering; when that group closes, the surrounding group's
// numbering is back in force.
void CLegacyNumberingReader::OnReset(const CHandlerKey&, CParser&)
{
    m_levels.back() = {};
}

// A new group inherits by copy, so a \pard inside it leaves the outer group's numbering alone.
// OnNumbering is the exception that writes one level up.
void CLegacyNumberingReader::OnGroupStart(const CHandlerKey&, CParser&)
{
    m_levels.push_back(m_levels.back());
}

void CLegacyNumberingReader::OnGroupEnd(const CHandlerKey&, CParser&)
{
    // The parser refuses more group ends than starts before this runs.
    if (m_levels.size() >= 2)
        m_levels.pop_back();
}
} // namespace Rtf
