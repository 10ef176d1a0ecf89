/*
 * Turns complex and simple fields into field storages attached to the text they cover. A complex
 * field arrives as separate begin, separate and end characters, so it waits on the context's field
 * stack from begin to end, collecting its code meanwhile. A simple field is one element and never
 * enters the stack. A field that ends while an outer one is still in its code goes into that outer
 * field's storage instead of the document.
 */
#include "docx/wmlfieldimporter.h"

#include "docx/docxmainimporter.h"
#include "docx/wmlimportcontext.h"
#include "general/rangedexport.h"
#include "oxml/oxmlcommon.h"

#include <text/paragraph.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{

// ECMA-376 on/off; false when missing or unreadable.
bool ReadOnOff(const CXMLElement& element, const char16_t* name)
{
    Korv::CUnicodeString value;
    if (!element.FindAttribute(name, value))
        return false;
    return value == u"1" || value == u"true" || value == u"on";
}

// [start, end of the story); one U+FFFC is inserted when that range is empty.
Korv::CPtr<Text::ITextPosition> RangeEnd(CWmlImportContext& context, Text::ITextPosition* start)
{
    // An attribute needs at least one character to cover, so a field without a result gets a
    // placeholder. The end is then read again, as the insertion has moved it.
    Korv::CPtr<Text::ITextPosition> end = context.GetEndPosition();
    if (end->IsEqual(start))
    {
        context.InsertText(Text::objectReplacementText);
        end = context.GetEndPosition();
    }
    return end;
}
} // namespace

// Fields and starts are parallel stacks and must grow and shrink together. The start is the
// story's end at the begin character, so the range later covers what was inserted since.
void CWmlFieldStack::Push(CWmlImportContext& context, CDocxFieldStorage* field)
{
    if (!field)
        KORV_INTERNAL_ERROR();
    m_fields.emplace_back(field);
    m_starts.push_back(context.GetEndPosition());
}

// Marks the innermost open field; a separator outside any field is ignored.
void CWmlFieldStack::Separate()
{
    if (!m_fields.empty())
        m_fields.back()->separated = true;
}

// Looks at every open field, not just the innermost. In an IF field whose code holds a PAGE field
// past its separator, the result of PAGE is still part of the IF code and must not reach the
// document.
bool CWmlFieldStack::IsInFieldCode() const
{
    for (const auto& field : m_fields)
        if (!field->separated)
            return true;
    return false;
}

void CWmlFieldStack::AppendToField(const Korv::CUnicodeString& text)
{
    if (!IsInFieldCode())
        KORV_INTERNAL_ERROR();
    // The text goes to the innermost field, whose own state picks the part: in the IF example the
    // page number joins the result of PAGE, not the code of IF.
    CDocxFieldStorage& field = *m_fields.back();
    (field.separated ? field.result : field.code) += text;
}

// An end character with no open field is ignored.
void CWmlFieldStack::Pop(CWmlImportContext& context)
{
    if (m_fields.size() != m_starts.size())
        KORV_INTERNAL_ERROR();
    if (m_fields.empty())
        return;
    // Both are held in local pointers, because removing them from the stacks drops the stacks'
    // references.
    const Korv::CPtr<CDocxFieldStorage> field = m_fields.back();
    const Korv::CPtr<Text::ITextPosition> start = m_starts.back();
    m_fields.pop_back();
    m_starts.pop_back();
    // The ended field is off the stack by now, so only the fields around it count.
    bool outerInCode = false;
    for (const auto& other : m_fields)
        outerInCode = outerInCode || !other->separated;
    if (!m_fields.empty() && outerInCode)
    {
        CDocxFieldStorage& outer = *m_fields.back();
        // The object and its placeholder are added together, so the outer text has one placeholder
        // for each nested field, in the order in which they ended.
        outer.AddObject(field.Get());
        (outer.separated ? outer.result : outer.code) += Text::objectReplacementText;
        return;
    }
    const Korv::CPtr<Text::ITextPosition> end = RangeEnd(context, start.Get());
    context.GetDocument().AddObjectAttribute(Quillex::rangedAttributeName, field.Get(), start.Get(), end.Get());
}

void ImportWmlFieldChar(CWmlImportContext& context, const CXMLElement& element)
{
    const Korv::CUnicodeString type = element.GetAttributes().GetRequiredValue(u"w:fldCharType");
    CWmlFieldStack& fields = context.GetFields();
    if (type == u"begin")
    {
        // The order number is taken at the begin character, so an outer field draws its number
        // before those nested in it.
        Korv::CPtr<CDocxFieldStorage> field(new CDocxFieldStorage(element.GetXml(), context.NextOrder()));
        field->locked = ReadOnOff(element, u"w:fldLock");
        fields.Push(context, field.Get());
    }
    else if (type == u"separate")
        fields.Separate();
    else if (type == u"end")
        fields.Pop(context);
    else
        CheckFileData(false);
}

void ImportWmlInstrText(CWmlImportContext& context, const CXMLElement& element)
{
    const Korv::CUnicodeString text = element.GetText();
    // Instruction text outside any field code is kept as ordinary document text.
    if (context.GetFields().IsInFieldCode())
        context.GetFields().AppendToField(text);
    else
        context.InsertText(text);
}

void ImportWmlSimpleField(CWmlImportContext& context, const CXMLElement& element)
{
    Korv::CArray<Korv::CUnicodeString> kept;
    const CXMLElement data = element.FindChild(u"w:fldData");
    if (!data.IsEmpty())
        kept.Add(data.GetXml());
    Korv::CPtr<CSimpleFieldStorage> field(new CSimpleFieldStorage(context.NextOrder(), element.GetAttributes(), kept));
    field->code = element.GetAttributes().GetRequiredValue(u"w:instr");
    // The attribute gives the whole code at once, so the field starts out past its separator and
    // the children are its result.
    field->separated = true;
    field->locked = ReadOnOff(element, u"w:fldLock");
    // Taken before the children are dispatched, since whatever they insert moves the story's end.
    const Korv::CPtr<Text::ITextPosition> start = context.GetEndPosition();
    DispatchWmlChildren(context, element);
    const Korv::CPtr<Text::ITextPosition> end = RangeEnd(context, start.Get());
    context.GetDocument().SetObjectAttribute(Quillex::rangedAttributeName, field.Get(), start.Get(), end.Get());
}
} // namespace OXml
