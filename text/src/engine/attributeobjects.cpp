/*
 * Copies, compares, finds and archives the attribute objects. The target document of the current
 * repeat-object operation ties this together: copies are built for it and loaded objects are
 * attached to it, so Duplicate and loading depend on which operation is current. A copy gets its
 * document and own field first, then its named attributes through Finish. SerializeWithField gives
 * storing and loading the same order.
 */
#include "engine/attributeobjects.h"

#include "engine/repeatobjectcollection.h"

#include <text/document.h>
#include <text/position.h>

#include <korv/archive.h>

namespace Text
{
namespace
{
// The document that a copy or a loaded object belongs to.
ITextDocument* OperationTarget()
{
    return CRepeatObjectCollection::Current().GetTargetDocument();
}

// The own field, then the attribute bag; a loaded object belongs to the operation's document.
template <class F> void SerializeWithField(CAttributedObject& object, Korv::CArchive& ar, F&& field)
{
    if (ar.IsLoading())
        object.SetAttributeDocument(OperationTarget());
    field();
    // The qualified call bypasses virtual dispatch; a plain Serialize would come back to the
    // derived override and recurse without end.
    object.CAttributedObject::Serialize(ar);
}

// The document whose text is searched for the object's runs.
ITextDocument& SearchedDocument(const CAttributedObject& object)
{
    KORV_ASSERT(object.GetAttributeDocument());
    return *object.GetAttributeDocument();
}

// Last step of a Duplicate: the bag goes into a copy that already has its document and own field.
template <class T> Korv::CPtr<Korv::IObject> Finish(const CAttributedObject& source, Korv::CPtr<T> copy)
{
    source.DuplicateAttributesTo(*copy);
    return Korv::CPtr<Korv::IObject>(copy.Get());
}
} // namespace

CBookmark::CBookmark(ITextDocument* document, const Korv::CUnicodeString& name)
    : CAttributedObject(document), m_name(name)
{
}

Korv::CPtr<Korv::IObject> CBookmark::Duplicate()
{
    return Finish(*this, Korv::MakeObject<CBookmark>(OperationTarget(), m_name));
}

bool CBookmark::IsEqual(ITextDocument*, const ITextAttribute* other)
{
    // The document argument plays no part, so bookmarks of different documents with the same name
    // are equal.
    auto* bookmark = dynamic_cast<const CBookmark*>(other);
    KORV_ASSERT(bookmark);
    return bookmark->m_name == m_name;
}

Korv::CPtr<ITextRange> CBookmark::GetRange()
{
    return SearchedDocument(*this).FindObjectRun(bookmarkClassName, this, nullptr, 0);
}

void CBookmark::Serialize(Korv::CArchive& ar)
{
    SerializeWithField(*this, ar, [&] { ar.Transfer(m_name); });
}

Korv::CPtr<Korv::IObject> CHyperLink::Duplicate()
{
    Korv::CPtr<CHyperLink> copy = Korv::MakeObject<CHyperLink>(OperationTarget());
    copy->m_target = m_target;
    return Finish(*this, copy);
}

Korv::CPtr<ITextRange> CHyperLink::GetRange(ITextPosition* from)
{
    return SearchedDocument(*this).FindObjectRun(hyperLinkClassName, this, from, 0);
}

void CHyperLink::Serialize(Korv::CArchive& ar)
{
    SerializeWithField(*this, ar, [&] { ar.Transfer(m_target); });
}

Korv::CPtr<Korv::IObject> CPicture::Duplicate()
{
    Korv::CPtr<CPicture> copy = Korv::MakeObject<CPicture>(OperationTarget());
    // The image goes through DuplicateObject instead of being shared by pointer; without one the
    // copy's stays null.
    if (m_image)
        copy->m_image = Korv::DuplicateObject(m_image.Get());
    return Finish(*this, copy);
}

void CPicture::Serialize(Korv::CArchive& ar)
{
    SerializeWithField(*this, ar,
                       [&]
                       {
                           if (ar.IsStoring())
                               ar.WriteObject(m_image.Get());
                           else
                               m_image = ar.ReadObject();
                       });
}

} // namespace Text
