/*
 * Builds the tables that an RTF file declares before its text, then writes them. The constructor
 * starts from the tables kept from an imported file and lets the base class's walk of the document
 * call the Add overrides, which number what is new and mark it used. Writing puts out each table
 * as the kept source text followed by the used entries, under the numbers handed out while
 * collecting. All collecting therefore has to be finished before the header is written, or an
 * entry added later would be referred to without being declared.
 */
#include "rtf/rtffileheader.h"

#include "general/listnumbering.h"
#include "general/metadatainfo.h"
#include "general/storagefunctions.h"
#include "rtf/rtfexporter.h"
#include "rtf/rtfexporttools.h"
#include "rtf/rtfformatie.h"
#include "rtf/rtfheaderreaders.h"
#include "rtf/rtfstorage.h"

#include "general/texttools.h"
#include "general/texttoolsformats.h"
#include "word/wordstorages.h"

#include <glyphery/codepages.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>

#include <quillex/metadatainfo.h>

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/time.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Rtf
{
namespace
{
// The single-byte pages the text may be written in, 1252 first so that it wins where it fits.
constexpr unsigned textCodePages[] = {1252, 1250, 1251, 1253, 1254, 1257, 1255, 1256, 1258, 874};
// Colours hold red in the lowest byte and blue in the third, as WriteColors unpacks them: this one
// gives red 0, green 0, blue 255.
constexpr std::uint32_t linkBlue = 0xFF0000;
// A generated list has either one level or all nine; AddListLevel takes it from the first state to
// the second when the first nested list arrives.
constexpr int fullListLevels = 9;

// Each of these has its own writer, which puts the kept text inside the group it opens. Write
// leaves their kept records out of its general loop, since otherwise the table would appear twice.
const char16_t* const regeneratedTables[] = {u"fonttbl", u"colortbl", u"stylesheet", u"listtable",
                                             u"listoverridetable"};

// What a reader takes 8-bit text in when the document names no code page.
constexpr int defaultAnsiCodePage = 1252;

// The "\\ansicpg" of kept settings, or the default.
int KeptAnsiCodePage(const CHeaderStorage& kept)
{
    // The first integer setting of that name wins; one with a value of another type is passed
    // over.
    const CStoredProperties& settings = kept.headerSettings;
    for (int i = 0; i < settings.names.GetSize(); ++i)
        if (settings.names[i] == u"ansicpg" && settings.values[i].GetType() == VT_Integer)
            return settings.values[i].GetInteger();
    return defaultAnsiCodePage;
}

bool IsRegeneratedTable(const Korv::CUnicodeString& name)
{
    for (const char16_t* table : regeneratedTables)
        if (name == table)
            return true;
    return false;
}

// A new number: one above the largest present, and at least 1.
template <class M> std::int32_t NextNumber(const M& map)
{
    // Gaps are not filled: keys 3 and 7 give 8, in whatever order the map yields them. An empty
    // map gives 1.
    std::int32_t next = 1;
    for (const auto& entry : map)
        if (entry.first >= next)
            next = entry.first + 1;
    return next;
}

// Calls f with every paragraph of the block and of the aux bodies anchored anywhere below it.
template <class F> void ForEachParagraph(Text::IBlock* root, F&& f)
{
    // An explicit stack takes the place of recursion, so deep nesting costs no call depth. The
    // last block pushed is visited first, so paragraphs do not come in document order and f must
    // not depend on it.
    std::vector<Text::IBlock*> pending{root};
    while (!pending.empty())
    {
        Text::IBlock* block = pending.back();
        pending.pop_back();
        if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
            f(paragraph);
        for (int i = 0; i < block->GetAuxBodyCount(); ++i)
            pending.push_back(block->GetAuxBody(i));
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            pending.push_back(child);
    }
}

// How often each character above ASCII occurs in the document's text.
void CountCharacters(Text::ITextDocument* document, std::map<char16_t, std::int64_t>& counts)
{
    ForEachParagraph(document->GetBody(), [&](Text::IParagraph* paragraph) {
        Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
        // Counting is by UTF-16 unit, so a character outside the basic plane adds two surrogates.
        // ASCII is left out because it would add the same to every candidate page.
        const Korv::CUnicodeString text = document->GetText(range->GetStart(), range->GetEnd(), 0);
        for (int i = 0; i < text.Length(); ++i)
            if (text.Str()[i] >= 0x80)
                ++counts[text.Str()[i]];
    });
}

// The document properties an info group holds, by their keys in the shared vocabulary, in the
// order the group's writers give them.
enum TInfoKind
{
    ikText,
    ikNumber,
    ikMinutes, // a span of ticks, written in minutes
    ikDate,    // a time in ticks
};
// Ties a metadata key to its control word, which may differ: "creator" goes out as "\author". The
// kind decides how the value's text is checked and converted.
struct CInfoWord
{
    const char16_t* key;
    const char* word;
    TInfoKind kind;
};

constexpr CInfoWord infoWords[] = {
    {u"title", "title", ikText},
    {u"subject", "subject", ikText},
    {u"creator", "author", ikText},
    {u"manager", "manager", ikText},
    {u"company", "company", ikText},
    {u"lastauthor", "operator", ikText},
    {u"category", "category", ikText},
    {u"keywords", "keywords", ikText},
    {u"description", "doccomm", ikText},
    {u"revisionnumber", "version", ikNumber},
    {u"edittime", "edmins", ikMinutes},
    {u"pagecount", "nofpages", ikNumber},
    {u"wordcount", "nofwords", ikNumber},
    {u"charcount", "nofchars", ikNumber},
    {u"characterswithspaces", "nofcharsws", ikNumber},
    {u"created", "creatim", ikDate},
    {u"lastsaved", "revtim", ikDate},
    {u"lastprinted", "printim", ikDate},
};

// One property's group; nothing for a value its word cannot hold.
void WriteInfoProperty(const CInfoWord& info, const Korv::CUnicodeString& value, int codePage, Korv::CArchive& ar)
{
    long long number = 0;
    // Both refusals come before the opening brace, so a value that is no number, is negative or is
    // empty text leaves no stray group behind.
    if (info.kind != ikText && (!value.Value(number) || number < 0))
        return;
    if (info.kind == ikText && value.IsEmpty())
        return;
    Put(ar, "{\\");
    Put(ar, info.word);
    switch (info.kind)
    {
    case ikText:
        Put(ar, " ");
        WriteText(value, codePage, ar);
        break;
    case ikNumber:
        PutNumber(ar, number);
        break;
    case ikMinutes:
        // Whole minutes only: the division drops the rest, so 90 seconds of ticks are written as
        // 1.
        PutNumber(ar, number / Korv::CTimeSpan::ticksPerMinute);
        break;
    case ikDate:
    {
        // The time is split in GMT with no shift to local time. Each part is a word with its
        // number, and the backslash of the next word or the closing brace ends that number.
        const Korv::CTime::CFields f = Korv::CTime(number).GetFieldsGmt();
        for (const auto& [word, field] : {std::pair{"\\yr", f.year}, std::pair{"\\mo", f.month},
                                          std::pair{"\\dy", f.day}, std::pair{"\\hr", f.hour},
                                          std::pair{"\\min", f.minute}, std::pair{"\\sec", f.second}})
        {
            Put(ar, word);
            PutNumber(ar, field);
        }
        break;
    }
    }
    Put(ar, "}");
}

bool IsSingleByte(char16_t c, unsigned codePage)
{
    // A null or empty result means the page has no such character, and a second byte means it
    // needs more than one; both count as not fitting.
    const char* bytes = Unicode::TranslateUnicodeToChar(c, codePage);
    return bytes && bytes[0] && !bytes[1];
}

Korv::CUnicodeString WithoutSemicolons(const Korv::CUnicodeString& name)
{
    // WriteStyles ends each style name with a semicolon, so one inside the name would cut it short
    // there. "Note;Wide" becomes "NoteWide".
    std::u16string out;
    for (int i = 0; i < name.Length(); ++i)
        if (name.Str()[i] != u';')
            out += name.Str()[i];
    return Korv::CUnicodeString(out.c_str(), static_cast<int>(out.size()));
}
} // namespace

Korv::CString ToEightBit(const Korv::CUnicodeString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.Length()));
    for (int i = 0; i < text.Length(); ++i)
    {
        // The code value itself becomes the byte, with no code page involved: U+00E9 gives E9,
        // U+20AC gives "?", and a surrogate pair gives two of them.
        char16_t c = text.Str()[i];
        out += c < 0x100 ? static_cast<char>(c) : '?';
    }
    return Korv::CString(std::move(out));
}

