#include "rtf/rtfcommentreader.h"

#include "rtf/rtfnotereaders.h"

#include <korv/exception.h>

#include <typeinfo>

namespace Rtf
{
void CCommentReader::Read(Text::ITextDocument*, Text::IAuxBody* body, Korv::CUnicodeString& author,
                          Korv::CUnicodeString& date)
{
    if (!body)
        KORV_INTERNAL_ERROR();
    author = GetCommentPropertyText(body, u"atnauthor");
    date = GetCommentPropertyText(body, u"atndate");
}

void RegisterRtfCommentReader()
{
    Korv::RegisterClass<CCommentReader>(Quillex::rtfCommentReaderClassName);
}

void UnregisterRtfCommentReader()
{
    Korv::UnregisterCreateObjectFunction(typeid(CCommentReader));
}
} // namespace Rtf
