#include "oxml/oxmlmodule.h"

#include "oxml/oxmlnamespaces.h"
#include "oxml/package.h"

namespace OXml
{
namespace
{
const Korv::CStaticInitializer steps[] = {
    {"Office Open XML namespace maps", &BuildNamespaceMaps, &DestroyNamespaceMaps},
};
const Quillex::CPackageProbes probes{&GetZipPackageMainContentType, &GetFlatPackageMainContentType};
} // namespace

const Quillex::CFormatModule oxmlModule{"oxml", steps, {}, {}, &probes};
} // namespace OXml
