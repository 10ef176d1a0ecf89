#include "combiningmarks.h"

#include "markdata.h"

#include <algorithm>
#include <utility>
#include <vector>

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
    // Each run is sorted as a whole, so a long run of marks costs n log n rather than n squared.
    std::vector<std::pair<int, char16_t>> run;
    for (size_t i = 0; i < text.size();)
    {
        const size_t start = i;
        run.clear();
        for (; i < text.size(); ++i)
        {
            const int k = CombiningClassOf(text[i]);
            if (k == 0)
                break;
            run.emplace_back(k, text[i]);
        }
        if (run.empty())
        {
            ++i;
            continue;
        }
        std::stable_sort(run.begin(), run.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t j = 0; j < run.size(); ++j)
            text[start + j] = run[j].second;
    }
}
} // namespace Glyphery
