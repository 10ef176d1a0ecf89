// The document archive: the version, the named objects, the keys of the aux bodies, the main body
// and its tree, the aux bodies and their trees, the separate-last-paragraph flag and the document's
// own attributes. Loading checks everything it reads; a load that fails leaves an empty document.
#include "engine/auxbody.h"
#include "engine/blockarchive.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/repeatobjectcollection.h"

#include <korv/exception.h>

#include <cstdint>
#include <vector>

namespace Text
{
namespace
{
constexpr int documentArchiveVersion = 25;

// The target and version of the operation, as they were before this document's part of it (a
// document inside another object's archive shares that archive's operation).
class CDocumentScope
{
public:
    CDocumentScope(CRepeatObjectCollection& repeat, ITextDocument* document) : m_repeat(repeat)
    {
        m_oldTarget = repeat.HasTargetDocument() ? repeat.GetTargetDocument() : nullptr;
        m_oldVersion = repeat.GetArchiveVersion();
        repeat.SetTargetDocument(document);
    }
    ~CDocumentScope()
    {
        if (m_oldTarget)
            m_repeat.SetTargetDocument(m_oldTarget);
        m_repeat.SetArchiveVersion(m_oldVersion);
    }
    CDocumentScope(const CDocumentScope&) = delete;
    CDocumentScope& operator=(const CDocumentScope&) = delete;

private:
    CRepeatObjectCollection& m_repeat;
    ITextDocument* m_oldTarget = nullptr;
    int m_oldVersion = 0;
};

// None, or a block in this document's loaded tree.
bool IsLoadedHere(const CBlock* block, const ITextDocument* document)
{
    return !block || (block->IsAttached() && block->GetDocument() == document);
}
} // namespace

void CTextDocument::Serialize(Korv::CArchive& ar)
{
    CRepeatObjectCollection repeat;
    CDocumentScope scope(repeat, this);
    if (ar.IsStoring())
    {
        repeat.SetArchiveVersion(ar.SerializeVersion(documentArchiveVersion));
        StoreArchive(ar);
        return;
    }
    ClearForLoading();
    try
    {
        // Each paragraph read would look for its neighbours' keys across the bodies read so far;
        // the whole document is numbered once at the end instead.
        {
            COrderKeysSuspended suspended(*this);
            Korv::LoadOrBadArchive(ar,
                                   [&]
                                   {
                                       repeat.SetArchiveVersion(ar.SerializeVersion(documentArchiveVersion));
                                       LoadArchive(ar);
                                   });
        }
        if (CParagraph* first = GetFirstParagraph())
            first->RenumberOrderKeys();
    }
    catch (...)
    {
        ClearForLoading();
        CreateBody();
        throw;
    }
}

void CTextDocument::StoreArchive(Korv::CArchive& ar)
{
    KORV_ASSERT(m_body);
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    m_namedObjects.Serialize(ar);
    const int auxCount = m_auxBodies.GetCount();
    ar.WriteCount(auxCount);
    for (int i = 0; i < auxCount; ++i)
        ar << static_cast<std::int32_t>(repeat.GetStoreKey(ar, m_auxBodies.GetAt(i)));
    repeat.WriteObject(ar, static_cast<IBlock*>(m_body.Get()));
    StoreBlockChildren(ar, m_body.Get());
    m_auxBodies.Serialize(ar);
    for (int i = 0; i < auxCount; ++i)
        StoreBlockChildren(ar, CBlock::FromInterface(m_auxBodies.GetAt(i)));
    ar << m_separateLastParagraph;
    CAttributedObject::Serialize(ar);
}

void CTextDocument::LoadArchive(Korv::CArchive& ar)
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    m_namedObjects.Serialize(ar);

    const int auxCount = ar.ReadCount(4);
    Korv::CArray<int> keys;
    for (int i = 0; i < auxCount; ++i)
    {
        std::int32_t key;
        ar >> key;
        // Each announced body is a distinct object: no null key, no key twice.
        if (key == 0 || keys.Find(key) >= 0)
            ar.BadArchive();
        keys.Add(key);
    }
    repeat.SetAnnouncedOrder(keys);

    // A fresh body, not an aux body nor one that something read before has placed already.
    Korv::CPtr<Korv::IObject> read = repeat.ReadObject(ar);
    auto* body = dynamic_cast<CBodyItem*>(read.Get());
    if (!body || dynamic_cast<CAuxBody*>(body) || body->IsAttached() || body->GetParent() ||
        body->GetFirstChild())
        ar.BadArchive();
    m_body = body;
    body->SetDocument(this);
    body->OnLinked();
    body->AttachAsRoot();
    LoadBlockChildren(ar, body);

    LoadAuxBodyOrder(ar, auxCount);
    for (int i = 0; i < auxCount; ++i)
        LoadBlockChildren(ar, CBlock::FromInterface(m_auxBodies.GetAt(i)));
    // A body anchored in those trees but missing from the list would have no tree of its own.
    if (m_auxBodies.GetCount() != auxCount)
        ar.BadArchive();
    // Anchors hold no references: each must point into what this archive built.
    for (int i = 0; i < m_auxBodies.GetCount(); ++i)
    {
        auto* aux = dynamic_cast<CAuxBody*>(m_auxBodies.GetAt(i));
        if (!IsLoadedHere(aux->GetAnchorBlock(), this) || !IsLoadedHere(aux->GetAnchorRoot(), this))
            ar.BadArchive();
    }

    ar >> m_separateLastParagraph;
    CAttributedObject::Serialize(ar);
    AttachToDocument();
}

// The stored list replaces the order the anchors gave while the tree was read; it must name every
// body listed now, each once, and nothing but the engine's aux bodies.
void CTextDocument::LoadAuxBodyOrder(Korv::CArchive& ar, int announced)
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    const int count = ar.ReadCount(4);
    if (count != announced)
        ar.BadArchive();
    std::vector<Korv::CPtr<IAuxBody>> order;
    int known = 0;
    for (int i = 0; i < count; ++i)
    {
        Korv::CPtr<Korv::IObject> read = repeat.ReadObject(ar);
        auto* aux = dynamic_cast<CAuxBody*>(read.Get());
        if (!aux)
            ar.BadArchive();
        for (const Korv::CPtr<IAuxBody>& listed : order)
            if (listed.Get() == aux)
                ar.BadArchive();
        if (m_auxBodies.IndexOf(aux) >= 0)
            ++known;
        else if (aux->IsAttached() || aux->GetParent())
            ar.BadArchive();
        order.emplace_back(aux);
    }
    if (known != m_auxBodies.GetCount())
        ar.BadArchive();
    m_auxBodies.SetOrder(order);
}

// Everything the document holds goes: its attributes, the main body with its tree, the aux bodies
// that nothing holds any more, and the named objects with them.
void CTextDocument::ClearForLoading()
{
    RemoveAllAttributes();
    if (m_body)
    {
        Korv::CPtr<CBodyItem> old = std::move(m_body);
        old->DetachSubtree();
    }
    while (m_auxBodies.GetCount() > 0)
        m_auxBodies.Unlist(m_auxBodies.GetAt(m_auxBodies.GetCount() - 1));
    m_namedObjects.ForgetUnheld();
    m_separateLastParagraph = true;
}
} // namespace Text
