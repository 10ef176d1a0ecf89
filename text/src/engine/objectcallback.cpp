/*
 * Supplies pass-through defaults, so an implementer overrides only the question it wants to
 * answer.
 */
#include "engine/objectcallback.h"

namespace Text
{
bool IObjectCallback::AcceptsAttribute(const Korv::CUnicodeString&, Korv::IObject*)
{
    return true;
}

Korv::IObject* IObjectCallback::TranslateObject(Korv::IObject* value, int, int)
{
    return value;
}
} // namespace Text
