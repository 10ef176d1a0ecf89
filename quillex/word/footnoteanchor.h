// The reference character of a footnote or endnote: which note it refers to, and whether the
// mark is numbered automatically.
#pragma once

#include <text/textattribute.h>

#include <cstdint>

namespace Quillex
{
inline constexpr const char16_t* footnoteAnchorClassName = u"ZVK.Qlx.Doc.Fn";

class CFootnoteAnchor : public Text::ITextAttribute
{
public:
    CFootnoteAnchor() = default;
    // The note number is the index of the note's aux body; automatic is not zero for a
    // numbered mark, 0 for a custom one.
    CFootnoteAnchor(int noteNumber, int automatic)
        : m_noteNumber(noteNumber), m_automatic(static_cast<std::int16_t>(automatic))
    {
    }
    // Bound to its note body in this document: a copy elsewhere would refer to nothing.
    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    // Four bytes of note number and two of the automatic value; no version.
    void Serialize(Korv::CArchive& ar) override;

    int GetNoteNumber() const { return m_noteNumber; }
    int GetAutomatic() const { return m_automatic; }

private:
    std::int32_t m_noteNumber = 0;
    std::int16_t m_automatic = 0;
};

void RegisterFootnoteAnchor();
void UnregisterFootnoteAnchor();
} // namespace Quillex
