#include "glibsupport.h"

#include <korv/sharedlibrary.h>

namespace Ole
{
gunichar GlibToUpper(gunichar c)
{
    // Loaded once; a failed load raises and is tried again at the next name.
    static const auto toUpper = [] {
        static const Korv::CSharedLibrary library(QUILLEX_GLIB_LIBRARY);
        decltype(&::g_unichar_toupper) function = nullptr;
        library.Resolve(function, "g_unichar_toupper");
        return function;
    }();
    return toUpper(c);
}
} // namespace Ole
