// The import of one slide part into a block: its shapes in reading order (each by the importer of
// its element kind), then its comments. The shape importers also answer the DrawingML text
// importer's questions for the styles of paragraph levels.
#pragma once

#include "drawingml/dmltextimporter.h"
#include "pptx/pptxstylesfactory.h"
#include "pptx/slidepart.h"

#include <korv/object.h>

#include <memory>

namespace Text
{
class IBlock;
class ITable;
} // namespace Text

namespace OXml
{
class CPresentationPart;
class CRelationships;
class CThemePart;
class CTableCellIndex;

class CShapeTreeElementImporter : public IDMLImportCallback
{
public:
    // A null target or a shape without an element is an internal error.
    CShapeTreeElementImporter(Text::IBlock* target, const CShapeEntry& shape, CRelationships& relationships,
                              const CThemePart* theme, CPptxStylesFactory& styles);
    // The factory's style of the level for this shape; a level outside 1 to 9 is
    // "ERR_QLX_FILE_CORRUPT".
    Text::IStyle* GetLevelStyle(int level) override;
    ~CShapeTreeElementImporter() override;

    virtual void Import() = 0;

protected:
    // A new block in the container, kept when an edit empties it, holding the body's paragraphs.
    void ImportTextBody(const CXMLElement& textBody, Text::IBlock* container);

    Korv::CPtr<Text::IBlock> m_target;
    CShapeEntry m_shape;
    CRelationships& m_relationships;
    const CThemePart* m_theme;
    CPptxStylesFactory& m_styles;
};

// A p:sp with text: a shape block holding a text block holding the paragraphs.
class CShapeImporter : public CShapeTreeElementImporter
{
public:
    using CShapeTreeElementImporter::CShapeTreeElementImporter;
    void Import() override;
};

// An a:tbl with text: a table whose merged cells span what they cover.
class CTableImporter : public CShapeTreeElementImporter
{
public:
    using CShapeTreeElementImporter::CShapeTreeElementImporter;
    void Import() override;

private:
    void ImportRow(const CXMLElement& row, int r, CTableCellIndex& cells);

    Korv::CPtr<Text::ITable> m_table;
};

// A chart or diagram: an aux body of the target filled from the graphic's part.
class CFrameImporter : public CShapeTreeElementImporter
{
public:
    using CShapeTreeElementImporter::CShapeTreeElementImporter;
    void Import() override;
};

// A p:pic whose blip names a picture part of the package: a block holding one paragraph with the
// picture character, so that other formats' writers meet the picture where the slide has it. The
// package keeps the shape itself, so its writer passes the block over.
class CPictureImporter : public CShapeTreeElementImporter
{
public:
    using CShapeTreeElementImporter::CShapeTreeElementImporter;
    void Import() override;
};

// The importer of the shape's element kind, or null (a graphic of another kind). A
// graphic frame without a:graphic or a:graphicData "uri" is "ERR_XML_ERROR".
std::unique_ptr<CShapeTreeElementImporter> CreateShapeTreeElementImporter(Text::IBlock* target,
                                                                          const CShapeEntry& shape,
                                                                          CRelationships& relationships,
                                                                          const CThemePart* theme,
                                                                          CPptxStylesFactory& styles);

class CSlideImporter
{
public:
    // The target must be in a document whose main body has a style collection (internal error
    // otherwise).
    CSlideImporter(CSlidePart& part, const CPresentationPart& presentation, Text::IBlock* target);

    // Appends the part's block, tagged with its part id, to the target.
    void Run();

private:
    void ImportShapes(Text::IBlock* block);
    void ImportComments(Text::IBlock* block);
    bool IsSkipped(const CShapeEntry& shape) const;

    Korv::CPtr<Text::IBlock> m_target;
    CSlidePart& m_part;
    const CPresentationPart& m_presentation;
    std::unique_ptr<CPptxStylesFactory> m_styles;
};

extern const char16_t* const DrawingMLTableNamespaceUri;
} // namespace OXml
