// Arabic presentation forms: the form of letters at a place in their word, and back.
#include <glyphery/bidi.h>

#include "bidishapingdata.h"

#include <korv/base.h>

#include <memory>

namespace Glyphery
{
namespace
{
// Zero-terminated strings compared unit by unit; a prefix sorts first.
int CompareKeys(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b)
    {
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (*a == 0)
            return 0;
    }
}

const std::uint16_t* const shapingMaps[4] = {shapingMap0, shapingMap1, shapingMap2, shapingMap3};

// Every character as a one-unit string, for the characters that are their own main form.
const char16_t* SelfForms()
{
    static const std::unique_ptr<char16_t[]> forms = [] {
        std::unique_ptr<char16_t[]> table(new char16_t[0x20000]);
        for (unsigned c = 0; c < 0x10000; ++c)
        {
            table[2 * c] = static_cast<char16_t>(c);
            table[2 * c + 1] = 0;
        }
        return table;
    }();
    return forms.get();
}
} // namespace
} // namespace Glyphery

namespace Unicode
{
char16_t GetShapedForm(const char16_t* letters, TSymbolPosition position)
{
    using namespace Glyphery;
    if (!letters || position < 0 || position > 3)
        KORV_INTERNAL_ERROR();
    const std::uint16_t* map = shapingMaps[position];
    int lo = 0, hi = shapingMapCounts[position];
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        const int cmp = CompareKeys(shapingText + map[2 * mid], letters);
        if (cmp == 0)
            return map[2 * mid + 1];
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return letters[0] != 0 && letters[1] == 0 ? letters[0] : 0;
}

const char16_t* GetMainForm(char16_t c)
{
    using namespace Glyphery;
    int lo = 0, hi = mainFormCount;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (mainForms[2 * mid] == c)
            return shapingText + mainForms[2 * mid + 1];
        if (mainForms[2 * mid] < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    return SelfForms() + 2 * static_cast<unsigned>(c);
}
} // namespace Unicode
