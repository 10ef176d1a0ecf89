// The text engine's document: it owns the main body and the block tree under it, the ordered
// aux-body collection, the named-object collection, its own named attributes, the paragraph
// count and limit, the undo receiver hook and the source of ITextNotification.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/attributedobjectimpl.h"
#include "engine/bodyimpl.h"
#include "engine/objectcollection.h"
#include "engine/undoableimpl.h"
#include "tools/notifyimpl.h"

#include <text/attributedrange.h>
#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>
#include <text/style.h>

#include <korv/exception.h>

#include <vector>

namespace Text
{
class CParagraph;
class CAttributePattern;
class IObjectCallback;
struct CFindPlan;

inline constexpr Korv::CError ERR_TEXT_TOO_LARGE{u"ERR_TEXT_TOO_LARGE"};

class TEXT_API CTextDocument : public virtual ITextDocument,
                               public CAttributedObject,
                               public CNotifySourceImpl<INotifySource<ITextNotification>>,
                               public CUndoableImpl,
                               public IPatternValidateCallback
{
public:
    CTextDocument();
    ~CTextDocument() override;

    IBody* GetBody() override;
    bool IsEmpty() override;
    void CreateBody() override;
    int Simplify(int flags) override;
    void Normalize() override;
    void SetParagraphLimit(int limit) override;
    int GetParagraphLimit() override;
    IAuxBody* CreateAuxBody(ITextPosition* start, ITextPosition* end) override;
    void DeleteAuxBody(IAuxBody* aux) override;
    int GetAuxBodyCount() override;
    IAuxBody* GetAuxBody(int index) override;
    int GetAuxBodyCountAt(ITextPosition* position) override;
    IAuxBody* GetAuxBodyAt(ITextPosition* position, int n) override;
    void DeleteAllAuxBodies() override;
    Korv::CPtr<ITextPosition> GetStart() override;
    Korv::CPtr<ITextPosition> GetEnd() override;
    Korv::CPtr<ITextPosition> CreateMovedPosition(ITextPosition* position, int count) override;
    Korv::CPtr<ITextPosition> CreatePosition(IParagraph* paragraph, int offset) override;
    Korv::CPtr<ITextRange> CreateRange(ITextPosition* start, ITextPosition* end) override;
    IStyleCollection* GetStyleCollection(ITextPosition* position) override;
    CCharFormat GetDefaultCharFormat(int kind) const override;
    CBlockFormat GetDefaultBlockFormat(int kind) const override;
    char16_t GetChar(ITextPosition* position, int flags) override;
    Korv::CUnicodeString GetTextByLength(ITextPosition* start, int length, int flags) override;
    Korv::CUnicodeString GetText(ITextPosition* start, ITextPosition* end, int flags) override;
    void ReplaceTextByPieces(const Korv::CArray<Korv::CPtr<Korv::IObject>>& pieces, ITextPosition* start,
                             ITextPosition* end, IAttributePattern* format) override;
    Korv::CPtr<ITextPosition> ReplaceText(const Korv::CUnicodeString& text, ITextPosition* start,
                                          ITextPosition* end, IAttributePattern* format, int flags) override;
    Korv::CPtr<ITextPosition> ReplaceTextWithFormat(const Korv::CUnicodeString& text, ITextPosition* start,
                                                    ITextPosition* end, IAttributePattern* format, int flags,
                                                    const CCharFormat& charFormat,
                                                    IStyle* charStyle) override;
    Korv::CPtr<ITextRange> Find(const Korv::CUnicodeString& pattern, ITextPosition* from, int flags,
                                unsigned short language) override;
    Korv::CPtr<ITextPosition> FindCharOfSetInRange(const Korv::CUnicodeSet& set, ITextPosition* start,
                                                   ITextPosition* end, int flags) override;
    Korv::CPtr<ITextPosition> FindCharOfSet(const Korv::CUnicodeSet& set, ITextPosition* from,
                                            int flags) override;
    void SplitParagraph(ITextPosition* at, IAttributePattern* markFormat) override;
    CCharFormat GetCharFormat(ITextPosition* position, bool withStyle) override;
    void SetCharFormat(const CCharFormat& format, ITextPosition* start, ITextPosition* end,
                       bool relativeToStyle) override;
    CCharFormat GetCommonCharFormat(ITextPosition* start, ITextPosition* end, bool withDefault) override;
    void ChangeCharFormat(const CCharFormat& changes, ITextPosition* start, ITextPosition* end) override;
    CBlockFormat GetBlockFormat(ITextPosition* start, ITextPosition* end) override;
    void SetBlockFormat(const CBlockFormat& format, ITextPosition* start, ITextPosition* end,
                        bool onlyDifferences) override;
    IStyle* GetCommonCharStyle(ITextPosition* start, ITextPosition* end) override;
    IStyle* GetCharStyle(ITextPosition* position) override;
    void SetCharStyle(IStyle* style, ITextPosition* start, ITextPosition* end) override;
    Korv::CPtr<ITextPosition> FindCharStyleRunEnd(ITextPosition* from, int flags) override;
    Korv::CPtr<IFormatPattern> GetFormatPattern(ITextPosition* start, ITextPosition* end) override;
    void ApplyFormatPattern(IFormatPattern* pattern, ITextPosition* start, ITextPosition* end) override;
    int GetDataAttribute(const Korv::CUnicodeString& name, ITextPosition* position) override;
    void SetDataAttribute(const Korv::CUnicodeString& name, int value, ITextPosition* start,
                          ITextPosition* end) override;
    void AddDataAttribute(const Korv::CUnicodeString& name, int value, ITextPosition* start,
                          ITextPosition* end) override;
    Korv::CUnicodeString GetStringAttribute(const Korv::CUnicodeString& name,
                                            ITextPosition* position) override;
    void SetStringAttribute(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value,
                            ITextPosition* start, ITextPosition* end) override;
    void AddStringAttribute(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value,
                            ITextPosition* start, ITextPosition* end) override;
    Korv::IObject* GetObjectAttribute(const Korv::CUnicodeString& name, ITextPosition* position) override;
    void SetObjectAttribute(const Korv::CUnicodeString& name, Korv::IObject* value, ITextPosition* start,
                            ITextPosition* end) override;
    void AddObjectAttribute(const Korv::CUnicodeString& name, Korv::IObject* value, ITextPosition* start,
                            ITextPosition* end) override;
    Korv::IObject* GetObjectAttributeDirect(const Korv::CUnicodeString& name,
                                            ITextPosition* position) override;
    Korv::CPtr<ITextRange> FindDataRunInRange(const Korv::CUnicodeString& name, int value,
                                              ITextRange* range) override;
    Korv::CPtr<ITextRange> FindDataRun(const Korv::CUnicodeString& name, int value, ITextPosition* from,
                                       int flags) override;
    Korv::CPtr<ITextRange> FindObjectRunInRange(const Korv::CUnicodeString& name, Korv::IObject* value,
                                                ITextRange* range) override;
    Korv::CPtr<ITextRange> FindObjectRun(const Korv::CUnicodeString& name, Korv::IObject* value,
                                         ITextPosition* from, int flags) override;
    Korv::CPtr<ITextRange> FindStringRunInRange(const Korv::CUnicodeString& name,
                                                const Korv::CUnicodeString& value,
                                                ITextRange* range) override;
    Korv::CPtr<ITextRange> FindStringRun(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value,
                                         ITextPosition* from, int flags) override;
    Korv::CPtr<ITextRange> FindLastDataRunInRange(const Korv::CUnicodeString& name, int value,
                                                  ITextRange* range) override;
    Korv::CPtr<ITextRange> FindLastDataRun(const Korv::CUnicodeString& name, int value, ITextPosition* from,
                                           int flags) override;
    Korv::CPtr<ITextRange> FindLastObjectRunInRange(const Korv::CUnicodeString& name, Korv::IObject* value,
                                                    ITextRange* range) override;
    Korv::CPtr<ITextRange> FindLastObjectRun(const Korv::CUnicodeString& name, Korv::IObject* value,
                                             ITextPosition* from, int flags) override;
    Korv::CPtr<ITextRange> FindLastStringRunInRange(const Korv::CUnicodeString& name,
                                                    const Korv::CUnicodeString& value,
                                                    ITextRange* range) override;
    Korv::CPtr<ITextRange> FindLastStringRun(const Korv::CUnicodeString& name,
                                             const Korv::CUnicodeString& value, ITextPosition* from,
                                             int flags) override;
    Korv::CPtr<ITextRange> FindAnyDataRunInRange(const Korv::CUnicodeString& name,
                                                 ITextRange* range) override;
    Korv::CPtr<ITextRange> FindAnyDataRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                          int flags) override;
    Korv::CPtr<ITextRange> FindAnyObjectRunInRange(const Korv::CUnicodeString& name,
                                                   ITextRange* range) override;
    Korv::CPtr<ITextRange> FindAnyObjectRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                            int flags) override;
    Korv::CPtr<ITextRange> FindAnyStringRunInRange(const Korv::CUnicodeString& name,
                                                   ITextRange* range) override;
    Korv::CPtr<ITextRange> FindAnyStringRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                            int flags) override;
    Korv::CPtr<ITextRange> FindLastAnyDataRunInRange(const Korv::CUnicodeString& name,
                                                     ITextRange* range) override;
    Korv::CPtr<ITextRange> FindLastAnyDataRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                              int flags) override;
    Korv::CPtr<ITextRange> FindLastAnyObjectRunInRange(const Korv::CUnicodeString& name,
                                                       ITextRange* range) override;
    Korv::CPtr<ITextRange> FindLastAnyObjectRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                                int flags) override;
    Korv::CPtr<ITextRange> FindLastAnyStringRunInRange(const Korv::CUnicodeString& name,
                                                       ITextRange* range) override;
    Korv::CPtr<ITextRange> FindLastAnyStringRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                                int flags) override;
    Korv::CPtr<ITextPosition> FindFormatRunEnd(ITextPosition* from, int flags) override;
    Korv::CPtr<IAttributePattern> CreateAttributePattern(ITextPosition* start, ITextPosition* end,
                                                         bool collectAll) override;
    Korv::CPtr<IAttributePattern> GetAttributePatternAt(ITextPosition* position) override;
    void ApplyAttributePattern(IAttributePattern* pattern, ITextPosition* start, ITextPosition* end) override;
    Korv::CPtr<IDiffAttributePattern> CompareFormatting(ITextPosition* a, ITextPosition* b,
                                                        bool withStyle) override;
    Korv::CPtr<IAttributedRange> CopyAttributedRange(ITextPosition* start, ITextPosition* end) override;
    IHyperLink* CreateHyperLink(ITextPosition* start, ITextPosition* end) override;
    IHyperLink* GetHyperLink(ITextPosition* position) override;
    IBookmark* CreateBookmark(ITextPosition* start, ITextPosition* end,
                              const Korv::CUnicodeString& name) override;
    IBookmark* GetBookmark(ITextPosition* position) override;
    IPicture* InsertPicture(ITextPosition* position) override;
    IPicture* GetPicture(ITextPosition* position) override;
    bool HasNamedObject(const Korv::CUnicodeString& name) override;
    Korv::CPtr<ITextDocument> CreateDocumentFromRanges(const Korv::CArray<Korv::CPtr<ITextRange>>& ranges,
                                                       bool trimAncestors) override;
    Korv::CPtr<ITextPosition> InsertDocument(ITextDocument* source, ITextPosition* start, ITextPosition* end,
                                             IAttributePattern* format) override;
    bool IsValidFor(ITextDocument* document) override { return document == this; }
    void Serialize(Korv::CArchive& ar) override;

    // Fired by the block tree for every block that becomes attached or stops being attached.
    void NotifyBlockAttached(IBlock* parent, IBlock* block);
    void NotifyBlockDetached(IBlock* parent, IBlock* block);
    bool HasTextListeners() const { return GetListenerCount() > 0; }
    // Called by a paragraph's attach and detach: a paragraph beyond the limit is refused with
    // ERR_TEXT_TOO_LARGE before anything is counted.
    void CountAttachedParagraph();
    void CountDetachedParagraph();
    int GetParagraphCount() const { return m_paragraphCount; }
    // Raises ERR_TEXT_TOO_LARGE when adding count paragraphs would pass the limit.
    void CheckParagraphRoom(int count) const;

    CNamedObjectCollection& GetNamedObjects() { return m_namedObjects; }
    CObjectCollection<IAuxBody>& GetAuxBodies() { return m_auxBodies; }
    std::uint64_t GetBlockAuxBodiesChangeCount() override { return m_blockAuxBodiesChanges; }
    void NoteBlockAuxBodiesChanged() { ++m_blockAuxBodiesChanges; }
    CBodyItem* GetMainBody() const { return m_body.Get(); }
    bool GetSeparateLastParagraph() const { return m_separateLastParagraph; }
    void SetSeparateLastParagraph(bool on) { m_separateLastParagraph = on; }
    bool AreOrderKeysSuspended() const { return m_orderKeysSuspended; }
    void SetOrderKeysSuspended(bool on) { m_orderKeysSuspended = on; }
    // Keys stay as they are while one of these lives, also when an exception ends it.
    class COrderKeysSuspended
    {
    public:
        explicit COrderKeysSuspended(CTextDocument& document) : m_document(document)
        {
            m_document.SetOrderKeysSuspended(true);
        }
        ~COrderKeysSuspended() { m_document.SetOrderKeysSuspended(false); }
        COrderKeysSuspended(const COrderKeysSuspended&) = delete;
        COrderKeysSuspended& operator=(const COrderKeysSuspended&) = delete;

    private:
        CTextDocument& m_document;
    };

    // The bodies beside a body in reading order (the main body, then the aux bodies in collection
    // order); null for the ends and for blocks that are no body of this document.
    CBlock* GetPreviousBody(const CBlock* block) const;
    CBlock* GetNextBody(const CBlock* block) const;
    // The collection index where an aux body anchored at the position belongs: before the first
    // one anchored after it in its body, else after the last one anchored in its body or in a
    // body before it.
    int GetAuxBodyInsertIndex(ITextPosition* position);
    // True when a listed aux body may be anchored at text (and so have strips in paragraphs).
    bool HasTextAnchoredAuxBodies() const;
    // Bounds of where anchors stand: for each body, no attached paragraph of it after the key
    // noted carries an anchor strip. A paragraph that may have gained strips is noted; keys that
    // change are noted again by their renumbering, which also forgets what anchors left.
    void NoteAnchoredParagraph(const CParagraph* paragraph);
    void ForgetAnchorBounds();
    // Whether a paragraph at or after this one in its body may carry anchor strips.
    bool MayHaveAnchorsFrom(const CParagraph* paragraph);
    // The highest key noted for the paragraph's body (0: none), or all ones when none is known.
    std::uint64_t AnchorKeyBound(const CParagraph* paragraph);
    // A detached paragraph leaves the paragraphs noted for every aux body.
    void ForgetAnchoredParagraph(const CParagraph* paragraph);
    // The first paragraph in reading order of the root that carries the aux body's strips, found
    // among the paragraphs noted for it. False when the answer is not known that way (order keys
    // suspended or missing, or no noted paragraph carries it): the caller walks the root.
    bool FindFirstAnchoredParagraph(IAuxBody* aux, const CBlock* root, const CParagraph*& first) const;
    // The first (last) paragraph in reading order, or null.
    CParagraph* GetFirstParagraph() const;
    CParagraph* GetLastParagraph() const;

    // Range operations. The character that a reading operation reads for an empty range at the
    // position: the one before it, or the paragraph's first at offset 0.
    Korv::CPtr<ITextPosition> GetPrecedingCharPosition(ITextPosition* position);
    // Where an operation from an optional position starts, and the range it may cover: flag
    // 0x10000000 keeps it inside the body of its start.
    Korv::CPtr<ITextPosition> GetSearchStart(ITextPosition* from, int flags, bool backward);
    Korv::CPtr<ITextRange> GetSearchScope(ITextPosition* start, int flags, bool backward);
    // Where a run search from an optional position reads its first character (a start after a
    // paragraph's mark reads the next paragraph), with its scope; null when nothing is left to
    // read. FollowRun then walks the pieces while alike(paragraph, begin) holds for the piece's
    // first character, each piece's run ending where runEnd says, and gives the last run end.
    Korv::CPtr<ITextPosition> StartRunSearch(ITextPosition* from, int flags, Korv::CPtr<ITextRange>& scope);
    Korv::CPtr<ITextPosition> FollowRun(ITextPosition* start, ITextPosition* scopeEnd, bool stopAtMark,
                                        const std::function<bool(CParagraph*, int)>& alike,
                                        int (CParagraph::*runEnd)(int));
    // A pattern of [start, end), bound to this document: in common mode the first character's
    // style and format with the values covering the whole range, in union mode everything met.
    // An empty range takes its neighbours. A base pattern is laid over the result.
    Korv::CPtr<IAttributePattern> MakeAttributePattern(ITextPosition* start, ITextPosition* end,
                                                       IAttributePattern* base, bool collectAll);
    // The range a pattern is made from: an empty one becomes the characters beside it.
    Korv::CPtr<ITextRange> GetPatternRange(ITextPosition* start, ITextPosition* end);
    // An insertion of the text at the start of the paragraph, as the replacement would make it;
    // adjust, when given, changes the pattern before the text takes it.
    Korv::CPtr<ITextPosition> InsertAtParagraphStart(CParagraph* paragraph, const Korv::CUnicodeString& text,
                                                     ITextPosition* start, ITextPosition* end,
                                                     IAttributePattern* format,
                                                     const std::function<void(CAttributePattern&)>& adjust);

    // Copies the ranges of this document, in list order, into the target, whose main body must
    // be empty, in one repeat-object operation: the containers between the body and each range's
    // paragraphs (with trimAncestors only those the range needs), the paragraphs cut to the
    // range, and the aux bodies anchored in what was copied.
    void CopyRangesInto(CTextDocument& target, const Korv::CArray<Korv::CPtr<ITextRange>>& ranges,
                        bool trimAncestors);
    // Copies of the source's children after previousCopy, or first under parentCopy, recursively.
    void CloneChildBlocks(CBlock* source, CBlock* parentCopy, CBlock* previousCopy,
                          CAttributePattern* pattern);

    // The engine's document behind an interface pointer; anything else is an internal error.
    static CTextDocument& FromInterface(ITextDocument* document);