void Put(Korv::CArchive& ar, const char* text)
{
    ar.Write(text, static_cast<int>(std::char_traits<char>::length(text)));
}

void Put(Korv::CArchive& ar, const Korv::CString& text)
{
    ar.Write(text.Str(), text.Length());
}

void PutNumber(Korv::CArchive& ar, long long value)
{
    // Nothing is written after the digits. A caller that continues with text has to put a space or
    // another delimiter first, or a leading digit of the text would be read as part of the number.
    Put(ar, std::to_string(value).c_str());
}

unsigned ChooseTextCodePage(Text::ITextDocument* document)
{
    std::map<char16_t, std::int64_t> counts;
    if (document)
        CountCharacters(document, counts);
    unsigned best = textCodePages[0];
    // Starting below zero lets the first page win even when nothing was counted, as with a null
    // document or pure ASCII.
    std::int64_t bestCount = -1;
    for (unsigned codePage : textCodePages)
    {
        std::int64_t count = 0;
        for (const auto& [c, n] : counts)
            if (IsSingleByte(c, codePage))
                count += n;
        // Strictly greater, so a tie stays with the earlier page. With ten "é" and three Cyrillic
        // letters, 1252 and 1250 both reach 10 and 1251 reaches 3, so 1252 is kept.
        if (count > bestCount)
            best = codePage, bestCount = count;
    }
    return best;
}

