/*
 * Converts between bytes and Base64 text for a configurable alphabet and padding, and keeps a
 * running CRC-32 through zlib. The constructor derives the decode table from the alphabet; Encode
 * indexes the alphabet itself, while Decode looks characters up in that table, so the two must
 * stay in step. Encode reads its input in chunks and builds one string, and Decode collects bytes
 * and writes them out in chunks. Neither changes the coder.
 */
#include "base64coder.h"

#include <korv/exception.h>

#include <zlib.h>

#include <climits>
#include <cstring>
#include <vector>

using namespace Korv;

namespace
{
// Real digit values are 0 to 63, so 255 cannot be mistaken for one.
constexpr unsigned char notADigit = 255;
constexpr int chunkGroups = 4096; // groups of 3 bytes read or written at a time
} // namespace

CBase64Coder::CBase64Coder(const CString& alphabet, char padding) : m_alphabet(alphabet), m_padding(padding)
{
    BuildDecodeTable();
}

void CBase64Coder::BuildDecodeTable()
{
    KORV_ASSERT(m_alphabet.Length() == 64);
    // Every byte starts as no digit, which also lets the loop detect a repeated character: its
    // slot is already taken when it comes up again.
    std::memset(m_decodeTable, notADigit, sizeof m_decodeTable);
    for (int i = 0; i < 64; ++i)
    {
        unsigned char c = m_alphabet.Bytes()[i];
        KORV_ASSERT(m_decodeTable[c] == notADigit);
        KORV_ASSERT(m_padding == 0 || c != static_cast<unsigned char>(m_padding));
        m_decodeTable[c] = static_cast<unsigned char>(i);
    }
}

CString CBase64Coder::Encode(CBaseFile& input) const
{
    KORV_ASSERT(m_alphabet.Length() == 64);
    const char* digits = m_alphabet.Str();
    std::int64_t length = input.GetLength();
    // Counts from the current position, not the file start. -1 marks a length the file cannot
    // tell, which turns off the reservation here and the check after the loop.
    std::int64_t expected = length >= 0 ? length - input.GetPosition() : -1;
    std::string out;
    if (expected > 0)
    {
        // CString counts in int; refuse before allocating what it cannot hold.
        if ((expected + 2) / 3 > (INT_MAX - 4) / 4)
            ThrowMemoryException();
        out.reserve(static_cast<size_t>((expected + 2) / 3 * 4));
    }

    std::vector<unsigned char> buffer(3 * chunkGroups);
    size_t held = 0; // bytes of an unfinished group carried to the next read
    std::int64_t total = 0;
    for (;;)
    {
        // Reads behind the carried bytes. At most 2 are held, so the requested size stays
        // positive.
        int got = input.Read(buffer.data() + held, static_cast<int>(buffer.size() - held));
        if (got <= 0)
            break;
        total += got;
        size_t available = held + static_cast<size_t>(got);
        size_t full = available / 3 * 3;
        // Checked again for each chunk, since the data may be longer than announced or its length
        // unknown.
        if (out.size() + full / 3 * 4 > static_cast<size_t>(INT_MAX - 4))
            ThrowMemoryException();
        for (size_t i = 0; i < full; i += 3)
        {
            // Three bytes make 24 bits, cut into four 6-bit digits from the top: "Man" is
            // 0x4D616E, digits 19, 22, 5, 46, in the standard alphabet "TWFu".
            unsigned bits = buffer[i] << 16 | buffer[i + 1] << 8 | buffer[i + 2];
            out += digits[bits >> 18];
            out += digits[bits >> 12 & 63];
            out += digits[bits >> 6 & 63];
            out += digits[bits & 63];
        }
        // A read may end inside a group: after 1000 bytes, 999 are encoded and 1 moves to the
        // front. Encoding it at once would put a partial group in the middle of the text.
        held = available - full;
        std::memmove(buffer.data(), buffer.data() + full, held);
    }
    if (expected >= 0 && total != expected)
        KORV_INTERNAL_ERROR();
    if (held)
    {
        // The missing bytes count as zero bits. One byte gives 2 digits and two padding
        // characters, two bytes give 3 digits and one: "M" becomes "TQ==", or "TQ" without
        // padding.
        unsigned bits = buffer[0] << 16 | (held == 2 ? buffer[1] << 8 : 0);
        out += digits[bits >> 18];
        out += digits[bits >> 12 & 63];
        if (held == 2)
            out += digits[bits >> 6 & 63];
        if (m_padding)
            out.append(3 - held, m_padding);
    }
    return CString(std::move(out));
}

