// How the Word-family writers find what the DOCX importer keeps of sections, headers, footers,
// notes and comments in a document that it made: each writer puts these back in its own form.
#pragma once

#include <korv/string.h>

#include <cstdint>
#include <unordered_map>

namespace Text
{
class IAuxBody;
class IBlock;
class ITextDocument;
} // namespace Text

namespace Quillex
{
// On a story's aux body and on its reference character.
inline constexpr const char16_t* docxStoryTypeAttributeName = u"ZVK.Qlx.Docx.StoryType";
inline constexpr const char16_t* docxNoteIdAttributeName = u"ZVK.Qlx.Docx.NoteId";
// On a header or footer body: its w:type.
inline constexpr const char16_t* docxHeaderFooterTypeAttributeName = u"ZVK.Qlx.Docx.HdrFtrType";

enum TDocxStory : int
{
    docxComment = 1,
    docxEndnote = 2,
    docxFootnote = 3,
    docxFooter = 4,
    docxHeader = 5,
};

// Header and footer kinds as w:type names them.
enum TDocxHeaderFooterType : int
{
    docxHeaderFooterDefault = 0,
    docxHeaderFooterEven = 1,
    docxHeaderFooterFirst = 2,
};

// The name under which the DOCX importer keeps an element's XML.
Korv::CUnicodeString DocxKeptXmlName(const char16_t* element);

// A plain block of the main body with a section's kept properties or its headers and footers (by
// DOCX story or by Word slot).
bool IsDocxSection(Text::IBlock* block);
// Whether a section has a header or footer of the even-page kind: the document has facing pages.
bool HasDocxEvenHeaderFooter(Text::ITextDocument* document);
// Whether even pages have headers and footers of their own: the document's facing-pages mark, or
// an even-page header or footer of a DOCX section.
bool HasWordFacingPages(Text::ITextDocument* document);
// Whether a section asks for a first page of its own (w:titlePg; without kept properties, a first
// page's header or footer at it).
bool HasDocxTitlePage(Text::IBlock* section);
// Whether the block holds a first page's header or footer by its Word slot: the ODF import hangs
// the whole document's at the main body, and the first section then has a first page of its own.
bool HasWordFirstPageHeaderFooter(Text::IBlock* holder);
// The Word slot (TWordHeaderFooterSlot) of a header or footer body, -1 for any other body.
int GetDocxHeaderFooterSlot(Text::IAuxBody* body);

// What a Word slot (TWordHeaderFooterSlot) holds: a header or a footer, and of which DOCX kind.
struct CWordHeaderFooterKind
{
    bool header = false;
    int docxType = docxHeaderFooterDefault;
};
// False for a value that is no slot.
bool GetWordHeaderFooterKind(int slot, CWordHeaderFooterKind& kind);

// The note and comment bodies of the main body by story kind and id, read once: the first body
// of a kind and id wins.
class CDocxStoryIndex
{
public:
    explicit CDocxStoryIndex(Text::ITextDocument* document);
    Text::IAuxBody* Find(int storyKind, int id) const;

private:
    static std::uint64_t Key(int storyKind, int id);

    std::unordered_map<std::uint64_t, Text::IAuxBody*> m_stories;
};
} // namespace Quillex
