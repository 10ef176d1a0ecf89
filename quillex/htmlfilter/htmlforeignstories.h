// What both HTML writers give a page made from another format: the notes and comments that the
// Word-family and OpenDocument importers mark (found by word/wordforeignstories.h), one
// header and one footer, and the document's properties for the page's head. Notes go into a
// notes section at the page's end, each linked with its reference both ways; comments into
// asides after it, out of the running text, with their author, initials and date as data attributes; the header at the page's start, the footer at its end.
#pragma once

#include "general/rangedexport.h"
#include "word/wordforeignstories.h"

#include <korv/object.h>
#include <korv/string.h>

#include <functional>
#include <memory>

#include <unordered_map>
#include <vector>

namespace Korv
{
class CArchive;
}

namespace Text
{
class IAuxBody;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace Html
{
enum TForeignStoryKind : int
{
    foreignFootnote = Quillex::wordStoryFootnote,
    foreignEndnote = Quillex::wordStoryEndnote,
    foreignComment = Quillex::wordStoryComment,
};

struct CForeignStory
{
    int kind;
    Text::IAuxBody* body;
    // From 1 within its kind, in the order of the marks' indices.
    int number;
    // Whether the running text has written its reference: a story without one (a reply to a
    // comment, a note no text refers to) gets no link back.
    mutable bool referenced = false;
    // Of a comment: who wrote it and when.
    Quillex::CCommentProperties properties;
};

class CForeignStories
{
public:
    // Empty for a document without such marks.
    explicit CForeignStories(Text::ITextDocument* document);

    bool IsEmpty() const { return m_stories.empty() && !m_header && !m_footer; }
    // Notes first (footnotes, then endnotes), then comments.
    const std::vector<CForeignStory>& GetStories() const { return m_stories; }
    Text::IAuxBody* GetHeader() const { return m_header; }
    Text::IAuxBody* GetFooter() const { return m_footer; }
    // The note or comment whose reference carries the mark, or null.
    const CForeignStory* FindStory(const Quillex::CWordStoryMark& mark) const;
    // The note or comment whose reference starts at the position, or null.
    const CForeignStory* FindReferenceAt(Text::ITextPosition* position) const;
    // The first reference to a story of these in [from, to), with its story; null when none. A
    // reference need not start a format run: a comment's looks like the text around it.
    Korv::CPtr<Text::ITextPosition> FindNextReference(Text::ITextPosition* from, Text::ITextPosition* to,
                                                      const CForeignStory*& story) const;

private:
    std::vector<CForeignStory> m_stories;
    // Keys of the marks (family, kind and index) to places in m_stories.
    std::unordered_map<unsigned long long, size_t> m_byMark;
    Text::IAuxBody* m_header = nullptr;
    Text::IAuxBody* m_footer = nullptr;
};

// The range of a comment of these as a SPAN naming the comment's aside; null for an object that
// is no comment range or whose comment is none of these (stories may be null).
std::unique_ptr<Quillex::CRangedExporter> CreateCommentRangeExporter(Korv::IObject* object,
                                                                     const CForeignStories* stories);

// Writes the text from start to end through writeText (start, end), each reference's link before
// its character; stories may be null.
void WriteWithReferences(const CForeignStories* stories, Korv::CArchive& ar, Text::ITextPosition* start,
                         Text::ITextPosition* end,
                         const std::function<void(Text::ITextPosition*, Text::ITextPosition*)>& writeText);

// The link in the running text: to the story, under an id the story links back to; the start
// tag alone, or the whole link showing the story's number.
Korv::CUnicodeString ForeignReferenceStart(const CForeignStory& story);
Korv::CUnicodeString ForeignReferenceMarkup(const CForeignStory& story);
// Around a story's blocks: its element with the link back to a written reference, and the
// element's end.
Korv::CUnicodeString ForeignStoryStartMarkup(const CForeignStory& story);
Korv::CUnicodeString ForeignStoryEndMarkup(const CForeignStory& story);
// Around the notes, the header and the footer.
inline constexpr const char16_t* notesSectionStart = u"<DIV class=\"notes\">";
inline constexpr const char16_t* headerStart = u"<DIV class=\"header\">";
inline constexpr const char16_t* footerStart = u"<DIV class=\"footer\">";
inline constexpr const char16_t* sectionEnd = u"</DIV>";

// The TITLE element and one META element (name and content) for each property of the document's
// metadata, times in ISO 8601; empty without properties. Those kept from an HTML page's own meta
// elements are left out: that page's markup keeps them. The separator goes before each element.
Korv::CUnicodeString ForeignHeadMarkup(Text::ITextDocument* document, const Korv::CUnicodeString& separator);
} // namespace Html
