#include "metadata/metadataformatfilter.h"

#include <ole/compoundfile.h>

#include <korv/exception.h>

namespace Quillex
{
void CReadOnlyMetadataFormatFilter::WriteMetadata(const Korv::CUnicodeString&, IMetadataInfo*)
{
    KORV_INTERNAL_ERROR();
}

void AppendExtensions(Korv::CArray<Korv::CUnicodeString>& extensions, std::initializer_list<const char16_t*> added)
{
    for (const char16_t* extension : added)
        extensions.Add(extension);
}

bool IsCompoundFileWithStream(const Korv::CUnicodeString& path, const Korv::CUnicodeString& stream)
{
    try
    {
        return Ole::CCompoundReader::OpenFile(path).Root().HasStream(stream);
    }
    catch (const Korv::CMemoryException&)
    {
        throw;
    }
    catch (const Korv::CException&)
    {
        return false;
    }
}
} // namespace Quillex
