/*
 * Builds and tears down the document and answers what depends on its order of bodies: the main
 * body first, then the aux bodies as their collection lists them. The constructor makes the main
 * body, and CreateBody can later put a fresh one in its place. As blocks join or leave the tree
 * they report back here, which keeps listeners informed and the paragraph count in step with the
 * limit. Positions and ranges are handed out as new objects, while FromInterface leads from an
 * interface pointer back to the engine class.
 */
#include "engine/documentimpl.h"
#include <text/cachedcast.h>

#include "engine/blockimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/textposition.h"

#include <text/formats.h>

#include <atomic>
#include <cstddef>
#include <typeinfo>


namespace Text
{

CTextDocument::CTextDocument()
{
    // The document's own attributes belong to the document itself.
    SetAttributeDocument(this);
    // In a constructor this virtual call runs this class's own version. From here on m_body is
    // set, as IsEmpty and Normalize assert.
    CreateBody();
}

CTextDocument::~CTextDocument()
{
    // The receiver goes first, so no undo event reaches it while the blocks are removed.
    ReleaseUndoReceiver();
    // Taken apart by hand while the members still live: paragraphs that detach count themselves
    // off in this document, so the counter and collections must still exist.
    if (m_body)
    {
        m_body->ReleaseAllChildren();
        m_body->DetachSubtree();
        m_body.Reset();
    }
    // Before the named collection goes, which the values are registered in.
    RemoveAllAttributes();
}

CTextDocument& CTextDocument::FromInterface(ITextDocument* document)
{
    // Asked on nearly every edit and for every block of a walk. An object of exactly this class has
    // the engine class at one fixed distance from its interface, and its interface one virtual
    // table pointer: both are learnt from the first one, so that a later one costs one compare.
    static std::atomic<const void*> exactTable{nullptr};
    // The offset is stored before the table, and the table with release order. A thread whose
    // acquire load finds the matching table therefore also sees the offset that goes with it.
    static std::atomic<std::ptrdiff_t> exactOffset{0};
    // Null must not reach the table read below; it falls through to the cast and the assertion.
    if (document)
    {
        const void* table = *reinterpret_cast<const void* const*>(document);
        if (table == exactTable.load(std::memory_order_acquire))
            return *reinterpret_cast<CTextDocument*>(reinterpret_cast<char*>(document) +
                                                     exactOffset.load(std::memory_order_relaxed));
        // Only the exact class is learnt. The interface is a virtual base, so a derived class may
        // keep it at another distance, and such objects take the slower cast each time.
        if (typeid(*document) == typeid(CTextDocument))
        {
            // The distance can be negative: an interface at 0x1040 inside an object at 0x1000
            // gives -0x40.
            const std::ptrdiff_t offset =
                reinterpret_cast<char*>(dynamic_cast<CTextDocument*>(document)) - reinterpret_cast<char*>(document);
            exactOffset.store(offset, std::memory_order_relaxed);
            exactTable.store(table, std::memory_order_release);
            return *reinterpret_cast<CTextDocument*>(reinterpret_cast<char*>(document) + offset);
        }
    }
    auto* engine = CachedCast<CTextDocument>(document);
    KORV_ASSERT(engine);
    return *engine;
}

IBody* CTextDocument::GetBody()
{
    return m_body.Get();
}

bool CTextDocument::IsEmpty()
{
    KORV_ASSERT(m_body);
    return m_body->GetFirstChild() == nullptr;
}

void CTextDocument::CreateBody()
{
    Korv::CPtr<CBodyItem> body(new CBodyItem());
    // The new body is in place before the old one detaches, so a listener that asks for the body
    // during the detach gets the new one. On the constructor's call old is null.
    Korv::CPtr<CBodyItem> old = std::exchange(m_body, body);
    // The old body leaves the document before it is released, so its paragraphs are no longer
    // counted and listeners learn about it while its blocks are still whole.
    if (old)
        old->DetachSubtree();
    // The document is set before the attach, because attaching reports to it.
    body->SetDocument(this);
    body->AttachAsRoot();
    body->CreateStyleCollection();
}

void CTextDocument::Normalize()
{
    KORV_ASSERT(m_body);
    // While the batch lives, an aux body that is taken off and listed again returns beside its
    // former neighbours instead of drifting.
    CAuxBatch batch(*this);
    m_body->Normalize();
    for (int i = 0; i < m_auxBodies.GetCount(); ++i)
        CBlock::FromInterface(m_auxBodies.GetAt(i))->Normalize();
}

void CTextDocument::SetParagraphLimit(int limit)
{
    // Nothing is checked here: a document already above the new limit stays whole, but its next
    // paragraph is refused. The value -1 means no limit.
    m_paragraphLimit = limit;
}

int CTextDocument::GetParagraphLimit()
{
    return m_paragraphLimit;
}

int CTextDocument::GetAuxBodyCount()
{
    return m_auxBodies.GetCount();
}

IAuxBody* CTextDocument::GetAuxBody(int index)
{
    return m_auxBodies.GetAt(index);
}

CBlock* CTextDocument::GetPreviousBody(const CBlock* block) const
{
    if (!block || !block->IsBody() || block == m_body.Get())
        return nullptr;
    const int index = m_auxBodies.IndexOf(CachedCast<const IAuxBody>(block));
    if (index < 0)
        return nullptr;
    // The first aux body follows the main body, so index 0 leads back to it.
    return index == 0 ? m_body.Get() : CBlock::FromInterface(m_auxBodies.GetAt(index - 1));
}

CBlock* CTextDocument::GetNextBody(const CBlock* block) const
{
    if (!block || !block->IsBody())
        return nullptr;
    // The index of the next aux body: 0 after the main body, one more than its own after a listed
    // aux body. With A and B listed, the main body gives A, A gives B and B gives null.
    int index = 0;
    if (block != m_body.Get())
    {
        index = m_auxBodies.IndexOf(CachedCast<const IAuxBody>(block));
        if (index < 0)
            return nullptr;
        ++index;
    }
    return index < m_auxBodies.GetCount() ? CBlock::FromInterface(m_auxBodies.GetAt(index)) : nullptr;
}

CParagraph* CTextDocument::GetFirstParagraph() const
{
    // A main body without paragraphs does not end the search; the aux bodies are tried in order.
    CParagraph* paragraph = m_body ? m_body->FindParagraph(false) : nullptr;
    for (int i = 0; !paragraph && i < m_auxBodies.GetCount(); ++i)
        paragraph = CBlock::FromInterface(m_auxBodies.GetAt(i))->FindParagraph(false);
    return paragraph;
}

CParagraph* CTextDocument::GetLastParagraph() const
{
    CParagraph* paragraph = nullptr;
    // The mirror of GetFirstParagraph: the main body comes last, so GetEnd may lie in an aux body.
    for (int i = m_auxBodies.GetCount() - 1; !paragraph && i >= 0; --i)
        paragraph = CBlock::FromInterface(m_auxBodies.GetAt(i))->FindParagraph(true);
    if (!paragraph && m_body)
        paragraph = m_body->FindParagraph(true);
    return paragraph;
}

Korv::CPtr<ITextPosition> CTextDocument::GetStart()
{
    CParagraph* paragraph = GetFirstParagraph();
    return paragraph ? Korv::CPtr<ITextPosition>(new CTextPosition(paragraph, 0)) : nullptr;
}

// Not normalized: the place after the last paragraph's mark.
Korv::CPtr<ITextPosition> CTextDocument::GetEnd()
{
    CParagraph* paragraph = GetLastParagraph();
    return paragraph ? Korv::CPtr<ITextPosition>(new CTextPosition(paragraph, paragraph->GetLength())) : nullptr;
}

Korv::CPtr<ITextPosition> CTextDocument::CreateMovedPosition(ITextPosition* position, int count)
{
    KORV_ASSERT(position);
    // The caller's position stays where it is; only the clone moves.
    Korv::CPtr<ITextPosition> moved = position->Clone();
    if (count != 0)
        moved->Move(count, 0);
    return moved;
}

Korv::CPtr<ITextPosition> CTextDocument::CreatePosition(IParagraph* paragraph, int offset)
{
    Korv::CPtr<ITextPosition> position(new CTextPosition());
    position->Set(paragraph, offset);
    return position;
}

Korv::CPtr<ITextRange> CTextDocument::CreateRange(ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    // Both ends are cloned, so moving the caller's positions later leaves the range alone.
    return Korv::CPtr<ITextRange>(new CTextRange(start->Clone().Get(), end->Clone().Get()));
}

IStyleCollection* CTextDocument::GetStyleCollection(ITextPosition* position)
{
    KORV_ASSERT(position);
    CParagraph* paragraph = CTextPosition::FromInterface(position).GetParagraphObject();
    KORV_ASSERT(paragraph);
    return paragraph->GetEnclosingStyleCollection();
}

CCharFormat CTextDocument::GetDefaultCharFormat(int kind) const
{
    return MakeDefaultCharFormat(kind);
}

CBlockFormat CTextDocument::GetDefaultBlockFormat(int kind) const
{
    // Zero is the one kind accepted here, while the character formats pass their kind on.
    KORV_ASSERT(kind == 0);
    return GetEngineDefaultBlockFormat();
}

bool CTextDocument::HasNamedObject(const Korv::CUnicodeString& name)
{
    return m_namedObjects.HasName(name);
}

void CTextDocument::NotifyBlockAttached(IBlock* parent, IBlock* block)
{
    Notify(&ITextNotification::OnBlockAttached, parent, block);
}

void CTextDocument::NotifyBlockDetached(IBlock* parent, IBlock* block)
{
    Notify(&ITextNotification::OnBlockDetached, parent, block);
}

void CTextDocument::CheckParagraphRoom(int count) const
{
    // Reaching the limit is allowed: with 98 paragraphs and a limit of 100, a count of 2 passes
    // and 3 raises the error.
    if (m_paragraphLimit != -1 && m_paragraphCount + count > m_paragraphLimit)
        Korv::GenerateCheck(ERR_TEXT_TOO_LARGE);
}

void CTextDocument::CountAttachedParagraph()
{
    CheckParagraphRoom(1);
    ++m_paragraphCount;
}

void CTextDocument::CountDetachedParagraph()
{
    KORV_ASSERT(m_paragraphCount > 0);
    --m_paragraphCount;
}
} // namespace Text
