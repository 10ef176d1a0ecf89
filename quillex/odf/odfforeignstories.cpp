#include "odf/odfforeignstories.h"

#include "odf/odfnamespaces.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/position.h>

#include <xmltools/xmldocument.h>
#include <xmltools/xmlelement.h>

#include <korv/exception.h>

#include <algorithm>

namespace Odf
{
using Korv::CUnicodeString;

namespace
{
CUnicodeString Roman(int number)
{
    static constexpr std::pair<int, const char16_t*> digits[] = {
        {1000, u"m"}, {900, u"cm"}, {500, u"d"}, {400, u"cd"}, {100, u"c"}, {90, u"xc"}, {50, u"l"},
        {40, u"xl"},  {10, u"x"},   {9, u"ix"},  {5, u"v"},    {4, u"iv"},  {1, u"i"}};
    CUnicodeString text;
    for (const auto& [value, digit] : digits)
        for (; number >= value; number -= value)
            text += digit;
    return text;
}
} // namespace

COdfForeignStories::COdfForeignStories(Text::ITextDocument* document)
    : m_document(document), m_finder(document)
{
}

COdfForeignStories::~COdfForeignStories() = default;

CForeignReference COdfForeignStories::FindReference(Text::ITextPosition* at) const
{
    if (!at)
        KORV_INTERNAL_ERROR();
    // Content kept from an OpenDocument source is written from its own element.
    if (m_document->GetObjectAttribute(auxIdAttributeName, at))
        return {};
    const Quillex::CWordStory story =
        m_finder.FindReference(at, Quillex::findWordNotes | Quillex::findDocComments);
    // A comment kept from an OpenDocument source is written from its element too, though its
    // Word-family reference stands at its range's end.
    if (!story.body || story.body->GetAttribute(auxIdAttributeName))
        return {};
    switch (story.mark.kind)
    {
    case Quillex::wordStoryFootnote:
        return {foreignFootnote, story.body};
    case Quillex::wordStoryEndnote:
        return {foreignEndnote, story.body};
    default:
        return {foreignComment, story.body};
    }
}

CUnicodeString COdfForeignStories::NextCitation(int kind)
{
    if (kind == foreignFootnote)
        return Korv::UnicodeStr(++m_footnotes);
    if (kind == foreignEndnote)
        return Roman(++m_endnotes);
    KORV_INTERNAL_ERROR();
}

bool COdfForeignStories::BeginStory(Text::IAuxBody* body)
{
    constexpr size_t maxNesting = 8;
    if (!body)
        KORV_INTERNAL_ERROR();
    return m_open.size() < maxNesting && m_open.insert(body).second;
}

void COdfForeignStories::EndStory(Text::IAuxBody* body)
{
    m_open.erase(body);
}

Text::IAuxBody* COdfForeignStories::FindComment(const Quillex::CWordStoryMark& mark) const
{
    Text::IAuxBody* body = m_finder.FindCommentBody(mark);
    return body && !body->GetAttribute(auxIdAttributeName) ? body : nullptr;
}

Quillex::CCommentProperties COdfForeignStories::GetCommentProperties(Text::IAuxBody* body)
{
    return m_finder.GetCommentProperties(body);
}

namespace
{
// The header and footer bodies that hang at the block, by slot; false when it has none.
bool CollectHeadersFooters(Text::IBlock* holder, COdfForeignStories::CHeaderFooterSlots& slots)
{
    bool found = false;
    for (int i = 0; i < holder->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = holder->GetAuxBody(i);
        if (!aux || !aux->GetFirstChild() || aux->GetAttribute(auxIdAttributeName))
            continue;
        const int slot = Quillex::GetWordHeaderFooterSlot(aux);
        if (slot < 0 || slot >= static_cast<int>(slots.size()) || slots[static_cast<size_t>(slot)])
            continue;
        slots[static_cast<size_t>(slot)] = aux;
        found = true;
    }
    return found;
}

// The page size and orientation of the section properties that the DOCX import kept on the
// section's block; false when it kept none.
bool ReadDocxPageSetup(Text::IBlock* section, COdfForeignStories::CPageSetup& page)
{
    CXMLMemoryDocument scratch(OXml::WordprocessingMLNamespaces);
    const CXMLElement sectPr = OXml::GetKeptElement(scratch, section, u"w:sectPr");
    if (sectPr.IsEmpty())
        return false;
    const CXMLElement size = sectPr.FindChild(u"w:pgSz");
    if (size.IsEmpty())
        return false;
    Quillex::CKeptPageWords words;
    int width = 0, height = 0;
    if (size.FindIntAttribute(u"w:w", width))
        words.width = width;
    if (size.FindIntAttribute(u"w:h", height))
        words.height = height;
    Korv::CUnicodeString orient;
    if (size.FindAttribute(u"w:orient", orient))
        words.landscape = orient == u"landscape";
    page = Quillex::ResolveSectionPage(words);
    return true;
}

// The page of a section by whichever import kept it: the DOCX one, else the RTF or .doc one.
bool ReadKeptPageSetup(Text::IBlock* section, COdfForeignStories::CPageSetup& page)
{
    return ReadDocxPageSetup(section, page) || Quillex::ReadKeptSectionPage(section, page);
}
} // namespace

std::vector<COdfForeignStories::CSectionHeaders> COdfForeignStories::FindSectionHeadersFooters() const
{
    std::vector<CSectionHeaders> sections;
    Text::IBody* body = m_document->GetBody();
    for (Text::IBlock* section = body->GetFirstChild(); section; section = section->GetNext())
    {
        CSectionHeaders found{section, {}, {}};
        const bool headers = CollectHeadersFooters(section, found.slots);
        const bool page = ReadKeptPageSetup(section, found.page);
        if (!headers && !page)
            continue;
        // Headers and footers go on from the section before.
        if (!headers && !sections.empty())
            found.slots = sections.back().slots;
        sections.push_back(found);
    }
    // Sections of pages alone, without a header or footer anywhere, need no master page of
    // their own beyond the page: the document's headers are then looked for below.
    if (std::none_of(sections.begin(), sections.end(), [](const CSectionHeaders& section) {
            return std::any_of(section.slots.begin(), section.slots.end(), [](Text::IAuxBody* body) { return body; });
        }))
    {
        CHeaderFooterSlots whole{};
        if (CollectHeadersFooters(body, whole))
            for (CSectionHeaders& section : sections)
                section.slots = whole;
    }
    if (sections.empty())
    {
        CSectionHeaders whole;
        if (CollectHeadersFooters(body, whole.slots))
            sections.push_back(whole);
    }
    return sections;
}

COdfForeignStories::CHeaderFooterSlots COdfForeignStories::FindHeadersFooters() const
{
    // Sections of a page of their own may come before the first one with headers or footers.
    const std::vector<CSectionHeaders> sections = FindSectionHeadersFooters();
    const auto found = std::find_if(sections.begin(), sections.end(), [](const CSectionHeaders& section) {
        return std::any_of(section.slots.begin(), section.slots.end(), [](Text::IAuxBody* body) { return body; });
    });
    return found == sections.end() ? CHeaderFooterSlots{} : found->slots;
}
} // namespace Odf
