/*
 * Decides which filter reads a file: content sniffs first, then tests by extension, then the
 * fallback tests, ending at the first answer. A sniff without a value passes the file on; an empty
 * name means that the container was recognised but no filter is named for it; another name is
 * looked up in the collection. Kinds listed with a refusal raise that error instead of returning.
 * When nothing matches, damaged zips and refused XML are still looked for, so that the caller gets
 * a specific error.
 */
#include "general/formatdetector.h"

#include "general/compoundfile.h"
#include "general/fileprobes.h"
#include "general/formatmodule.h"

#include <quillex/errors.h>
#include <xmltools/xmlparser.h>

namespace Quillex
{
namespace
{
// A filter that no module offers is tested by its own test.
bool IsTestedByExtension(const Korv::CUnicodeString& name)
{
    const CTextFilterEntry* entry = FindTextFilterEntry(name);
    // Entries detected by content or given a fallback place are left out of the extension pass;
    // otherwise their CanReadFile could claim a file there, ahead of the fallback order.
    return !entry || (!entry->contentDetected && entry->fallbackPlace < 0);
}

const Korv::CError* RefusalOfXmlNamespace(const Korv::CUnicodeString& uri)
{
    for (const CRefusedNamespaceRow* row : GetDetectionRows(&CDetectionRows::refusedXmlNamespaces))
        if (uri == row->uri)
            return row->refusal;
    return nullptr;
}

// Stops the parse at the first element that has a namespace and remembers the refusal of a kind
// of XML document that no filter reads (Office 2003 XML, flat OpenDocument).
class CXmlFormatsDetector : public CXMLParserDefaultContentHandler
{
public:
    void StartUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString& uri, CXMLAttributesBase&,
                             IElementParsingControl&) override
    {
        // Stored before the throw, because the exception carries no answer: CheckRefusedXml
        // swallows it and then asks Refusal().
        m_refusal = RefusalOfXmlNamespace(uri);
        Korv::ThrowUserException();
    }
    const Korv::CError* Refusal() const { return m_refusal; }

private:
    const Korv::CError* m_refusal = nullptr;
};

bool IsNoCompoundFile(const Korv::CCheckException& e)
{
    // This code alone does not tell a foreign file from a damaged compound file, so
    // SniffCompoundFile also looks at the signature.
    return e.Is(ERR_QLX_FILE_CORRUPT);
}
} // namespace

CFormatDetector::CFormatDetector(const ITextFormatFilterCollection* filters) : m_filters(filters)
{
    // Checked once here; the detection methods use the collection without a null test.
    if (!m_filters)
        KORV_INTERNAL_ERROR();
}

