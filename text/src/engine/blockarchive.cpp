// The records of the block classes and the block tree in an archive.
#include "engine/blockarchive.h"

#include "engine/attributenametable.h"
#include "engine/auxbody.h"
#include "engine/bodyimpl.h"
#include "engine/frameimpl.h"
#include "engine/repeatobjectcollection.h"
#include "engine/tableimpl.h"

#include <text/style.h>

#include <korv/exception.h>

#include <cstdint>
#include <memory>

namespace Text
{
namespace
{
// Data cut short is a damaged archive like any other.
template <class F> void Guarded(Korv::CArchive& ar, F&& transfer)
{
    if (ar.IsLoading())
        Korv::LoadOrBadArchive(ar, transfer);
    else
        transfer();
}

void SerializeMeasure(Korv::CArchive& ar, measure& m)
{
    if (ar.IsStoring())
    {
        ar.WriteSmallValue(m.Unit);
        ar << static_cast<std::int32_t>(m.Value);
        return;
    }
    m.Unit = ar.ReadSmallValue();
    std::int32_t value;
    ar >> value;
    m.Value = value;
}

template <size_t N> void SerializeMeasures(Korv::CArchive& ar, std::array<measure, N>& measures)
{
    for (measure& m : measures)
        SerializeMeasure(ar, m);
}

void SerializeInt(Korv::CArchive& ar, int& v)
{
    std::int32_t raw = v;
    ar.Transfer(raw);
    v = raw;
}

// A shared object that is a T, or null: objects of another kind are dropped.
template <class T> Korv::CPtr<T> ReadObjectOrNull(Korv::CArchive& ar)
{
    Korv::CPtr<Korv::IObject> read = CRepeatObjectCollection::Current().ReadObject(ar);
    return Korv::CPtr<T>(dynamic_cast<T*>(read.Get()));
}

// A flag, then the record when the flag is set; a set flag replaces the own record on loading.
template <class F> void SerializeOwnFormat(Korv::CArchive& ar, CSharedFormat<F>& own)
{
    bool has = bool(own);
    ar.Transfer(has);
    if (!has)
        return;
    if (ar.IsStoring())
    {
        ar << *own;
        return;
    }
    F loaded;
    ar >> loaded;
    own.Set(loaded);
}

// None, or a block attached to the document being loaded.
bool IsInTree(const CBlock* block)
{
    return !block || block->IsAttached();
}

void LoadChildren(Korv::CArchive& ar, CBlock* parent, int depth)
{
    // A child takes at least its key and its own child count.
    int count = 0;
    Korv::LoadOrBadArchive(ar, [&] { count = ar.ReadCount(8); });
    if (count > 0 && (depth >= maxBlockTreeDepth || parent->IsParagraph()))
        ar.BadArchive();
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    for (int i = 0; i < count; ++i)
    {
        Korv::CPtr<Korv::IObject> read = repeat.ReadObject(ar);
        auto* block = dynamic_cast<IBlock*>(read.Get());
        CBlock* child = block ? dynamic_cast<CBlock*>(block) : nullptr;
        // A key met before stands for a block that is already in a tree (or is its root).
        if (!child || child->IsBody() || child->GetParent() || child->GetFirstChild() ||
            child == parent->GetRoot())
            ar.BadArchive();
        parent->AppendChild(child);
        // Anchors hold no references: one at a block outside the loaded tree would dangle.
        for (int k = 0; k < child->GetAuxBodyCount(); ++k)
            if (auto* aux = dynamic_cast<CAuxBody*>(child->GetAuxBody(k)))
                if (!IsInTree(aux->GetAnchorBlock()) || !IsInTree(aux->GetAnchorRoot()))
                    ar.BadArchive();
        LoadChildren(ar, child, depth + 1);
    }
}
} // namespace

void CBlock::Serialize(Korv::CArchive& ar)
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    if (ar.IsStoring())
    {
        repeat.WriteObject(ar, m_style.Get());
        SerializeOwnFormat(ar, m_charFormat);
        SerializeOwnFormat(ar, m_blockFormat);
        ar.WriteCount(GetAuxBodyCount());
        for (const CCollectionRef<IAuxBody>& aux : AuxBodies())
            repeat.WriteObject(ar, aux.Get());
        CAttributedObject::Serialize(ar);
        return;
    }
    // Objects read inside the record (an aux body anchored here) resolve to this block.
    repeat.SetObjectBeingRead(static_cast<IBlock*>(this));
    Korv::LoadOrBadArchive(ar, [&] { LoadRecord(ar); });
}

