// The .doc writers of objects over a range of characters (hyperlinks, bookmarks, fields, comment
// anchors) or on one character (shapes, inline shapes, pictures): field and special characters
// and pictures into "WordDocument", picture data into "Data", and what the PLCs need reported to
// the file header writer.
#pragma once

#include "general/rangedexport.h"

#include <korv/string.h>

#include <cstdint>
#include <memory>

namespace Korv
{
class CArchive;
}

namespace Quillex
{
class CFieldStorage;
class IImageFetcher;
} // namespace Quillex

namespace Doc
{
class CFileHeader;
class CForeignStories;

// The field type of a field name (exact case), -2 for fields written without PLC entries, or
// -1 for a name the table does not hold.
int FindFieldType(const Korv::CUnicodeString& name);
// The keyword map, built and destroyed by the module's start-up.
void BuildFieldTypeTable();
void DestroyFieldTypeTable();
// The first word of a field code: leading white space trimmed, up to the first space.
Korv::CUnicodeString GetFieldCodeName(const Korv::CUnicodeString& code);

// The character with a run of sprmCFSpec.
void WriteSpecialCharacter(CFileHeader& header, Korv::CArchive& ar, char16_t ch);
// The picture character with a run naming its data's place in "Data".
void WritePictureCharacter(CFileHeader& header, Korv::CArchive& ar, std::int64_t dataPosition);

class CRangedExporterFactory : public Quillex::IRangedExporterFactory
{
public:
    // Neither is owned; warnings of pictures left out go to the warning hook.
    CRangedExporterFactory(CFileHeader& header, Korv::CArchive& data) : m_header(header), m_data(data) {}
    // Where the comments of other importers are written (their ranges too); none: their ranges
    // are left out.
    void SetForeignStories(CForeignStories* foreign) { m_foreign = foreign; }
    std::unique_ptr<Quillex::CRangedExporter> CreateExporter(Korv::IObject* object, Text::ITextPosition* place) override;

private:
    CFileHeader& m_header;
    Korv::CArchive& m_data;
    CForeignStories* m_foreign = nullptr;
};

// Writes one field whole (begin, code, separator, result, end) with its embedded fields, as a
// field nested in another's code is written.
void WriteWholeField(CFileHeader& header, Korv::CArchive& ar, Quillex::CFieldStorage* field);
} // namespace Doc
