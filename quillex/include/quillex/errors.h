// Error ids that the framework and several format modules raise. Their English texts are
// registered when the library loads.
#pragma once

#include <korv/exception.h>

namespace Quillex
{
inline constexpr Korv::CError ERR_QLX_FILE_CORRUPT{u"ERR_QLX_FILE_CORRUPT"};
inline constexpr Korv::CError ERR_QLX_UNSUPPORTED_FILE_FORMAT{u"ERR_QLX_UNSUPPORTED_FILE_FORMAT"};
inline constexpr Korv::CError ERR_QLX_ENCRYPTION_NOT_SUPPORTED{u"ERR_QLX_ENCRYPTION_NOT_SUPPORTED"};
inline constexpr Korv::CError ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION{u"ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION"};
inline constexpr Korv::CError ERR_QLX_UNSUPPORTED_DOCUMENT_VERSION{u"ERR_QLX_UNSUPPORTED_DOCUMENT_VERSION"};
inline constexpr Korv::CError ERR_QLX_XML_OFFICE_2003_UNSUPPORTED{u"ERR_QLX_XML_OFFICE_2003_UNSUPPORTED"};
// Kinds of file that are known but not read, each refused in its own words.
inline constexpr Korv::CError ERR_QLX_MACRO_PACKAGE_UNSUPPORTED{u"ERR_QLX_MACRO_PACKAGE_UNSUPPORTED"};
inline constexpr Korv::CError ERR_QLX_STRICT_OOXML_UNSUPPORTED{u"ERR_QLX_STRICT_OOXML_UNSUPPORTED"};
inline constexpr Korv::CError ERR_QLX_FLAT_ODF_UNSUPPORTED{u"ERR_QLX_FLAT_ODF_UNSUPPORTED"};
// A part of the package an import kept cannot be read again when the document is written: the
// damage is the source's.
inline constexpr Korv::CError ERR_QLX_KEPT_PACKAGE_CORRUPT{u"ERR_QLX_KEPT_PACKAGE_CORRUPT"};
} // namespace Quillex
