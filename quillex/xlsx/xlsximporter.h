// One workbook into a text document: every worksheet a table of the main body, in workbook
// order, with the document properties and the package kept for the export.
#pragma once

#include <text/document.h>

#include <korv/object.h>
#include <korv/string.h>

#include <vector>

class IProgressCallback;

namespace OXml
{
class CXlsxPackage;

class CXlsxImporter
{
public:
    // A null document or one without a main body is an internal error.
    CXlsxImporter(const Korv::CUnicodeString& path, Text::ITextDocument* document, IProgressCallback* progress);

    // A cancel empties the document (new main body, no auxiliary bodies) and leaves as the user
    // exception; a part the relationships name that is not there is "ERR_QLX_FILE_CORRUPT".
    void Import();

private:
    void ImportPackage();
    // Stage weights in percent, by the sizes of the part files to parse: shared strings, then
    // each sheet record. All empty: every stage weighs 0.
    std::vector<int> WeighStages(const CXlsxPackage& package) const;
    void ImportMetadata(CXlsxPackage& package);
    void StorePackage(CXlsxPackage& package);

    Korv::CUnicodeString m_path;
    Korv::CPtr<Text::ITextDocument> m_document;
    IProgressCallback* m_progress;
};
} // namespace OXml
