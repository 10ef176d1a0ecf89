// Helpers shared by Glyphery's tests: byte strings, the reference data folder and small readers of
// the published mapping files, written apart from the generator's.
#pragma once

#include <korv/exception.h>
#include <korv/string.h>

#include <testsupport/bytes.h>
#include <testsupport/referencedata.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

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

// Bytes placed at the very end of a readable page with an unreadable page after it, so that a
// read past them faults at once instead of reading whatever lies there.
class CGuardedBytes
{
public:
    CGuardedBytes() : m_page(static_cast<size_t>(::sysconf(_SC_PAGESIZE)))
    {
        void* p = ::mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        m_base = static_cast<char*>(p);
        if (::mprotect(m_base + m_page, m_page, PROT_NONE) != 0)
            throw std::runtime_error("mprotect failed");
    }
    ~CGuardedBytes() { ::munmap(m_base, 2 * m_page); }
    CGuardedBytes(const CGuardedBytes&) = delete;
    CGuardedBytes& operator=(const CGuardedBytes&) = delete;

    // Copies the bytes so that the last of them is the last readable one; answers their start.
    const char* Place(const std::string& bytes)
    {
        if (bytes.size() > m_page)
            throw std::length_error("more than a page");
        char* start = m_base + m_page - bytes.size();
        std::memcpy(start, bytes.data(), bytes.size());
        return start;
    }

private:
    size_t m_page;
    char* m_base = nullptr;
};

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
