#include <korv/archive.h>

#include <gtest/gtest.h>

#include <climits>

using namespace Korv;

namespace
{
std::string Store(const std::function<void(CArchive&)>& write)
{
    CMemoryFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
    }
    return file.ToString().Std();
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes)
        out += Str(c).Std() + " ";
    if (!out.empty())
        out.pop_back();
    return out;
}
} // namespace

TEST(Archive, CompactIntegerBytes)
{
    struct Case
    {
        int value;
        const char* bytes;
    } cases[] = {
        {0, "00"},
        {1, "01"},
        {254, "FE"},
        {255, "FF FF 00 00 00"},
        {-1, "FF FF FF FF FF"},
        {INT_MAX, "FF FF FF FF 7F"},
        {INT_MIN, "FF 00 00 00 80"},
    };
    for (const Case& c : cases)
    {
        std::string bytes = Store([&](CArchive& ar) { ar.WriteSmallValue(c.value); });
        EXPECT_EQ(Hex(bytes), c.bytes) << c.value;
        CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(ar.ReadSmallValue(), c.value);
    }
}