private:
    class CAuxCallback;

public:
    // An aux batch for the edits of one operation, closed also when an exception leaves it.
    class CAuxBatch
    {
    public:
        explicit CAuxBatch(CTextDocument& document) : m_callback(document.m_auxCallback)
        {
            m_callback.BeginBatch();
        }
        ~CAuxBatch() { m_callback.EndBatch(); }
        CAuxBatch(const CAuxBatch&) = delete;
        CAuxBatch& operator=(const CAuxBatch&) = delete;

    private:
        CAuxCallback& m_callback;
    };

    // Copies the source's main body into the empty frame of this document in one repeat-object
    // operation, then the aux bodies that the copy took along, until none is left.
    void CopyBodyIntoFrame(ITextDocument* source, IFrame* frame);
    // A copy of the source block (and its subtree) after previous, or first under parent when
    // previous is null; copied paragraphs take the pattern's values. The copy is the answer.
    IBlock* InsertBlockCopy(IBlock* source, IBlock* parent, IBlock* previous, IAttributePattern* format);
    // The target leaves its parent and a copy of the source takes its place.
    IBlock* ReplaceBlockWithCopy(IBlock* source, IBlock* target, IAttributePattern* format);
    // For a document of the same block structure as the source, inside a current repeat-object
    // operation: the source's attributes, named objects paired by position and the blocks'
    // attributes, shared or duplicated. False at the first block that does not match (blocks
    // before it stay changed).
    bool TakeAttributesFrom(ITextDocument* source, bool share);
    // This document's content becomes a copy of the source's, inside a current operation.
    void CopyDocumentContent(ITextDocument* source);
    // Replaces [start, end) by a copy of the whole source document; copied paragraphs take the
    // format's values, less the object values the filter refuses. The answer is the position
    // after the inserted text.
    Korv::CPtr<ITextPosition> InsertDocumentCopy(ITextDocument* source, ITextPosition* start,
                                                 ITextPosition* end, IAttributePattern* format,
                                                 IObjectCallback* filter);
    // The simplification worker; the callback keeps the object attributes it reserves.
    void SimplifyWith(ISimplifyCallback* callback, int flags);

