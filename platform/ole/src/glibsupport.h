// The one GLib function the compound files need: Unicode's simple upper-case mapping, by which a
// storage orders its children's names beyond ASCII.
//
// GLib is loaded at the first name that needs it: most conversions meet none, and linking it
// would load it at every start.
#pragma once

#include <glib.h>

namespace Ole
{
// g_unichar_toupper, the library loaded on the first call; a library that cannot be loaded raises
// the file exception with its name.
gunichar GlibToUpper(gunichar c);
} // namespace Ole
