// Helpers shared by Glyphery's tests: byte strings, the reference data folder and small readers of
// the published mapping files, written apart from the generator's.
#pragma once

#include <korv/exception.h>
#include <korv/string.h>

#include <testsupport/bytes.h>
#include <testsupport/referencedata.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#define EXPECT_INTERNAL_ERROR(statement) EXPECT_THROW(statement, Korv::CInternalError)

namespace GlypheryTest
{
using TestSupport::Bytes;
using TestSupport::Hex;
using TestSupport::Units;

inline std::string MappingsDir() { return TestSupport::ReferenceDataPath("mappings"); }

#define SKIP_WITHOUT_MAPPINGS() SKIP_WITHOUT_REFERENCE_DATA("mappings/windows-bestfit/bestfit1252.txt")

// Lines of a file read as bytes (the best-fit files carry raw bytes of their page in comments).
inline std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Sequence (one byte, or lead << 8 | trail) -> UTF-16 value.
using CMapping = std::map<unsigned, unsigned>;

// "0xNN 0xNNNN # comment"; a row without a value is undefined.
inline CMapping ReadTwoColumnTable(const std::string& path)
{
    CMapping table;
    for (const std::string& line : ReadLines(path))
    {
        auto f = Fields(line.substr(0, line.find('#')));
        if (f.size() >= 2)
            table[std::stoul(f[0], nullptr, 16)] = std::stoul(f[1], nullptr, 16);
    }
    return table;
}

struct CBestFit
{
    CMapping decode; // MBTABLE and the double-byte tables, 0x00 left out
    CMapping bestFit; // WCTABLE: character -> sequence
};

inline CBestFit ReadBestFit(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : ReadLines(path))
    {
        auto f = Fields(line.substr(0, line.find(';')));
        if (!f.empty() && f[0] != "\x1a")
            rows.push_back(f);
    }
    CBestFit result;
    size_t i = 0;
    auto hex = [](const std::string& s) { return static_cast<unsigned>(std::stoul(s, nullptr, 16)); };
    while (i < rows.size())
    {
        const auto& tag = rows[i++];
        if (tag[0] == "MBTABLE")
        {
            for (int n = std::stoi(tag[1]); n > 0; --n, ++i)
                if (hex(rows[i][0]) != 0)
                    result.decode[hex(rows[i][0])] = hex(rows[i][1]);
        }
        else if (tag[0] == "WCTABLE")
        {
            for (int n = std::stoi(tag[1]); n > 0; --n, ++i)
                result.bestFit[hex(rows[i][0])] = hex(rows[i][1]);
        }
        else if (tag[0] == "DBCSRANGE")
        {
            for (int ranges = std::stoi(tag[1]); ranges > 0; --ranges)
            {
                unsigned first = hex(rows[i][0]), last = hex(rows[i][1]);
                ++i;
                for (unsigned lead = first; lead <= last; ++lead)
                {
                    EXPECT_EQ(rows[i][0], "DBCSTABLE");
                    int n = std::stoi(rows[i++][1]);
                    for (; n > 0; --n, ++i)
                        result.decode[lead << 8 | hex(rows[i][0])] = hex(rows[i][1]);
                }
            }
        }
    }
    return result;
}

// An Apple table. Direction hints are dropped; a character followed by transcoding hints
// (U+F860..U+F87F) stands for that character; rows of several characters are left out.
inline CMapping ReadAppleTable(const std::string& path, std::set<unsigned>* hinted = nullptr)
{
    CMapping table;
    for (const std::string& line : ReadLines(path))
    {
        auto f = Fields(line.substr(0, line.find('#')));
        if (f.size() < 2)
            continue;
        std::vector<unsigned> values;
        bool hint = false;
        std::istringstream parts(f[1]);
        std::string part;
        while (std::getline(parts, part, '+'))
        {
            if (part.front() == '<')
                continue;
            unsigned v = static_cast<unsigned>(std::stoul(part, nullptr, 16));
            if (v >= 0xF860 && v <= 0xF87F)
                hint = true;
            else
                values.push_back(v);
        }
        if (values.size() != 1)
            continue;
        unsigned seq = static_cast<unsigned>(std::stoul(f[0], nullptr, 16));
        table[seq] = values[0];
        if (hint && hinted)
            hinted->insert(seq);
    }
    return table;
}
} // namespace GlypheryTest
