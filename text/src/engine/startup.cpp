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

// The library's handle: an address inside it that no other library can interpose, as it could
// the exported marker, which every library of the suite defines.
const char libraryHandle = 0;

const Korv::CLibraryStartup
    libraryStartup("text", &libraryHandle,
                {
                    {"ZVK.Text.StyleTools", &RegisterStyleTools, &UnregisterStyleTools},
                    {"serialization scope", &InstallSerializationScope, &RemoveSerializationScope},
                    {"default block format", &InitDefaultFormats, nullptr},
                });
} // namespace
} // namespace Text
