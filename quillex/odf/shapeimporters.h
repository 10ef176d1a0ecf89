// Drawing shapes (frames, geometric shapes, groups, linked shapes) as blocks: a shape block with
// the shape's element data and style holding one text block for its text. A shape inside a
// paragraph leaves an object character there (a picture for a framed image).
#pragma once

#include "odf/elementimporter.h"

#include <korv/geometry.h>

namespace Odf
{
class CShapeImporter : public CContainerElementImporter
{
public:
    void Init(const Korv::CUnicodeString& name, COdfImportContext* context) override;
    bool NeedsUniqueName() override { return true; }

protected:
    void OnElementStart() override;
    void OnElementEnd() override;

private:
    void PlaceShapeBlock();
    void AssignZIndex();
    Korv::CPtr<Text::ITextRange> InsertAnchorCharacter(Text::IPicture*& picture);
    void LoadFramePicture(const CXMLElement& image, Text::IPicture* picture);

    Korv::CPtr<Text::IBlock> m_savedContainer;
    Korv::CPtr<Text::IParagraph> m_savedParagraph;
    bool m_savedAfterSpace = true;
    Korv::CPtr<Text::IBlock> m_shapeBlock;
};

// "svg:x" and "svg:y" in points.
bool GetShapePosition(const CXMLAttributesBase& attributes, Korv::CPoint& position);
bool IsOnDrawPage(Text::IBlock* block);
int FindImageChild(const Korv::CArray<CXMLElement>& children);
// The package entry a picture reference names: a relative path that stays in the package, or
// empty (absolute paths, "..", URLs and anything else that leaves it name nothing).
Korv::CUnicodeString GetPackageEntryName(const Korv::CUnicodeString& href);
} // namespace Odf
