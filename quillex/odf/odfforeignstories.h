// The notes, comments, headers and footers of a document that another importer made, found by the
// marks that the RTF, DOCX and .doc importers leave (word/wordstorages.h, word/wordstorymarks.h),
// for a writer that has no kept OpenDocument element for them.
#pragma once

#include "word/wordstorages.h"
#include "word/wordstorymarks.h"

#include <korv/object.h>
#include <korv/string.h>

#include <array>
#include <memory>
#include <set>

namespace Text
{
class IAuxBody;
class IBlock;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace Odf
{
enum TForeignStory : int
{
    foreignNone = 0,
    foreignFootnote,
    foreignEndnote,
    foreignComment,
};

struct CForeignReference
{
    int kind = foreignNone;
    Text::IAuxBody* body = nullptr;
};

// The attributes whose runs mark the reference characters of notes and comments.
inline constexpr int foreignReferenceMarkCount = 4;
extern const char16_t* const foreignReferenceMarks[foreignReferenceMarkCount];

class COdfForeignStories
{
public:
    explicit COdfForeignStories(Text::ITextDocument* document);
    ~COdfForeignStories();

    // The note or comment whose reference character starts at the position; kind none when the
    // character starts none or its body is missing.
    CForeignReference FindReference(Text::ITextPosition* at) const;
    // The citation the next note of the kind shows: 1, 2, ... for footnotes, i, ii, ... for
    // endnotes, as the readers number them by default.
    Korv::CUnicodeString NextCitation(int kind);
    // Brackets the building of a story's body: false for a body that is being built already (a
    // note whose body refers to itself) or beyond a nesting that real documents never reach; the
    // reference is then left out.
    bool BeginStory(Text::IAuxBody* body);
    void EndStory(Text::IAuxBody* body);
    // The author and the date (ISO 8601, UTC) of a comment, empty where the source has none.
    void GetCommentProperties(Text::IAuxBody* body, Korv::CUnicodeString& author, Korv::CUnicodeString& date);

    // The header and footer bodies by Word slot (TWordHeaderFooterSlot), of the first section
    // that has any (or of the whole document); null where there is none.
    using CHeaderFooterSlots = std::array<Text::IAuxBody*, 6>;
    CHeaderFooterSlots FindHeadersFooters() const;

private:
    // The authors and dates of the comments kept in a DOCX source, read once when first asked.
    struct CDocxComments;

    Korv::CPtr<Text::ITextDocument> m_document;
    Quillex::CAuxPartIndex m_notes;
    Quillex::CAuxPartIndex m_rtfComments;
    Quillex::CDocxStoryIndex m_docxStories;
    int m_footnotes = 0;
    int m_endnotes = 0;
    std::unique_ptr<CDocxComments> m_docxComments;
    std::set<Text::IAuxBody*> m_open;
};
} // namespace Odf
