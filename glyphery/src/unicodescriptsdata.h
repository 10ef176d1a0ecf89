// The generated table of the Unicode blocks (scripts) by id, with the name index and the English
// display names.
#pragma once

#include <korv/exception.h>

namespace Glyphery
{
constexpr int scriptSlotCount = 88;
constexpr int scriptCount = 83;

struct CScriptSlot
{
    const char* Name; // null for an empty slot
    Korv::CMessage DisplayName;
    char16_t First;
    char16_t Last;
};
extern const CScriptSlot scriptSlots[scriptSlotCount];

struct CScriptName
{
    const char* Name;
    short Id;
};
// Sorted by the bytes of the name (strcmp order).
extern const CScriptName scriptNameIndex[scriptCount];

extern const Korv::CMessageText scriptMessageTexts[scriptCount];

// The English display names in the message catalogue, added at the library's start-up.
void AddScriptMessages();
void RemoveScriptMessages();
} // namespace Glyphery
