/*
 * Turns the list styles of shapes, masters and the presentation into named document styles linked
 * by inheritance. A request for a shape's style first looks for it by name, and otherwise creates
 * it and walks up through the base slides to find what it is based on. The style collection serves
 * as the cache, so the names must stay unique per source and level. SetLevel has to be called
 * before styles are requested, because the level enters both the name and the element that is
 * read.
 */
#include "pptx/pptxstylesfactory.h"

#include "drawingml/dmlformat.h"
#include "drawingml/themepart.h"
#include "general/texttoolsformats.h"
#include "pptx/presentationpart.h"
#include "pptx/slidepart.h"

#include <text/formats.h>
#include <text/style.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{
Korv::CUnicodeString LevelSuffix(int level)
{
    return u".level." + Korv::UnicodeStr(level);
}
} // namespace

CPptxStylesFactory::CPptxStylesFactory(const CPresentationPart& presentation, CSlidePart& slidePart,
                                       Text::IStyleCollection* styles)
    : m_defaultTextStyle(presentation.GetDefaultTextStyle()), m_slidePart(slidePart), m_styles(styles)
{
    if (!styles)
        KORV_INTERNAL_ERROR();
    // Resolved once for the given slide part and used for every style made here, including those
    // of its layout and master. The pointer is borrowed, so the presentation must outlive the
    // factory.
    m_theme = GetPartTheme(slidePart, presentation);
}

Korv::CUnicodeString CPptxStylesFactory::MakeShapeStyleName(const CSlidePart& part, const CShapeEntry& shape,
                                                            int level)
{
    return u"slideId." + Korv::UnicodeStr(part.GetPartId()) + u".shapeId." +
           Korv::UnicodeStr(shape.shapeId) + LevelSuffix(level);
}

Text::IStyle* CPptxStylesFactory::GetShapeStyle(CSlidePart& part, const CShapeEntry& shape)
{
    const Korv::CUnicodeString name = MakeShapeStyleName(part, shape, m_level);
    if (Text::IStyle* existing = m_styles->FindStyle(name))
        return existing;
    // Shape 4 of part 7 at level 2 gets the name "slideId.7.shapeId.4.level.2" and the formats of
    // its own list style alone; the rest comes through the base style.
    Text::IStyle* style = CreateLevelStyle(name, shape.element.FindChild(u"p:txBody/a:lstStyle"));
    Text::IStyle* base = nullptr;
    CSlidePart* baseSlide = part.GetBaseSlide();
    const CShapeEntry* inherited =
        shape.hasPlaceholder && baseSlide ? baseSlide->FindPlaceholder(shape.placeholderType, shape.placeholderIndex)
                                          : nullptr;
    // The recursion climbs one base slide per step, at the same level, until a part has no
    // matching placeholder above it. That last part then takes a text style of its master, or the
    // default style.
    if (inherited)
        base = GetShapeStyle(*baseSlide, *inherited);
    else if (const CMasterSlide* master = shape.hasPlaceholder ? part.GetMaster() : nullptr)
    {
        const int type = shape.placeholderType;
        if (type < 0 || type > placeholderLast)
            KORV_INTERNAL_ERROR();
        if (type == placeholderTitle || type == placeholderCenteredTitle)
            base = GetMasterStyle(*master, CMasterSlide::titleStyle);
        else if (type >= placeholderDate && type <= placeholderHeader)
            base = GetDefaultStyle();
        else
            base = GetMasterStyle(*master, CMasterSlide::bodyStyle);
    }
    else
        base = GetDefaultStyle();
    Quillex::SetBaseStyleSafe(style, base);
    return style;
}

Text::IStyle* CPptxStylesFactory::GetMasterStyle(const CMasterSlide& master, int kind)
{
    const Korv::CUnicodeString name = u"masterSlideId." + Korv::UnicodeStr(master.GetPartId()) +
                                      (kind == CMasterSlide::titleStyle ? u".title" : u".body") +
                                      LevelSuffix(m_level);
    if (Text::IStyle* existing = m_styles->FindStyle(name))
        return existing;
    return CreateLevelStyle(name, master.GetListStyle(kind));
}

Text::IStyle* CPptxStylesFactory::GetDefaultStyle()
{
    const Korv::CUnicodeString name = u"default" + LevelSuffix(m_level);
    if (Text::IStyle* existing = m_styles->FindStyle(name))
        return existing;
    return CreateLevelStyle(name, m_defaultTextStyle);
}

Text::IStyle* CPptxStylesFactory::CreateLevelStyle(const Korv::CUnicodeString& name, const CXMLElement& listStyle)
{
    Text::IStyle* style = m_styles->CreateStyle(name);
    if (!style)
        KORV_INTERNAL_ERROR();
    Text::CBlockFormat blockFormat;
    Text::CCharFormat charFormat;
    if (!listStyle.IsEmpty())
    {
        // Level 2 reads a:lvl2pPr. If it is absent, both formats stay empty and the style sets
        // nothing of its own.
        const CXMLElement level =
            listStyle.FindChild(u"a:lvl" + Korv::UnicodeStr(m_level) + u"pPr");
        if (!level.IsEmpty())
            ReadDmlParagraphProperties(m_theme, level, blockFormat, charFormat);
    }
    Quillex::SetStyleBlockFormat(style, blockFormat);
    style->SetCharFormat(charFormat);
    return style;
}
} // namespace OXml
