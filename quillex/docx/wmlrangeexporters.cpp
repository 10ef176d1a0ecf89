/*
 * Writes the markup at the two ends of objects that cover a range of text, through a writer shared
 * with the code that writes the text between. Some exporters leave an element open from WriteStart
 * to WriteEnd, so what is written between becomes its content; others write two empty elements
 * tied by an id. CObjectExporter instead writes a whole kept element at the start, after putting
 * the present text of its auxiliary bodies into it, and for text boxes runs a nested story export
 * to do so. Fields within fields and text boxes within text boxes recurse, each under a depth
 * limit.
 */
#include "docx/wmlrangeexporters.h"

#include "docx/docxdocumentinfo.h"
#include "docx/docxpackage.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmlexporter.h"
#include "docx/wmlparagraphexporter.h"
#include "drawingml/graphicobject.h"
#include "drawingml/themepart.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "word/fieldcodes.h"
#include "word/wordstorages.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{
// An empty element that only names its id (a range's start or end).
void WriteIdElement(CXMLWriter& writer, const char16_t* name, int id)
{
    CXMLAttributes attributes(writer.GetNamespacesMap());
    attributes.SetAttribute(u"w:id", Korv::UnicodeStr(id));
    writer.StartElement(name, attributes);
    writer.EndElement(name);
}

constexpr int maxFieldDepth = 64;
constexpr int maxTextBoxDepth = 64;
constexpr int storyTextBox = 7;
const char16_t* const auxNameAttribute = OXml::auxNameAttributeName;
// These two attributes mark a body by being present; their values are not read.
const char16_t* const wordArtMark = u"ZVK.Qlx.Docx.WordArtAux";
const char16_t* const graphicMark = u"ZVK.Qlx.Docx.GraphicObjectAux";

bool IsTextBox(Text::IAuxBody* body)
{
    int kind = 0;
    return GetIntAttribute(body, Quillex::docxStoryTypeAttributeName, kind) && kind == storyTextBox;
}
} // namespace

// Maps names to bodies on the first call for a document, so that later objects cost a lookup and
// not a scan of the bodies. The map is rebuilt only when another document is passed: bodies added
// or renamed after that first call are not noticed.
Text::IAuxBody* CWmlAuxNames::Find(Text::ITextDocument* document, const Korv::CUnicodeString& name)
{
    KORV_ASSERT(document);
    if (document != m_document)
    {
        m_bodies.clear();
        const int count = document->GetAuxBodyCount();
        for (int j = 0; j < count; ++j)
        {
            Text::IAuxBody* body = document->GetAuxBody(j);
            m_bodies.try_emplace(GetStringAttribute(body, auxNameAttribute), body); // the first one wins
        }
        m_document = document;
    }
    auto it = m_bodies.find(name);
    return it == m_bodies.end() ? nullptr : it->second;
}

// Resolves the object's names to bodies at once, in the order of the names, so that a bad object
// fails before any of its markup is written.
CObjectExporter::CObjectExporter(CObjectAttribute* object, Text::ITextPosition* position, CXMLWriter& writer,
                                 CDocxPackage& package, CRelationships& relationships, CWmlExportCounters& counters)
    : CRangedExporter(object), m_object(object), m_position(position), m_writer(writer), m_package(package),
      m_relationships(relationships), m_counters(counters)
{
    if (!object || !position || !position->GetParagraph() || !position->GetParagraph()->GetDocument())
        KORV_INTERNAL_ERROR();
    Text::ITextDocument* document = position->GetParagraph()->GetDocument();
    const int names = object->auxNames.GetSize();
    for (int i = 0; i < names; ++i)
    {
        if (Text::IAuxBody* body = counters.auxNames.Find(document, object->GetAuxName(i)))
            m_auxBodies.Add(Korv::CPtr<Text::IAuxBody>(body));
    }
    // A name without a body adds nothing above, so the sizes differ: three names with two bodies
    // found is an error.
    if (m_auxBodies.GetSize() != names)
        KORV_INTERNAL_ERROR();
}

