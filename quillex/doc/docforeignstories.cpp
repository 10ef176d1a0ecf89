#include "doc/docforeignstories.h"

#include "doc/docfileheader.h"
#include "doc/docrangedexporters.h"
#include "doc/docstorage.h"
#include "doc/docstrings.h"
#include "word/footnoteanchor.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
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
constexpr int headerSlots = 6;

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

int GetHeaderFooterSlot(Text::IAuxBody* body)
{
    int slot = -1;
    if (!body)
        return -1;
    if (Quillex::TryGetIntAttribute(body, Quillex::headerFooterSlotAttributeName, slot))
        return slot >= 0 && slot < headerSlots ? slot : -1;
    return Quillex::GetDocxHeaderFooterSlot(body);
}

CForeignStories::CForeignStories(Text::ITextDocument* document)
    : m_comments(Quillex::CAuxPartIndex::Comments(document, Quillex::commentPartAttributeName)), m_docxStories(document)
{
}

bool CForeignStories::WriteReference(CFileHeader& header, Korv::CArchive& ar, Text::ITextPosition* start)
{
    int index = 0;
    // The .doc importer marks its own comments so too, but their bodies carry its part mark: they
    // are not found here and are written by their anchors.
    if (Quillex::TryGetIntStorageAt(start, Quillex::commentAnchorAttributeName, index))
    {
        Text::IAuxBody* body = m_comments.Find(index, Quillex::wordPartComment);
        if (!body)
            return false;
        Korv::CPtr<CCommentAnchor> anchor = NewComment(index);
        m_bodies[anchor.Get()] = body;
        header.AddCommentReference(ar.GetPosition(), anchor.Get());
        WriteSpecialCharacter(header, ar, 0x0005);
        return true;
    }
    int story = 0, id = 0;
    if (!Quillex::TryGetIntStorageAt(start, Quillex::docxStoryTypeAttributeName, story) ||
        !Quillex::TryGetIntStorageAt(start, Quillex::docxNoteIdAttributeName, id))
        return false;
    Text::IAuxBody* body = m_docxStories.Find(story, id);
    if (!body)
        return false;
    switch (story)
    {
    case Quillex::docxComment:
    {
        Korv::CPtr<CCommentAnchor> anchor = NewComment(id);
        m_bodies[anchor.Get()] = body;
        header.AddCommentReference(ar.GetPosition(), anchor.Get());
        WriteSpecialCharacter(header, ar, 0x0005);
        return true;
    }
    case Quillex::docxFootnote:
    case Quillex::docxEndnote:
    {
        Korv::CPtr<Quillex::CFootnoteAnchor> anchor(new Quillex::CFootnoteAnchor(id, 1));
        m_bodies[anchor.Get()] = body;
        if (story == Quillex::docxFootnote)
            header.AddFootnoteReference(ar.GetPosition(), anchor.Get());
        else
            header.AddEndnoteReference(ar.GetPosition(), anchor.Get());
        WriteSpecialCharacter(header, ar, 0x0002);
        return true;
    }
    default:
        return false;
    }
}

Text::IAuxBody* CForeignStories::FindBody(const Korv::IObject* anchor) const
{
    const auto found = m_bodies.find(anchor);
    return found == m_bodies.end() ? nullptr : found->second;
}
} // namespace Doc
