/*
 * Passes questions about a package file's main content type or MIME type on to the functions that
 * read it.
 */
#include "general/packageprobes.h"

#include "general/fileprobes.h"

#include "oxml/package.h"

namespace Quillex
{
bool ProbeZipPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    return GetZipPackageMainContentType(path, contentType);
}

bool ProbeFlatPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    return GetFlatPackageMainContentType(path, contentType);
}

Korv::CString ProbeOdfPackageMimeType(const Korv::CUnicodeString& path)
{
    // A file that is no ZIP gives the empty string, and no MIME type is looked for.
    if (!IsZipFile(path))
        return {};
    return ReadOdfMimetype(path);
}
} // namespace Quillex
