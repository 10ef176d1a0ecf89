// The Unicode blocks by id and by name.
#include <glyphery/codepages.h>
#include <glyphery/unicodescripts.h>

#include "unicodescriptsdata.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace UnicodeScripts
{
namespace
{
using Glyphery::CScriptName;
using Glyphery::CScriptSlot;

// NarrowName and GetNameW must convert through the same page, or a name handed out as UTF-16 might
// not be found again by the wide GetId.
constexpr unsigned nameCodePage = 1251;

// Hands out a reference into the static table. An id out of range or on an empty slot raises an
// internal error, so the getters below need no check of their own.
const CScriptSlot& ValidSlot(short id)
{
    if (!IsValidId(id))
        KORV_INTERNAL_ERROR();
    return Glyphery::scriptSlots[id];
}

// Binary search that relies on the index being in strcmp order, so the match is exact and
// case-sensitive. Null is simply not found.
const CScriptName* FindName(const char* name)
{
    if (!name)
        return nullptr;
    const CScriptName* begin = std::begin(Glyphery::scriptNameIndex);
    const CScriptName* end = std::end(Glyphery::scriptNameIndex);
    const CScriptName* it = std::lower_bound(
        begin, end, name, [](const CScriptName& e, const char* key) { return std::strcmp(e.Name, key) < 0; });
    return it != end && std::strcmp(it->Name, name) == 0 ? it : nullptr;
}

// Null or text that the page cannot hold raises an internal error, so the wide IsValidName raises
// on null where the narrow one returns false.
Korv::CString NarrowName(const char16_t* name)
{
    Korv::CString narrow;
    if (!name || !Unicode::TranslateUnicodeToChar(Korv::CUnicodeString(name), narrow, nameCodePage))
        KORV_INTERNAL_ERROR();
    return narrow;
}
} // namespace

int GetCount()
{
    // This is the number of slots (88), empty ones included, and not of names (83). A loop over
    // ids has to ask IsValidId for each.
    return Glyphery::scriptSlotCount;
}

bool IsValidId(short id)
{
    return id >= 0 && id < Glyphery::scriptSlotCount && Glyphery::scriptSlots[id].Name;
}

Korv::CString GetName(short id)
{
    return Korv::CString(ValidSlot(id).Name);
}

Korv::CUnicodeString GetNameW(short id)
{
    return Unicode::TranslateCharToUnicode(GetName(id), nameCodePage);
}

Korv::CUnicodeString GetDisplayName(short id)
{
    return ValidSlot(id).DisplayName.UnicodeStr();
}

void GetRange(short id, char16_t& first, char16_t& last)
{
    const CScriptSlot& slot = ValidSlot(id);
    first = slot.First;
    last = slot.Last;
}

short GetId(const char* name)
{
    const CScriptName* found = FindName(name);
    if (!found)
        KORV_INTERNAL_ERROR();
    return found->Id;
}

short GetId(const char16_t* name)
{
    return GetId(NarrowName(name).Str());
}

bool IsValidName(const char* name)
{
    return FindName(name) != nullptr;
}

bool IsValidName(const char16_t* name)
{
    return FindName(NarrowName(name).Str()) != nullptr;
}
} // namespace UnicodeScripts

namespace Glyphery
{
void AddScriptMessages()
{
    Korv::AddMessageTexts(scriptMessageTexts, std::size(scriptMessageTexts));
}

void RemoveScriptMessages()
{
    Korv::RemoveMessageTexts(scriptMessageTexts, std::size(scriptMessageTexts));
}
} // namespace Glyphery
