// The text engine's start-up: its initializers run here in order at load and are undone in
// reverse at unload. Every registration of the library belongs in this one list.
#include "engine/repeatobjectcollection.h"
#include "format/styletools.h"

#include <text/formats.h>

#include <korv/module.h>

KORV_DEFINE_USED_MARKER();

namespace Text
{
namespace
{
void InitDefaultFormats()
{
    InitDefaultBlockFormat();
}

// Any address inside this library identifies it.
const char textHandle = 0;

const Korv::CLibraryStartup
    textStartup("text", &textHandle,
                {
                    {"ZVK.Text.StyleTools", &RegisterStyleTools, &UnregisterStyleTools},
                    {"serialization scope", &InstallSerializationScope, &RemoveSerializationScope},
                    {"default block format", &InitDefaultFormats, nullptr},
                });
} // namespace
} // namespace Text
