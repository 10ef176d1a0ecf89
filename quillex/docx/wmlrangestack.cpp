/*
 * Pairs the start and end elements of ranges that may cross element levels and attaches each pair
 * to the text between. A start leaves an entry with its XML and position in the map; the first end
 * of matching name and id takes it out and makes either a bookmark or a ranged object. Starts and
 * ends must come through the same import context, since its stack holds the open entries.
 */
#include "docx/wmlrangestack.h"

#include "docx/wmlimportcontext.h"
#include "general/rangedexport.h"
#include "general/texttoolsformats.h"

#include <text/attributeobjects.h>
#include <text/paragraph.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{
} // namespace

void CWmlRangeStack::Open(CWmlImportContext& context, const CXMLElement& start)
{
    const CXMLAttributes attributes = start.GetAttributes();
    const int id = attributes.GetRequiredIntAttribute(u"w:id");
    const Korv::CUnicodeString endName = GetRangeEndElementName(start.GetName());
    CEntry entry;
    entry.attribute = new CCrossLevelRangeAttribute(context.NextOrder(), start.GetXml(), endName, id);
    // Before the story's first paragraph the range starts where that paragraph will: taking a
    // position now would make an empty paragraph of its own.
    if (context.HasParagraph())
        entry.start = context.GetEndPosition();
    if (start.GetName() == u"w:bookmarkStart")
        entry.bookmarkName = attributes.GetRequiredValue(u"w:name");
    // The end name is part of the key, so a bookmark and a comment range that both have id 3 stay
    // apart.
    m_open[{endName.Std(), id}].push_back(std::move(entry));
}

void CWmlRangeStack::Close(CWmlImportContext& context, const CXMLElement& end)
{
    const int id = end.GetAttributes().GetRequiredIntAttribute(u"w:id");
    const auto found = m_open.find({end.GetName().Std(), id});
    if (found == m_open.end())
        return;
    CEntry entry = std::move(found->second.front());
    found->second.pop_front();
    // An emptied queue must go: Close takes the front of whatever queue it finds without checking
    // that it holds an entry.
    if (found->second.empty())
        m_open.erase(found);
    Korv::CPtr<Text::ITextPosition> stop = context.GetEndPosition();
    if (!entry.start)
        entry.start = context.GetStartPosition();
    // A range closed where it opened covers nothing, so one placeholder character is inserted and
    // the end position taken again to include it.
    if (stop->IsEqual(entry.start.Get()))
    {
        context.InsertText(Text::objectReplacementText);
        stop = context.GetEndPosition();
    }
    Text::ITextDocument& document = context.GetDocument();
    if (!entry.bookmarkName.IsEmpty())
    {
        // A later bookmark of a name already taken is not made; its text stays.
        if (document.HasNamedObject(entry.bookmarkName))
            return;
        Text::IBookmark* bookmark = document.CreateBookmark(entry.start.Get(), stop.Get(), entry.bookmarkName);
        if (!bookmark)
            KORV_INTERNAL_ERROR();
        bookmark->SetAttribute(Quillex::rangedAttributeName, entry.attribute.Get());
        return;
    }
    Quillex::ApplyNamedObjectOnce(&document, Quillex::rangedAttributeName, entry.attribute.Get(), entry.start.Get(), stop.Get());
}

void ImportWmlRangeStart(CWmlImportContext& context, const CXMLElement& element)
{
    context.GetRanges().Open(context, element);
}

void ImportWmlRangeEnd(CWmlImportContext& context, const CXMLElement& element)
{
    context.GetRanges().Close(context, element);
}
} // namespace OXml