CFileHeader::CFileHeader(Text::ITextDocument* document) : m_document(document)
{
    // Numbering goes on from the copied tables, so what is added here cannot take a number that
    // the kept text already declares.
    if (CHeaderStorage* kept = GetHeaderStorage())
        m_tables = kept->tables;
    // Has to precede the first AddFontName, which copies this page into every entry it makes.
    m_tables.addedFontCodePage = static_cast<std::int32_t>(ChooseTextCodePage(document));
    // The default font number may point at nothing, for instance when no tables were kept. Adding
    // leaves a name that is already declared alone, so the lookup afterwards finds either the old
    // entry or the new one.
    if (!m_tables.fonts.Contains(m_tables.defaultFont))
    {
        AddFontName(defaultFontName);
        m_tables.defaultFont = m_tables.FindFontByName(defaultFontName);
    }
    if (document)
    {
        CollectHeaderData(document, 1, collectFonts | collectColors | collectLists | collectStyles);
        AddColor(static_cast<int>(linkBlue));
        // Comes after the collecting, because only styles that already have a number can be noted.
        CollectParagraphStyles();
    }
}

void CFileHeader::CollectParagraphStyles()
{
    ForEachParagraph(m_document->GetBody(), [&](Text::IParagraph* paragraph) {
        // The styles a paragraph style is based on are paragraph styles too; a cycle ends at a style
        // already met.
        for (Text::IStyle* style = paragraph->GetStyle(); style; style = style->GetBaseStyle())
        {
            // A style without a number ends the chain. Add answers false for a style already in
            // the set, whose bases were followed when it went in, so many paragraphs of one style
            // cost one step each.
            const int* number = GetStyles().FindValue(style);
            if (!number || !m_paragraphStyles.Add(*number))
                break;
        }
    });
}