void CObjectExporter::WriteStart(Korv::CArchive&)
{
    if (m_object->level != 1 && m_object->level != 2)
        KORV_INTERNAL_ERROR();
    // A level 1 element stands outside runs and is written as it was kept, without the refreshing
    // done below.
    if (m_object->level == 1)
    {
        m_writer.WriteElement(m_writer.GetDocument().LoadXml(m_object->elementXml));
        return;
    }
    m_writer.StartElement(u"w:r");
    // Holds the w:rPr only until it is written, which keeps it out of the writer's own document.
    CXMLMemoryDocument scratch(WordprocessingMLNamespaces);
    m_writer.WriteElement(BuildRunProperties(m_package.GetFormat(), m_position.Get(), scratch));
    // The element lives in its own document: text boxes write through the writer's.
    CXMLMemoryDocument kept(WordprocessingMLNamespaces);
    CXMLElement element = kept.LoadXml(m_object->elementXml);
    RefreshTextBoxes(element);
    RefreshTextPaths(element);
    RefreshGraphics(element);
    m_writer.WriteElement(element);
    m_writer.EndElement(u"w:r");
}

// Keeps the order of the names, on which the callers' pairing by index rests. The pointers stay
// valid as long as this exporter, which holds the references.
Korv::CArray<Text::IAuxBody*> CObjectExporter::SelectAuxBodies(bool (*accepts)(Text::IAuxBody*)) const
{
    Korv::CArray<Text::IAuxBody*> bodies;
    for (int i = 0; i < m_auxBodies.GetSize(); ++i)
        if (accepts(m_auxBodies[i].Get()))
            bodies.Add(m_auxBodies[i].Get());
    return bodies;
}

// Replaces the content of the i-th w:txbxContent with a fresh export of the i-th text box body.
// The counts must agree, since a pairing by index would otherwise put text into the wrong box.
void CObjectExporter::RefreshTextBoxes(CXMLElement& element)
{
    const Korv::CArray<Text::IAuxBody*> boxes = SelectAuxBodies(IsTextBox);
    if (boxes.IsEmpty())
        return;
    Korv::CArray<CXMLElement> contents;
    element.FindDescendants(u"w:txbxContent", contents);
    if (contents.GetSize() != boxes.GetSize())
        KORV_INTERNAL_ERROR();
    // A crafted file can put a drawing inside its own text box.
    CheckFileData(m_counters.textBoxDepth < maxTextBoxDepth);
    // The counter lives in the counters handed on to the nested story, so it adds up across the
    // exporters of boxes within boxes.
    ++m_counters.textBoxDepth;
    // Lowers the depth on leaving the function, also when the nested export throws.
    struct CLeave
    {
        int& depth;
        ~CLeave() { --depth; }
    } leave{m_counters.textBoxDepth};
    for (int i = 0; i < boxes.GetSize(); ++i)
    {
        contents[i].RemoveAllChildren();
        CXMLDOMWriter writer(contents[i], WordprocessingMLNamespaces);
        {
            // The inner block destroys the story exporter before the writer it uses is closed.
            CWmlStoryExporter story(&writer, boxes[i], storyTextBox, &m_package, &m_relationships, m_counters, nullptr);
            story.Export();
        }
        writer.Close();
    }
}

