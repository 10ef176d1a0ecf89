// Glyphery's start-up: its initializers run here in order at load and are undone in reverse at
// unload. Every static table the library fills at load belongs in this one list.
#include "codepagerecords.h"
#include "codepagetables.h"
#include "textservices.h"
#include "unicodescriptsdata.h"

#include <glyphery/languages.h>

#include <korv/module.h>

KORV_DEFINE_USED_MARKER();

namespace Glyphery
{
namespace
{
// The library's handle: an address inside it that no other library can interpose, as it could
// the exported marker, which every library of the suite defines.
const char libraryHandle = 0;

const Korv::CLibraryStartup libraryStartup(
    "glyphery", &libraryHandle,
    {
        {"locale resolver", &Languages::InstallLocaleResolver, &Languages::RemoveLocaleResolver},
        {"code-page display names", &AddCodePageMessages, &RemoveCodePageMessages},
        {"language display names", &Languages::AddDisplayNameTexts, &Languages::RemoveDisplayNameTexts},
        {"Unicode-block display names", &AddScriptMessages, &RemoveScriptMessages},
        {"code-page symbol sets", &LoadCodePageSymbols, &FreeCodePageSymbols},
        {"code-page encoders", &Korv::NothingToInitialize, &FreeCodePageEncoders},
        {"text services", &InstallTextServices, &RemoveTextServices},
    });
} // namespace
} // namespace Glyphery
