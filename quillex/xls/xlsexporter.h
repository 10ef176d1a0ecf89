// Writes a document that the workbook import made back into the kept workbook.
#pragma once

#include <quillex/progress.h>
#include <text/document.h>

namespace Xls
{
class CExporter
{
public:
    explicit CExporter(Text::ITextDocument* document);
    void Export(const Korv::CUnicodeString& path, IProgressCallback* progress);

private:
    Korv::CPtr<Text::ITextDocument> m_document;
};
} // namespace Xls
