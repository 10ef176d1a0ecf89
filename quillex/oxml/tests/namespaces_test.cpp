// The namespace maps: prefixes are the map's whatever the file uses, and writers declare the
// map's namespaces in table order.
#include "oxml/oxmlnamespaces.h"

#include "frameworktestsupport.h"

#include <xmltools/xmldocument.h>
#include <xmltools/xmlwriter.h>

#include <gtest/gtest.h>

namespace
{
using Korv::CUnicodeString;

// Names are matched by namespace URI: the file says x:document, yet both GetName and the search
// path use the map's w prefix.
TEST(OXmlNamespaces, ForeignPrefixReadsUnderTheMapPrefix)
{
    CXMLMemoryDocument document(OXml::WordprocessingMLNamespaces);
    const CXMLElement root = document.LoadXml(
        u"<x:document xmlns:x='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
        u"<x:body><x:p><x:r/></x:p></x:body></x:document>");
    EXPECT_EQ(root.GetName(), u"w:document");
    // FindChild takes a path of map names, one step for each level below the root.
    EXPECT_FALSE(root.FindChild(u"w:body/w:p/w:r").IsEmpty());
}

// The map alone decides the prefix. An r:Relationship loses its prefix where the map has that
// namespace as default, an unprefixed Properties gains vt, and an element of a namespace missing
// from the map has an empty name.
TEST(OXmlNamespaces, DefaultNamespaceElementsAreUnprefixed)
{
    struct Case
    {
        const CXMLNamespacesMap* const* map;
        const char16_t* xml;
        const char16_t* name;
    } cases[] = {
        {&OXml::ContentTypesNamespaces,
         u"<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'/>", u"Types"},
        {&OXml::RelationshipsNamespaces,
         u"<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'/>", u"Relationships"},
        {&OXml::FlatPackageRelationshipsNamespaces,
         u"<r:Relationship xmlns:r='http://schemas.openxmlformats.org/package/2006/relationships'/>", u"Relationship"},
        {&OXml::SpreadsheetMLNamespaces,
         u"<worksheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'/>", u"worksheet"},
        {&OXml::ExtendedPropertiesNamespaces,
         u"<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties'/>",
         u"vt:Properties"},
        // VML is known to the DOCX map only.
        {&OXml::PresentationMLNamespaces, u"<v:shape xmlns:v='urn:schemas-microsoft-com:vml'/>", u""},
        {&OXml::WordprocessingMLNamespaces, u"<v:shape xmlns:v='urn:schemas-microsoft-com:vml'/>", u"v:shape"},
    };
    for (const Case& c : cases)
    {
        // A new document per case, since the map is fixed when the document is built.
        CXMLMemoryDocument document(*c.map);
        EXPECT_EQ(document.LoadXml(c.xml).GetName(), c.name) << CUnicodeString(c.xml).ToUtf8();
    }
}

TEST(OXmlNamespaces, WriterDeclaresTheMapInTableOrder)
{
    FrameworkTests::CTempFolder folder;
    const CUnicodeString path = folder.File(u"document.xml");
    {
        // The inner block ends the writer's life before the file is read back, and Close has
        // finished the output by then.
        CXMLFileWriter writer(path, OXml::WordprocessingMLNamespaces);
        writer.StartElement(u"w:document");
        writer.EndElement(u"w:document");
        writer.Close();
    }
    const std::string text = FrameworkTests::ReadFile(path).Std();
    size_t last = 0;
    // Only the relative order of these prefixes is tested; other declarations between them would
    // not fail the loop.
    for (const char* prefix : {"w", "m", "r", "a", "wp", "pic", "v", "dgm", "c"})
    {
        // The space in front and the "=" behind make the match exact; "xmlns:w" alone could also
        // be found in "xmlns:wp".
        const size_t at = text.find(std::string(" xmlns:") + prefix + "=");
        ASSERT_NE(at, std::string::npos) << prefix;
        // Each position must lie beyond the previous one. Starting from 0 works for the first
        // prefix too, as the element name precedes every declaration.
        EXPECT_GT(at, last) << prefix;
        last = at;
    }
}

// The maps are global pointers, so one left unset would show up only where it is first used.
// ASSERT stops the test at a null one, before the lookups below dereference two of them.
TEST(OXmlNamespaces, EveryMapIsBuilt)
{
    for (const CXMLNamespacesMap* map :
         {OXml::ContentTypesNamespaces, OXml::RelationshipsNamespaces, OXml::WordprocessingMLNamespaces,
          OXml::PresentationMLNamespaces, OXml::SpreadsheetMLNamespaces, OXml::DrawingMLNamespaces,
          OXml::FlatPackageNamespaces, OXml::FlatPackageRelationshipsNamespaces, OXml::ExtendedPropertiesNamespaces,
          OXml::CorePropertiesNamespaces, OXml::OdfMetaNamespaces})
        ASSERT_NE(map, nullptr);
    // Looks up in the other direction, from the map's prefix to the URI.
    EXPECT_EQ(OXml::OdfMetaNamespaces->GetNamespaceUri(u"officeooo"), u"http://openoffice.org/2009/office");
    EXPECT_EQ(OXml::CorePropertiesNamespaces->GetNamespaceUri(u"dcterms"), u"http://purl.org/dc/terms/");
}
} // namespace
