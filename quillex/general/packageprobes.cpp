#include "general/packageprobes.h"

#include "general/fileprobes.h"

namespace Quillex
{
bool ProbeZipPackageMainContentType(const Korv::CUnicodeString&, Korv::CUnicodeString&)
{
    return false;
}

bool ProbeFlatPackageMainContentType(const Korv::CUnicodeString&, Korv::CUnicodeString&)
{
    return false;
}

Korv::CString ProbeOdfPackageMimeType(const Korv::CUnicodeString& path)
{
    if (!IsZipFile(path))
        return {};
    return ReadOdfMimetype(path);
}
} // namespace Quillex
