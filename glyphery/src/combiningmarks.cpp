#include "combiningmarks.h"

#include "markdata.h"

#include <algorithm>

namespace Glyphery
{
int CombiningClassOf(char16_t c)
{
    auto it = std::lower_bound(combiningClasses.begin(), combiningClasses.end(), c,
                               [](const CCombiningClass& e, char16_t code) { return e.Code < code; });
    return it != combiningClasses.end() && it->Code == c ? it->Class : 0;
}

void PutInCanonicalOrder(std::u16string& text)
{
    for (size_t i = 1; i < text.size(); ++i)
    {
        const int k = CombiningClassOf(text[i]);
        if (k == 0)
            continue;
        // Move it before the characters of greater class just before it; class 0 stops the walk.
        size_t j = i;
        while (j > 0 && CombiningClassOf(text[j - 1]) > k)
        {
            std::swap(text[j - 1], text[j]);
            --j;
        }
    }
}
} // namespace Glyphery
