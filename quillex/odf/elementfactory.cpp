// The element-name table: which importer each qualified element name gets.
#include "odf/elementimporter.h"
#include "odf/paragraphimporters.h"
#include "odf/shapeimporters.h"
#include "odf/styleimporters.h"
#include "odf/tableimporters.h"
#include "odf/treeimporters.h"

#include <korv/exception.h>

#include <iterator>
#include <memory>
#include <unordered_map>

namespace Odf
{
namespace
{
using CCreator = Korv::CPtr<CElementImporter> (*)();

// Turns an importer class into a plain function with one common signature, so that classes with
// different constructors' code can sit in one table as function pointers. The class needs a
// default constructor and must derive from CElementImporter. The element name and the import
// context are not known here; CreateElementImporter supplies them afterwards through Init.
template <class T> Korv::CPtr<CElementImporter> Create()
{
    // Each call makes a new object. Importers hold the state of one element, such as its name and
    // its collected data, and Init refuses an importer that already has a name, so one instance
    // cannot serve two elements.
    return Korv::CPtr<CElementImporter>(new T());
}

// One row of the table. Both members are plain pointers, so a row owns nothing and needs no
// cleanup; the name points to a string literal, which lives as long as the program.
struct CElementEntry
{
    // The qualified name with its prefix, which is part of the key: "text:a" leads to the
    // hyperlink importer and "draw:a" to the shape importer.
    const char16_t* name;
    CCreator create;
};

// Many names may share one importer class, which can then tell them apart by GetName, as
// CIgnoreTagsProcessContent does for "text:ruby-base". A null creator, as for "office:chart",
// gives the caller the same null result as a name that is not listed. The order of the rows has no
// effect on lookup as long as names are unique; if a name were listed twice, the first row would
// win. To support a further element, a row here is enough, provided its importer can be default
// constructed.
const CElementEntry elementTable[] = {
    {u"office:document-content", &Create<CIgnoreTagsProcessContent>},
    {u"office:document-styles", &Create<CIgnoreTagsProcessContent>},
    {u"office:body", &Create<CIgnoreTagsProcessContent>},
    {u"office:styles", &Create<CIgnoreTagsProcessContent>},
    {u"office:automatic-styles", &Create<CIgnoreTagsProcessContent>},
    {u"office:master-styles", &Create<CIgnoreTagsProcessContent>},
    {u"text:ruby", &Create<CIgnoreTagsProcessContent>},
    {u"text:ruby-base", &Create<CIgnoreTagsProcessContent>},
    {u"office:scripts", &Create<CScriptsImporter>},
    {u"office:font-face-decls", &Create<CFontFaceDeclarationsImporter>},
    {u"style:style", &Create<CStyleImporter>},
    {u"text:list-style", &Create<CStyleImporter>},
    {u"number:number-style", &Create<CStyleImporter>},
    {u"number:currency-style", &Create<CStyleImporter>},
    {u"number:percentage-style", &Create<CStyleImporter>},
    {u"number:date-style", &Create<CStyleImporter>},
    {u"number:time-style", &Create<CStyleImporter>},
    {u"number:boolean-style", &Create<CStyleImporter>},
    {u"number:text-style", &Create<CStyleImporter>},
    {u"style:default-style", &Create<CStyleImporter>},
    {u"style:default-page-layout", &Create<CStyleImporter>},
    {u"text:outline-style", &Create<CStyleImporter>},
    {u"text:notes-configuration", &Create<CStyleImporter>},
    {u"text:bibliography-configuration", &Create<CStyleImporter>},
    {u"text:linenumbering-configuration", &Create<CStyleImporter>},
    {u"draw:gradient", &Create<CStyleImporter>},
    {u"svg:linearGradient", &Create<CStyleImporter>},
    {u"svg:radialGradient", &Create<CStyleImporter>},
    {u"draw:hatch", &Create<CStyleImporter>},
    {u"draw:fill-image", &Create<CStyleImporter>},
    {u"draw:marker", &Create<CStyleImporter>},
    {u"draw:stroke-dash", &Create<CStyleImporter>},
    {u"draw:opacity", &Create<CStyleImporter>},
    {u"style:presentation-page-layout", &Create<CStyleImporter>},
    {u"style:page-layout", &Create<CStyleImporter>},
    {u"draw:layer-set", &Create<CStyleImporter>},
    {u"table:table-template", &Create<CStyleImporter>},
    {u"style:master-page", &Create<CMasterStyleImporter>},
    {u"style:handout-master", &Create<CMasterStyleImporter>},
    {u"style:header", &Create<CHeaderFooterImporter>},
    {u"style:header-left", &Create<CHeaderFooterImporter>},
    {u"style:footer", &Create<CHeaderFooterImporter>},
    {u"style:footer-left", &Create<CHeaderFooterImporter>},
    {u"style:header-first", &Create<CHeaderFooterImporter>},
    {u"style:footer-first", &Create<CHeaderFooterImporter>},
    {u"style:region-left", &Create<CNodeElementImporter>},
    {u"style:region-center", &Create<CNodeElementImporter>},
    {u"style:region-right", &Create<CNodeElementImporter>},
    {u"table:table-header-rows", &Create<CNodeElementImporter>},
    {u"table:table-rows", &Create<CNodeElementImporter>},
    {u"table:table-row-group", &Create<CNodeElementImporter>},
    {u"text:index-body", &Create<CNodeElementImporter>},
    {u"text:index-title", &Create<CNodeElementImporter>},
    {u"draw:text-box", &Create<CNodeElementImporter>},
    {u"text:note-body", &Create<CNodeElementImporter>},
    {u"office:text", &Create<CBodyContentImporter>},
    {u"office:presentation", &Create<CBodyContentImporter>},
    {u"office:spreadsheet", &Create<CBodyContentImporter>},
    {u"office:drawing", nullptr},
    {u"office:chart", nullptr},
    {u"office:image", nullptr},
    {u"text:h", &Create<CParagraphImporter>},
    {u"text:p", &Create<CParagraphImporter>},
    {u"text:list", &Create<CListImporter>},
    {u"text:list-header", &Create<CListItemImporter>},
    {u"text:list-item", &Create<CListItemImporter>},
    {u"text:numbered-paragraph", &Create<CNumberedParagraphImporter>},
    {u"table:table", &Create<CTableImporter>},
    {u"table:table-row", &Create<CTableRowImporter>},
    {u"table:table-cell", &Create<CTableCellImporter>},
    {u"table:covered-table-cell", &Create<CTableCellImporter>},
    {u"text:section", &Create<CSectionImporter>},
    {u"text:table-of-content", &Create<CIndexImporter>},
    {u"text:illustration-index", &Create<CIndexImporter>},
    {u"text:table-index", &Create<CIndexImporter>},
    {u"text:object-index", &Create<CIndexImporter>},
    {u"text:user-index", &Create<CIndexImporter>},
    {u"text:alphabetical-index", &Create<CIndexImporter>},
    {u"text:bibliography", &Create<CIndexImporter>},
    {u"draw:page", &Create<CDrawPageImporter>},
    {u"presentation:notes", &Create<CPresentationNotesImporter>},
    {u"text:s", &Create<CSpecialCharsImporter>},
    {u"text:tab", &Create<CSpecialCharsImporter>},
    {u"text:line-break", &Create<CSpecialCharsImporter>},
    {u"text:span", &Create<CSpanImporter>},
    {u"text:a", &Create<CHyperlinkImporter>},
    {u"text:bookmark", &Create<CBookmarkImporter>},
    {u"text:bookmark-start", &Create<CBookmarkImporter>},
    {u"text:bookmark-end", &Create<CBookmarkImporter>},
    {u"text:reference-mark", &Create<CMarkImporter>},
    {u"text:reference-mark-start", &Create<CMarkImporter>},
    {u"text:reference-mark-end", &Create<CMarkImporter>},
    {u"text:toc-mark-start", &Create<CMarkImporter>},
    {u"text:toc-mark-end", &Create<CMarkImporter>},
    {u"text:toc-mark", &Create<CMarkImporter>},
    {u"text:user-index-mark-start", &Create<CMarkImporter>},
    {u"text:user-index-mark-end", &Create<CMarkImporter>},
    {u"text:user-index-mark", &Create<CMarkImporter>},
    {u"text:alphabetical-index-mark-start", &Create<CMarkImporter>},
    {u"text:alphabetical-index-mark-end", &Create<CMarkImporter>},
    {u"text:alphabetical-index-mark", &Create<CMarkImporter>},
    {u"text:bibliography-mark", &Create<CMarkImporter>},
    {u"text:ruby-text", &Create<CIgnoreWithContent>},
    {u"text:soft-page-break", &Create<CIgnoreWithContent>},
    {u"text:change", &Create<CIgnoreWithContent>},
    {u"text:change-start", &Create<CIgnoreWithContent>},
    {u"text:change-end", &Create<CIgnoreWithContent>},
    {u"text:tracked-changes", &Create<CIgnoreWithContent>},
    {u"table:tracked-changes", &Create<CIgnoreWithContent>},
    {u"text:date", &Create<CRangeElementImporter>},
    {u"text:time", &Create<CRangeElementImporter>},
    {u"text:page-continuation", &Create<CRangeElementImporter>},
    {u"text:sender-firstname", &Create<CRangeElementImporter>},
    {u"text:sender-lastname", &Create<CRangeElementImporter>},
    {u"text:sender-initials", &Create<CRangeElementImporter>},
    {u"text:sender-title", &Create<CRangeElementImporter>},
    {u"text:sender-position", &Create<CRangeElementImporter>},
    {u"text:sender-email", &Create<CRangeElementImporter>},
    {u"text:sender-phone-private", &Create<CRangeElementImporter>},
    {u"text:sender-fax", &Create<CRangeElementImporter>},
    {u"text:sender-company", &Create<CRangeElementImporter>},
    {u"text:sender-phone-work", &Create<CRangeElementImporter>},
    {u"text:sender-street", &Create<CRangeElementImporter>},
    {u"text:sender-city", &Create<CRangeElementImporter>},
    {u"text:sender-postal-code", &Create<CRangeElementImporter>},
    {u"text:sender-country", &Create<CRangeElementImporter>},
    {u"text:sender-state-or-province", &Create<CRangeElementImporter>},
    {u"text:author-name", &Create<CRangeElementImporter>},
    {u"text:author-initials", &Create<CRangeElementImporter>},
    {u"text:chapter", &Create<CRangeElementImporter>},
    {u"text:file-name", &Create<CRangeElementImporter>},
    {u"text:template-name", &Create<CRangeElementImporter>},
    {u"text:sheet-name", &Create<CRangeElementImporter>},
    {u"text:variable-set", &Create<CRangeElementImporter>},
    {u"text:variable-get", &Create<CRangeElementImporter>},
    {u"text:variable-input", &Create<CRangeElementImporter>},
    {u"text:user-field-get", &Create<CRangeElementImporter>},
    {u"text:user-field-input", &Create<CRangeElementImporter>},
    {u"text:sequence", &Create<CRangeElementImporter>},
    {u"text:expression", &Create<CRangeElementImporter>},
    {u"text:text-input", &Create<CRangeElementImporter>},
    {u"text:initial-creator", &Create<CRangeElementImporter>},
    {u"text:creation-date", &Create<CRangeElementImporter>},
    {u"text:creation-time", &Create<CRangeElementImporter>},
    {u"text:description", &Create<CRangeElementImporter>},
    {u"text:print-time", &Create<CRangeElementImporter>},
    {u"text:print-date", &Create<CRangeElementImporter>},
    {u"text:printed-by", &Create<CRangeElementImporter>},
    {u"text:title", &Create<CRangeElementImporter>},
    {u"text:subject", &Create<CRangeElementImporter>},
    {u"text:keywords", &Create<CRangeElementImporter>},
    {u"text:editing-cycles", &Create<CRangeElementImporter>},
    {u"text:editing-duration", &Create<CRangeElementImporter>},
    {u"text:modification-time", &Create<CRangeElementImporter>},
    {u"text:modification-date", &Create<CRangeElementImporter>},
    {u"text:creator", &Create<CRangeElementImporter>},
    {u"text:page-count", &Create<CRangeElementImporter>},
    {u"text:paragraph-count", &Create<CRangeElementImporter>},
    {u"text:word-count", &Create<CRangeElementImporter>},
    {u"text:character-count", &Create<CRangeElementImporter>},
    {u"text:table-count", &Create<CRangeElementImporter>},
    {u"text:image-count", &Create<CRangeElementImporter>},
    {u"text:object-count", &Create<CRangeElementImporter>},
    {u"text:database-display", &Create<CRangeElementImporter>},
    {u"text:database-row-number", &Create<CRangeElementImporter>},
    {u"text:database-name", &Create<CRangeElementImporter>},
    {u"text:page-variable-set", &Create<CRangeElementImporter>},
    {u"text:page-variable-get", &Create<CRangeElementImporter>},
    {u"text:placeholder", &Create<CRangeElementImporter>},
    {u"text:hidden-text", &Create<CRangeElementImporter>},
    {u"text:hidden-paragraph", &Create<CRangeElementImporter>},
    {u"text:conditional-text", &Create<CRangeElementImporter>},
    {u"text:reference-ref", &Create<CRangeElementImporter>},
    {u"text:bookmark-ref", &Create<CRangeElementImporter>},
    {u"text:note-ref", &Create<CRangeElementImporter>},
    {u"text:sequence-ref", &Create<CRangeElementImporter>},
    {u"text:dde-connection", &Create<CRangeElementImporter>},
    {u"text:measure", &Create<CRangeElementImporter>},
    {u"text:table-formula", &Create<CRangeElementImporter>},
    {u"text:page-number", &Create<CRangeElementImporter>},
    {u"text:database-next", &Create<CObjectImporter>},
    {u"text:database-row-select", &Create<CObjectImporter>},
    {u"text:script", &Create<CObjectImporter>},
    {u"presentation:header", &Create<CObjectImporter>},
    {u"presentation:footer", &Create<CObjectImporter>},
    {u"presentation:date-time", &Create<CObjectImporter>},
    {u"draw:page-thumbnail", &Create<CObjectImporter>},
    {u"draw:control", &Create<CObjectImporter>},
    {u"dr3d:scene", &Create<CObjectImporter>},
    {u"text:execute-macro", &Create<CMacroImporter>},
    {u"draw:a", &Create<CShapeImporter>},
    {u"draw:frame", &Create<CShapeImporter>},
    {u"draw:rect", &Create<CShapeImporter>},
    {u"draw:line", &Create<CShapeImporter>},
    {u"draw:polyline", &Create<CShapeImporter>},
    {u"draw:polygon", &Create<CShapeImporter>},
    {u"draw:regular-polygon", &Create<CShapeImporter>},
    {u"draw:path", &Create<CShapeImporter>},
    {u"draw:circle", &Create<CShapeImporter>},
    {u"draw:ellipse", &Create<CShapeImporter>},
    {u"draw:g", &Create<CShapeImporter>},
    {u"draw:measure", &Create<CShapeImporter>},
    {u"draw:caption", &Create<CShapeImporter>},
    {u"draw:connector", &Create<CShapeImporter>},
    {u"draw:custom-shape", &Create<CShapeImporter>},
    {u"text:note", &Create<CNoteImporter>},
    {u"office:annotation", &Create<CNoteImporter>},
    {u"office:annotation-end", &Create<CAnnotationEndImporter>},
    {u"officeooo:annotation", &Create<CNoteImporter>},
};

// Null until BuildElementNameMap has run and again after DestroyElementNameMap;
// CreateElementImporter relies on this to tell a missing map from an unknown name. Lookups only
// read the map, but no lock guards the pointer, so building and destroying must not overlap with
// an import that is running.
std::unique_ptr<std::unordered_map<Korv::CUnicodeString, CCreator>> elementNameMap;
} // namespace

// Counts the rows of the table, including those with a null creator, so it is not the number of
// elements that have an importer. It reads the table and not the map, and therefore works before
// the map is built and after it is destroyed.
int GetElementNameTableSize()
{
    return static_cast<int>(std::size(elementTable));
}

// Must run before the first CreateElementImporter call. Running it again is allowed: the new map
// replaces the old one and holds the same entries, since the table is constant.
void BuildElementNameMap()
{
    elementNameMap = std::make_unique<std::unordered_map<Korv::CUnicodeString, CCreator>>();
    // Makes room for all rows at once, so that filling the map does not rehash it on the way.
    elementNameMap->reserve(std::size(elementTable));
    // The key is a string object built from the literal, so lookups compare text and not pointers.
    // Rows with a null creator are entered too, and the lookup has to test for them. emplace
    // leaves an existing key alone, which is why the first of two equal names would stay.
    for (const CElementEntry& entry : elementTable)
        elementNameMap->emplace(entry.name, entry.create);
}

// Call it only when no import is running: container importers look up their children while
// parsing, and a lookup without a map is an internal error. Importers that already exist do not
// depend on the map for their own name or context. Without a built map the call does nothing, and
// BuildElementNameMap can be called again later.
void DestroyElementNameMap()
{
    elementNameMap.reset();
}

// Finds the creator for a qualified name, runs it and binds the new importer to the name and
// context. "text:p" gives a CParagraphImporter whose GetName returns "text:p"; "office:image",
// which has a null creator, and a name outside the table both give null. Null is a normal answer
// and not a failure: CContainerElementImporter::StartElement then decides by
// "office:process-content" whether to skip the element or pass through it. The context must not be
// null when the name has a creator, because Init rejects it.
Korv::CPtr<CElementImporter> CreateElementImporter(const Korv::CUnicodeString& name, COdfImportContext* context)
{
    // A map that was never built is a mistake in the program's start order, so it is reported as
    // an internal error. Returning null instead would make every element look unknown, and the
    // document's content would be lost without a sign.
    if (!elementNameMap)
        KORV_INTERNAL_ERROR();
    // find leaves the map unchanged on a miss; the index operator would add an entry with a null
    // creator for each unknown name in a document.
    const auto found = elementNameMap->find(name);
    // The end test has to come first, because the end iterator has no entry whose creator could be
    // read.
    if (found == elementNameMap->end() || !found->second)
        return nullptr;
    // The importer has neither name nor context yet. Its GetName and Context raise an internal
    // error in this state, so a constructor of an importer must not use them.
    Korv::CPtr<CElementImporter> importer = found->second();
    // Keeps the Init call below from going through a null pointer if a creator hands back nothing.
    // An unknown name has already left the function above, so null here can only come from the
    // creator itself.
    if (!importer)
        KORV_INTERNAL_ERROR();
    // The importer gets the name it was looked up by, which lets a class shared by several rows
    // know its element. It happens before the importer is returned because the atom and container
    // importers compare the first start tag with this name. Init accepts one call per importer, so
    // callers must not repeat it.
    importer->Init(name, context);
    return importer;
}
} // namespace Odf
