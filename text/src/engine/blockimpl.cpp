#include "engine/blockimpl.h"
#include <text/cachedcast.h>

#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/textposition.h"
#include "engine/undoevents.h"
#include "format/effectiveformats.h"

#include <text/paragraph.h>

#include <mutex>
#include <new>

namespace Text
{
namespace
{
// A document's blocks come by the thousand in a few sizes and mostly go together. Slabs of one
// size each, taken from the heap whole, save the heap's word and rounding of every block, and
// make freeing a block a push onto its slab's list; a slab whose blocks are all gone goes back to
// the heap, unless it is the only one of its size with room. Under the address sanitizer every
// block comes from the heap on its own, so that it watches each.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooledBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool pooledBlocks = false;
#else
constexpr bool pooledBlocks = true;
#endif
#else
constexpr bool pooledBlocks = true;
#endif

// Small enough that an aligned slab comes from the heap, not a mapping of its own.
constexpr std::size_t slabBytes = 32 * 1024;
constexpr std::size_t blockGrain = 8;
constexpr std::size_t largestPooledBlock = 512;

struct CBlockSlab
{
    // Among the slabs of its size that have room.
    CBlockSlab* Previous;
    CBlockSlab* Next;
    bool Listed;
    // The places given back, linked through their first word.
    void* Free;
    // Never handed out yet: from Unused to End.
    char* Unused;
    char* End;
    std::size_t Used;
    std::size_t Size;
};

struct CBlockPool
{
    std::mutex Lock;
    CBlockSlab* WithRoom[largestPooledBlock / blockGrain + 1] = {};
};
// Constant-initialised, and with nothing to do on exit: blocks may go after it would have.
CBlockPool blockPool;

std::size_t PooledSize(std::size_t size)
{
    return (size + blockGrain - 1) / blockGrain * blockGrain;
}

CBlockSlab* SlabOf(void* block)
{
    return reinterpret_cast<CBlockSlab*>(reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(slabBytes - 1));
}

void ListSlab(CBlockSlab*& first, CBlockSlab* slab)
{
    slab->Previous = nullptr;
    slab->Next = first;
    if (first)
        first->Previous = slab;
    first = slab;
    slab->Listed = true;
}

void UnlistSlab(CBlockSlab*& first, CBlockSlab* slab)
{
    (slab->Previous ? slab->Previous->Next : first) = slab->Next;
    if (slab->Next)
        slab->Next->Previous = slab->Previous;
    slab->Previous = slab->Next = nullptr;
    slab->Listed = false;
}

bool IsFull(const CBlockSlab* slab)
{
    return !slab->Free && static_cast<std::size_t>(slab->End - slab->Unused) < slab->Size;
}
// Block-format flag 0x10, defined and set.
bool HasFlag10(const CBlockFormat& format)
{
    return (format.Mask & 0x10) && (format.Flags & 0x10);
}
} // namespace

bool ISimplifyCallback::IsReserved(const Korv::CUnicodeString&)
{
    return false;
}

CBlock::~CBlock()
{
    // Only a detached tree dies: its children are unlinked without undo events or notifications,
    // which would hand out a block that is going away.
    SilentlyUnlinkChildren();
    AuxBodies().MarkReleased();
    ReleaseGenericListeners(AuxBodies().Listeners(CBlockRareParts::genericSource, false), this);
    AuxBodies().clear();
}

void CBlock::AddListener(Korv::IObject* listener)
{
    const bool released = AuxBodies().IsReleased();
    AddGenericListener(*AuxBodies().Listeners(CBlockRareParts::genericSource, true), released, listener);
}

void CBlock::RemoveListener(Korv::IObject* listener)
{
    if (CListenerArray<void>* listeners = AuxBodies().Listeners(CBlockRareParts::genericSource, false))
        listeners->Remove(listener);
}

void* CBlock::operator new(std::size_t size)
{
    const std::size_t pooled = PooledSize(size);
    if (!pooledBlocks || pooled > largestPooledBlock)
        return ::operator new(size);
    std::lock_guard<std::mutex> lock(blockPool.Lock);
    CBlockSlab*& first = blockPool.WithRoom[pooled / blockGrain];
    if (!first)
    {
        void* memory = ::operator new(slabBytes, std::align_val_t(slabBytes));
        auto* slab = ::new (memory) CBlockSlab{};
        slab->Unused = static_cast<char*>(memory) + PooledSize(sizeof(CBlockSlab));
        slab->End = static_cast<char*>(memory) + slabBytes;
        slab->Size = pooled;
        ListSlab(first, slab);
    }
    CBlockSlab* slab = first;
    void* block;
    if (slab->Free)
    {
        block = slab->Free;
        slab->Free = *static_cast<void**>(block);
    }
    else
    {
        block = slab->Unused;
        slab->Unused += slab->Size;
    }
    ++slab->Used;
    if (IsFull(slab))
        UnlistSlab(first, slab);
    return block;
}

void CBlock::operator delete(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (!pooledBlocks || PooledSize(size) > largestPooledBlock)
    {
        // Unsized: the sized form is not declared where a compiler leaves sized deallocation off.
        ::operator delete(block);
        return;
    }
    std::lock_guard<std::mutex> lock(blockPool.Lock);
    CBlockSlab* slab = SlabOf(block);
    CBlockSlab*& first = blockPool.WithRoom[slab->Size / blockGrain];
    *static_cast<void**>(block) = slab->Free;
    slab->Free = block;
    --slab->Used;
    if (!slab->Listed)
        ListSlab(first, slab);
    if (slab->Used == 0 && (slab->Previous || slab->Next))
    {
        UnlistSlab(first, slab);
        slab->~CBlockSlab();
        ::operator delete(static_cast<void*>(slab), std::align_val_t(slabBytes));
    }
}

// The property setters ask the block's document for its undo receiver, so a change needs one.
void CBlock::RequireDocumentForChange() const
{
    KORV_ASSERT(GetAttributeDocument());
}

CBlock* CBlock::FromInterface(IBlock* block)
{
    auto* engine = CachedCast<CBlock>(block);
    KORV_ASSERT(engine);
    return engine;
}

const CBlock* CBlock::FromInterface(const IBlock* block)
{
    auto* engine = CachedCast<const CBlock>(block);
    KORV_ASSERT(engine);
    return engine;
}

void CBlock::SilentlyUnlinkChildren()
{
    while (m_firstChild)
        UnlinkFirstChild();
}

void CBlock::UnlinkFirstChild()
{
    Korv::CPtr<CBlock> child = m_firstChild;
    Unlink(child.Get());
    // A child that nothing else holds dies with this reference, and its own destructor unlinks its
    // children in turn: what being unlinked clears in its subtree is seen by no one, unless a
    // listener is told of its going. A tree released whole thus visits each block once instead of
    // once for each of its ancestors.
    if (child->RefCount() > 1 || child->HasGenericListeners())
        child->OnUnlinked();
}

void CBlock::InsertBefore(IBlock* block)
{
    LinkSibling(FromInterface(block), false);
}

void CBlock::InsertAfter(IBlock* block)
{
    LinkSibling(FromInterface(block), true);
}

void CBlock::PrependChild(IBlock* block)
{
    LinkChild(FromInterface(block), false);
}

void CBlock::AppendChild(IBlock* block)
{
    LinkChild(FromInterface(block), true);
}

// Links a parentless block beside this one: after it, or before it.
void CBlock::LinkSibling(CBlock* inserted, bool after)
{
    // A root may not go into its own tree.
    KORV_ASSERT(m_parent && !inserted->m_parent && inserted != GetRoot());
    Korv::CPtr<CBlock> keep(inserted);
    CBlock* parent = m_parent;
    CBlock* first = parent->m_firstChild.Get();
    inserted->m_parent = parent;
    if (after)
    {
        inserted->m_previous.Set(this);
        inserted->m_next = m_next;
        // Before it, or, when it is the new last child, the first child points at it.
        (m_next ? m_next.Get() : first)->m_previous.Set(inserted);
        m_next = inserted;
    }
    else
    {
        // Taken over: the previous sibling, or the last child when this one was the first.
        inserted->m_previous.Set(m_previous.Get());
        inserted->m_next = this;
        if (first == this)
            parent->m_firstChild = inserted;
        else
            m_previous.Get()->m_next = inserted;
        m_previous.Set(inserted);
    }
    parent->CompleteInsertion(inserted);
}

// Makes a parentless block the last or the first child: beside the child at that end, if any.
void CBlock::LinkChild(CBlock* inserted, bool last)
{
    KORV_ASSERT(IsAttached() && !inserted->m_parent && inserted != GetRoot());
    if (CBlock* end = last ? GetLastChild() : m_firstChild.Get())
    {
        if (last)
            end->InsertAfter(inserted);
        else
            end->InsertBefore(inserted);
        return;
    }
    Korv::CPtr<CBlock> keep(inserted);
    m_firstChild = inserted;
    // The only child is its own last.
    inserted->m_previous.Set(inserted);
    inserted->m_parent = this;
    CompleteInsertion(inserted);
}

// The block is linked under this block: it takes the document, is attached with its subtree
// when this block is attached, and the attach is recorded. A refused link or attach (a hook's
// exception, such as a document full of paragraphs) is rolled back: what was attached is
// detached again and the block unlinked, so the tree is as it was.
void CBlock::CompleteInsertion(CBlock* block)
{
    std::vector<CBlock*> attached;
    try
    {
        block->OnLinked();
        if (IsAttached())
            block->AttachWalk(attached);
    }
    catch (...)
    {
        for (auto it = attached.rbegin(); it != attached.rend(); ++it)
            (*it)->DetachOne();
        Korv::CPtr<CBlock> keep(block);
        Unlink(block);
        block->OnUnlinked();
        throw;
    }
    if (IsAttached())
        RecordBlockAttachUndo(GetAttributeDocument(), block);
}

void CBlock::AttachWalk(std::vector<CBlock*>& attached)
{
    if (!IsAttached())
    {
        m_previous.SetFlag(true);
        try
        {
            OnAttach();
        }
        catch (...)
        {
            m_previous.SetFlag(false);
            throw;
        }
        attached.push_back(this);
        CTextDocument& document = CTextDocument::FromInterface(GetAttributeDocument());
        document.NotifyBlockAttached(m_parent, this);
        if (m_parent)
            m_parent->Notify(&IBlockNotification::OnChildAttached, static_cast<IBlock*>(m_parent),
                             static_cast<IBlock*>(this));
    }
    for (Korv::CPtr<CBlock> child = m_firstChild; child; child = child->m_next)
        child->AttachWalk(attached);
}

void CBlock::AttachAsRoot()
{
    KORV_ASSERT(!m_parent && GetAttributeDocument());
    std::vector<CBlock*> attached;
    try
    {
        AttachWalk(attached);
    }
    catch (...)
    {
        for (auto it = attached.rbegin(); it != attached.rend(); ++it)
            (*it)->DetachOne();
        throw;
    }
}

void CBlock::DetachOne()
{
    OnDetach();
    m_previous.SetFlag(false);
    CTextDocument::FromInterface(GetAttributeDocument()).NotifyBlockDetached(m_parent, this);
    if (m_parent)
        m_parent->Notify(&IBlockNotification::OnChildDetached, static_cast<IBlock*>(m_parent),
                         static_cast<IBlock*>(this));
}

void CBlock::DetachSubtree()
{
    for (Korv::CPtr<CBlock> child = m_firstChild; child; child = child->m_next)
        child->DetachSubtree();
    if (IsAttached())
        DetachOne();
}

Korv::CPtr<IBlock> CBlock::RemoveChild(IBlock* child)
{
    CBlock* removed = FromInterface(child);
    KORV_ASSERT(removed->m_parent == this);
    Korv::CPtr<IBlock> result(removed);
    if (IsAttached())
    {
        RecordBlockDetachUndo(GetAttributeDocument(), removed);
        removed->DetachSubtree();
    }
    Unlink(removed);
    removed->OnUnlinked();
    return result;
}

void CBlock::RemoveAllChildren()
{
    while (m_firstChild)
        RemoveChild(m_firstChild.Get());
}

void CBlock::ReleaseAllChildren()
{
    const bool unobserved = IsAttached() && !AuxBodies().HasListeners(CBlockRareParts::blockSource) &&
                            !CTextDocument::FromInterface(GetAttributeDocument()).HasTextListeners();
    while (m_firstChild)
    {
        if (IsAttached())
        {
            RecordBlockDetachUndo(GetAttributeDocument(), m_firstChild.Get());
            if (!unobserved || !m_firstChild->IsReleasableUnobserved())
                m_firstChild->DetachSubtree();
        }
        UnlinkFirstChild();
    }
}

bool CBlock::IsReleasableUnobserved()
{
    if (RefCount() != 1 || AuxBodies().HasRecord() || GetAttributeCount() > 0)
        return false;
    if (const CParagraph* paragraph = AsParagraph())
    {
        const CParagraphContent& content = paragraph->GetContent();
        if (content.Objects.GetNameCount() > 0 || content.Anchors.GetStripCount() > 0)
            return false;
    }
    else if (!IsTable() && !IsTableCell() && !IsPlainBlock())
        return false;
    for (CBlock* child = m_firstChild.Get(); child; child = child->m_next.Get())
        if (!child->IsReleasableUnobserved())
            return false;
    return true;
}

void CBlock::Unlink(CBlock* child)
{
    Korv::CPtr<CBlock> keep(child);
    CBlock* first = m_firstChild.Get();
    CBlock* next = child->m_next.Get();
    CBlock* previous = child->m_previous.Get(); // the last child, when child is the first
    if (child == first)
    {
        if (next)
            next->m_previous.Set(previous);
        m_firstChild = child->m_next;
    }
    else
    {
        (next ? next : first)->m_previous.Set(previous);
        previous->m_next = child->m_next;
    }
    child->m_parent = nullptr;
    child->m_previous.Set(nullptr);
    child->m_next = nullptr;
}

IBlock* CBlock::GetRoot() const
{
    const CBlock* block = this;
    while (block->m_parent)
        block = block->m_parent;
    return const_cast<CBlock*>(block);
}

void CBlock::SetDocument(ITextDocument* document)
{
    SetAttributeDocument(document);
}

void CBlock::OnLinked()
{
    // A root (an aux body listed by its document) keeps the document it was given.
    if (m_parent)
        SetDocument(m_parent->GetAttributeDocument());
    for (Korv::CPtr<CBlock> child = m_firstChild; child; child = child->m_next)
        child->OnLinked();
}

void CBlock::OnUnlinked()
{
    for (Korv::CPtr<CBlock> child = m_firstChild; child; child = child->m_next)
        child->OnUnlinked();
}

void CBlock::OnAttach()
{
    CObjectCollection<IAuxBody>* auxBodies =
        GetAttributeDocument() ? &CTextDocument::FromInterface(GetAttributeDocument()).GetAuxBodies() : nullptr;
    try
    {
        for (CCollectionRef<IAuxBody>& aux : AuxBodies())
            aux.SetCollection(auxBodies);
    }
    catch (...)
    {
        // The aux bodies registered before the refused one leave again.
        for (CCollectionRef<IAuxBody>& aux : AuxBodies())
            aux.SetCollection(nullptr);
        throw;
    }
    AttachToDocument();
    NoteAuxBodiesChanged();
}

void CBlock::OnDetach()
{
    for (CCollectionRef<IAuxBody>& aux : AuxBodies())
        aux.SetCollection(nullptr);
    DetachFromDocument();
}

void CBlock::InsertAuxBody(IAuxBody* aux, int index)
{
    KORV_ASSERT(aux && index >= 0 && index <= GetAuxBodyCount());
    CObjectCollection<IAuxBody>* auxBodies =
        IsAttached() ? &CTextDocument::FromInterface(GetAttributeDocument()).GetAuxBodies() : nullptr;
    AuxBodies().insert(AuxBodies().begin() + index, CCollectionRef<IAuxBody>(aux, auxBodies));
    NoteAuxBodiesChanged();
}

void CBlock::NoteAuxBodiesChanged() const
{
    if (GetAttributeDocument())
        CTextDocument::FromInterface(GetAttributeDocument()).NoteBlockAuxBodiesChanged();
}

void CBlock::AssertValid() const
{
    for (const CCollectionRef<IAuxBody>& aux : AuxBodies())
        KORV_ASSERT(CTextDocument::FromInterface(GetAttributeDocument()).GetAuxBodies().IndexOf(aux.Get()) >= 0);
    for (CBlock* child = m_firstChild.Get(); child; child = child->m_next.Get())
    {
        KORV_ASSERT(child->m_parent == this);
        child->AssertValid();
    }
}

bool CBlock::CanMergeWith(IBlock* other) const
{
    const CBlock* block = FromInterface(other);
    if (!block->IsList() && !block->IsListItem())
        return false;
    while (block && !block->IsList())
        block = block->m_parent;
    return block && block->m_parent == this;
}

bool CBlock::CanAcceptBlock(IBlock*) const
{
    return true;
}

bool CBlock::CanRemoveEmptyChild(IBlock* child) const
{
    const CBlock* emptied = FromInterface(child);
    KORV_ASSERT(m_parent);
    const CBlockFormat* own = emptied->m_blockFormat.get();
    bool keep = !emptied->m_firstChild && own && (own->Mask & 0x10) && !(own->Flags & 0x10) &&
                HasFlag10(m_parent->GetBlockFormat(true)) &&
                (!emptied->m_next || HasFlag10(emptied->m_next->GetBlockFormat(true))) &&
                (!emptied->GetPrevious() || HasFlag10(emptied->GetPrevious()->GetBlockFormat(true)));
    return !keep && m_parent->CanRemoveEmptyChild(child);
}

bool CBlock::CanContainChild(IBlock*) const
{
    return true;
}

bool CBlock::IsOnlyChildChain() const
{
    if (GetPrevious() || m_next || !m_parent)
        return false;
    return m_parent->IsOnlyChildChain();
}

void CBlock::Normalize()
{
    if (!m_firstChild)
    {
        Korv::CPtr<IParagraph> paragraph = Korv::CreateObject<IParagraph>(paragraphClassName);
        PrependChild(paragraph.Get());
        return;
    }
    for (Korv::CPtr<CBlock> child = m_firstChild; child; child = child->m_next)
        child->Normalize();
}

IStyleCollection* CBlock::GetEnclosingStyleCollection() const
{
    return m_parent ? m_parent->GetEnclosingStyleCollection() : nullptr;
}

Korv::CPtr<CBlock> CBlock::CreateEmpty(int) const
{
    return Korv::CPtr<CBlock>(new CBlock());
}

void CBlock::SetStyle(IStyle* style)
{
    if (style == m_style.Get())
        return;
    RequireDocumentForChange();
    RecordBlockSetStyleUndo(GetAttributeDocument(), this);
    m_style = style;
    Notify(&IBlockNotification::OnStyleChanged, static_cast<IBlock*>(this));
}

CCharFormat CBlock::GetCharFormat(bool effective) const
{
    CCharFormat format;
    if (effective)
        return GetInheritedCharFormat(format, this);
    return m_charFormat ? *m_charFormat : format;
}

void CBlock::SetCharFormat(const CCharFormat& format)
{
    if (m_charFormat && *m_charFormat == format)
        return;
    RequireDocumentForChange();
    RecordBlockSetCharFormatUndo(GetAttributeDocument(), this);
    m_charFormat.Set(format);
    Notify(&IBlockNotification::OnFormatChanged, static_cast<IBlock*>(this));
}

template <class F>
void CBlock::RemoveOwnFormat(CSharedFormat<F>& own, void (*record)(ITextDocument*, IBlock*))
{
    if (!own)
        return;
    RequireDocumentForChange();
    // An own copy of the empty format reads like none: its going changes no value.
    const bool changes = !(*own == F());
    if (changes)
        record(GetAttributeDocument(), this);
    own.reset();
    if (changes)
        Notify(&IBlockNotification::OnFormatChanged, static_cast<IBlock*>(this));
}

void CBlock::RemoveOwnCharFormat()
{
    RemoveOwnFormat(m_charFormat, &RecordBlockSetCharFormatUndo);
}

void CBlock::RemoveOwnBlockFormat()
{
    RemoveOwnFormat(m_blockFormat, &RecordBlockSetBlockFormatUndo);
}

CBlockFormat CBlock::GetBlockFormat(bool effective) const
{
    CBlockFormat format;
    if (effective)
        return GetInheritedBlockFormat(format, this);
    return m_blockFormat ? *m_blockFormat : format;
}

void CBlock::SetBlockFormat(const CBlockFormat& format)
{
    if (m_blockFormat && *m_blockFormat == format)
        return;
    RequireDocumentForChange();
    RecordBlockSetBlockFormatUndo(GetAttributeDocument(), this);
    m_blockFormat.Set(format);
    Notify(&IBlockNotification::OnFormatChanged, static_cast<IBlock*>(this));
}

int CBlock::GetAuxBodyCount() const
{
    return static_cast<int>(AuxBodies().size());
}

IAuxBody* CBlock::GetAuxBody(int index) const
{
    KORV_ASSERT(index >= 0 && index < GetAuxBodyCount());
    return AuxBodies()[static_cast<size_t>(index)].Get();
}

CParagraph* CBlock::FindParagraph(bool last)
{
    if (CParagraph* paragraph = AsParagraph())
        return paragraph;
    for (CBlock* child = last ? GetLastChild() : GetFirstChild(); child;
         child = last ? child->GetPrevious() : child->GetNext())
        if (CParagraph* found = child->FindParagraph(last))
            return found;
    return nullptr;
}

// From offset 0 of the first paragraph to the end of the last, the end moved to the start of the
// following paragraph when there is one.
Korv::CPtr<ITextRange> CBlock::GetRange()
{
    CParagraph* first = FindParagraph(false);
    if (!first)
        return nullptr;
    CParagraph* last = FindParagraph(true);
    // Each held at once, so that a failing allocation leaks none.
    const Korv::CPtr<ITextPosition> start(new CTextPosition(first, 0));
    const Korv::CPtr<ITextPosition> end(new CTextPosition(last, last->GetLength()));
    Korv::CPtr<CTextRange> range(new CTextRange(start.Get(), end.Get()));
    range->NormalizeEnd();
    return range;
}

} // namespace Text
