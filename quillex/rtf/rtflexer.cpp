#include "rtf/rtflexer.h"

#include <korv/exception.h>

#include <algorithm>
#include <cstring>

namespace Rtf
{
namespace
{
constexpr std::int64_t lexerBlockSize = 64 * 1024;
constexpr std::int64_t minimumBlockSize = 4096;

bool IsLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

// The bytes that end a run of text bytes: a control, a brace or a line end.
constexpr struct CTextStops
{
    bool stops[256] = {};
    constexpr CTextStops()
    {
        for (unsigned char c : {'\\', '{', '}', '\r', '\n'})
            stops[c] = true;
    }
} textStops;
} // namespace

CLexer::CLexer(Korv::CBaseFile* file)
    : m_archive(file, Korv::CArchive::load, 4096), m_bufferStart(m_archive.GetPosition()),
      m_length(m_archive.GetLength())
{
    // A small input gets a small block, and its bytes are never cleared first: a lexer is made
    // for every fragment a reader parses.
    m_capacity = static_cast<std::size_t>(
        std::clamp<std::int64_t>(m_length - m_bufferStart, minimumBlockSize, lexerBlockSize));
    m_buffer.reset(new unsigned char[m_capacity]);
    m_ring.SetSize(3);
}

bool CLexer::Fill()
{
    m_bufferStart += static_cast<std::int64_t>(m_end);
    m_index = m_end = 0;
    const int read = m_archive.ReadSome(m_buffer.get(), static_cast<int>(m_capacity));
    m_end = static_cast<std::size_t>(std::max(read, 0));
    return m_end > 0;
}

void CLexer::ThrowEndOfInput()
{
    // The archive raises the end-of-file exception with its file's name.
    std::uint8_t b = 0;
    m_archive >> b;
    KORV_INTERNAL_ERROR();
}

void CLexer::SetPosition(int position)
{
    const std::int64_t target = position;
    if (target >= m_bufferStart && target <= m_bufferStart + static_cast<std::int64_t>(m_end))
    {
        m_index = static_cast<std::size_t>(target - m_bufferStart);
        return;
    }
    m_archive.Seek(target);
    m_bufferStart = target;
    m_index = m_end = 0;
}

void CLexer::ReadBytes(void* buffer, int count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    const std::size_t held = std::min(m_end - m_index, static_cast<std::size_t>(std::max(count, 0)));
    std::memcpy(out, m_buffer.get() + m_index, held);
    m_index += held;
    const int rest = count - static_cast<int>(held);
    if (rest <= 0)
        return;
    // The archive stands at the buffer's end, where the rest begins.
    m_bufferStart += static_cast<std::int64_t>(m_end);
    m_index = m_end = 0;
    m_archive.Read(out + held, rest);
    m_bufferStart += rest;
}

void CLexer::SkipBytes(std::int64_t count)
{
    if (count <= 0)
        return;
    const std::int64_t position = GetPosition();
    SetPosition(static_cast<int>(position + std::min(count, BytesRemaining())));
}

const CToken& CLexer::GetNextToken()
{
    m_ringIndex = (m_ringIndex + 1) % 3;
    m_savedPosition = GetPosition();
    CToken& token = m_ring[m_ringIndex];
    token.hasParameter = false;
    token.parameter = 0;

    unsigned char b = ReadByte();
    while (b == '\r' || b == '\n')
        b = ReadByte();
    if (b == '\\')
    {
        token.type = TT_Control;
        ReadControl(token);
        return token;
    }
    token.type = b == '{' ? TT_GroupStart : b == '}' ? TT_GroupEnd : TT_Text;
    token.text.Std().assign(1, static_cast<char>(b));
    return token;
}

int CLexer::ReadTextBytes(Korv::CString& out, int max)
{
    int taken = 0;
    std::int64_t lastStart = -1; // where the token of the last byte taken began
    unsigned char last = 0;
    std::string& bytes = out.Std();
    while (taken < max)
    {
        const std::int64_t start = GetPosition();
        // Line ends before a token belong to it, as GetNextToken skips them.
        int c = PeekByte();
        while (c == '\r' || c == '\n')
        {
            ++m_index;
            c = PeekByte();
        }
        if (c < 0 || c == '\\' || c == '{' || c == '}')
        {
            SetPosition(static_cast<int>(start));
            break;
        }
        // The plain bytes held in the buffer go at once.
        const unsigned char* from = m_buffer.get() + m_index;
        const unsigned char* p = from;
        const unsigned char* end = from + std::min(m_end - m_index, static_cast<std::size_t>(max - taken));
        while (p < end && !textStops.stops[*p])
            ++p;
        const auto count = static_cast<std::size_t>(p - from);
        bytes.append(reinterpret_cast<const char*>(from), count);
        m_index += count;
        taken += static_cast<int>(count);
        last = p[-1];
        // The last byte alone began where the line ends before it began, if it came right after them.
        lastStart = count == 1 ? start : GetPosition() - 1;
    }
    if (taken > 0)
    {
        m_ringIndex = (m_ringIndex + 1) % 3;
        m_savedPosition = lastStart;
        CToken& token = m_ring[m_ringIndex];
        token.type = TT_Text;
        token.hasParameter = false;
        token.parameter = 0;
        token.text.Std().assign(1, static_cast<char>(last));
    }
    return taken;
}

void CLexer::ReadControl(CToken& token)
{
    unsigned char first = ReadByte();
    if (!IsLetter(first))
    {
        token.text.Std().assign(1, static_cast<char>(first));
        if (first == '\'')
        {
            char hex[2];
            hex[0] = static_cast<char>(ReadByte());
            hex[1] = static_cast<char>(ReadByte());
            int value = 0;
            token.hasParameter = true;
            token.parameter = Korv::CString(hex, 2).Value(value, 16) ? value : 32;
        }
        return;
    }
    // The word's letters are mostly all in the buffer: they are taken from it at once.
    std::string& word = token.text.Std();
    word.assign(1, static_cast<char>(first));
    for (int c = PeekByte(); IsLetter(c); c = PeekByte())
    {
        const std::size_t start = m_index;
        while (m_index < m_end && IsLetter(m_buffer[m_index]))
            ++m_index;
        word.append(reinterpret_cast<const char*>(m_buffer.get() + start), m_index - start);
    }

    int c = PeekByte();
    if (IsDigit(c) || c == '-')
    {
        token.hasParameter = true;
        bool negative = c == '-';
        if (negative)
            ReadByte();
        // Unsigned arithmetic wraps at 32 bits as the format's writers expect, without overflow.
        std::uint32_t value = 0;
        for (c = PeekByte(); IsDigit(c); c = PeekByte())
            value = value * 10u + static_cast<std::uint32_t>(ReadByte() - '0');
        if (negative)
            value = 0u - value;
        token.parameter = static_cast<std::int32_t>(value);
        c = PeekByte();
    }
    if (c == ' ')
        ReadByte();
}

bool CLexer::AtEnd()
{
    const int start = GetPosition();
    int c = PeekByte();
    while (c == '\r' || c == '\n')
    {
        ++m_index;
        c = PeekByte();
    }
    SetPosition(start);
    return c < 0;
}

void CLexer::PushBack()
{
    if (m_savedPosition < 0)
        KORV_INTERNAL_ERROR();
    SetPosition(static_cast<int>(m_savedPosition));
    m_savedPosition = -1;
    m_ringIndex = (m_ringIndex + 2) % 3;
}

bool IsRtfFile(const Korv::CUnicodeString& path)
{
    try
    {
        Korv::CFile file(path, Korv::CFile::modeRead);
        CLexer lexer(&file);
        if (lexer.GetNextToken().type != TT_GroupStart)
            return false;
        const CToken& t = lexer.GetNextToken();
        return t.type == TT_Control && t.text == Korv::CString("rtf") && t.hasParameter && t.parameter == 1;
    }
    catch (const Korv::CMemoryException&)
    {
        throw;
    }
    catch (const Korv::CException&)
    {
        return false;
    }
}
} // namespace Rtf
