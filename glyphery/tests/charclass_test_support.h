// Helpers of the case, mark, Hangul, block and Vietnamese tests: a small reader of the character
// database files, written apart from the table generator, and a runner of the system Python.
#pragma once

#include "glyphery_test_support.h"

#include <testsupport/command.h>

#include <korv/exception.h>
#include <korv/string.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace CharClassTest
{
// Reads the character database into a map from code point to entry and turns hex text into UTF-16,
// so tests can compare the library with the published data. Database is the entry point: on the
// first request for a version it calls ReadDatabase, which cuts lines with Split and numbers with
// Hex, and later requests share the cached map. A file that cannot be opened gives an empty map
// rather than an error, so a test has to skip on missing data before it asks.
struct CDatabaseEntry
{
    std::string Name;
    std::string Category;
    int CombiningClass = 0;
    std::string Decomposition; // as in the file, tag included
    unsigned Upper = 0;        // 0: no simple mapping
    unsigned Lower = 0;
};
using CDatabase = std::map<unsigned, CDatabaseEntry>;

inline std::string DataPath(const std::string& relative)
{
    return TestSupport::ReferenceDataPath(relative);
}

#define SKIP_WITHOUT_DATA(relative) SKIP_WITHOUT_REFERENCE_DATA(relative)

// Empty fields between separators are kept, but one after the last separator is not: "a;;" gives
// "a" and "", two fields.
inline std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, separator))
        fields.push_back(field);
    return fields;
}

// An empty field means no mapping and becomes 0; text that does not start as a hex number makes
// std::stoul throw.
inline unsigned Hex(const std::string& s)
{
    return s.empty() ? 0 : static_cast<unsigned>(std::stoul(s, nullptr, 16));
}

// The BMP entries of UnicodeData.txt of a version ("5.1.0"); ranges are left out.
inline CDatabase ReadDatabase(const std::string& version)
{
    CDatabase out;
    std::ifstream in(DataPath("ucd/" + version + "/UnicodeData.txt"));
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> f = Split(line, ';');
        // A full line has 15 fields, but Split drops an empty last one, so 14 is the usual count
        // for a character without a title mapping.
        if (f.size() < 14)
            continue;
        const unsigned cp = Hex(f[0]);
        // The file is sorted by code point, so the first one above the BMP ends the reading.
        if (cp > 0xFFFF)
            break;
        if (f[1].find(", First>") != std::string::npos || f[1].find(", Last>") != std::string::npos)
            continue;
        out[cp] = CDatabaseEntry{f[1], f[2], std::stoi(f[3]), f[5], Hex(f[12]), Hex(f[13])};
    }
    return out;
}

inline const CDatabase& Database(const std::string& version)
{
    // References into a std::map survive later insertions, so a caller may hold one version while
    // another is loaded.
    static std::map<std::string, CDatabase> cache;
    auto it = cache.find(version);
    if (it == cache.end())
        it = cache.emplace(version, ReadDatabase(version)).first;
    return it->second;
}

// "0044 017D" (after an optional tag) as UTF-16.
inline std::u16string DecompositionText(const std::string& field)
{
    std::u16string out;
    for (const std::string& part : Split(field, ' '))
        if (!part.empty() && part[0] != '<')
            out += static_cast<char16_t>(Hex(part));
    return out;
}

using GlypheryTest::Units;

// Reads the same way as DecompositionText but knows no tags: a part such as "<compat>" would make
// Hex throw.
inline std::u16string FromUnits(const std::string& hex)
{
    std::u16string out;
    for (const std::string& part : Split(hex, ' '))
        if (!part.empty())
            out += static_cast<char16_t>(Hex(part));
    return out;
}

constexpr const char* python = "/usr/bin/python3";

// GTEST_SKIP returns from the enclosing function, so this belongs in the test body itself; called
// in a helper it would leave just the helper.
#define SKIP_WITHOUT_PYTHON()                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (::access(::CharClassTest::python, X_OK) != 0)                                                    \
            GTEST_SKIP() << ::CharClassTest::python << " is not installed";                                  \
    } while (0)

using TestSupport::RunCommand;
} // namespace CharClassTest

#ifndef EXPECT_INTERNAL_ERROR
// The guard lets a header included earlier supply its own definition.
#define EXPECT_INTERNAL_ERROR(statement) EXPECT_THROW(statement, Korv::CInternalError)
#endif
