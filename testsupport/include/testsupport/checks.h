// Whether a call raises a given check error, or refuses its input as hostile input may be refused.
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

// Runs f; true when it raised a check error or a file error, the refusals hostile input may
// bring; false when it returned. Any other exception passes on.
template <class F> bool Refused(F&& f)
{
    try
    {
        f();
    }
    catch (const Korv::CCheckException&)
    {
        return true;
    }
    catch (const Korv::CFileException&)
    {
        return true;
    }
    return false;
}
} // namespace TestSupport
