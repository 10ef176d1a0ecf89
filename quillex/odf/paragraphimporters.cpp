/*
 * Builds paragraphs and their inline content while the XML is read, with the import context as
 * shared state. CParagraphImporter opens a paragraph as the context's current one, the other
 * importers append to it, and its end clears it. Range importers note the paragraph's end when
 * they start and format whatever was added by the time they finish. Marks and annotations whose
 * end is a separate element wait in the context's pending maps until that end arrives. A note puts
 * its own block in place of the current container and paragraph, then restores both.
 */
#include "odf/paragraphimporters.h"

#include "general/outlinelevel.h"
#include "general/texttools.h"
#include "odf/importtools.h"
#include "odf/mastersections.h"
#include "odf/odfnamespaces.h"
#include "odf/wordmarks.h"
#include "general/rangedexport.h"
#include "general/storage.h"
#include "word/wordforeignstories.h"
#include "oxml/oxmlcommon.h"

#include <quillex/progress.h>
#include <text/attributeobjects.h>
#include <text/paragraph.h>

#include <korv/exception.h>

namespace Odf
{
namespace
{
// Gives a mark an object of its own, so that its start and end data do not share the importer's
// element data.
Korv::CPtr<CAtomElementData> CopyAtomData(const CAtomElementData& data)
{
    Korv::CPtr<CAtomElementData> copy = Korv::MakeObject<CAtomElementData>();
    copy->ElementName = data.ElementName;
    copy->Xml = data.Xml;
    return copy;
}
} // namespace

// Takes the name without its start or end suffix. Both halves of a mark must be looked up through
// the same attribute, or CMarkImporter would not pair them.
Korv::CUnicodeString GetMarkKeyAttribute(const Korv::CUnicodeString& baseName)
{
    return baseName == u"text:bookmark" || baseName == u"text:reference-mark" ? u"text:name" : u"text:id";
}

void ReportParseProgress(COdfImportContext& context, IParsingContext* parsing)
{
    // Without a parsing context the progress reported is 0.
    QlxUtils::CProgressStage::Report(context.Progress, parsing ? parsing->GetProgress() : 0);
}

CParagraphImporter::CParagraphImporter()
{
    // Static, so the list is built once and shared rather than made anew for each paragraph.
    static const Korv::CArray<Korv::CUnicodeString> names = {u"text:number"};
    SharePreludeNames(names);
}

void CParagraphImporter::OnElementStart()
{
    COdfImportContext& context = Context();
    Text::IBlock* container = context.GetCurrentContainer();
    // Paragraphs do not nest, and none may begin while a table is open. One directly in a list is
    // refused too, unless the container is the context's OutsideLists block.
    CheckFileData(!context.CurrentParagraph && !context.OpenTable &&
                  (container == context.OutsideLists.Get() || !Quillex::IsDirectlyInList(container)));
    Korv::CPtr<Text::IParagraph> paragraph = NewBlock<Text::IParagraph>(context.Make.paragraph);
    container->AppendChild(paragraph.Get());
    context.CurrentParagraph = paragraph;
    // A paragraph begins as if a space came before it, in line with OpenDocument's rule that
    // leading white space is dropped.
    context.AfterSpace = true;
    paragraph->SetAttribute(ElementDataName(), ElementData().Get());
    static const Korv::CUnicodeString styleNameName(u"text:style-name"); // asked of every paragraph
    const Korv::CUnicodeString styleName =
        KeptAttributes().GetValueOrDefault(styleNameName, defaultStyleName);
    paragraph->SetStyle(context.GetOdfStyle(familyParagraph, styleName));
    NoteMasterPageStart(context, paragraph.Get(), styleName);
    // A heading's level is 1 unless the element says otherwise.
    if (ElementData()->ElementName == u"text:h")
    {
        // Stays 1 when the attribute is absent, and is set back to 1 when its text is not a
        // number.
        int level = 1;
        if (Korv::CUnicodeString text; KeptAttributes().FindAttribute(u"text:outline-level", text) && !text.Value(level))
            level = 1;
        Quillex::SetOutlineLevel(paragraph.Get(), level);
    }
    ReportParseProgress(context, GetParsingContext());
}

void CParagraphImporter::OnElementEnd()
{
    // Must be cleared, or the check at the start of the next paragraph would refuse it.
    Context().CurrentParagraph = nullptr;
}

CRangeElementImporter::CRangeElementImporter(bool keepEmpty, bool uniqueName)
    : m_keepEmpty(keepEmpty), m_uniqueName(uniqueName)
{
}

void CRangeElementImporter::OnElementStart()
{
    COdfImportContext& context = Context();
    CheckFileData(context.CurrentParagraph != nullptr);
    // The element's content is appended behind this point, so the distance from here to the
    // paragraph's end when the element closes is exactly its range.
    m_start = GetParagraphEndPosition(context.CurrentParagraph.Get());
}

void CRangeElementImporter::OnElementEnd()
{
    COdfImportContext& context = Context();
    CheckFileData(context.CurrentParagraph != nullptr);
    Korv::CPtr<Text::ITextPosition> end = GetParagraphEndPosition(context.CurrentParagraph.Get());
    // The positions differ only if the element added something to the paragraph.
    if (!m_start->IsEqual(end.Get()))
    {
        ApplyRange(m_start.Get(), end.Get());
        return;
    }
    if (!m_keepEmpty)
        return;
    // An attribute needs text to cover, so an empty element that must survive gets one object
    // replacement character. Without keepEmpty it leaves no trace.
    Korv::CPtr<Text::ITextRange> range = AppendKeptCharacters(context, Text::objectReplacementText);
    ApplyRange(range->GetStart(), range->GetEnd());
}

// The default keeps the element's data on the text. Spans and hyperlinks override it to apply a
// style or create a link instead.
void CRangeElementImporter::ApplyRange(Text::ITextPosition* start, Text::ITextPosition* end)
{
    Context().Document->SetObjectAttribute(elementDataAttributeName, ElementData().Get(), start, end);
}

// A span becomes a character style of the text family; one without a style name gets the default
// style's name.
void CSpanImporter::ApplyRange(Text::ITextPosition* start, Text::ITextPosition* end)
{
    COdfImportContext& context = Context();
    static const Korv::CUnicodeString styleNameName(u"text:style-name"); // asked of every span
    const Korv::CUnicodeString styleName =
        KeptAttributes().GetValueOrDefault(styleNameName, defaultStyleName);
    context.Document->SetCharStyle(GetOrCreateOdfStyle(context.StyleCollection.Get(), familyText, styleName),
                                   start, end);
}

// The first argument keeps a link without text, which then covers a single replacement character.
CHyperlinkImporter::CHyperlinkImporter() : CRangeElementImporter(true, false)
{
    PreludeNames.Add(u"office:event-listeners");
}

void CHyperlinkImporter::ApplyRange(Text::ITextPosition* start, Text::ITextPosition* end)
{
    const Korv::CUnicodeString target = KeptAttributes().GetRequiredValue(u"xlink:href");
    Text::IHyperLink* link = Context().Document->CreateHyperLink(start, end);
    if (!link)
        KORV_INTERNAL_ERROR();
    link->SetTarget(target);
    // The data goes on the link object, not on the text as in the base class.
    link->SetAttribute(elementDataAttributeName, ElementData().Get());
}

CMacroImporter::CMacroImporter()
{
    PreludeNames.Add(u"office:event-listeners");
}

void CSpecialCharsImporter::ImportElement(const CXMLElement& element)
{
    COdfImportContext& context = Context();
    CheckFileData(context.CurrentParagraph != nullptr);
    const Korv::CUnicodeString& name = GetName();
    if (name == u"text:s")
    {
        // One space when text:c is absent or unreadable; a count of 0 adds nothing.
        int count = 1;
        Korv::CUnicodeString value;
        if (element.FindAttribute(u"text:c", value))
        {
            // Read in a wide type so that the limit is tested on the real number: 5000000000 does
            // not fit an int and could look small once narrowed.
            long long read = 0;
            if (value.Value(read))
            {
                // A count the file cannot justify is refused before anything is allocated.
                CheckFileData(read <= maxSpaceCount);
                count = static_cast<int>(read);
            }
        }
        if (count > 0)
            AppendKeptCharacters(context, Korv::CUnicodeString(count, u' '));
    }
    else if (name == u"text:tab")
        AppendKeptCharacters(context, u"\t");
    else if (name == u"text:line-break")
        AppendKeptCharacters(context, Text::lineSeparatorText);
    else
        KORV_INTERNAL_ERROR();
}

// Handles three forms by the end of the name: a start is stored, an end is joined to its stored
// start, and anything else marks a single place. Outside a paragraph a mark is passed over, not
// treated as an error.
void CMarkImporter::ImportElement(const CXMLElement& element)
{
    COdfImportContext& context = Context();
    if (!context.CurrentParagraph)
        return;
    const Korv::CUnicodeString& name = GetName();
    Text::ITextDocument* document = context.Document.Get();
    if (name.EndsWith(markStartSuffix))
    {
        const Korv::CUnicodeString base = name.Left(name.Length() - Korv::CUnicodeString(markStartSuffix).Length());
        const Korv::CUnicodeString key = element.GetRequiredValue(GetMarkKeyAttribute(base));
        CPendingMark pending;
        pending.MarkData = Korv::MakeObject<CMarkData>();
        pending.MarkData->ObjectName = GenerateObjectName();
        pending.MarkData->StartData = CopyAtomData(*ElementData());
        pending.StartElement = element;
        pending.Paragraph = context.CurrentParagraph;
        // Kept as paragraph and offset, from which the end rebuilds a position, possibly while
        // another paragraph is current.
        pending.Offset = GetParagraphEndPosition(context.CurrentParagraph.Get())->GetOffset();
        // Starts with the same name and key pile up here, and an end closes the latest of them.
        context.PendingMarks[{base, key}].push_back(pending);
        return;
    }
    if (name.EndsWith(markEndSuffix))
    {
        const Korv::CUnicodeString base = name.Left(name.Length() - Korv::CUnicodeString(markEndSuffix).Length());
        const Korv::CUnicodeString key = element.GetRequiredValue(GetMarkKeyAttribute(base));
        const auto found = context.PendingMarks.find({base, key});
        // An end without a stored start is ignored.
        if (found == context.PendingMarks.end() || found->second.empty())
            return;
        // Copied before the pop, as a reference into the vector would no longer be valid after it.
        const CPendingMark pending = found->second.back();
        found->second.pop_back();
        if (found->second.empty())
            context.PendingMarks.erase(found);
        Korv::CPtr<Text::ITextPosition> end = GetParagraphEndPosition(context.CurrentParagraph.Get());
        Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(pending.Paragraph.Get(), pending.Offset);
        if (!start)
            KORV_INTERNAL_ERROR();
        // A start behind its end gives no mark, and it has already left the pending list.
        if (start->Compare(end.Get()) > 0)
            return;
        // With nothing between the halves, a replacement character is added and the end moves
        // behind it: a start and end both at 7 become the range 7 to 8.
        if (start->IsEqual(end.Get()))
            end = AppendKeptCharacters(context, Text::objectReplacementText)->GetEnd();
        pending.MarkData->EndData = CopyAtomData(*ElementData());
        ApplyMark(pending.StartElement, pending.MarkData.Get(), start.Get(), end.Get());
        return;
    }
    // A mark of one place has start data only and covers a replacement character of its own.
    Korv::CPtr<CMarkData> data = Korv::MakeObject<CMarkData>();
    data->ObjectName = GenerateObjectName();
    data->StartData = CopyAtomData(*ElementData());
    Korv::CPtr<Text::ITextRange> range = AppendKeptCharacters(context, Text::objectReplacementText);
    ApplyMark(element, data.Get(), range->GetStart(), range->GetEnd());
}

void CMarkImporter::ApplyMark(const CXMLElement&, CMarkData* data, Text::ITextPosition* start,
                              Text::ITextPosition* end)
{
    Context().Document->SetObjectAttribute(markDataAttributeName, data, start, end);
}

// Creates a real bookmark and ignores the mark data. An empty name, or one that some named object
// already holds, is skipped, so the first bookmark of a name wins.
void CBookmarkImporter::ApplyMark(const CXMLElement& startElement, CMarkData*, Text::ITextPosition* start,
                                  Text::ITextPosition* end)
{
    const Korv::CUnicodeString name = startElement.GetRequiredValue(u"text:name");
    Text::ITextDocument* document = Context().Document.Get();
    if (!name.IsEmpty() && !document->HasNamedObject(name))
        document->CreateBookmark(start, end, name);
}

void CAnnotationEndImporter::ImportElement(const CXMLElement& element)
{
    COdfImportContext& context = Context();
    if (!context.CurrentParagraph)
        return;
    Text::ITextDocument* document = context.Document.Get();
    // Stays negative unless a range is made; then it holds the id of the comment whose reference
    // moves here.
    int moved = -1;
    if (Korv::CUnicodeString name; element.FindAttribute(u"office:name", name))
        if (const auto found = context.PendingAnnotations.find(name); found != context.PendingAnnotations.end())
        {
            const CPendingAnnotation pending = found->second;
            // Removed at once, so a second end with the same name finds nothing.
            context.PendingAnnotations.erase(found);
            Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(pending.Paragraph.Get(), pending.Offset);
            Korv::CPtr<Text::ITextPosition> end = GetParagraphEndPosition(context.CurrentParagraph.Get());
            // An end before its start, in another story or right after its annotation leaves a
            // comment at one point.
            if (start && end && pending.Paragraph->GetRoot() == context.CurrentParagraph->GetRoot() &&
                start->Compare(end.Get()) < 0)
            {
                document->AddObjectAttribute(
                    Quillex::rangedAttributeName,
                    Korv::MakeObject<Quillex::CCommentRange>(
                        Quillex::CWordStoryMark{Quillex::wordMarksWord, Quillex::wordStoryComment, pending.AuxId})
                        .Get(),
                    start.Get(), end.Get());
                // The Word-family formats put a comment's reference after its range, where their
                // readers look for it: the mark moves from the annotation to its end.
                Korv::CPtr<Text::ITextPosition> reference = document->CreateMovedPosition(start.Get(), -1);
                if (reference)
                    document->SetObjectAttribute(Quillex::commentAnchorAttributeName, nullptr, reference.Get(), start.Get());
                moved = pending.AuxId;
            }
        }
    // Kept as it stands, as a mark of one place is.
    Korv::CPtr<CMarkData> data = Korv::MakeObject<CMarkData>();
    data->ObjectName = GenerateObjectName();
    data->StartData = CopyAtomData(*ElementData());
    Korv::CPtr<Text::ITextRange> range = AppendKeptCharacters(context, Text::objectReplacementText);
    document->SetObjectAttribute(markDataAttributeName, data.Get(), range->GetStart(), range->GetEnd());
    if (moved >= 0)
        document->AddObjectAttribute(Quillex::commentAnchorAttributeName,
                                     Korv::MakeObject<Quillex::CIntStorage>(moved, false).Get(), range->GetStart(),
                                     range->GetEnd());
}

CNoteImporter::CNoteImporter()
{
    // One list serves both notes and annotations: the citation belongs to the former, the author
    // and date entries to the latter.
    for (const char16_t* name :
         {u"text:note-citation", u"dc:creator", u"dc:date", u"meta:date-string", u"meta:creator-initials"})
        PreludeNames.Add(name);
}

// Puts the content into an auxiliary block. The same id object goes on that block and on a
// replacement character in the text, which ties the two together.
void CNoteImporter::OnElementStart()
{
    COdfImportContext& context = Context();
    Text::IBlock* container = context.GetCurrentContainer();
    const int id = NewAuxId();
    Korv::CPtr<Korv::IObject> idObject = MakeAuxIdObject(id);
    Text::IBlock* aux = context.AuxBlocks.CreateAuxBlock();
    aux->SetAttribute(auxIdAttributeName, idObject.Get());
    aux->SetAttribute(elementDataAttributeName, ElementData().Get());
    if (context.CurrentParagraph)
    {
        Korv::CPtr<Text::ITextRange> range = AppendKeptCharacters(context, Text::objectReplacementText);
        context.Document->SetObjectAttribute(auxIdAttributeName, idObject.Get(), range->GetStart(), range->GetEnd());
        // Only a note with a reference in the text is one that the other formats can hold.
        MarkWordNote(context.Document.Get(), aux, *ElementData(), id, range->GetStart(), range->GetEnd());
        // Waits for an end element only if it is an annotation with a name; a later one of the
        // same name replaces it. The offset is taken behind the reference character, which
        // CAnnotationEndImporter relies on to step back to it.
        if (Korv::CUnicodeString name; ElementData()->ElementName != u"text:note" &&
                                       ElementData()->Attributes.FindAttribute(u"office:name", name))
            context.PendingAnnotations[name] = {context.CurrentParagraph, range->GetEnd()->GetOffset(), id};
    }
    else
        AddExtraChild(container, id);
    m_savedContainer = container;
    m_savedParagraph = context.CurrentParagraph;
    // Saved after the reference character was appended, because the note's own paragraphs will
    // change the flag.
    m_savedAfterSpace = context.AfterSpace;
    context.CurrentContainer = aux;
    // Lets the note's paragraphs pass the check against an open paragraph in CParagraphImporter.
    context.CurrentParagraph = nullptr;
}

void CNoteImporter::OnElementEnd()
{
    COdfImportContext& context = Context();
    if (ElementData()->ElementName != u"text:note")
        MarkWordCommentProperties(context.GetCurrentContainer(), PreludeChildren);
    context.CurrentContainer = m_savedContainer;
    // Text after the note continues in the paragraph that holds its reference.
    context.CurrentParagraph = m_savedParagraph;
    context.AfterSpace = m_savedAfterSpace;
}
} // namespace Odf