CHeaderStorage* CFileHeader::GetHeaderStorage() const
{
    // Null, here or from the cast, stands for a document without a kept header; callers then write
    // a header made entirely from the collected tables.
    if (!m_document)
        return nullptr;
    return dynamic_cast<CHeaderStorage*>(m_document->GetBody()->GetAttribute(headerStorageClassName));
}

Korv::CString CFileHeader::FindKeptTableText(const Korv::CUnicodeString& name) const
{
    // The first record of that name is used. Without one the result is empty, so the table writers
    // can put it out without a check.
    if (CHeaderStorage* kept = GetHeaderStorage())
        for (const CDestinationRecord& record : kept->destinations)
            if (record.name == name)
                return record.text;
    return {};
}

int CFileHeader::GetCodePage(int font) const
{
    if (const CFontEntry* entry = m_tables.fonts.FindValue(font))
        return entry->codePage;
    if (const CFontEntry* entry = m_tables.fonts.FindValue(m_tables.defaultFont))
        return entry->codePage;
    return -1;
}

void CFileHeader::AddFontName(const Korv::CUnicodeString& name)
{
    // One number per name: a font that the source declared is reused under its old number and is
    // not marked used again, since the kept text already declares it.
    if (m_tables.FindFontByName(name) >= 0)
        return;
    CFontEntry entry;
    entry.name = name;
    entry.codePage = m_tables.addedFontCodePage;
    entry.used = true;
    m_tables.fonts.SetAt(NextNumber(m_tables.fonts), entry);
}

void CFileHeader::AddFont(const Text::CCharFormat& format)
{
    AddFontName(format.FontName);
}

void CFileHeader::AddColor(int color)
{
    // Kept colours are searched too. New ones are only appended, because RTF refers to a colour by
    // its place in the table and any reordering would change what earlier references mean.
    for (const CColorEntry& entry : m_tables.colours)
        if (entry.colour == color)
            return;
    CColorEntry entry;
    entry.colour = color;
    entry.used = true;
    m_tables.colours.Add(entry);
}

int CFileHeader::AddStyle(Text::IStyle* style)
{
    // The base and next links stay unset here, since the styles they name may not have a number
    // yet; LinkStyle fills them in afterwards.
    CStyleEntry entry;
    entry.charFormat = style->GetCharFormat(false);
    entry.blockFormat = style->GetBlockFormat(false);
    entry.name = WithoutSemicolons(style->GetDisplayName());
    entry.used = true;
    std::int32_t number = NextNumber(m_tables.styles);
    m_tables.styles.SetAt(number, entry);
    return number;
}

void CFileHeader::LinkStyle(Text::IStyle* style)
{
    // Needs the style, its base and its next style to be numbered already. A missing link leaves
    // the entry's field as it is, and WriteStyles omits a field of -1.
    CStyleEntry& entry = m_tables.styles.Get(GetStyles().Get(style));
    if (Text::IStyle* base = style->GetBaseStyle())
        entry.basedOn = GetStyles().Get(base);
    if (Text::IStyle* next = style->GetNextStyle())
        entry.next = GetStyles().Get(next);
}

namespace
{
// The value a list block's labels start at.
std::int32_t ListStartOf(Text::IList* list)
{
    int start = 1;
    // Set again on failure, so that the result does not depend on what an unsuccessful read leaves
    // in the variable. The clamp applies to the default as well.
    if (!Quillex::TryGetIntAttribute(list, Quillex::listStartAttributeName, start))
        start = 1;
    return Quillex::ClampListStart(start);
}

void SetLevelStart(Korv::CHashMap<std::int32_t, CListLevelStarts>& lists, std::int32_t listId, int level,
                   std::int32_t start)
{
    if (!lists.FindValue(listId))
        lists.SetAt(listId, CListLevelStarts());
    CListLevelStarts& starts = lists.Get(listId);
    // Levels skipped on the way start at 1: setting level 2 of a new list to 5 stores 1, 1, 5.
    while (starts.starts.GetSize() <= level)
        starts.starts.Add(1);
    starts.starts[level] = start;
}
} // namespace

