/*
 * Collects the visible main text from the parser's events and ends the parse early by throwing.
 * OnText throws CUserException once enough characters are gathered, EndPart does so when the main
 * text is over, and ReadPreviewText catches it as the normal way out. Line ends are held as the
 * single character 0x000B until Finish expands them and cuts the result to length.
 */
#include "doc/docpreview.h"

#include "doc/docproperties.h"

#include <algorithm>

namespace Doc
{
namespace
{
constexpr std::uint16_t sprmCFRMarkDel = 0x0800;
constexpr std::uint16_t sprmCFSpec = 0x0855;

bool HasFlag(const CByteList& properties, std::uint16_t code)
{
    // The last sprm of the code decides, so a later 0 switches off an earlier 1; a missing sprm
    // counts as off.
    std::int32_t value = 0;
    return FindLastSprmValue(properties, code, value) && value != 0;
}
} // namespace

Korv::CUnicodeString CPreviewReader::ReadPreviewText(const Korv::CUnicodeString& path, int maxLength)
{
    return ReadPreviewText(Ole::CCompoundReader::OpenFile(path), maxLength);
}

Korv::CUnicodeString CPreviewReader::ReadPreviewText(Ole::CCompoundReader file, int maxLength)
{
    m_text = Korv::CUnicodeString();
    // A read stopped inside a field leaves entries behind, which would hide the text of the next
    // read.
    m_fields.clear();
    m_limit = maxLength;
    try
    {
        CParser parser(*this, std::move(file));
        parser.Read();
    }
    catch (const Korv::CUserException&)
    {
    }
    return Finish(maxLength);
}

Korv::CUnicodeString CPreviewReader::Finish(int maxLength)
{
    Korv::CUnicodeString text;
    text.Reserve(m_text.Length());
    for (int i = 0; i < m_text.Length(); ++i)
    {
        const char16_t c = m_text[i];
        if (c == 0x000B)
            text += u"\r\n";
        else if (c != 0x2027)
            text += c;
    }
    // The cut comes after the expansion, as each 0x000B has grown to two characters. A negative
    // maxLength gives an empty text.
    return text.Length() > maxLength ? text.Left(std::max(maxLength, 0)) : text;
}

void CPreviewReader::BeginPart(int kind, int)
{
    // The main text has to be the first part reported, since EndPart stops the parse after one
    // part.
    if (kind != partMainText)
        KORV_INTERNAL_ERROR();
}

void CPreviewReader::EndPart()
{
    Korv::ThrowUserException();
}

void CPreviewReader::OnText(std::int32_t, const Korv::CUnicodeString& text, const CByteList& properties)
{
    const bool special = HasFlag(properties, sprmCFSpec);
    if (special)
        for (int i = 0; i < text.Length(); ++i)
        {
            const char16_t c = text[i];
            if (c == 0x13)
                m_fields.push_back(false);
            else if (c == 0x14 || c == 0x15)
            {
                if (m_fields.empty())
                    ThrowFileCorrupt();
                if (c == 0x14)
                    m_fields.back() = true;
                else
                    m_fields.pop_back();
            }
        }
    // Any open field still in its code hides the text, so a nested field's result stays hidden
    // while the outer one is in its code: the stack is then false, true.
    const bool inCode = std::find(m_fields.begin(), m_fields.end(), false) != m_fields.end();
    if (!special && !inCode && !HasFlag(properties, sprmCFRMarkDel))
        m_text += text;
    if (m_text.Length() >= m_limit)
        Korv::ThrowUserException();
}

void CPreviewReader::OnSpecialChar(std::uint32_t code, const CByteList& properties)
{
    // The limit is not tested here; the next OnText does that.
    if ((code == 13 || code == 7) && !HasFlag(properties, sprmCFRMarkDel))
        m_text += char16_t{0x000B};
}

Korv::CUnicodeString ReadDocPreview(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return CPreviewReader().ReadPreviewText(path, maxLength);
}
} // namespace Doc
