// Copies of documents and blocks brought into a document. Each routine runs in one repeat-object
// operation whose target is the receiving document, so every block, style, aux body and shared
// object is copied once and references between copied things point to the copies.
#include "engine/attributepattern.h"
#include "engine/auxbody.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphundo.h"
#include "engine/repeatobjectcollection.h"

#include <algorithm>
#include <vector>

namespace Text
{
// The text, values, formats and anchors of this paragraph go into the new empty copy.
void CParagraph::CopyContentTo(CBlock* target, int flags) const
{
    auto* to = dynamic_cast<CParagraph*>(target);
    KORV_ASSERT(to && to != this);
    RecordReplaceTextUndo(to->GetDocument(), to, 0, 1, m_content.GetLength());
    CBlock::CopyContentTo(target, flags);
    to->Fire(&IParagraphNotification::OnBeforeTextReplace, 0, 1);
    CopyTextAndFormatsTo(to);
    CopyObjectAttributesTo(to, nullptr, false);
    CopyAuxAnchorsTo(to);
    to->Fire(&IParagraphNotification::OnTextReplaced, 0, 1, m_content.GetLength());
}

// A paragraph of the same text takes the source's values (its formats and anchors stay).
bool CParagraph::CopyFrom(CBlock* source, bool withContent, bool share)
{
    if (!CBlock::CopyFrom(source, withContent, share))
        return false;
    auto* from = dynamic_cast<CParagraph*>(source);
    KORV_ASSERT(from);
    if (from->m_content.Text != m_content.Text)
        return false;
    const int length = GetLength();
    m_content.Data = from->m_content.Data;
    m_content.Strings = from->m_content.Strings;
    m_content.Objects.Reset();
    from->CopyObjectAttributesTo(this, nullptr, share);
    for (int i = 0; i < m_content.Data.GetNameCount(); ++i)
        Fire(&IParagraphNotification::OnDataAttributeChanged, m_content.Data.GetName(i), 0, length);
    for (int i = 0; i < m_content.Strings.GetNameCount(); ++i)
        Fire(&IParagraphNotification::OnStringAttributeChanged, m_content.Strings.GetName(i), 0, length);
    for (int i = 0; i < m_content.Objects.GetNameCount(); ++i)
        Fire(&IParagraphNotification::OnObjectAttributeChanged, m_content.Objects.GetName(i), 0, length);
    return true;
}

namespace
{
// The pattern's values laid over a copied paragraph, without undo.
void ApplyPattern(CBlock* copy, CAttributePattern* pattern)
{
    if (!pattern)
        return;
    if (CParagraph* paragraph = copy->AsParagraph())
        paragraph->ApplyAttributePattern(pattern, 0, paragraph->GetLength(),
                                         paragraphNoPatternFormat | paragraphNoUndo);
}
} // namespace

void CTextDocument::CloneChildBlocks(CBlock* source, CBlock* parentCopy, CBlock* previousCopy,
                                     CAttributePattern* pattern)
{
    CBlock* previous = previousCopy;
    for (CBlock* child = source->GetFirstChild(); child; child = child->GetNext())
    {
        Korv::CPtr<CBlock> copy = child->CopyOnceInto(parentCopy, previous, 0);
        ApplyPattern(copy.Get(), pattern);
        CloneChildBlocks(child, copy.Get(), nullptr, pattern);
        previous = copy.Get();
    }
}

// Aux bodies copied on the way are listed in the order of their sources (after the ones this
// document has, unless listed already) and then get their own content, which may take further
// aux bodies along.
void CTextDocument::CopyReferencedAuxBodies(CTextDocument& from, CAttributePattern* pattern)
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    for (;;)
    {
        Korv::CArray<Korv::CPtr<Korv::IObject>> pending = repeat.TakePendingSources();
        if (pending.GetSize() == 0)
            break;
        std::vector<CAuxBody*> sources;
        for (int i = 0; i < pending.GetSize(); ++i)
            if (auto* aux = dynamic_cast<CAuxBody*>(pending[i].Get()))
                sources.push_back(aux);
        std::stable_sort(sources.begin(), sources.end(),
                         [&](CAuxBody* a, CAuxBody* b)
                         { return from.m_auxBodies.IndexOf(a) < from.m_auxBodies.IndexOf(b); });
        for (CAuxBody* aux : sources)
        {
            auto* copy = dynamic_cast<CAuxBody*>(repeat.FindDuplicate(static_cast<IAuxBody*>(aux)));
            KORV_ASSERT(copy);
            if (m_auxBodies.IndexOf(copy) < 0)
                m_auxBodies.InsertAt(copy, m_auxBodies.GetCount());
            CloneChildBlocks(aux, copy, nullptr, pattern);
        }
    }
}

std::vector<Korv::CPtr<IAuxBody>> CTextDocument::ListedAuxBodies() const
{
    std::vector<Korv::CPtr<IAuxBody>> listed;
    for (int i = 0; i < m_auxBodies.GetCount(); ++i)
        listed.emplace_back(m_auxBodies.GetAt(i));
    return listed;
}

