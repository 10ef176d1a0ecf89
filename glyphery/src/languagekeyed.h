// Tables chosen by language. A table is found through records {key, table}: the key is either a
// primary language (bits 0..9 of the identifier), which serves every sublanguage, or a full
// identifier. The first record whose key matches is used; any other language of the library uses
// the family's default table, and an identifier whose primary language the library does not know
// (0 among them) is the internal error.
#pragma once

#include <korv/base.h>

#include <span>

namespace Glyphery
{
// Whether the library has a language with this identifier's primary language.
bool IsKnownPrimaryLanguage(unsigned short language);

template <class T> struct CLanguageRecord
{
    unsigned short Key;
    const T* Table;
};

template <class T>
const T& SelectForLanguage(std::span<const CLanguageRecord<T>> records, const T& fallback,
                           unsigned short language)
{
    const unsigned short primary = language & 0x3FF;
    for (const CLanguageRecord<T>& record : records)
        if (record.Key == language || record.Key == primary)
            return *record.Table;
    if (!IsKnownPrimaryLanguage(language))
        KORV_INTERNAL_ERROR();
    return fallback;
}
} // namespace Glyphery