// Returns the override number, the one written after "\ls" in the override table. A nested list
// shares its parent's override and fills in one level of the parent's list, but only if that list
// was made by this export. A list from the source is already declared by the kept text and cannot
// be altered, so a list nested in it gets a new list and override.
int CFileHeader::AddListLevel(Text::IList* list, int level)
{
    const std::int32_t listType = Quillex::WrittenListTypeOf(*list);
    if (level > 0)
    {
        Text::IList* parent = Quillex::GetParentList(list->GetParent());
        // The parent must have been numbered before its nested lists, so outer lists have to be
        // added first.
        int overrideNumber = GetLists().Get(parent);
        CListEntry& entry = m_tables.lists.Get(m_tables.listOverrides.Get(overrideNumber).listId);
        if (entry.used)
        {
            // The first nested list expands the entry to nine levels, the new ones decimal until a
            // nested list sets its own type. Any size other than one or nine breaks the rule that
            // the indexing below relies on.
            if (entry.levelTypes.GetSize() == 1)
                for (int i = 1; i < fullListLevels; ++i)
                    entry.levelTypes.Add(Text::listDecimal);
            if (entry.levelTypes.GetSize() != fullListLevels)
                KORV_INTERNAL_ERROR();
            entry.levelTypes[level] = listType;
            SetLevelStart(m_tables.listStarts, m_tables.listOverrides.Get(overrideNumber).listId, level,
                          ListStartOf(list));
            return overrideNumber;
        }
    }
    // Outer lists of one source count share one override, so that a later one goes on counting;
    // the first list of a restart the count has not met yet starts one of its own.
    const std::u16string count = level == 0 ? Quillex::WrittenCountOf(*list) : std::u16string();
    if (!count.empty())
    {
        Korv::CUnicodeString restart;
        // The insertion comes last in the condition, so only a non-empty restart is recorded, and
        // it succeeds just once per pair of count and restart. For lists of one count marked none,
        // none, r, r, none, starting from override 1, the results are 1, 1, 2, 2, 2. The newline
        // keeps the two parts of the key apart.
        const bool restarts = Quillex::TryGetStringAttribute(list, Quillex::listRestartAttributeName, restart) &&
                              !restart.IsEmpty() && m_restarts.insert(count + u'\n' + restart.Std()).second;
        if (const auto found = m_counterOverrides.find(count); !restarts && found != m_counterOverrides.end())
            return found->second;
    }
    CListEntry entry;
    entry.levelTypes.Add(listType);
    entry.used = true;
    std::int32_t listId = NextNumber(m_tables.lists);
    m_tables.lists.SetAt(listId, entry);
    // SetLevelStart extends an entry that exists, so starts left under this number by the kept
    // tables would otherwise pass to the new list.
    m_tables.listStarts.RemoveKey(listId);
    SetLevelStart(m_tables.listStarts, listId, 0, ListStartOf(list));
    // No level types are set, so the override only points at its list and is written with an
    // override count of 0.
    CListOverrideEntry overrideEntry;
    overrideEntry.listId = listId;
    overrideEntry.used = true;
    std::int32_t overrideNumber = NextNumber(m_tables.listOverrides);
    m_tables.listOverrides.SetAt(overrideNumber, overrideEntry);
    // Replaces the override of an earlier run after a restart, so later lists of the same count go
    // on from the restarted one.
    if (!count.empty())
        m_counterOverrides[count] = overrideNumber;
    return overrideNumber;
}

