// The parameters of the plain text filter, created by the registered name
// "Quillex.PlainTextFilterParameters".
#pragma once

#include <quillex/api.h>

#include <korv/object.h>

namespace Quillex
{
class QUILLEX_API IPlainTextFilterParameters : public virtual Korv::IObject
{
public:
    // The code page in which import, clipboard import and preview read the file; -1 (the value of
    // a new object) asks for detection.
    virtual void SetCodePage(int codePage) = 0;
    virtual int GetCodePage() const = 0;
};
} // namespace Quillex
