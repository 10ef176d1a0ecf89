#include "xls/xlsexporter.h"

#include <quillex/errors.h>

#include <korv/exception.h>

namespace Xls
{
CExporter::CExporter(Text::ITextDocument* document) : m_document(document)
{
    if (!document)
        KORV_INTERNAL_ERROR();
}

void CExporter::Export(const Korv::CUnicodeString&, IProgressCallback*)
{
    Korv::GenerateCheck(Quillex::ERR_QLX_UNSUPPORTED_FILE_FORMAT);
}
} // namespace Xls
