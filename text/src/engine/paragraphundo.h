// The undo events of paragraph changes and their recorders. Each event holds the old state and
// reverses the change through the paragraph's ordinary operations.
#pragma once

#include "engine/attributedrange.h"

#include <text/api.h>
#include <text/formats.h>
#include <text/undo.h>

#include <korv/object.h>
#include <korv/string.h>

#include <cstdint>
#include <vector>

namespace Text
{
class CParagraph;
class IAuxBody;
class IStyle;
class ITextDocument;

// Before [begin, end) is replaced by newLength characters.
TEXT_API void RecordReplaceTextUndo(ITextDocument* document, CParagraph* paragraph, int begin, int end,
                                    int newLength);
// Before one format run [begin, end) gets another own format.
TEXT_API void RecordSetCharFormatUndo(ITextDocument* document, CParagraph* paragraph, int begin, int end);
TEXT_API void RecordSetCharStyleUndo(ITextDocument* document, CParagraph* paragraph, int begin, int end);
TEXT_API void RecordSetDataUndo(ITextDocument* document, CParagraph* paragraph, const Korv::CUnicodeString& name,
                                int begin, int end, bool add);
TEXT_API void RecordSetStringUndo(ITextDocument* document, CParagraph* paragraph,
                                  const Korv::CUnicodeString& name, int begin, int end, bool add);
TEXT_API void RecordSetObjectUndo(ITextDocument* document, CParagraph* paragraph,
                                  const Korv::CUnicodeString& name, int begin, int end, bool add);
TEXT_API void RecordDeleteAuxStripUndo(ITextDocument* document, CParagraph* paragraph, IAuxBody* aux);

class TEXT_API CReplaceTextUndoEvent : public IUndoEvent
{
public:
    CReplaceTextUndoEvent(CParagraph* paragraph, int begin, int end, int newLength);
    void Undo() override;

private:
    Korv::CPtr<CParagraph> m_paragraph;
    int m_begin;
    int m_newEnd;
    CAttributedRange m_old;
    // The names of each value kind the paragraph held before: a replacement that pasted values of
    // another name enters it, and the undo takes it away again.
    std::vector<Korv::CUnicodeString> m_dataNames;
    std::vector<Korv::CUnicodeString> m_stringNames;
    std::vector<Korv::CUnicodeString> m_objectNames;
};

class TEXT_API CSetCharFormatUndoEvent : public IUndoEvent
{
public:
    CSetCharFormatUndoEvent(CParagraph* paragraph, int begin, int end);
    void Undo() override;

private:
    Korv::CPtr<CParagraph> m_paragraph;
    int m_begin;
    int m_end;
    CCharFormat m_format;
};

class TEXT_API CSetCharStyleUndoEvent : public IUndoEvent
{
public:
    CSetCharStyleUndoEvent(CParagraph* paragraph, int begin, int end);
    void Undo() override;

private:
    struct CStyleRun
    {
        int Begin;
        int End;
        Korv::CPtr<IStyle> Style;
    };
    Korv::CPtr<CParagraph> m_paragraph;
    std::vector<CStyleRun> m_runs;
};

// One stretch of a value of a name, as the paragraph held it, with its age among the name's
// strips (which of two strips over the same characters answers).
template <class T> struct CValueStrip
{
    int Begin;
    int End;
    T Value;
    int Order = 0;
};

// Setting or adding a value of a name over a range: the old strips of the name there.
template <class T> class TEXT_API CSetValueUndoEvent : public IUndoEvent
{
public:
    CSetValueUndoEvent(CParagraph* paragraph, const Korv::CUnicodeString& name, int begin, int end, bool add);
    void Undo() override;
    bool IsAdd() const { return m_add; }

private:
    Korv::CPtr<CParagraph> m_paragraph;
    Korv::CUnicodeString m_name;
    int m_begin;
    int m_end;
    bool m_add;
    // The paragraph had no strip array of the name before the change.
    bool m_nameWasAbsent = false;
    std::vector<CValueStrip<T>> m_old;
};

using CSetDataUndoEvent = CSetValueUndoEvent<std::int32_t>;
using CSetStringUndoEvent = CSetValueUndoEvent<Korv::CUnicodeString>;
using CSetObjectUndoEvent = CSetValueUndoEvent<Korv::CPtr<Korv::IObject>>;

class TEXT_API CDeleteAuxStripUndoEvent : public IUndoEvent
{
public:
    CDeleteAuxStripUndoEvent(CParagraph* paragraph, IAuxBody* aux);
    void Undo() override;

private:
    Korv::CPtr<CParagraph> m_paragraph;
    Korv::CPtr<IAuxBody> m_aux;
    std::vector<std::pair<int, int>> m_ranges;
};
} // namespace Text
