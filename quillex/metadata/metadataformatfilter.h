// What every metadata filter shares: it reads only. Its format is foreign, it exports nothing and
// writing properties back is an internal error.
#pragma once

#include <quillex/filters.h>

#include <korv/string.h>

#include <initializer_list>

namespace Quillex
{
class CReadOnlyMetadataFormatFilter : public IMetadataFormatFilter
{
public:
    bool IsForeignFormat() const override { return true; }
    bool CanExportDocumentFrom(const Korv::CUnicodeString&) const override { return false; }
    void WriteMetadata(const Korv::CUnicodeString& path, IMetadataInfo* info) override;
};

// Appends the extensions in order.
void AppendExtensions(Korv::CArray<Korv::CUnicodeString>& extensions, std::initializer_list<const char16_t*> added);
// The path opens as a compound file whose root storage has the stream. Never raises for a file
// that cannot be read, only for a lack of memory.
bool IsCompoundFileWithStream(const Korv::CUnicodeString& path, const Korv::CUnicodeString& stream);
} // namespace Quillex
