/*
 * Stores a section's properties on its block in the main story and gives the block one aux body
 * for each header or footer reference. The references are checked, sorted and then imported one by
 * one, each body first being marked with its story kind, type and relationship id. The story
 * import reads that id back from the body, finds the part and runs its content through an import
 * context of its own. The new section is started last, after the references have been attached to
 * the current one.
 */
#include "docx/wmlsectionproperties.h"

#include "docx/docxdocumentinfo.h"
#include "docx/docxmainimporter.h"
#include "docx/docxpackage.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/oxmlvaluetables.h"
#include "oxml/relationships.h"

#include <text/block.h>
#include <text/body.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <xmltools/xmlcommonimpl.h>

#include <algorithm>
#include <vector>

namespace OXml
{
namespace
{
constexpr const char16_t* headerRelationshipType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
constexpr const char16_t* footerRelationshipType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";

// 0 first, 1 default, 2 even: the place of a type in the order of aux bodies.
int TypeRank(const Korv::CUnicodeString& type)
{
    if (type == u"first")
        return 0;
    if (type == u"default")
        return 1;
    return 2;
}
} // namespace

int GetWmlHeaderFooterType(const CXMLElement& reference)
{
    int value = 0;
    if (!GetHeaderFooterTypeValue(reference.GetRequiredValue(u"w:type"), value))
        ThrowXmlError();
    return value;
}

int CompareHeaderFooterReferences(const CXMLElement& a, const CXMLElement& b)
{
    const Korv::CUnicodeString ta = a.GetRequiredValue(u"w:type");
    const Korv::CUnicodeString tb = b.GetRequiredValue(u"w:type");
    if (!(ta == tb))
    {
        const int ra = TypeRank(ta);
        const int rb = TypeRank(tb);
        // The three known types have the ranks 0, 1 and 2, so two different types of equal rank
        // mean that one of them is unknown and was not checked beforehand.
        if (ra == rb)
            KORV_INTERNAL_ERROR();
        return ra < rb ? -1 : 1;
    }
    if (a.GetName() == b.GetName())
        return 0;
    return a.GetName() == u"w:headerReference" ? -1 : 1;
}

void ImportWmlSectionProperties(CWmlImportContext& context, const CXMLElement& sectPr)
{
    // Notes, comments, headers and text boxes have no sections of their own.
    if (context.GetStoryKind() != wmlStoryMain)
        return;
    // A body with no block yet still gets a section to carry its properties.
    Text::IBlock* section = context.EnsureSectionBlock();
    KeepElementXml(section, sectPr);
    Korv::CArray<CXMLElement> found;
    sectPr.FindChildren(u"w:footerReference", found);
    sectPr.FindChildren(u"w:headerReference", found);
    std::vector<CXMLElement> refs;
    for (int i = 0; i < found.GetSize(); ++i)
    {
        // Checks the type before sorting, so that a bad one is a file error, not an internal one.
        GetWmlHeaderFooterType(found[i]);
        refs.push_back(found[i]);
    }
    // Footer default, header even, header default and header first become header first, header
    // default, footer default and header even. The sort is stable, so references of the same name
    // and type keep the order in which they were found.
    std::stable_sort(refs.begin(), refs.end(),
                     [](const CXMLElement& a, const CXMLElement& b)
                     { return CompareHeaderFooterReferences(a, b) < 0; });
    for (const CXMLElement& reference : refs)
    {
        Text::IAuxBody* aux = section->CreateAuxBody();
        if (!aux)
            KORV_INTERNAL_ERROR();
        const int kind = reference.GetName() == u"w:footerReference" ? wmlStoryFooter : wmlStoryHeader;
        SetIntAttribute(kind, aux, Quillex::docxStoryTypeAttributeName);
        SetIntAttribute(GetWmlHeaderFooterType(reference), aux, Quillex::docxHeaderFooterTypeAttributeName);
        // This must be set before the story import is called, because that function takes the id
        // from the body and is not given the reference.
        SetStringAttribute(aux, headerFooterRelationshipIdAttributeName, reference.GetRequiredValue(u"r:id"));
        ImportWmlHeaderFooterStory(context, aux, kind);
    }
    // This runs for a section without references too, since what follows a w:sectPr belongs to
    // another section either way.
    context.StartNewSection();
}

void ImportWmlHeaderFooterStory(CWmlImportContext& context, Text::IAuxBody* aux, int kind)
{
    const Korv::CUnicodeString id = GetStringAttribute(aux, headerFooterRelationshipIdAttributeName);
    if (id.IsEmpty())
        KORV_INTERNAL_ERROR();
    const Korv::CUnicodeString path = context.GetRelationships().GetPartTarget(
        id, kind == wmlStoryFooter ? footerRelationshipType : headerRelationshipType);
    // The resolver answers empty for a target outside the package folder.
    CheckFileData(!path.IsEmpty() && PartFileExists(path));
    // The size is counted on the main story's context before the part is parsed, once per
    // reference: ten references to one part of 7 MB count as 70 MB, past the limit of 64.
    context.AddHeaderFooterBytes(GetPartFileSize(path), maxWmlHeaderFooterBytes);
    COXmlFileDocument document(path, WordprocessingMLNamespaces, false);
    const CXMLElement root = document.GetRoot();
    CheckFileData(!root.IsEmpty() && (root.GetName() == u"w:hdr" || root.GetName() == u"w:ftr"));
    // Relationship ids are local to a part, so an id used inside the header or footer is looked up
    // in that part's own relationships; the main story's supply just the package folder.
    CRelationships relationships(path, CRelationships::partLevel,
                                 context.GetRelationships().GetPackageFolder());
    CWmlImportContext story(aux, kind, context.GetPackage(), relationships);
    DispatchWmlChildren(story, root);
    story.Finish();
}
} // namespace OXml
