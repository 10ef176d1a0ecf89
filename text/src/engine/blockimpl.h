// The one implementation of IBlock behind every block kind.
//
// Ownership runs downward and sideways: a parent holds its first and last child, siblings hold
// each other; parent and document links hold nothing. A block becomes attached when it is linked
// under an attached parent (its whole subtree with it) and detached when it is removed. Every
// change records its undo event through the document and then notifies: the document's
// ITextNotification listeners first, then the parent's block listeners.
#pragma once

#include "engine/attributedobjectimpl.h"
#include "engine/objectcollection.h"
#include "engine/sharedformat.h"
#include "tools/notifyimpl.h"

#include <text/block.h>
#include <text/body.h>
#include <text/formats.h>
#include <text/style.h>

#include <korv/object.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace Text
{
class CParagraph;
class IStyleCollection;
class ISimplifyCallback;

inline constexpr const char16_t* blockClassName = u"ZVK.Text.Block";

class CBlock;

// A sibling link that holds no reference, with a flag of the block in the pointer's low bit (block
// addresses are even), so that the flag costs no word of its own.
class CSiblingLink
{
public:
    CBlock* Get() const { return reinterpret_cast<CBlock*>(m_bits & ~std::uintptr_t(1)); }
    void Set(CBlock* block) { m_bits = reinterpret_cast<std::uintptr_t>(block) | (m_bits & 1); }
    bool Flag() const { return (m_bits & 1) != 0; }
    void SetFlag(bool on) { m_bits = (m_bits & ~std::uintptr_t(1)) | std::uintptr_t(on); }

private:
    std::uintptr_t m_bits = 0;
};

// A block's aux bodies and the listener arrays of its sources. Few blocks have any of them (the
// thousands of cells of a workbook have none), so they share one record, made with the first and
// kept with the attribute bag until the block goes.
struct CBlockRareRecord final : CAttributeBagExtension
{
    // The listener arrays: the block's own source, the generic source, and the source of the
    // block's kind (a paragraph's, a cell's).
    enum TSource
    {
        blockSource,
        genericSource,
        kindSource,
        sourceCount
    };

    std::vector<CCollectionRef<IAuxBody>> AuxBodies;
    CListenerArray<void> Listeners[sourceCount];
    // Set while the block is destroyed, once its generic listeners are told. A block without the
    // record has no listener whose call could add one meanwhile, so it needs no mark.
    bool Released = false;
};

// A view of a block's record: its aux bodies as a vector, made when the first is added, and its
// listener arrays. Iterators are pointers into the elements; any insertion or erasure
// invalidates them.
class CBlockRareParts
{
public:
    using value_type = CCollectionRef<IAuxBody>;
    using iterator = value_type*;
    using const_iterator = const value_type*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using TSource = CBlockRareRecord::TSource;
    static constexpr TSource blockSource = CBlockRareRecord::blockSource;
    static constexpr TSource genericSource = CBlockRareRecord::genericSource;
    static constexpr TSource kindSource = CBlockRareRecord::kindSource;

    explicit CBlockRareParts(CBlock& block);

    std::size_t size() const { return m_record ? m_record->AuxBodies.size() : 0; }
    bool empty() const { return size() == 0; }
    value_type& operator[](std::size_t i) const { return m_record->AuxBodies[i]; }
    iterator begin() const { return m_record ? m_record->AuxBodies.data() : nullptr; }
    iterator end() const { return begin() + size(); }
    reverse_iterator rbegin() const { return reverse_iterator(end()); }
    reverse_iterator rend() const { return reverse_iterator(begin()); }
    // The aux bodies as a vector, for readers that take one.
    const std::vector<value_type>& Items() const { return m_record ? m_record->AuxBodies : Empty(); }
    template <class... A> value_type& emplace_back(A&&... args)
    {
        return Record().AuxBodies.emplace_back(std::forward<A>(args)...);
    }
    iterator insert(const_iterator at, value_type value)
    {
        const std::ptrdiff_t index = at - begin();
        std::vector<value_type>& items = Record().AuxBodies;
        return &*items.insert(items.begin() + index, std::move(value));
    }
    void erase(const_iterator at) const { m_record->AuxBodies.erase(m_record->AuxBodies.begin() + (at - begin())); }
    void clear() const
    {
        if (m_record)
            std::vector<value_type>().swap(m_record->AuxBodies);
    }

    void MarkReleased() const
    {
        if (m_record)
            m_record->Released = true;
    }
    bool IsReleased() const { return m_record && m_record->Released; }
    // Null while the source has no array and make is false.
    CListenerArray<void>* Listeners(TSource source, bool make)
    {
        if (!m_record && !make)
            return nullptr;
        return &Record().Listeners[source];
    }
    bool HasRecord() const { return m_record != nullptr; }
    bool HasListeners(TSource source) const { return m_record && m_record->Listeners[source].Count() > 0; }

private:
    CBlockRareRecord& Record();
    static const std::vector<value_type>& Empty()
    {
        static const std::vector<value_type> empty;
        return empty;
    }

    CBlock& m_block;
    CBlockRareRecord* m_record;
};

class TEXT_API CBlock : public virtual IBlock,
                        public CAttributedObject,
                        public CHeldNotifySourceImpl<IBlockNotification>,
                        public IGenericNotifySource
{
public:
    CBlock() = default;
    ~CBlock() override;

    // Blocks come from slabs of blocks of one size each (blockimpl.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // Both listener sources, side by side.
    using CHeldNotifySourceImpl<IBlockNotification>::AddListener;
    using CHeldNotifySourceImpl<IBlockNotification>::RemoveListener;
    // IGenericNotifySource: refused (internal error) once the block is being destroyed.
    void AddListener(Korv::IObject* listener) override;
    void RemoveListener(Korv::IObject* listener) override;

    // IBlock
    CBlock* GetParent() const override { return m_parent; }
    // The first child's link points at the last child.
    CBlock* GetPrevious() const override
    {
        return m_parent && m_parent->m_firstChild.Get() != this ? m_previous.Get() : nullptr;
    }
    CBlock* GetNext() const override { return m_next.Get(); }
    void InsertBefore(IBlock* block) override;
    void InsertAfter(IBlock* block) override;
    CBlock* GetFirstChild() const override { return m_firstChild.Get(); }
    CBlock* GetLastChild() const override { return m_firstChild ? m_firstChild->m_previous.Get() : nullptr; }
    void PrependChild(IBlock* block) override;
    void AppendChild(IBlock* block) override;
    Korv::CPtr<IBlock> RemoveChild(IBlock* child) override;
    void RemoveAllChildren() override;
    // Kept in the attribute bag, whose document is the block's own.
    ITextDocument* GetDocument() const override { return GetAttributeDocument(); }
    IBlock* GetRoot() const override;
    IAuxBody* CreateAuxBody() override;
    void DeleteAuxBody(IAuxBody* aux) override;
    int GetAuxBodyCount() const override;
    IAuxBody* GetAuxBody(int index) const override;
    IStyle* GetStyle() const override { return m_style.Get(); }
    void SetStyle(IStyle* style) override;
    CCharFormat GetCharFormat(bool effective) const override;
    void SetCharFormat(const CCharFormat& format) override;
    CBlockFormat GetBlockFormat(bool effective) const override;
    void SetBlockFormat(const CBlockFormat& format) override;
    Korv::CPtr<IAttributePattern> CreateAttributePattern() override;
    Korv::CPtr<ITextRange> GetRange() override;
    // The block record: style, own formats, aux bodies and attribute bag; the tree shape is
    // written by the owner of the archive (blockarchive.h).
    void Serialize(Korv::CArchive& ar) override;

    // The contract between CBlock and the block classes.
    virtual void AssertValid() const;
    virtual void OnLinked();
    virtual void OnUnlinked();
    virtual bool IsBody() const { return false; }
    virtual bool IsAux() const { return false; }
    virtual bool IsFrame() const { return false; }
    virtual bool IsTable() const { return false; }
    virtual bool IsTableCell() const { return false; }
    virtual bool IsList() const { return false; }
    virtual bool IsListItem() const { return false; }
    virtual bool IsParagraph() const { return false; }
    virtual CParagraph* AsParagraph() { return nullptr; }
    // None of the kinds above: a grouping block.
    bool IsPlainBlock() const
    {
        return !IsBody() && !IsAux() && !IsFrame() && !IsTable() && !IsTableCell() && !IsList() && !IsListItem() &&
               !IsParagraph();
    }
    virtual bool CanMergeWith(IBlock* other) const;
    virtual bool CanAcceptBlock(IBlock* child) const;
    virtual bool CanRemoveEmptyChild(IBlock* child) const;
    virtual bool CanContainChild(IBlock* child) const;
    virtual bool IsOnlyChildChain() const;
    virtual void Simplify(ISimplifyCallback* callback, int flags);
    virtual void Normalize();
    // The style collection of the nearest enclosing frame or body, which answers with its own
    // (null when it has none); aux bodies without one ask their anchor. No reference is added.
    // (Named apart from IFrame::GetStyleCollection, which is the frame's own in every case.)
    virtual IStyleCollection* GetEnclosingStyleCollection() const;
    virtual bool IsStyleDefined(IStyle* style) const;
    virtual IStyle* ImportStyle(IStyle* style);
    virtual bool CopyFrom(CBlock* source, bool withContent, bool share);
    virtual void OnAttach();
    virtual void OnDetach();
    virtual Korv::CPtr<CBlock> CreateEmpty(int flags) const;
    virtual void CopyContentTo(CBlock* target, int flags) const;

    // The copy of this block in the current repeat-object operation, made once and linked after
    // previousCopy, or first under parentCopy; its content is copied after it is linked.
    Korv::CPtr<CBlock> CopyOnceInto(CBlock* parentCopy, CBlock* previousCopy, int flags);
    // The target takes this block's style and own formats through its setters.
    void CopyFormatsTo(CBlock* target) const;
    // With withAuxBodies the target also lists this block's aux bodies, re-anchored at it; the
    // attribute values are shared into the target's bag in any case.
    void MoveAuxBodiesTo(CBlock* target, bool withAuxBodies) const;
    // The leaf reached through first (last) children, when it is a paragraph.
    CParagraph* GetFirstParagraph();
    CParagraph* GetLastParagraph();

    // The engine's block behind an interface pointer; null or another implementation is an
    // internal error.
    static CBlock* FromInterface(IBlock* block);
    static const CBlock* FromInterface(const IBlock* block);

    bool IsAttached() const { return m_previous.Flag(); }
    bool HasOwnCharFormat() const { return bool(m_charFormat); }
    bool HasOwnBlockFormat() const { return bool(m_blockFormat); }
    // The block goes back to having no own format of the kind (what undo restores when it had
    // none); recorded and notified like a setter when the format read changes.
    void RemoveOwnCharFormat();
    void RemoveOwnBlockFormat();
    // The first (last) paragraph of the tree rooted here in reading order, or null; a leaf that
    // is no paragraph (an empty container) is passed over.
    CParagraph* FindParagraph(bool last);
    void RequireDocumentForChange() const;
    // Links an aux body into the block's list at the index (at most the count); it is counted in
    // the document's aux-body collection while the block is attached.
    void InsertAuxBody(IAuxBody* aux, int index);
    // Tells the document that this block's list of aux bodies changed.
    void NoteAuxBodiesChanged() const;
    // Bodies get their document directly, not from a parent.
    void SetDocument(ITextDocument* document);
    // Attaches the tree rooted here (a root: bodies). A failure leaves it detached.
    void AttachAsRoot();
    // Detaches the tree rooted here, deepest blocks first.
    void DetachSubtree();
    // RemoveAllChildren for a tree that goes away: the same undo events and notifications, but a
    // child that nothing else holds is let go without the walk that clears in its subtree what
    // being unlinked clears, since no one sees it again. A child whose detaching no one can see
    // either (see IsReleasableUnobserved), under a parent and in a document that nobody listens
    // to, dies attached, without the detach walk.
    void ReleaseAllChildren();
    // Nothing of the tree rooted here is held from outside it, listened to, or registered with
    // its document beyond what dies with it: block kinds whose attaching only registers aux
    // bodies, attributes, object values and anchors, and none of these.
    bool IsReleasableUnobserved();

protected:
    CListenerArray<void>* HeldListeners(IBlockNotification*, bool make) override
    {
        return AuxBodies().Listeners(CBlockRareParts::blockSource, make);
    }
    // The array of the block kind's own source, kept with the block's.
    CListenerArray<void>* KindListeners(bool make) { return AuxBodies().Listeners(CBlockRareParts::kindSource, make); }
    bool HasGenericListeners() const { return AuxBodies().HasListeners(CBlockRareParts::genericSource); }

private:
    friend class CBlockRareParts;
    // The aux bodies and listener arrays, kept in the attribute bag's record.
    CBlockRareParts AuxBodies() const { return CBlockRareParts(const_cast<CBlock&>(*this)); }
    void LoadRecord(Korv::CArchive& ar);
    void LinkSibling(CBlock* inserted, bool after);
    void LinkChild(CBlock* inserted, bool last);
    void CompleteInsertion(CBlock* block);
    void AttachWalk(std::vector<CBlock*>& attached);
    void DetachOne();
    void Unlink(CBlock* child);
    void SilentlyUnlinkChildren();
    void UnlinkFirstChild();
    template <class F> void RemoveOwnFormat(CSharedFormat<F>& own, void (*record)(ITextDocument*, IBlock*));

    // Ownership runs from the parent to its first child and along the next links. The previous
    // link of the first child points at the last one, so the parent keeps no pointer to it; the
    // link's flag is the block's attached state.
    CBlock* m_parent = nullptr;
    CSiblingLink m_previous;
    Korv::CPtr<CBlock> m_next;
    Korv::CPtr<CBlock> m_firstChild;
    Korv::CPtr<IStyle> m_style;
    CSharedFormat<CCharFormat> m_charFormat;
    CSharedFormat<CBlockFormat> m_blockFormat;
};
inline CBlockRareParts::CBlockRareParts(CBlock& block)
    : m_block(block), m_record(static_cast<CBlockRareRecord*>(block.GetBagExtension()))
{
}

inline CBlockRareRecord& CBlockRareParts::Record()
{
    // Only the block sets its bag's extension, always to its record.
    if (!m_record)
        m_record = &static_cast<CBlockRareRecord&>(m_block.SetBagExtension(std::make_unique<CBlockRareRecord>()));
    return *m_record;
}
} // namespace Text