void CFileHeader::Write(Korv::CArchive& ar) const
{
    CHeaderStorage* kept = GetHeaderStorage();
    Put(ar, "\\rtf1 ");
    // The kept settings stand in for the whole prolog, code page and default font included; the
    // words in the other branch are only for a document without them.
    if (kept)
        WriteStoredProperties(kept->headerSettings, ar);
    else
    {
        // The page of the bytes of text that the fonts added here do not name themselves.
        Put(ar, "\\ansi\\ansicpg");
        PutNumber(ar, m_tables.addedFontCodePage);
        Put(ar, "\\deff");
        PutNumber(ar, m_tables.defaultFont);
    }
    // Tables come before those that refer to them: styles name font and colour numbers, and
    // overrides name list ids.
    WriteFonts(ar);
    WriteColors(ar);
    WriteStyles(ar);
    WriteLists(ar);
    WriteOverrides(ar);
    if (kept)
    {
        bool keptInfo = false;
        for (const CDestinationRecord& record : kept->destinations)
        {
            // Noted so that a kept info group, which goes out unchanged just below, is not
            // followed by a second one made from the metadata.
            keptInfo = keptInfo || record.name == u"info";
            if (!IsRegeneratedTable(record.name))
                WriteStoredDestination(record, ar);
        }
        if (!keptInfo)
            WriteInfo(KeptAnsiCodePage(*kept), ar);
        // New text follows the page named in the kept settings, because that is the one a reader
        // decodes the header by. It may differ from the page chosen for fonts added here.
        WriteUserProperties(KeptAnsiCodePage(*kept), ar);
        WriteStoredProperties(kept->documentProperties, ar);
        return;
    }
    WriteInfo(m_tables.addedFontCodePage, ar);
    WriteUserProperties(m_tables.addedFontCodePage, ar);
    // Even-page headers and footers are read only with facing pages.
    if (m_document && Quillex::HasWordFacingPages(m_document.Get()))
        Put(ar, "\\facingp");
    Put(ar, "\\lnbrkrule");
}

void CFileHeader::WriteInfo(int codePage, Korv::CArchive& ar) const
{
    auto* info = m_document ? dynamic_cast<Quillex::IMetadataInfo*>(m_document->GetAttribute(Quillex::metadataInfoClassName))
                            : nullptr;
    if (!info)
        return;
    // The group is opened at the first property found, so a document whose metadata has none of
    // the listed keys gets no info group.
    bool open = false;
    for (const CInfoWord& word : infoWords)
    {
        Korv::CUnicodeString value;
        if (!Quillex::GetWrittenMetadataValue(*info, word.key, value))
            continue;
        if (!open)
            Put(ar, "{\\info");
        open = true;
        WriteInfoProperty(word, value, codePage, ar);
    }
    if (open)
        Put(ar, "}\n");
}

void CFileHeader::WriteFonts(Korv::CArchive& ar) const
{
    Put(ar, "{\\fonttbl ");
    // The kept text already declares the source's entries, so the loop adds only those marked
    // used; writing the others as well would declare their numbers twice. The colour, style, list
    // and override writers work the same way.
    Put(ar, FindKeptTableText(u"fonttbl"));
    for (const auto& [number, font] : m_tables.fonts)
    {
        if (!font.used)
            continue;
        Put(ar, "{\\f");
        PutNumber(ar, number);
        Put(ar, "\\fcharset");
        // The character set is derived from the same page that "\cpg" names, so the two agree for
        // readers that look at only one of them.
        PutNumber(ar, CodePages::GetDefaultCharSetCode(static_cast<unsigned>(font.codePage)));
        Put(ar, "\\cpg");
        PutNumber(ar, font.codePage);
        Put(ar, " ");
        Put(ar, ToEightBit(font.name));
        Put(ar, ";}\n");
    }
    Put(ar, "}\n");
}

