// What the Word-family tests share: checks for the errors a call raises.
#pragma once

#include <quillex/errors.h>

#include <testsupport/checks.h>

#include <korv/exception.h>

namespace WordTests
{
// Runs f; true when it raised the check error of that id (by default the damaged-file error).
template <class F> bool RaisesCheck(F&& f, const Korv::CError& error = Quillex::ERR_QLX_FILE_CORRUPT)
{
    return TestSupport::RaisesCheck(f, error);
}

template <class F> bool RaisesInternalError(F&& f)
{
    try
    {
        f();
    }
    catch (const Korv::CInternalError&)
    {
        return true;
    }
    return false;
}
} // namespace WordTests
