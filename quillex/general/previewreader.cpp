/*
 * Finds the table entry for a filter name and runs its preview function; detection only supplies
 * the name and then takes the same path.
 */
#include "general/previewreader.h"

#include "general/formatmodule.h"

#include <quillex/errors.h>

namespace Quillex
{
CPreviewReader::CPreviewReader() : m_quillex(Korv::CreateObject<IQuillex>(u"Quillex.1")) {}

Korv::CUnicodeString CPreviewReader::GetPreviewText(const Korv::CUnicodeString& filterName,
                                                    const Korv::CUnicodeString& path, int maxLength,
                                                    Korv::IObject* parameters)
{
    // HTML and monolingual documents have no preview reader.
    const CTextFilterEntry* entry = filterName.IsEmpty() ? nullptr : FindTextFilterEntry(filterName);
    // An empty name, an unknown name and an entry without a preview function all end in the same
    // error.
    if (!entry || !entry->preview)
        Korv::GenerateCheck(ERR_QLX_UNSUPPORTED_FILE_FORMAT);
    return entry->preview(path, maxLength, entry->previewTakesParameters ? parameters : nullptr);
}

Korv::CUnicodeString CPreviewReader::DetectAndGetPreviewText(const Korv::CUnicodeString& path, int maxLength)
{
    ITextFormatFilter* filter = m_quillex->DetectFilter(path);
    // When detection finds no filter, the empty name leads to GetPreviewText's unsupported-format
    // error.
    return GetPreviewText(filter ? filter->GetName() : Korv::CUnicodeString(), path, maxLength, nullptr);
}
} // namespace Quillex
