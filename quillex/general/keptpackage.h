// The package an import keeps is read again by its writer. A part found unreadable there is damage
// of the source the package came from, not of the target being written.
#pragma once

#include <quillex/errors.h>

#include <korv/exception.h>

namespace Quillex
{
// Runs the export of a package format: such a writer reads nothing but what its import kept (the
// package and its pictures) and only writes the target, so damage found on the way,
// "ERR_QLX_FILE_CORRUPT" from the zip reader or from the parts, becomes
// "ERR_QLX_KEPT_PACKAGE_CORRUPT".
template <class F> void ExportFromKeptPackage(F&& export_)
{
    try
    {
        export_();
    }
    catch (const Korv::CCheckException& e)
    {
        if (!e.Is(ERR_QLX_FILE_CORRUPT))
            throw;
        Korv::GenerateCheck(ERR_QLX_KEPT_PACKAGE_CORRUPT);
    }
}
} // namespace Quillex
