// The paragraph in the block tree: split and merge, attach and detach, and keeping
// one object per name over a stretch of text.
#include "engine/paragraphimpl.h"
#include "engine/attributepattern.h"

#include "engine/documentimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/repeatobjectcollection.h"

#include <text/cachedcast.h>
#include <text/style.h>
#include <text/textattribute.h>

namespace Text
{
namespace
{
// Split lays this text over a one-character copy, so that only the text of that character changes.
const Korv::CUnicodeString markText = Korv::CUnicodeString::FromChar(paragraphMark);

// Gives null for a null object as well as for one that lacks the interface, since dynamic_cast
// accepts null.
ITextAttribute* AsTextAttribute(Korv::IObject* object)
{
    return dynamic_cast<ITextAttribute*>(object);
}

// A target that is already set stays, so a split or merge run inside a larger operation keeps that
// operation's document. A paragraph without a document leaves the target unset.
void OpenOperation(CRepeatObjectCollection& repeat, ITextDocument* document)
{
    if (document && !repeat.HasTargetDocument())
        repeat.SetTargetDocument(document);
}
} // namespace

// A paragraph is a leaf of the block tree, so a request to take a child is an internal error.
void CParagraph::PrependChild(IBlock*)
{
    KORV_INTERNAL_ERROR();
}

void CParagraph::AppendChild(IBlock*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<CBlock> CParagraph::CreateEmpty(int) const
{
    return Korv::CPtr<CBlock>(new CParagraph());
}

// Needs a document as soon as there is one anchor strip: each anchored body must be found among
// the document's bodies.
void CParagraph::AssertValid() const
{
    CBlock::AssertValid();
    const auto& anchors = m_content.Anchors;
    for (int k = 0; k < anchors.GetStripCount(); ++k)
    {
        int b, e;
        KORV_ASSERT(GetEngineDocument()->GetAuxBodies().IndexOf(anchors.GetStrip(k, b, e).Get()) >= 0);
    }
}

// Moves the characters from offset to the end into a new paragraph placed after this one, and
// closes this one with a fresh mark. With "abcd" plus its mark (length 5) and offset 2, [2, 5) is
// copied aside and replaced by one mark, leaving "ab" plus mark; the new paragraph takes "cd" plus
// the old mark. The offset must lie on a character, the mark included, because [offset, offset +
// 1) is copied for the new mark.
void CParagraph::Split(int offset, IAttributePattern* markPattern)
{
    const int length = GetLength();
    CheckOffset(offset);
    KORV_ASSERT(GetParent());
    CAttributePattern* extra = markPattern ? CAttributePattern::FromInterface(markPattern) : nullptr;
    // A full document refuses before this paragraph is cut.
    if (IsInDocument())
        GetEngineDocument()->CheckParagraphRoom(1);
    // The mark is the last character, so this is a split at the end of the text, where the new
    // paragraph starts empty.
    const bool atMark = offset == length - 1;
    IStyle* style = GetStyle();
    bool ownFormats = true;
    // At the end of the text a style may hand over to its next style, and this paragraph's own
    // formats are then not passed on. A null next style also differs from the style: the formats
    // are dropped but the style stays.
    if (atMark && style && style->GetNextStyle() != style)
    {
        ownFormats = false;
        if (IStyle* next = style->GetNextStyle())
            style = next;
    }
    Korv::CPtr<CParagraph> created(ownFormats ? new CParagraph(GetDocument(), style, GetCharFormat(false),
                                                               GetBlockFormat(false))
                                              : new CParagraph(GetDocument(), style));
    // DuplicateOnce and ShareOnce answer from one table while this is open, so a source object
    // gets one counterpart across the whole split.
    CRepeatObjectCollection repeat;
    OpenOperation(repeat, GetDocument());
    if (!atMark)
        ShareAttributesTo(*created);
    // Both ranges have to be copied before the replacement below, which removes the characters
    // they come from.
    CAttributedRange moved;
    CopyToRange(moved, offset, length, true);
    // The new mark carries what the character at the offset carried.
    CAttributedRange mark;
    CopyToRange(mark, offset, offset + 1, false);
    mark.GetContent().Text = markText;
    ReplaceWithRange(offset, length, mark, 0);
    // The caller's pattern is laid over what the mark took from the character; the replacement's
    // undo event already covers the mark.
    if (extra)
        ApplyAttributePattern(extra, offset, offset + 1, paragraphNoUndo);
    // Filled before it is inserted, so the new paragraph enters the tree with its text in place.
    created->ReplaceWithRange(0, created->GetLength(), moved, paragraphNoUndo);
    InsertAfter(created.Get());
}

// Replaces this paragraph's mark with the whole text of the next one, mark included. "ab" plus
// mark has length 3, so [2, 3) gives way to "cd" plus mark and the result is "abcd" plus mark,
// length 5. Nothing happens when the next block is missing or is not a paragraph.
void CParagraph::MergeNext(bool takeFormats)
{
    CBlock* following = GetNext();
    if (!following || !following->IsParagraph())
        return;
    // This reference keeps the paragraph alive when its parent lets go of it in the middle of the
    // merge.
    Korv::CPtr<CParagraph> next(following->AsParagraph());
    CRepeatObjectCollection repeat;
    OpenOperation(repeat, GetDocument());
    CAttributedRange range;
    // Copied while the paragraph is still in the tree, because unlinking clears its document.
    next->CopyToRange(range, 0, next->GetLength(), false);
    if (takeFormats)
    {
        // Where the next paragraph has no own format, the matching call is skipped and what
        // SetStyle left stands.
        SetStyle(next->GetStyle());
        if (next->HasOwnCharFormat())
            SetCharFormat(next->GetCharFormat(false));
        if (next->HasOwnBlockFormat())
            SetBlockFormat(next->GetBlockFormat(false));
    }
    // Adding at the end keeps this paragraph's bodies at their positions, with the others
    // following in their own order.
    for (int i = 0; i < next->GetAuxBodyCount(); ++i)
        InsertAuxBody(next->GetAuxBody(i), GetAuxBodyCount());
    next->ShareAttributesTo(*this);
    // Removed before its text goes in here, so the tree does not hold the same content twice.
    GetParent()->RemoveChild(next.Get());
    const int length = GetLength();
    ReplaceWithRange(length - 1, length, range, 0);
    JoinSpanningObjectRuns();
}

// After a merge, equal attributes can meet at the seam as two objects. With one over [0, 3) and an
// equal one over [3, 5), the second strip is removed and the first object is laid over [3, 5)
// instead. Both must span levels.
void CParagraph::JoinSpanningObjectRuns()
{
    ITextDocument* document = GetDocument();
    CNamedObjectCollection* named = GetNamedCollectionIfAttached();
    for (int n = 0; n < m_content.Objects.GetNameCount(); ++n)
    {
        auto& strips = m_content.Objects.GetStripsAt(n);
        for (int i = 0; i < strips.GetStripCount(); ++i)
        {
            int aBegin, aEnd;
            Korv::IObject* a = strips.GetStrip(i, aBegin, aEnd).Get();
            ITextAttribute* first = AsTextAttribute(a);
            if (!first)
                continue;
            for (int j = i + 1; j < strips.GetStripCount(); ++j)
            {
                int bBegin, bEnd;
                ITextAttribute* second = AsTextAttribute(strips.GetStrip(j, bBegin, bEnd).Get());
                // Relies on strips ordered by their begin: once one starts past aEnd, no later one
                // can touch the run.
                if (bBegin > aEnd)
                    break;
                if (!second || bBegin != aEnd)
                    continue;
                if (first->IsEqual(document, second) && first->SpansLevels() && second->SpansLevels())
                {
                    // Holds the object while the strips that refer to it are rewritten.
                    Korv::CPtr<Korv::IObject> keep(a);
                    strips.RemoveStrip(j);
                    strips.AddValue(CNamedCollectionRef(a, named), bBegin, bEnd - bBegin);
                }
                // Only the first text attribute that begins exactly at aEnd is tried, whether or
                // not it was joined.
                break;
            }
        }
    }
}

void CParagraph::OnLinked()
{
    CBlock::OnLinked();
    CTextDocument* document = GetEngineDocument();
    if (document && !document->AreOrderKeysSuspended())
        AssignOrderKey();
}

void CParagraph::OnUnlinked()
{
    CBlock::OnUnlinked();
    CTextDocument* document = GetEngineDocument();
    // While keys are suspended the paragraph keeps its key when it leaves, and OnLinked assigns no
    // new one when it returns.
    if (!document || !document->AreOrderKeysSuspended())
        m_orderKey = 0;
    // Out of the tree, the paragraph is in no document: positions in it can no longer reach one
    // that may be gone.
    SetDocument(nullptr);
}

void CParagraph::OnAttach()
{
    CTextDocument& document = *GetEngineDocument();
    // Counted first: a paragraph beyond the limit is refused before it registers anything.
    document.CountAttachedParagraph();
    try
    {
        CBlock::OnAttach();
        // The named collection stays null here; AttachObjectValues passes it to each object value
        // as it assigns it.
        m_content.SetCollections(nullptr, &document.GetAuxBodies());
        AttachObjectValues();
        NoteAnchors();
    }
    catch (...)
    {
        // The count was taken outside the try, so a paragraph refused there is not counted down
        // here.
        document.ForgetAnchoredParagraph(this);
        m_content.SetCollections(nullptr, nullptr);
        CBlock::OnDetach();
        document.CountDetachedParagraph();
        throw;
    }
}

void CParagraph::AttachObjectValues()
{
    CNamedObjectCollection& named = GetEngineDocument()->GetNamedObjects();
    for (int n = 0; n < m_content.Objects.GetNameCount(); ++n)
    {
        auto& strips = m_content.Objects.GetStripsAt(n);
        // Runs from the last strip down, since RemoveStrip(k) shifts only strips that have been
        // handled already.
        for (int k = strips.GetStripCount() - 1; k >= 0; --k)
        {
            int b, e;
            CNamedCollectionRef& value = strips.GetStrip(k, b, e);
            Korv::CPtr<Korv::IObject> translated(TranslateObject(value.Get(), b, e));
            if (!translated)
            {
                strips.RemoveStrip(k);
                continue;
            }
            value.Assign(translated.Get(), &named);
            if (auto* bag = dynamic_cast<CAttributedObject*>(translated.Get()))
                bag->AttachToDocument();
        }
    }
}

void CParagraph::OnDetach()
{
    CBlock::OnDetach();
    m_content.SetCollections(nullptr, nullptr);
    for (int n = 0; n < m_content.Objects.GetNameCount(); ++n)
    {
        const auto& strips = m_content.Objects.GetStripsAt(n);
        for (int k = 0; k < strips.GetStripCount(); ++k)
        {
            int b, e;
            if (auto* bag = CachedCast<CAttributedObject>(strips.GetStrip(k, b, e).Get()))
                bag->DetachFromDocument();
        }
    }
    // The document must still be reachable here, and OnUnlinked clears it, so detaching has to
    // come before unlinking.
    GetEngineDocument()->ForgetAnchoredParagraph(this);
    GetEngineDocument()->CountDetachedParagraph();
}

Korv::IObject* CParagraph::TranslateObject(Korv::IObject* value, int begin, int end)
{
    if (!IsInDocument() || !CNamedCollectionRef::IsNamedAttribute(value))
        return value;
    ITextAttribute* attribute = AsTextAttribute(value);
    const Korv::CUnicodeString name = attribute->GetName();
    if (!GetEngineDocument()->GetNamedObjects().HasName(name) || HoldsObjectStrip(value, begin, end))
        return value;
    Korv::IObject* neighbour = FindNamedNeighbour(name, begin, end);
    if (neighbour && attribute->IsEqual(GetDocument(), AsTextAttribute(neighbour)))
        return neighbour;
    return nullptr;
}

// Looks for the very same object over exactly this range: an object lying over [0, 5) is not found
// when asked for [0, 3).
bool CParagraph::HoldsObjectStrip(Korv::IObject* value, int begin, int end) const
{
    for (int n = 0; n < m_content.Objects.GetNameCount(); ++n)
    {
        const auto& strips = m_content.Objects.GetStripsAt(n);
        for (int k = 0; k < strips.GetStripCount(); ++k)
        {
            int b, e;
            if (strips.GetStrip(k, b, e).Get() == value && b == begin && e == end)
                return true;
        }
    }
    return false;
}

// Asks the character before begin first and the one at end only if that gave nothing: for [3, 5)
// these are offsets 2 and 5. At an edge of the paragraph it crosses over, to the mark of the
// previous leaf paragraph or to the first character of the next.
Korv::IObject* CParagraph::FindNamedNeighbour(const Korv::CUnicodeString& name, int begin, int end)
{
    Korv::IObject* found = nullptr;
    if (begin > 0)
        found = FindNamedValueAt(name, begin - 1);
    else if (CParagraph* previous = CParagraphIterator(this).PreviousLeafParagraph(false))
        found = previous->FindNamedValueAt(name, previous->GetLength() - 1);
    if (found)
        return found;
    if (end < GetLength())
        return FindNamedValueAt(name, end);
    CParagraph* next = CParagraphIterator(this).NextLeafParagraph(false);
    return next ? next->FindNamedValueAt(name, 0) : nullptr;
}

// Compares the name the attribute itself reports, not the one its strips are filed under, which is
// why the strips of all names are searched.
Korv::IObject* CParagraph::FindNamedValueAt(const Korv::CUnicodeString& name, int offset) const
{
    for (int n = 0; n < m_content.Objects.GetNameCount(); ++n)
    {
        const auto& strips = m_content.Objects.GetStripsAt(n);
        for (int k = 0; k < strips.GetStripCount(); ++k)
        {
            int b, e;
            Korv::IObject* value = strips.GetStrip(k, b, e).Get();
            ITextAttribute* attribute = AsTextAttribute(value);
            if (b <= offset && offset < e && attribute && attribute->GetName() == name)
                return value;
        }
    }
    return nullptr;
}
} // namespace Text
