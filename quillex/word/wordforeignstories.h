// How a writer finds the notes, comments, headers and footers that the RTF, .doc and DOCX
// importers leave in a document (the marks of word/wordstorages.h and word/wordstorymarks.h):
// which story a reference character starts and its body, which story a body holds, the Word slot
// of a header or footer, and a comment's author and date. Each writer puts what it finds in its
// own form.
#pragma once

#include "word/wordstorages.h"
#include "word/wordstorymarks.h"

#include "general/rangedexport.h"

#include <korv/object.h>
#include <korv/string.h>

#include <array>
#include <cstddef>
#include <unordered_map>

namespace Text
{
class IAuxBody;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace Quillex
{
// Kinds in the order writers list them.
enum TWordStoryKind : int
{
    wordStoryNone = -1,
    wordStoryFootnote = 0,
    wordStoryEndnote = 1,
    wordStoryComment = 2,
};

// Whose marks: the RTF and .doc importers' (a part index) or the DOCX importer's (a w:id).
enum TWordMarkFamily : int
{
    wordMarksWord = 0,
    wordMarksDocx = 1,
};

struct CWordStoryMark
{
    int family = wordMarksWord;
    int kind = wordStoryNone;
    // The part index or the w:id.
    int index = 0;
};

// The attributes whose runs mark reference characters, in the order they are read.
inline constexpr std::size_t wordReferenceMarkCount = 4;
extern const std::array<const char16_t*, wordReferenceMarkCount> wordReferenceMarkNames;

// The mark of the attribute at that place of wordReferenceMarkNames at a reference character: a
// note anchor of either kind, a comment index, a DOCX story (only of a note or comment kind);
// false when the character carries none.
bool ReadWordReferenceMark(Text::ITextDocument* document, Text::ITextPosition* at, std::size_t place,
                           CWordStoryMark& mark);
// The first mark in that order, false for none.
bool ReadFirstWordReferenceMark(Text::ITextDocument* document, Text::ITextPosition* at, CWordStoryMark& mark);

// The story a body holds by its own mark: its part marker (of a note or comment part) under
// either name, else its DOCX story; false for any other body.
bool ReadWordStoryBodyMark(Text::IAuxBody* body, CWordStoryMark& mark);

// The Word slot (TWordHeaderFooterSlot) of a header or footer body by either importer's mark; -1
// for another body or a slot out of range.
int GetWordHeaderFooterSlot(Text::IAuxBody* body);

// A Word date and time (minutes, hours, day, month and years since 1900 in bit fields) as
// ISO 8601 without a zone; empty for a value that names no date.
Korv::CUnicodeString FormatWordDateTime(long long value);
// The other way: the Word date and time of an ISO 8601 date ("2024-05-06", with "T10:30" and
// seconds, fractions or a zone after it, which it drops); 0 for text that names no such date.
long long ParseWordDateTime(const Korv::CUnicodeString& text);

// Who wrote a comment and when, as every writer of comments takes them; empty where the source
// kept none.
struct CCommentProperties
{
    Korv::CUnicodeString author;
    Korv::CUnicodeString initials;
    // ISO 8601 without a zone.
    Korv::CUnicodeString date;
};

// What the DOCX import kept of a comment in its package, read by the DOCX module; created by
// registered name, so that a writer needs no header of that module.
class IKeptCommentReader : public virtual Korv::IObject
{
public:
    // The properties kept for the comment whose body this is: each of w:author, w:initials and
    // w:date that the kept comments part has for the body's w:id is set, the others left alone.
    virtual void Read(Text::ITextDocument* document, Text::IAuxBody* body, CCommentProperties& properties) = 0;
};
inline constexpr const char16_t* docxCommentReaderClassName = u"ZVK.Qlx.Docx.CommentReader";

// A ranged object over the text that a comment covers, of whichever importer: the comment is the
// one whose reference character carries the mark (ReadWordReferenceMark).
class ICommentRange : public virtual Korv::IObject
{
public:
    // False for an object that covers no comment's range after all (a comment at one point).
    virtual bool GetCommentMark(CWordStoryMark& mark) const = 0;
};

// The range of an importer that keeps no form of its own for it (OpenDocument's
// office:annotation-end). Not carried into copied text, as the comment's reference is not.
inline constexpr const char16_t* commentRangeClassName = u"ZVK.Qlx.Word.CommentRange";
class CCommentRange : public CRangedObject, public ICommentRange
{
public:
    CCommentRange() = default;
    explicit CCommentRange(const CWordStoryMark& mark) : m_mark(mark) {}

    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    bool SpansLevels() override { return true; }
    int GetSortKey() override { return 0; }
    bool GetCommentMark(CWordStoryMark& mark) const override;
    void Serialize(Korv::CArchive& ar) override;

private:
    CWordStoryMark m_mark;
};

// The name a writer gives the range of the comment of that mark where the format names ranges
// (an RTF annotation reference, an ODF annotation): unique among the document's comments.
Korv::CUnicodeString GetCommentRangeName(const CWordStoryMark& mark);

// What the reference finding may take, as flags.
enum TWordStoryFinding : unsigned
{
    // The note anchors of the RTF and .doc importers.
    findWordNotes = 1,
    // A comment index whose body carries the .doc importer's part marker rather than the RTF one.
    findDocComments = 2,
};

struct CWordStory
{
    CWordStoryMark mark;
    Text::IAuxBody* body = nullptr; // null: none
};

// The stories of one document, indexed once; the document must not change while it is used.
class CWordStoryFinder
{
public:
    explicit CWordStoryFinder(Text::ITextDocument* document);
    ~CWordStoryFinder();

    // The story whose reference character starts at the position, with its body: the marks are
    // tried in their order; a note whose body is missing passes to the next mark, a comment index
    // or DOCX story ends the search. Body null when the character starts none.
    CWordStory FindReference(Text::ITextPosition* at, unsigned finding) const;

    // A comment's author, initials and date: what the RTF importer kept, else what another
    // importer set on the body (word/wordstorages.h), else what the kept DOCX package has.
    CCommentProperties GetCommentProperties(Text::IAuxBody* body);
    // The body of the comment whose reference carries the mark (a .doc import's too); null for none.
    Text::IAuxBody* FindCommentBody(const CWordStoryMark& mark) const;
    // The range object of the comment whose reference carries the mark; null for a comment at
    // one point. The main body's ranges are indexed on the first call.
    ICommentRange* FindCommentRange(const CWordStoryMark& mark);
    // The text the comment of that body covers (paragraph ends as U+2029), empty for a comment
    // at one point or a body that holds no comment.
    Korv::CUnicodeString GetCommentRangeText(Text::IAuxBody* body);

private:
    Korv::CPtr<Text::ITextDocument> m_document;
    CAuxPartIndex m_notes;
    CAuxPartIndex m_comments;
    CDocxStoryIndex m_docxStories;
    // Made on first use; null when its module is not installed.
    bool m_readerMade = false;
    Korv::CPtr<IKeptCommentReader> m_docxComments;
    bool m_rangesIndexed = false;
    // By the key of the comment's mark (family, index).
    std::unordered_map<unsigned long long, Korv::CPtr<ICommentRange>> m_ranges;
};
} // namespace Quillex