// Puts the text of each WordArt body into the string attribute of the v:textpath with the same
// index.
void CObjectExporter::RefreshTextPaths(CXMLElement& element)
{
    const Korv::CArray<Text::IAuxBody*> bodies =
        SelectAuxBodies([](Text::IAuxBody* body) { return body->GetAttribute(wordArtMark) != nullptr; });
    if (bodies.IsEmpty())
        return;
    Korv::CArray<CXMLElement> found;
    element.FindDescendants(u"v:textpath", found);
    Korv::CArray<CXMLElement> paths;
    for (int i = 0; i < found.GetSize(); ++i)
    {
        // A v:textpath without a string attribute holds no text and must not count, or the pairing
        // with the bodies would shift.
        Korv::CUnicodeString value;
        if (found[i].FindAttribute(u"string", value))
            paths.Add(found[i]);
    }
    if (paths.GetSize() != bodies.GetSize())
        KORV_INTERNAL_ERROR();
    for (int i = 0; i < bodies.GetSize(); ++i)
    {
        Korv::CPtr<Text::ITextRange> range = bodies[i]->GetRange();
        if (!range)
            KORV_INTERNAL_ERROR();
        // Moves the end back one step, so that the close of the body does not get into the string.
        // If nothing is left, the attribute keeps its old value.
        range->GetEnd()->Move(-1, 0);
        if (!range->IsEmpty())
            paths[i].SetAttribute(u"string",
                                  bodies[i]->GetDocument()->GetText(range->GetStart(), range->GetEnd(), Text::textSpecialsAsSpaces));
    }
}

// Lets each marked body rewrite its a:graphic. The test for supported graphics has to select the
// same elements that got a body on import, or the counts differ and the export stops.
void CObjectExporter::RefreshGraphics(CXMLElement& element)
{
    const Korv::CArray<Text::IAuxBody*> bodies =
        SelectAuxBodies([](Text::IAuxBody* body) { return body->GetAttribute(graphicMark) != nullptr; });
    if (bodies.IsEmpty())
        return;
    Korv::CArray<CXMLElement> found;
    element.FindDescendants(u"a:graphic", found);
    Korv::CArray<CXMLElement> graphics;
    for (int i = 0; i < found.GetSize(); ++i)
        if (IsSupportedGraphic(found[i]))
            graphics.Add(found[i]);
    if (graphics.GetSize() != bodies.GetSize())
        KORV_INTERNAL_ERROR();
    // Loaded once for all graphics of the element; it stays null when the package has no theme
    // part.
    std::unique_ptr<CThemePart> theme;
    if (!m_package.GetThemePartPath().IsEmpty())
        theme = std::make_unique<CThemePart>(m_package.GetThemePartPath());
    for (int i = 0; i < bodies.GetSize(); ++i)
        CGraphicObjectExporter(graphics[i], bodies[i], &m_relationships, theme.get()).Export();
}

CHyperlinkExporter::CHyperlinkExporter(Text::IHyperLink* link, CXMLWriter& writer)
    : CRangedExporter(link), m_link(link), m_writer(writer)
{
}

Korv::CUnicodeString CHyperlinkExporter::BuildInstruction(const Korv::CUnicodeString& target)
{
    // The shared builder escapes; it quotes only where a word needs it, the instruction always.
    Korv::CUnicodeString code = Quillex::BuildHyperlinkFieldCode(target);
    // The switch and its space add three characters to the ten of the field name. When the builder
    // returns HYPERLINK a.docx, the code is cut after 10 characters and a.docx is put in quotes; a
    // target already quoted there is returned unchanged.
    const int start = target.StartsWith(u"#") ? 13 : 10; // after "HYPERLINK " and "\l "
    if (code.Length() > start && code[start] == u'"')
        return code;
    return code.Left(start) + u"\"" + code.Mid(start) + u"\"";
}

// The element stays open until WriteEnd, so the runs written between become the link's text.
void CHyperlinkExporter::WriteStart(Korv::CArchive&)
{
    CXMLAttributes attributes(m_writer.GetNamespacesMap());
    attributes.SetAttribute(u"w:instr", BuildInstruction(m_link->GetTarget()));
    m_writer.StartElement(u"w:fldSimple", attributes);
}

void CHyperlinkExporter::WriteEnd(Korv::CArchive&) { m_writer.EndElement(u"w:fldSimple"); }

