/*
 * Runs the parsing steps shared by the element importers and fills the records that let the markup
 * be written back. An atom importer asks the parser to collect the whole element and handles it in
 * one piece. A container importer takes its own start tag first, then sorts each child: listed
 * prelude and epilogue children are collected, others go to an importer from
 * CreateElementImporter, and the rest are skipped or passed through. Init must come before any of
 * this, since the name and context are checked on use.
 */
#include "odf/elementimporter.h"

#include "general/progresscallbacks.h"
#include "general/texttools.h"
#include "odf/importtools.h"
#include "odf/odfnamespaces.h"
#include "oxml/oxmlcommon.h"

#include <korv/exception.h>

#include <text/paragraph.h>

namespace Odf
{
namespace
{
// "office:process-content" false skips an element that no importer takes; else it is transparent.
void ApplyProcessContentRule(CXMLAttributesBase& attributes, IElementParsingControl& control)
{
    // An absent attribute counts as true, so an element without it keeps its content.
    if (!attributes.GetBoolAttribute(u"office:process-content", true))
        control.SetSkipElement(true);
}
} // namespace

bool IsInList(const Korv::CArray<Korv::CUnicodeString>& names, const Korv::CUnicodeString& name)
{
    return names.Find(name) >= 0;
}

// Works once per importer: a name already set, an empty name or a null context is an internal
// error.
void CElementImporter::Init(const Korv::CUnicodeString& name, COdfImportContext* context)
{
    if (!m_name.IsEmpty() || name.IsEmpty() || !context)
        KORV_INTERNAL_ERROR();
    m_name = name;
    m_context = context;
}

const Korv::CUnicodeString& CElementImporter::GetName() const
{
    if (m_name.IsEmpty())
        KORV_INTERNAL_ERROR();
    return m_name;
}

COdfImportContext& CElementImporter::Context() const
{
    if (!m_context)
        KORV_INTERNAL_ERROR();
    return *m_context;
}

CAtomElementImporter::CAtomElementImporter() : m_data(Korv::MakeObject<CAtomElementData>()) {}

void CAtomElementImporter::StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase&,
                                        IElementParsingControl& control)
{
    QlxUtils::CCancelScope::Poll();
    if (name != GetName())
        KORV_INTERNAL_ERROR();
    control.SetCollectElement(true);
}

// The record is filled before ImportElement runs, because overrides such as CObjectImporter attach
// it to the document there.
void CAtomElementImporter::ProcessCollectedElement(const CXMLElement& element)
{
    if (element.GetName() != GetName())
        KORV_INTERNAL_ERROR();
    if (NeedsUniqueName())
        m_data->ObjectName = GenerateObjectName();
    m_data->ElementName = GetName();
    m_data->Xml = element.GetXml();
    ImportElement(element);
}

CContainerElementImporter::CContainerElementImporter() : m_data(Korv::MakeObject<CContainerElementData>()) {}

// The first call is for the importer's own element and later calls are for children; m_started
// tells them apart. The prelude and epilogue lists are tried before the element table, so a listed
// child is collected even if it also has an importer.
void CContainerElementImporter::StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                                             IElementParsingControl& control)
{
    QlxUtils::CCancelScope::Poll();
    if (!m_started)
    {
        if (name != GetName())
            KORV_INTERNAL_ERROR();
        if (NeedsUniqueName())
            m_data->ObjectName = GenerateObjectName();
        m_data->ElementName = GetName();
        m_data->Attributes.RemoveAll();
        m_data->Attributes.Reserve(attributes.GetCount());
        // Namespace declarations are the writer's own: only the element's attributes are kept.
        for (int i = 0; i < attributes.GetCount(); ++i)
            if (const Korv::CUnicodeString uri = attributes.GetNamespaceUri(i); uri != XmlnsNamespaceUri)
                m_data->Attributes.AddAttribute(uri, attributes.GetLocalName(i), attributes.GetValue(i));
        // Runs once the name and attributes are in the record, so an override can use them.
        OnElementStart();
        m_started = true;
        return;
    }
    if (IsPreludeName(name) || IsInList(EpilogueNames, name))
    {
        control.SetCollectElement(true);
        return;
    }
    if (Korv::CPtr<CElementImporter> child = CreateElementImporter(name, &Context()))
    {
        control.SetChildHandler(child.Get());
        return;
    }
    ApplyProcessContentRule(attributes, control);
}

