/*
 * Connects the RTF importer and exporter to the text filter interface. Both import paths end in
 * ImportInto, which parses and then attaches the RTF document information. Import by path first
 * loads the file into memory when its length fits an int, while ImportFromFile parses the open
 * file it is given. Both exports go straight to the exporter functions. A null document or file is
 * an internal error.
 */
#include "rtf/rtffilter.h"

#include "rtf/rtfdocumentinfo.h"
#include "rtf/rtfexporter.h"
#include "rtf/rtfimporter.h"
#include "rtf/rtflexer.h"

#include <quillex/documentinfo.h>

#include <text/document.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <cstdint>
#include <vector>

namespace Quillex
{
namespace
{
constexpr const char16_t* rtfExtension = u"rtf";

void ImportInto(Text::ITextDocument* document, Korv::CBaseFile* file, IProgressCallback* progress)
{
    {
        // The inner block destroys the importer before the attribute is set, so its destructor has
        // finished with the document by then.
        Rtf::CRtfImporter importer(document);
        importer.Import(file, progress);
    }
    // An import that throws does not reach this line, so the attribute marks a document that was
    // read to the end.
    document->SetAttribute(documentInfoAttributeName, Korv::CPtr<Rtf::CRtfDocumentInfo>(new Rtf::CRtfDocumentInfo).Get());
}
} // namespace

Korv::CUnicodeString CRtfFilter::GetName() const
{
    return rtfFilterName;
}

bool CRtfFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    return Rtf::IsRtfFile(path);
}

Korv::CUnicodeString CRtfFilter::GetDisplayName() const
{
    return Korv::CMessage(u"MSG_QLX_FILTER_RTF_NAME").UnicodeStr();
}

Korv::CUnicodeString CRtfFilter::GetDefaultExtension() const
{
    return rtfExtension;
}

void CRtfFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    extensions.Add(rtfExtension);
}

void CRtfFilter::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                        IProgressCallback* progress, Korv::IObject*)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    Korv::CFile file(path, Korv::CFile::modeReadShared);
    // Read from memory: the parser asks for its position at every token, which on an open file
    // is a system call each time.
    const std::int64_t length = file.GetLength();
    // An empty file, or one longer than 2147483647 bytes, is parsed from the open file, since the
    // read below takes an int count.
    if (length <= 0 || length > INT32_MAX)
    {
        ImportInto(document, &file, progress);
        return;
    }
    std::vector<char> bytes(static_cast<std::size_t>(length));
    const int read = file.Read(bytes.data(), static_cast<int>(length));
    Korv::CMemoryFile memory;
    // Attaches the count really read, so a short read does not pass the vector's zero-filled tail
    // to the parser. The vector is declared before the memory file and therefore outlives it.
    memory.Attach(bytes.data(), read);
    // Messages about the input name the file the user gave.
    memory.SetFileName(file.GetFileName());
    ImportInto(document, &memory, progress);
}

void CRtfFilter::ImportFromFile(Text::ITextDocument* document, Korv::CBaseFile* file, IProgressCallback* progress,
                                Korv::IObject*)
{
    if (!document || !file)
        KORV_INTERNAL_ERROR();
    ImportInto(document, file, progress);
}

void CRtfFilter::Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                        Korv::IObject*)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    Rtf::ExportRtfFile(document, path, progress);
}

void CRtfFilter::ExportToFile(Text::ITextDocument* document, Korv::CBaseFile* file, IProgressCallback* progress,
                              Korv::IObject*)
{
    if (!document || !file)
        KORV_INTERNAL_ERROR();
    Rtf::ExportRtf(document, file, progress);
}

Korv::CPtr<ITextFormatFilter> CreateRtfFilter()
{
    return Korv::CPtr<ITextFormatFilter>(new CRtfFilter);
}
} // namespace Quillex
