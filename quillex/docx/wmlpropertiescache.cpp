/*
 * Hashes the run and paragraph keys of the recording caches, the paragraph hash taking in that of
 * its mark.
 */
#include "docx/wmlpropertiescache.h"

namespace OXml
{
namespace
{
// The seed is shifted into the result, so the order of the values counts.
std::size_t Mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}
} // namespace

// Equality compares whole keys, so a member left out here costs collisions, never a wrong
// recording. Styles count by address.
std::size_t CWmlPropertiesKeyHash::operator()(const CWmlRunPropertiesKey& key) const
{
    const Text::CCharFormat& f = key.format;
    std::size_t h = key.kept.HashKey();
    for (std::size_t value : {std::size_t(f.FontName.HashKey()), std::size_t(f.Size.Value), std::size_t(f.Flags),
                              std::size_t(f.Mask), std::size_t(f.TextColor), std::hash<const void*>()(key.style)})
        h = Mix(h, value);
    return h;
}

std::size_t CWmlPropertiesKeyHash::operator()(const CWmlParagraphPropertiesKey& key) const
{
    const Text::CBlockFormat& f = key.format;
    std::size_t h = Mix(key.kept.HashKey(), (*this)(key.mark));
    // Levels below 16 stay apart from the next id: id 2 with level 3 gives 35.
    for (std::size_t value : {std::size_t(f.Mask), std::size_t(f.Flags), std::size_t(f.Alignment),
                              std::size_t(f.FirstLineIndent.Value), std::size_t(f.ListType),
                              std::size_t(key.numberingId * 16 + key.numberingLevel), std::hash<const void*>()(key.style)})
        h = Mix(h, value);
    return h;
}
} // namespace OXml
