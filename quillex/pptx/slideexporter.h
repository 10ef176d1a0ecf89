// The write side of the shape-tree importers: for each shape block of a slide, an exporter writes
// the block's text back into the slide's kept XML: a shape's p:txBody, a table's rows and cells,
// or the chart or diagram part a graphic frame names.
#pragma once

#include "drawingml/dmltextexporter.h"
#include "pptx/slidepart.h"

#include <xmltools/xmldocument.h>

#include <korv/array.h>
#include <korv/object.h>

#include <memory>

namespace Text
{
class IBlock;
class IParagraph;
class ITable;
} // namespace Text

namespace OXml
{
class CThemePart;

class CShapeTreeElementExporter : public IDMLExporterCallback
{
public:
    // A null block or a shape without an element is an internal error.
    CShapeTreeElementExporter(Text::IBlock* block, const CShapeEntry& shape, CSlidePart& part,
                              const CThemePart* theme);
    // The style the importer made for this shape's level, found by name; null when none.
    Text::IStyle* GetLevelStyle(int level) override;
    ~CShapeTreeElementExporter() override;

    virtual void Export() = 0;

protected:
    // Replaces the body's a:p elements by one per paragraph.
    void ExportParagraphs(const CXMLElement& textBody, const Korv::CArray<Korv::CPtr<Text::IParagraph>>& paragraphs);

    Korv::CPtr<Text::IBlock> m_block;
    CShapeEntry m_shape;
    CSlidePart& m_part;
    const CThemePart* m_theme;
};

class CShapeExporter : public CShapeTreeElementExporter
{
public:
    using CShapeTreeElementExporter::CShapeTreeElementExporter;
    // "ERR_XML_ERROR" when the shape has no p:txBody.
    void Export() override;
};

class CTableExporter : public CShapeTreeElementExporter
{
public:
    // A block that is not a table is an internal error.
    CTableExporter(Text::IBlock* block, const CShapeEntry& shape, CSlidePart& part, const CThemePart* theme);
    ~CTableExporter() override;
    // Rewrites every a:tr of the a:tbl from the table's grid ("ERR_XML_ERROR" without a:tbl).
    void Export() override;

private:
    void WriteRow(CXMLElement& table, int r);
    void WriteCellText(CXMLElement& tc, Text::IBlock* cell);

    Korv::CPtr<Text::ITable> m_table;
    int m_columns;
    int m_rows;
    CXMLMemoryDocument m_scratch;
};

class CFrameExporter : public CShapeTreeElementExporter
{
public:
    using CShapeTreeElementExporter::CShapeTreeElementExporter;
    void Export() override;
};

// The exporter of the shape's element kind: p:sp or p:graphicFrame (a table, else a chart or
// diagram); another element is an internal error. "ERR_XML_ERROR" for a graphic frame without
// a:graphic/a:graphicData "uri".
std::unique_ptr<CShapeTreeElementExporter> CreateShapeTreeElementExporter(Text::IBlock* block,
                                                                          const CShapeEntry& shape,
                                                                          CSlidePart& part,
                                                                          const CThemePart* theme);
} // namespace OXml
