// A small reader of UnicodeData.txt for the tests of names, bidirectional classes, shaping and
// letter sets, written apart from the table generator.
#pragma once

#include <testsupport/referencedata.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Glyphery2Test
{
// Lines of semicolon-separated fields become a map from code point to entry, and decompositions
// are worked out from that map. A test calls SKIP_WITHOUT_UCD first, then ReadUcd, and passes the
// map to CanonicalDecomposition, which parses mappings with DecompositionUnits and takes combining
// classes from the same entries. Nothing is cached, so each ReadUcd call reads its file again.
struct CUcdEntry
{
    std::string Name;
    std::string Category;
    std::string Bidi;
    std::string Decomposition;
    int CombiningClass = 0;
};

inline std::string UcdPath(const char* version)
{
    return TestSupport::ReferenceDataPath(std::string("ucd/") + version + "/UnicodeData.txt");
}

// The do/while (0) joins the two checks into one statement, so the macro still works after an if
// without braces.
#define SKIP_WITHOUT_UCD()                                                                         \
    do                                                                                             \
    {                                                                                              \
        SKIP_WITHOUT_REFERENCE_DATA("ucd/5.2.0/UnicodeData.txt");                                  \
        SKIP_WITHOUT_REFERENCE_DATA("ucd/5.1.0/UnicodeData.txt");                                  \
    } while (0)

// The BMP entries of a version, ranges expanded (their members get the range's fields, no name).
inline std::map<unsigned, CUcdEntry> ReadUcd(const char* version)
{
    std::map<unsigned, CUcdEntry> out;
    std::ifstream in(UcdPath(version));
    std::string line;
    unsigned first = 0;
    while (std::getline(in, line))
    {
        std::vector<std::string> f;
        std::stringstream parts(line);
        std::string field;
        while (std::getline(parts, field, ';'))
            f.push_back(field);
        // Field 5 is the last one used. Dropping shorter lines, blank ones included, keeps the
        // indexing in range and stoul away from an empty string.
        if (f.size() < 6)
            continue;
        const unsigned cp = static_cast<unsigned>(std::stoul(f[0], nullptr, 16));
        // The data is sorted by code point, so the first one above the BMP ends the reading.
        if (cp > 0xFFFF)
            break;
        CUcdEntry e{f[1], f[2], f[4], f[5], std::stoi(f[3])};
        if (f[1].find(", First>") != std::string::npos)
        {
            // A First line only records where the range starts. The Last line that follows fills
            // both ends and all between, as from AC00 to D7A3.
            first = cp;
            continue;
        }
        if (f[1].find(", Last>") != std::string::npos)
        {
            for (unsigned c = first; c <= cp; ++c)
                out[c] = CUcdEntry{"", f[2], f[4], "", 0};
            continue;
        }
        out[cp] = e;
    }
    return out;
}

// "<final> 0628" -> tag "<final>", units {0x0628}.
inline std::u16string DecompositionUnits(const std::string& field, std::string* tag = nullptr)
{
    std::stringstream in(field);
    std::string part;
    std::u16string units;
    while (in >> part)
    {
        if (part[0] == '<')
        {
            // The caller's string is written only when a tag is found, so it has to be empty
            // beforehand for "no tag" to be recognised.
            if (tag)
                *tag = part;
            continue;
        }
        units += static_cast<char16_t>(std::stoul(part, nullptr, 16));
    }
    return units;
}
// The full canonical decomposition, marks in canonical order.
inline std::u16string CanonicalDecomposition(const std::map<unsigned, CUcdEntry>& ucd, const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text)
    {
        auto it = ucd.find(c);
        std::string tag;
        const std::u16string parts = it == ucd.end() ? std::u16string() : DecompositionUnits(it->second.Decomposition, &tag);
        // A tag marks a compatibility mapping, which canonical decomposition leaves alone.
        // Untagged mappings are expanded again: 1EA5 gives 00E2 0301, then 0061 0302 0301.
        if (parts.empty() || !tag.empty())
            out += c;
        else
            out += CanonicalDecomposition(ucd, parts);
    }
    auto ccc = [&](char16_t c) {
        auto it = ucd.find(c);
        return it == ucd.end() ? 0 : it->second.CombiningClass;
    };
    // A stable insertion sort by combining class. Class 0 neither moves nor is passed, so marks
    // stay behind their base. In 0061 0302 0323 the classes are 0, 230 and 220, which gives 0061
    // 0323 0302.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && ccc(out[j]) != 0 && ccc(out[j - 1]) > ccc(out[j]); --j)
            std::swap(out[j], out[j - 1]);
    return out;
}
} // namespace Glyphery2Test
