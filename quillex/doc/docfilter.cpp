/*
 * Connects the .doc reader and writer to the text filter interface, and supplies the file
 * recognition, display name and extension. An import runs the built-in reader first; when that
 * fails with a check exception and the caller's parameters permit it, the source is resaved
 * through the word tools and read once more. Export is handed to Doc::CExporter, with the caller's
 * progress serving as its cancel.
 */
#include "doc/docfilter.h"

#include "doc/docexporter.h"

#include "doc/docdocumentinfo.h"
#include "doc/docimporter.h"
#include "doc/docparser.h"
#include "general/progresscallbacks.h"

#include <quillex/documentinfo.h>
#include <text/document.h>

#include <korv/exception.h>
#include <korv/tempfile.h>

#include <iterator>

namespace Quillex
{
namespace
{
constexpr const char16_t* docExtension = u"doc";

} // namespace

bool CanReadDocFile(const Korv::CUnicodeString& path)
{
    return Doc::IsWordBinaryFile(path);
}

Korv::CUnicodeString GetDocDisplayName()
{
    return Korv::CMessage(u"MSG_QLX_FILTER_WORDDOC_NAME").UnicodeStr();
}

Korv::CUnicodeString GetDocDefaultExtension()
{
    return docExtension;
}

void AppendDocExtensions(Korv::CArray<Korv::CUnicodeString>& extensions)
{
    extensions.Add(docExtension);
}

void CDocFilter::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                        Korv::IObject* parameters)
{
    try
    {
        {
            // The inner block destroys the importer before the document information is attached,
            // and a throwing import skips the attribute.
            Doc::CImporter importer(document, path, progress);
            importer.Import();
        }
        document->SetAttribute(documentInfoAttributeName, Korv::CPtr<Doc::CDocumentInfo>(new Doc::CDocumentInfo).Get());
        return;
    }
    catch (const Korv::CCheckException&)
    {
        if (!parameters)
            throw;
        // A parameters object of another class is a programming error, not a missing permission,
        // so it is reported instead of the reader's refusal.
        auto* docParameters = dynamic_cast<IDocFilterParameters*>(parameters);
        if (!docParameters)
            KORV_INTERNAL_ERROR();
        if (!docParameters->GetUseWordFallback())
            throw;
    }
    ImportWithWord(document, path, progress);
}

void CDocFilter::ImportWithWord(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress)
{
    // Removed on every path when it goes.
    Korv::CTemporaryFileName converted(u"doc");
    // The resaved copy must outlive the second Import call, which reads it by name.
    m_wordTools.ResaveAsDoc(path, converted.Name());
    // Without parameters a second refusal is final.
    Import(document, converted.Name(), progress, nullptr);
}

void CDocFilter::Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                        Korv::IObject*)
{
    // The copy of the kept file asks the run's cancel through this scope.
    QlxUtils::CCancelScope cancel(progress);
    // Without a progress callback the exporter gets a null cancel rather than a scope around null.
    Doc::CExporter exporter(document);
    exporter.Export(path, progress ? &cancel : nullptr);
}

Korv::CPtr<ITextFormatFilter> CreateDocFilter()
{
    return Korv::CPtr<ITextFormatFilter>(new CDocFilter);
}

void RegisterDocFilterParameters()
{
    Korv::RegisterClass<CDocFilterParameters>(docFilterParametersClassName);
}

void UnregisterDocFilterParameters()
{
    Korv::UnregisterCreateObjectFunction(typeid(CDocFilterParameters));
}

} // namespace Quillex