bool CContainerElementImporter::IsPreludeName(const Korv::CUnicodeString& name) const
{
    return IsInList(PreludeNames, name) || (m_sharedPreludeNames && IsInList(*m_sharedPreludeNames, name));
}

void CContainerElementImporter::EndElement(const Korv::CUnicodeString& name)
{
    if (name == GetName())
        OnElementEnd();
}

// The prelude test comes first here too, so a name in both lists counts as prelude. Each child is
// kept twice: as an element in the importer and as XML text in the record that is archived.
void CContainerElementImporter::ProcessCollectedElement(const CXMLElement& element)
{
    const Korv::CUnicodeString name = element.GetName();
    if (IsPreludeName(name))
    {
        PreludeChildren.Add(element);
        m_data->PreludeChildrenXml.Add(element.GetXml());
    }
    else if (IsInList(EpilogueNames, name))
    {
        EpilogueChildren.Add(element);
        m_data->EpilogueChildrenXml.Add(element.GetXml());
    }
    else
        KORV_INTERNAL_ERROR();
}

void CContainerElementImporter::StartUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&,
                                                    CXMLAttributesBase& attributes, IElementParsingControl& control)
{
    ApplyProcessContentRule(attributes, control);
}

void CElementWithTextImporter::Characters(const Korv::CUnicodeString& text)
{
    if (text.IsEmpty())
        return;
    AppendCharacterData(Context(), text);
}

// Text is dropped for the other elements that use this importer.
void CIgnoreTagsProcessContent::Characters(const Korv::CUnicodeString& text)
{
    // The base text of a ruby is the paragraph's text; only the annotation goes.
    if (GetName() == u"text:ruby-base" && !text.IsEmpty())
        AppendCharacterData(Context(), text);
}

// Puts a placeholder into the text and hangs the record on it. Inside an open paragraph the record
// covers just the range of the appended placeholder; without one, a new block with its own
// paragraph is made and the record goes on that paragraph.
void CObjectImporter::ImportElement(const CXMLElement&)
{
    COdfImportContext& context = Context();
    Text::IBlock* container = context.GetCurrentContainer();
    // Checked before either branch, so an object placed straight in a table or list is refused
    // whether or not a paragraph is open.
    CheckFileData(!Quillex::IsDirectlyInTable(container) && !Quillex::IsDirectlyInList(container));
    if (context.CurrentParagraph)
    {
        Korv::CPtr<Text::ITextRange> range = AppendKeptCharacters(context, Text::objectReplacementText);
        context.Document->SetObjectAttribute(elementDataAttributeName, ElementData().Get(), range->GetStart(),
                                             range->GetEnd());
        return;
    }
    Korv::CPtr<Text::IBlock> block = NewBlock<Text::IBlock>(u"ZVK.Text.Block");
    container->AppendChild(block.Get());
    SetKeepOption(block.Get(), true);
    Korv::CPtr<Text::IParagraph> paragraph = NewBlock<Text::IParagraph>(Text::paragraphClassName);
    block->AppendChild(paragraph.Get());
    AppendTextToParagraph(paragraph.Get(), Text::objectReplacementText);
    paragraph->SetAttribute(elementDataAttributeName, ElementData().Get());
}

// Scripts have no place in the text, so their record is attached to the document itself.
void CScriptsImporter::ImportElement(const CXMLElement&)
{
    Context().Document->SetAttribute(scriptsDataAttributeName, ElementData().Get());
}
} // namespace Odf