void CTextDocument::CopyBodyIntoFrame(ITextDocument* source, IFrame* frame)
{
    CTextDocument& from = FromInterface(source);
    CBlock* target = CBlock::FromInterface(frame);
    KORV_ASSERT(from.m_body && target->GetDocument() == this && !target->GetFirstChild());
    CRepeatObjectCollection repeat;
    repeat.SetTargetDocument(this);
    // The frame stands for the source body, also as the anchor root of copied aux bodies.
    repeat.SetDuplicate(static_cast<IBlock*>(from.m_body.Get()), static_cast<IBlock*>(target));
    from.m_body->CopyContentTo(target, 0);
    CloneChildBlocks(from.m_body.Get(), target, nullptr, nullptr);
    CopyReferencedAuxBodies(from, nullptr);
}

IBlock* CTextDocument::InsertBlockCopy(IBlock* source, IBlock* parent, IBlock* previous,
                                       IAttributePattern* format)
{
    KORV_ASSERT(source && (parent || previous));
    CBlock* from = CBlock::FromInterface(source);
    CBlock* after = previous ? CBlock::FromInterface(previous) : nullptr;
    CBlock* under = parent ? CBlock::FromInterface(parent) : after->GetParent();
    KORV_ASSERT(under && under->GetDocument() == this);
    CAttributePattern* pattern = format ? CAttributePattern::FromInterface(format) : nullptr;
    CRepeatObjectCollection repeat;
    repeat.SetTargetDocument(this);
    // Notes anchored in the copied text are anchored in the body that receives it.
    IBlock* sourceRoot = from->GetRoot();
    if (sourceRoot && sourceRoot != source && !repeat.FindDuplicate(sourceRoot))
        repeat.SetDuplicate(sourceRoot, under->GetRoot());
    // The notes taken along are listed where those of the parent's first paragraph belong.
    CParagraph* firstUnder = under->GetFirstParagraph();
    const int auxIndex =
        firstUnder ? GetAuxBodyInsertIndex(CreatePosition(firstUnder, 0).Get()) : GetAuxBodyCount();
    const std::vector<Korv::CPtr<IAuxBody>> listed = ListedAuxBodies();
    Korv::CPtr<CBlock> copy = from->CopyOnceInto(under, after, 0);
    ApplyPattern(copy.Get(), pattern);
    CloneChildBlocks(from, copy.Get(), nullptr, pattern);
    auto* sourceDocument = dynamic_cast<CTextDocument*>(from->GetDocument());
    CopyReferencedAuxBodies(sourceDocument ? *sourceDocument : *this, pattern);
    ListCopiesAt(listed, auxIndex);
    return copy.Get();
}

IBlock* CTextDocument::ReplaceBlockWithCopy(IBlock* source, IBlock* target, IAttributePattern* format)
{
    KORV_ASSERT(source && target);
    CBlock* old = CBlock::FromInterface(target);
    Korv::CPtr<CBlock> keep(old);
    CBlock* parent = old->GetParent();
    KORV_ASSERT(parent);
    CBlock* previous = old->GetPrevious();
    parent->RemoveChild(old);
    return InsertBlockCopy(source, parent, previous, format);
}

bool CTextDocument::TakeAttributesFrom(ITextDocument* source, bool share)
{
    CTextDocument& from = FromInterface(source);
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    repeat.SetTargetDocument(this);
    RemoveAllAttributes();
    from.ForEachAttribute([&](const Korv::CUnicodeString& name, Korv::IObject* value)
                          { SetAttribute(name, value); });
    // The named objects pair up by position; each of ours is found by its own name.
    KORV_ASSERT(m_namedObjects.GetCount() == from.m_namedObjects.GetCount());
    for (int i = 0; i < m_namedObjects.GetCount(); ++i)
    {
        auto* attribute = dynamic_cast<ITextAttribute*>(m_namedObjects.GetAt(i));
        KORV_ASSERT(attribute);
        Korv::IObject* own = m_namedObjects.FindName(attribute->GetName());
        KORV_ASSERT(own);
        repeat.SetDuplicate(from.m_namedObjects.GetAt(i), own);
    }
    KORV_ASSERT(m_body && from.m_body);
    return TakeBlockAttributesFrom(m_body.Get(), from.m_body.Get(), share);
}

bool CTextDocument::TakeBlockAttributesFrom(CBlock* block, CBlock* source, bool share)
{
    int count = 0, sourceCount = 0;
    for (CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        ++count;
    for (CBlock* child = source->GetFirstChild(); child; child = child->GetNext())
        ++sourceCount;
    if (count != sourceCount || !block->CopyFrom(source, false, share))
        return false;
    for (CBlock *child = block->GetFirstChild(), *other = source->GetFirstChild(); child;
         child = child->GetNext(), other = other->GetNext())
        if (!TakeBlockAttributesFrom(child, other, share))
            return false;
    return true;
}

void CTextDocument::CopyDocumentContent(ITextDocument* source)
{
    CTextDocument& from = FromInterface(source);
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    KORV_ASSERT(m_body && from.m_body);
    repeat.SetTargetDocument(this);
    repeat.SetDuplicate(static_cast<IBlock*>(from.m_body.Get()), static_cast<IBlock*>(m_body.Get()));
    RemoveAllAttributes();
    from.DuplicateAttributesTo(*this);
    m_body->RemoveAllChildren();
    m_body->CopyFrom(from.m_body.Get(), true, false);
    CloneChildBlocks(from.m_body.Get(), m_body.Get(), nullptr, nullptr);
    CopyReferencedAuxBodies(from, nullptr);
}
} // namespace Text
