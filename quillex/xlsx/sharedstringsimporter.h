// The shared strings part, read before any sheet: each si becomes one paragraph of a scratch
// document. A string's runs are read back from it once, when a cell first uses it; each cell then
// gets them from there.
#pragma once

#include <xmltools/xmlparser.h>

#include "xlsx/textimporter.h"

#include <korv/object.h>

#include <optional>
#include <vector>

class IProgressCallback;

namespace Text
{
class IParagraph;
class ITextDocument;
} // namespace Text

namespace OXml
{
class CXlsxStyles;

class CSharedStringsImporter : public CXMLParserDefaultContentHandler
{
public:
    // At most this many strings are reserved ahead of the si read, whatever uniqueCount says.
    static constexpr int maxReservedStrings = 65536;

    CSharedStringsImporter(const CXlsxStyles& styles, IProgressCallback* progress);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;

    // "ERR_QLX_FILE_CORRUPT" for an index outside the strings; a null target is an internal error.
    void CopyString(int index, Text::IParagraph* target) const;
    int GetCount() const { return static_cast<int>(m_strings.size()); }

private:
    const CXlsxStyles& m_styles;
    Korv::CPtr<Text::ITextDocument> m_document;
    std::vector<Korv::CPtr<Text::IParagraph>> m_strings;
    // By index, once read back.
    mutable std::vector<std::optional<std::vector<CRichTextPiece>>> m_pieces;
    IProgressCallback* m_progress;
};
} // namespace OXml
