#include "odf/odfforeignstories.h"

#include "odf/odfnamespaces.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/position.h>

#include <korv/exception.h>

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

COdfForeignStories::CHeaderFooterSlots COdfForeignStories::FindHeadersFooters() const
{
    CHeaderFooterSlots slots{};
    auto collect = [&](Text::IBlock* holder) {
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
    };
    Text::IBody* body = m_document->GetBody();
    for (Text::IBlock* section = body->GetFirstChild(); section; section = section->GetNext())
        if (collect(section))
            return slots;
    collect(body);
    return slots;
}
} // namespace Odf
