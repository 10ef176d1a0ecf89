// Parallel texts: two documents (side 0 and side 1) cut into the same chain of fragments, the
// i-th fragment holding a stretch of each side. Every character of a fragment's stretch carries
// the fragment as its object attribute "ZVK.Text.Fr", so the alignment travels with the text.
// Sides are ints: 0 or 1. Fragments are returned as plain pointers without an added reference.
#pragma once

#include <text/api.h>
#include <text/attributedobject.h>

#include <korv/array.h>
#include <korv/object.h>

namespace Text
{
class IAttributePattern;
class IBlock;
class IParagraph;
class ITextDocument;
class ITextPosition;
class ITextRange;

inline constexpr const char16_t* parallelTextClassName = u"ZVK.Text.ParallelText";
// Both the fragment's registered name and the attribute name its characters carry it under.
inline constexpr const char16_t* parallelFragmentClassName = u"ZVK.Text.Fr";
inline constexpr const char16_t* fragmentAttributeName = u"ZVK.Text.Fr";

class TEXT_API IParallelFragment : public virtual IAttributedObject
{
public:
    // A side other than 0 or 1 is an internal error.
    virtual ITextDocument* GetDocument(int side) = 0;
    // Any side other than 0 reads side 1.
    virtual bool IsSideEmpty(int side) = 0;
    virtual bool IsEmpty() = 0;
    // The first run of this fragment in the paragraph; false when it has none.
    virtual bool FindInParagraph(int* start, int* end, IBlock* paragraph) = 0;
    // Never null: an empty side gives an empty range at the end of the nearest earlier fragment
    // with text there, or at the document's start. The caller owns the range.
    virtual Korv::CPtr<ITextRange> GetRange(int side) = 0;
    // A pattern that makes text it is laid over belong to this fragment.
    virtual Korv::CPtr<IAttributePattern> CreateAttributePattern() = 0;
    virtual IParallelFragment* GetPrevious() = 0;
    virtual IParallelFragment* GetNext() = 0;
};

using CPositionArray = Korv::CArray<Korv::CPtr<ITextPosition>>;
using CFragmentArray = Korv::CArray<Korv::CPtr<IParallelFragment>>;

// The engine's parallel text also implements IUndoable: one receiver for the chain and both sides.
class TEXT_API IParallelText : public virtual IAttributedObject
{
public:
    virtual ITextDocument* GetDocument(int side) = 0;
    virtual void Simplify(int flags) = 0;
    // Copying between the sides and from other parallel texts.
    virtual void CopySide0ToSide1() = 0;
    virtual void ReplaceSide1Range(ITextRange* source, ITextRange* target) = 0;
    virtual IBlock* ReplaceSide1Block(IBlock* source, IBlock* target) = 0;
    virtual IBlock* InsertSide1Block(IBlock* source, IBlock* parent, IBlock* previous) = 0;
    virtual void SwapSides() = 0;
    virtual bool CopyFrom(IParallelText* other) = 0;
    virtual bool CopyFromOntoParagraphs(IParallelText* other,
                                        const Korv::CArray<Korv::CPtr<IParagraph>>& paragraphs) = 0;
    // The chain.
    virtual int GetFragmentCount() = 0;
    virtual IParallelFragment* GetFirstFragment() = 0;
    virtual IParallelFragment* GetLastFragment() = 0;
    // The fragment the character at the position carries, or null.
    virtual IParallelFragment* GetFragmentAt(int side, ITextPosition* position) = 0;
    // Editing the chain.
    virtual void Reset() = 0;
    virtual void SplitFragment(IParallelFragment* fragment, const CPositionArray& positions0,
                               const CPositionArray& positions1) = 0;
    virtual void FillEmptyLastFragment() = 0;
    virtual void MergeCells(int side, IParallelFragment* first, IParallelFragment* last,
                            IParallelFragment* target) = 0;
    virtual void MergeFragments(IParallelFragment* first, IParallelFragment* last) = 0;
    virtual void DeleteFragment(IParallelFragment* fragment) = 0;
    virtual void MoveToPrevious(int side, IParallelFragment* fragment) = 0;
    virtual void MoveToNext(int side, IParallelFragment* fragment) = 0;
    virtual Korv::CPtr<IParallelText> CreateFromFragments(IParallelFragment* first,
                                                          IParallelFragment* last) = 0;
    virtual void InsertParallelText(IParallelText* other, IParallelFragment* at) = 0;
};

// Listener of a parallel text's chain; the engine only calls it. Sources hold no reference.
class TEXT_API IParallelTextNotification
{
public:
    virtual void OnBeforeReset(IParallelText* text) = 0;
    virtual void OnAfterReset(IParallelText* text) = 0;
    virtual void OnCellSplit(IParallelText* text, int side, IParallelFragment* target,
                             const CPositionArray& positions, IParallelFragment* first) = 0;
    virtual void OnFragmentSplit(IParallelText* text, IParallelFragment* fragment,
                                 const CPositionArray& positions0, const CPositionArray& positions1) = 0;
    virtual void OnParagraphMarkMoved(IParallelText* text, IParallelFragment* from, IParallelFragment* to,
                                      int side) = 0;
    virtual void OnBeforeCellsMerge(IParallelText* text, int side, IParallelFragment* first,
                                    IParallelFragment* last, IParallelFragment* target) = 0;
    virtual void OnBeforeFragmentsMerge(IParallelText* text, const CFragmentArray& fragments) = 0;
    virtual void OnAfterCellsMerge(IParallelText* text, int side, IParallelFragment* first,
                                   IParallelFragment* last, IParallelFragment* target) = 0;
    virtual void OnAfterFragmentsMerge(IParallelText* text, const CFragmentArray& fragments) = 0;
    virtual void OnFragmentInserted(IParallelText* text, IParallelFragment* fragment,
                                    IParallelFragment* inserted) = 0;
    virtual void OnMovedToPrevious(IParallelText* text, int side, IParallelFragment* fragment) = 0;
    virtual void OnMovedToNext(IParallelText* text, int side, IParallelFragment* fragment) = 0;
    virtual void OnFragmentRemoved(IParallelText* text, IParallelFragment* fragment) = 0;
    virtual void OnBeforeSide1Rebuilt(IParallelText* text) = 0;
    virtual void OnAfterSide1Rebuilt(IParallelText* text) = 0;
    virtual void OnBeforeSidesSwapped(IParallelText* text) = 0;
    virtual void OnAfterSidesSwapped(IParallelText* text) = 0;

protected:
    ~IParallelTextNotification() = default;
};
} // namespace Text
