// What the .doc writer takes from documents that another importer made: their sections, and the
// references and bodies of their notes and comments (found by word/wordforeignstories.h) as this
// writer's anchors.
#pragma once

#include "word/wordforeignstories.h"

#include <korv/object.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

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
    // Where the range of another importer's comment, begun at rangeFc, ends: the comment's
    // reference is written there, as a .doc has it, and recorded. Nothing for a mark that names no
    // comment of another importer or one written already. A comment with a range is written
    // here alone: its reference character writes nothing.
    void WriteRangedComment(CFileHeader& header, Korv::CArchive& ar, const Quillex::CWordStoryMark& mark,
                            std::int64_t rangeFc);
    // The body of a reference recorded here, null for any other anchor.
    Text::IAuxBody* FindBody(const Korv::IObject* anchor) const;

private:
    Quillex::CWordStoryFinder m_finder;
    // The anchors are held by the header writer as long as the export runs.
    std::unordered_map<const Korv::IObject*, Text::IAuxBody*> m_bodies;
    // The comments written, by the mark's family and index.
    std::set<std::pair<int, int>> m_writtenComments;
    // The author table's indices by name, as given.
    std::unordered_map<std::u16string, int> m_authors;
    // The range tags given, from 0.
    std::int32_t m_nextTag = 0;
};
} // namespace Doc
