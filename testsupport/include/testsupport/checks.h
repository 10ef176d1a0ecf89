// Whether a call raises a given check error.
#pragma once

#include <korv/exception.h>

namespace TestSupport
{
// Runs f; true when it raised the check error of that id, false when it returned or raised
// another check error.
template <class F> bool RaisesCheck(F&& f, const Korv::CError& error)
{
    try
    {
        f();
    }
    catch (const Korv::CCheckException& e)
    {
        return e.Is(error);
    }
    return false;
}
} // namespace TestSupport
