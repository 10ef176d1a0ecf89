/*
 * Answers questions about the section, header, footer and story marks that importers leave as
 * attributes on blocks and aux bodies. One table, headerFooterKinds, translates between a Word
 * slot and the DOCX pair of header-or-footer and type, in both directions. CDocxStoryIndex reads
 * the main body's DOCX stories once, and its Find then looks them up by kind and id; it holds
 * plain pointers, so those bodies must outlive it. A missing mark gives false, -1 or null rather
 * than an error.
 */
#include "word/wordstorymarks.h"

#include "general/storagefunctions.h"
#include "word/wordstorages.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>

#include <korv/exception.h>

#include <iterator>

namespace Quillex
{
// For w:sectPr the name is ZVK.Qlx.OXml.w:sectPr.XmlData.
Korv::CUnicodeString DocxKeptXmlName(const char16_t* element)
{
    return Korv::CUnicodeString(u"ZVK.Qlx.OXml.") + element + u".XmlData";
}

bool IsDocxSection(Text::IBlock* block)
{
    Text::IBlock* parent = block->GetParent();
    // Only a direct child of the main body qualifies, and lists, list items and frames are turned
    // down even there, whatever attributes they carry.
    if (!parent || parent != block->GetDocument()->GetBody() || dynamic_cast<Text::IList*>(block) ||
        dynamic_cast<Text::IListItem*>(block) || dynamic_cast<Text::IFrame*>(block))
        return false;
    if (block->GetAttribute(DocxKeptXmlName(u"w:sectPr")))
        return true;
    // The ODF import hangs a section's headers and footers at its block by their Word slots.
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
        if (int kind = 0; (TryGetStoredValue(block->GetAuxBody(i), docxStoryTypeAttributeName, kind) &&
                           (kind == docxHeader || kind == docxFooter)) ||
                          TryGetStoredValue(block->GetAuxBody(i), headerFooterSlotAttributeName, kind))
            return true;
    return false;
}

bool HasDocxEvenHeaderFooter(Text::ITextDocument* document)
{
    for (Text::IBlock* section = document->GetBody()->GetFirstChild(); section; section = section->GetNext())
        for (int i = 0; i < section->GetAuxBodyCount(); ++i)
            if (int type = 0; TryGetStoredValue(section->GetAuxBody(i), docxHeaderFooterTypeAttributeName, type) &&
                              type == docxHeaderFooterEven)
                return true;
    return false;
}

bool HasWordFacingPages(Text::ITextDocument* document)
{
    return document->GetAttribute(facingPagesAttributeName) != nullptr || HasDocxEvenHeaderFooter(document);
}

bool HasDocxTitlePage(Text::IBlock* section)
{
    Korv::CUnicodeString xml;
    // A section of the ODF import has a first page of its own where it has its headers.
    if (!TryGetStringAttribute(section, DocxKeptXmlName(u"w:sectPr"), xml))
        return HasWordFirstPageHeaderFooter(section);
    const int at = xml.Find(u"<w:titlePg");
    if (at < 0)
        return false;
    // Cutting at the first closing bracket keeps the w:val of a later element from being taken for
    // this one's.
    const int end = xml.Find(u">", at);
    const Korv::CUnicodeString element = end < 0 ? xml.Mid(at) : xml.Mid(at, end - at);
    // Presence alone means on: w:titlePg without w:val gives true, with w:val="0" false.
    for (const char16_t* off : {u"w:val=\"0\"", u"w:val=\"false\"", u"w:val=\"off\""})
        if (element.Find(off) >= 0)
            return false;
    return true;
}

bool HasWordFirstPageHeaderFooter(Text::IBlock* holder)
{
    for (int i = 0; holder && i < holder->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = holder->GetAuxBody(i);
        // A body without a child does not count, so an empty first-page header alone gives false.
        // A null holder gives false too, through the loop condition.
        if (int slot = 0; body && body->GetFirstChild() &&
                          TryGetStoredValue(body, headerFooterSlotAttributeName, slot) &&
                          (slot == wordFirstHeader || slot == wordFirstFooter))
            return true;
    }
    return false;
}

namespace
{
// Indexed by TWordHeaderFooterSlot.
constexpr CWordHeaderFooterKind headerFooterKinds[] = {
    {true, docxHeaderFooterEven},   {true, docxHeaderFooterDefault},  {false, docxHeaderFooterEven},
    {false, docxHeaderFooterDefault}, {true, docxHeaderFooterFirst}, {false, docxHeaderFooterFirst},
};
} // namespace

bool GetWordHeaderFooterKind(int slot, CWordHeaderFooterKind& kind)
{
    // For a slot outside 0 to 5 the caller's kind is left untouched.
    if (slot < 0 || slot >= static_cast<int>(std::size(headerFooterKinds)))
        return false;
    kind = headerFooterKinds[slot];
    return true;
}

int GetDocxHeaderFooterSlot(Text::IAuxBody* body)
{
    int kind = 0, type = 0;
    if (!body || !TryGetStoredValue(body, docxStoryTypeAttributeName, kind) || (kind != docxHeader && kind != docxFooter) ||
        !TryGetStoredValue(body, docxHeaderFooterTypeAttributeName, type))
        return -1;
    const bool header = kind == docxHeader;
    // The place of the matching entry is the slot: a header of type docxHeaderFooterFirst matches
    // the entry at 4, which is wordFirstHeader.
    for (int slot = 0; slot < static_cast<int>(std::size(headerFooterKinds)); ++slot)
        if (headerFooterKinds[slot].header == header && headerFooterKinds[slot].docxType == type)
            return slot;
    return -1;
}

CDocxStoryIndex::CDocxStoryIndex(Text::ITextDocument* document)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    Text::IBody* main = document->GetBody();
    for (int i = 0; i < main->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = main->GetAuxBody(i);
        int kind = 0, item = 0;
        // Both marks are needed, and emplace keeps the first body where two share a kind and id.
        if (TryGetStoredValue(body, docxStoryTypeAttributeName, kind) && TryGetStoredValue(body, docxNoteIdAttributeName, item))
            m_stories.emplace(Key(kind, item), body);
    }
}

Text::IAuxBody* CDocxStoryIndex::Find(int storyKind, int id) const
{
    const auto found = m_stories.find(Key(storyKind, id));
    return found == m_stories.end() ? nullptr : found->second;
}

std::uint64_t CDocxStoryIndex::Key(int storyKind, int id)
{
    // The kind is the upper half here, the reverse of CAuxPartIndex::Key, so keys of the two
    // indexes must not be mixed.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(storyKind)) << 32) | static_cast<std::uint32_t>(id);
}
} // namespace Quillex
