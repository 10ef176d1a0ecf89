/*
 * Decodes and appends sprms, each a 16-bit code, a length prefix if its size varies, and an
 * operand. CSprmIterator::Next is the one decoder: ForEachSprm drives it for the list searches,
 * and the append functions write the same prefixes that it reads. A caller starts Next at position
 * 0, tests AtEnd before using the result, and passes operandPosition + operandSize to the next
 * call.
 */
#include "doc/docproperties.h"

#include <korv/exception.h>

#include <algorithm>
#include <cstring>

namespace Doc
{
namespace
{
constexpr int spraSizes[8] = {1, 1, 2, 4, 2, 2, -1, 3};
constexpr int shadingSize = 10;

bool HasWordPrefix(std::uint16_t code)
{
    return code == sprmTDefTable || code == sprmTDefTable10 || code == sprmTableList;
}
} // namespace

int GetSprmFixedSize(std::uint16_t code)
{
    // The top three bits choose the size: 0x4600 >> 13 is 2, so 2 bytes, while 0xC615 >> 13 is 6,
    // so variable.
    return spraSizes[code >> 13];
}

int CSprmIterator::Next(int position)
{
    if (bytesLeft == 0)
    {
        bytesLeft = -1;
        return position;
    }
    // Past this check at least one byte follows the code, so the 1-byte prefixes below can be
    // read. It also raises the error if Next is called again after the end.
    if (bytesLeft <= 2)
        ThrowFileCorrupt();
    code = GetWord(m_bytes + position);
    int prefix = 0;
    int size = GetSprmFixedSize(code);
    const int available = static_cast<int>(bytesLeft) - 2; // after the code
    const std::uint8_t* after = m_bytes + position + 2;
    if (size < 0)
    {
        if (code == sprmPChgTabs)
        {
            prefix = 1;
            size = GetChgTabsOperandSize(after, available);
        }
        else if (HasWordPrefix(code))
        {
            prefix = 2;
            if (available < 2)
                size = available; // truncated
            else
            {
                const int value = GetWord(after);
                if (value == 0)
                    ThrowFileCorrupt();
                // The stored word is one more than the operand's length: 17 means 16 bytes follow.
                // A 0 would give a negative size and is refused above.
                size = value - 1;
            }
        }
        else
        {
            prefix = 1;
            size = after[0];
        }
    }
    operandPosition = position + 2 + prefix;
    operandSize = size;
    // An operand reaching past the list makes this negative, which is how AtEnd reports a
    // truncated sprm: 5 bytes left and a 4-byte operand give 5 - 2 - 4 = -1. The code and operand
    // fields are then filled but must not be used.
    bytesLeft -= 2 + prefix + size;
    return operandPosition;
}

int GetChgTabsOperandSize(const std::uint8_t* bytes, int available)
{
    if (!bytes || available < 1)
        KORV_INTERNAL_ERROR();
    const int cb = bytes[0];
    // Only 255 is special: the true length may not fit the byte, so it is worked out from the two
    // counts.
    if (cb != 255)
        return cb;
    // The operand after cb: nDel, 4 x nDel bytes, nAdd, 3 x nAdd bytes.
    if (available < 2)
        return available;
    const int nDel = bytes[1];
    const int nAddAt = 1 + 1 + 4 * nDel;
    if (nAddAt >= available)
        return available;
    const int nAdd = bytes[nAddAt];
    // The 2 stands for the count bytes themselves. With nDel 40 and nAdd 32, nAdd is at index 162
    // and the size is 160 + 96 + 2 = 258.
    return 4 * nDel + 3 * nAdd + 2;
}

void AppendSprm(CByteList& list, std::uint16_t code, std::uint32_t value)
{
    const int size = GetSprmFixedSize(code);
    if (size < 0)
        KORV_INTERNAL_ERROR();
    list.Add(static_cast<std::uint8_t>(code & 0xFF));
    list.Add(static_cast<std::uint8_t>(code >> 8));
    // The low byte goes first: code 0x4600 with value 5 appends 00 46 05 00.
    for (int i = 0; i < size; ++i)
        list.Add(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

void AppendSprmOperand(CByteList& list, std::uint16_t code, const std::uint8_t* operand, int length)
{
    if (length < 0 || (length > 0 && !operand))
        KORV_INTERNAL_ERROR();
    const int size = GetSprmFixedSize(code);
    if (size >= 0 && size != length)
        KORV_INTERNAL_ERROR();
    list.Add(static_cast<std::uint8_t>(code & 0xFF));
    list.Add(static_cast<std::uint8_t>(code >> 8));
    if (size < 0)
    {
        if (HasWordPrefix(code))
        {
            // The prefix holds length + 1, which must still fit 16 bits.
            if (length >= 0xFFFF)
                KORV_INTERNAL_ERROR();
            list.Add(static_cast<std::uint8_t>((length + 1) & 0xFF));
            list.Add(static_cast<std::uint8_t>((length + 1) >> 8));
        }
        else if (code == sprmPChgTabs)
            list.Add(static_cast<std::uint8_t>(std::min(length, 255)));
        else
        {
            if (length > 0xFF)
                KORV_INTERNAL_ERROR();
            list.Add(static_cast<std::uint8_t>(length));
        }
    }
    for (int i = 0; i < length; ++i)
        list.Add(operand[i]);
}

std::int32_t GetSprmOperandValue(const std::uint8_t* operand, int size)
{
    switch (size)
    {
    case 1:
        return operand[0];
    case 2:
        return static_cast<std::int16_t>(GetWord(operand));
    case 4:
        return static_cast<std::int32_t>(GetLong(operand));
    default:
        KORV_INTERNAL_ERROR();
    }
}

int GetSprmListEnd(const CByteList& list)
{
    int end = 0;
    ForEachSprm(list, [&](std::uint16_t, const std::uint8_t* operand, int size) {
        // Each sprm overwrites the end of the one before. A 4-byte sprm and one padding byte give
        // 4, and an empty list gives 0.
        end = static_cast<int>(operand - &list[0]) + size;
    });
    return end;
}

bool FindLastSprmValue(const CByteList& list, std::uint16_t code, std::int32_t& value)
{
    bool found = false;
    ForEachSprm(list, [&](std::uint16_t sprm, const std::uint8_t* operand, int size) {
        // The size test keeps other operand sizes away from GetSprmOperandValue, where they are an
        // internal error. When nothing matches, value is left as the caller set it.
        if (sprm == code && (size == 1 || size == 2 || size == 4))
        {
            value = GetSprmOperandValue(operand, size);
            found = true;
        }
    });
    return found;
}

std::int32_t GetFirstSprmLongOperand(const CByteList& list)
{
    if (list.IsEmpty())
        return -1;
    CSprmIterator it(list);
    const int position = it.Next(0);
    // Next is called directly, without ForEachSprm's allowance for padding, so a list of only 1 or
    // 2 bytes raises the corrupt-file error. A stored 0xFFFFFFFF also reads as -1 and cannot be
    // told from a missing operand.
    if (it.AtEnd() || it.operandSize != 4)
        return -1;
    return GetSprmOperandValue(&list[position], 4);
}

std::unique_ptr<CByteList> CopyPropertyList(const CByteList* list)
{
    return list ? std::make_unique<CByteList>(*list) : nullptr;
}

bool IsSameShading(const std::uint8_t* a, const std::uint8_t* b)
{
    return std::memcmp(a, b, shadingSize) == 0;
}
} // namespace Doc
