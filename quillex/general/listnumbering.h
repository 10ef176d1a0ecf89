// How the labels of a list block are counted when a writer turns them into text. An importer that
// knows its source's numbering tells each list block which count it goes on and where that count
// starts; a list block without it counts its own items from its start value (else 1).
//
// List blocks of one counter at one nesting level share one count: it goes on across list blocks
// and across the deeper levels between them, and the deeper levels of a counter start again after
// each label of a shallower one. A block may name the source instance that restarts the count: the
// count starts again at the first block of that instance at that level, and goes on after it.
#pragma once

#include "general/storage.h"
#include "general/storagefunctions.h"

#include <text/block.h>
#include <text/formats.h>

#include <korv/object.h>
#include <korv/string.h>

#include <algorithm>
#include <string>

namespace Quillex
{
// CStringStorage: the source list whose count the block goes on.
inline constexpr const char16_t* listCounterAttributeName = u"ZVK.Qlx.ListCounter";
// CIntStorage: the value of the first label of the count.
inline constexpr const char16_t* listStartAttributeName = u"ZVK.Qlx.ListStart";
// CStringStorage: the instance that starts the count again.
inline constexpr const char16_t* listRestartAttributeName = u"ZVK.Qlx.ListRestart";
// A mark on a list item that shows no label and takes no place in the count (an OpenDocument
// list header).
inline constexpr const char16_t* listHeaderAttributeName = u"ZVK.Qlx.ListHeader";
// The highest start value the word processors accept; a file's larger one would only make huge
// letter labels.
inline constexpr int maxListStart = 32767;

inline int ClampListStart(long long start)
{
    return static_cast<int>(std::clamp<long long>(start, 0, maxListStart));
}

// Which of the model's bullets a level's bullet character draws: the white circle and the square,
// in Unicode or as the symbol fonts' private characters; any other is a round bullet.
inline int ListTypeOfBullet(char16_t bullet)
{
    switch (bullet)
    {
    case u'o':
    case u'\u25E6':
    case u'\u25CB':
    case u'\uF06F':
        return Text::listWhiteBullet;
    case u'\u00A7':
    case u'\uF0A7':
    case u'\u25AA':
    case u'\u25A0':
    case u'\u2043':
        return Text::listHyphenBullet;
    default:
        return Text::listBullet;
    }
}

// The list type a writer gives a list block: its own, else the one its style or the blocks around
// it give (the HTML imports leave it to the element's style); none without either.
inline int WrittenListTypeOf(Text::IBlock& list)
{
    Text::CBlockFormat format = list.GetBlockFormat(false);
    if (!format.Defines(Text::bfListType))
        format = list.GetBlockFormat(true);
    return format.Defines(Text::bfListType) ? format.ListType : Text::listNone;
}

// The count that a writer's list instance stands for, for an outermost list block: its counter
// and its list type, since one instance shows one kind of label per level. Empty for a block that
// counts on its own.
inline std::u16string WrittenCountOf(Text::IBlock& list)
{
    Korv::CUnicodeString counter;
    if (!TryGetStringAttribute(&list, listCounterAttributeName, counter) || counter.IsEmpty())
        return {};
    const Text::CBlockFormat format = list.GetBlockFormat(false);
    return counter.Std() + u'\n' + Korv::UnicodeStr(format.Defines(Text::bfListType) ? format.ListType : -1).Std();
}

// An empty counter leaves the block counting on its own; an empty restart restarts nothing.
inline void SetListNumbering(Text::IBlock& list, const Korv::CUnicodeString& counter, int start,
                             const Korv::CUnicodeString& restart)
{
    auto text = [](const Korv::CUnicodeString& value)
    { return value.IsEmpty() ? nullptr : Korv::CPtr<CStringStorage>(new CStringStorage(value, true)); };
    list.SetAttribute(listCounterAttributeName, text(counter).Get());
    list.SetAttribute(listRestartAttributeName, text(restart).Get());
    list.SetAttribute(listStartAttributeName,
                      Korv::CPtr<CIntStorage>(new CIntStorage(ClampListStart(start), true)).Get());
}
} // namespace Quillex