void CFileHeader::WriteColors(Korv::CArchive& ar) const
{
    Put(ar, "{\\colortbl ");
    Put(ar, FindKeptTableText(u"colortbl"));
    for (const CColorEntry& entry : m_tables.colours)
    {
        if (!entry.used)
            continue;
        // A bare semicolon is an entry without components, which RTF reads as the automatic
        // colour. It still takes up a place, so the colours after it keep their index.
        if (entry.colour == -1)
        {
            Put(ar, ";");
            continue;
        }
        // Unsigned, so that the shifts work on plain bits. 0x0080FF gives red 255, green 128, blue
        // 0.
        auto c = static_cast<std::uint32_t>(entry.colour);
        Put(ar, "\\red");
        PutNumber(ar, c & 0xFF);
        Put(ar, "\\green");
        PutNumber(ar, (c >> 8) & 0xFF);
        Put(ar, "\\blue");
        PutNumber(ar, (c >> 16) & 0xFF);
        Put(ar, ";");
    }
    Put(ar, "}\n");
}

void CFileHeader::WriteStyles(Korv::CArchive& ar) const
{
    Put(ar, "{\\stylesheet ");
    Put(ar, FindKeptTableText(u"stylesheet"));
    for (const auto& [number, style] : m_tables.styles)
    {
        if (!style.used)
            continue;
        // Only a style that has no block format and is not reached from any paragraph becomes a
        // character style.
        Put(ar, style.blockFormat.Mask != 0 || m_paragraphStyles.Contains(number) ? "{\\s" : "{\\cs");
        PutNumber(ar, number);
        if (style.basedOn != -1)
        {
            Put(ar, "\\sbasedon");
            PutNumber(ar, style.basedOn);
        }
        if (style.next != -1)
        {
            Put(ar, "\\snext");
            PutNumber(ar, style.next);
        }
        Put(ar, " ");
        // The formats are gathered in one set and written together. Fonts and colours are looked
        // up in the tables, which is why those must be complete by now.
        CPropertySet set;
        WriteCharFormat(style.charFormat, set, m_tables);
        WriteAlignment(style.blockFormat, set);
        WriteFirstIndent(style.blockFormat, set);
        WriteLineSpacing(style.blockFormat, set);
        WriteParagraphBorders(style.blockFormat, set, m_tables);
        WriteParagraphShading(style.blockFormat, set, m_tables);
        WritePropertySet(set, ar);
        Put(ar, ToEightBit(style.name));
        Put(ar, ";}\n");
    }
    Put(ar, "}\n");
}

void CFileHeader::WriteLists(Korv::CArchive& ar) const
{
    Put(ar, "{\\*\\listtable ");
    Put(ar, FindKeptTableText(u"listtable"));
    for (const auto& [id, list] : m_tables.lists)
    {
        if (!list.used)
            continue;
        Put(ar, "\n{\\list\\listhybrid");
        // Starts may be absent or reach less deep than the level types. With nine types and the
        // starts 1, 5, the levels from 2 on begin at 1.
        const CListLevelStarts* starts = m_tables.listStarts.FindValue(id);
        for (int level = 0; level < list.levelTypes.GetSize(); ++level)
            WriteListLevel(level, list.levelTypes[level], ar,
                           starts && level < starts->starts.GetSize() ? starts->starts[level] : 1);
        Put(ar, "\\listid");
        PutNumber(ar, id);
        Put(ar, "}");
    }
    Put(ar, "}\n");
}

