// The parallel text: two documents it creates and owns, cut into one chain of fragments. It
// listens to both documents and their paragraphs so that the fragments' ranges follow the
// "ZVK.Text.Fr" runs of the text, records its own undo events into the receiver it shares with
// both documents, and tells its listeners about every change of the chain.
//
// Invariant checked by CheckIntegrity: on each side with a paragraph, the fragments' ranges
// taken in chain order tile the document from its start to its end.
#pragma once

#include "engine/attributedobjectimpl.h"
#include "engine/objectcallback.h"
#include "engine/paragraphimpl.h"
#include "engine/undoableimpl.h"
#include "parallel/parallelfragment.h"
#include "tools/notifyimpl.h"

#include <text/block.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/parallel.h>

#include <korv/exception.h>

#include <functional>

namespace Text
{
class CParagraph;
class CRepeatObjectCollection;
class CTextDocument;

inline constexpr Korv::CError ERR_PARALLEL_TEXT_IS_NOT_INTEGRAL{u"ERR_PARALLEL_TEXT_IS_NOT_INTEGRAL"};

class TEXT_API CParallelText : public virtual IParallelText,
                               public CAttributedObject,
                               public CNotifySourceImpl<INotifySource<IParallelTextNotification>>,
                               public ITextNotification,
                               public IParagraphNotification,
                               public ISimplifyCallback,
                               public IObjectCallback,
                               public CUndoableImpl
{
public:
    // With paragraphs: each side gets one empty paragraph with a "default" style and the text
    // one fragment over both.
    explicit CParallelText(bool withParagraphs = true);
    ~CParallelText() override;

    // The engine's parallel text behind an interface pointer; another class is an internal error.
    static CParallelText& FromInterface(IParallelText* text);

    // IParallelText
    ITextDocument* GetDocument(int side) override;
    void Simplify(int flags) override;
    void CopySide0ToSide1() override;
    void ReplaceSide1Range(ITextRange* source, ITextRange* target) override;
    IBlock* ReplaceSide1Block(IBlock* source, IBlock* target) override;
    IBlock* InsertSide1Block(IBlock* source, IBlock* parent, IBlock* previous) override;
    void SwapSides() override;
    bool CopyFrom(IParallelText* other) override;
    bool CopyFromOntoParagraphs(IParallelText* other,
                                const Korv::CArray<Korv::CPtr<IParagraph>>& paragraphs) override;
    int GetFragmentCount() override { return m_fragments.GetSize(); }
    IParallelFragment* GetFirstFragment() override;
    IParallelFragment* GetLastFragment() override;
    IParallelFragment* GetFragmentAt(int side, ITextPosition* position) override;
    void Reset() override;
    void SplitFragment(IParallelFragment* fragment, const CPositionArray& positions0,
                       const CPositionArray& positions1) override;
    void FillEmptyLastFragment() override;
    void MergeCells(int side, IParallelFragment* first, IParallelFragment* last,
                    IParallelFragment* target) override;
    void MergeFragments(IParallelFragment* first, IParallelFragment* last) override;
    void DeleteFragment(IParallelFragment* fragment) override;
    void MoveToPrevious(int side, IParallelFragment* fragment) override;
    void MoveToNext(int side, IParallelFragment* fragment) override;
    Korv::CPtr<IParallelText> CreateFromFragments(IParallelFragment* first, IParallelFragment* last) override;
    void InsertParallelText(IParallelText* other, IParallelFragment* at) override;

    // IUndoable: one receiver for the chain and both documents.
    void SetUndoReceiver(IUndoReceiver* receiver) override;
    Korv::CPtr<IUndoReceiver> DetachUndoReceiver() override;

    // The fragments, then both document archives, then the text's named attributes.
    void Serialize(Korv::CArchive& ar) override;

    // ITextNotification
    void OnBlockAttached(IBlock* parent, IBlock* block) override;
    void OnBlockDetached(IBlock* parent, IBlock* block) override;
    // IParagraphNotification
    void OnBeforeTextReplace(IParagraph* paragraph, int begin, int end) override;
    void OnTextReplaced(IParagraph* paragraph, int begin, int oldEnd, int newLength) override;
    void OnDataAttributeChanged(IParagraph*, const Korv::CUnicodeString&, int, int) override {}
    void OnStringAttributeChanged(IParagraph*, const Korv::CUnicodeString&, int, int) override {}
    void OnObjectAttributeChanged(IParagraph* paragraph, const Korv::CUnicodeString& name, int begin,
                                  int end) override;
    void OnCharStyleChanged(IParagraph*, IStyle*, int, int) override {}
    void OnCharFormatSet(IParagraph*, const CCharFormat&, int, int) override {}
    void OnCharFormatChanged(IParagraph*, const CCharFormat&, int, int) override {}
    void OnExtraNoticeA(IParagraph*, int) override {}
    void OnExtraNoticeB(IParagraph*, int) override {}
    // ISimplifyCallback: the fragment attribute survives simplification.
    bool IsReserved(const Korv::CUnicodeString& name) override;
    // IObjectCallback: fragment strips of another text are not taken over.
    bool AcceptsAttribute(const Korv::CUnicodeString& name, Korv::IObject* value) override;

    // True when, on each side with a paragraph, the ranges tile the document.
    bool CheckIntegrity();
    // Runs CheckIntegrity when "EnableTextTests" is on; a failure is an internal error.
    void TestIntegrity();
    static bool AreTextTestsEnabled();

    CTextDocument* GetEngineDocument(int side) const { return m_documents[side ? 1 : 0].Get(); }
    CParallelFragment* GetFragment(int index) const { return m_fragments[index].Get(); }
    int IndexOf(const CParallelFragment* fragment) const;
    bool Contains(const CParallelFragment* fragment) const { return IndexOf(fragment) >= 0; }

    // The operations the undo events and the copies call.
    void SplitFragmentInto(CParallelFragment* fragment, const CPositionArray& positions0,
                           const CPositionArray& positions1,
                           const Korv::CArray<Korv::CPtr<CParallelFragment>>* reuse);
    void SplitCell(int side, CParallelFragment* target, const CPositionArray& positions,
                   CParallelFragment* first);
    void InsertFragment(CParallelFragment* after, CParallelFragment* fragment);
    void RemoveFragments(CParallelFragment* first, CParallelFragment* last, bool notify);
    void MoveParagraphMark(CParallelFragment* from, CParallelFragment* to, int side, int direction);
    void FillEmptySide(CParallelFragment* fragment, int side);
    void MoveText(CParallelFragment* a, CParallelFragment* b, int side);
    Korv::CPtr<ITextRange> MergedRange(CParallelFragment* first, CParallelFragment* last, int side);
    CParallelFragment* GetAuxFragment();
    bool IsRemovableFragment(ITextRange* range0, ITextRange* range1);
    void OpenFragmentAfter(CParallelFragment* fragment);
    void OpenFragmentBefore(CParallelFragment* fragment);
    // The copies: fragments duplicated into the target after `after` in the current operation.
    void CopyFragments(CParallelText& target, CParallelFragment* after, CParallelFragment* first,
                       CParallelFragment* last);
    void RebuildFragmentsByParagraph();
    // The side's ranges made again from the runs of the text, for copies that fill paragraphs
    // after they attached, without telling their listeners.
    void RebuildRanges(int side);
    void FillGaps();

    void SetSuspended(bool on) { m_suspended = on; }
    bool IsSuspended() const { return m_suspended; }

private:
    template <class... P, class... A>
    void Fire(void (IParallelTextNotification::*operation)(P...), A&&... args)
    {
        Notify(operation, static_cast<IParallelText*>(this), std::forward<A>(args)...);
    }
    void LoadChain(Korv::CArchive& ar, CRepeatObjectCollection& operation);
    void MoveToNeighbour(int side, IParallelFragment* fragment, bool toPrevious);
    IBlock* CopyIntoSide1(const std::function<IBlock*()>& copy);
    bool TakeOverFrom(CParallelText& other, bool fillGaps, const std::function<bool()>& copySide0);
    void ListenToDocuments();
    void StopListening();
    void ListenToTree(CBlock* block, bool listen);
    void AssignParagraph(CParallelFragment* fragment, CParagraph* paragraph);
    void Exclude(CParallelFragment* fragment, CParagraph* paragraph);
    CParallelFragment* ChooseFragmentFor(CParagraph* paragraph, bool aux);
    // Calls f(fragment, begin, end) for each "ZVK.Text.Fr" run of the paragraph; values that are
    // no fragment come as null.
    template <class F> static void ForEachRun(CParagraph* paragraph, F&& f);
    static CParallelFragment* RequireFragment(Korv::IObject* value);
    static CParallelFragment* RequireFragment(CParallelFragment* fragment)
    {
        KORV_ASSERT(fragment);
        return fragment;
    }
    static bool IsAuxParagraph(CParagraph* paragraph);
    void RequireChainFragment(const CParallelFragment* fragment) const;
    void ReleaseFragmentRanges();

    Korv::CPtr<CTextDocument> m_documents[2];
    Korv::CArray<Korv::CPtr<CParallelFragment>> m_fragments;
    bool m_suspended = false;
    bool m_attributeCopy = false;
    // Inside a reaction to a document's change, whose text is whole only once the reaction ends.
    int m_reacting = 0;
};

// Sets one of the text's flags for a scope and clears it also when an exception passes.
class CFlagScope
{
public:
    CFlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CFlagScope() { m_flag = false; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    bool& m_flag;
};
template <class F> void CParallelText::ForEachRun(CParagraph* paragraph, F&& f)
{
    const int length = paragraph->GetLength();
    for (int from = 0; from < length;)
    {
        int begin, end;
        if (!FindFragmentRun(paragraph, nullptr, from, begin, end))
            break;
        Korv::IObject* value = paragraph->GetObjectAt(fragmentAttributeName, begin);
        f(dynamic_cast<CParallelFragment*>(value), begin, end);
        // A run always covers a character; the guard keeps a damaged store from spinning.
        from = end > from ? end : from + 1;
    }
}

} // namespace Text
