/*
 * Imports the text held inside a picture element into aux bodies, one for each text box, WordArt
 * string or supported graphic found below the element. The three importers take the same path:
 * find the descendants, make a named aux body, set an attribute telling its kind, then fill it.
 * The name goes both on the body and into the caller's list, and this pair ties the picture to its
 * text.
 */
#include "docx/wmldrawingtext.h"

#include "docx/docxdocumentinfo.h"
#include "docx/docxmainimporter.h"
#include "docx/docxpackage.h"
#include "docx/wmlimportcontext.h"
#include "drawingml/graphicobject.h"
#include "drawingml/themepart.h"
#include "general/storagefunctions.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

#include <memory>

namespace OXml
{
namespace
{
constexpr const char16_t* wordArtMarkName = u"ZVK.Qlx.Docx.WordArtAux";
constexpr const char16_t* graphicObjectMarkName = u"ZVK.Qlx.Docx.GraphicObjectAux";


// The aux body is made on the document's body, whichever story the context stands in. The name is
// added only once the body exists, so the list gets no name without a body.
Text::IAuxBody* CreateNamedAuxBody(CWmlImportContext& context, const Korv::CUnicodeString& name,
                                   Korv::CArray<Korv::CUnicodeString>& names)
{
    Text::IAuxBody* aux = context.GetDocument().GetBody()->CreateAuxBody();
    if (!aux)
        KORV_INTERNAL_ERROR();
    SetStringAttribute(aux, auxNameAttributeName, name);
    names.Add(name);
    return aux;
}
} // namespace

void ImportWmlTextBoxes(const CXMLElement& element, CWmlImportContext& context,
                        Korv::CArray<Korv::CUnicodeString>& names)
{
    Korv::CArray<CXMLElement> contents;
    element.FindDescendants(u"w:txbxContent", contents);
    for (int i = 0; i < contents.GetSize(); ++i)
    {
        // Checked inside the loop, so a picture within a text box fails only if it has text box
        // content of its own.
        CheckFileData(context.GetStoryKind() != wmlStoryTextBox);
        Text::IAuxBody* aux = CreateNamedAuxBody(context, MakeTextBoxAuxName(), names);
        SetIntAttribute(wmlStoryTextBox, aux, Quillex::docxStoryTypeAttributeName);
        // The text box gets its own context with the same package and relationships, so
        // relationship ids in it resolve as in the surrounding story. Its story kind is what makes
        // the check above fail for a box nested in it.
        CWmlImportContext story(aux, wmlStoryTextBox, context.GetPackage(), context.GetRelationships());
        DispatchWmlChildren(story, contents[i]);
        story.Finish();
    }
}

void ImportWmlWordArt(const CXMLElement& element, CWmlImportContext& context,
                      Korv::CArray<Korv::CUnicodeString>& names)
{
    Korv::CArray<CXMLElement> paths;
    element.FindDescendants(u"v:textpath", paths);
    for (int i = 0; i < paths.GetSize(); ++i)
    {
        Korv::CUnicodeString text;
        // A path without the attribute gets no aux body and no name, so there can be fewer names
        // than paths. An attribute that is present but empty still gets a body.
        if (!paths[i].FindAttribute(u"string", text))
            continue;
        Text::IAuxBody* aux = CreateNamedAuxBody(context, MakeWordArtAuxName(), names);
        Quillex::SetMarkAttribute(true, aux, wordArtMarkName);
        auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        aux->AppendChild(paragraph.Get());
        const Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
        if (!range)
            KORV_INTERNAL_ERROR();
        // Start is passed as both ends, so an empty range is replaced and the text is purely
        // inserted into the new paragraph.
        context.GetDocument().ReplaceText(text, range->GetStart(), range->GetStart(), nullptr, 0);
    }
}

void ImportWmlGraphicObjects(const CXMLElement& element, CWmlImportContext& context,
                             Korv::CArray<Korv::CUnicodeString>& names)
{
    Korv::CArray<CXMLElement> graphics;
    element.FindDescendants(u"a:graphic", graphics);
    // Loaded at the first supported graphic and shared by the later ones. It stays null when the
    // package names no theme part, and the importer is then given null.
    std::unique_ptr<CThemePart> theme;
    for (int i = 0; i < graphics.GetSize(); ++i)
    {
        if (!IsSupportedGraphic(graphics[i]))
            continue;
        Text::IAuxBody* aux = CreateNamedAuxBody(context, MakeGraphicObjectAuxName(), names);
        Quillex::SetMarkAttribute(true, aux, graphicObjectMarkName);
        const Korv::CUnicodeString& themePath = context.GetPackage().GetThemePartPath();
        if (!theme && !themePath.IsEmpty())
            theme = std::make_unique<CThemePart>(themePath);
        CGraphicObjectImporter(graphics[i], aux, &context.GetRelationships(), theme.get()).Import();
    }
}

} // namespace OXml
