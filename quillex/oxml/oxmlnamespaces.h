// The process-wide namespace tables of the Office Open XML readers and writers.
//
// Each map fixes the prefixes under which one family of parts is read and written. The maps are
// built by libquillex's start-up, in the order declared here, and are null outside it.
#pragma once

#include <xmltools/xmlnamespacesmap.h>

namespace OXml
{
// The namespace names the maps are built from, and the markup-compatibility namespace.
extern const char16_t* const ContentTypesNamespaceUri;
extern const char16_t* const PackageRelationshipsNamespaceUri;
extern const char16_t* const CorePropertiesNamespaceUri;
extern const char16_t* const WordprocessingMLNamespaceUri;
extern const char16_t* const MathNamespaceUri;
extern const char16_t* const OfficeRelationshipsNamespaceUri;
extern const char16_t* const ExtendedPropertiesNamespaceUri;
extern const char16_t* const PresentationMLNamespaceUri;
extern const char16_t* const SpreadsheetMLNamespaceUri;
extern const char16_t* const DrawingMLNamespaceUri;
extern const char16_t* const WordprocessingDrawingNamespaceUri;
extern const char16_t* const PictureNamespaceUri;
extern const char16_t* const DiagramNamespaceUri;
extern const char16_t* const ChartNamespaceUri;
extern const char16_t* const SpreadsheetDrawingNamespaceUri;
extern const char16_t* const ChartDrawingNamespaceUri;
extern const char16_t* const VmlNamespaceUri;
extern const char16_t* const FlatPackageNamespaceUri;
extern const char16_t* const DublinCoreNamespaceUri;
extern const char16_t* const DublinCoreTermsNamespaceUri;
extern const char16_t* const DublinCoreTypesNamespaceUri;
extern const char16_t* const SchemaInstanceNamespaceUri;
extern const char16_t* const OdfOfficeNamespaceUri;
extern const char16_t* const OdfMetaNamespaceUri;
extern const char16_t* const OdfPresentationNamespaceUri;
extern const char16_t* const OdfSmilNamespaceUri;
extern const char16_t* const OdfAnimationNamespaceUri;
extern const char16_t* const XLinkNamespaceUri;
extern const char16_t* const GrddlNamespaceUri;
extern const char16_t* const OpenOffice2004NamespaceUri;
extern const char16_t* const OpenOffice2009NamespaceUri;
extern const char16_t* const MarkupCompatibilityNamespaceUri;
extern const char16_t* const CustomPropertiesNamespaceUri;
extern const char16_t* const DocPropsVTypesNamespaceUri;
// The relationship type of a package's main part.
extern const char16_t* const OfficeDocumentRelationshipType;

extern const CXMLNamespacesMap* ContentTypesNamespaces;
extern const CXMLNamespacesMap* RelationshipsNamespaces;
extern const CXMLNamespacesMap* WordprocessingMLNamespaces;
extern const CXMLNamespacesMap* PresentationMLNamespaces;
extern const CXMLNamespacesMap* SpreadsheetMLNamespaces;
extern const CXMLNamespacesMap* DrawingMLNamespaces;
extern const CXMLNamespacesMap* FlatPackageNamespaces;
extern const CXMLNamespacesMap* FlatPackageRelationshipsNamespaces;
extern const CXMLNamespacesMap* ExtendedPropertiesNamespaces;
extern const CXMLNamespacesMap* CorePropertiesNamespaces;
extern const CXMLNamespacesMap* OdfMetaNamespaces;
// docProps/custom.xml: its own namespace as the default, "vt" for the value types.
extern const CXMLNamespacesMap* CustomPropertiesNamespaces;

// Start-up step: builds the twelve maps in order; the reverse step destroys them in reverse.
void BuildNamespaceMaps();
void DestroyNamespaceMaps();
} // namespace OXml
