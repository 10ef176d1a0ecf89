// A document the workbook import made, written back into the package it keeps: every worksheet
// and the shared strings anew, comments, drawing texts and table-part column names rewritten,
// every other part as it was.
#pragma once

#include <text/document.h>

#include <korv/object.h>
#include <korv/string.h>

class IProgressCallback;

namespace QlxUtils
{
class CProgressStage;
}

namespace OXml
{
class CXlsxPackage;

class CXlsxExporter
{
public:
    // A null document or one without a main body is an internal error.
    CXlsxExporter(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress);

    // Failures leave the target as it was.
    void Export();

private:
    // Every worksheet, its drawings, comments and table parts, and the shared strings.
    void Write(CXlsxPackage& package, QlxUtils::CProgressStage& progress);

    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CUnicodeString m_path;
    IProgressCallback* m_progress;
};
} // namespace OXml
