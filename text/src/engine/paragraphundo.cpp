/*
 * Saves the state of a paragraph just before a change and puts it back on demand. A recorder hands
 * the document a maker, and the event's constructor copies what the change is about to overwrite,
 * so recording must come before the change. An event holds its paragraph by a counted pointer but
 * its place as plain offsets, so changes made later have to be undone first for the offsets to
 * fit. Values of the three kinds share one template, and text replacement also remembers which
 * value names existed.
 */
#include "engine/paragraphundo.h"

#include "engine/paragraphimpl.h"
#include "engine/undoevents.h"

#include <algorithm>
#include <tuple>

namespace Text
{
namespace
{
// The maker captures one reference, so that it fits in the function object's own buffer: a
// paragraph change that nobody records allocates nothing for it.
template <class E, class... A> void Record(ITextDocument* document, A&&... args)
{
    // The tuple refers to the caller's arguments and copies none of them, so the maker may run
    // only while this call lasts.
    const auto arguments = std::forward_as_tuple(std::forward<A>(args)...);
    Hand(document,
         [&arguments]
         { return std::apply([](auto&&... a) { return Korv::CPtr<IUndoEvent>(new E(a...)); }, arguments); });
}

// The names are copied because the map goes on changing after the event is made.
template <class Map> void NamesOf(const Map& map, std::vector<Korv::CUnicodeString>& names)
{
    names.reserve(static_cast<size_t>(map.GetNameCount()));
    for (int i = 0; i < map.GetNameCount(); ++i)
        names.push_back(map.GetName(i));
}

// Names the paragraph did not hold before and that hold nothing once the old text is back.
template <class T, class Map>
void RemoveEnteredNames(CParagraph& paragraph, const Map& map, const std::vector<Korv::CUnicodeString>& before)
{
    // Gathered first and removed in a second pass, because removing a name changes the map being
    // walked. If the paragraph held "x" and a paste brought "y", an emptied "y" goes, while "x"
    // stays even when it has no strips.
    std::vector<Korv::CUnicodeString> entered;
    for (int i = 0; i < map.GetNameCount(); ++i)
        if (map.GetStripsAt(i).GetStripCount() == 0 &&
            std::find(before.begin(), before.end(), map.GetName(i)) == before.end())
            entered.push_back(map.GetName(i));
    for (const Korv::CUnicodeString& name : entered)
        paragraph.RemoveValueName<T>(name);
}
} // namespace

void RecordReplaceTextUndo(ITextDocument* document, CParagraph* paragraph, int begin, int end, int newLength)
{
    // Empty cases are allowed: a pure insertion has begin equal to end, and a pure deletion has
    // newLength 0.
    KORV_ASSERT(begin >= 0 && end >= begin && newLength >= 0);
    Record<CReplaceTextUndoEvent>(document, paragraph, begin, end, newLength);
}

void RecordSetCharFormatUndo(ITextDocument* document, CParagraph* paragraph, int begin, int end)
{
    Record<CSetCharFormatUndoEvent>(document, paragraph, begin, end);
}

void RecordSetCharStyleUndo(ITextDocument* document, CParagraph* paragraph, int begin, int end)
{
    Record<CSetCharStyleUndoEvent>(document, paragraph, begin, end);
}

void RecordSetDataUndo(ITextDocument* document, CParagraph* paragraph, const Korv::CUnicodeString& name, int begin,
                       int end, bool add)
{
    Record<CSetDataUndoEvent>(document, paragraph, name, begin, end, add);
}

void RecordSetStringUndo(ITextDocument* document, CParagraph* paragraph, const Korv::CUnicodeString& name,
                         int begin, int end, bool add)
{
    Record<CSetStringUndoEvent>(document, paragraph, name, begin, end, add);
}

void RecordSetObjectUndo(ITextDocument* document, CParagraph* paragraph, const Korv::CUnicodeString& name,
                         int begin, int end, bool add)
{
    Record<CSetObjectUndoEvent>(document, paragraph, name, begin, end, add);
}

// Has to run while the anchors still exist, since the event reads their ranges from the paragraph.
void RecordDeleteAuxStripUndo(ITextDocument* document, CParagraph* paragraph, IAuxBody* aux)
{
    Record<CDeleteAuxStripUndoEvent>(document, paragraph, aux);
}

// Undo must replace the new text, not a stretch of the old length. When [2, 5) gives way to one
// character, m_newEnd is 3, and Undo lays the three saved characters over [2, 3).
CReplaceTextUndoEvent::CReplaceTextUndoEvent(CParagraph* paragraph, int begin, int end, int newLength)
    : m_paragraph(paragraph), m_begin(begin), m_newEnd(begin + newLength)
{
    paragraph->CopyToRange(m_old, begin, end, false);
    const CParagraphContent& content = paragraph->GetContent();
    NamesOf(content.Data, m_dataNames);
    NamesOf(content.Strings, m_stringNames);
    NamesOf(content.Objects, m_objectNames);
}

void CReplaceTextUndoEvent::Undo()
{
    // The text goes back first: a name that still has strips is skipped by the clean-up below.
    m_paragraph->ReplaceWithRange(m_begin, m_newEnd, m_old, 0);
    const CParagraphContent& content = m_paragraph->GetContent();
    RemoveEnteredNames<std::int32_t>(*m_paragraph, content.Data, m_dataNames);
    RemoveEnteredNames<Korv::CUnicodeString>(*m_paragraph, content.Strings, m_stringNames);
    RemoveEnteredNames<Korv::CPtr<Korv::IObject>>(*m_paragraph, content.Objects, m_objectNames);
}

// Only the format at begin is read, so the range must lie within one format run; over two runs,
// Undo would give both the format of the first.
CSetCharFormatUndoEvent::CSetCharFormatUndoEvent(CParagraph* paragraph, int begin, int end)
    : m_paragraph(paragraph), m_begin(begin), m_end(end), m_format(paragraph->GetOwnCharFormatAt(begin))
{
}

void CSetCharFormatUndoEvent::Undo()
{
    m_paragraph->SetOwnCharFormat(m_format, m_begin, m_end, 0);
}

// Cuts the range into runs of the same style pointer: A, A, B, A over [0, 4) become [0, 2), [2, 3)
// and [3, 4). A null style forms a run like any other, and an empty range gives no runs.
CSetCharStyleUndoEvent::CSetCharStyleUndoEvent(CParagraph* paragraph, int begin, int end) : m_paragraph(paragraph)
{
    for (int at = begin; at < end;)
    {
        IStyle* style = paragraph->GetCharStyleAt(at);
        int stop = at + 1;
        while (stop < end && paragraph->GetCharStyleAt(stop) == style)
            ++stop;
        m_runs.push_back({at, stop, Korv::CPtr<IStyle>(style)});
        at = stop;
    }
}

void CSetCharStyleUndoEvent::Undo()
{
    for (const CStyleRun& run : m_runs)
        m_paragraph->SetCharStyle(run.Style.Get(), run.Begin, run.End, 0);
}

template <class T>
CSetValueUndoEvent<T>::CSetValueUndoEvent(CParagraph* paragraph, const Korv::CUnicodeString& name, int begin,
                                          int end, bool add)
    : m_paragraph(paragraph), m_name(name), m_begin(begin), m_end(end), m_add(add)
{
    // A missing name and a name without strips in the range both leave m_old empty, so the
    // difference is kept apart: Undo removes the name in the first case only.
    m_nameWasAbsent = !paragraph->CollectTouchingStrips(name, begin, end, m_old);
}

// The range is cleared first, through the ordinary operation that records the redo event and
// notifies, so that a value the change added is really gone. Then the strips the change could
// reach are put back whole with their ages: laying clipped copies again would join them with
// their outside parts as new strips, and of two strips over the same characters the wrong one
// would answer.
template <class T> void CSetValueUndoEvent<T>::Undo()
{
    m_paragraph->PutValue(m_name, T{}, m_begin, m_end, false);
    if (m_nameWasAbsent)
        m_paragraph->RemoveValueName<T>(m_name);
    else
        m_paragraph->RestoreTouchingStrips(m_name, m_begin, m_end, m_old);
}

// The template's members are defined in this source file, so each value kind used elsewhere needs
// its instantiation here.
template class CSetValueUndoEvent<std::int32_t>;
template class CSetValueUndoEvent<Korv::CUnicodeString>;
template class CSetValueUndoEvent<Korv::CPtr<Korv::IObject>>;

CDeleteAuxStripUndoEvent::CDeleteAuxStripUndoEvent(CParagraph* paragraph, IAuxBody* aux)
    : m_paragraph(paragraph), m_aux(aux)
{
    // One body may be anchored over several stretches, so the range of each of its strips is
    // saved.
    const auto& anchors = paragraph->GetContent().Anchors;
    for (int k = 0; k < anchors.GetStripCount(); ++k)
    {
        int b, e;
        if (anchors.GetStrip(k, b, e).Get() == aux)
            m_ranges.emplace_back(b, e);
    }
}

// m_aux has kept a reference to the body, so it can be anchored again even if the paragraph held
// the last one.
void CDeleteAuxStripUndoEvent::Undo()
{
    for (const auto& [begin, end] : m_ranges)
        m_paragraph->AddAuxAnchor(m_aux.Get(), begin, end);
}
} // namespace Text
