// The list-style chain of PresentationML as named document styles: one style per shape and
// paragraph level, based on what it inherits from (the matching placeholder of the layout, then
// of the master, then the master's title or body text style, then the presentation's default
// text style), so that the text engine resolves the inheritance itself. Styles are made on first
// request and found by name afterwards.
#pragma once

#include <text/style.h>
#include <xmltools/xmlelement.h>

#include <korv/object.h>
#include <korv/string.h>

namespace OXml
{
class CMasterSlide;
class CPresentationPart;
class CSlidePart;
class CThemePart;
struct CShapeEntry;

class CPptxStylesFactory
{
public:
    // A null style collection is an internal error.
    CPptxStylesFactory(const CPresentationPart& presentation, CSlidePart& slidePart, Text::IStyleCollection* styles);

    // The paragraph level (1 to 9) of the next requests.
    void SetLevel(int level) { m_level = level; }
    CSlidePart& GetSlidePart() const { return m_slidePart; }

    Text::IStyle* GetShapeStyle(CSlidePart& part, const CShapeEntry& shape);
    Text::IStyle* GetMasterStyle(const CMasterSlide& master, int kind);
    Text::IStyle* GetDefaultStyle();

    // "slideId." + part id + ".shapeId." + shape id + ".level." + level.
    static Korv::CUnicodeString MakeShapeStyleName(const CSlidePart& part, const CShapeEntry& shape, int level);
    // A new style of the name with the formats of the list style's level (empty ones when the
    // element or its level is absent).
    Text::IStyle* CreateLevelStyle(const Korv::CUnicodeString& name, const CXMLElement& listStyle);

private:
    CXMLElement m_defaultTextStyle;
    CSlidePart& m_slidePart;
    Korv::CPtr<Text::IStyleCollection> m_styles;
    const CThemePart* m_theme;
    int m_level = 0;
};
} // namespace OXml