CBookmarkExporter::CBookmarkExporter(Text::IBookmark* bookmark, int id, CXMLWriter& writer)
    : CRangedExporter(bookmark), m_bookmark(bookmark), m_id(id), m_writer(writer)
{
}

// Start and end are separate empty elements tied by the same id, so a bookmark may overlap other
// ranges without breaking the nesting of elements.
void CBookmarkExporter::WriteStart(Korv::CArchive&)
{
    CXMLAttributes attributes(m_writer.GetNamespacesMap());
    attributes.SetAttribute(u"w:id", Korv::UnicodeStr(m_id));
    attributes.SetAttribute(u"w:name", m_bookmark->GetName());
    m_writer.StartElement(u"w:bookmarkStart", attributes);
    m_writer.EndElement(u"w:bookmarkStart");
}

void CBookmarkExporter::WriteEnd(Korv::CArchive&)
{
    WriteIdElement(m_writer, u"w:bookmarkEnd", m_id);
}

void CCommentRangeExporter::WriteStart(Korv::CArchive&)
{
    WriteIdElement(m_writer, u"w:commentRangeStart", m_id);
}

void CCommentRangeExporter::WriteEnd(Korv::CArchive&)
{
    WriteIdElement(m_writer, u"w:commentRangeEnd", m_id);
}

// The object that the base class tracks and the attribute that describes the element are passed
// separately, and neither may be null.
CStructureRangeExporter::CStructureRangeExporter(Korv::IObject* object, CStructureRangeAttribute* element,
                                                 CXMLWriter& writer)
    : CRangedExporter(object), m_object(object), m_element(element), m_writer(writer)
{
    if (!object || !element)
        KORV_INTERNAL_ERROR();
}

// The kept children go before the content element, as with w:sdtPr before w:sdtContent. Without a
// content element the text goes directly into the outer one.
void CStructureRangeExporter::WriteStart(Korv::CArchive&)
{
    m_writer.StartElement(m_element->elementName, m_element->attributes);
    for (int i = 0; i < m_element->keptXml.GetSize(); ++i)
        m_writer.WriteElement(m_writer.GetDocument().LoadXml(m_element->keptXml[i]));
    if (!m_element->contentElementName.IsEmpty())
        m_writer.StartElement(m_element->contentElementName);
}

// Closes in the reverse order of WriteStart, under the same test, so both must change together.
void CStructureRangeExporter::WriteEnd(Korv::CArchive&)
{
    if (!m_element->contentElementName.IsEmpty())
        m_writer.EndElement(m_element->contentElementName);
    m_writer.EndElement(m_element->elementName);
}

CCrossLevelRangeExporter::CCrossLevelRangeExporter(CCrossLevelRangeAttribute* range, int id, CXMLWriter& writer)
    : CRangedExporter(range), m_range(range), m_id(id), m_writer(writer)
{
}

void CCrossLevelRangeExporter::WriteStart(Korv::CArchive&)
{
    CXMLElement start = m_writer.GetDocument().LoadXml(m_range->startXml);
    // An id of -1 leaves the one in the kept XML. WriteEnd then uses the id stored with the range,
    // which has to be the same for the two ends to match.
    if (m_id != -1)
        start.SetAttribute(u"w:id", Korv::UnicodeStr(m_id));
    m_writer.WriteElement(start);
}

void CCrossLevelRangeExporter::WriteEnd(Korv::CArchive&)
{
    CXMLAttributes attributes(m_writer.GetNamespacesMap());
    attributes.SetAttribute(u"w:id", Korv::UnicodeStr(m_id != -1 ? m_id : m_range->id));
    m_writer.StartElement(m_range->endElementName, attributes);
    m_writer.EndElement(m_range->endElementName);
}

