#include "rtf/rtfpicturereader.h"

#include "rtf/rtfparser.h"

#include "general/memoryfilebuffer.h"

#include <quillex/errors.h>

namespace Rtf
{
namespace
{
int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

CPictureReader::CPictureReader(Korv::CBaseFile* target, CParser& parser)
    : m_output(target, Korv::CArchive::store)
{
    parser.AddHandler(CHandlerKey::Word(u"bin"), this, &CPictureReader::OnBinary);
    parser.AddHandler(CHandlerKey(ET_Text), this, &CPictureReader::OnHexText);
}

void CPictureReader::OnHexText(const CHandlerKey& event, CParser&)
{
    // Spaces, line breaks and any other character that is no hex digit are skipped, also between
    // the two digits of a byte, so that they cannot turn a pair into a wrong byte.
    for (char16_t c : event.keyword.Std())
    {
        int digit = HexValue(c);
        if (digit < 0)
            continue;
        if (m_pending < 0)
        {
            m_pending = digit;
            continue;
        }
        m_output << static_cast<std::uint8_t>(m_pending << 4 | digit);
        m_pending = -1;
    }
}

void CPictureReader::OnBinary(const CHandlerKey& event, CParser& parser)
{
    if (!event.hasParameter || event.parameter <= 0)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    Korv::CString bytes;
    parser.ReadBinaryData(bytes);
    // A length beyond the data that holds it is damage, not a picture.
    if (static_cast<std::int64_t>(bytes.Std().size()) != event.parameter)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    m_output.Write(bytes.Std().data(), static_cast<int>(bytes.Std().size()));
}

void DecodePictureData(const Korv::CArray<std::uint8_t>& data, Korv::CBaseFile* target)
{
    Quillex::CMemoryFileBuffer source(data.IsEmpty() ? nullptr : &data[0], data.GetSize());
    CParser parser;
    CPictureReader reader(target, parser);
    parser.ParseFragment(&source);
    reader.Finish();
}
} // namespace Rtf