void CBlock::LoadRecord(Korv::CArchive& ar)
{
    m_style = ReadObjectOrNull<IStyle>(ar);
    SerializeOwnFormat(ar, m_charFormat);
    SerializeOwnFormat(ar, m_blockFormat);
    AuxBodies().clear();
    int count = ar.ReadCount(4);
    for (int i = 0; i < count; ++i)
    {
        // The list holds aux bodies only: an entry of another kind, or none, is left out.
        Korv::CPtr<IAuxBody> aux = ReadObjectOrNull<IAuxBody>(ar);
        if (aux && aux.Get() != dynamic_cast<IAuxBody*>(this))
            AuxBodies().emplace_back(aux.Get(), nullptr);
    }
    NoteAuxBodiesChanged();
    CAttributedObject::Serialize(ar);
}

void CFrame::SerializeFrameRecord(Korv::CArchive& ar)
{
    Guarded(ar,
            [&]
            {
                bool hasStyles = m_styles != nullptr;
                ar.Transfer(hasStyles);
                if (hasStyles)
                {
                    if (ar.IsLoading())
                        CreateStyleCollection();
                    m_styles->Serialize(ar);
                }
                SerializeMeasures(ar, m_position);
                SerializeMeasures(ar, m_size);
                SerializeMeasures(ar, m_margins);
            });
}

void CFrame::Serialize(Korv::CArchive& ar)
{
    SerializeFrameRecord(ar);
    CBlock::Serialize(ar);
}

void CBodyItem::Serialize(Korv::CArchive& ar)
{
    // A copy through serialization outside any operation belongs to no document yet.
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    if (ar.IsLoading() && (repeat.HasTargetDocument() || !repeat.IsThroughSerialization()))
        SetDocument(repeat.GetTargetDocument());
    CFrame::Serialize(ar);
}

void CAuxBody::Serialize(Korv::CArchive& ar)
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    if (ar.IsStoring())
    {
        // A copy through serialization stands outside the tree: anchors would pull the whole
        // tree into the copy and point nowhere once it is read back.
        const bool anchored = !repeat.IsThroughSerialization();
        repeat.WriteObject(ar, anchored ? static_cast<IBlock*>(m_anchorBlock) : nullptr);
        repeat.WriteObject(ar, anchored ? static_cast<IBlock*>(m_anchorRoot) : nullptr);
    }
    else
    {
        repeat.SetObjectBeingRead(static_cast<IAuxBody*>(this));
        m_collectionIndex = repeat.IndexOfKeyBeingRead();
        // The anchors hold no references; what they point to is held by the tree being read.
        Korv::LoadOrBadArchive(ar,
                               [&]
                               {
                                   m_anchorBlock = dynamic_cast<CBlock*>(ReadObjectOrNull<IBlock>(ar).Get());
                                   m_anchorRoot = dynamic_cast<CBlock*>(ReadObjectOrNull<IBlock>(ar).Get());
                               });
    }
    CBodyItem::Serialize(ar);
}

void CTable::Serialize(Korv::CArchive& ar)
{
    int cx = m_size.cx, cy = m_size.cy;
    Guarded(ar,
            [&]
            {
                SerializeInt(ar, cx);
                SerializeInt(ar, cy);
            });
    m_size = {cx, cy};
    CBlock::Serialize(ar);
}

void CTableCell::Serialize(Korv::CArchive& ar)
{
    int x = m_position.x, y = m_position.y, cx = m_span.cx, cy = m_span.cy;
    measure width = m_width;
    Guarded(ar,
            [&]
            {
                SerializeInt(ar, x);
                SerializeInt(ar, y);
                SerializeInt(ar, cx);
                SerializeInt(ar, cy);
                SerializeMeasure(ar, width);
            });
    m_position = {x, y};
    m_span = {cx, cy};
    m_width = width;
    CBlock::Serialize(ar);
}

void StoreBlockChildren(Korv::CArchive& ar, const CBlock* block)
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    int count = 0;
    for (const CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        ++count;
    ar.WriteCount(count);
    for (const CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        repeat.WriteObject(ar, static_cast<const IBlock*>(child));
        StoreBlockChildren(ar, child);
    }
}

void LoadBlockChildren(Korv::CArchive& ar, CBlock* parent)
{
    LoadChildren(ar, parent, 0);
}

Korv::CUnicodeString ReadInternedAttributeName(Korv::CArchive& ar)
{
    return CAttributeNameTable::Intern(CRepeatObjectCollection::Current().ReadName(ar));
}
} // namespace Text