// A nested field is written within the run of the field around it; the depth grows by one with
// each such step, and 64 is refused.
CFieldExporter::CFieldExporter(Quillex::CFieldStorage* field, CXMLWriter& writer, bool nested, int depth)
    : CRangedExporter(field), m_field(field), m_writer(writer), m_nested(nested), m_depth(depth)
{
    if (!field)
        KORV_INTERNAL_ERROR();
    // A crafted document can make a field its own inner object.
    CheckFileData(depth < maxFieldDepth);
}

void CFieldExporter::WriteCharacter(const char16_t* type)
{
    CXMLAttributes attributes(m_writer.GetNamespacesMap());
    attributes.SetAttribute(u"w:fldCharType", type);
    m_writer.StartElement(u"w:fldChar", attributes);
    m_writer.EndElement(u"w:fldChar");
}

// Writes the stretches between object placeholders as instruction text and a whole nested field at
// each placeholder. With "ab", a placeholder and "cd", i = 2 writes "ab" and the field, and i = 5,
// the length, writes "cd"; that is why the loop runs one step past the last character.
void CFieldExporter::WriteText(const Korv::CUnicodeString& text, int& objectIndex, Korv::CArchive& ar)
{
    int start = 0;
    for (int i = 0; i <= text.Length(); ++i)
    {
        if (i < text.Length() && text[i] != Text::objectReplacementChar)
            continue;
        if (i > start)
            WriteRunText(m_writer, text.Mid(start, i - start), true);
        start = i + 1;
        if (i == text.Length())
            break;
        // The index is the caller's and runs on from the code into the result, so the objects must
        // be stored in that order. A placeholder without an object, or with one that is not a
        // field, is an error.
        const auto& objects = m_field->GetObjects();
        if (objectIndex >= objects.GetSize())
            KORV_INTERNAL_ERROR();
        auto* inner = dynamic_cast<Quillex::CFieldStorage*>(objects[objectIndex++].Get());
        if (!inner)
            KORV_INTERNAL_ERROR();
        // Start and end follow at once, because a nested field has its result in its storage and
        // not in the document's text.
        CFieldExporter nested(inner, m_writer, true, m_depth + 1);
        nested.WriteStart(ar);
        nested.WriteEnd(ar);
    }
}

void CFieldExporter::WriteStart(Korv::CArchive& ar)
{
    // The result of an outer field is the text written between WriteStart and WriteEnd, so a
    // stored one would be a second result. Only nested fields have one, and as part of the outer
    // code it too is instruction text.
    if (!m_nested && !m_field->result.IsEmpty())
        KORV_INTERNAL_ERROR();
    if (!m_nested)
        m_writer.StartElement(u"w:r");
    // A field of this format gets its begin mark back as kept; for others it is built, with only
    // the lock carried over.
    if (auto* docx = dynamic_cast<CDocxFieldStorage*>(m_field.Get()))
        m_writer.WriteElement(m_writer.GetDocument().LoadXml(docx->beginXml));
    else
    {
        CXMLAttributes attributes(m_writer.GetNamespacesMap());
        attributes.SetAttribute(u"w:fldCharType", u"begin");
        attributes.SetAttribute(u"w:fldLock", m_field->locked ? u"true" : u"false");
        m_writer.StartElement(u"w:fldChar", attributes);
        m_writer.EndElement(u"w:fldChar");
    }
    int objectIndex = 0;
    WriteText(m_field->code, objectIndex, ar);
    WriteCharacter(u"separate");
    WriteText(m_field->result, objectIndex, ar);
    // Closes the run so that the runs of the result can follow beside it; WriteEnd opens another
    // for the end mark.
    if (!m_nested)
        m_writer.EndElement(u"w:r");
}

void CFieldExporter::WriteEnd(Korv::CArchive&)
{
    if (!m_nested)
        m_writer.StartElement(u"w:r");
    WriteCharacter(u"end");
    if (!m_nested)
        m_writer.EndElement(u"w:r");
}
} // namespace OXml
