/*
 * Finds auxiliary bodies by searching the attributes on the document's blocks at each request,
 * with no index or cache. Page requests climb from a block to its section and pick one body by
 * slot number. Character requests take the anchors in the attribute pattern, match them by number
 * and kind to bodies hung on the main body, and then, for a picture, add its shape texts and
 * boxes.
 */
#include "doc/docdocumentinfo.h"

#include "doc/docstorage.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "word/footnoteanchor.h"
#include "word/wordstorages.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>

#include <korv/archive.h>
#include <korv/exception.h>

namespace Doc
{
namespace
{

// Slot numbers as stored in the header/footer attribute of a section's auxiliary bodies.
struct CPageKinds
{
    int first;
    int even;
    int other;
};
constexpr CPageKinds headerKinds{4, 0, 1};
constexpr CPageKinds footerKinds{5, 2, 3};

Text::IBlock* PageBody(Text::IBlock* block, int page, const CPageKinds& kinds)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    Text::IBlock* root = block->GetRoot();
    Text::IBlock* section = block;
    // Climbs until the parent is the root, so a block nested in tables still finds its section.
    // The root itself has none and yields null.
    while (section && section->GetParent() != root)
        section = section->GetParent();
    if (!section || section == root)
        return nullptr;
    // For headers, page 1 wants slot 4 and page 3 slot 1; page 2 wants slot 0 with facing pages,
    // otherwise slot 1.
    int wanted = kinds.other;
    if (page == 1)
        wanted = kinds.first;
    else if (page % 2 == 0 && Quillex::HasMarkAttribute(block->GetDocument(), Quillex::facingPagesAttributeName))
        wanted = kinds.even;
    for (int i = 0; i < section->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = section->GetAuxBody(i);
        // -1 equals none of the wanted slots, and the first body that matches wins.
        int kind = -1;
        if (body && Quillex::TryGetStoredValue(body, Quillex::headerFooterSlotAttributeName, kind) && kind == wanted)
            return body;
    }
    return nullptr;
}

void AddBody(Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies, Text::IAuxBody* body)
{
    // Lookups may find nothing; dropping null here keeps the result list free of empty entries.
    if (body)
        bodies.Add(Korv::CPtr<Text::IAuxBody>(body));
}
} // namespace

Text::IBlock* CDocumentInfo::GetPageHeader(Text::IBlock* block, int page) const
{
    return PageBody(block, page, headerKinds);
}

Text::IBlock* CDocumentInfo::GetPageFooter(Text::IBlock* block, int page) const
{
    return PageBody(block, page, footerKinds);
}

void CDocumentInfo::GetAnchoredAuxBodies(Text::ITextPosition* position, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                                         Text::IAttributePattern* pattern) const
{
    // Cleared before the early returns, so a caller's old entries do not survive a character
    // without attributes.
    bodies.RemoveAll();
    Text::ITextDocument* document = Quillex::GetPositionDocument(position);
    Korv::CPtr<Text::IAttributePattern> held(pattern);
    // The caller's pattern has precedence; the one at the position is fetched only when none was
    // given.
    if (!held)
        held = document->GetAttributePatternAt(position);
    if (!held)
        return;
    Text::IBody* main = document->GetBody();
    Korv::CArray<Korv::CPtr<Korv::IObject>> values;
    held->GetObjectAttributeValues(values, Quillex::rangedAttributeName);
    for (const auto& value : values)
        if (auto* comment = dynamic_cast<CCommentAnchor*>(value.Get()))
            AddBody(bodies, Quillex::FindAuxPart(main, Quillex::auxPartStorageClassName, comment->index, 4));
    // Kind 3 holds footnote bodies and 5 endnote bodies; the comments above use 4. Notes are
    // matched by number within their kind.
    for (auto [name, kind] : {std::pair{Quillex::footnoteAnchorClassName, 3}, std::pair{Quillex::endnoteAnchorAttributeName, 5}})
    {
        values.RemoveAll();
        held->GetObjectAttributeValues(values, name);
        for (const auto& value : values)
            if (auto* note = dynamic_cast<Quillex::CFootnoteAnchor*>(value.Get()))
                AddBody(bodies, Quillex::FindAuxPart(main, Quillex::auxPartStorageClassName, note->GetNoteNumber(), kind));
    }
    Text::IPicture* picture = held->GetPicture();
    if (!picture)
        return;
    Korv::CArray<Korv::CUnicodeString> names;
    Quillex::GetAuxStringNames(position, names);
    // Compares only the prefix, so several shape texts with different name endings are collected.
    // A name that is listed but leads to no body is an internal error.
    for (const Korv::CUnicodeString& name : names)
        if (name.Left(static_cast<int>(std::char_traits<char16_t>::length(shapeTextAttributeName))) == shapeTextAttributeName)
        {
            Text::IAuxBody* body = Quillex::FindAuxString(position, name);
            if (!body)
                KORV_INTERNAL_ERROR();
            AddBody(bodies, body);
        }
    auto* shape = dynamic_cast<CShapeAnchor*>(picture->GetImage());
    if (!shape)
        return;
    // The first long of the FSPA is the shape's id. The loop does not stop at a match, since
    // several boxes may name the same shape.
    const std::int32_t spid = shape->GetFspaLong(0);
    for (int i = 0; i < main->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = main->GetAuxBody(i);
        auto* box = body ? dynamic_cast<CTextboxStorage*>(body->GetAttribute(Quillex::auxPartStorageClassName)) : nullptr;
        // The FTXBXS lid names the shape.
        if (box && static_cast<std::int32_t>(GetLong(&box->ftxbxs[14])) == spid)
            AddBody(bodies, body);
    }
}

void CDocumentInfo::Serialize(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
}

void RegisterDocumentInfo()
{
    Korv::RegisterClass<CDocumentInfo>(documentInfoClassName);
}

void UnregisterDocumentInfo()
{
    Korv::UnregisterCreateObjectFunction(typeid(CDocumentInfo));
}
} // namespace Doc
