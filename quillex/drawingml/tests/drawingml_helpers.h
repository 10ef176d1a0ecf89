// What the DrawingML tests share: elements parsed from short XML with the DrawingML prefixes and
// their written form, and a part with relationships in a temporary package folder.
#pragma once

#include "frameworktestsupport.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/relationships.h"

#include <xmltools/xmldocument.h>

#include <memory>
#include <string>

namespace DrawingMLTests
{
inline const std::u16string declarations =
    u" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    u" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

inline std::string Utf8(const std::u16string& s)
{
    return Korv::CUnicodeString(s).ToUtf8();
}

// The written form is libxml2's serialization without the two declarations, which writes
// characters outside ASCII as references.
struct Source
{
    CXMLMemoryDocument document{OXml::DrawingMLNamespaces};

    // The declarations go after the first element's name.
    CXMLElement Load(const std::u16string& xml)
    {
        std::u16string text = xml;
        text.insert(text.find_first_of(u" />"), declarations);
        return document.LoadXml(Korv::CUnicodeString(text));
    }
    static std::string Written(const CXMLElement& element)
    {
        std::u16string xml = element.GetXml().Std();
        for (const std::u16string& d :
             {std::u16string(u" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""),
              std::u16string(
                  u" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"")})
            if (size_t at = xml.find(d); at != std::u16string::npos)
                xml.erase(at, d.size());
        return Korv::CUnicodeString(xml).ToUtf8();
    }
};

inline const char* const hyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// A part "part.xml" whose relationships hold rId1, an external hyperlink, and rId2, an internal one.
struct CPartWithRelationships
{
    FrameworkTests::CTempFolder folder;
    std::unique_ptr<OXml::CRelationships> relationships;

    CPartWithRelationships()
    {
        Korv::FileSystem::MakeDir(folder.File(u"_rels"));
        folder.Write(
            u"_rels/part.xml.rels",
            std::string(
                "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                "<Relationship Id='rId1' TargetMode='External' Target='http://example.com/a%20b' Type='") +
                hyperlinkType + "'/><Relationship Id='rId2' Target='slide2.xml' Type='" + hyperlinkType +
                "'/></Relationships>");
        const Korv::CUnicodeString part = folder.Write(u"part.xml", "<x/>");
        relationships =
            std::make_unique<OXml::CRelationships>(part, OXml::CRelationships::partLevel, folder.Path());
    }
};
} // namespace DrawingMLTests
