// The paragraph: the leaf block that holds text. Its text always ends with the paragraph mark
// U+2029; every character carries an own character format, an optional character style, named
// data, string and object values, and may anchor aux bodies.
//
// Every change follows one order: precondition checks (internal errors, before anything
// changes), the undo event through the document, the change, then the notification. Offsets
// count UTF-16 code units; ranges are [begin, end).
//
// The order key places the paragraph in reading order among the document's paragraphs: keys
// strictly increase along the leaf walk over all bodies, 0 means none. Keys are given when the
// paragraph is linked and cleared when it is unlinked.
#pragma once

#include "engine/attributedrange.h"
#include "engine/blockimpl.h"
#include "engine/objectcallback.h"
#include "engine/paragraphcontent.h"
#include "engine/paragraphundo.h"
#include "engine/textsearch.h"
#include "tools/notifyimpl.h"

#include <text/paragraph.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace Text
{
class CTextDocument;
class CAttributePattern;
class CFormatPattern;
class IFormatPattern;

// Flags of the paragraph's operations.
inline constexpr int paragraphNotify = 0x01;
inline constexpr int paragraphNoPatternFormat = 0x02;
inline constexpr int paragraphRelativeToStyle = 0x04;
inline constexpr int paragraphNoUndo = 0x08;
inline constexpr int paragraphWithMark = 0x20;

class TEXT_API CParagraph : public CBlock,
                            public virtual IParagraph,
                            public CHeldNotifySourceImpl<IParagraphNotification>
{
public:
    CParagraph();
    CParagraph(ITextDocument* document, IStyle* style);
    CParagraph(ITextDocument* document, IStyle* style, const CCharFormat& charFormat,
               const CBlockFormat& blockFormat);
    ~CParagraph() override;

    using CBlock::AddListener;
    using CBlock::RemoveListener;
    using CHeldNotifySourceImpl<IParagraphNotification>::AddListener;
    using CHeldNotifySourceImpl<IParagraphNotification>::RemoveListener;

    // The engine's paragraph behind an interface pointer; null or another class is an internal
    // error.
    static CParagraph* FromInterface(IParagraph* paragraph);

    // Text.
    int GetLength() override { return m_content.GetLength(); }
    const Korv::CUnicodeString& GetTextRef() const { return m_content.Text; }
    // flags 0x01: the mark and U+FFFC read as a space.
    char16_t GetCharAt(int index, int flags) const;
    Korv::CUnicodeString GetText(int begin, int end, int flags) const;
    // A non-null pattern is refused until attribute patterns exist in the engine.
    void ReplaceText(int begin, int end, const Korv::CUnicodeString& text, IAttributePattern* pattern, int flags);
    // ReplaceText(0, 0, text, pattern of the first character, 0) when no character carries a
    // value or an anchor; false, with nothing changed, otherwise. A given format takes the place
    // of the pattern's format and the style (null: none) of its style.
    bool InsertBeforeUnvaluedText(const Korv::CUnicodeString& text, const CCharFormat* format = nullptr,
                                  IStyle* style = nullptr);
    // Replaces [begin, end) by a detached copy with all its attributes; end may be the length.
    void ReplaceWithRange(int begin, int end, const CAttributedRange& range, int flags);
    // Fills the copy with [begin, end) and its attributes; share takes each object value through
    // the current repeat-object operation's ShareOnce.
    void CopyToRange(CAttributedRange& range, int begin, int end, bool share) const;
    // A new range with [begin, end) and its attributes, the object values not shared.
    Korv::CPtr<CAttributedRange> CopyAttributedRange(int begin, int end) const;
    const CParagraphContent& GetContent() const { return m_content; }

    // Attribute values.
    int GetDataAt(const Korv::CUnicodeString& name, int offset) const;
    Korv::CUnicodeString GetStringAt(const Korv::CUnicodeString& name, int offset) const;
    Korv::IObject* GetObjectAt(const Korv::CUnicodeString& name, int offset) const;
    void SetData(const Korv::CUnicodeString& name, int value, int begin, int end);
    void AddData(const Korv::CUnicodeString& name, int value, int begin, int end);
    void SetString(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value, int begin, int end);
    void AddString(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value, int begin, int end);
    void SetObject(const Korv::CUnicodeString& name, Korv::IObject* value, int begin, int end);
    void AddObject(const Korv::CUnicodeString& name, Korv::IObject* value, int begin, int end);

    // The kinds' common forms, T being std::int32_t, Korv::CUnicodeString or
    // Korv::CPtr<Korv::IObject>: set (or add) with undo event and notification, and the strips of
    // a name around a range.
    template <class T> void PutValue(const Korv::CUnicodeString& name, const T& value, int begin, int end, bool add);
    // The strips of a name that overlap or touch [begin, end), whole and with their ages: all
    // that setting or adding a value there can change; false when the paragraph has no strip
    // array of the name at all. RestoreTouchingStrips puts them back in place of the strips that
    // touch the range now, without undo event or notification.
    template <class T>
    bool CollectTouchingStrips(const Korv::CUnicodeString& name, int begin, int end,
                               std::vector<CValueStrip<T>>& strips) const;
    template <class T>
    void RestoreTouchingStrips(const Korv::CUnicodeString& name, int begin, int end,
                               const std::vector<CValueStrip<T>>& strips);
    // Takes the name's strip array out of the kind's map; the name must be there.
    template <class T> void RemoveValueName(const Korv::CUnicodeString& name);

    // Runs of a value (objects by identity) at or after from, or the nearest before from.
    bool FindDataForward(int& begin, int& end, const Korv::CUnicodeString& name, int value, int from) const;
    bool FindStringForward(int& begin, int& end, const Korv::CUnicodeString& name,
                           const Korv::CUnicodeString& value, int from) const;
    bool FindObjectForward(int& begin, int& end, const Korv::CUnicodeString& name, Korv::IObject* value,
                           int from) const;
    bool FindDataBackward(int& begin, int& end, const Korv::CUnicodeString& name, int value, int from) const;
    bool FindStringBackward(int& begin, int& end, const Korv::CUnicodeString& name,
                            const Korv::CUnicodeString& value, int from) const;
    bool FindObjectBackward(int& begin, int& end, const Korv::CUnicodeString& name, Korv::IObject* value,
                            int from) const;
    // The run of a value that holds the character at `at`, or (before) the one before it.
    bool FindDataAround(int& begin, int& end, const Korv::CUnicodeString& name, int value, int at, bool before) const;
    bool FindStringAround(int& begin, int& end, const Korv::CUnicodeString& name, const Korv::CUnicodeString& value,
                          int at, bool before) const;
    bool FindObjectAround(int& begin, int& end, const Korv::CUnicodeString& name, Korv::IObject* value, int at,
                          bool before) const;
    bool FindAnyDataForward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const;
    bool FindAnyStringForward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const;
    bool FindAnyObjectForward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const;
    bool FindAnyDataBackward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const;
    bool FindAnyStringBackward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const;
    bool FindAnyObjectBackward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const;

    // Text search with the find flags (plain, whole words, word forms or wildcards): forward
    // from start, or backward for a match that ends at or before start.
    bool FindTextForward(int& begin, int& end, const Korv::CUnicodeString& pattern, const CFindSkipTable& skips,
                         const CWordForms& wordForms, int start, unsigned flags, unsigned short language) const;
    bool FindTextBackward(int& begin, int& end, const Korv::CUnicodeString& pattern, const CFindSkipTable& skips,
                          const CWordForms& wordForms, int start, unsigned flags, unsigned short language) const;
    // [begin, end) is bounded by separators, spaces, the paragraph start or its mark.
    bool IsWholeWordAt(int begin, int end, const Korv::CUnicodeSet& separators) const;
    // The next word from the offset (the previous one with findBackward) that does not run
    // across it.
    bool FindWord(int& begin, int& end, int offset, const Korv::CUnicodeSet& separators, unsigned flags) const;
    // Where a wildcard piece matches: the first place at or after offset, or with findBackward
    // the last one ending at or before it; -1 when none.
    int FindPiece(int offset, const Korv::CUnicodeString& piece, unsigned flags) const;
    static Korv::CArray<Korv::CUnicodeString> SplitWildcardPattern(const Korv::CUnicodeString& pattern);

    // Aux-body anchors.
    void AddAuxAnchor(IAuxBody* aux, int begin, int end);
    void RemoveAuxAnchors(IAuxBody* aux);
    bool FindAuxAnchor(IAuxBody* aux, int& begin, int& end) const;
    IAuxBody* GetFirstAuxAnchorAfter(int offset) const;
    int GetAuxAnchorCountAt(int offset) const;
    IAuxBody* GetAuxAnchorAt(int offset, int n) const;

    // -1 at the length; else the nearest place where any format, style, value or anchor changes.
    int GetAttributeRunEnd(int offset);

    // Character formats and styles.
    CCharFormat GetOwnCharFormatAt(int offset);
    IStyle* GetCharStyleAt(int offset);
    CCharFormat GetCharFormatAt(int offset, bool effective);
    CCharFormat GetEffectiveCharFormatAt(int offset, bool withDocumentDefault);
    CCharFormat GetCommonCharFormat(int begin, int end, bool withDocumentDefault);
    IStyle* GetCommonCharStyle(int begin, int end);
    void SetOwnCharFormat(const CCharFormat& format, int begin, int end, int flags);
    void ApplyOwnCharFormat(const CCharFormat& format, int begin, int end, int flags);
    using CBlock::SetCharFormat;
    void SetCharFormat(const CCharFormat& format, int begin, int end, bool relativeToStyle, int flags);
    void ChangeCharFormat(const CCharFormat& changes, int begin, int end);
    void SetCharStyle(IStyle* style, int begin, int end, int flags);
    int GetCharFormatRunEnd(int offset);

    // Attribute patterns of the characters. Union mode takes every value met in the range;
    // intersection mode the style and format of its first character and the values covering it
    // all. Flag paragraphRelativeToStyle takes effective formats.
    using CBlock::CreateAttributePattern;
    Korv::CPtr<CAttributePattern> CreateAttributePattern(int begin, int end, int flags, bool unite);
    void CollectPattern(CAttributePattern* pattern, int begin, int end, int flags, bool unite);
    void CollectFormatUnion(int begin, int end, CAttributePattern* pattern, int flags);
    void ApplyAttributePattern(CAttributePattern* pattern, int begin, int end, int flags);
    Korv::CPtr<CFormatPattern> GetFormatPatternAt(int offset);
    void ApplyFormatPattern(IFormatPattern* pattern, int begin, int end, int flags);
    bool MatchesFormatPattern(int offset, IFormatPattern* pattern);
    bool MatchesAttributePattern(int offset, IAttributePattern* pattern);

    // Structure.
    // Splits before the character at the offset; the rest moves into a new paragraph linked
    // after this one. A mark pattern is refused until attribute patterns exist.
    void Split(int offset, IAttributePattern* markPattern);
    // Joins the next sibling, when it is a paragraph; takeFormats takes its style and own formats.
    void MergeNext(bool takeFormats);
    void JoinSpanningObjectRuns();
    // The value an object laid onto [begin, end) becomes, so that a name stays held by one object
    // over one stretch of text; null drops it.
    Korv::IObject* TranslateObject(Korv::IObject* value, int begin, int end);

    // Order keys.
    std::uint64_t GetOrderKey() const { return m_orderKey; }
    // Every paragraph of the document gets a fresh key, in reading order.
    void RenumberOrderKeys();
    static std::uint64_t OrderKeyStep(std::uint64_t key);
    static constexpr std::uint64_t firstOrderKey = 0x0001000000000000ull;
    static constexpr std::uint64_t orderKeyCeiling = 0xFFFF000000000000ull;
    // Linked into a document and attached there: its order key and document are valid.
    bool IsInDocument() const { return GetDocument() && IsAttached(); }

    // Copies of the storage into a new empty paragraph, for the paragraph's copy operations.
    // Text, data and string values and character formats; character styles are imported into
    // the target's document.
    void CopyTextAndFormatsTo(CParagraph* target) const;
    // Object values, each shared or duplicated once in the current repeat-object operation; a
    // named text attribute whose name the target's document holds becomes the document's. Names
    // under which the pattern holds object values are left to the pattern.
    void CopyObjectAttributesTo(CParagraph* target, IAttributePattern* pattern, bool share) const;
    // Anchors in the target, over the same characters, the copies of this paragraph's aux bodies
    // made in the current repeat-object operation (whose anchors must have copies already).
    void CopyAuxAnchorsTo(CParagraph* target) const;

    // The archive: the storage, then the block record.
    void Serialize(Korv::CArchive& ar) override;
    // The storage alone. A load that fails leaves the paragraph as it was.
    void SerializeStorage(Korv::CArchive& ar);

    // CBlock
    void AssertValid() const override;
    void OnLinked() override;
    void OnUnlinked() override;
    bool IsParagraph() const override { return true; }
    CParagraph* AsParagraph() override { return this; }
    void OnAttach() override;
    void OnDetach() override;
    Korv::CPtr<CBlock> CreateEmpty(int flags) const override;
    void CopyContentTo(CBlock* target, int flags) const override;
    bool CopyFrom(CBlock* source, bool withContent, bool share) override;
    void Simplify(ISimplifyCallback* callback, int flags) override;
    void Normalize() override {}
    void PrependChild(IBlock* block) override;
    void AppendChild(IBlock* block) override;

protected:
    using CBlock::HeldListeners;
    CListenerArray<void>* HeldListeners(IParagraphNotification*, bool make) override { return KindListeners(make); }

private:
    using CParagraphSource = CHeldNotifySourceImpl<IParagraphNotification>;
    template <class... P, class... A> void Fire(void (IParagraphNotification::*operation)(P...), A&&... args)
    {
        CParagraphSource::Notify(operation, static_cast<IParagraph*>(this), std::forward<A>(args)...);
    }

    void CheckRange(int begin, int end) const;
    void CheckOffset(int offset) const;
    CTextDocument* GetEngineDocument() const;
    CNamedObjectCollection* GetNamedCollectionIfAttached() const;
    CObjectCollection<IAuxBody>* GetAuxCollectionIfAttached() const;
    void AssignOrderKey();
    void SpreadOrderKeysAround();
    // Tells the document that this paragraph may carry anchor strips now.
    void NoteAnchors() const;
    void AttachObjectValues();
    bool HoldsObjectStrip(Korv::IObject* value, int begin, int end) const;
    Korv::IObject* FindNamedNeighbour(const Korv::CUnicodeString& name, int begin, int end);
    Korv::IObject* FindNamedValueAt(const Korv::CUnicodeString& name, int offset) const;

    std::uint64_t m_orderKey = 0;
    CParagraphContent m_content;
};
} // namespace Text
