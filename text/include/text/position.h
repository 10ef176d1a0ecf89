// Positions and ranges in a document. Their operations come with the positions themselves;
// until then the engine only passes them along.
#pragma once

#include <text/api.h>

#include <korv/object.h>

namespace Text
{
class TEXT_API ITextPosition : public virtual Korv::IObject
{
};

class TEXT_API ITextRange : public virtual Korv::IObject
{
};
} // namespace Text