void CFileHeader::WriteOverrides(Korv::CArchive& ar) const
{
    Put(ar, "{\\*\\listoverridetable ");
    Put(ar, FindKeptTableText(u"listoverridetable"));
    for (const auto& [number, entry] : m_tables.listOverrides)
    {
        if (!entry.used)
            continue;
        Put(ar, "\n{\\listoverride\\listid");
        PutNumber(ar, entry.listId);
        Put(ar, "\\ls");
        PutNumber(ar, number);
        Put(ar, "\\listoverridecount");
        // The count has to match the number of level groups that follow. It is 0 for overrides
        // made by AddListLevel, whose levels come from the list itself.
        PutNumber(ar, entry.levelTypes.GetSize());
        for (int level = 0; level < entry.levelTypes.GetSize(); ++level)
        {
            Put(ar, "{\\lfolevel\\listoverrideformat");
            WriteListLevel(level, entry.levelTypes[level], ar);
            Put(ar, "}");
        }
        Put(ar, "}");
    }
    Put(ar, "}\n");
}

namespace
{
// The one-character level text of each bullet kind, as its Unicode escape with an ANSI stand-in.
const char* BulletLevelText(int listType)
{
    // The leading "\'01" is the length of the level text, one character. Null tells WriteListLevel
    // to write a numbered label instead.
    switch (listType)
    {
    case Text::listBullet:
        return "\\'01\\u8226 ?";
    case Text::listWhiteBullet:
        return "\\'01\\u9702 ?";
    case Text::listHyphenBullet:
        return "\\'01\\u9642 ?";
    default:
        return nullptr;
    }
}
} // namespace

void WriteListLevel(int level, int listType, Korv::CArchive& ar, int start)
{
    // A list type without a level format is a programming error and stops here, before any part of
    // the group is written.
    int format = LevelFormatOfListType(listType);
    if (format < 0)
        KORV_INTERNAL_ERROR();
    Put(ar, "{\\listlevel\\levelnfc");
    PutNumber(ar, format);
    Put(ar, "\\levelnfcn");
    PutNumber(ar, format);
    Put(ar, "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat");
    PutNumber(ar, start);
    Put(ar, "\\levelspace0\\levelindent0{\\leveltext ");
    // A level without a number shows no label at all, not the dot after an empty number; a bullet
    // shows its own character.
    if (listType == Text::listNone)
        Put(ar, "\\'00;}{\\levelnumbers ;}");
    else if (const char* bullet = BulletLevelText(listType))
    {
        Put(ar, bullet);
        Put(ar, ";}{\\levelnumbers ;}");
    }
    else
    {
        // The level text is two characters long: the placeholder for this level's number, then a
        // dot. The digit completes the hex pair begun just before, so level 2 gives "\'02\'02",
        // which works for levels 0 to 8. The "\'01" after "\levelnumbers" says that the
        // placeholder is the first character.
        Put(ar, "\\'02\\'0");
        PutNumber(ar, level);
        Put(ar, ".;}{\\levelnumbers \\'01;}");
    }
    WriteListLevelIndent(level, ar);
    Put(ar, "}");
}
void CFileHeader::WriteUserProperties(int codePage, Korv::CArchive& ar) const
{
    // A kept group has already gone out with the other destinations in Write, so a second one
    // would repeat its properties.
    if (CHeaderStorage* kept = GetHeaderStorage())
        for (const CDestinationRecord& record : kept->destinations)
            if (record.name == u"userprops")
                return;
    auto* info = m_document ? dynamic_cast<Quillex::IMetadataInfo*>(m_document->GetAttribute(Quillex::metadataInfoClassName))
                            : nullptr;
    if (!info)
        return;
    const auto user = Quillex::GetUserProperties(*info);
    if (user.empty())
        return;
    // Every value is written as text (type 30), as the properties hold them.
    Put(ar, "{\\*\\userprops ");
    // Each property is a name group, its type, then a value group, in that order; both texts are
    // escaped for the page given.
    for (const auto& [name, value] : user)
    {
        Put(ar, "{\\propname ");
        WriteText(name, codePage, ar);
        Put(ar, "}\\proptype30{\\staticval ");
        WriteText(value, codePage, ar);
        Put(ar, "}");
    }
    Put(ar, "}\n");
}
} // namespace Rtf
