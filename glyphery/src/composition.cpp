#include "composition.h"

#include "combiningmarks.h"
#include "markdata.h"

#include <algorithm>

namespace Glyphery
{
namespace
{
constexpr char16_t syllableBase = 0xAC00;
constexpr int syllableCount = 11172;
constexpr char16_t leadingBase = 0x1100;
constexpr char16_t vowelBase = 0x1161;
constexpr char16_t trailingBase = 0x11A7;
constexpr int leadingCount = 19, vowelCount = 21, trailingCount = 28;

void AppendDecomposed(std::u16string& out, char16_t c)
{
    const int s = c - syllableBase;
    if (s >= 0 && s < syllableCount)
    {
        out += static_cast<char16_t>(leadingBase + s / (vowelCount * trailingCount));
        out += static_cast<char16_t>(vowelBase + s % (vowelCount * trailingCount) / trailingCount);
        if (s % trailingCount)
            out += static_cast<char16_t>(trailingBase + s % trailingCount);
        return;
    }
    if (const char16_t* parts = FindEntry(canonicalDecompositions, c))
        out += parts;
    else
        out += c;
}

// The primary composite of a starter and the character after it, or 0.
char16_t Compose(char16_t first, char16_t second)
{
    if (first >= leadingBase && first < leadingBase + leadingCount && second >= vowelBase &&
        second < vowelBase + vowelCount)
        return static_cast<char16_t>(
            syllableBase + ((first - leadingBase) * vowelCount + (second - vowelBase)) * trailingCount);
    const int s = first - syllableBase;
    if (s >= 0 && s < syllableCount && s % trailingCount == 0 && second > trailingBase &&
        second < trailingBase + trailingCount)
        return static_cast<char16_t>(first + (second - trailingBase));
    const std::uint32_t pair = std::uint32_t{first} << 16 | second;
    auto it = std::lower_bound(canonicalCompositions.begin(), canonicalCompositions.end(), pair,
                               [](const CComposition& c, std::uint32_t key) { return c.Pair < key; });
    return it != canonicalCompositions.end() && it->Pair == pair ? it->Composite : 0;
}
} // namespace

Korv::CUnicodeString ComposeCanonically(const Korv::CUnicodeString& text)
{
    std::u16string decomposed;
    decomposed.reserve(static_cast<size_t>(text.Length()) * 2);
    for (const char16_t c : text.Std())
        AppendDecomposed(decomposed, c);
    PutInCanonicalOrder(decomposed);

    std::u16string out;
    out.reserve(decomposed.size());
    size_t starter = std::u16string::npos;
    int lastClass = 0; // of the last character kept
    for (const char16_t c : decomposed)
    {
        const int cls = CombiningClassOf(c);
        if (starter != std::u16string::npos)
        {
            // Nothing between the starter and c may have class 0 or a class not below c's.
            const bool adjacent = out.size() - 1 == starter;
            if (adjacent || (lastClass != 0 && lastClass < cls))
                if (const char16_t composite = Compose(out[starter], c))
                {
                    out[starter] = composite;
                    continue;
                }
        }
        if (cls == 0)
            starter = out.size();
        lastClass = cls;
        out += c;
    }
    return Korv::CUnicodeString(std::move(out));
}
} // namespace Glyphery