private:
    // Lists an aux body where it asks to be and attaches it while anything holds it.
    class CAuxCallback : public IObjectCollectionCallback<IAuxBody>
    {
    public:
        explicit CAuxCallback(CTextDocument* document) : m_document(document) {}
        int GetInsertIndex(IAuxBody* aux) override;
        // Marked: may be anchored at text.
        bool IsMarked(IAuxBody* aux) override;
        void OnAdded(IAuxBody* aux) override;
        void OnRemoved(IAuxBody* aux) override;
        void OnOrderChanging() override;

        // Inside a batch a body listed again takes its place beside the ones listed before it
        // when the batch began.
        void BeginBatch();
        void EndBatch();

    private:
        CTextDocument* m_document;
        // The order as the batch began, taken when it first changes, and each body's place in it.
        void TakeSnapshot();
        std::vector<Korv::CPtr<IAuxBody>> m_snapshot;
        std::unordered_map<const IAuxBody*, size_t> m_snapshotPlaces;
        bool m_snapshotTaken = false;
        int m_depth = 0;
    };

    // Lists and fills the aux bodies copied in the current operation.
    void CopyReferencedAuxBodies(CTextDocument& from, CAttributePattern* pattern);
    bool TakeBlockAttributesFrom(CBlock* block, CBlock* source, bool share);
    std::vector<Korv::CPtr<IAuxBody>> ListedAuxBodies() const;
    // The aux bodies listed now but not in before move together to the index among the others.
    void ListCopiesAt(const std::vector<Korv::CPtr<IAuxBody>>& before, int index);

    // The archive's fields after the version.
    void StoreArchive(Korv::CArchive& ar);
    void LoadArchive(Korv::CArchive& ar);
    void LoadAuxBodyOrder(Korv::CArchive& ar, int announced);
    void ClearForLoading();

    int FirstListedStartingAfter(CParagraph* paragraph, int offset) const;
    void SetParagraphBlockFormat(CParagraph* paragraph, const CBlockFormat& format, bool onlyDifferences);

    // The attached paragraphs noted with strips of each aux body, and the reverse, so that a
    // body's anchor is found without walking the text before it. An entry may be stale (its strip
    // since gone) but never outlives its paragraph's attachment. Before the bodies, so that it
    // outlives them.
    std::unordered_map<IAuxBody*, std::unordered_set<const CParagraph*>> m_anchorParagraphs;
    std::unordered_map<const CParagraph*, std::vector<IAuxBody*>> m_paragraphAnchors;
    CNamedObjectCollection m_namedObjects;
    Korv::CPtr<CBodyItem> m_body;
    CAuxCallback m_auxCallback{this};
    CObjectCollection<IAuxBody> m_auxBodies{&m_auxCallback};
    std::uint64_t m_blockAuxBodiesChanges = 1;
    bool m_separateLastParagraph = true;
    int m_paragraphLimit = -1;
    int m_paragraphCount = 0;
    bool m_orderKeysSuspended = false;
    // What NoteAnchoredParagraph keeps; unknown while a noted paragraph had no usable key.
    std::unordered_map<const CBlock*, std::uint64_t> m_anchorKeyBounds;
    bool m_anchorBoundsKnown = true;
    // The last find's prepared pattern.
    std::shared_ptr<const CFindPlan> m_lastFind;
};
} // namespace Text
