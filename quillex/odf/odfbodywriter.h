// Writes one body of a document as OpenDocument elements: blocks kept at import come back as their
// source elements with the attributes the model decides, blocks made in the model get elements of
// their kind, and paragraphs carry their spans, links, marks, bookmarks and anchored content.
#pragma once

#include <korv/object.h>
#include <korv/string.h>

#include "odf/odfexportcontext.h"
#include "odf/odfparagraphtreebuilder.h"

#include <map>
#include <set>

class CXMLAttributesBase;
class CXMLWriter;

namespace Text
{
class IBlock;
class IParagraph;
class ITable;
class ITextDocument;
} // namespace Text

namespace Odf
{
class CContainerElementData;
class CTableExtraData;
class COdfStylesExporter;

class COdfBodyWriter
{
public:
    COdfBodyWriter(COdfExportContext& context, COdfStylesExporter& styles, CXMLWriter& writer);

    // The main body as office:text, office:presentation or office:spreadsheet.
    void WriteMainBody();
    // A body that holds one kept element (a frame, a note, a master page, ...).
    void WriteKeptBody(Text::IBlock* body);

private:
    void WriteChildren(Text::IBlock* block);
    void WriteBlock(Text::IBlock* block);
    void WriteParagraph(Text::IParagraph* paragraph, CContainerElementData* data);
    void WriteTable(Text::ITable* table, CContainerElementData* data);
    // At a place of the source's grid (before the import's cut).
    void WriteCoveredCell(CTableExtraData* extra, int column, int row);
    // The picture's name in the package, or empty when it could not be written.
    Korv::CUnicodeString StorePicture(Korv::IObject* image, int& type);
    // Only one empty paragraph in it: written empty.
    static bool HoldsOnlyAnEmptyParagraph(Text::IBlock* block);

    COdfExportContext& m_context;
    COdfStylesExporter& m_styles;
    CXMLWriter& m_writer;
    int m_flags;
    COdfParagraphTreeBuilder m_paragraphs;
};

// The element's start tag with the attributes given (the kept ones with the model's set over them),
// then the kept children that stood before the modelled content.
void StartKeptElement(CXMLWriter& writer, const Korv::CUnicodeString& name, CContainerElementData* data,
                      const CXMLAttributesBase& attributes);
// The kept children that stood after the content, and the end tag.
void EndKeptElement(CXMLWriter& writer, const Korv::CUnicodeString& name, CContainerElementData* data);
} // namespace Odf
