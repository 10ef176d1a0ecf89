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

template <class T> Korv::CPtr<Korv::IObject> Finish(const CAttributedObject& source, Korv::CPtr<T> copy)
{
    source.DuplicateAttributesTo(*copy);
    return Korv::CPtr<Korv::IObject>(copy.Get());
}
} // namespace

CBookmark::CBookmark(ITextDocument* document, const Korv::CUnicodeString& name)
    : CAttributedObject(document), m_document(document), m_name(name)
{
}

Korv::CPtr<Korv::IObject> CBookmark::Duplicate()
{
    return Finish(*this, Korv::MakeObject<CBookmark>(OperationTarget(), m_name));
}

bool CBookmark::IsEqual(ITextDocument*, const ITextAttribute* other)
{
    auto* bookmark = dynamic_cast<const CBookmark*>(other);
    KORV_ASSERT(bookmark);
    return bookmark->m_name == m_name;
}

Korv::CPtr<ITextRange> CBookmark::GetRange()
{
    KORV_ASSERT(m_document);
    return m_document->FindObjectRun(bookmarkClassName, this, nullptr, 0);
}

void CBookmark::Serialize(Korv::CArchive& ar)
{
    if (ar.IsLoading())
    {
        m_document = OperationTarget();
        SetAttributeDocument(m_document);
    }
    ar.Transfer(m_name);
    CAttributedObject::Serialize(ar);
}

CHyperLink::CHyperLink(ITextDocument* document) : CAttributedObject(document), m_document(document) {}

Korv::CPtr<Korv::IObject> CHyperLink::Duplicate()
{
    Korv::CPtr<CHyperLink> copy = Korv::MakeObject<CHyperLink>(OperationTarget());
    copy->m_target = m_target;
    return Finish(*this, copy);
}

Korv::CPtr<ITextRange> CHyperLink::GetRange(ITextPosition* from)
{
    KORV_ASSERT(m_document);
    return m_document->FindObjectRun(hyperLinkClassName, this, from, 0);
}

void CHyperLink::Serialize(Korv::CArchive& ar)
{
    if (ar.IsLoading())
    {
        m_document = OperationTarget();
        SetAttributeDocument(m_document);
    }
    ar.Transfer(m_target);
    CAttributedObject::Serialize(ar);
}

Korv::CPtr<Korv::IObject> CPicture::Duplicate()
{
    Korv::CPtr<CPicture> copy = Korv::MakeObject<CPicture>(OperationTarget());
    if (m_image)
        copy->m_image = Korv::DuplicateObject(m_image.Get());
    return Finish(*this, copy);
}

void CPicture::Serialize(Korv::CArchive& ar)
{
    if (ar.IsLoading())
        SetAttributeDocument(OperationTarget());
    if (ar.IsStoring())
        ar.WriteObject(m_image.Get());
    else
        m_image = ar.ReadObject();
    CAttributedObject::Serialize(ar);
}

} // namespace Text
