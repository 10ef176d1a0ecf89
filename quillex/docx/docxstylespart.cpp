#include "docx/docxstylespart.h"

#include "docx/wmlformat.h"
#include "oxml/oxmlvaluetables.h"
#include "general/texttoolsformats.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <text/style.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;

int ReadStyleType(const CXMLElement& element)
{
    int type = CDocxStylesPart::paragraphType;
    CUnicodeString name;
    if (!element.FindAttribute(u"w:type", name) || !GetStyleTypeValue(name, type))
        type = CDocxStylesPart::paragraphType;
    return type;
}

template <class F> void ForEachStyleElement(const CXMLElement& root, F&& f)
{
    for (CXMLElement child = root.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        if (child.GetName() == u"w:style")
            f(child);
}
} // namespace

bool ReadOnOffValue(const CUnicodeString& text, bool other)
{
    if (text == u"1" || text == u"true" || text == u"on")
        return true;
    if (text == u"0" || text == u"false" || text == u"off")
        return false;
    return other;
}

CDocxStylesPart::CDocxStylesPart(const CUnicodeString& path) : m_document(path, WordprocessingMLNamespaces, true)
{
    m_root = m_document.GetRoot();
    if (m_root.IsEmpty())
    {
        m_root = m_document.CreateRoot(u"w:styles");
        m_changed = true;
    }
    CheckFileData(m_root.GetName() == u"w:styles");
    ReadStyleTypes();
}

void CDocxStylesPart::ReadStyleTypes()
{
    if (m_styleTypes.GetCount() != 0)
        KORV_INTERNAL_ERROR();
    m_styleTypes.SetAt(defaultFormattingStyleName, paragraphType);
    m_defaultParagraphStyleId = defaultFormattingStyleName;
    ForEachStyleElement(m_root, [&](const CXMLElement& element) {
        const CUnicodeString id = element.GetRequiredValue(u"w:styleId");
        if (m_styleTypes.Contains(id))
            return;
        const int type = ReadStyleType(element);
        m_styleTypes.SetAt(id, type);
        if (!ReadOnOffValue(element.GetValueOrDefault(u"w:default", {}), false))
            return;
        if (type == paragraphType)
            m_defaultParagraphStyleId = id;
        else if (type == characterType)
            m_defaultCharacterStyleId = id;
        else if (type == tableType)
            m_defaultTableStyleId = id;
    });
}

int CDocxStylesPart::GetStyleType(const CUnicodeString& styleId) const
{
    return m_styleTypes.Get(styleId);
}

void CDocxStylesPart::ImportStyles(Text::IStyleCollection* collection, const CWmlFormat& format) const
{
    if (!collection)
        KORV_INTERNAL_ERROR();
    Text::IStyle* defaults = collection->CreateStyle(defaultFormattingStyleName);
    if (!defaults)
        KORV_INTERNAL_ERROR();
    defaults->SetBlockFormat(ReadParagraphProperties(m_root.FindChild(u"w:docDefaults/w:pPrDefault/w:pPr")));
    defaults->SetCharFormat(format.ReadRunProperties(m_root.FindChild(u"w:docDefaults/w:rPrDefault/w:rPr")));
    ForEachStyleElement(m_root, [&](const CXMLElement& element) { ImportStyle(element, collection, format); });
    ForEachStyleElement(m_root, [&](const CXMLElement& element) { LinkStyle(element, collection); });
}

void CDocxStylesPart::ImportStyle(const CXMLElement& element, Text::IStyleCollection* collection,
                                  const CWmlFormat& format) const
{
    const int type = ReadStyleType(element);
    if (type == numberingType)
        return;
    const CUnicodeString id = element.GetRequiredValue(u"w:styleId");
    if (collection->FindStyle(id))
        return; // the first definition wins
    Text::IStyle* style = collection->CreateStyle(id);
    if (!style)
        KORV_INTERNAL_ERROR();
    CUnicodeString name;
    if (element.FindChildAttribute(u"w:name", u"w:val", name))
        style->SetDisplayName(name);
    if (type == paragraphType || type == characterType)
        style->SetCharFormat(format.ReadRunProperties(element.FindChild(u"w:rPr")));
    if (type == paragraphType)
    {
        style->SetBlockFormat(ReadParagraphProperties(element.FindChild(u"w:pPr")));
        int numId = 0;
        if (element.FindChildIntAttribute(u"w:pPr/w:numPr/w:numId", u"w:val", numId))
            SetIntAttribute(numId, style, u"ZVK.Qlx.Docx.NumberingId");
    }
    else if (type == tableType)
        style->SetBlockFormat(ReadTableProperties(element.FindChild(u"w:tblPr")));
}

void CDocxStylesPart::LinkStyle(const CXMLElement& element, Text::IStyleCollection* collection) const
{
    const CUnicodeString id = element.GetRequiredValue(u"w:styleId");
    const int type = GetStyleType(id);
    if (type == numberingType)
        return;
    Text::IStyle* style = collection->GetStyle(id);
    CUnicodeString name;
    if (element.FindChildAttribute(u"w:basedOn", u"w:val", name))
        Quillex::SetBaseStyleSafe(style, collection->FindStyle(name));
    else if (type == paragraphType)
        Quillex::SetBaseStyleSafe(style, collection->FindStyle(defaultFormattingStyleName));
    if (element.FindChildAttribute(u"w:next", u"w:val", name))
        style->SetNextStyle(collection->FindStyle(name));
}

void CDocxStylesPart::ExportStyle(Text::IStyle* style, int type, const CWmlFormat& format)
{
    if (!style)
        KORV_INTERNAL_ERROR();
    if (m_styleTypes.Contains(style->GetName()))
        return;
    WriteStyle(style, type, format);
    if (Text::IStyle* base = style->GetBaseStyle())
        ExportStyle(base, type, format);
    if (Text::IStyle* next = style->GetNextStyle())
        ExportStyle(next, type, format);
}

void CDocxStylesPart::WriteStyle(Text::IStyle* style, int type, const CWmlFormat& format)
{
    m_styleTypes.SetAt(style->GetName(), type);
    m_changed = true;
    CXMLElement element = m_root.AddChild(u"w:style");
    element.SetAttribute(u"w:styleId", style->GetName());
    element.SetAttribute(u"w:type", GetStyleTypeName(type));
    // Readers show a style by its name and take the id for one only when it has none.
    const Korv::CUnicodeString displayName = style->GetDisplayName();
    element.AddChild(u"w:name").SetAttribute(u"w:val", displayName.IsEmpty() ? style->GetName() : displayName);
    if (Text::IStyle* base = style->GetBaseStyle())
        element.AddChild(u"w:basedOn").SetAttribute(u"w:val", base->GetName());
    if (Text::IStyle* next = style->GetNextStyle())
        element.AddChild(u"w:next").SetAttribute(u"w:val", next->GetName());
    if (type == paragraphType || type == characterType)
        format.WriteRunProperties(style->GetCharFormat(false), nullptr, element.AddChild(u"w:rPr"));
    if (type == paragraphType)
        format.WriteParagraphProperties(style->GetBlockFormat(false), nullptr, element.AddChild(u"w:pPr"));
    if (type == tableType)
        format.WriteTableProperties(style->GetBlockFormat(false), nullptr, element.AddChild(u"w:tblPr"));
}
} // namespace OXml