CDetection CFormatDetector::Detect(const Korv::CUnicodeString& path) const
{
    CDetection result;
    for (auto sniff : {&CFormatDetector::SniffCompoundFile, &CFormatDetector::SniffOoxmlPackage,
                       &CFormatDetector::SniffOdfPackage})
    {
        // Tests for the presence of a value, not for a non-empty name. A compound file with none
        // of the listed streams yields an empty name, so detection ends here with a null filter
        // and its extension is never consulted.
        if (CSniff name = (this->*sniff)(path))
        {
            result.step = CDetection::content;
            result.name = *name;
            // The filter can also be null for a non-empty name, when the collection does not hold
            // it; the name still tells the caller what was found.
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
    // A zip archive that none of the package sniffs could list is a damaged package (a cut .docx),
    // not a file of an unknown kind.
    if (IsZipFile(path) && !CanListZipArchive(path))
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    // Runs last because it parses the file as XML; a file that a filter has already claimed never
    // gets here. If it raises nothing, the result goes back as it was constructed.
    CheckRefusedXml(path);
    return result;
}

CFormatDetector::CSniff CFormatDetector::SniffCompoundFile(const Korv::CUnicodeString& path) const
{
    std::optional<CCompoundFile> file;
    try
    {
        // Only the opening stands inside the try, so a refusal raised from the rows below goes
        // straight to the caller.
        file.emplace(path, CCompoundFile::accessRead);
    }
    catch (const Korv::CCheckException& e)
    {
        // One that begins like a compound file but is no sound one (a directory deeper or longer
        // than the reader takes, a sector out of range) is damaged, not of another format.
        if (!IsNoCompoundFile(e) || BeginsLikeCompoundFile(path))
            throw;
        // Reached with the corrupt-file error and no signature, as for a file of another kind; the
        // next sniff then gets its turn.
        return std::nullopt;
    }
    const CCompoundFile& root = *file;
    for (const CCompoundStreamRow* row :
         ByPlace(GetDetectionRows(&CDetectionRows::compoundStreams), &CCompoundStreamRow::place))
    {
        // A file may hold several of the listed streams; the first row in place order whose stream
        // is present decides.
        if (!root.HasStream(row->stream))
            continue;
        if (row->refusal)
            Korv::GenerateCheck(*row->refusal);
        return Korv::CUnicodeString(row->filterName ? row->filterName : u"");
    }
    return Korv::CUnicodeString();
}

CFormatDetector::CSniff CFormatDetector::SniffOoxmlPackage(const Korv::CUnicodeString& path) const
{
    Korv::CUnicodeString contentType;
    bool singleFile = false;
    // A zip in which the probe finds no main content type still goes on to the flat probe.
    // Whichever probe succeeds also fixes singleFile, which the rows below must match together
    // with the content type.
    if (IsZipFile(path) && ProbeZipPackageMainContentType(path, contentType))
        singleFile = false;
    else if (ProbeFlatPackageMainContentType(path, contentType))
        singleFile = true;
    else
        return std::nullopt;
    for (const CContentTypeRow* row : GetDetectionRows(&CDetectionRows::contentTypes))
        if (row->singleFile == singleFile && contentType == row->contentType)
        {
            if (row->refusal)
                Korv::GenerateCheck(*row->refusal);
            return Korv::CUnicodeString(row->filterName ? row->filterName : u"");
        }
    return Korv::CUnicodeString();
}

CFormatDetector::CSniff CFormatDetector::SniffOdfPackage(const Korv::CUnicodeString& path) const
{
    // A file that is no zip and a zip without a readable media type both end up as the empty
    // string, and so are passed on.
    const Korv::CString mimeType = IsZipFile(path) ? ReadOdfMimetype(path) : Korv::CString();
    if (mimeType.IsEmpty())
        return std::nullopt;
    for (const COdfMimeTypeRow* row : GetDetectionRows(&CDetectionRows::odfMimeTypes))
        if (mimeType == Korv::CString(row->mimeType))
            return Korv::CUnicodeString(row->filterName);
    return Korv::CUnicodeString();
}

ITextFormatFilter* CFormatDetector::DetectByExtension(const Korv::CUnicodeString& path) const
{
    for (int i = 0; i < m_filters->GetCount(); ++i)
    {
        // Collection order settles ties: when two filters accept the same path, the one with the
        // lower index wins.
        ITextFormatFilter* filter = m_filters->GetFilter(i);
        if (!filter)
            KORV_INTERNAL_ERROR();
        if (!IsTestedByExtension(filter->GetName()))
            continue;
        if (filter->CanReadFile(path))
            return filter;
    }
    return nullptr;
}

ITextFormatFilter* CFormatDetector::DetectFallback(const Korv::CUnicodeString& path) const
{
    // Here the order comes from fallbackPlace, not from the collection; an entry whose filter the
    // collection does not hold is skipped.
    for (const CTextFilterEntry* entry : ByPlace(GetTextFilterEntries(), &CTextFilterEntry::fallbackPlace))
        if (ITextFormatFilter* filter = m_filters->FindFilter(entry->name);
            filter && filter->CanReadFile(path))
            return filter;
    return nullptr;
}

void CFormatDetector::CheckRefusedXml(const Korv::CUnicodeString& path) const
{
    // Created outside the try because its refusal is read after the parse has been broken off.
    Korv::CPtr<CXmlFormatsDetector> handler(new CXmlFormatsDetector);
    try
    {
        Korv::CFile file(path, Korv::CFile::modeRead);
        CXMLParser parser(handler.Get(), &DefaultNamespacesMap());
        parser.Parse(file);
    }
    catch (const Korv::CMemoryException&)
    {
        // Must stand before the general handler, which would turn a lack of memory into "nothing
        // found".
        throw;
    }
    catch (const Korv::CException&)
    {
        // The probe's own stop, a file that is no XML or cannot be read: nothing found.
    }
    // Raised after the try block, since the handler above would swallow it inside.
    if (const Korv::CError* refusal = handler->Refusal())
        Korv::GenerateCheck(*refusal);
}
} // namespace Quillex
