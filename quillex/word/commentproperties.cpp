/*
 * Finds the text of a comment property, preferring the RTF source kept on the body over the stored
 * author or initials. Kept source is read in one pass that gathers plain bytes and decodes them in
 * runs, so that characters given by number land in their right place between them.
 */
#include "word/commentproperties.h"

#include "general/storagefunctions.h"
#include "word/wordstorages.h"

#include <text/body.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillex
{
namespace
{
bool IsLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Walks the bytes as the RTF reader cuts them into tokens, keeping only what stands for text.
class CPlainTextReader
{
public:
    // Only a view is kept, so the source must outlive the reader.
    explicit CPlainTextReader(std::string_view source) : m_source(source) {}

    Korv::CUnicodeString Read()
    {
        while (m_at < m_source.size())
        {
            const unsigned char b = m_source[m_at++];
            // Braces and raw line breaks stand for no text, so the text of nested groups runs
            // together.
            if (b == '\r' || b == '\n' || b == '{' || b == '}')
                continue;
            if (b != '\\')
                Add(static_cast<char>(b));
            else if (!ReadControl())
                break;
        }
        Flush();
        return Korv::CUnicodeString(m_text).Trim();
    }

private:
    // False when the bytes end inside the control.
    bool ReadControl()
    {
        if (m_at == m_source.size())
            return false;
        const char first = m_source[m_at++];
        if (!IsLetter(first))
        {
            if (first == '\'')
            {
                if (m_source.size() - m_at < 2)
                    return false;
                int value = 0;
                const bool read = Korv::CString(m_source.substr(m_at, 2)).Value(value, 16);
                m_at += 2;
                Add(static_cast<char>(read ? value : ' '));
            }
            else if (first == '\\' || first == '{' || first == '}')
                Add(first);
            // Other control symbols, such as \*, leave nothing in the text.
            return true;
        }
        const size_t start = m_at - 1;
        while (m_at < m_source.size() && IsLetter(m_source[m_at]))
            ++m_at;
        const std::string_view word = m_source.substr(start, m_at - start);
        bool hasParameter = false;
        std::uint32_t value = 0;
        if (m_at < m_source.size() && (IsDigit(m_source[m_at]) || m_source[m_at] == '-'))
        {
            hasParameter = true;
            const bool negative = m_source[m_at] == '-';
            if (negative)
                ++m_at;
            // Wraps at 32 bits as the RTF reader's parameters do.
            while (m_at < m_source.size() && IsDigit(m_source[m_at]))
                value = value * 10u + static_cast<std::uint32_t>(m_source[m_at++] - '0');
            if (negative)
                value = 0u - value;
        }
        // One space ends the control word and is dropped; a second one is text.
        if (m_at < m_source.size() && m_source[m_at] == ' ')
            ++m_at;
        if (word == "u" && hasParameter)
        {
            Flush();
            m_text += static_cast<char16_t>(value);
            m_skip = 1;
        }
        return true;
    }

    void Add(char byte)
    {
        if (m_skip > 0)
            --m_skip;
        else
            m_bytes += byte;
    }

    void Flush()
    {
        // Bytes are read as code page 1252, so \'e9 gives é.
        if (!m_bytes.empty())
            m_text += Korv::CString(m_bytes).CreateUnicodeString(1252).Std();
        m_bytes.clear();
    }

    std::string_view m_source;
    size_t m_at = 0;
    std::string m_bytes;
    std::u16string m_text;
    int m_skip = 0; // the fallback characters of the last \u still to drop
};
} // namespace

Korv::CUnicodeString GetPlainSourceText(const Korv::CString& source)
{
    return CPlainTextReader(source.Std()).Read();
}

Korv::CUnicodeString GetCommentPropertyText(Text::IAuxBody* body, const char16_t* word)
{
    const Korv::CUnicodeString name = Korv::CUnicodeString(commentPropertyAttributePrefix) + word;
    // The cast gives null both for a missing attribute and for one of another type, and either way
    // the stored values are tried.
    auto* kept = dynamic_cast<IKeptSourceText*>(body->GetAttribute(name));
    if (kept)
        return GetPlainSourceText(kept->GetSourceText());
    Korv::CUnicodeString value;
    // The view compares characters; comparing the bare pointers would compare addresses. A word
    // other than these two gives an empty string.
    if (std::u16string_view(word) == u"atnauthor")
        TryGetStringAttribute(body, commentAuthorAttributeName, value);
    else if (std::u16string_view(word) == u"atnid")
        TryGetStringAttribute(body, commentInitialsAttributeName, value);
    return value;
}
} // namespace Quillex
