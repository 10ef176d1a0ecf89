// How a writer finds the notes, comments, headers and footers that the RTF, .doc and DOCX
// importers leave in a document (the marks of word/wordstorages.h and word/wordstorymarks.h):
// which story a reference character starts and its body, which story a body holds, the Word slot
// of a header or footer, and a comment's author and date. Each writer puts what it finds in its
// own form.
#pragma once

#include "word/wordstorages.h"
#include "word/wordstorymarks.h"

#include <korv/object.h>
#include <korv/string.h>

#include <array>
#include <cstddef>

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

// What the DOCX import kept of a comment in its package, read by the DOCX module; created by
// registered name, so that a writer needs no header of that module.
class IKeptCommentReader : public virtual Korv::IObject
{
public:
    // The author and date kept for the comment whose body this is: each of w:author and w:date
    // that the kept comments part has for the body's w:id is set, the other left alone.
    virtual void Read(Text::ITextDocument* document, Text::IAuxBody* body, Korv::CUnicodeString& author,
                      Korv::CUnicodeString& date) = 0;
};
inline constexpr const char16_t* docxCommentReaderClassName = u"ZVK.Qlx.Docx.CommentReader";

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

    // A comment's author and date (ISO 8601), empty where the source kept none: what the RTF
    // importer kept (or a workbook comment's author), else, for a comment without an author, what
    // the kept DOCX package has.
    void GetCommentProperties(Text::IAuxBody* body, Korv::CUnicodeString& author, Korv::CUnicodeString& date);

private:
    Korv::CPtr<Text::ITextDocument> m_document;
    CAuxPartIndex m_notes;
    CAuxPartIndex m_comments;
    CDocxStoryIndex m_docxStories;
    // Made on first use; null when its module is not installed.
    bool m_readerMade = false;
    Korv::CPtr<IKeptCommentReader> m_docxComments;
};
} // namespace Quillex
