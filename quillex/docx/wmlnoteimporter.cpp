/*
 * Turns note and comment references in the main story into marked placeholder characters and
 * imports the items they name. The placeholder and the item's aux body carry the same kind and id,
 * and that pair is their link. Each item is filled through a separate CWmlImportContext, so the
 * main story's cursor, level and formatting stay untouched.
 */
#include "docx/wmlnoteimporter.h"

#include "docx/docxdocumentinfo.h"
#include "docx/docxmainimporter.h"
#include "docx/docxpackage.h"
#include "docx/wmlattributeobjects.h"
#include "general/rangedexport.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"

#include <text/body.h>
#include <text/position.h>
#include <text/paragraph.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{

int ReferenceKind(const Korv::CUnicodeString& name)
{
    if (name == u"w:footnoteReference")
        return wmlStoryFootnote;
    if (name == u"w:endnoteReference")
        return wmlStoryEndnote;
    if (name == u"w:commentReference")
        return wmlStoryComment;
    // Another element name counts as damaged file data; the return after it merely completes the
    // function.
    CheckFileData(false);
    return 0;
}

void SetStoredInt(Text::ITextDocument& document, const char16_t* name, int value, Text::ITextPosition* start,
                  Text::ITextPosition* end)
{
    Korv::CPtr<Quillex::CObjectStorage<int>> storage(new Quillex::CObjectStorage<int>(value, true));
    document.SetObjectAttribute(name, storage.Get(), start, end);
}
} // namespace

void ImportWmlNoteReference(CWmlImportContext& context, const CXMLElement& element)
{
    // A reference met inside another story, such as a header or a note, is dropped without a
    // placeholder, so notes do not nest.
    if (context.GetStoryKind() != wmlStoryMain)
        return;
    const int kind = ReferenceKind(element.GetName());
    const int id = element.GetAttributes().GetRequiredIntAttribute(u"w:id");
    Korv::CPtr<CObjectAttribute> object(
        new CObjectAttribute(context.GetLevel(), element.GetXml(), Korv::CArray<Korv::CUnicodeString>()));
    // Taken before the insertion, with the end taken after it, so the attributes set below cover
    // just the placeholder character.
    const Korv::CPtr<Text::ITextPosition> start = context.GetEndPosition();
    context.InsertText(Text::objectReplacementText);
    const Korv::CPtr<Text::ITextPosition> end = context.GetEndPosition();
    Text::ITextDocument& document = context.GetDocument();
    document.SetObjectAttribute(Quillex::rangedAttributeName, object.Get(), start.Get(), end.Get());
    SetStoredInt(document, Quillex::docxStoryTypeAttributeName, kind, start.Get(), end.Get());
    SetStoredInt(document, Quillex::docxNoteIdAttributeName, id, start.Get(), end.Get());
    // A later reference to the same item shares the body the first one made: an item is imported
    // once, however often the text names it.
    if (!context.MarkNoteImported(kind, id))
        return;
    Text::IAuxBody* aux = document.GetBody()->CreateAuxBody();
    if (!aux)
        KORV_INTERNAL_ERROR();
    // Both values must be stored before the import: ImportWmlNoteStory reads the id back from the
    // aux body to find the item.
    SetIntAttribute(kind, aux, Quillex::docxStoryTypeAttributeName);
    SetIntAttribute(id, aux, Quillex::docxNoteIdAttributeName);
    ImportWmlNoteStory(context, aux, kind);
}

void ImportWmlNoteStory(CWmlImportContext& context, Text::IAuxBody* aux, int kind)
{
    CDocxPackage& package = context.GetPackage();
    CDocxNotesPart* part = nullptr;
    switch (kind)
    {
    case wmlStoryComment:
        part = package.GetCommentsPart();
        break;
    case wmlStoryEndnote:
        part = package.GetEndnotesPart();
        break;
    case wmlStoryFootnote:
        part = package.GetFootnotesPart();
        break;
    default:
        KORV_INTERNAL_ERROR();
    }
    // A missing part or item is the file's fault and is reported as such, while an unknown kind or
    // an aux body without an id is an internal error.
    CheckFileData(part != nullptr);
    int id = 0;
    if (!Quillex::TryGetStoredValue(aux, Quillex::docxNoteIdAttributeName, id))
        KORV_INTERNAL_ERROR();
    const CXMLElement item = part->GetItem(id);
    CheckFileData(!item.IsEmpty());
    // Relationship ids are local to a part, so the item is read with the notes part's
    // relationships, not the main document's.
    CWmlImportContext story(aux, kind, package, part->GetRelationships());
    DispatchWmlChildren(story, item);
    story.Finish();
}
} // namespace OXml
