// One link of a parallel text's chain: a stretch of each side's document, either of which may be
// empty. The fragment is also the object value its characters carry under "ZVK.Text.Fr".
//
// A stored range is never empty (an empty side is stored as null); its start is normalized
// forward and its end backward, so a range that reaches a paragraph's end ends after its mark.
#pragma once

#include "engine/attributedobjectimpl.h"
#include "engine/textposition.h"

#include <text/parallel.h>
#include <text/pattern.h>
#include <text/textattribute.h>

namespace Text
{
class CParagraph;
class CTextDocument;

class TEXT_API CParallelFragment : public virtual IParallelFragment,
                                   public virtual ITextAttribute,
                                   public CAttributedObject,
                                   public IPatternValidateCallback
{
public:
    CParallelFragment() = default;
    CParallelFragment(CTextDocument* document0, ITextPosition* start0, ITextPosition* end0,
                      CTextDocument* document1, ITextPosition* start1, ITextPosition* end1);

    // The engine's fragment behind an interface pointer; null stays null, another class is an
    // internal error.
    static CParallelFragment* FromInterface(IParallelFragment* fragment);

    // IParallelFragment
    ITextDocument* GetDocument(int side) override;
    bool IsSideEmpty(int side) override { return !m_ranges[side ? 1 : 0]; }
    bool IsEmpty() override { return !m_ranges[0] && !m_ranges[1]; }
    bool FindInParagraph(int* start, int* end, IBlock* paragraph) override;
    Korv::CPtr<ITextRange> GetRange(int side) override;
    Korv::CPtr<IAttributePattern> CreateAttributePattern() override;
    IParallelFragment* GetPrevious() override { return m_previous; }
    IParallelFragment* GetNext() override { return m_next; }

    // ITextAttribute
    Korv::CPtr<Korv::IObject> Duplicate() override;
    Korv::CPtr<Korv::IObject> GetValueForInsertedText(ITextDocument* document, ITextPosition* start,
                                                      ITextPosition* end) override;
    bool IsMergeable() override { return false; }

    // IPatternValidateCallback
    bool IsValidFor(ITextDocument* document) override;

    // Only the named attributes; documents, ranges and links are the parallel text's to rebuild.
    void Serialize(Korv::CArchive& ar) override;

    // Range upkeep by the parallel text.
    void SetDocuments(CTextDocument* document0, CTextDocument* document1);
    CTextDocument* GetEngineDocument(int side) const { return m_documents[side ? 1 : 0]; }
    // The stored range of the side, or null.
    CTextRange* GetStoredRange(int side) const { return m_ranges[side ? 1 : 0].Get(); }
    // Both positions are cloned and normalized forward; equal ones give null with emptyAsNull.
    static Korv::CPtr<CTextRange> MakeRange(ITextPosition* start, ITextPosition* end, bool emptyAsNull);
    // Stores the range and lays the fragment over it in the side's document (recorded, notified).
    void AssignRange(int side, ITextPosition* start, ITextPosition* end);
    // Stores the range without touching the document.
    void SetRange(int side, ITextPosition* start, ITextPosition* end);
    void SetRangeFrom(int side, ITextRange* range);
    void ClearRange(int side) { m_ranges[side ? 1 : 0].Reset(); }
    CParallelFragment* FindPreviousWithText(int side) const;
    void SetPreviousLink(CParallelFragment* fragment) { m_previous = fragment; }
    void SetNextLink(CParallelFragment* fragment) { m_next = fragment; }
    CParallelFragment* GetPreviousLink() const { return m_previous; }
    CParallelFragment* GetNextLink() const { return m_next; }
    // Exchanges the documents and ranges of the two sides.
    void SwapSides();

    // Reactions to the paragraphs of the fragment's text (the side is the paragraph's document's).
    // A paragraph holding a run of this fragment has attached: the range widens over it.
    void ExtendToRun(CParagraph* paragraph);
    // The paragraph's text changed or its attributes were copied in: the range follows the run.
    void IncludeParagraph(CParagraph* paragraph);
    // The paragraph leaves, or all of this fragment's run in it is about to be replaced.
    void ExcludeParagraph(CParagraph* paragraph);

private:
    int SideOf(CParagraph* paragraph) const;
    bool FindRun(CParagraph* paragraph, int& begin, int& end) const;
    void StoreRange(int side, ITextPosition* start, ITextPosition* end);
    Korv::CPtr<ITextPosition> FindRunStartAfter(CParagraph* paragraph, CParagraph* last) const;
    Korv::CPtr<ITextPosition> FindRunEndBefore(CParagraph* paragraph, CParagraph* first) const;
    Korv::CPtr<ITextPosition> FindRunBeside(CParagraph* paragraph, CParagraph* stop, bool forward) const;

    CTextDocument* m_documents[2] = {nullptr, nullptr};
    Korv::CPtr<CTextRange> m_ranges[2];
    CParallelFragment* m_previous = nullptr;
    CParallelFragment* m_next = nullptr;
};

// The first maximal stretch at or after from whose "ZVK.Text.Fr" value is the given one (any value
// with null): touching strips of one value count as one run, as the fragment never merges them.
TEXT_API bool FindFragmentRun(CParagraph* paragraph, Korv::IObject* value, int from, int& begin, int& end);

// The side-checked index: 0 or 1, anything else an internal error.
TEXT_API int CheckedSide(int side);
// Two positions at one place once both are normalized forward.
TEXT_API bool IsSamePlace(const ITextPosition* a, const ITextPosition* b);
} // namespace Text
