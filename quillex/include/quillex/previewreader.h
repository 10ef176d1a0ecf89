// Plain-text previews of files without building a document: "PreviewReader.1".
#pragma once

#include <quillex/api.h>

#include <korv/object.h>

namespace Quillex
{
class QUILLEX_API IPreviewReader : public virtual Korv::IObject
{
public:
    // The preview read by the named filter's reader; only the plain text reader takes parameters.
    // A filter without a preview reader raises "ERR_QLX_UNSUPPORTED_FILE_FORMAT".
    virtual Korv::CUnicodeString GetPreviewText(const Korv::CUnicodeString& filterName,
                                                const Korv::CUnicodeString& path, int maxLength,
                                                Korv::IObject* parameters) = 0;
    virtual Korv::CUnicodeString DetectAndGetPreviewText(const Korv::CUnicodeString& path, int maxLength) = 0;
};
} // namespace Quillex
