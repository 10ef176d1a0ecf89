// The paragraph's text, its attribute values and its aux-body anchors.
#include "engine/paragraphimpl.h"
#include <text/cachedcast.h>
#include "engine/attributepattern.h"

#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"

#include <algorithm>

namespace Text
{
namespace
{
// This is the whole text of an empty paragraph. Both constructors that build the content start
// from it, so the length is at least 1 from the beginning and the mark is the last character.
const Korv::CUnicodeString markText = Korv::CUnicodeString::FromChar(paragraphMark);

// Both characters take one UTF-16 unit, as a space does, so replacing them with spaces keeps each
// offset in the returned text equal to the offset in the paragraph.
bool IsSpecial(char16_t ch)
{
    return ch == paragraphMark || ch == objectReplacementChar;
}

// What differs between the three kinds of attribute values.
template <class T> struct CValueKind;

// Data values are stored as they are given, so Wrap and Unwrap pass them through and the
// collection argument has no use. It is there so that the shared templates can call each kind in
// the same way.
template <> struct CValueKind<std::int32_t>
{
    static CMapArray<std::int32_t>& Map(CParagraphContent& c) { return c.Data; }
    static const CMapArray<std::int32_t>& Map(const CParagraphContent& c) { return c.Data; }
    static std::int32_t Wrap(std::int32_t v, CNamedObjectCollection*) { return v; }
    static std::int32_t Unwrap(std::int32_t v) { return v; }
    static constexpr auto notify = &IParagraphNotification::OnDataAttributeChanged;
    static constexpr auto record = &RecordSetDataUndo;
};

// Strings are also stored unchanged. Wrap returns the caller's reference rather than a copy, so
// its result must not outlive the value passed in.
template <> struct CValueKind<Korv::CUnicodeString>
{
    static CMapArray<Korv::CUnicodeString>& Map(CParagraphContent& c) { return c.Strings; }
    static const CMapArray<Korv::CUnicodeString>& Map(const CParagraphContent& c) { return c.Strings; }
    static const Korv::CUnicodeString& Wrap(const Korv::CUnicodeString& v, CNamedObjectCollection*) { return v; }
    static Korv::CUnicodeString Unwrap(const Korv::CUnicodeString& v) { return v; }
    static constexpr auto notify = &IParagraphNotification::OnStringAttributeChanged;
    static constexpr auto record = &RecordSetStringUndo;
};

// For objects the stored type differs from T: the map holds CNamedCollectionRef while callers and
// undo work with plain CPtr values. Every passage between the two therefore goes through Wrap or
// Unwrap.
template <> struct CValueKind<Korv::CPtr<Korv::IObject>>
{
    static CMapArray<CNamedCollectionRef>& Map(CParagraphContent& c) { return c.Objects; }
    static const CMapArray<CNamedCollectionRef>& Map(const CParagraphContent& c) { return c.Objects; }
    // The temporary holder is released after the strip took its own registration.
    static CNamedCollectionRef Wrap(const Korv::CPtr<Korv::IObject>& v, CNamedObjectCollection* named)
    {
        // The collection is null for a paragraph that is not in a document, see
        // GetNamedCollectionIfAttached.
        return CNamedCollectionRef(v.Get(), named);
    }
    // The result is an owning pointer without a collection, so a list of collected strips keeps
    // its objects alive after the map has dropped them.
    static Korv::CPtr<Korv::IObject> Unwrap(const CNamedCollectionRef& v) { return Korv::CPtr<Korv::IObject>(v.Get()); }
    static constexpr auto notify = &IParagraphNotification::OnObjectAttributeChanged;
    static constexpr auto record = &RecordSetObjectUndo;
};
} // namespace

CParagraph::CParagraph()
{
    m_content.Reset(markText);
}

namespace
{
// A paragraph outside the tree has no state for undo to restore: undoing its insertion takes it
// out again, and a property event undone after that would meet a paragraph without a document.
class CNoUndoWhileMade
{
public:
    // A null document, or one that is not IUndoable, leaves both members null and makes the guard
    // do nothing.
    explicit CNoUndoWhileMade(ITextDocument* document)
        : m_document(dynamic_cast<IUndoable*>(document)),
          m_receiver(m_document ? m_document->DetachUndoReceiver() : nullptr)
    {
    }
    ~CNoUndoWhileMade()
    {
        // A receiver can only have come from a non-null m_document, so this one test covers both
        // pointers. If no receiver was installed before, none is put back.
        if (m_receiver)
            m_document->SetUndoReceiver(m_receiver.Get());
    }
    // A copy would put the same receiver back a second time, at a moment when another guard may
    // have detached it on purpose.
    CNoUndoWhileMade(const CNoUndoWhileMade&) = delete;
    CNoUndoWhileMade& operator=(const CNoUndoWhileMade&) = delete;

private:
    // This must stay declared before m_receiver, because members are initialized in declaration
    // order and the receiver is fetched through it.
    IUndoable* m_document;
    Korv::CPtr<IUndoReceiver> m_receiver;
};
} // namespace

// The document is set before the style, so SetStyle already runs on a paragraph that knows its
// document. The guard comes to life only after SetDocument and covers the style change alone.
CParagraph::CParagraph(ITextDocument* document, IStyle* style)
{
    m_content.Reset(markText);
    SetDocument(document);
    CNoUndoWhileMade quiet(document);
    if (style)
        SetStyle(style);
}

// The delegated constructor has finished by the time this body runs, and its guard has already put
// the undo receiver back. The formats therefore need a guard of their own.
CParagraph::CParagraph(ITextDocument* document, IStyle* style, const CCharFormat& charFormat,
                       const CBlockFormat& blockFormat)
    : CParagraph(document, style)
{
    CNoUndoWhileMade quiet(document);
    SetCharFormat(charFormat);
    SetBlockFormat(blockFormat);
}

CParagraph::~CParagraph() = default;

CParagraph* CParagraph::FromInterface(IParagraph* paragraph)
{
    auto* engine = CachedCast<CParagraph>(paragraph);
    KORV_ASSERT(engine);
    return engine;
}

// The begin must lie on an existing character, the mark included, while the end may equal the
// length. For a text of length 3, [2, 3) and the empty [2, 2) pass, but [3, 3) fails: nothing can
// be inserted behind the mark.
void CParagraph::CheckRange(int begin, int end) const
{
    const int length = m_content.GetLength();
    KORV_ASSERT(begin >= 0 && begin < length && end >= begin && end <= length);
}

// The offset of the mark is accepted, the length is not.
void CParagraph::CheckOffset(int offset) const
{
    KORV_ASSERT(offset >= 0 && offset < m_content.GetLength());
}

// The result is null without a document. The two collection getters below dereference it
// unchecked, which holds because IsInDocument includes a non-null document.
CTextDocument* CParagraph::GetEngineDocument() const
{
    ITextDocument* document = GetDocument();
    return document ? &CTextDocument::FromInterface(document) : nullptr;
}

// Values of a paragraph outside a document are stored with a null collection. Asking for the
// collection at each use, instead of keeping it, follows the paragraph as it is linked and
// unlinked.
CNamedObjectCollection* CParagraph::GetNamedCollectionIfAttached() const
{
    return IsInDocument() ? &GetEngineDocument()->GetNamedObjects() : nullptr;
}

CObjectCollection<IAuxBody>* CParagraph::GetAuxCollectionIfAttached() const
{
    return IsInDocument() ? &GetEngineDocument()->GetAuxBodies() : nullptr;
}

char16_t CParagraph::GetCharAt(int index, int flags) const
{
    CheckOffset(index);
    const char16_t ch = m_content.Text[index];
    return (flags & textSpecialsAsSpaces) && IsSpecial(ch) ? u' ' : ch;
}

// The replacement by spaces works on the extracted copy, so the paragraph's own text keeps its
// mark and object characters.
Korv::CUnicodeString CParagraph::GetText(int begin, int end, int flags) const
{
    CheckRange(begin, end);
    Korv::CUnicodeString text = m_content.Text.Mid(begin, end - begin);
    if (flags & textSpecialsAsSpaces)
        for (int i = 0; i < text.Length(); ++i)
            if (IsSpecial(text[i]))
                text.SetAt(i, u' ');
    return text;
}

// Without paragraphWithMark, a range that reaches the length is cut back to leave the mark alone.
// In a text of length 4, replacing [1, 4) becomes [1, 3), and [3, 4) becomes the empty [3, 3), an
// insertion before the mark. CheckRange has ensured begin < length, so the cut can't put the end
// before the begin.
void CParagraph::ReplaceText(int begin, int end, const Korv::CUnicodeString& text, IAttributePattern* pattern,
                             int flags)
{
    CheckRange(begin, end);
    CAttributePattern* engine = pattern ? CAttributePattern::FromInterface(pattern) : nullptr;
    const int length = m_content.GetLength();
    if (end == length && !(flags & paragraphWithMark))
        end = length - 1;
    // A replacement of the mark must bring a new one, or the paragraph would lose its end.
    KORV_ASSERT(end < length || text.Last() == paragraphMark);
    // Nothing would change, so neither an undo event nor a notification is made. The test comes
    // after the cut, so that a range which held just the mark counts as empty too.
    if (begin == end && text.IsEmpty())
        return;
    const int count = text.Length();
    // The event is recorded while the old characters are still in [begin, end); after the
    // replacement they could no longer be read from the paragraph.
    RecordReplaceTextUndo(GetDocument(), this, begin, end, count);
    Fire(&IParagraphNotification::OnBeforeTextReplace, begin, end);
    m_content.ReplaceText(begin, end, text);
    // New characters have empty own formats until the pattern gives them its attributes.
    if (engine && count > 0)
        ApplyAttributePattern(engine, begin, begin + count, flags | paragraphNoUndo);
    // Listeners hear of the replacement after the pattern is applied, so they find the new
    // characters with their final attributes. They get the old range and the new count: replacing
    // [2, 5) by 4 characters reports 2, 5 and 4, a growth by one.
    Fire(&IParagraphNotification::OnTextReplaced, begin, end, count);
}

// The first character's pattern then holds its style and own format alone, so they are applied
// to the new characters as the pattern would apply them, without making one.
bool CParagraph::InsertBeforeUnvaluedText(const Korv::CUnicodeString& text, const CCharFormat* given,
                                          IStyle* givenStyle)
{
    // The test precedes every change, so a false result leaves the caller free to take the general
    // way through ReplaceText. Empty text gives false as well.
    if (text.IsEmpty() || m_content.Data.GetNameCount() > 0 || m_content.Strings.GetNameCount() > 0 ||
        m_content.Objects.GetNameCount() > 0 || m_content.Anchors.GetStripCount() > 0)
        return false;
    // Style and format are read before the insertion, since afterwards offset 0 belongs to a new
    // character. When a format is given, the style argument decides alone: a null style then means
    // none, not the style of the first character.
    IStyle* style = given ? givenStyle : GetCharStyleAt(0);
    const CCharFormat format = given ? *given : GetOwnCharFormatAt(0);
    const int count = text.Length();
    // This one event stands for the whole insertion, which is why style and format are applied
    // below with paragraphNoUndo.
    RecordReplaceTextUndo(GetDocument(), this, 0, 0, count);
    Fire(&IParagraphNotification::OnBeforeTextReplace, 0, 0);
    m_content.ReplaceText(0, 0, text);
    if (style)
        SetCharStyle(style, 0, count, paragraphNoUndo);
    // Text of one format opens the new characters with the empty record, which an empty format
    // leaves as it is.
    if (m_content.Formats.HasRuns() || !(format == CCharFormat()))
        SetCharFormat(format, 0, count, false, paragraphNoUndo);
    NoteAnchors();
    Fire(&IParagraphNotification::OnTextReplaced, 0, 0, count);
    return true;
}

// Unlike ReplaceText, this does not cut the end back from the mark. A range that reaches the
// length takes the mark with it, and the pasted text must then end with one.
void CParagraph::ReplaceWithRange(int begin, int end, const CAttributedRange& range, int flags)
{
    CheckRange(begin, end);
    const CParagraphContent& pasted = range.GetContent();
    KORV_ASSERT(end < m_content.GetLength() || pasted.Text.Last() == paragraphMark);
    const int count = pasted.GetLength();
    // The event has to precede the pastes, which overwrite the old text and attributes.
    if (!(flags & paragraphNoUndo))
        RecordReplaceTextUndo(GetDocument(), this, begin, end, count);
    Fire(&IParagraphNotification::OnBeforeTextReplace, begin, end);
    // The text, the values and the anchors are pasted in separate steps, all with the begin and
    // end of the replaced range, not with the extent of the new text. Between these steps the
    // stores don't yet match each other, so notifications wait until all are done.
    m_content.PasteTextAndValues(begin, end, pasted);
    range.PasteObjectValues(m_content.Objects, begin, end, GetNamedCollectionIfAttached());
    range.PasteCharFormats(m_content.Formats, begin, end);
    range.PasteAuxAnchors(m_content.Anchors, begin, end, GetAuxCollectionIfAttached());
    // The pasted range may have brought the first anchors into this paragraph, so the document
    // must be told.
    NoteAnchors();
    Fire(&IParagraphNotification::OnTextReplaced, begin, end, count);
}

// The check is looser than CheckRange: begin may equal the length, so an empty copy can be taken
// even behind the mark.
void CParagraph::CopyToRange(CAttributedRange& range, int begin, int end, bool share) const
{
    KORV_ASSERT(begin >= 0 && begin <= end && end <= m_content.GetLength());
    range.GetContent().CopyTextAndValues(m_content, begin, end);
    range.CopyObjectValues(begin, end, m_content.Objects, share);
    range.CopyCharFormats(begin, end, m_content.Formats);
    range.CopyAuxAnchors(begin, end, m_content.Anchors, GetAuxCollectionIfAttached());
}

// The returned pointer owns the new range, and later changes to the paragraph's text do not reach
// it.
Korv::CPtr<CAttributedRange> CParagraph::CopyAttributedRange(int begin, int end) const
{
    Korv::CPtr<CAttributedRange> range(new CAttributedRange());
    CopyToRange(*range, begin, end, false);
    return range;
}

int CParagraph::GetDataAt(const Korv::CUnicodeString& name, int offset) const
{
    CheckOffset(offset);
    return m_content.Data.GetValueAt(name, offset);
}

Korv::CUnicodeString CParagraph::GetStringAt(const Korv::CUnicodeString& name, int offset) const
{
    CheckOffset(offset);
    return m_content.Strings.GetValueAt(name, offset);
}

// The caller gets a bare pointer without a reference of its own, and must take one to keep the
// object beyond the next change of the paragraph.
Korv::IObject* CParagraph::GetObjectAt(const Korv::CUnicodeString& name, int offset) const
{
    CheckOffset(offset);
    return m_content.Objects.GetValueAt(name, offset).Get();
}

// All six Set and Add methods end here, so the order of check, undo event, change and notification
// is kept in one place. An empty range is refused. CValueKind chooses the map, the undo function
// and the notification for T.
template <class T>
void CParagraph::PutValue(const Korv::CUnicodeString& name, const T& value, int begin, int end, bool add)
{
    KORV_ASSERT(begin >= 0 && begin < end && end <= m_content.GetLength());
    using Kind = CValueKind<T>;
    // The undo function is not given the new value; it runs first because the strips around the
    // range must be read before they change.
    Kind::record(GetDocument(), this, name, begin, end, add);
    // The map methods take a begin and a count, unlike the range everywhere else here: [2, 5) is
    // passed as 2 and 3.
    auto& map = Kind::Map(m_content);
    if (add)
        map.AddValue(name, Kind::Wrap(value, GetNamedCollectionIfAttached()), begin, end - begin);
    else
        map.SetValue(name, Kind::Wrap(value, GetNamedCollectionIfAttached()), begin, end - begin);
    Fire(Kind::notify, name, begin, end);
}

// True with an empty list means that the name has a strip array but nothing in it touches the
// range. False means there is no array at all. The list is cleared in both cases.
template <class T>
bool CParagraph::CollectTouchingStrips(const Korv::CUnicodeString& name, int begin, int end,
                                       std::vector<CValueStrip<T>>& strips) const
{
    strips.clear();
    const auto* found = CValueKind<T>::Map(m_content).FindStrips(name);
    if (!found)
        return false;
    // The visitor returns false to go on to the next strip; true would end the visit, as
    // GetAuxAnchorAt uses it.
    found->VisitTouching(begin, end, [&](const auto& s) {
        strips.push_back({s.Begin, s.End, CValueKind<T>::Unwrap(s.Value), s.Order});
        return false;
    });
    return true;
}

// The name's array is created if needed, even when the list is empty; RemoveValueName is the way
// to get rid of it. The caller must pass the range for which the strips were collected, in offsets
// that fit the present text.
template <class T>
void CParagraph::RestoreTouchingStrips(const Korv::CUnicodeString& name, int begin, int end,
                                       const std::vector<CValueStrip<T>>& strips)
{
    using Kind = CValueKind<T>;
    auto& array = Kind::Map(m_content).GetOrCreateStrips(name);
    // Removing a strip moves those after it down, so the loop runs from the last index to the
    // first and skips none.
    for (int k = array.GetStripCount() - 1; k >= 0; --k)
    {
        // Both comparisons include equality, so strips that merely meet the range go too. For [3,
        // 5), the strips [0, 3) and [5, 8) are removed and [0, 2) stays. Leaving the neighbours in
        // place would double them, since the collected list holds them as well.
        const auto& s = array.GetStripRecord(k);
        if (s.Begin <= end && s.End >= begin)
            array.RemoveStrip(k);
    }
    // Each strip gets its old Order back rather than a new one, so its age relative to the strips
    // that stayed is kept.
    for (const CValueStrip<T>& strip : strips)
        array.InsertStrip(
            {strip.Order, strip.Begin, strip.End, Kind::Wrap(strip.Value, GetNamedCollectionIfAttached())});
}

template <class T> void CParagraph::RemoveValueName(const Korv::CUnicodeString& name)
{
    CValueKind<T>::Map(m_content).RemoveName(name);
}

// The template bodies and CValueKind are visible in this source alone, so other sources can link
// only to the forms instantiated here. A new kind of value needs a CValueKind specialization and
// its own line for each of the four templates.
template void CParagraph::PutValue(const Korv::CUnicodeString&, const std::int32_t&, int, int, bool);
template void CParagraph::PutValue(const Korv::CUnicodeString&, const Korv::CUnicodeString&, int, int, bool);
template void CParagraph::PutValue(const Korv::CUnicodeString&, const Korv::CPtr<Korv::IObject>&, int, int, bool);
template bool CParagraph::CollectTouchingStrips(const Korv::CUnicodeString&, int, int,
                                                std::vector<CValueStrip<std::int32_t>>&) const;
template bool CParagraph::CollectTouchingStrips(const Korv::CUnicodeString&, int, int,
                                                std::vector<CValueStrip<Korv::CUnicodeString>>&) const;
template bool CParagraph::CollectTouchingStrips(const Korv::CUnicodeString&, int, int,
                                                std::vector<CValueStrip<Korv::CPtr<Korv::IObject>>>&) const;
template void CParagraph::RestoreTouchingStrips(const Korv::CUnicodeString&, int, int,
                                                const std::vector<CValueStrip<std::int32_t>>&);
template void CParagraph::RestoreTouchingStrips(const Korv::CUnicodeString&, int, int,
                                                const std::vector<CValueStrip<Korv::CUnicodeString>>&);
template void CParagraph::RestoreTouchingStrips(const Korv::CUnicodeString&, int, int,
                                                const std::vector<CValueStrip<Korv::CPtr<Korv::IObject>>>&);
template void CParagraph::RemoveValueName<std::int32_t>(const Korv::CUnicodeString&);
template void CParagraph::RemoveValueName<Korv::CUnicodeString>(const Korv::CUnicodeString&);
template void CParagraph::RemoveValueName<Korv::CPtr<Korv::IObject>>(const Korv::CUnicodeString&);

void CParagraph::SetData(const Korv::CUnicodeString& name, int value, int begin, int end)
{
    // The explicit argument picks the std::int32_t kind without relying on what type int deduces
    // to.
    PutValue<std::int32_t>(name, value, begin, end, false);
}

void CParagraph::AddData(const Korv::CUnicodeString& name, int value, int begin, int end)
{
    PutValue<std::int32_t>(name, value, begin, end, true);
}

void CParagraph::SetString(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value, int begin, int end)
{
    PutValue(name, value, begin, end, false);
}

void CParagraph::AddString(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value, int begin, int end)
{
    PutValue(name, value, begin, end, true);
}

void CParagraph::SetObject(const Korv::CUnicodeString& name, Korv::IObject* value, int begin, int end)
{
    // The value is wrapped so that T becomes the object kind's CPtr type; a raw pointer would find
    // no CValueKind. The wrapper also holds the object for the length of the call.
    PutValue(name, Korv::CPtr<Korv::IObject>(value), begin, end, false);
}

void CParagraph::AddObject(const Korv::CUnicodeString& name, Korv::IObject* value, int begin, int end)
{
    PutValue(name, Korv::CPtr<Korv::IObject>(value), begin, end, true);
}

bool CParagraph::FindDataForward(int& begin, int& end, const Korv::CUnicodeString& name, int value, int from) const
{
    return m_content.Data.FindValue(name, value, from, begin, end);
}

bool CParagraph::FindStringForward(int& begin, int& end, const Korv::CUnicodeString& name,
                                   const Korv::CUnicodeString& value, int from) const
{
    return m_content.Strings.FindValue(name, value, from, begin, end);
}

bool CParagraph::FindObjectForward(int& begin, int& end, const Korv::CUnicodeString& name, Korv::IObject* value,
                                   int from) const
{
    // The temporary reference serves only for the comparison and carries no collection, so a
    // search does not register the object anywhere. The other object searches below do the same.
    return m_content.Objects.FindValue(name, CNamedCollectionRef(value, nullptr), from, begin, end);
}

bool CParagraph::FindDataBackward(int& begin, int& end, const Korv::CUnicodeString& name, int value, int from) const
{
    return m_content.Data.FindValueBackward(name, value, from, begin, end);
}

bool CParagraph::FindStringBackward(int& begin, int& end, const Korv::CUnicodeString& name,
                                    const Korv::CUnicodeString& value, int from) const
{
    return m_content.Strings.FindValueBackward(name, value, from, begin, end);
}

bool CParagraph::FindObjectBackward(int& begin, int& end, const Korv::CUnicodeString& name, Korv::IObject* value,
                                    int from) const
{
    return m_content.Objects.FindValueBackward(name, CNamedCollectionRef(value, nullptr), from, begin, end);
}

bool CParagraph::FindDataAround(int& begin, int& end, const Korv::CUnicodeString& name, int value, int at,
                                bool before) const
{
    return m_content.Data.FindValueAround(name, value, at, before, begin, end);
}

bool CParagraph::FindStringAround(int& begin, int& end, const Korv::CUnicodeString& name,
                                  const Korv::CUnicodeString& value, int at, bool before) const
{
    return m_content.Strings.FindValueAround(name, value, at, before, begin, end);
}

bool CParagraph::FindObjectAround(int& begin, int& end, const Korv::CUnicodeString& name, Korv::IObject* value,
                                  int at, bool before) const
{
    return m_content.Objects.FindValueAround(name, CNamedCollectionRef(value, nullptr), at, before, begin, end);
}

bool CParagraph::FindAnyDataForward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const
{
    return m_content.Data.FindAnyValue(name, from, begin, end);
}

bool CParagraph::FindAnyStringForward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const
{
    return m_content.Strings.FindAnyValue(name, from, begin, end);
}

bool CParagraph::FindAnyObjectForward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const
{
    return m_content.Objects.FindAnyValue(name, from, begin, end);
}

bool CParagraph::FindAnyDataBackward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const
{
    return m_content.Data.FindAnyValueBackward(name, from, begin, end);
}

bool CParagraph::FindAnyStringBackward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const
{
    return m_content.Strings.FindAnyValueBackward(name, from, begin, end);
}

bool CParagraph::FindAnyObjectBackward(int& begin, int& end, const Korv::CUnicodeString& name, int from) const
{
    return m_content.Objects.FindAnyValueBackward(name, from, begin, end);
}

// Adding an anchor records no undo event and fires no notification here. The range must hold at
// least one character.
void CParagraph::AddAuxAnchor(IAuxBody* aux, int begin, int end)
{
    KORV_ASSERT(aux && begin >= 0 && begin < end && end <= m_content.GetLength());
    // The temporary registration is taken first, so the collection never sees the count fall to 0.
    CAnchorRef held(aux, GetAuxCollectionIfAttached());
    m_content.Anchors.AppendStrip(held, begin, end);
    NoteAnchors();
}

// This does nothing without strips or outside a document, so it can be called after any change
// that might have brought anchors.
void CParagraph::NoteAnchors() const
{
    if (m_content.Anchors.GetStripCount() > 0 && IsInDocument())
        GetEngineDocument()->NoteAnchoredParagraph(this);
}

// Every strip of this aux body is removed, not just the first. The event is recorded beforehand,
// while the strips can still be found.
void CParagraph::RemoveAuxAnchors(IAuxBody* aux)
{
    auto& anchors = m_content.Anchors;
    KORV_ASSERT(aux && anchors.GetStripCount() > 0);
    RecordDeleteAuxStripUndo(GetDocument(), this, aux);
    // The loop runs backwards because a removal shifts the later indices. It only compares the
    // address of aux and never uses the object, which may lose its last reference together with a
    // strip.
    for (int k = anchors.GetStripCount() - 1; k >= 0; --k)
    {
        int b, e;
        if (anchors.GetStrip(k, b, e).Get() == aux)
            anchors.RemoveStrip(k);
    }
}

// The first strip by index wins if the body is anchored more than once. The outputs are passed to
// GetStrip for every strip tried, so after false they may hold the range of another body.
bool CParagraph::FindAuxAnchor(IAuxBody* aux, int& begin, int& end) const
{
    const auto& anchors = m_content.Anchors;
    for (int k = 0; k < anchors.GetStripCount(); ++k)
        if (anchors.GetStrip(k, begin, end).Get() == aux)
            return true;
    return false;
}

IAuxBody* CParagraph::GetFirstAuxAnchorAfter(int offset) const
{
    CheckOffset(offset);
    const auto& anchors = m_content.Anchors;
    // The count serves directly as an index, which depends on the strips being ordered by their
    // begin. With begins 0, 4 and 9 and a count of 2, index 2 is the strip at 9. A count equal to
    // the number of strips means that none follows.
    const int first = anchors.CountBeginningBy(offset);
    if (first >= anchors.GetStripCount())
        return nullptr;
    int b, e;
    return anchors.GetStrip(first, b, e).Get();
}

// This walks the same covering strips as GetAuxAnchorAt, so the count is the upper bound for its
// n.
int CParagraph::GetAuxAnchorCountAt(int offset) const
{
    CheckOffset(offset);
    int count = 0;
    m_content.Anchors.VisitCovering(offset, [&](const auto&) {
        ++count;
        return false;
    });
    return count;
}

// The n counts from 0 and must be below GetAuxAnchorCountAt for the offset; anything else is an
// internal error, not a null result.
IAuxBody* CParagraph::GetAuxAnchorAt(int offset, int n) const
{
    CheckOffset(offset);
    if (n < 0)
        KORV_INTERNAL_ERROR();
    IAuxBody* found = nullptr;
    // The n is counted down and falls below 0 exactly when the wanted strip is met, which also
    // ends the visit. For n = 1, the first strip lowers it to 0, and the second matches and lowers
    // it to -1. With a single strip it stays at 0, and the error below is reached.
    m_content.Anchors.VisitCovering(offset, [&](const auto& s) {
        if (n-- == 0)
            found = s.Value.Get();
        return n < 0;
    });
    if (n < 0)
        return found;
    KORV_INTERNAL_ERROR();
}

int CParagraph::GetAttributeRunEnd(int offset)
{
    int end = GetCharFormatRunEnd(offset);
    // A negative answer is handed on before the other stores are asked about an offset that has no
    // character.
    if (end < 0)
        return end;
    // The nearest change ends the run: with 9, 5, 7, 12 and 8 the result is 5. Each store must
    // answer with a position even if it has no further change, since a negative number would win
    // the minimum.
    end = std::min({end, m_content.Data.GetNextChange(offset), m_content.Strings.GetNextChange(offset),
                    m_content.Objects.GetNextChange(offset), m_content.Anchors.GetNextChange(offset)});
    return end;
}
} // namespace Text
