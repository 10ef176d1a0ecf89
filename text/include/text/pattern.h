// Detached descriptions of formatting and attribute values. Their operations come with the
// patterns themselves; until then the document only passes them along.
#pragma once

#include <text/api.h>

#include <korv/object.h>

namespace Text
{
class ITextDocument;

class TEXT_API IFormatPattern : public virtual Korv::IObject
{
};

class TEXT_API IAttributePattern : public virtual Korv::IObject
{
};

class TEXT_API IDiffAttributePattern : public virtual Korv::IObject
{
};

// Which documents a pattern may be applied in.
class TEXT_API IPatternValidateCallback
{
public:
    virtual bool IsValidFor(ITextDocument* document) = 0;

protected:
    ~IPatternValidateCallback() = default;
};
} // namespace Text
