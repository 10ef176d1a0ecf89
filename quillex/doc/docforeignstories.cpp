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

namespace Doc
{
namespace
{
// A comment of no .doc source: no author, no range.
Korv::CPtr<CCommentAnchor> NewComment(int index)
{
    std::uint8_t atrd[CCommentAnchor::atrdSize] = {};
    SetLong(&atrd[26], 0xFFFFFFFF);
    const std::uint8_t extra[CCommentAnchor::atrdExtraSize] = {};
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
        Korv::CPtr<CCommentAnchor> anchor = NewComment(story.mark.index);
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

Text::IAuxBody* CForeignStories::FindBody(const Korv::IObject* anchor) const
{
    const auto found = m_bodies.find(anchor);
    return found == m_bodies.end() ? nullptr : found->second;
}
} // namespace Doc
