// A detached copy of a stretch of text with its per-character attributes. Its operations come
// with the attributed range itself.
#pragma once

#include <text/api.h>

#include <korv/object.h>

namespace Text
{
class TEXT_API IAttributedRange : public virtual Korv::IObject
{
};
} // namespace Text
