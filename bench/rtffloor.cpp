/*
 * Measures the least work an RTF reader must do: RtfFloorPass loads the whole file into memory and
 * hands the bytes to CountRtfTokens, which walks them once, picks the token kind from its first
 * byte and keeps only totals.
 */
#include "rtffloor.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace Bench
{
namespace
{
bool IsLetter(unsigned char c)
{
    // Bit 0x20 folds upper case to lower, and the unsigned cast wraps anything below 'a' to a
    // large value, so one comparison checks both ends: 'Q' gives 16, '@' gives 255.
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26;
}
bool IsDigit(unsigned char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}
} // namespace

CRtfTokenCounts CountRtfTokens(const char* bytes, std::size_t size)
{
    CRtfTokenCounts counts;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = p + size;
    long parameters = 0;
    while (p < end)
    {
        switch (*p)
        {
        case '{':
        case '}':
            ++counts.groups;
            ++p;
            break;
        case '\r':
        case '\n':
            ++p;
            break;
        case '\\':
            // A backslash as the last byte ends the pass and counts as no token.
            if (++p == end)
                break;
            if (!IsLetter(*p))
            {
                // \'hh carries two hex digits.
                p += *p == '\'' ? (end - p >= 3 ? 3 : end - p) : 1;
                // Near the end the step above shrinks to the bytes left, so p never passes end.
                ++counts.symbols;
                break;
            }
            while (p < end && IsLetter(*p))
                ++p;
            if (p < end && (*p == '-' || IsDigit(*p)))
            {
                long value = 0;
                const bool negative = *p == '-';
                p += negative;
                while (p < end && IsDigit(*p))
                    value = value * 10 + (*p++ - '0');
                parameters += negative ? -value : value;
            }
            // One space after a control word is its delimiter and belongs to it; a second space
            // would start a text run.
            if (p < end && *p == ' ')
                ++p;
            ++counts.words;
            break;
        default:
            while (p < end && *p != '\\' && *p != '{' && *p != '}' && *p != '\r' && *p != '\n')
                ++p;
            ++counts.textRuns;
            break;
        }
    }
    // The parameters' sum keeps their parsing in the pass.
    counts.words += parameters == -1;
    return counts;
}

CRtfTokenCounts RtfFloorPass(const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot open " + path.string());
    std::vector<char> bytes(std::filesystem::file_size(path));
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return CountRtfTokens(bytes.data(), read);
}
} // namespace Bench
