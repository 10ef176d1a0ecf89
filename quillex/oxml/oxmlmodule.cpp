#include "oxml/oxmlmodule.h"

#include "oxml/oxmlnamespaces.h"
#include "oxml/package.h"

#include <quillex/errors.h>

namespace OXml
{
namespace
{
const Korv::CStaticInitializer steps[] = {
    {"Office Open XML namespace maps", &BuildNamespaceMaps, &DestroyNamespaceMaps},
};
const Quillex::CPackageProbes probes{&GetZipPackageMainContentType, &GetFlatPackageMainContentType};
// An encrypted package is refused as encrypted whatever else its container holds or its name says.
const Quillex::CCompoundStreamRow streams[] = {
    {0, u"EncryptedPackage", nullptr, &Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED}};
const Quillex::CDetectionRows detection{.compoundStreams = streams};
} // namespace

const Quillex::CFormatModule oxmlModule{"oxml", steps, {}, {}, &probes, {}, &detection};
} // namespace OXml
