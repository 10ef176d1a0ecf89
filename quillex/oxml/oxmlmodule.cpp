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
// An encrypted package is refused as encrypted whatever else its container holds or its name says:
// either of its two streams says so.
const Quillex::CCompoundStreamRow streams[] = {
    {0, u"EncryptedPackage", nullptr, &Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED},
    {0, u"EncryptionInfo", nullptr, &Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED}};
// The main parts of macro-enabled documents, workbooks, presentations and their templates.
constexpr const Korv::CError* macros = &Quillex::ERR_QLX_MACRO_PACKAGE_UNSUPPORTED;
const Quillex::CContentTypeRow contentTypes[] = {
    {false, u"application/vnd.ms-word.document.macroEnabled.main+xml", nullptr, macros},
    {false, u"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", nullptr, macros},
    {false, u"application/vnd.ms-excel.sheet.macroEnabled.main+xml", nullptr, macros},
    {false, u"application/vnd.ms-excel.template.macroEnabled.main+xml", nullptr, macros},
    {false, u"application/vnd.ms-excel.addin.macroEnabled.main+xml", nullptr, macros},
    {false, u"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml", nullptr, macros},
    {false, u"application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml", nullptr, macros},
    {false, u"application/vnd.ms-powerpoint.template.macroEnabled.main+xml", nullptr, macros},
    {false, u"application/vnd.ms-powerpoint.addin.macroEnabled.main+xml", nullptr, macros},
};
const Quillex::CDetectionRows detection{.compoundStreams = streams, .contentTypes = contentTypes};
} // namespace

const Quillex::CFormatModule oxmlModule{"oxml", steps, {}, {}, &probes, {}, &detection};
} // namespace OXml
