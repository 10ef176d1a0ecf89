/*
 * Walks a document and hands its fonts, colours, styles and lists to the virtual Add methods of a
 * writer. CollectHeaderData stores the flags first, because the helpers filter by them, then goes
 * through the styles, the character runs and at last the block tree. The numbers of styles and
 * lists end up in two maps, from which the writer can look them up by block or style.
 */
#include "word/headerfiller.h"

#include "general/texttools.h"
#include "general/texttoolsformats.h"
#include "word/wordstorages.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/position.h>
#include <text/style.h>

#include <korv/exception.h>

namespace Quillex
{
namespace
{
constexpr int maxListLevel = 8;
} // namespace

void CWordHeaderFiller::AddCharFormat(const Text::CCharFormat& format)
{
    if ((m_flags & collectFonts) && format.Defines(Text::cfFontName))
        AddFont(format);
    if (m_flags & collectColors)
    {
        // Nothing here remembers what was already handed over, so AddColor and AddFont get the
        // same value again for each format that defines it.
        if (format.Defines(Text::cfBackgroundColor))
            AddColor(static_cast<int>(format.BackgroundColor));
        if (format.Defines(Text::cfTextColor))
            AddColor(static_cast<int>(format.TextColor));
    }
}

void CWordHeaderFiller::AddBlockFormat(const Text::CBlockFormat& format)
{
    if (!(m_flags & collectColors))
        return;
    if (format.Defines(Text::bfBackgroundColor))
        AddColor(static_cast<int>(format.BackgroundColor));
    // Each side has its own mask bit; a side whose bit is not set has no colour to report.
    for (int side = 0; side < Text::borderCount; ++side)
        if (format.Defines(Text::BorderMaskBit(side)))
            AddColor(static_cast<int>(format.Borders[side].Color));
}

void CWordHeaderFiller::CollectHeaderData(Text::ITextDocument* document, int formatCode, int flags)
{
    KORV_ASSERT(document);
    m_formatCode = formatCode;
    m_flags = flags;
    Text::IBody* body = document->GetBody();
    KORV_ASSERT(body);

    Korv::CArray<Korv::CPtr<Text::IStyle>> styles;
    if (Text::IStyleCollection* collection = body->GetStyleCollection())
        collection->GetStyles(styles);
    for (const auto& style : styles)
    {
        // Runs ahead of the AddStyle calls below, so the fonts and colours of the styles have been
        // handed over by then.
        AddCharFormat(style->GetCharFormat(false));
        AddBlockFormat(style->GetBlockFormat(false));
    }
    if (m_flags & collectStyles)
    {
        const Korv::CUnicodeString name = GetStyleIdAttributeName(m_formatCode);
        for (const auto& style : styles)
        {
            int index = 0;
            if (!TryGetIntAttribute(style.Get(), name, index))
                index = AddStyle(style.Get());
            m_styles.SetAt(style.Get(), index);
        }
        // Needs a loop of its own: a style may refer to one that comes later in the list, which
        // has its index only after the loop above.
        for (const auto& style : styles)
            LinkStyle(style.Get());
    }

    if (m_flags & (collectFonts | collectColors))
    {
        Korv::CPtr<Text::ITextPosition> position = document->GetStart();
        while (position && !position->IsAtEnd())
        {
            AddCharFormat(document->GetCharFormat(position.Get(), true));
            Korv::CPtr<Text::ITextPosition> next = document->FindCharStyleRunEnd(position.Get(), 0);
            // A run end that does not move on would never end the walk.
            if (!next || next->Compare(position.Get()) <= 0)
                break;
            position = next;
        }
    }

    WalkBlock(body);
}

void CWordHeaderFiller::WalkBlock(Text::IBlock* block)
{
    // A block is handled before its aux bodies and children, so an outer list reaches AddListLevel
    // before the lists inside it.
    AddCharFormat(block->GetCharFormat(false));
    AddBlockFormat(block->GetBlockFormat(false));
    if (auto* list = dynamic_cast<Text::IList*>(block); list && (m_flags & collectLists))
        AddList(list);
    const int auxCount = block->GetAuxBodyCount();
    for (int i = 0; i < auxCount; ++i)
        WalkBlock(block->GetAuxBody(i));
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        WalkBlock(child);
}

void CWordHeaderFiller::AddList(Text::IList* list)
{
    const int level = GetListNestingLevel(list);
    KORV_ASSERT(level >= 0);
    // Levels count from 0, so level 8 is the ninth and passes, while level 9 throws, even for a
    // list with a kept identifier.
    if (level > maxListLevel)
        throw Korv::CCheckException(ERR_QLX_DOC_LIST_LEVELS_EXCEEDED);
    int identifier = 0;
    if (!TryGetIntAttribute(list, GetListIdAttributeName(m_formatCode), identifier))
        identifier = AddListLevel(list, level);
    m_lists.SetAt(list, identifier);
}
} // namespace Quillex
