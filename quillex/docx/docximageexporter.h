// New pictures as image parts beside the part being written, shown by a VML picture run.
#pragma once

#include "general/rangedexport.h"

#include <xmltools/xmlwriter.h>

#include <korv/object.h>
#include <korv/string.h>

#include <map>

namespace Quillex
{
class IImageFetcher;
}

namespace OXml
{
class CDocxPackage;
class CRelationships;

// The lowest image number that may still be free, per folder and extension, for one export:
// names below it were found taken, so each picture need not probe from 0 again.
using CImageNumbers = std::map<Korv::CUnicodeString, int>;

// False for a picture of a DOCX drawing whose kept element is written back instead.
bool IsExportablePicture(Korv::IObject* picture, Text::ITextPosition* position);

class CImageExporter : public Quillex::CRangedExporter
{
public:
    CImageExporter(Quillex::IImageFetcher* picture, CXMLWriter& writer, CDocxPackage& package,
                   CRelationships& relationships, CImageNumbers& numbers);
    // A picture that cannot be written goes to the warning hook; the document is written without it.
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive&) override {}
    bool MustNest() override { return false; }

private:
    Korv::CUnicodeString WritePart(int type);
    Korv::CUnicodeString ChoosePath(int type);

    Korv::CPtr<Quillex::IImageFetcher> m_picture;
    CXMLWriter& m_writer;
    CDocxPackage& m_package;
    CRelationships& m_relationships;
    CImageNumbers& m_numbers;
};
} // namespace OXml
