#include "general/formatdetector.h"

#include "general/compoundfile.h"
#include "general/fileprobes.h"
#include "general/formatmodule.h"

#include <quillex/errors.h>
#include <xmltools/xmlparser.h>

#include <iterator>

namespace Quillex
{
namespace
{
const char16_t* const contentDetectedNames[] = {
    u"WordDocFilter", u"PptFilter",     u"XlsFilter", u"WordDocXFilter", u"DocxXmlFilter", u"PptxFilter",
    u"PptxXmlFilter", u"XlsxFilter",    u"OdtFilter", u"OdpFilter",      u"OdsFilter",
};
const char16_t* const fallbackNames[] = {u"RtfFilter", u"HtmlFilter", u"PlainTextFilter"};

struct CContentTypeRow
{
    bool singleFile;
    const char16_t* contentType;
    const char16_t* filterName;
};
const CContentTypeRow contentTypeRows[] = {
    {false, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", u"WordDocXFilter"},
    {false, u"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml", u"PptxFilter"},
    {false, u"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml", u"PptxFilter"},
    {false, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", u"XlsxFilter"},
    {true, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", u"DocxXmlFilter"},
    {true, u"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml", u"PptxXmlFilter"},
};

struct COdfKind
{
    const char* mimeType;
    const char16_t* filterName;
};
const COdfKind odfKinds[] = {
    {"application/vnd.oasis.opendocument.text", u"OdtFilter"},
    {"application/vnd.oasis.opendocument.presentation", u"OdpFilter"},
    {"application/vnd.oasis.opendocument.spreadsheet", u"OdsFilter"},
};

// Compound-file streams that name a format, in the order they are tested.
const char16_t* const wordStream = u"WordDocument";
const char16_t* const powerPointStream = u"PowerPoint Document";
const char16_t* const workbookStream = u"Workbook";
const char16_t* const oldWorkbookStream = u"Book";
const char16_t* const encryptedPackageStream = u"EncryptedPackage";

const char16_t* const word2003Namespace = u"http://schemas.microsoft.com/office/word/2003/wordml";
const char16_t* const spreadsheet2003Namespace = u"urn:schemas-microsoft-com:office:spreadsheet";

template <class Table> bool IsIn(const Table& names, const Korv::CUnicodeString& name)
{
    for (const char16_t* n : names)
        if (name == n)
            return true;
    return false;
}

// Stops the parse at the first element that has a namespace and remembers whether it is an Office
// 2003 XML document's.
class CXmlFormatsDetector : public CXMLParserDefaultContentHandler
{
public:
    void StartUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString& uri, CXMLAttributesBase&,
                             IElementParsingControl&) override
    {
        m_namespaced = true;
        m_office2003 = uri == word2003Namespace || uri == spreadsheet2003Namespace;
        Korv::ThrowUserException();
    }
    bool IsOffice2003() const { return m_office2003; }

private:
    bool m_namespaced = false;
    bool m_office2003 = false;
};

bool IsNoCompoundFile(const Korv::CCheckException& e)
{
    return e.Is(ERR_QLX_FILE_CORRUPT);
}
} // namespace

CFormatDetector::CFormatDetector(const ITextFormatFilterCollection* filters) : m_filters(filters)
{
    if (!m_filters)
        KORV_INTERNAL_ERROR();
}

CDetection CFormatDetector::Detect(const Korv::CUnicodeString& path) const
{
    CDetection result;
    for (auto sniff : {&CFormatDetector::SniffCompoundFile, &CFormatDetector::SniffOoxmlPackage,
                       &CFormatDetector::SniffOdfPackage})
    {
        if (CSniff name = (this->*sniff)(path))
        {
            result.step = CDetection::content;
            result.name = *name;
            result.filter = name->IsEmpty() ? nullptr : m_filters->FindFilter(*name);
            return result;
        }
    }
    for (auto [step, detect] : {std::pair{CDetection::extension, &CFormatDetector::DetectByExtension},
                                std::pair{CDetection::fallback, &CFormatDetector::DetectFallback}})
    {
        if (ITextFormatFilter* filter = (this->*detect)(path))
        {
            result.step = step;
            result.name = filter->GetName();
            result.filter = filter;
            return result;
        }
    }
    CheckOffice2003Xml(path);
    return result;
}

CFormatDetector::CSniff CFormatDetector::SniffCompoundFile(const Korv::CUnicodeString& path) const
{
    std::optional<CCompoundFile> file;
    try
    {
        file.emplace(path, CCompoundFile::accessRead);
    }
    catch (const Korv::CCheckException& e)
    {
        if (!IsNoCompoundFile(e))
            throw;
        return std::nullopt;
    }
    const CCompoundFile& root = *file;
    // An encrypted package is refused as encrypted whatever else its container holds or its name says.
    if (root.HasStream(encryptedPackageStream))
        Korv::GenerateCheck(ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
    if (root.HasStream(wordStream))
        return Korv::CUnicodeString(u"WordDocFilter");
    if (root.HasStream(powerPointStream))
        return Korv::CUnicodeString(u"PptFilter");
    if (root.HasStream(workbookStream))
        return Korv::CUnicodeString(u"XlsFilter");
    if (root.HasStream(oldWorkbookStream))
        Korv::GenerateCheck(ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION);
    return Korv::CUnicodeString();
}

CFormatDetector::CSniff CFormatDetector::SniffOoxmlPackage(const Korv::CUnicodeString& path) const
{
    Korv::CUnicodeString contentType;
    bool singleFile = false;
    if (IsZipFile(path) && ProbeZipPackageMainContentType(path, contentType))
        singleFile = false;
    else if (ProbeFlatPackageMainContentType(path, contentType))
        singleFile = true;
    else
        return std::nullopt;
    for (const CContentTypeRow& row : contentTypeRows)
        if (row.singleFile == singleFile && contentType == row.contentType)
            return Korv::CUnicodeString(row.filterName);
    return Korv::CUnicodeString();
}

CFormatDetector::CSniff CFormatDetector::SniffOdfPackage(const Korv::CUnicodeString& path) const
{
    const Korv::CString mimeType = IsZipFile(path) ? ReadOdfMimetype(path) : Korv::CString();
    if (mimeType.IsEmpty())
        return std::nullopt;
    for (const COdfKind& kind : odfKinds)
        if (mimeType == Korv::CString(kind.mimeType))
            return Korv::CUnicodeString(kind.filterName);
    return Korv::CUnicodeString();
}

ITextFormatFilter* CFormatDetector::DetectByExtension(const Korv::CUnicodeString& path) const
{
    for (int i = 0; i < m_filters->GetCount(); ++i)
    {
        ITextFormatFilter* filter = m_filters->GetFilter(i);
        if (!filter)
            KORV_INTERNAL_ERROR();
        const Korv::CUnicodeString name = filter->GetName();
        if (IsIn(contentDetectedNames, name) || IsIn(fallbackNames, name))
            continue;
        if (filter->CanReadFile(path))
            return filter;
    }
    return nullptr;
}

ITextFormatFilter* CFormatDetector::DetectFallback(const Korv::CUnicodeString& path) const
{
    for (const char16_t* name : fallbackNames)
        if (ITextFormatFilter* filter = m_filters->FindFilter(name); filter && filter->CanReadFile(path))
            return filter;
    return nullptr;
}

void CFormatDetector::CheckOffice2003Xml(const Korv::CUnicodeString& path) const
{
    Korv::CPtr<CXmlFormatsDetector> handler(new CXmlFormatsDetector);
    try
    {
        Korv::CFile file(path, Korv::CFile::modeRead);
        CXMLParser parser(handler.Get(), &DefaultNamespacesMap());
        parser.Parse(file);
    }
    catch (const Korv::CMemoryException&)
    {
        throw;
    }
    catch (const Korv::CException&)
    {
        // The probe's own stop, a file that is no XML or cannot be read: nothing found.
    }
    if (handler->IsOffice2003())
        Korv::GenerateCheck(ERR_QLX_XML_OFFICE_2003_UNSUPPORTED);
}
} // namespace Quillex
