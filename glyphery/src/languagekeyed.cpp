#include "languagekeyed.h"

#include <glyphery/languages.h>

namespace Glyphery
{
// Every primary language of the table has its default variant, sublanguage 1, in the table.
bool IsKnownPrimaryLanguage(unsigned short language)
{
    return Languages::IsValidId(static_cast<unsigned short>((language & 0x3FF) | 0x400));
}
} // namespace Glyphery
