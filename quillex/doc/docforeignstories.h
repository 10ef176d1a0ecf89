// What the .doc writer takes from documents that another importer made: their sections, and the
// references and bodies of their notes and comments (found by word/wordforeignstories.h) as this
// writer's anchors.
#pragma once

#include "word/wordforeignstories.h"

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

// A block that the DOCX importer made a section of (the RTF importer names its own kinds).
bool IsForeignSection(Text::IBlock* block);

// Whether a section of another importer shows a first-page header and footer on its first page.
bool HasForeignTitlePage(Text::IBlock* section);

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
    Quillex::CWordStoryFinder m_finder;
    // The anchors are held by the header writer as long as the export runs.
    std::unordered_map<const Korv::IObject*, Text::IAuxBody*> m_bodies;
};
} // namespace Doc
