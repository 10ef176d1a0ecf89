// What the .doc writer takes from documents that another importer made: their sections, the
// slots of their headers and footers, and the references and bodies of their notes and comments,
// found by the marks that the RTF and DOCX writers read too.
#pragma once

#include "word/wordstorages.h"
#include "word/wordstorymarks.h"

#include <korv/object.h>

#include <unordered_map>

namespace Korv
{
class CArchive;
}

namespace Text
{
class IAuxBody;
class IBlock;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace Doc
{
class CFileHeader;

// The name of the block records that the RTF importer keeps.

// A block that the DOCX importer made a section of (the RTF importer names its own kinds).
bool IsForeignSection(Text::IBlock* block);

// Whether a section of another importer shows a first-page header and footer on its first page.
bool HasForeignTitlePage(Text::IBlock* section);

// The Word slot (0 to 5) of a section's header or footer body, by either mark; -1 for another body.
int GetHeaderFooterSlot(Text::IAuxBody* body);

class CForeignStories
{
public:
    explicit CForeignStories(Text::ITextDocument* document);

    // At a run's start: the reference of a note or comment of another importer is written there
    // and recorded with the header writer; false when the run starts none.
    bool WriteReference(CFileHeader& header, Korv::CArchive& ar, Text::ITextPosition* start);
    // The body of a reference recorded here, null for any other anchor.
    Text::IAuxBody* FindBody(const Korv::IObject* anchor) const;

private:
    Quillex::CAuxPartIndex m_comments;
    Quillex::CDocxStoryIndex m_docxStories;
    // The anchors are held by the header writer as long as the export runs.
    std::unordered_map<const Korv::IObject*, Text::IAuxBody*> m_bodies;
};
} // namespace Doc
