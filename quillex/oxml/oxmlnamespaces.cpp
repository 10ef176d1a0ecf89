/*
 * Holds the namespace names as constants and turns a table of twelve rows into the global prefix
 * maps. Each row names the global pointer it fills, an optional default namespace and its prefix
 * pairs, so the build and destroy functions are plain loops over one table. BuildNamespaceMaps
 * must run before a map pointer is used, and DestroyNamespaceMaps sets the pointers back to null.
 * The map pointers are shared state without a lock, so neither function may overlap with code that
 * reads them.
 */
#include "oxml/oxmlnamespaces.h"

#include <array>
#include <memory>

namespace OXml
{
// Adjacent literals are joined at compile time, so each name below is one constant string and
// costs nothing at start-up. The macro is undefined after the last name to keep it out of the rest
// of the file.
#define OXML_OPENXML u"http://schemas.openxmlformats.org"
// A const pointer at namespace scope would be local to this file; the extern declarations in the
// header are what make these visible elsewhere. A name added here needs its declaration there too.
const char16_t* const ContentTypesNamespaceUri = OXML_OPENXML u"/package/2006/content-types";
const char16_t* const PackageRelationshipsNamespaceUri = OXML_OPENXML u"/package/2006/relationships";
const char16_t* const CorePropertiesNamespaceUri = OXML_OPENXML u"/package/2006/metadata/core-properties";
const char16_t* const WordprocessingMLNamespaceUri = OXML_OPENXML u"/wordprocessingml/2006/main";
const char16_t* const MathNamespaceUri = OXML_OPENXML u"/officeDocument/2006/math";
const char16_t* const OfficeRelationshipsNamespaceUri = OXML_OPENXML u"/officeDocument/2006/relationships";
const char16_t* const ExtendedPropertiesNamespaceUri = OXML_OPENXML u"/officeDocument/2006/extended-properties";
const char16_t* const PresentationMLNamespaceUri = OXML_OPENXML u"/presentationml/2006/main";
const char16_t* const SpreadsheetMLNamespaceUri = OXML_OPENXML u"/spreadsheetml/2006/main";
const char16_t* const DrawingMLNamespaceUri = OXML_OPENXML u"/drawingml/2006/main";
const char16_t* const WordprocessingDrawingNamespaceUri = OXML_OPENXML u"/drawingml/2006/wordprocessingDrawing";
const char16_t* const PictureNamespaceUri = OXML_OPENXML u"/drawingml/2006/picture";
const char16_t* const DiagramNamespaceUri = OXML_OPENXML u"/drawingml/2006/diagram";
const char16_t* const ChartNamespaceUri = OXML_OPENXML u"/drawingml/2006/chart";
const char16_t* const SpreadsheetDrawingNamespaceUri = OXML_OPENXML u"/drawingml/2006/spreadsheetDrawing";
const char16_t* const ChartDrawingNamespaceUri = OXML_OPENXML u"/drawingml/2006/chartDrawing";
const char16_t* const VmlNamespaceUri = u"urn:schemas-microsoft-com:vml";
const char16_t* const FlatPackageNamespaceUri = u"http://schemas.microsoft.com/office/2006/xmlPackage";
const char16_t* const DublinCoreNamespaceUri = u"http://purl.org/dc/elements/1.1/";
const char16_t* const DublinCoreTermsNamespaceUri = u"http://purl.org/dc/terms/";
const char16_t* const DublinCoreTypesNamespaceUri = u"http://purl.org/dc/dcmitype/";
const char16_t* const SchemaInstanceNamespaceUri = u"http://www.w3.org/2001/XMLSchema-instance";
// In the table below, the names from here to OpenOffice2009NamespaceUri serve the
// OdfMetaNamespaces row alone.
const char16_t* const OdfOfficeNamespaceUri = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0";
const char16_t* const OdfMetaNamespaceUri = u"urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
const char16_t* const OdfPresentationNamespaceUri = u"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0";
const char16_t* const OdfSmilNamespaceUri = u"urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0";
const char16_t* const OdfAnimationNamespaceUri = u"urn:oasis:names:tc:opendocument:xmlns:animation:1.0";
const char16_t* const XLinkNamespaceUri = u"http://www.w3.org/1999/xlink";
const char16_t* const GrddlNamespaceUri = u"http://www.w3.org/2003/g/data-view#";
const char16_t* const OpenOffice2004NamespaceUri = u"http://openoffice.org/2004/office";
const char16_t* const OpenOffice2009NamespaceUri = u"http://openoffice.org/2009/office";
const char16_t* const MarkupCompatibilityNamespaceUri = OXML_OPENXML u"/markup-compatibility/2006";
const char16_t* const CustomPropertiesNamespaceUri = OXML_OPENXML u"/officeDocument/2006/custom-properties";
const char16_t* const DocPropsVTypesNamespaceUri = OXML_OPENXML u"/officeDocument/2006/docPropsVTypes";
// A relationship type, not a namespace: it is compared or written as a value and so belongs to no
// map.
const char16_t* const OfficeDocumentRelationshipType = OXML_OPENXML u"/officeDocument/2006/relationships/officeDocument";
#undef OXML_OPENXML

// The pointers themselves are not const, only the maps behind them, because the build step assigns
// them. Starting as null lets the destroy step run even when the build stopped halfway.
const CXMLNamespacesMap* ContentTypesNamespaces = nullptr;
const CXMLNamespacesMap* RelationshipsNamespaces = nullptr;
const CXMLNamespacesMap* WordprocessingMLNamespaces = nullptr;
const CXMLNamespacesMap* PresentationMLNamespaces = nullptr;
const CXMLNamespacesMap* SpreadsheetMLNamespaces = nullptr;
const CXMLNamespacesMap* DrawingMLNamespaces = nullptr;
const CXMLNamespacesMap* FlatPackageNamespaces = nullptr;
const CXMLNamespacesMap* FlatPackageRelationshipsNamespaces = nullptr;
const CXMLNamespacesMap* ExtendedPropertiesNamespaces = nullptr;
const CXMLNamespacesMap* CorePropertiesNamespaces = nullptr;
const CXMLNamespacesMap* OdfMetaNamespaces = nullptr;
const CXMLNamespacesMap* CustomPropertiesNamespaces = nullptr;

namespace
{
// One row of the build table: which global to fill and what to fill it with.
struct CMapDefinition
{
    // The address of the global pointer, not its value: the table is made while the maps are still
    // null, and both loops write through it.
    const CXMLNamespacesMap** slot;
    const char16_t* defaultUri; // null: no default namespace
    // The list does not own its elements. They live as long as the static table because the rows
    // are initialized as plain aggregates; giving this struct a constructor that takes the list
    // would leave it pointing at destroyed elements.
    std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs;
};

// In build order; writers declare the pairs in this order.
const CMapDefinition& Definition(size_t index)
{
    // Made on the first call and kept until the program ends, so the destroy step reads the same
    // rows as the build step. A prefix is local to its row: the main spreadsheet namespace, for
    // example, is a default and has no prefix, while "r" appears in several rows.
    static const std::array<CMapDefinition, 12> definitions{{
        {&ContentTypesNamespaces, ContentTypesNamespaceUri, {}},
        {&RelationshipsNamespaces, PackageRelationshipsNamespaceUri, {}},
        {&WordprocessingMLNamespaces, nullptr,
         {{u"w", WordprocessingMLNamespaceUri}, {u"m", MathNamespaceUri}, {u"r", OfficeRelationshipsNamespaceUri},
          {u"a", DrawingMLNamespaceUri}, {u"wp", WordprocessingDrawingNamespaceUri}, {u"pic", PictureNamespaceUri},
          {u"v", VmlNamespaceUri}, {u"dgm", DiagramNamespaceUri}, {u"c", ChartNamespaceUri}}},
        {&PresentationMLNamespaces, nullptr,
         {{u"p", PresentationMLNamespaceUri}, {u"a", DrawingMLNamespaceUri}, {u"r", OfficeRelationshipsNamespaceUri},
          {u"dgm", DiagramNamespaceUri}, {u"c", ChartNamespaceUri}}},
        {&SpreadsheetMLNamespaces, SpreadsheetMLNamespaceUri, {{u"r", OfficeRelationshipsNamespaceUri}}},
        {&DrawingMLNamespaces, nullptr,
         {{u"a", DrawingMLNamespaceUri}, {u"xdr", SpreadsheetDrawingNamespaceUri}, {u"dgm", DiagramNamespaceUri},
          {u"c", ChartNamespaceUri}, {u"cdr", ChartDrawingNamespaceUri}, {u"r", OfficeRelationshipsNamespaceUri}}},
        {&FlatPackageNamespaces, nullptr, {{u"pkg", FlatPackageNamespaceUri}}},
        {&FlatPackageRelationshipsNamespaces, PackageRelationshipsNamespaceUri,
         {{u"pkg", FlatPackageNamespaceUri}, {u"w", WordprocessingMLNamespaceUri}, {u"p", PresentationMLNamespaceUri},
          {u"a", DrawingMLNamespaceUri}}},
        {&ExtendedPropertiesNamespaces, nullptr, {{u"vt", ExtendedPropertiesNamespaceUri}}},
        {&CorePropertiesNamespaces, nullptr,
         {{u"cp", CorePropertiesNamespaceUri}, {u"dc", DublinCoreNamespaceUri}, {u"dcterms", DublinCoreTermsNamespaceUri},
          {u"dcmitype", DublinCoreTypesNamespaceUri}, {u"xsi", SchemaInstanceNamespaceUri}}},
        {&OdfMetaNamespaces, nullptr,
         {{u"office", OdfOfficeNamespaceUri}, {u"xlink", XLinkNamespaceUri}, {u"dc", DublinCoreNamespaceUri},
          {u"meta", OdfMetaNamespaceUri}, {u"presentation", OdfPresentationNamespaceUri},
          {u"ooo", OpenOffice2004NamespaceUri}, {u"smil", OdfSmilNamespaceUri}, {u"anim", OdfAnimationNamespaceUri},
          {u"grddl", GrddlNamespaceUri}, {u"officeooo", OpenOffice2009NamespaceUri}}},
        {&CustomPropertiesNamespaces, CustomPropertiesNamespaceUri, {{u"vt", DocPropsVTypesNamespaceUri}}},
    }};
    // The checked access throws for an index past the table instead of reading beyond it.
    return definitions.at(index);
}
// Must equal the array size above and the number of rows. With a smaller number the last maps
// would stay null; with a larger one the checked access would throw during start-up.
constexpr size_t mapCount = 12;
} // namespace

// Allocates a new map for each row and overwrites the pointer without looking at it, so a second
// build needs a destroy in between or the earlier maps are lost.
void BuildNamespaceMaps()
{
    for (size_t i = 0; i < mapCount; ++i)
    {
        // The content types row passes its default namespace, a null pointer and 0; the
        // PresentationMLNamespaces row passes an empty default and five pairs.
        const CMapDefinition& definition = Definition(i);
        std::vector<CXMLNamespace> pairs;
        // Copies the pairs in row order into the contiguous array the map constructor takes, which
        // keeps the declaration order that writers rely on.
        for (const auto& [prefix, uri] : definition.pairs)
            pairs.push_back({prefix, uri});
        *definition.slot = new CXMLNamespacesMap(definition.defaultUri ? definition.defaultUri : u"",
                                                 pairs.empty() ? nullptr : pairs.data(),
                                                 static_cast<int>(pairs.size()));
    }
}

// Undoes the build from the last row to the first. Pointers that callers copied from the globals
// dangle afterwards.
void DestroyNamespaceMaps()
{
    // The test compares before it decrements, so the body sees 11 down to 0 and the unsigned index
    // does not wrap inside it.
    for (size_t i = mapCount; i-- > 0;)
    {
        const CMapDefinition& definition = Definition(i);
        // Deleting null does nothing, so rows that were not built are passed over. Clearing the
        // pointer afterwards makes a repeated call harmless and allows a new build.
        delete *definition.slot;
        *definition.slot = nullptr;
    }
}
} // namespace OXml
