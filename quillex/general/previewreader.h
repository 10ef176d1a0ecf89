// The preview reader "PreviewReader.1": the format's fast reader, chosen by filter name or by
// detection through an entry object of its own (so it always sees the collection as built).
#pragma once

#include <quillex/filters.h>
#include <quillex/previewreader.h>

namespace Quillex
{
class CPreviewReader : public IPreviewReader
{
public:
    // "Quillex.1" must be registered: otherwise an internal error.
    CPreviewReader();
    Korv::CUnicodeString GetPreviewText(const Korv::CUnicodeString& filterName, const Korv::CUnicodeString& path,
                                        int maxLength, Korv::IObject* parameters) override;
    Korv::CUnicodeString DetectAndGetPreviewText(const Korv::CUnicodeString& path, int maxLength) override;

private:
    Korv::CPtr<IQuillex> m_quillex;
};
} // namespace Quillex
