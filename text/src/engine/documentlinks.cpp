// Attributed copies of ranges, and the engine's attached objects: hyperlinks, bookmarks and
// pictures, each held only by the strips of its attribute.
#include "engine/attributedrange.h"
#include "engine/attributeobjects.h"
#include "engine/documentimpl.h"
#include "engine/documentpieces.h"

namespace Text
{
namespace
{
// Hands out an object added over a range once its strips hold it; over no text nothing would,
// and the caller would get a released object: refused.
template <class T> T* HeldByStrips(const Korv::CPtr<T>& object)
{
    KORV_ASSERT(object->RefCount() > 1);
    return object.Get();
}

template <class I> I* AttachedObject(CTextDocument& document, const char16_t* name, ITextPosition* position)
{
    KORV_ASSERT(position);
    Korv::IObject* value = document.GetObjectAttributeDirect(name, position);
    if (!value)
        return nullptr;
    I* typed = dynamic_cast<I*>(value);
    KORV_ASSERT(typed);
    return typed;
}
} // namespace

// The first paragraph's part starts the range; the parts of the following paragraphs are
// appended in reading order. A start at its paragraph's end copies from the next paragraph on.
Korv::CPtr<IAttributedRange> CTextDocument::CopyAttributedRange(ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    Korv::CPtr<CAttributedRange> range(new CAttributedRange());
    if (start->IsEqual(end))
        return range;
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int b, int e)
                 {
                     Korv::CPtr<CAttributedRange> part = paragraph->CopyAttributedRange(b, e);
                     if (!range->GetStart())
                     {
                         range = part;
                         range->SetStart(start);
                     }
                     else
                         range->Append(*part);
                     return true;
                 });
    return range;
}

IHyperLink* CTextDocument::CreateHyperLink(ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    Korv::CPtr<CHyperLink> link(new CHyperLink(this));
    AddObjectAttribute(hyperLinkClassName, link.Get(), start, end);
    return HeldByStrips(link);
}

IHyperLink* CTextDocument::GetHyperLink(ITextPosition* position)
{
    return AttachedObject<IHyperLink>(*this, hyperLinkClassName, position);
}

IBookmark* CTextDocument::CreateBookmark(ITextPosition* start, ITextPosition* end,
                                         const Korv::CUnicodeString& name)
{
    KORV_ASSERT(start && end);
    Korv::CPtr<CBookmark> bookmark(new CBookmark(this, name));
    AddObjectAttribute(bookmarkClassName, bookmark.Get(), start, end);
    return HeldByStrips(bookmark);
}

IBookmark* CTextDocument::GetBookmark(ITextPosition* position)
{
    return AttachedObject<IBookmark>(*this, bookmarkClassName, position);
}

IPicture* CTextDocument::InsertPicture(ITextPosition* position)
{
    KORV_ASSERT(position);
    ReplaceText(Korv::CUnicodeString::FromChar(objectReplacementChar), position, position, nullptr, 0);
    Korv::CPtr<ITextPosition> after = CreateMovedPosition(position, 1);
    Korv::CPtr<CPicture> picture(new CPicture(this));
    SetObjectAttribute(pictureClassName, picture.Get(), position, after.Get());
    return HeldByStrips(picture);
}

IPicture* CTextDocument::GetPicture(ITextPosition* position)
{
    return AttachedObject<IPicture>(*this, pictureClassName, position);
}
} // namespace Text
