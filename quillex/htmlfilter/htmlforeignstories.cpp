/*
 * Gathers the notes, comments, header and footer kept in a document's auxiliary bodies, numbers
 * them and makes the markup that ties them to the running text. The CForeignStories constructor
 * fills a list of stories and a map from mark to list index, and the lookups return pointers into
 * that list. WriteWithReferences splits a stretch of text at its reference marks, writes a link at
 * each and flags the story as referenced. ForeignStoryStartMarkup reads that flag to decide on a
 * link back, so the running text has to be written before the stories. The head markup is made
 * separately, from the document's metadata.
 */
#include "htmlfilter/htmlforeignstories.h"

#include "htmlfilter/htmlrangedexporters.h"
#include "htmlfilter/htmlstorages.h"

#include "general/metadatainfo.h"
#include "general/storagefunctions.h"

#include <sharedtools.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/array.h>
#include <korv/time.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <tuple>

namespace Html
{
namespace
{
// Packs the mark into one number: the index in the low 32 bits, the kind in the next 8, the family
// above. Family 1, kind 2, index 5 gives 0x10200000005. The casts to unsigned types keep a
// negative index from spreading its sign over the other two parts.
unsigned long long MarkKey(const Quillex::CWordStoryMark& mark)
{
    return (static_cast<unsigned long long>(static_cast<unsigned>(mark.family)) << 40) |
           (static_cast<unsigned long long>(static_cast<std::uint8_t>(mark.kind)) << 32) |
           static_cast<std::uint32_t>(mark.index);
}

// Which of a section's headers (or footers) the page shows: the plain one, else the first page's,
// else the even pages'.
int SlotRank(int slot, bool& footer)
{
    // The position in the array is the rank, and a lower rank wins: wordFirstFooter gives 1 with
    // footer set to true. For a slot in neither array the result is -1 and footer is left as it
    // was.
    static constexpr int headers[] = {Quillex::wordHeader, Quillex::wordFirstHeader, Quillex::wordEvenHeader};
    static constexpr int footers[] = {Quillex::wordFooter, Quillex::wordFirstFooter, Quillex::wordEvenFooter};
    for (int rank = 0; rank < 3; ++rank)
    {
        if (slot == headers[rank])
        {
            footer = false;
            return rank;
        }
        if (slot == footers[rank])
        {
            footer = true;
            return rank;
        }
    }
    return -1;
}

// A prefix for each kind keeps ids apart where numbers repeat: footnote1 and comment1 can stand on
// one page.
const char16_t* IdPrefix(int kind)
{
    switch (kind)
    {
    case foreignFootnote: return u"footnote";
    case foreignEndnote: return u"endnote";
    default: return u"comment";
    }
}

Korv::CUnicodeString Label(const CForeignStory& story)
{
    // Endnotes count in small roman numerals, as the word processors number them and the ODF
    // writer does, so that they are told from the footnotes.
    if (story.kind == foreignEndnote && story.number >= 1)
        return FormatRomanNumber(story.number, false);
    // Number 4 shows as iv for an endnote, 4 for a footnote and [4] for a comment. An endnote
    // numbered below 1 falls through to plain digits.
    const Korv::CUnicodeString number = Korv::UnicodeStr(story.number);
    return story.kind == foreignComment ? u"[" + number + u"]" : number;
}

Korv::CUnicodeString StoryId(const CForeignStory& story)
{
    return IdPrefix(story.kind) + Korv::UnicodeStr(story.number);
}

// The id of the link in the text, such as footnoteref3, where StoryId gives footnote3 for the
// story. Each end links to the other's id, so the two forms must stay distinct.
Korv::CUnicodeString ReferenceId(const CForeignStory& story)
{
    return IdPrefix(story.kind) + Korv::CUnicodeString(u"ref") + Korv::UnicodeStr(story.number);
}

struct CPropertyName
{
    const char16_t* key;
    const char16_t* name;
};

// The names pages give these properties; the others go under their own keys.
constexpr CPropertyName propertyNames[] = {
    {u"creator", u"author"},
    {u"description", u"description"},
    {u"keywords", u"keywords"},
};

// The keys whose values ForeignHeadMarkup reads as file time ticks and writes as dates.
bool IsTimeKey(const Korv::CUnicodeString& key)
{
    return key == u"created" || key == u"lastsaved" || key == u"lastprinted";
}
} // namespace

// Works in two passes, because the numbers depend on the sorted order: first every body is sorted
// into story, header, footer or none of these, then the stories are numbered. A null document
// leaves the object empty, and the lookups then find nothing.
CForeignStories::CForeignStories(Text::ITextDocument* document)
{
    if (!document)
        return;
    struct CFound
    {
        int kind;
        int index;
        unsigned long long key;
        Text::IAuxBody* body;
    };
    std::vector<CFound> found;
    // One worse than the worst rank, so the first header or footer met is taken whatever its slot.
    int headerRank = 3, footerRank = 3;
    for (int i = 0; i < document->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = document->GetAuxBody(i);
        if (!body)
            continue;
        // A body with a story mark is never considered as a header or footer.
        if (Quillex::CWordStoryMark mark; Quillex::ReadWordStoryBodyMark(body, mark))
        {
            found.push_back({mark.kind, mark.index, MarkKey(mark), body});
            continue;
        }
        bool footer = false;
        const int rank = SlotRank(Quillex::GetWordHeaderFooterSlot(body), footer);
        if (rank < 0)
            continue;
        // The first body of the best rank: that of the first section.
        if (!footer && rank < headerRank)
        {
            headerRank = rank;
            m_header = body;
        }
        if (footer && rank < footerRank)
        {
            footerRank = rank;
            m_footer = body;
        }
    }
    // Sorts by kind, then by index; bodies equal in both keep their document order, which decides
    // which of two duplicates survives below.
    std::stable_sort(found.begin(), found.end(),
                     [](const CFound& a, const CFound& b) { return std::tie(a.kind, a.index) < std::tie(b.kind, b.index); });
    // One counter per kind, indexed by the kind itself, so the kinds have to be 0, 1 and 2.
    int numbers[3] = {0, 0, 0};
    std::unique_ptr<Quillex::CWordStoryFinder> comments;
    for (const CFound& f : found)
    {
        // One body for each mark: the first.
        if (!m_byMark.emplace(f.key, m_stories.size()).second)
            continue;
        m_stories.push_back({f.kind, f.body, ++numbers[f.kind], false, {}});
        if (f.kind != foreignComment)
            continue;
        // Made at the first comment, so a document with notes alone doesn't pay for it.
        if (!comments)
            comments = std::make_unique<Quillex::CWordStoryFinder>(document);
        m_stories.back().properties = comments->GetCommentProperties(f.body);
    }
}

// The pointer leads into m_stories and must not outlive this object.
const CForeignStory* CForeignStories::FindStory(const Quillex::CWordStoryMark& mark) const
{
    const auto at = m_byMark.find(MarkKey(mark));
    return at == m_byMark.end() ? nullptr : &m_stories[at->second];
}

namespace
{
// Wraps the commented text in an element that names the comment's id. The id is made in the
// constructor and held as a string, so the story isn't needed afterwards.
class CCommentRangeExporter : public Quillex::CRangedExporter
{
public:
    CCommentRangeExporter(Korv::IObject* object, const CForeignStory& story)
        : CRangedExporter(object), m_id(StoryId(story))
    {
    }
    void WriteStart(Korv::CArchive& ar) override
    {
        WriteHtml(ar, u"<SPAN class=\"comment-range\" data-comment=\"" + m_id + u"\">");
    }
    void WriteEnd(Korv::CArchive& ar) override { WriteHtml(ar, u"</SPAN>"); }
    // An HTML element can't overlap another halfway, so this range has to nest.
    bool MustNest() override { return true; }

private:
    Korv::CUnicodeString m_id;
};
} // namespace

// Null means that there is nothing to write: no stories, an object that is no comment range, or a
// mark without a story here. A null object is covered too, as the cast then gives null.
std::unique_ptr<Quillex::CRangedExporter> CreateCommentRangeExporter(Korv::IObject* object,
                                                                     const CForeignStories* stories)
{
    auto* range = dynamic_cast<Quillex::ICommentRange*>(object);
    Quillex::CWordStoryMark mark;
    if (!stories || !range || !range->GetCommentMark(mark))
        return nullptr;
    const CForeignStory* story = stories->FindStory(mark);
    if (!story)
        return nullptr;
    return std::make_unique<CCommentRangeExporter>(object, *story);
}

// The empty map is tested first, which spares documents without stories the mark lookup.
const CForeignStory* CForeignStories::FindReferenceAt(Text::ITextPosition* position) const
{
    if (m_byMark.empty() || !position)
        return nullptr;
    Quillex::CWordStoryMark mark;
    if (!Quillex::ReadFirstWordReferenceMark(Quillex::GetPositionDocument(position), position, mark))
        return nullptr;
    const unsigned long long key = MarkKey(mark);
    const auto at = m_byMark.find(key);
    return at == m_byMark.end() ? nullptr : &m_stories[at->second];
}

// Finds the earliest reference over all the mark names and sets the story with it; when none is
// found, both the result and the story are null.
Korv::CPtr<Text::ITextPosition> CForeignStories::FindNextReference(Text::ITextPosition* from, Text::ITextPosition* to,
                                                                    const CForeignStory*& story) const
{
    story = nullptr;
    if (m_byMark.empty() || !from || !to || from->Compare(to) >= 0)
        return nullptr;
    Text::ITextDocument* document = Quillex::GetPositionDocument(from);
    Korv::CPtr<Text::ITextPosition> first;
    for (const char16_t* name : Quillex::wordReferenceMarkNames)
    {
        // Runs of the mark that name no story of these (a text box's, say) are passed over.
        Korv::CPtr<Text::ITextPosition> at = from->Clone();
        // Each hit narrows the search for the names after it. If the first name is found at 30 in
        // a range from 10 to 50, the next is sought only from 10 to 30, and a hit at 20 replaces
        // it.
        Text::ITextPosition* limit = first ? first.Get() : to;
        while (at->Compare(limit) < 0)
        {
            Korv::CPtr<Text::ITextRange> run = document->FindAnyObjectRunInRange(name, document->CreateRange(at.Get(), limit).Get());
            if (!run || run->GetStart()->Compare(limit) >= 0)
                break;
            if (const CForeignStory* found = FindReferenceAt(run->GetStart()))
            {
                first = run->GetStart()->Clone();
                story = found;
                break;
            }
            // A run that ends no further than the search position would be found again forever, so
            // the search for this name stops.
            if (run->GetEnd()->Compare(at.Get()) <= 0)
                break;
            at = run->GetEnd()->Clone();
        }
    }
    return first;
}

void WriteWithReferences(const CForeignStories* stories, Korv::CArchive& ar, Text::ITextPosition* start,
                         Text::ITextPosition* end,
                         const std::function<void(Text::ITextPosition*, Text::ITextPosition*)>& writeText)
{
    // The walk goes on a copy, so the caller's start position stays where it is.
    Korv::CPtr<Text::ITextPosition> at = start->Clone();
    for (;;)
    {
        const CForeignStory* story = nullptr;
        Korv::CPtr<Text::ITextPosition> reference = stories ? stories->FindNextReference(at.Get(), end, story) : nullptr;
        if (!reference)
        {
            writeText(at.Get(), end);
            return;
        }
        // The stretch is empty when the reference stands right at the current position, as with
        // two in a row, so writeText must accept that.
        writeText(at.Get(), reference.Get());
        // A reference takes one position. If the step fails, passes the end or doesn't advance,
        // the rest of the range is taken instead, which keeps the loop moving and inside its
        // range.
        Korv::CPtr<Text::ITextPosition> after = Quillex::GetPositionDocument(start)->CreateMovedPosition(reference.Get(), 1);
        if (!after || after->Compare(end) > 0 || after->Compare(reference.Get()) <= 0)
            after = end->Clone();
        // A mark of the source's own (a custom note mark) is the link; a numbered note's
        // reference character shows nothing, and the link shows the story's number.
        const Korv::CUnicodeString mark = Quillex::GetPositionDocument(start)->GetText(reference.Get(), after.Get(), 0);
        // Has to be set before the story's own start markup is made, or the story gets no link
        // back.
        story->referenced = true;
        // Characters that show nothing by themselves. A mark made up of these alone gets the
        // story's label; one with any other character, such as an asterisk, becomes the link text
        // itself.
        const std::u16string noMark{Text::objectReplacementChar, u'\u0002', Text::paragraphMark};
        const bool ownMark = !mark.IsEmpty() && mark.Std().find_first_not_of(noMark) != std::u16string::npos;
        if (ownMark)
        {
            WriteHtml(ar, ForeignReferenceStart(*story));
            writeText(reference.Get(), after.Get());
            WriteHtml(ar, u"</A>");
        }
        else
        {
            WriteHtml(ar, ForeignReferenceMarkup(*story));
            // The reference character still goes through writeText, so no part of the range is
            // skipped.
            writeText(reference.Get(), after.Get());
        }
        at = after;
    }
}

// Leaves the link element open; the caller writes the end tag. Footnote 2 gets the id footnoteref2
// and points to #footnote2.
Korv::CUnicodeString ForeignReferenceStart(const CForeignStory& story)
{
    return u"<A id=\"" + ReferenceId(story) + u"\" href=\"#" + StoryId(story) + u"\">";
}

Korv::CUnicodeString ForeignReferenceMarkup(const CForeignStory& story)
{
    return ForeignReferenceStart(story) + u"<SUP>" + Label(story) + u"</SUP></A>";
}

Korv::CUnicodeString ForeignStoryStartMarkup(const CForeignStory& story)
{
    const Korv::CUnicodeString element = story.kind == foreignComment ? u"ASIDE" : u"DIV";
    Korv::CUnicodeString markup = u"<" + element + u" class=\"" + IdPrefix(story.kind) + u"\" id=\"" + StoryId(story) + u"\"";
    // Only comments have these properties filled in by the constructor; for notes they are empty
    // and no attribute is written.
    for (const auto& [name, value] : {std::pair{u"data-author", &story.properties.author},
                                      std::pair{u"data-initials", &story.properties.initials},
                                      std::pair{u"data-date", &story.properties.date}})
        if (!value->IsEmpty())
            markup += Korv::CUnicodeString(u" ") + name + u"=\"" + EscapeHtmlText(*value) + u"\"";
    markup += u">";
    // Without a reference in the text the link back would point to an id that isn't on the page.
    if (story.referenced)
        markup += u"<A href=\"#" + ReferenceId(story) + u"\">" + Label(story) + u"</A>";
    return markup;
}

// Must choose the element by the same test as ForeignStoryStartMarkup, or the tags won't match.
Korv::CUnicodeString ForeignStoryEndMarkup(const CForeignStory& story)
{
    return story.kind == foreignComment ? u"</ASIDE>" : u"</DIV>";
}

Korv::CUnicodeString ForeignHeadMarkup(Text::ITextDocument* document, const Korv::CUnicodeString& separator)
{
    auto* info =
        document ? dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(Quillex::metadataInfoClassName)) : nullptr;
    if (!info)
        return {};
    Korv::CArray<Korv::CUnicodeString> keys;
    info->GetKeys(keys);
    // Sorting makes the output independent of the order in which the metadata lists its keys.
    std::vector<Korv::CUnicodeString> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end(), [](const Korv::CUnicodeString& a, const Korv::CUnicodeString& b) {
        return a.Std() < b.Std();
    });
    Korv::CUnicodeString description;
    // Looked up before the loop, because "comments" sorts ahead of "description" and its name
    // depends on whether a description exists.
    const bool hasDescription = info->GetValue(u"description", description) && !description.IsEmpty();
    Korv::CUnicodeString markup;
    Korv::CUnicodeString title;
    if (info->GetValue(u"title", title) && !title.IsEmpty())
        markup += separator + u"<TITLE>" + EscapeHtmlText(title) + u"</TITLE>";
    for (const Korv::CUnicodeString& key : sorted)
    {
        Korv::CUnicodeString value;
        // The page's own meta elements are kept with its markup; a picture is no text.
        if (key == u"title" || key == u"thumbnail" || key.StartsWith(u"html:") || !info->GetValue(key, value) ||
            value.IsEmpty())
            continue;
        Korv::CUnicodeString name = key;
        for (const CPropertyName& known : propertyNames)
            if (key == known.key)
                name = known.name;
        // Comments stand in for a missing description; when there is one, they keep their own key,
        // so the name isn't used twice.
        if (key == u"comments" && !hasDescription)
            name = u"description";
        // A time value that is no number, or is negative, is written unchanged.
        if (long long ticks = 0; IsTimeKey(key) && value.Value(ticks) && ticks >= 0)
            value = Korv::CTime::CreateFromFileTime(ticks).Format(u"%Y-%m-%dT%H:%M:%SZ");
        // The separator goes before each element, so the result never ends with one.
        markup += separator + u"<META name=\"" + EscapeHtmlText(name) + u"\" content=\"" + EscapeHtmlText(value) + u"\">";
    }
    return markup;
}
} // namespace Html
