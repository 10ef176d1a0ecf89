/*
 * Connects note and comment references in a document with the bodies that hold their text, for two
 * families of marks, Word and DOCX. The reading functions turn attributes at a position or on an
 * aux body into a mark of family, kind and index, and CWordStoryFinder uses that mark to look up
 * the body. Comment ranges are found through the same marks, by a map the finder fills at the
 * first request and then keeps. Header and footer slots and the conversion between packed Word
 * dates and ISO text are handled here as well.
 */
#include "word/wordforeignstories.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttoolsformats.h"
#include "word/commentproperties.h"
#include "word/footnoteanchor.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/position.h>
#include <text/attributedrange.h>

#include <korv/exception.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace Quillex
{
// The order is part of the contract: the index is the place that ReadWordReferenceMark switches
// on, and FindReference starts at 2 to pass over the two note entries.
const std::array<const char16_t*, wordReferenceMarkCount> wordReferenceMarkNames = {
    footnoteAnchorClassName, endnoteAnchorAttributeName, commentAnchorAttributeName,
    docxStoryTypeAttributeName};

namespace
{
// Part kinds other than these three give wordStoryNone, which ReadWordStoryBodyMark takes as no
// mark.
int KindOfWordPart(int partKind)
{
    switch (partKind)
    {
    case wordPartFootnote:
        return wordStoryFootnote;
    case wordPartEndnote:
        return wordStoryEndnote;
    case wordPartComment:
        return wordStoryComment;
    default:
        return wordStoryNone;
    }
}

int KindOfDocxStory(int story)
{
    switch (story)
    {
    case docxFootnote:
        return wordStoryFootnote;
    case docxEndnote:
        return wordStoryEndnote;
    case docxComment:
        return wordStoryComment;
    default:
        return wordStoryNone;
    }
}

// The inverse of KindOfDocxStory for the three known kinds. Any other kind would come out as a
// comment, so callers must pass a kind that is not wordStoryNone.
int DocxStoryOfKind(int kind)
{
    return kind == wordStoryFootnote ? docxFootnote : kind == wordStoryEndnote ? docxEndnote : docxComment;
}

// Only a CIntStorage counts: a body that keeps another object under the name holds no story.
bool StoredInt(Text::IAttributedObject* object, const char16_t* name, int& value)
{
    // When the object is absent or of another type, value keeps what the caller put there.
    auto* stored = dynamic_cast<CIntStorage*>(object->GetAttribute(name));
    if (!stored)
        return false;
    value = stored->value;
    return true;
}
} // namespace

// The mark is written only when the result is true. A null argument or a place beyond the table is
// an internal error, not a missing mark.
bool ReadWordReferenceMark(Text::ITextDocument* document, Text::ITextPosition* at, std::size_t place,
                           CWordStoryMark& mark)
{
    if (!document || !at || place >= wordReferenceMarkCount)
        KORV_INTERNAL_ERROR();
    const char16_t* name = wordReferenceMarkNames[place];
    switch (place)
    {
    case 0:
    case 1:
        if (auto* anchor = dynamic_cast<CFootnoteAnchor*>(document->GetObjectAttribute(name, at)))
        {
            mark = {wordMarksWord, place == 0 ? wordStoryFootnote : wordStoryEndnote,
                    anchor->GetNoteNumber()};
            return true;
        }
        return false;
    case 2:
        // The return value tells whether a mark is there, so index 0 is a comment like any other.
        if (int index = 0; TryGetIntStorageAt(at, name, index))
        {
            mark = {wordMarksWord, wordStoryComment, index};
            return true;
        }
        return false;
    default:
        // Story type and id must both be present and the type must be a known one; a type without
        // an id is no reference.
        if (int story = 0, id = 0; TryGetIntStorageAt(at, name, story) &&
                                   TryGetIntStorageAt(at, docxNoteIdAttributeName, id) &&
                                   KindOfDocxStory(story) != wordStoryNone)
        {
            mark = {wordMarksDocx, KindOfDocxStory(story), id};
            return true;
        }
        return false;
    }
}

bool ReadFirstWordReferenceMark(Text::ITextDocument* document, Text::ITextPosition* at, CWordStoryMark& mark)
{
    // Places are tried in table order, so where one position carries both families the Word mark
    // wins over the DOCX one.
    for (std::size_t place = 0; place < wordReferenceMarkCount; ++place)
        if (ReadWordReferenceMark(document, at, place, mark))
            return true;
    return false;
}

bool ReadWordStoryBodyMark(Text::IAuxBody* body, CWordStoryMark& mark)
{
    if (!body)
        KORV_INTERNAL_ERROR();
    // A part of a kind without a story does not end the search: the second name and then the DOCX
    // pair are still tried.
    for (const char16_t* name : {auxPartStorageClassName, commentPartAttributeName})
        if (auto* part = dynamic_cast<CAuxPartStorage*>(body->GetAttribute(name)))
            if (const int kind = KindOfWordPart(part->GetPartKind()); kind != wordStoryNone)
            {
                mark = {wordMarksWord, kind, part->GetIndex()};
                return true;
            }
    int story = 0, id = 0;
    if (StoredInt(body, docxStoryTypeAttributeName, story) && StoredInt(body, docxNoteIdAttributeName, id) &&
        KindOfDocxStory(story) != wordStoryNone)
    {
        mark = {wordMarksDocx, KindOfDocxStory(story), id};
        return true;
    }
    return false;
}

int GetWordHeaderFooterSlot(Text::IAuxBody* body)
{
    constexpr int slots = 6;
    if (!body)
        return -1;
    // A slot attribute decides alone, even when it is out of range: a stored 7 gives -1 and the
    // DOCX lookup is not asked.
    if (int slot = -1; TryGetIntAttribute(body, headerFooterSlotAttributeName, slot))
        return slot >= 0 && slot < slots ? slot : -1;
    return GetDocxHeaderFooterSlot(body);
}

Korv::CUnicodeString FormatWordDateTime(long long value)
{
    // 32 bits, which RTF may give as a negative number when the weekday is high.
    const auto dttm = static_cast<std::uint32_t>(value);
    // From the low end: 6 bits minute, 5 hour, 5 day, 4 month, 9 year since 1900, then 3 weekday,
    // which is not read. For example 2273520542, or -2021446754 as a signed number, gives
    // 2020-03-05T14:30:00.
    const unsigned minute = dttm & 0x3F, hour = (dttm >> 6) & 0x1F, day = (dttm >> 11) & 0x1F,
                   month = (dttm >> 16) & 0xF, year = 1900 + ((dttm >> 20) & 0x1FF);
    // The fields can hold more than is valid, such as minute 63 or month 15, and those give an
    // empty string, as does 0. The day needs no upper check because 5 bits end at 31; it is not
    // compared with the length of the month.
    if (dttm == 0 || day < 1 || month < 1 || month > 12 || hour > 23 || minute > 59)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:00", year, month, day, hour, minute);
    return Korv::CUnicodeString::FromUtf8(text);
}

// Takes a date alone, which means midnight, or a date with T, hours and minutes; anything after
// the minutes is ignored. Whatever does not fit gives 0, the value FormatWordDateTime turns into
// an empty string.
long long ParseWordDateTime(const Korv::CUnicodeString& text)
{
    const std::string iso = text.ToUtf8();
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0;
    auto digits = [&](size_t at, size_t count, unsigned& value) {
        // The length is checked before any character is read, so callers may ask for digits beyond
        // the end.
        if (iso.size() < at + count)
            return false;
        value = 0;
        for (size_t i = at; i < at + count; ++i)
        {
            if (iso[i] < '0' || iso[i] > '9')
                return false;
            value = value * 10 + static_cast<unsigned>(iso[i] - '0');
        }
        return true;
    };
    // The order of the tests matters: the length of 10 is confirmed before the separators at 4 and
    // 7 are read.
    if (!digits(0, 4, year) || iso.size() < 10 || iso[4] != '-' || iso[7] != '-' || !digits(5, 2, month) ||
        !digits(8, 2, day))
        return 0;
    if (iso.size() > 10 && (iso[10] != 'T' || iso.size() < 16 || iso[13] != ':' || !digits(11, 2, hour) ||
                            !digits(14, 2, minute)))
        return 0;
    // The year field holds 1900 to 2411.
    if (year < 1900 || year > 1900 + 0x1FF || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59)
        return 0;
    // The weekday (0 Sunday) in the top bits, as Word writes it.
    static constexpr unsigned offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, which puts the leap day at the end of the
    // counted year.
    const unsigned y = month < 3 ? year - 1 : year;
    // For 2020-03-05: 2020 + 505 - 20 + 5 + 2 + 5 = 2517, and 2517 % 7 = 4, a Thursday.
    const unsigned weekday = (y + y / 4 - y / 100 + y / 400 + offsets[month - 1] + day) % 7;
    // Put together as unsigned and widened afterwards, so weekdays from 4 up, which set the top
    // bit, still give a positive number.
    return static_cast<long long>(minute | hour << 6 | day << 11 | month << 16 | (year - 1900) << 20 | weekday << 29);
}

// The document must not be null, as its body is read here.
CWordStoryFinder::CWordStoryFinder(Text::ITextDocument* document)
    : m_document(document), m_notes(document->GetBody(), auxPartStorageClassName),
      m_comments(CAuxPartIndex::Comments(document, commentPartAttributeName)), m_docxStories(document)
{
}

CWordStoryFinder::~CWordStoryFinder() = default;

CWordStory CWordStoryFinder::FindReference(Text::ITextPosition* at, unsigned finding) const
{
    // Without findWordNotes the search starts at the comment place, so Word footnote and endnote
    // anchors are passed over while DOCX notes are still found.
    for (std::size_t place = finding & findWordNotes ? 0 : 2; place < wordReferenceMarkCount; ++place)
    {
        CWordStoryMark mark;
        if (!ReadWordReferenceMark(m_document.Get(), at, place, mark))
            continue;
        // A DOCX or comment mark ends the search even when its body is not found; the story then
        // carries the mark and a null body.
        if (mark.family == wordMarksDocx)
            return {mark, m_docxStories.Find(DocxStoryOfKind(mark.kind), mark.index)};
        if (mark.kind == wordStoryComment)
        {
            Text::IAuxBody* body = m_comments.Find(mark.index, wordPartComment);
            // The notes index is a second source for comments, asked only when the caller wants
            // it. FindCommentBody asks it each time the first lookup fails.
            if (!body && (finding & findDocComments))
                body = m_notes.Find(mark.index, wordPartComment);
            return {mark, body};
        }
        // A note anchor without a body does not end the search, so a later place at the same
        // position can still answer.
        if (Text::IAuxBody* body =
                m_notes.Find(mark.index, mark.kind == wordStoryFootnote ? wordPartFootnote : wordPartEndnote))
            return {mark, body};
    }
    return {};
}

CCommentProperties CWordStoryFinder::GetCommentProperties(Text::IAuxBody* body)
{
    if (!body)
        KORV_INTERNAL_ERROR();
    if (!m_readerMade)
    {
        // Set before the reader is created, so creation is tried only once; without a reader the
        // DOCX step below is skipped.
        m_readerMade = true;
        m_docxComments =
            Korv::DynamicCast<IKeptCommentReader>(Korv::DoCreateObject(docxCommentReaderClassName));
    }
    CCommentProperties properties;
    properties.author = GetCommentPropertyText(body, u"atnauthor");
    properties.initials = GetCommentPropertyText(body, u"atnid");
    // A date that reads as a number is taken as a packed Word date, and one with invalid fields
    // leaves the date empty. The text attribute is used only when no number can be read.
    if (long long dttm = 0; GetCommentPropertyText(body, u"atndate").Value(dttm))
        properties.date = FormatWordDateTime(dttm);
    else
        TryGetStringAttribute(body, commentDateAttributeName, properties.date);
    int id = 0;
    // The DOCX reader is a fallback for bodies that have a DOCX id but gave no author above.
    if (properties.author.IsEmpty() && TryGetStoredValue(body, docxNoteIdAttributeName, id) && m_docxComments)
        m_docxComments->Read(m_document.Get(), body, properties);
    return properties;
}
namespace
{
unsigned long long CommentKey(const CWordStoryMark& mark)
{
    // Family in the high 32 bits, index in the low ones. The cast to 32 bits keeps a negative
    // index from spreading its sign over the family: -1 fills only the low half.
    return static_cast<unsigned long long>(static_cast<unsigned>(mark.family)) << 32 |
           static_cast<std::uint32_t>(mark.index);
}
} // namespace

bool CCommentRange::GetCommentMark(CWordStoryMark& mark) const
{
    mark = m_mark;
    return true;
}

void CCommentRange::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        // The kind is not written, because a range always belongs to a comment; loading sets it
        // again.
        ar << m_mark.family << m_mark.index;
        return;
    }
    // Read into locals, so m_mark is assigned only after the family has been checked.
    int family = 0, index = 0;
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        ar >> family >> index;
    });
    if (family != wordMarksWord && family != wordMarksDocx)
        ar.BadArchive();
    m_mark = {family, wordStoryComment, index};
}

