// The flat XML form of a package: one XML file of pkg:part elements, XML parts inline and binary
// parts in Base64 lines. Reading unpacks it into a package folder, writing packs a folder into it,
// the probe finds the main part's content type without unpacking.
#pragma once

#include "oxml/contenttypes.h"
#include "oxml/oxmlcommon.h"

#include <korv/file.h>
#include <xmltools/xmlparser.h>
#include <xmltools/xmlwriter.h>

#include <memory>

class IProgressCallback;

namespace OXml
{
class CXmlPackageExtractor : public CXMLParserDefaultContentHandler
{
public:
    // The content types are the package's, not owned.
    CXmlPackageExtractor(const Korv::CUnicodeString& path, const Korv::CUnicodeString& folder,
                         CContentTypes& contentTypes);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void EndElement(const Korv::CUnicodeString& qualifiedName) override;
    void StartUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri,
                             CXMLAttributesBase& attributes, IElementParsingControl& control) override;

    const Korv::CUnicodeString& GetPath() const { return m_path; }

private:
    void ReadPart(const CXMLAttributesBase& attributes);

    Korv::CUnicodeString m_path;
    Korv::CUnicodeString m_folder;
    CContentTypes& m_contentTypes;
    Korv::CUnicodeString m_partPath;
    int m_partCount = 0;
    CPartFileNames m_partNames;
};

// Parses the flat file with the extractor; every part becomes a part file of the folder's package
// (oxml/packagefiles.h) with its content type recorded, and "[Content_Types].xml" is saved at the end.
void ExtractFlatPackage(CXmlPackageExtractor* extractor);

// Writes the parts of the folder's package (all but "[Content_Types].xml") as a flat file at the
// target, reporting part by part.
void WriteFlatPackage(const Korv::CUnicodeString& folder, const Korv::CUnicodeString& target,
                      const CContentTypes& contentTypes, const Korv::CUnicodeString& progId,
                      IProgressCallback* progress = nullptr);
void WriteFlatPart(CXMLWriter& writer, const CContentTypes& contentTypes, const Korv::CUnicodeString& path);
void WriteFlatXmlData(CXMLWriter& writer, const Korv::CUnicodeString& path);
void WriteFlatBinaryData(CXMLWriter& writer, const Korv::CUnicodeString& path);

// The content type of the main part of a flat package, or empty; never throws but out-of-memory.
Korv::CUnicodeString DetectFlatPackageMainContentType(const Korv::CUnicodeString& path);
} // namespace OXml
