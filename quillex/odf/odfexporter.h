// Writes a document into an OpenDocument package: the source package the import kept when there is
// one (every entry but the two XML parts it rewrites, the media type and the manifest stays as it
// was), else a new one. The target is replaced only when the whole package is written.
#pragma once

#include <korv/object.h>
#include <korv/string.h>

#include <memory>

class IProgressCallback;

namespace Text
{
class ITextDocument;
}

namespace Odf
{
class COdfPackage;
class COdfStylesExporter;
struct COdfExportContext;
class IExportItem;

class COdfExporter
{
public:
    // Kind 0 text, 1 presentation, 2 spreadsheet; another is an internal error.
    COdfExporter(int kind, Text::ITextDocument* document, const Korv::CUnicodeString& path,
                 IProgressCallback* progress);
    ~COdfExporter();
    COdfExporter(const COdfExporter&) = delete;
    COdfExporter& operator=(const COdfExporter&) = delete;

    void Export();

private:
    void OpenPackage();
    void WriteStylesPart();
    void WriteContentPart();

    int m_kind;
    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CUnicodeString m_path;
    IProgressCallback* m_progress;
    std::unique_ptr<COdfPackage> m_package;
    std::unique_ptr<COdfExportContext> m_context;
    std::unique_ptr<COdfStylesExporter> m_styles;
    std::unique_ptr<IExportItem> m_body;
};
} // namespace Odf
