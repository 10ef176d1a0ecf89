// The fixed names of the OpenDocument module: the namespaces of the package's XML files and of its
// manifest, and the few strings its readers share.
#pragma once

#include <xmltools/xmlnamespacesmap.h>

#include <korv/string.h>

namespace Odf
{
// The 33 document namespaces, in the order a written root declares them; no default namespace.
extern const CXMLNamespacesMap* OdfNamespaces;
// The one "manifest" namespace of META-INF/manifest.xml.
extern const CXMLNamespacesMap* ManifestNamespaces;

inline constexpr const char16_t* mimetypeEntryName = u"mimetype";
inline constexpr const char16_t* manifestEntryName = u"META-INF/manifest.xml";
inline constexpr const char16_t* odfStylePrefix = u"odf";
inline constexpr const char16_t* defaultStyleName = u"default";
// The characters of the number at the start of a length.
inline constexpr const char16_t* lengthNumberCharacters = u"-0123456789.";
inline constexpr const char16_t* markStartSuffix = u"-start";
inline constexpr const char16_t* markEndSuffix = u"-end";
// What the preview puts between blocks of text.
inline constexpr const char16_t* lineSeparator = u"\r\n";

// Attribute names the importers leave on what they build.
inline constexpr const char16_t* elementDataAttributeName = u"ZVK.Qlx.Odf.ElementData";
inline constexpr const char16_t* markDataAttributeName = u"ZVK.Qlx.Odf.MarkData";
inline constexpr const char16_t* extraChildrenAttributeName = u"ZVK.Qlx.Odf.ExtraChildrenData";
inline constexpr const char16_t* tableExtraDataAttributeName = u"ZVK.Qlx.Odf.TableExtraData";
inline constexpr const char16_t* masterPageExtraDataAttributeName = u"ZVK.Qlx.Odf.MasterPageExtraData";
inline constexpr const char16_t* stylesExtraDataAttributeName = u"ZVK.Qlx.Odf.StylesExtraData";
inline constexpr const char16_t* auxIdAttributeName = u"ZVK.Qlx.Odf.AuxId";
inline constexpr const char16_t* scriptsDataAttributeName = u"ZVK.Qlx.Odf.ScriptsData";
inline constexpr const char16_t* packageAttributeName = u"ZVK.Qlx.Odf.Package";
// The names asked of or set on every block, as strings made once.
const Korv::CUnicodeString& ElementDataName();
const Korv::CUnicodeString& ExtraChildrenName();

void BuildOdfNamespaces();
void DestroyOdfNamespaces();
} // namespace Odf
