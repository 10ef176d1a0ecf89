// Cuts an RTF byte stream into tokens: group starts and ends, control words and symbols with their
// parameters, and single text bytes. The signature test of RTF files lives here too.
#pragma once

#include <korv/archive.h>
#include <korv/containers.h>
#include <korv/file.h>
#include <korv/string.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Rtf
{
enum TTokenType : std::int32_t
{
    TT_Text = 0,
    TT_Control = 1,
    TT_GroupStart = 2,
    TT_GroupEnd = 3
};

struct CToken
{
    TTokenType type = TT_Text;
    Korv::CString text; // the byte; the brace; the word or symbol without the backslash
    bool hasParameter = false;
    std::int32_t parameter = 0;
};

class CLexer
{
public:
    // The file stays the caller's and stays open.
    explicit CLexer(Korv::CBaseFile* file);
    CLexer(const CLexer&) = delete;
    CLexer& operator=(const CLexer&) = delete;

    // The token stays valid until the third following call reuses its slot.
    const CToken& GetNextToken();
    // Appends the text bytes that follow, up to `max`, as that many text tokens would give them,
    // and answers how many it took; it stops before anything else. The last byte taken is the
    // last token, as if GetNextToken had read it.
    int ReadTextBytes(Korv::CString& out, int max);
    // The next GetNextToken reads the last token again; two in a row are an internal error.
    void PushBack();
    bool CanPushBack() const { return m_savedPosition >= 0; }
    // Whether no token follows: only line ends, which GetNextToken skips, are left. Moves nothing.
    bool AtEnd();

    int GetPosition() const { return static_cast<int>(m_bufferStart + static_cast<std::int64_t>(m_index)); }
    void SetPosition(int position);
    // Taken when the lexer is made: the input does not change while it is read, and asking an
    // open file for its length is a system call, which progress reports make after every token.
    std::int64_t GetLength() const { return m_length; }
    // Reads exactly count bytes, else the end-of-file exception.
    void ReadBytes(void* buffer, int count);
    // Moves count bytes on, stopping at the end of the input; a count of 0 or below moves nothing.
    void SkipBytes(std::int64_t count);
    // The bytes that remain after the current position.
    std::int64_t BytesRemaining() const
    {
        return m_archive.BytesRemaining() + static_cast<std::int64_t>(m_end - m_index);
    }

private:
    unsigned char ReadByte()
    {
        if (m_index == m_end && !Fill())
            ThrowEndOfInput();
        return m_buffer[m_index++];
    }
    int PeekByte() // -1 at the end of the input
    {
        if (m_index == m_end && !Fill())
            return -1;
        return m_buffer[m_index];
    }
    // The next block of input after the buffer; false at the end of the input.
    bool Fill();
    [[noreturn]] void ThrowEndOfInput();
    void ReadControl(CToken& token);

    // Tokens are cut from a block of input held here, read byte by byte.
    Korv::CArchive m_archive;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_index = 0;
    std::size_t m_end = 0;
    std::int64_t m_bufferStart = 0; // the input position of m_buffer[0]; the archive is at its end
    std::int64_t m_length = 0;
    std::int64_t m_savedPosition = -1;
    Korv::CArray<CToken> m_ring;
    int m_ringIndex = -1;
};

bool IsRtfFile(const Korv::CUnicodeString& path);
} // namespace Rtf
