// A named paragraph or character style, as the style tools read it.
// The collection, naming and editing operations join this interface with the styles themselves.
#pragma once

#include <text/api.h>
#include <text/formats.h>

#include <korv/object.h>

namespace Text
{
class TEXT_API IStyle : public virtual Korv::IObject
{
public:
    virtual Korv::CUnicodeString GetName() const = 0;
    // No reference is added; null when there is none.
    virtual IStyle* GetBaseStyle() const = 0;
    virtual IStyle* GetNextStyle() const = 0;
    // false: the style's own record (empty when it has none); true: the effective record along
    // its base chain.
    virtual CCharFormat GetCharFormat(bool effective) const = 0;
    virtual CBlockFormat GetBlockFormat(bool effective) const = 0;
};
} // namespace Text
