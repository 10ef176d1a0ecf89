// Format detection: the text filter of a collection that reads a file. Containers whose content
// names their format (compound files, Office Open XML and OpenDocument packages) decide alone, even
// when the collection has no filter for that format; other files go on to the extension tests and
// the fallback filters.
#pragma once

#include <quillex/filters.h>

#include <optional>

namespace Quillex
{
struct CDetection
{
    enum TStep
    {
        none,      // nothing took the file
        content,   // a container recognised by its content
        extension, // a filter's extension test
        fallback,  // one of the fallback filters
    };
    TStep step = none;
    // The name of the filter that the step chose; for a container, the name of its format's filter
    // (empty for a container of no supported format), whether or not the collection holds it.
    Korv::CUnicodeString name;
    // The collection's filter of that name, or null.
    ITextFormatFilter* filter = nullptr;
};

class CFormatDetector
{
public:
    // A null collection is an internal error.
    explicit CFormatDetector(const ITextFormatFilterCollection* filters);
    // The filter, or null. Raises the refusals of the modules' detection rows (versions, encryption,
    // kinds that are not read: Office 2003 XML, macro-enabled packages, flat OpenDocument), the
    // package probes' ("ERR_QLX_STRICT_OOXML_UNSUPPORTED"), "ERR_QLX_FILE_CORRUPT" for a zip
    // archive that cannot be listed, and the file exceptions of files that cannot be opened.
    ITextFormatFilter* DetectFilter(const Korv::CUnicodeString& path) const { return Detect(path).filter; }
    CDetection Detect(const Korv::CUnicodeString& path) const;

private:
    // nullopt: not this kind of container; otherwise the format's filter name, possibly empty.
    using CSniff = std::optional<Korv::CUnicodeString>;
    CSniff SniffCompoundFile(const Korv::CUnicodeString& path) const;
    CSniff SniffOoxmlPackage(const Korv::CUnicodeString& path) const;
    CSniff SniffOdfPackage(const Korv::CUnicodeString& path) const;
    ITextFormatFilter* DetectByExtension(const Korv::CUnicodeString& path) const;
    ITextFormatFilter* DetectFallback(const Korv::CUnicodeString& path) const;
    // Raises the refusal of an XML document of a kind no filter reads.
    void CheckRefusedXml(const Korv::CUnicodeString& path) const;

    const ITextFormatFilterCollection* m_filters;
};
} // namespace Quillex
