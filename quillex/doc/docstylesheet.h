// The style sheet of a .doc file (STSH): its head, the latent styles, and one STD per style
// slot, each with the property lists its kind has.
#pragma once

#include "doc/docstrings.h"

#include <array>
#include <memory>
#include <vector>

namespace Doc
{
// UPXs, each after an alignment to even from stshStart.
void ReadUpxPapx(Korv::CArchive& ar, std::int64_t stshStart, CByteList& list);
void ReadUpx(Korv::CArchive& ar, std::int64_t stshStart, CByteList& list);
void SkipUpx(Korv::CArchive& ar, std::int64_t stshStart);
void WriteUpxPapx(Korv::CArchive& ar, const CByteList& list);
void WriteUpx(Korv::CArchive& ar, const CByteList& list);

class CStyleEntry
{
public:
    static constexpr int baseSize = 18;
    enum TKind
    {
        kindParagraph = 1,
        kindCharacter = 2,
        kindTable = 3,
        kindNumbering = 4,
    };

    // False for an empty slot or a kind this reader does not know, skipped.
    bool Read(Korv::CArchive& ar, int cbSTDBaseInFile, std::int64_t stshStart);
    void Write(Korv::CArchive& ar) const;

    int GetKind() const { return GetWord(&base[2]) & 0xF; }
    int GetUpxCount() const { return GetWord(&base[4]) & 0xF; }
    bool HasOriginalStyle() const { return (GetWord(&base[10]) & 0x1000) != 0; }

    std::array<std::uint8_t, baseSize> base{};
    Korv::CUnicodeString name;
    CByteList paragraphList;
    CByteList characterList;
    CByteList tableList;

private:
    void ReadBody(Korv::CArchive& ar, int cbSTDBaseInFile, std::int64_t stshStart, bool& known);
    void DropLastUpx();
};

class CStyleSheet
{
public:
    static constexpr int headSize = 20;
    static constexpr int lsdSize = 4;

    void Read(Korv::CArchive& ar);
    // Answers the bytes written.
    int Write(Korv::CArchive& ar) const;
    // The style sheet of a new file, every standard font fontIndex.
    void InitNew(int fontIndex);

    int GetStyleCount() const { return GetWord(&head[0]); }
    int GetBaseSize() const { return GetWord(&head[2]); }
    int GetMaxStiWhenSaved() const { return GetWord(&head[6]); }

    std::array<std::uint8_t, headSize> head{};
    CByteList latentStyles; // 4 bytes per LSD
    std::vector<std::unique_ptr<CStyleEntry>> styles;
};
} // namespace Doc
