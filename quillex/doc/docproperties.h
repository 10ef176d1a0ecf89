// Property lists (grpprl) of a .doc file: sprms decoded one at a time and appended, and the
// small operand helpers the readers and writers share.
#pragma once

#include "doc/docstrings.h"

#include <cstdint>
#include <memory>

namespace Doc
{
inline constexpr std::uint16_t sprmPChgTabs = 0xC615;
inline constexpr std::uint16_t sprmTDefTable = 0xD608;
inline constexpr std::uint16_t sprmTDefTable10 = 0xD606;
inline constexpr std::uint16_t sprmPHugePapx = 0x6646;
inline constexpr std::uint16_t sprmPTableProps = 0x646B;
inline constexpr std::uint16_t sprmPIstd = 0x4600;
// Our own code, never in a file: a table property list fetched from the Data stream.
inline constexpr std::uint16_t sprmTableList = 0xCFFF;

// The operand size of a code by its spra; -1 for a variable operand.
int GetSprmFixedSize(std::uint16_t code);

// Walks a list: Next decodes the sprm at a position. bytesLeft starts at the list's length and
// becomes negative at the end (a truncated last sprm is dropped); 1 or 2 bytes left, or a 16-bit
// length prefix of 0, are "ERR_QLX_FILE_CORRUPT".
class CSprmIterator
{
public:
    CSprmIterator(const std::uint8_t* bytes, int length) : bytesLeft(length), m_bytes(bytes) {}
    explicit CSprmIterator(const CByteList& list)
        : CSprmIterator(list.IsEmpty() ? nullptr : &list[0], list.GetSize())
    {
    }

    // The operand's position; the next sprm follows it at operandPosition + operandSize.
    int Next(int position);
    bool AtEnd() const { return bytesLeft < 0; }

    std::uint16_t code = 0;
    int operandSize = 0;
    int operandPosition = 0;
    std::int64_t bytesLeft;

private:
    const std::uint8_t* m_bytes;
};

// Appends a code with a fixed operand: its size's low bytes of value. A variable code is an
// internal error.
void AppendSprm(CByteList& list, std::uint16_t code, std::uint32_t value);
// Appends a code, the length prefix it needs and length bytes of operand (for sprmPChgTabs the
// part after cb, whose cb is length, or 255 from 255 on).
void AppendSprmOperand(CByteList& list, std::uint16_t code, const std::uint8_t* operand, int length);
// Size 1 unsigned, 2 and 4 signed; another size is an internal error.
std::int32_t GetSprmOperandValue(const std::uint8_t* operand, int size);
// Calls f(code, operand, size) for each sprm of a list in order. One or two bytes left after the
// last sprm are padding that writers leave in paragraph lists, not a sprm: the walk ends there.
template <class F> void ForEachSprm(const CByteList& list, F&& f)
{
    CSprmIterator it(list);
    for (int position = 0; it.bytesLeft != 1 && it.bytesLeft != 2;)
    {
        const int operand = it.Next(position);
        if (it.AtEnd())
            break;
        f(it.code, &list[0] + operand, it.operandSize);
        position = operand + it.operandSize;
    }
}

// The length of the list's whole sprms, without padding or a truncated last sprm.
int GetSprmListEnd(const CByteList& list);

// The value of the last sprm of a code in a list (GetSprmOperandValue); false when there is none.
bool FindLastSprmValue(const CByteList& list, std::uint16_t code, std::int32_t& value);
// The first sprm's 4-byte operand, or -1 for an empty list, another size or a truncated sprm.
std::int32_t GetFirstSprmLongOperand(const CByteList& list);
// The operand length of sprmPChgTabs from its cb byte on, within available bytes; a count
// outside them answers available, which no operand after cb can have.
int GetChgTabsOperandSize(const std::uint8_t* bytes, int available);
std::unique_ptr<CByteList> CopyPropertyList(const CByteList* list);
// Two SHD operands (cvFore, cvBack, ipat: 10 bytes) equal in every byte.
bool IsSameShading(const std::uint8_t* a, const std::uint8_t* b);
} // namespace Doc