bool CBase64Coder::Decode(const CString& text, CBaseFile& output) const
{
    const int length = text.Length();
    // With padding the text must consist of whole groups of 4. Without it the last group may have
    // 2 or 3 characters, but a single one carries just 6 bits, less than a byte.
    if (length % 4 != 0 && (m_padding || length % 4 == 1))
        return false;
    // Must come before the last group is handled, which reads at least two characters.
    if (length == 0)
        return true;

    const unsigned char* p = text.Bytes();
    // Start of the last group, which is kept out of the main loop even when full: length 8 gives
    // 4, and so does length 6.
    const int lastStart = (length - 1) / 4 * 4;
    std::vector<unsigned char> pending;
    pending.reserve(3 * chunkGroups);
    auto flush = [&]
    {
        if (!pending.empty())
            output.Write(pending.data(), static_cast<int>(pending.size()));
        pending.clear();
    };
    auto digit = [&](int i, unsigned& value)
    {
        value = m_decodeTable[p[i]];
        return value != notADigit;
    };

    unsigned d0, d1, d2, d3;
    for (int i = 0; i < lastStart; i += 4)
    {
        // The padding character is not in the table either, so padding before the last group fails
        // here.
        if (!digit(i, d0) || !digit(i + 1, d1) || !digit(i + 2, d2) || !digit(i + 3, d3))
        {
            flush();
            return false;
        }
        unsigned bits = d0 << 18 | d1 << 12 | d2 << 6 | d3;
        pending.push_back(static_cast<unsigned char>(bits >> 16));
        pending.push_back(static_cast<unsigned char>(bits >> 8));
        pending.push_back(static_cast<unsigned char>(bits));
        if (pending.size() >= 3 * chunkGroups)
            flush();
    }

    // The last group: 2 to 4 characters, maybe ending in padding.
    const int rest = length - lastStart;
    // Remembered so that a fault found late in the last group can take back the bytes already
    // added for it.
    const size_t beforeLast = pending.size();
    bool ok = digit(lastStart, d0) && digit(lastStart + 1, d1);
    if (ok)
    {
        // "TWE=" has the digits 19, 22, 4: 19 << 2 | 22 >> 4 is 77, "M", and the next byte, (22 &
        // 15) << 4 | 4 >> 2, is 97, "a".
        pending.push_back(static_cast<unsigned char>(d0 << 2 | d1 >> 4));
        // Padding in third place must be followed by padding in fourth, so "TQ=A" is refused.
        if (rest >= 3 && m_padding && p[lastStart + 2] == static_cast<unsigned char>(m_padding))
            ok = rest == 4 && p[lastStart + 3] == static_cast<unsigned char>(m_padding);
        else if (rest >= 3 && (ok = digit(lastStart + 2, d2)))
        {
            pending.push_back(static_cast<unsigned char>((d1 & 15) << 4 | d2 >> 2));
            if (rest == 4 && !(m_padding && p[lastStart + 3] == static_cast<unsigned char>(m_padding)))
            {
                if ((ok = digit(lastStart + 3, d3)))
                    pending.push_back(static_cast<unsigned char>((d2 & 3) << 6 | d3));
            }
        }
    }
    if (!ok)
    {
        pending.resize(beforeLast); // the groups before the faulty one are written
        flush();
        return false;
    }
    flush();
    return true;
}

void Crc32Update(unsigned& crc, const void* data, unsigned length)
{
    if (length == 0)
        return; // zlib answers its start value for no data, whatever the running value is
    // Null data is accepted only together with length 0, which has returned by now.
    KORV_ASSERT(data);
    crc = static_cast<unsigned>(crc32(crc, static_cast<const Bytef*>(data), length));
}