Korv::CUnicodeString GetCommentRangeName(const CWordStoryMark& mark)
{
    // The two families number their comments each from 0: the DOCX ones stay apart.
    return Korv::UnicodeStr(mark.family == wordMarksDocx ? 1000000000LL + mark.index : mark.index);
}

Text::IAuxBody* CWordStoryFinder::FindCommentBody(const CWordStoryMark& mark) const
{
    if (mark.kind != wordStoryComment)
        return nullptr;
    if (mark.family == wordMarksDocx)
        return m_docxStories.Find(docxComment, mark.index);
    Text::IAuxBody* body = m_comments.Find(mark.index, wordPartComment);
    return body ? body : m_notes.Find(mark.index, wordPartComment);
}

ICommentRange* CWordStoryFinder::FindCommentRange(const CWordStoryMark& mark)
{
    // The map is filled once, even if nothing is found, so ranges added to the document after the
    // first call are not seen.
    if (!m_rangesIndexed)
    {
        m_rangesIndexed = true;
        Korv::CPtr<Text::ITextRange> whole = m_document->GetBody()->GetRange();
        Korv::CPtr<Text::IAttributedRange> copy = whole ? m_document->CopyAttributedRangeOf(whole.Get()) : nullptr;
        Text::CObjectValues values;
        Text::CTextRanges runs;
        if (copy)
            copy->GetObjectAttributeRuns(rangedAttributeName, values, runs);
        // Other objects may be kept under the same attribute name; only those that are comment
        // ranges and can give a mark enter the map.
        for (const Korv::CPtr<Korv::IObject>& value : values)
            if (auto* range = dynamic_cast<ICommentRange*>(value.Get()))
                if (CWordStoryMark found; range->GetCommentMark(found))
                    m_ranges.emplace(CommentKey(found), Korv::CPtr<ICommentRange>(range));
    }
    const auto found = m_ranges.find(CommentKey(mark));
    return found == m_ranges.end() ? nullptr : found->second.Get();
}

// Goes from the body to its mark, from the mark to the range object and from there to the text it
// covers. An empty string comes back when any step finds nothing or the body is not a comment.
Korv::CUnicodeString CWordStoryFinder::GetCommentRangeText(Text::IAuxBody* body)
{
    CWordStoryMark mark;
    if (!body || !ReadWordStoryBodyMark(body, mark) || mark.kind != wordStoryComment)
        return {};
    ICommentRange* range = FindCommentRange(mark);
    Text::IBlock* first = m_document->GetBody()->GetFirstChild();
    Korv::CPtr<Text::ITextRange> whole = m_document->GetBody()->GetRange();
    if (!range || !first || !whole)
        return {};
    // The search goes by the range object itself, not by its mark, and starts at the beginning of
    // the main body.
    Korv::CPtr<Text::ITextRange> run =
        m_document->FindObjectRun(rangedAttributeName, range, whole->GetStart(), 0);
    if (!run)
        return {};
    return m_document->GetText(run->GetStart(), run->GetEnd(), 0);
}
} // namespace Quillex
