/*
 * Builds a preview without a document, by running the import's own code page choice, decoding and
 * line splitting on a limited number of characters.
 */
#include "plaintext/plaintextfilter.h"

#include "plaintext/plaintextreader.h"

#include <korv/file.h>

namespace Quillex
{
Korv::CUnicodeString CPlainTextFilter::GetPlainTextPreview(const Korv::CUnicodeString& path, int maxLength,
                                                           Korv::IObject* parameters) const
{
    Korv::CFile file(path, Korv::CFile::modeReadShared);
    const int codePage = GetImportCodePage(file, parameters);
    Korv::CArray<Korv::CUnicodeString> lines;
    SplitLines(ReadPlainText(file, maxLength, codePage), lines, nullptr);
    Korv::CUnicodeString preview;
    // The added breaks are not counted in maxLength: "a\nb" has 3 characters and gives
    // "a\r\nb\r\n" with 6.
    for (int i = 0; i < lines.Count(); ++i)
        (preview += lines[i]) += u"\r\n";
    return preview;
}

Korv::CUnicodeString ReadPlainTextPreview(const Korv::CUnicodeString& path, int maxLength, Korv::IObject* parameters)
{
    return CPlainTextFilter().GetPlainTextPreview(path, maxLength, parameters);
}
} // namespace Quillex
