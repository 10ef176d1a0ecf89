/*
 * Builds the two prefix-to-namespace maps used for OpenDocument XML, one for the document parts
 * and one for the manifest, and hands them out through plain global pointers. The maps are owned
 * privately here; BuildOdfNamespaces publishes them and DestroyOdfNamespaces withdraws them. Code
 * that opens a manifest passes ManifestNamespaces on, so it has to run between those two calls.
 * The two shared attribute names stand apart from this and are made on first use.
 */
#include "odf/odfnamespaces.h"

#include <iterator>
#include <memory>

namespace Odf
{
namespace
{
// Code elsewhere spells names with these prefixes, so changing a prefix means changing those
// literals too.
const CXMLNamespace documentPairs[] = {
    {u"office", u"urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {u"meta", u"urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {u"text", u"urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {u"table", u"urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {u"draw", u"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {u"presentation", u"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"},
    {u"dr3d", u"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
    {u"anim", u"urn:oasis:names:tc:opendocument:xmlns:animation:1.0"},
    {u"style", u"urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {u"number", u"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {u"fo", u"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {u"svg", u"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {u"dc", u"http://purl.org/dc/elements/1.1/"},
    {u"xlink", u"http://www.w3.org/1999/xlink"},
    {u"of", u"urn:oasis:names:tc:opendocument:xmlns:of:1.2"},
    {u"msoxl", u"http://schemas.microsoft.com/office/excel/formula"},
    {u"oooc", u"http://openoffice.org/2004/calc"},
    {u"ooo", u"http://openoffice.org/2004/office"},
    {u"config", u"urn:oasis:names:tc:opendocument:xmlns:config:1.0"},
    {u"chart", u"urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
    {u"form", u"urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
    {u"script", u"urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
    {u"smil", u"urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0"},
    {u"math", u"http://www.w3.org/1998/Math/MathML"},
    {u"xforms", u"http://www.w3.org/2002/xforms"},
    {u"ooow", u"http://openoffice.org/2004/writer"},
    {u"dom", u"http://www.w3.org/2001/xml-events"},
    {u"field", u"urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0"},
    {u"rdfa", u"http://docs.oasis-open.org/opendocument/meta/rdfa#"},
    {u"xsd", u"http://www.w3.org/2001/XMLSchema"},
    {u"xsi", u"http://www.w3.org/2001/XMLSchema-instance"},
    {u"rpt", u"http://openoffice.org/2005/report"},
    {u"officeooo", u"http://openoffice.org/2009/office"},
};

const CXMLNamespace manifestPairs[] = {
    {u"manifest", u"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
};

std::unique_ptr<CXMLNamespacesMap> documentMap;
std::unique_ptr<CXMLNamespacesMap> manifestMap;
} // namespace

// Null before BuildOdfNamespaces and again after DestroyOdfNamespaces; they own nothing, so a copy
// of either must not be used past the latter.
const CXMLNamespacesMap* OdfNamespaces = nullptr;
const CXMLNamespacesMap* ManifestNamespaces = nullptr;

void BuildOdfNamespaces()
{
    documentMap = std::make_unique<CXMLNamespacesMap>(Korv::CUnicodeString(), documentPairs,
                                                      static_cast<int>(std::size(documentPairs)));
    manifestMap = std::make_unique<CXMLNamespacesMap>(Korv::CUnicodeString(), manifestPairs,
                                                      static_cast<int>(std::size(manifestPairs)));
    // Published only once both maps exist: if making the second one throws, neither pointer has
    // been changed.
    OdfNamespaces = documentMap.get();
    ManifestNamespaces = manifestMap.get();
}

void DestroyOdfNamespaces()
{
    // Cleared before the maps are freed, so the globals never point at a destroyed map.
    OdfNamespaces = nullptr;
    ManifestNamespaces = nullptr;
    manifestMap.reset();
    documentMap.reset();
}
const Korv::CUnicodeString& ElementDataName()
{
    // Made at the first call, which C++ guards against concurrent callers, and then kept, so the
    // reference stays valid and needs no BuildOdfNamespaces.
    static const Korv::CUnicodeString name(elementDataAttributeName);
    return name;
}

const Korv::CUnicodeString& ExtraChildrenName()
{
    static const Korv::CUnicodeString name(extraChildrenAttributeName);
    return name;
}
} // namespace Odf
