// The font table of a .doc file (SttbfFfn): one FFN per font, a font index being its position.
#pragma once

#include "doc/docstrings.h"

#include <array>
#include <vector>

namespace Doc
{
class CFontEntry
{
public:
    static constexpr int bodySize = 39;

    CFontEntry() = default;
    // A font known only by its name: weight 400, character set 1, no alternative name, and a zero
    // signature, so that what is written does not depend on the fonts of the machine.
    explicit CFontEntry(const Korv::CUnicodeString& name);

    void Read(Korv::CArchive& ar);
    // cbFfnM1, the body, the names; answers the bytes written.
    int Write(Korv::CArchive& ar) const;

    bool HasAlternativeName() const { return body[4] != 0; }

    std::array<std::uint8_t, bodySize> body{};
    Korv::CUnicodeString name;
    Korv::CUnicodeString alternativeName;

private:
    int GetFfnSizeMinusOne() const;
};

class CFontTable
{
public:
    void Read(Korv::CArchive& ar);
    // Answers the bytes written.
    int Write(Korv::CArchive& ar) const;
    // The first entry whose name equals name unit for unit, or -1.
    int FindFont(const Korv::CUnicodeString& name) const;
    // New entries are zero with empty names.
    void SetCount(int count) { fonts.resize(static_cast<size_t>(count)); }

    std::vector<CFontEntry> fonts;
};
} // namespace Doc
