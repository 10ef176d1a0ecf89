// Glyphery's start-up: its initializers run here in order at load and are undone in reverse at
// unload. Every static table the library fills at load belongs in this one list.
#include "codepagerecords.h"
#include "codepagetables.h"
#include "textservices.h"
#include "unicodescriptsdata.h"

#include <glyphery/languages.h>

#include <korv/module.h>

// The marker of a module built on the base library; nothing reads it. Every library of the suite
// defines it, so it sits in a section of its own, which the address sanitizer leaves alone
// rather than report the same name in several libraries.
extern "C" KORV_API int __KorvaneUsed;
__attribute__((section(".data.korvane_marker"))) int __KorvaneUsed;

namespace Glyphery
{
namespace
{
void Nothing() {}

// The module's handle: an address of this library that no other library can interpose, as it
// could the exported marker, which every library of the suite defines.
const char moduleHandle = 0;

const Korv::CLibraryStartup glypheryStartup(
    "glyphery", &moduleHandle,
    {
        {"locale resolver", &Languages::InstallLocaleResolver, &Languages::RemoveLocaleResolver},
        {"code-page display names", &AddCodePageMessages, &RemoveCodePageMessages},
        {"language display names", &Languages::AddDisplayNameTexts, &Languages::RemoveDisplayNameTexts},
        {"Unicode-block display names", &AddScriptMessages, &RemoveScriptMessages},
        {"code-page symbol sets", &LoadCodePageSymbols, &FreeCodePageSymbols},
        {"code-page encoders", &Nothing, &FreeCodePageEncoders},
        {"text services", &InstallTextServices, &RemoveTextServices},
    },
    &Nothing, &Nothing);
} // namespace
} // namespace Glyphery
