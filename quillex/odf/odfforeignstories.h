// The notes, comments, headers and footers of a document that another importer made, found by the
// marks that the RTF, DOCX and .doc importers leave (word/wordforeignstories.h), for a writer that
// has no kept OpenDocument element for them: their kinds, citations and nesting as this writer
// gives them.
#pragma once

#include "word/pagesetup.h"
#include "word/wordforeignstories.h"

#include <korv/object.h>
#include <korv/string.h>

#include <array>
#include <set>
#include <vector>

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
    // The body of another importer's comment whose reference carries the mark; null for none or
    // for a comment kept from an OpenDocument source.
    Text::IAuxBody* FindComment(const Quillex::CWordStoryMark& mark) const;
    // Notes that the comment is written (at its range's start): false when it was already.
    bool MarkCommentWritten(Text::IAuxBody* body) { return m_writtenComments.insert(body).second; }
    bool IsCommentWritten(Text::IAuxBody* body) const { return m_writtenComments.count(body) != 0; }
    // The author, initials and date (ISO 8601) of a comment, empty where the source has none.
    Quillex::CCommentProperties GetCommentProperties(Text::IAuxBody* body);

    // The header and footer bodies by Word slot (TWordHeaderFooterSlot), of the first section
    // that has any (or of the whole document); null where there is none.
    using CHeaderFooterSlots = std::array<Text::IAuxBody*, 6>;
    CHeaderFooterSlots FindHeadersFooters() const;
    // The page of a section as its source kept it (the DOCX import's section properties, the RTF
    // and .doc imports' section and document records), in twips; zero sizes where the source
    // keeps none.
    using CPageSetup = Quillex::CSectionPage;
    // Every section's headers and footers and page, in document order, for the sections that
    // have headers or footers or a page of their own (a section without headers and footers
    // shows those of the section before); the whole document's (section null) when no section
    // has any.
    struct CSectionHeaders
    {
        Text::IBlock* section = nullptr;
        CHeaderFooterSlots slots{};
        CPageSetup page;
    };
    std::vector<CSectionHeaders> FindSectionHeadersFooters() const;

private:
    Korv::CPtr<Text::ITextDocument> m_document;
    std::set<Text::IAuxBody*> m_writtenComments;
    Quillex::CWordStoryFinder m_finder;
    int m_footnotes = 0;
    int m_endnotes = 0;
    std::set<Text::IAuxBody*> m_open;
};
} // namespace Odf
