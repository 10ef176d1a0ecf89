/*
 * Gathers the leading plain text of an RTF file through handlers on a parser that lives for one
 * call. Text and line ends add to one string while the deleted property is 0. Reaching the limit
 * throws a user exception, which the reading method catches as a normal end.
 */
#include "rtf/rtfpreview.h"

#include "rtf/rtfparser.h"

#include <korv/exception.h>
#include <korv/file.h>

#include <algorithm>

namespace Rtf
{
CPreviewReader::CPreviewReader() : m_deleted(u"deleted", 0) {}

Korv::CUnicodeString CPreviewReader::ReadPreviewText(const Korv::CUnicodeString& path, int limit)
{
    m_deleted.Reset(0);
    m_limit = limit;
    m_text = {};
    if (limit > 0)
        m_text.Reserve(std::min(limit, 1 << 16)); // the caller's limit may be any size
    Korv::CFile file(path, Korv::CFile::modeReadShared);
    CParser parser;
    parser.AddHandler(CHandlerKey(ET_Text), this, &CPreviewReader::OnText);
    parser.AddHandler(CHandlerKey(ET_ParagraphEnd), this, &CPreviewReader::OnNewLine);
    parser.AddHandler(CHandlerKey::Word(u"cell"), this, &CPreviewReader::OnNewLine);
    m_deleted.RegisterHandlers(parser, {});
    try
    {
        parser.Parse(&file, this);
    }
    catch (const Korv::CUserException&)
    {
        // Enough text: the stop ends the parse, it is no failure.
    }
    // The cut must follow this step, since line ends grow to two characters: "ab\ncd" with limit 4
    // becomes "ab\r\ncd", then "ab\r\n".
    Korv::CUnicodeString result = ReplaceLineBreaks(m_text, u"\r\n");
    if (limit >= 0 && result.Length() > limit)
        result = result.Left(limit);
    return result;
}

void CPreviewReader::OnText(const CHandlerKey& event, CParser&)
{
    if (m_deleted.Current() == 0)
        m_text += event.keyword;
    // An event's text is appended whole, so the string may overshoot the limit here.
    if (m_text.Length() >= m_limit)
        Korv::ThrowUserException();
}

void CPreviewReader::OnNewLine(const CHandlerKey&, CParser&)
{
    if (m_deleted.Current() == 0)
        m_text += u'\n';
}

Korv::CUnicodeString ReadRtfPreview(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    CPreviewReader reader;
    return reader.ReadPreviewText(path, maxLength);
}
} // namespace Rtf
