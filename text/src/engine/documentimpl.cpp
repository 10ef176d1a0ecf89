#include "engine/documentimpl.h"

#include "engine/blockimpl.h"

#include <text/formats.h>

namespace Text
{
namespace
{
// The first (or last) paragraph of a tree in reading order, or null.
CBlock* FindParagraph(CBlock* block, bool last)
{
    if (block->IsParagraph())
        return block;
    for (CBlock* child = last ? block->GetLastChild() : block->GetFirstChild(); child;
         child = last ? child->GetPrevious() : child->GetNext())
        if (CBlock* found = FindParagraph(child, last))
            return found;
    return nullptr;
}
} // namespace

CTextDocument::CTextDocument()
{
    // The document's own attributes belong to the document itself.
    SetAttributeDocument(this);
    CreateBody();
}

CTextDocument::~CTextDocument()
{
    // The receiver goes first, so no undo event reaches it while the blocks are removed.
    ReleaseUndoReceiver();
    if (m_body)
    {
        m_body->RemoveAllChildren();
        m_body->DetachSubtree();
        m_body.Reset();
    }
    // Before the named collection goes, which the values are registered in.
    RemoveAllAttributes();
}

CTextDocument& CTextDocument::FromInterface(ITextDocument* document)
{
    auto* engine = dynamic_cast<CTextDocument*>(document);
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
    Korv::CPtr<CBodyItem> old = std::exchange(m_body, body);
    // The old body leaves the document before it is released, so its paragraphs are no longer
    // counted and listeners learn about it while its blocks are still whole.
    if (old)
        old->DetachSubtree();
    body->SetDocument(this);
    body->AttachAsRoot();
    body->CreateStyleCollection();
}

void CTextDocument::Normalize()
{
    KORV_ASSERT(m_body);
    m_body->Normalize();
    for (int i = 0; i < m_auxBodies.GetCount(); ++i)
        CBlock::FromInterface(m_auxBodies.GetAt(i))->Normalize();
}

void CTextDocument::SetParagraphLimit(int limit)
{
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

// Positions come with the paragraphs and positions; a document without paragraphs has none.
Korv::CPtr<ITextPosition> CTextDocument::GetStart()
{
    CBlock* paragraph = m_body ? FindParagraph(m_body.Get(), false) : nullptr;
    for (int i = 0; !paragraph && i < m_auxBodies.GetCount(); ++i)
        paragraph = FindParagraph(CBlock::FromInterface(m_auxBodies.GetAt(i)), false);
    if (paragraph)
        KORV_INTERNAL_ERROR();
    return nullptr;
}

Korv::CPtr<ITextPosition> CTextDocument::GetEnd()
{
    CBlock* paragraph = nullptr;
    for (int i = m_auxBodies.GetCount() - 1; !paragraph && i >= 0; --i)
        paragraph = FindParagraph(CBlock::FromInterface(m_auxBodies.GetAt(i)), true);
    if (!paragraph && m_body)
        paragraph = FindParagraph(m_body.Get(), true);
    if (paragraph)
        KORV_INTERNAL_ERROR();
    return nullptr;
}

Korv::CPtr<ITextPosition> CTextDocument::CreateMovedPosition(ITextPosition* position, int)
{
    KORV_ASSERT(position);
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextPosition> CTextDocument::CreatePosition(IParagraph*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::CreateRange(ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

IStyleCollection* CTextDocument::GetStyleCollection(ITextPosition* position)
{
    KORV_ASSERT(position);
    KORV_INTERNAL_ERROR();
}

CCharFormat CTextDocument::GetDefaultCharFormat(int kind) const
{
    return MakeDefaultCharFormat(kind);
}

CBlockFormat CTextDocument::GetDefaultBlockFormat(int kind) const
{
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
