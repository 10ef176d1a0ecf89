/*
 * Gathers what the tables of a .doc file must say about its text while that text is being written,
 * then writes the tables and the FIB. The constructor sets up fonts, lists and styles, from a kept
 * header storage or from scratch. The text then goes out story by story between BeginStory and
 * EndStory, while the Add methods turn byte positions into character positions (cps) and store
 * them. GetStoryCp relies on the counts that EndStory leaves in m_fib, so stories must follow one
 * another without overlap. WriteAll comes last, with the main stream just behind the text: it
 * writes the tables, records each offset and length in m_fib, and puts m_fib at the start of the
 * file.
 */
#include "doc/docfileheader.h"

#include "doc/docproperties.h"
#include "doc/docpropertyconversion.h"
#include "doc/docstorage.h"

#include "general/listnumbering.h"
#include "general/outlinelevel.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "general/texttoolsformats.h"
#include "word/wordstorages.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/style.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace Doc
{
namespace
{
constexpr const char16_t* versionAttributeName = u"ZVK.Qlx.Doc.DocVer";
constexpr const char16_t* timesFontName = u"Times New Roman";
// The bullet of each kind as Word draws it: a character of the font, the symbol fonts' own private
// characters.
struct CBulletText
{
    char16_t character;
    const char16_t* font;
};
// Indexed by the distance from Text::listBullet, so the entries must stay in the order of the list
// types from listBullet to listHyphenBullet.
constexpr CBulletText bulletTexts[] = {{u'\xF0B7', u"Symbol"}, {u'o', u"Courier New"}, {u'\xF0A7', u"Wingdings"}};

// The bullet of a list type; none for a type that is no bullet.
const CBulletText* FindBulletText(int listType)
{
    if (listType < Text::listBullet || listType > Text::listHyphenBullet)
        return nullptr;
    return &bulletTexts[listType - Text::listBullet];
}
constexpr int levelCount = 9;
// The highest override number a list can use before AddListLevel has to share overrides or skip a
// number.
constexpr size_t maxUsableOverrides = 2046;
constexpr std::uint16_t sprmPDxaLeft = 0x845E;
constexpr std::uint16_t sprmPOutLvl = 0x2640;
// The tag of a comment that has no range of its own; WriteComments writes no range entry for it.
constexpr std::int32_t noTag = -1;

// The FIB pairs of the field PLCs by story kind.
constexpr std::array<int, 7> fieldPairs{pairPlcfFldMom, pairPlcfFldHdr, pairPlcfFldFtn, pairPlcfFldAtn,
                                        pairPlcfFldEdn, pairPlcfFldTxbx, pairPlcffldHdrTxbx};
// The index is the story kind less one, as in fieldPairs. The kinds do not follow the FIB's order:
// headers are the second kind, but their count (5) lies behind that of the footnotes (4).
constexpr std::array<int, 7> countIndexes{ccpText, ccpHdd, ccpFtn, ccpAtn, ccpEdn, ccpTxbx, ccpHdrTxbx};
constexpr int pairPlcfTxbxBkd = 75;
constexpr int pairPlcfTxbxHdrBkd = 76;

int GetCountIndex(int kind)
{
    if (kind < storyMain || kind > storyHeaderTextboxes)
        KORV_INTERNAL_ERROR();
    return countIndexes[static_cast<size_t>(kind - 1)];
}

// Maps a list type to the number format code stored in a list level. BuildListLevel compares
// against the results, 23 for a bullet and 255 for no number, to choose how the level is built; an
// unknown type is written as decimal.
int GetNumberFormat(int listType)
{
    switch (listType)
    {
    case Text::listDecimal:
        return 0;
    case Text::listUpperRoman:
        return 1;
    case Text::listLowerRoman:
        return 2;
    case Text::listUpperLetter:
        return 3;
    case Text::listLowerLetter:
        return 4;
    case Text::listBullet:
    case Text::listWhiteBullet:
    case Text::listHyphenBullet:
        return 23;
    case Text::listNone:
        return 255;
    default:
        return 0;
    }
}

} // namespace

// Turns a byte position in the main stream into a character position counted from the start of the
// text. A character takes two bytes, so textStart + 10 gives cp 5. A position before the text is
// an internal error; one above the signed 32-bit range means the text is too large for the format,
// which stores positions in 32 bits.
std::int32_t GetFileCp(std::int64_t fc)
{
    if (fc < textStart || fc > std::numeric_limits<std::int32_t>::max())
    {
        if (fc < textStart)
            KORV_INTERNAL_ERROR();
        throw Korv::CCheckException(ERR_TEXT_TOO_LARGE);
    }
    return static_cast<std::int32_t>((fc - textStart) / 2);
}

CFileHeader::CFileHeader(Text::ITextDocument* document)
{
    // The defaults come first because SetVersion overwrites some of them; a document without a
    // version attribute keeps them.
    m_fib.SetDefaults();
    int version = 0;
    if (document && Quillex::TryGetIntAttribute(document, versionAttributeName, version))
        SetVersion(version);
    // Each list begins with the start of its first text, and AddTextBoundary appends one boundary
    // per text. With n texts a list therefore holds n + 1 entries, which WriteNotes and
    // WriteComments check. The text box PLCs below begin with cp 0 for the same reason.
    for (auto* boundaries : {&m_headerBoundaries, &m_footnoteBoundaries, &m_endnoteBoundaries, &m_commentBoundaries})
        boundaries->Add(0);
    m_textboxes.AddCp(0);
    m_headerTextboxes.AddCp(0);

    // A header storage kept on the document supplies the fonts, styles and lists to go on from. An
    // attribute of another class under that name is an internal error.
    Korv::IObject* kept = document ? document->GetAttribute(headerStorageClassName) : nullptr;
    if (kept)
    {
        auto* header = dynamic_cast<CHeaderStorage*>(kept);
        if (!header)
            KORV_INTERNAL_ERROR();
        header->GetStructures().CopyTo(m_tables);
    }
    else
    {
        // Importers put the document's default character format on the body.
        Korv::CUnicodeString name;
        if (document)
        {
            const Text::CCharFormat own = document->GetBody()->GetCharFormat(false);
            name = own.Defines(Text::cfFontName) ? own.FontName : document->GetDefaultCharFormat(0).FontName;
        }
        if (name.IsEmpty())
            name = timesFontName;
        // The font has to be in the table before the style sheet is set up, because InitNew is
        // given its index and FindFont returns a negative number for a missing font.
        AddFontName(name);
        m_tables.styleSheet.InitNew(m_tables.fonts.FindFont(name));
    }
    // The bit is cleared as well as set: tables copied from a kept storage may carry the other
    // state, and the document's attribute decides.
    if (document && Quillex::HasMarkAttribute(document, Quillex::facingPagesAttributeName))
        m_tables.dopBase[0] |= 1;
    else
        m_tables.dopBase[0] &= static_cast<std::uint8_t>(~1);
    // BuildListLevel is const and cannot add fonts, so the two it may need for any list, the plain
    // bullet's and the one for numbers, are added here. AddListLevel adds the fonts of the other
    // bullets.
    AddFontName(bulletTexts[0].font);
    AddFontName(timesFontName);
    if (document)
        CollectHeaderData(document, 0, collectFonts | collectLists | collectStyles);
}

CFileHeader::~CFileHeader() = default;

// Stores the version and sets the counts of fc/lcb pairs and new words that belong to it, so that
// the FIB is written in the form of that version. For example, 0x00D9 gives 0x6C = 108 pairs,
// which leaves pair 112 (pairAtrdExtra) outside, while 0x0112 gives 183, the largest the image
// holds. For a version not listed here the counts stay as they were.
void CFileHeader::SetVersion(int version)
{
    m_fib.SetWord(1620, static_cast<std::uint16_t>(version));
    int pairs = -1;
    int wordsNew = -1;
    switch (version)
    {
    case 0x00C0:
    case 0x00C1:
    case 0x00C2:
        pairs = 0x005D;
        wordsNew = 0;
        break;
    case 0x00D9:
        pairs = 0x006C;
        wordsNew = 2;
        break;
    case 0x0101:
        pairs = 0x0088;
        wordsNew = 2;
        break;
    case 0x010C:
        pairs = 0x00A4;
        wordsNew = 2;
        break;
    case 0x0112:
        pairs = 0x00B7;
        wordsNew = 5;
        break;
    default:
        return;
    }
    m_fib.SetWord(152, static_cast<std::uint16_t>(pairs));
    m_fib.SetWord(1618, static_cast<std::uint16_t>(wordsNew));
}

// Fonts are appended and a name already present is left alone, so the indexes handed out earlier
// stay valid.
void CFileHeader::AddFontName(const Korv::CUnicodeString& name)
{
    if (m_tables.fonts.FindFont(name) < 0)
        m_tables.fonts.fonts.emplace_back(name);
}

void CFileHeader::AddFont(const Text::CCharFormat& format)
{
    AddFontName(format.FontName);
}

// Builds one level of a list definition: the fixed part, the number text and the two property
// lists. The result depends on the list's type: a bullet character, nothing, or a counted number.
// A level outside 0 to 8 is an internal error, which also guards the index that AddListLevel uses.
CListLevel CFileHeader::BuildListLevel(Text::IList* list, int level) const
{
    if (level < 0 || level >= levelCount)
        KORV_INTERNAL_ERROR();
    CListLevel built;
    const int nfc = GetNumberFormat(Quillex::WrittenListTypeOf(*list));
    built.lvlf[4] = static_cast<std::uint8_t>(nfc);
    built.lvlf[15] = 0; // a tab follows the number
    Text::CCharFormat font;
    if (nfc == 23)
    {
        const CBulletText* bullet = FindBulletText(Quillex::WrittenListTypeOf(*list));
        if (!bullet)
            bullet = &bulletTexts[0];
        built.numberText = Korv::CUnicodeString::FromChar(bullet->character);
        font.FontName = bullet->font;
    }
    else if (nfc == GetNumberFormat(Text::listNone))
        font.FontName = timesFontName; // a level without number shows no text at all
    else
    {
        int start = 1;
        if (!Quillex::TryGetIntAttribute(list, Quillex::listStartAttributeName, start))
            start = 1;
        // The start value fills the first four bytes of the level; a list without the attribute
        // starts at 1.
        SetLong(&built.lvlf[0], static_cast<std::uint32_t>(Quillex::ClampListStart(start)));
        // The one-based place of the level's number within the number text, here its first
        // character.
        built.lvlf[6] = 1;
        // The level's number and then the full stop that the other Word writers put after it.
        const char16_t placeholder[3] = {static_cast<char16_t>(level), u'.', 0};
        // The length is passed because the placeholder of level 0 is the character 0, which would
        // end a terminated string at once. Level 2 gives the characters 2 and '.', which a reader
        // shows as "3." for the third item.
        built.numberText = Korv::CUnicodeString(placeholder, 2);
        font.FontName = timesFontName;
    }
    font.Mask |= Text::cfFontName;
    CCharProperties properties;
    properties.format = font;
    WriteCharProperties(properties, built.characterList, m_tables);
    // The left indent in twips: 360 for the outermost level, 720 for the next, up to 3240 for the
    // ninth.
    AppendSprm(built.paragraphList, sprmPDxaLeft, static_cast<std::uint32_t>(360 * (level + 1)));
    // Both sizes can be filled in only after the property lists are complete. Each has a single
    // byte, so neither list may grow beyond 255 bytes.
    built.lvlf[24] = static_cast<std::uint8_t>(built.characterList.GetSize());
    built.lvlf[25] = static_cast<std::uint8_t>(built.paragraphList.GetSize());
    return built;
}

// Gives a list its place in the list tables and returns the one-based number of its override,
// which paragraphs use to refer to it. An outermost list joins an existing override or gets a new
// definition and override; a nested one becomes a level of its parent's definition and shares the
// parent's number.
int CFileHeader::AddListLevel(Text::IList* list, int level)
{
    KORV_ASSERT(list);
    // The fonts of the other bullet kinds are in the table only where a list draws them.
    if (const CBulletText* bullet = FindBulletText(Quillex::WrittenListTypeOf(*list)))
        AddFontName(bullet->font);
    if (level <= 0)
    {
        // Outer lists of one source count share one list, so that a later one goes on counting;
        // the first list of a source instance that restarts the count starts a new one.
        const std::u16string count = Quillex::WrittenCountOf(*list);
        const Korv::CUnicodeString restart = Quillex::GetStringAttribute(list, Quillex::listRestartAttributeName);
        // The insertion succeeds only the first time a pair of count and restart is met, so the
        // first such list opens a new definition. A later list with the same pair finds it already
        // in the set and joins the override recorded for the count, which by then is the new one.
        const bool restarts = !restart.IsEmpty() && m_restarts.insert(count + u'\n' + restart.Std()).second;
        if (!count.empty() && !restarts)
            if (const auto found = m_counterOverrides.find(count); found != m_counterOverrides.end())
                return found->second;
        // Readers number at most 2,046 overrides (2,047 means no list): a list whose labels count
        // nothing shares an override of its type from there on, which joins no count; one that
        // counts gets its own past the number that readers refuse.
        const int type = Quillex::WrittenListTypeOf(*list);
        const bool uncounted = type == Text::listNone || FindBulletText(type) != nullptr;
        const auto shared = m_uncountedOverrides.find(type);
        if (uncounted && shared != m_uncountedOverrides.end() && m_tables.listOverrides.size() >= maxUsableOverrides)
            return shared->second;
        // The filler takes number 2047, so the list being added becomes 2048. It repeats the lsid
        // of the last override so that it still names an existing definition.
        if (m_tables.listOverrides.size() == maxUsableOverrides && !m_tables.listOverrides.empty())
        {
            auto unused = std::make_unique<CListOverride>();
            SetLong(&unused->lfo[0], static_cast<std::uint32_t>(m_tables.listOverrides.back()->GetLsid()));
            m_tables.listOverrides.push_back(std::move(unused));
        }
        // The new lsid is one above the largest in use, which keeps it distinct from those of
        // copied lists; with no lists it is 1.
        std::int32_t largest = 0;
        for (const auto& definition : m_tables.lists)
            largest = std::max(largest, definition->GetLsid());
        auto definition = std::make_unique<CListDefinition>();
        SetLong(&definition->lstf[0], static_cast<std::uint32_t>(largest + 1));
        // None of the nine levels is tied to a style. The words occupy bytes 8 to 25, directly
        // before the flag byte set next.
        for (int i = 0; i < levelCount; ++i)
            SetWord(&definition->lstf[static_cast<size_t>(8 + 2 * i)], noStyleIndex);
        // Bit 0 marks a definition that holds one level instead of nine. It has to agree with the
        // number of levels stored, so it is cleared below as soon as a nested list needs more.
        definition->lstf[26] |= 1;
        definition->levels.push_back(BuildListLevel(list, 0));
        auto override = std::make_unique<CListOverride>();
        SetLong(&override->lfo[0], static_cast<std::uint32_t>(largest + 1));
        m_tables.lists.push_back(std::move(definition));
        m_tables.listOverrides.push_back(std::move(override));
        // Taken after the push, so the size is the one-based number of the override just added.
        const int number = static_cast<int>(m_tables.listOverrides.size());
        // Assignment replaces an earlier entry, so later lists of this count continue the
        // restarted list. The emplace below keeps the first override of a type instead.
        if (!count.empty())
            m_counterOverrides[count] = number;
        if (uncounted)
            m_uncountedOverrides.emplace(type, number);
        return number;
    }
    // The parent must have been registered before its nested lists; a missing or out-of-range
    // number is an internal error.
    Text::IList* parent = Quillex::GetParentList(list->GetParent());
    const int* number = parent ? GetLists().FindValue(parent) : nullptr;
    if (!number || *number < 1 || *number > static_cast<int>(m_tables.listOverrides.size()))
        KORV_INTERNAL_ERROR();
    CListDefinition& definition = m_tables.FindList(m_tables.listOverrides[static_cast<size_t>(*number - 1)]->GetLsid());
    definition.lstf[26] &= static_cast<std::uint8_t>(~1);
    // A definition that is not simple has nine levels, so the ones no list has described yet are
    // filled with default levels.
    if (definition.levels.size() < levelCount)
        definition.levels.resize(levelCount);
    // The level is replaced each time, so of several nested lists at one depth under the same
    // definition the last one added sets the format.
    definition.levels[static_cast<size_t>(level)] = BuildListLevel(list, level);
    return *number;
}

// Appends a paragraph style to the style sheet and returns its index. Its base and next styles are
// left at noStyleIndex, because they may not have an index yet; LinkStyle fills them in once they
// do.
int CFileHeader::AddStyle(Text::IStyle* style)
{
    KORV_ASSERT(style);
    auto entry = std::make_unique<CStyleEntry>();
    SetWord(&entry->base[0], 0x0FFE);
    SetWord(&entry->base[2], static_cast<std::uint16_t>((noStyleIndex << 4) | CStyleEntry::kindParagraph));
    SetWord(&entry->base[4], static_cast<std::uint16_t>((noStyleIndex << 4) | 2));
    CCharProperties characters;
    characters.format = style->GetCharFormat(false);
    WriteCharProperties(characters, entry->characterList, m_tables);
    CParagraphProperties paragraph;
    paragraph.format = style->GetBlockFormat(false);
    WriteParagraphProperties(paragraph, entry->paragraphList, m_tables.styleSheet);
    // The document counts outline levels from 1, with 0 for none, while the property counts from
    // 0: level 1 is written as 0.
    if (const int outline = Quillex::GetStyleOutlineLevel(style); outline != 0)
        AppendSprm(entry->paragraphList, sprmPOutLvl, outline - 1);
    entry->name = style->GetDisplayName();
    if (entry->name.IsEmpty())
    {
        entry->name = style->GetName();
        SetWord(&entry->base[8], static_cast<std::uint16_t>(GetWord(&entry->base[8]) | 0x0002));
    }
    if (entry->name.IsEmpty())
        KORV_INTERNAL_ERROR();
    CStyleSheet& sheet = m_tables.styleSheet;
    // The count in the header is raised together with the push below, so the two stay in step.
    SetWord(&sheet.head[0], static_cast<std::uint16_t>(sheet.GetStyleCount() + 1));
    sheet.styles.push_back(std::move(entry));
    // Empty slots of the sheet count too, so the index is the place in the vector and not the
    // number of real styles.
    return static_cast<int>(sheet.styles.size()) - 1;
}

// Sets the base and next style of an entry made earlier. The styles it refers to must already have
// an index, since GetStyleIndex raises an internal error otherwise, so linking has to wait until
// the styles have been added.
void CFileHeader::LinkStyle(Text::IStyle* style)
{
    const int index = GetStyleIndex(style);
    if (index < 0 || index >= static_cast<int>(m_tables.styleSheet.styles.size()))
        KORV_INTERNAL_ERROR();
    CStyleEntry* entry = m_tables.styleSheet.styles[static_cast<size_t>(index)].get();
    if (!entry)
        return;
    // The upper twelve bits of the word hold the style index and the lower four belong to
    // something else, so they are kept. With index 5 and low bits of 1 the word becomes 0x51.
    auto link = [&](Text::IStyle* other, int offset) {
        const int linked = GetStyleIndex(other);
        const std::uint16_t word = GetWord(&entry->base[static_cast<size_t>(offset)]);
        SetWord(&entry->base[static_cast<size_t>(offset)], static_cast<std::uint16_t>((word & 0xF) | (linked << 4)));
    };
    if (Text::IStyle* base = style->GetBaseStyle())
        link(base, 2);
    if (Text::IStyle* next = style->GetNextStyle())
        link(next, 4);
}

int CFileHeader::GetStyleIndex(Text::IStyle* style) const
{
    const int* index = GetStyles().FindValue(style);
    if (!index)
        KORV_INTERNAL_ERROR();
    return *index;
}

// Returns 0 for a paragraph outside any list, which cannot be mistaken for a list because override
// numbers start at 1.
int CFileHeader::GetListOverride(Text::IList* list) const
{
    if (!list)
        return 0;
    const int* number = GetLists().FindValue(list);
    if (!number)
        KORV_INTERNAL_ERROR();
    return *number;
}

// Stories ---------------------------------------------------------------------------------------

void CFileHeader::BeginStory(int kind)
{
    // Stories do not nest, and one that already has a count cannot be opened again, as its
    // characters would no longer be contiguous.
    if (m_story != storyNone || m_fib.GetCount(GetCountIndex(kind)) != 0)
        KORV_INTERNAL_ERROR();
    m_story = kind;
}

void CFileHeader::EndStory(std::int64_t fc)
{
    if (m_story == storyNone)
        KORV_INTERNAL_ERROR();
    // The count is taken while the story's own count is still 0, so GetStoryCp subtracts just the
    // stories before it.
    m_fib.SetCount(GetCountIndex(m_story), GetStoryCp(fc));
    m_story = storyNone;
}

// A position relative to the open story: the file cp less the counts of the finished stories. If
// the main text has 100 characters and the footnotes follow, file cp 130 is cp 30 of the
// footnotes. The position must lie in the open story, since one from an earlier story would come
// out negative.
std::int32_t CFileHeader::GetStoryCp(std::int64_t fc) const
{
    std::int32_t cp = GetFileCp(fc);
    for (int kind = storyMain; kind <= storyHeaderTextboxes; ++kind)
        cp -= m_fib.GetCount(GetCountIndex(kind));
    return cp;
}

// The main text and the text boxes have no boundary list, so asking for one, or asking outside a
// story, is an internal error.
Korv::CArray<std::int32_t>& CFileHeader::GetBoundaries(int kind)
{
    switch (kind)
    {
    case storyHeaders:
        return m_headerBoundaries;
    case storyFootnotes:
        return m_footnoteBoundaries;
    case storyComments:
        return m_commentBoundaries;
    case storyEndnotes:
        return m_endnoteBoundaries;
    default:
        KORV_INTERNAL_ERROR();
    }
}

void CFileHeader::AddTextBoundary(std::int64_t fc)
{
    GetBoundaries(m_story).Add(GetStoryCp(fc));
}

// The cp added is the end of the box's text. The list already begins with 0, so it holds one cp
// more than entries, unlike the field and shape PLCs, which hold start positions and get their
// last cp from WritePlc.
void CFileHeader::AddTextboxEntry(std::int64_t fc, const std::uint8_t* ftxbxs)
{
    if (m_story != storyTextboxes && m_story != storyHeaderTextboxes)
        KORV_INTERNAL_ERROR();
    CPlc& boxes = m_story == storyTextboxes ? m_textboxes : m_headerTextboxes;
    boxes.AddEntry(ftxbxs);
    boxes.AddCp(GetStoryCp(fc));
}

CPlc& CFileHeader::GetFieldPlc(int kind)
{
    // Field PLCs are kept in story-kind order.
    if (kind < storyMain || kind > storyHeaderTextboxes)
        KORV_INTERNAL_ERROR();
    return m_fieldPlcs[static_cast<size_t>(kind - 1)];
}

// The low five bits of the fld hold the field character: 0x13 starts a field and 0x15 ends it. The
// depth is tracked even when no entry is wanted, because skipped characters still open and close
// fields. A start that would exceed maxWrittenNesting is reported as a corrupt file.
void CFileHeader::AddFieldCharacter(std::int64_t fc, std::uint16_t fld, bool add)
{
    const int ch = fld & 0x1F;
    if (ch == 0x13)
    {
        if (m_fieldDepth >= maxWrittenNesting)
            ThrowFileCorrupt();
        ++m_fieldDepth;
    }
    else if (ch == 0x15)
        --m_fieldDepth;
    if (!add)
        return;
    CPlc& plc = GetFieldPlc(m_story);
    std::uint8_t bytes[fldSize];
    SetWord(bytes, fld);
    plc.AddCp(GetStoryCp(fc));
    plc.AddEntry(bytes);
}

// Uses the file cp and not the story cp. The two are equal as long as no story has ended, which
// holds for references in a main text that is written first.
void CFileHeader::AddFootnoteReference(std::int64_t fc, Quillex::CFootnoteAnchor* anchor)
{
    KORV_ASSERT(anchor);
    m_footnotes.cps.push_back(GetFileCp(fc));
    m_footnotes.anchors.emplace_back(anchor);
}

void CFileHeader::AddEndnoteReference(std::int64_t fc, Quillex::CFootnoteAnchor* anchor)
{
    KORV_ASSERT(anchor);
    m_endnotes.cps.push_back(GetFileCp(fc));
    m_endnotes.anchors.emplace_back(anchor);
}

void CFileHeader::AddShapeAnchor(std::int64_t fc, const CShapeAnchor* anchor)
{
    KORV_ASSERT(anchor);
    if (m_story != storyMain && m_story != storyHeaders)
        KORV_INTERNAL_ERROR();
    CPlc& plc = m_story == storyMain ? m_mainShapes : m_headerShapes;
    plc.AddCp(GetStoryCp(fc));
    plc.AddEntry(anchor->fspa.data());
}

// A comment without a marked range: the range starts at the reference itself, and the end of -1
// means that it has not been reached.
void CFileHeader::AddCommentReference(std::int64_t fc, CCommentAnchor* anchor)
{
    KORV_ASSERT(anchor);
    m_comments.emplace_back(anchor);
    m_commentRanges.push_back({GetFileCp(fc), -1, GetFileCp(fc)});
}

// The range begins at rangeFc, ahead of the reference at fc.
void CFileHeader::AddCommentReference(std::int64_t fc, CCommentAnchor* anchor, std::int64_t rangeFc)
{
    KORV_ASSERT(anchor);
    m_comments.emplace_back(anchor);
    m_commentRanges.push_back({GetFileCp(rangeFc), -1, GetFileCp(fc)});
}

// Finds the comment by the anchor's index and not by its address. A second end for the same
// comment is an internal error, and an anchor that was not added is ignored.
void CFileHeader::SetCommentRangeEnd(std::int64_t fc, const CCommentAnchor* anchor)
{
    KORV_ASSERT(anchor);
    for (size_t i = 0; i < m_comments.size(); ++i)
    {
        if (m_comments[i]->index != anchor->index)
            continue;
        if (m_commentRanges[i].end != -1)
            KORV_INTERNAL_ERROR();
        m_commentRanges[i].end = GetFileCp(fc);
        return;
    }
}

// The end index is a placeholder until AddBookmarkEnd replaces it. The three lists grow together,
// so an entry has the same place in each.
void CFileHeader::AddBookmarkStart(std::int64_t fc, const Korv::CUnicodeString& name)
{
    m_bookmarkStarts.Add(GetFileCp(fc));
    m_bookmarkEndIndexes.push_back(0);
    m_bookmarkNames.Add(name);
}

// Ends are stored in the order they occur, which may differ from that of the starts. If A starts,
// B starts, B ends at 10 and A ends at 12, the ends are 10 and 12, A's end index is 1 and B's is
// 0. The search stops at the first match, so bookmark names must be distinct.
void CFileHeader::AddBookmarkEnd(std::int64_t fc, const Korv::CUnicodeString& name)
{
    int index = -1;
    for (int i = 0; i < m_bookmarkNames.GetSize() && index < 0; ++i)
        if (m_bookmarkNames[i] == name)
            index = i;
    if (index < 0)
        KORV_INTERNAL_ERROR();
    m_bookmarkEnds.Add(GetFileCp(fc));
    // The start entry names the end it belongs to.
    m_bookmarkEndIndexes[static_cast<size_t>(index)] = static_cast<std::uint16_t>(m_bookmarkEnds.GetSize() - 1);
}

void CFileHeader::AddSectionEnd(std::int32_t cp, const CByteList* sprms)
{
    m_sections.AddSection(cp, sprms);
}

// A run that ends where the last one ended holds no character: pages never carry it.
void CFileHeader::AddCharRun(std::int64_t endFc, CByteList sprms)
{
    // Called for its checks alone: the position must be within the text and fit 32 bits before it
    // is narrowed below.
    GetFileCp(endFc);
    if (endFc <= m_charRuns.fcs[m_charRuns.fcs.GetSize() - 1])
        return;
    m_charRuns.AddRun(static_cast<std::int32_t>(endFc), std::move(sprms));
}

void CFileHeader::AddParagraphRun(std::int64_t endFc, CPapx papx)
{
    GetFileCp(endFc);
    // Runs must end in ascending order, so an end at or before the last one adds nothing and is
    // dropped, as for character runs.
    if (endFc <= m_paragraphRuns.fcs[m_paragraphRuns.fcs.GetSize() - 1])
        return;
    m_paragraphRuns.AddRun(static_cast<std::int32_t>(endFc), std::move(papx));
}

// Writing ---------------------------------------------------------------------------------------

void CFileHeader::WritePlc(Korv::CArchive& table, const CPlc& plc, int pair)
{
    if (plc.GetCount() == 0)
        return;
    CPlc written(plc.GetEntrySize());
    for (int i = 0; i < plc.GetCount(); ++i)
    {
        written.AddCp(plc.cps[i]);
        written.AddEntry(plc.GetEntry(i));
    }
    written.AddCp(m_lastCp);
    AlignToEven(0, table);
    const std::int64_t fc = table.GetPosition();
    const int length = written.Write(table);
    m_fib.SetPair(pair, static_cast<std::uint32_t>(fc), static_cast<std::uint32_t>(length));
}

// Writes positions without any entry data, closed by m_lastCp: three cps take 16 bytes. An empty
// list would still write the closing cp, so callers test for that first.
void CFileHeader::WriteCps(Korv::CArchive& table, const Korv::CArray<std::int32_t>& cps, int pair)
{
    AlignToEven(0, table);
    const std::int64_t fc = table.GetPosition();
    for (int i = 0; i < cps.GetSize(); ++i)
        table << cps[i];
    table << m_lastCp;
    m_fib.SetPair(pair, static_cast<std::uint32_t>(fc), static_cast<std::uint32_t>(4 * (cps.GetSize() + 1)));
}

void CFileHeader::WriteNotes(Korv::CArchive& table, const CNoteReferences& notes, int count,
                             const Korv::CArray<std::int32_t>& boundaries, int textPair, int referencePair)
{
    if (notes.cps.empty())
        return;
    // The story must be one character longer than its last boundary, for the character that closes
    // it. Two notes ending at 12 and 30 have the boundaries 0, 12 and 30 and a count of 31.
    if (notes.cps.size() != notes.anchors.size() || boundaries.GetSize() != static_cast<int>(notes.cps.size()) + 1 ||
        count != boundaries[boundaries.GetSize() - 1] + 1)
        KORV_INTERNAL_ERROR();
    WriteCps(table, boundaries, textPair);
    CPlc references(2);
    for (size_t i = 0; i < notes.cps.size(); ++i)
    {
        std::uint8_t frd[2];
        SetWord(frd, static_cast<std::uint16_t>(notes.anchors[i]->GetAutomatic()));
        references.AddCp(notes.cps[i]);
        references.AddEntry(frd);
    }
    WritePlc(table, references, referencePair);
}

// Writes the comment texts, the references, the extra data and the marked ranges. The lists are
// tied together by the order of m_comments, so each is built in that order.
void CFileHeader::WriteComments(Korv::CArchive& table)
{
    if (m_comments.empty())
        return;
    if (m_commentBoundaries.GetSize() != static_cast<int>(m_comments.size()) + 1 ||
        m_fib.GetCount(ccpAtn) != m_commentBoundaries[m_commentBoundaries.GetSize() - 1] + 1)
        KORV_INTERNAL_ERROR();
    WriteCps(table, m_commentBoundaries, pairPlcfandTxt);
    CPlc references(CCommentAnchor::atrdSize);
    CByteList extra;
    for (size_t i = 0; i < m_comments.size(); ++i)
    {
        references.AddCp(m_commentRanges[i].reference);
        references.AddEntry(m_comments[i]->atrd.data());
        for (std::uint8_t b : m_comments[i]->atrdExtra)
            extra.Add(b);
    }
    WritePlc(table, references, pairPlcfandRef);
    AlignToEven(0, table);
    // The pair can be set before the bytes are written because their number is already known; the
    // position has to be read before WriteByteList moves it.
    m_fib.SetPair(pairAtrdExtra, static_cast<std::uint32_t>(table.GetPosition()), static_cast<std::uint32_t>(extra.GetSize()));
    WriteByteList(table, extra);

    // Comment ranges: one per distinct bookmark tag.
    std::vector<std::int32_t> tags;
    CPlc starts(fbkfSize);
    Korv::CArray<std::int32_t> ends;
    for (size_t i = 0; i < m_comments.size(); ++i)
    {
        const auto tag = static_cast<std::int32_t>(GetLong(&m_comments[i]->atrd[26]));
        // Comments sharing a tag share one range, and the first of them supplies its positions.
        if (tag == noTag || std::find(tags.begin(), tags.end(), tag) != tags.end())
            continue;
        std::uint8_t fbkf[fbkfSize] = {};
        // Starts and ends are appended together, so the number of tags so far is the index of the
        // matching end.
        SetWord(fbkf, static_cast<std::uint16_t>(tags.size()));
        tags.push_back(tag);
        starts.AddCp(m_commentRanges[i].start);
        starts.AddEntry(fbkf);
        // A range whose end was never reached closes where it starts.
        ends.Add(m_commentRanges[i].end >= 0 ? m_commentRanges[i].end : m_commentRanges[i].start);
    }
    if (tags.empty())
        return;
    AlignToEven(0, table);
    const std::int64_t fc = table.GetPosition();
    // A string table header: the mark for two-byte characters, the number of strings and the 10
    // extra bytes that follow each one. Each string is empty, so its tag is carried by the extra
    // bytes (2 + 4 + 4) after a zero length. Two tags take 6 + 2 * 12 = 30 bytes.
    table << std::uint16_t{0xFFFF} << static_cast<std::uint16_t>(tags.size()) << std::uint16_t{10};
    for (std::int32_t tag : tags)
        table << std::uint16_t{0} << std::uint16_t{0x0100} << tag << std::int32_t{-1};
    m_fib.SetPair(pairSttbfAtnBkmk, static_cast<std::uint32_t>(fc), static_cast<std::uint32_t>(table.GetPosition() - fc));
    WritePlc(table, starts, pairPlcfAtnBkf);
    WriteCps(table, ends, pairPlcfAtnBkl);
}

// Writes two PLCs for one kind of text box story: the boxes with their data, and the breaks that
// say which box each stretch of text belongs to. In both, the end of the last box is replaced by
// m_lastCp.
void CFileHeader::WriteTextboxes(Korv::CArchive& table, CPlc& boxes, int textPair, int breakPair)
{
    if (boxes.GetCount() == 0)
        return;
    CPlc written(ftxbxsSize);
    written.AddCp(boxes.cps[0]);
    for (int i = 0; i < boxes.GetCount(); ++i)
    {
        written.AddEntry(boxes.GetEntry(i));
        written.AddCp(i + 1 == boxes.GetCount() ? m_lastCp : boxes.cps[i + 1]);
    }
    AlignToEven(0, table);
    std::int64_t fc = table.GetPosition();
    int length = written.Write(table);
    m_fib.SetPair(textPair, static_cast<std::uint32_t>(fc), static_cast<std::uint32_t>(length));

    CPlc breaks(bkdSize);
    breaks.AddCp(0);
    for (int j = 0; j < boxes.GetCount(); ++j)
    {
        const std::uint8_t* ftxbxs = boxes.GetEntry(j);
        std::uint8_t bkd[bkdSize] = {};
        SetWord(bkd, static_cast<std::uint16_t>(j));
        const std::int32_t cp = j + 1 == boxes.GetCount() ? m_lastCp : boxes.cps[j + 1];
        // A box normally has one break entry. When its word at byte 8 is zero and its count is
        // plausible, the entry is repeated that many times with the same box number and end. With
        // three boxes, one of which has a count of 2, four entries are written.
        int repeats = 1;
        if (GetWord(&ftxbxs[8]) == 0)
        {
            // cTxbx comes from the source: more break entries than text boxes would be nonsense.
            const auto boxCount = static_cast<std::int32_t>(GetLong(ftxbxs));
            if (boxCount > 1 && boxCount <= boxes.GetCount())
                repeats = boxCount;
        }
        for (int r = 0; r < repeats; ++r)
        {
            breaks.AddEntry(bkd);
            breaks.AddCp(cp);
        }
    }
    AlignToEven(0, table);
    fc = table.GetPosition();
    length = breaks.Write(table);
    m_fib.SetPair(breakPair, static_cast<std::uint32_t>(fc), static_cast<std::uint32_t>(length));
}

// The stream positions matter from the first line on: main must stand at the end of the text,
// because its position gives the text's length. The run, section and table data then go behind the
// text, and the FIB is filled in along the way.
void CFileHeader::WriteAll(Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive& data)
{
    const std::int32_t textCps = GetFileCp(main.GetPosition());
    // The whole text is described as one piece, from cp 0 to textCps, which starts at byte
    // textStart of the main stream.
    std::uint8_t pcd[CPieceTable::pcdSize] = {};
    SetLong(&pcd[2], static_cast<std::uint32_t>(textStart));
    m_pieces.AddPiece(textCps, pcd);

    std::int64_t total = 0;
    for (int kind = storyMain; kind <= storyHeaderTextboxes; ++kind)
        total += m_fib.GetCount(GetCountIndex(kind));
    m_fib.SetLong(24, static_cast<std::uint32_t>(textStart));
    m_fib.SetLong(28, static_cast<std::uint32_t>(textStart + 1 + total));

    // Aligns the table stream before taking the offset, so that the pair points at the data and
    // not at the padding. The callback returns the number of bytes it wrote to the table.
    auto record = [&](int pair, const std::function<int()>& write) {
        AlignToEven(0, table);
        const std::int64_t fc = table.GetPosition();
        const int length = write();
        m_fib.SetPair(pair, static_cast<std::uint32_t>(fc), static_cast<std::uint32_t>(length));
    };
    record(pairPlcfSed, [&] { return m_sections.Write(main, table); });
    record(pairPlcfBtePapx, [&] { return m_paragraphRuns.Write(main, table, &data); });
    record(pairPlcfBteChpx, [&] { return m_charRuns.Write(main, table); });
    record(pairClx, [&] {
        // A piece list has 4 bytes per cp and 8 per piece. One piece with two cps gives (2 + 2) *
        // 4 = 16, and the leading 0x02 byte with the four-byte length brings the pair's length to
        // 21.
        const int length = (m_pieces.GetCps().GetSize() + 2 * m_pieces.GetCount()) * 4;
        table << std::uint8_t{0x02} << static_cast<std::int32_t>(length);
        m_pieces.Write(table);
        return length + 5;
    });
    AlignToEven(0, table);
    m_tables.Write(table, main, m_fib);

    // Measured only here because the steps above are also given the main stream and may lengthen
    // it; nothing below adds to it.
    const std::int64_t cbMac = main.GetPosition() + 1;
    if (cbMac > std::numeric_limits<std::int32_t>::max())
        throw Korv::CCheckException(ERR_TEXT_TOO_LARGE);
    m_fib.SetCount(0, static_cast<std::int32_t>(cbMac));
    // The cp that closes the position lists, counted from the end of the 1630-byte FIB to the end
    // of the stream. A stream of 4096 bytes has cbMac 4097, and (4097 - 1631) / 2 + 1 gives 1234.
    // It must be set before the first call to WritePlc, WriteCps or WriteTextboxes, which all use
    // it.
    m_lastCp = static_cast<std::int32_t>(((cbMac - 1631) >> 1) + 1);

    if (!m_bookmarkEnds.IsEmpty())
    {
        record(pairSttbfBkmk, [&] { return WriteSttb(m_bookmarkNames, table); });
        CPlc starts(fbkfSize);
        for (int i = 0; i < m_bookmarkStarts.GetSize(); ++i)
        {
            std::uint8_t fbkf[fbkfSize] = {};
            SetWord(fbkf, m_bookmarkEndIndexes[static_cast<size_t>(i)]);
            starts.AddCp(m_bookmarkStarts[i]);
            starts.AddEntry(fbkf);
        }
        WritePlc(table, starts, pairPlcfBkf);
        WriteCps(table, m_bookmarkEnds, pairPlcfBkl);
    }
    WriteNotes(table, m_footnotes, m_fib.GetCount(ccpFtn), m_footnoteBoundaries, pairPlcffndTxt, pairPlcffndRef);
    if (m_headerBoundaries.GetSize() > 1)
    {
        // Header texts come in groups of six, so their number must divide by six. As with the
        // notes, one character follows the last text.
        if ((m_headerBoundaries.GetSize() - 1) % 6 != 0 ||
            m_fib.GetCount(ccpHdd) != m_headerBoundaries[m_headerBoundaries.GetSize() - 1] + 1)
            KORV_INTERNAL_ERROR();
        WriteCps(table, m_headerBoundaries, pairPlcfHdd);
    }
    WriteComments(table);
    WriteNotes(table, m_endnotes, m_fib.GetCount(ccpEdn), m_endnoteBoundaries, pairPlcfendTxt, pairPlcfendRef);
    // Written in the order of their FIB pairs, main text first.
    for (int kind : {storyMain, storyFootnotes, storyHeaders, storyComments, storyEndnotes, storyTextboxes, storyHeaderTextboxes})
        WritePlc(table, GetFieldPlc(kind), fieldPairs[static_cast<size_t>(kind - 1)]);
    WritePlc(table, m_mainShapes, pairPlcSpaMom);
    WritePlc(table, m_headerShapes, pairPlcSpaHdr);
    WriteTextboxes(table, m_textboxes, pairPlcftxbxTxt, pairPlcfTxbxBkd);
    WriteTextboxes(table, m_headerTextboxes, pairPlcfHdrtxbxTxt, pairPlcfTxbxHdrBkd);

    // The FIB goes last because the steps above store their counts, offsets and lengths in it. It
    // takes the place at the start of the stream, ahead of the text.
    main.Seek(0);
    m_fib.Write(main);
}
} // namespace Doc
