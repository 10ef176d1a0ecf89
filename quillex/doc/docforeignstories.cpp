#include "doc/docforeignstories.h"

#include "doc/docfileheader.h"
#include "doc/docrangedexporters.h"
#include "doc/docstorage.h"
#include "doc/docstrings.h"
#include "word/footnoteanchor.h"

#include "general/texttoolsformats.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <string>
#include <unordered_map>

namespace Doc
{
namespace
{
// A comment of no .doc source, over the range of that tag (-1: none); its author goes into the
// header's author table.
Korv::CPtr<CCommentAnchor> NewComment(int index, const Quillex::CCommentProperties& properties, CFileHeader& header,
                                      std::int32_t tag, std::unordered_map<std::u16string, int>& authors)
{
    std::uint8_t atrd[CCommentAnchor::atrdSize] = {};
    SetCommentInitials(atrd, properties.initials);
    // A comment without an author names an empty one, as the table must name someone.
    // Looked up here first: the table is read whole on each search, and a source may have many authors.
    const auto known = authors.find(properties.author.Std());
    const int author = known != authors.end()
                           ? known->second
                           : authors[properties.author.Std()] =
                                 FindOrAddCommentAuthor(header.GetTables().commentAuthors, properties.author);
    SetWord(&atrd[20], static_cast<std::uint16_t>(author < 0 ? 0 : author));
    SetLong(&atrd[26], static_cast<std::uint32_t>(tag));
    std::uint8_t extra[CCommentAnchor::atrdExtraSize] = {};
    SetLong(extra, static_cast<std::uint32_t>(Quillex::ParseWordDateTime(properties.date)));
    return Korv::CPtr<CCommentAnchor>(new CCommentAnchor(index, atrd, extra));
}
} // namespace

bool IsForeignSection(Text::IBlock* block)
{
    if (!block || dynamic_cast<Text::IParagraph*>(block) || dynamic_cast<Text::ITable*>(block))
        return false;
    return Quillex::IsDocxSection(block);
}

bool HasForeignTitlePage(Text::IBlock* section)
{
    if (!section)
        return false;
    if (auto* kept = dynamic_cast<Quillex::IKeptBlockKind*>(section->GetAttribute(Quillex::rtfBlockStorageClassName)))
        return kept->HasTitlePage();
    return Quillex::HasDocxTitlePage(section);
}

CForeignStories::CForeignStories(Text::ITextDocument* document) : m_finder(document) {}

bool CForeignStories::WriteReference(CFileHeader& header, Korv::CArchive& ar, Text::ITextPosition* start)
{
    // Note anchors are written by the export tree itself. The .doc importer marks its own comments
    // as the RTF importer does, but their bodies carry its part mark: they are not found here and
    // are written by their anchors.
    const Quillex::CWordStory story = m_finder.FindReference(start, 0);
    if (!story.body)
        return false;
    if (story.mark.kind == Quillex::wordStoryComment)
    {
        // A .doc holds comment references in its main text alone: one in a note is left out.
        if (header.GetCurrentStory() != storyMain)
            return false;
        // Written where its range ends.
        if (m_finder.FindCommentRange(story.mark) ||
            !m_writtenComments.insert({story.mark.family, story.mark.index}).second)
            return true;
        Korv::CPtr<CCommentAnchor> anchor =
            NewComment(story.mark.index, m_finder.GetCommentProperties(story.body), header, -1, m_authors);
        m_bodies[anchor.Get()] = story.body;
        header.AddCommentReference(ar.GetPosition(), anchor.Get());
        WriteSpecialCharacter(header, ar, 0x0005);
        return true;
    }
    Korv::CPtr<Quillex::CFootnoteAnchor> anchor(new Quillex::CFootnoteAnchor(story.mark.index, 1));
    m_bodies[anchor.Get()] = story.body;
    if (story.mark.kind == Quillex::wordStoryFootnote)
        header.AddFootnoteReference(ar.GetPosition(), anchor.Get());
    else
        header.AddEndnoteReference(ar.GetPosition(), anchor.Get());
    WriteSpecialCharacter(header, ar, 0x0002);
    return true;
}

void CForeignStories::WriteRangedComment(CFileHeader& header, Korv::CArchive& ar, const Quillex::CWordStoryMark& mark,
                                         std::int64_t rangeFc)
{
    Text::IAuxBody* body = header.GetCurrentStory() == storyMain ? m_finder.FindCommentBody(mark) : nullptr;
    // The .doc importer's own comments carry their part mark under the note name: written by
    // their own anchors.
    if (!body || body->GetAttribute(Quillex::auxPartStorageClassName) ||
        !m_writtenComments.insert({mark.family, mark.index}).second)
        return;
    Korv::CPtr<CCommentAnchor> anchor = NewComment(mark.index, m_finder.GetCommentProperties(body), header, m_nextTag++, m_authors);
    m_bodies[anchor.Get()] = body;
    header.AddCommentReference(ar.GetPosition(), anchor.Get(), rangeFc);
    header.SetCommentRangeEnd(ar.GetPosition(), anchor.Get());
    WriteSpecialCharacter(header, ar, 0x0005);
}

Text::IAuxBody* CForeignStories::FindBody(const Korv::IObject* anchor) const
{
    const auto found = m_bodies.find(anchor);
    return found == m_bodies.end() ? nullptr : found->second;
}
} // namespace Doc
