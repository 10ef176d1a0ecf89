// Vietnamese composites, with Python's unicodedata as the oracle of composition.
#include "charclass_test_support.h"

#include <glyphery/vietnamese.h>

#include <thread>

namespace
{
using namespace Unicode;
using CharClassTest::FromUnits;
using CharClassTest::Units;

std::string Rewrite(const std::string& units)
{
    return Units(DecomposeVietnameseTextForMicrosoft(Korv::CUnicodeString(FromUnits(units))).Std());
}

// First in this file, so that the threads race for the first fill of the map.
TEST(Vietnamese, BuildsItsMapOnceUnderConcurrentFirstCalls)
{
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = Rewrite("1EF9 0020 1EA4"); });
    for (std::thread& t : threads)
        t.join();
    for (const std::string& r : results)
        EXPECT_EQ(r, "0079 0303 0020 00C2 0301");
}

TEST(Vietnamese, SplitsToneMarksFromTheirVowels)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1EA5", "00E2 0301"},
        {"1EAF", "0103 0301"},
        {"1EF5", "0079 0323"},
        {"1EC7", "00EA 0323"},           // the dot below comes first in the decomposition
        {"0065 0323 0302", "00EA 0323"}, // composed first, whatever the order of the marks
        {"0061 0301", "0061 0301"},
        {"00E2", "00E2"},
        {"0144", "0144"}, // the same accent on a letter that is not a Vietnamese vowel
        {"0041 0308", "00C4"},
        {"1112 1161 11AB", "D55C"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Rewrite(text), expected) << text;
    // The map is built once; later calls give the same result.
    EXPECT_EQ(Rewrite("1EA5"), "00E2 0301");
}

TEST(Vietnamese, AgreesWithCanonicalCompositionOfPython)
{
    SKIP_WITHOUT_PYTHON();
    SKIP_WITHOUT_DATA("ucd/5.2.0/UnicodeData.txt");
    const std::string command = std::string(CharClassTest::python) + " '" + QUILLEX_SOURCE_DIR +
                                "/glyphery/tests/vietnamese_oracle.py' '" +
                                CharClassTest::DataPath("ucd/5.2.0/UnicodeData.txt") + "'";
    int status = 0;
    const std::string output = CharClassTest::RunCommand(command, status);
    ASSERT_EQ(status, 0) << command;
    std::istringstream lines(output);
    std::string line;
    int cases = 0, failures = 0;
    while (std::getline(lines, line))
    {
        const size_t semicolon = line.find(';');
        ASSERT_NE(semicolon, std::string::npos) << line;
        const std::string input = line.substr(0, semicolon), expected = line.substr(semicolon + 1);
        ++cases;
        if (Rewrite(input) != expected && ++failures <= 20)
            ADD_FAILURE() << input << " gives " << Rewrite(input) << ", expected " << expected;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GE(cases, 360); // at least the 120 composites in three forms
}
} // namespace
