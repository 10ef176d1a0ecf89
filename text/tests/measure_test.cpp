/*
 * Tests the conversion of measures, pairs of a unit and an integer value, between absolute units,
 * units relative to a reference size, and pixels. A large table of expected results, printed by a
 * script, is run through ConvertMeasureInPlace, and a second table lists conversions that must
 * fail without touching the measure. The remaining tests take the lower-level functions one by
 * one: rounding, broken preconditions and the screen resolution used when the caller passes 0. The
 * last one registers a provider for the whole process, so it has to take it out again.
 */
#include "format/measureconversion.h"
#include "format/screenresolution.h"

#include <text/systemparametersinfo.h>

#include <testsupport/referencedata.h>

#include <gtest/gtest.h>

#include <climits>

using namespace Text;

namespace
{
// One row of the table. Both measures carry their unit, so the comparison also checks that the
// conversion changed the unit and not just the value.
struct ConversionCase
{
    measure from;
    int toUnit;
    measure expected;
    // Off unless a row says otherwise, so a row without the mark also proves that its conversion
    // needs no reference.
    bool withReference = false;
};

// Names the row in a failure message; the loop over the table has one line of code for all rows,
// so the line number would not tell which one failed.
std::string Describe(const ConversionCase& c)
{
    return "{" + std::to_string(c.from.Unit) + ", " + std::to_string(c.from.Value) + "} to unit " +
           std::to_string(c.toUnit);
}

// Answers 120 and not the 96 that the test sees without a provider, so the result shows which of
// the two was used.
class CFixedDpi : public ISystemParametersInfo
{
public:
    int GetScreenDpi() override { return 120; }
};
} // namespace

// The table of the next test is what the model prints today.
TEST(MeasureConversion, CasesAreTheModelsOutput)
{
    // Ties the table to the script: a row changed by hand or a changed model has to be followed by
    // pasting the script's output again.
    EXPECT_GENERATOR_REPRODUCES_ITS_OUTPUT("text/tools/make_measure_cases.py", "");
}

// Expected values come from an exact-fraction model of the conversion
// (text/tools/make_measure_cases.py, whose output is pasted below), at 96 dpi, with the reference {3, 12}
// where marked.
TEST(MeasureConversion, EveryUnitPairAgainstExactFractions)
{
    // Absolute targets round to the nearest integer, halves upwards: {5, 250} is 12.5 points and
    // gives 13 in unit 3, while {5, -250} gives -12. The percentage of unit 7 drops its fraction
    // instead: {8, 0} is 7.5 points, 62.5 percent of 12 points, and gives 62; {13, 0} is 8 points
    // and gives 66, not 67. A measure already in the target unit is left alone, so {12, 0} stays
    // {12, 0}, though it gives 150 in unit 13.
    const ConversionCase cases[] = {
        {{3, 12}, 1, {1, 4233}},
        {{3, 12}, 2, {2, 167}},
        {{3, 12}, 3, {3, 12}},
        {{3, 12}, 4, {4, 24}},
        {{3, 12}, 5, {5, 240}},
        {{3, 12}, 6, {6, 16}},
        {{3, 12}, 10, {10, 423}},
        {{3, 12}, 11, {11, 1}},
        {{3, 12}, 16, {16, 152400}},
        {{3, 12}, 7, {7, 100}, true},
        {{3, 12}, 9, {9, 240}, true},
        {{3, 12}, 12, {12, 100}, true},
        {{3, 12}, 13, {13, 100}, true},
        {{3, 12}, 14, {14, 100}, true},
        {{3, 12}, 15, {15, 200}, true},
        {{3, 18}, 1, {1, 6350}},
        {{3, 18}, 2, {2, 250}},
        {{3, 18}, 3, {3, 18}},
        {{3, 18}, 4, {4, 36}},
        {{3, 18}, 5, {5, 360}},
        {{3, 18}, 6, {6, 24}},
        {{3, 18}, 10, {10, 635}},
        {{3, 18}, 11, {11, 2}},
        {{3, 18}, 16, {16, 228600}},
        {{3, 18}, 7, {7, 150}, true},
        {{3, 18}, 9, {9, 360}, true},
        {{3, 18}, 12, {12, 150}, true},
        {{3, 18}, 13, {13, 150}, true},
        {{3, 18}, 14, {14, 150}, true},
        {{3, 18}, 15, {15, 300}, true},
        {{5, 250}, 1, {1, 4410}},
        {{5, 250}, 2, {2, 174}},
        {{5, 250}, 3, {3, 13}},
        {{5, 250}, 4, {4, 25}},
        {{5, 250}, 5, {5, 250}},
        {{5, 250}, 6, {6, 17}},
        {{5, 250}, 10, {10, 441}},
        {{5, 250}, 11, {11, 1}},
        {{5, 250}, 16, {16, 158750}},
        {{5, 250}, 7, {7, 104}, true},
        {{5, 250}, 9, {9, 250}, true},
        {{5, 250}, 12, {12, 104}, true},
        {{5, 250}, 13, {13, 104}, true},
        {{5, 250}, 14, {14, 104}, true},
        {{5, 250}, 15, {15, 208}, true},
        {{5, -250}, 1, {1, -4410}},
        {{5, -250}, 2, {2, -174}},
        {{5, -250}, 3, {3, -12}},
        {{5, -250}, 4, {4, -25}},
        {{5, -250}, 5, {5, -250}},
        {{5, -250}, 6, {6, -17}},
        {{5, -250}, 10, {10, -441}},
        {{5, -250}, 11, {11, -1}},
        {{5, -250}, 16, {16, -158750}},
        {{5, -250}, 7, {7, -104}, true},
        {{5, -250}, 9, {9, -250}, true},
        {{5, -250}, 12, {12, -104}, true},
        {{5, -250}, 13, {13, -104}, true},
        {{5, -250}, 14, {14, -104}, true},
        {{5, -250}, 15, {15, -208}, true},
        {{3, 1}, 1, {1, 353}},
        {{3, 1}, 2, {2, 14}},
        {{3, 1}, 3, {3, 1}},
        {{3, 1}, 4, {4, 2}},
        {{3, 1}, 5, {5, 20}},
        {{3, 1}, 6, {6, 1}},
        {{3, 1}, 10, {10, 35}},
        {{3, 1}, 11, {11, 0}},
        {{3, 1}, 16, {16, 12700}},
        {{3, 1}, 7, {7, 8}, true},
        {{3, 1}, 9, {9, 20}, true},
        {{3, 1}, 12, {12, 8}, true},
        {{3, 1}, 13, {13, 8}, true},
        {{3, 1}, 14, {14, 8}, true},
        {{3, 1}, 15, {15, 16}, true},
        {{16, 12700}, 1, {1, 353}},
        {{16, 12700}, 2, {2, 14}},
        {{16, 12700}, 3, {3, 1}},
        {{16, 12700}, 4, {4, 2}},
        {{16, 12700}, 5, {5, 20}},
        {{16, 12700}, 6, {6, 1}},
        {{16, 12700}, 10, {10, 35}},
        {{16, 12700}, 11, {11, 0}},
        {{16, 12700}, 16, {16, 12700}},
        {{16, 12700}, 7, {7, 8}, true},
        {{16, 12700}, 9, {9, 20}, true},
        {{16, 12700}, 12, {12, 8}, true},
        {{16, 12700}, 13, {13, 8}, true},
        {{16, 12700}, 14, {14, 8}, true},
        {{16, 12700}, 15, {15, 16}, true},
        {{11, 2}, 1, {1, 8467}},
        {{11, 2}, 2, {2, 333}},
        {{11, 2}, 3, {3, 24}},
        {{11, 2}, 4, {4, 48}},
        {{11, 2}, 5, {5, 480}},
        {{11, 2}, 6, {6, 32}},
        {{11, 2}, 10, {10, 847}},
        {{11, 2}, 11, {11, 2}},
        {{11, 2}, 16, {16, 304800}},
        {{11, 2}, 7, {7, 200}, true},
        {{11, 2}, 9, {9, 480}, true},
        {{11, 2}, 12, {12, 200}, true},
        {{11, 2}, 13, {13, 200}, true},
        {{11, 2}, 14, {14, 200}, true},
        {{11, 2}, 15, {15, 400}, true},
        {{8, 0}, 1, {1, 2646}},
        {{8, 0}, 2, {2, 104}},
        {{8, 0}, 3, {3, 8}},
        {{8, 0}, 4, {4, 15}},
        {{8, 0}, 5, {5, 150}},
        {{8, 0}, 6, {6, 10}},
        {{8, 0}, 10, {10, 265}},
        {{8, 0}, 11, {11, 1}},
        {{8, 0}, 16, {16, 95250}},
        {{8, 0}, 7, {7, 62}, true},
        {{8, 0}, 9, {9, 150}, true},
        {{8, 0}, 12, {12, 62}, true},
        {{8, 0}, 13, {13, 62}, true},
        {{8, 0}, 14, {14, 62}, true},
        {{8, 0}, 15, {15, 125}, true},
        {{8, 9}, 1, {1, 12700}},
        {{8, 9}, 2, {2, 500}},
        {{8, 9}, 3, {3, 36}},
        {{8, 9}, 4, {4, 72}},
        {{8, 9}, 5, {5, 720}},
        {{8, 9}, 6, {6, 48}},
        {{8, 9}, 10, {10, 1270}},
        {{8, 9}, 11, {11, 3}},
        {{8, 9}, 16, {16, 457200}},
        {{8, 9}, 7, {7, 300}, true},
        {{8, 9}, 9, {9, 720}, true},
        {{8, 9}, 12, {12, 300}, true},
        {{8, 9}, 13, {13, 300}, true},
        {{8, 9}, 14, {14, 300}, true},
        {{8, 9}, 15, {15, 600}, true},
        {{8, 4}, 1, {1, 4763}},
        {{8, 4}, 2, {2, 188}},
        {{8, 4}, 3, {3, 14}},
        {{8, 4}, 4, {4, 27}},
        {{8, 4}, 5, {5, 270}},
        {{8, 4}, 6, {6, 18}},
        {{8, 4}, 10, {10, 476}},
        {{8, 4}, 11, {11, 1}},
        {{8, 4}, 16, {16, 171450}},
        {{8, 4}, 7, {7, 112}, true},
        {{8, 4}, 9, {9, 270}, true},
        {{8, 4}, 12, {12, 112}, true},
        {{8, 4}, 13, {13, 112}, true},
        {{8, 4}, 14, {14, 112}, true},
        {{8, 4}, 15, {15, 225}, true},
        {{6, 96}, 1, {1, 25400}},
        {{6, 96}, 2, {2, 1000}},
        {{6, 96}, 3, {3, 72}},
        {{6, 96}, 4, {4, 144}},
        {{6, 96}, 5, {5, 1440}},
        {{6, 96}, 6, {6, 96}},
        {{6, 96}, 10, {10, 2540}},
        {{6, 96}, 11, {11, 6}},
        {{6, 96}, 16, {16, 914400}},
        {{6, 96}, 7, {7, 600}, true},
        {{6, 96}, 9, {9, 1440}, true},
        {{6, 96}, 12, {12, 600}, true},
        {{6, 96}, 13, {13, 600}, true},
        {{6, 96}, 14, {14, 600}, true},
        {{6, 96}, 15, {15, 1200}, true},
        {{1, 353}, 1, {1, 353}},
        {{1, 353}, 2, {2, 14}},
        {{1, 353}, 3, {3, 1}},
        {{1, 353}, 4, {4, 2}},
        {{1, 353}, 5, {5, 20}},
        {{1, 353}, 6, {6, 1}},
        {{1, 353}, 10, {10, 35}},
        {{1, 353}, 11, {11, 0}},
        {{1, 353}, 16, {16, 12708}},
        {{1, 353}, 7, {7, 8}, true},
        {{1, 353}, 9, {9, 20}, true},
        {{1, 353}, 12, {12, 8}, true},
        {{1, 353}, 13, {13, 8}, true},
        {{1, 353}, 14, {14, 8}, true},
        {{1, 353}, 15, {15, 16}, true},
        {{2, 1000}, 1, {1, 25400}},
        {{2, 1000}, 2, {2, 1000}},
        {{2, 1000}, 3, {3, 72}},
        {{2, 1000}, 4, {4, 144}},
        {{2, 1000}, 5, {5, 1440}},
        {{2, 1000}, 6, {6, 96}},
        {{2, 1000}, 10, {10, 2540}},
        {{2, 1000}, 11, {11, 6}},
        {{2, 1000}, 16, {16, 914400}},
        {{2, 1000}, 7, {7, 600}, true},
        {{2, 1000}, 9, {9, 1440}, true},
        {{2, 1000}, 12, {12, 600}, true},
        {{2, 1000}, 13, {13, 600}, true},
        {{2, 1000}, 14, {14, 600}, true},
        {{2, 1000}, 15, {15, 1200}, true},
        {{4, 25}, 1, {1, 4410}},
        {{4, 25}, 2, {2, 174}},
        {{4, 25}, 3, {3, 13}},
        {{4, 25}, 4, {4, 25}},
        {{4, 25}, 5, {5, 250}},
        {{4, 25}, 6, {6, 17}},
        {{4, 25}, 10, {10, 441}},
        {{4, 25}, 11, {11, 1}},
        {{4, 25}, 16, {16, 158750}},
        {{4, 25}, 7, {7, 104}, true},
        {{4, 25}, 9, {9, 250}, true},
        {{4, 25}, 12, {12, 104}, true},
        {{4, 25}, 13, {13, 104}, true},
        {{4, 25}, 14, {14, 104}, true},
        {{4, 25}, 15, {15, 208}, true},
        {{10, 2540}, 1, {1, 25400}},
        {{10, 2540}, 2, {2, 1000}},
        {{10, 2540}, 3, {3, 72}},
        {{10, 2540}, 4, {4, 144}},
        {{10, 2540}, 5, {5, 1440}},
        {{10, 2540}, 6, {6, 96}},
        {{10, 2540}, 10, {10, 2540}},
        {{10, 2540}, 11, {11, 6}},
        {{10, 2540}, 16, {16, 914400}},
        {{10, 2540}, 7, {7, 600}, true},
        {{10, 2540}, 9, {9, 1440}, true},
        {{10, 2540}, 12, {12, 600}, true},
        {{10, 2540}, 13, {13, 600}, true},
        {{10, 2540}, 14, {14, 600}, true},
        {{10, 2540}, 15, {15, 1200}, true},
        {{5, -30}, 1, {1, -529}},
        {{5, -30}, 2, {2, -21}},
        {{5, -30}, 3, {3, -1}},
        {{5, -30}, 4, {4, -3}},
        {{5, -30}, 5, {5, -30}},
        {{5, -30}, 6, {6, -2}},
        {{5, -30}, 10, {10, -53}},
        {{5, -30}, 11, {11, 0}},
        {{5, -30}, 16, {16, -19050}},
        {{5, -30}, 7, {7, -12}, true},
        {{5, -30}, 9, {9, -30}, true},
        {{5, -30}, 12, {12, -12}, true},
        {{5, -30}, 13, {13, -12}, true},
        {{5, -30}, 14, {14, -12}, true},
        {{5, -30}, 15, {15, -25}, true},
        {{7, 150}, 1, {1, 6350}, true},
        {{7, 150}, 2, {2, 250}, true},
        {{7, 150}, 3, {3, 18}, true},
        {{7, 150}, 4, {4, 36}, true},
        {{7, 150}, 5, {5, 360}, true},
        {{7, 150}, 6, {6, 24}, true},
        {{7, 150}, 10, {10, 635}, true},
        {{7, 150}, 11, {11, 2}, true},
        {{7, 150}, 16, {16, 228600}, true},
        {{7, 150}, 7, {7, 150}, true},
        {{7, 150}, 9, {9, 360}, true},
        {{7, 150}, 12, {12, 150}, true},
        {{7, 150}, 13, {13, 150}, true},
        {{7, 150}, 14, {14, 150}, true},
        {{7, 150}, 15, {15, 300}, true},
        {{12, 0}, 1, {1, 6350}, true},
        {{12, 0}, 2, {2, 250}, true},
        {{12, 0}, 3, {3, 18}, true},
        {{12, 0}, 4, {4, 36}, true},
        {{12, 0}, 5, {5, 360}, true},
        {{12, 0}, 6, {6, 24}, true},
        {{12, 0}, 10, {10, 635}, true},
        {{12, 0}, 11, {11, 2}, true},
        {{12, 0}, 16, {16, 228600}, true},
        {{12, 0}, 7, {7, 150}, true},
        {{12, 0}, 9, {9, 360}, true},
        {{12, 0}, 12, {12, 0}, true},
        {{12, 0}, 13, {13, 150}, true},
        {{12, 0}, 14, {14, 150}, true},
        {{12, 0}, 15, {15, 300}, true},
        {{13, 0}, 1, {1, 2822}, true},
        {{13, 0}, 2, {2, 111}, true},
        {{13, 0}, 3, {3, 8}, true},
        {{13, 0}, 4, {4, 16}, true},
        {{13, 0}, 5, {5, 160}, true},
        {{13, 0}, 6, {6, 11}, true},
        {{13, 0}, 10, {10, 282}, true},
        {{13, 0}, 11, {11, 1}, true},
        {{13, 0}, 16, {16, 101600}, true},
        {{13, 0}, 7, {7, 66}, true},
        {{13, 0}, 9, {9, 160}, true},
        {{13, 0}, 12, {12, 66}, true},
        {{13, 0}, 13, {13, 0}, true},
        {{13, 0}, 14, {14, 66}, true},
        {{13, 0}, 15, {15, 133}, true},
        {{12, 200}, 1, {1, 8467}, true},
        {{12, 200}, 2, {2, 333}, true},
        {{12, 200}, 3, {3, 24}, true},
        {{12, 200}, 4, {4, 48}, true},
        {{12, 200}, 5, {5, 480}, true},
        {{12, 200}, 6, {6, 32}, true},
        {{12, 200}, 10, {10, 847}, true},
        {{12, 200}, 11, {11, 2}, true},
        {{12, 200}, 16, {16, 304800}, true},
        {{12, 200}, 7, {7, 200}, true},
        {{12, 200}, 9, {9, 480}, true},
        {{12, 200}, 12, {12, 200}, true},
        {{12, 200}, 13, {13, 200}, true},
        {{12, 200}, 14, {14, 200}, true},
        {{12, 200}, 15, {15, 400}, true},
        {{9, 120}, 1, {1, 2117}, true},
        {{9, 120}, 2, {2, 83}, true},
        {{9, 120}, 3, {3, 6}, true},
        {{9, 120}, 4, {4, 12}, true},
        {{9, 120}, 5, {5, 120}, true},
        {{9, 120}, 6, {6, 8}, true},
        {{9, 120}, 10, {10, 212}, true},
        {{9, 120}, 11, {11, 1}, true},
        {{9, 120}, 16, {16, 76200}, true},
        {{9, 120}, 7, {7, 50}, true},
        {{9, 120}, 9, {9, 120}, true},
        {{9, 120}, 12, {12, 50}, true},
        {{9, 120}, 13, {13, 50}, true},
        {{9, 120}, 14, {14, 50}, true},
        {{9, 120}, 15, {15, 100}, true},
        {{15, 100}, 1, {1, 2117}, true},
        {{15, 100}, 2, {2, 83}, true},
        {{15, 100}, 3, {3, 6}, true},
        {{15, 100}, 4, {4, 12}, true},
        {{15, 100}, 5, {5, 120}, true},
        {{15, 100}, 6, {6, 8}, true},
        {{15, 100}, 10, {10, 212}, true},
        {{15, 100}, 11, {11, 1}, true},
        {{15, 100}, 16, {16, 76200}, true},
        {{15, 100}, 7, {7, 50}, true},
        {{15, 100}, 9, {9, 120}, true},
        {{15, 100}, 12, {12, 50}, true},
        {{15, 100}, 13, {13, 50}, true},
        {{15, 100}, 14, {14, 50}, true},
        {{15, 100}, 15, {15, 100}, true},
        {{14, 50}, 1, {1, 2117}, true},
        {{14, 50}, 2, {2, 83}, true},
        {{14, 50}, 3, {3, 6}, true},
        {{14, 50}, 4, {4, 12}, true},
        {{14, 50}, 5, {5, 120}, true},
        {{14, 50}, 6, {6, 8}, true},
        {{14, 50}, 10, {10, 212}, true},
        {{14, 50}, 11, {11, 1}, true},
        {{14, 50}, 16, {16, 76200}, true},
        {{14, 50}, 7, {7, 50}, true},
        {{14, 50}, 9, {9, 120}, true},
        {{14, 50}, 12, {12, 50}, true},
        {{14, 50}, 13, {13, 50}, true},
        {{14, 50}, 14, {14, 50}, true},
        {{14, 50}, 15, {15, 100}, true},
        {{7, -75}, 1, {1, -3175}, true},
        {{7, -75}, 2, {2, -125}, true},
        {{7, -75}, 3, {3, -9}, true},
        {{7, -75}, 4, {4, -18}, true},
        {{7, -75}, 5, {5, -180}, true},
        {{7, -75}, 6, {6, -12}, true},
        {{7, -75}, 10, {10, -317}, true},
        {{7, -75}, 11, {11, -1}, true},
        {{7, -75}, 16, {16, -114300}, true},
        {{7, -75}, 7, {7, -75}, true},
        {{7, -75}, 9, {9, -180}, true},
        {{7, -75}, 12, {12, -75}, true},
        {{7, -75}, 13, {13, -75}, true},
        {{7, -75}, 14, {14, -75}, true},
        {{7, -75}, 15, {15, -150}, true},
    };
    for (const ConversionCase& c : cases)
    {
        // Works on a copy because the conversion overwrites its argument, and the row is still
        // needed for the comparison and the message.
        measure m = c.from;
        // A default measure has no unit and stands for a missing reference. With 12 points as the
        // reference, 18 points are 150 percent.
        measure reference = c.withReference ? measure{unitPoint, 12} : measure();
        // The resolution is passed in, so the pixel rows do not depend on the screen of the
        // machine: at 96 dpi, 12 points are 12 * 96 / 72 = 16 pixels.
        EXPECT_TRUE(ConvertMeasureInPlace(m, c.toUnit, 96, reference)) << Describe(c);
        EXPECT_EQ(m, c.expected) << Describe(c);
    }
}

// A failed conversion must leave its argument as it was, so a caller may go on using the measure
// after an answer of false.
TEST(MeasureConversion, ImpossibleConversionsAnswerFalseAndKeepTheMeasure)
{
    const measure none{}, twelvePoints{unitPoint, 12};
    // The overflow rows follow from the table above. A point is 12700 in unit 16, so INT_MAX
    // points cannot fit into 32 bits, and INT_MIN points times 20 cannot either. 100 percent are
    // 240 in unit 9, so INT_MAX percent grow by 2.4. And 1000000000 points against a reference of
    // one twip, a twentieth of a point, are 2000000000000 percent.
    struct Case
    {
        measure from;
        int toUnit;
        // Rows that fail for another reason still get a usable reference, so a missing one cannot
        // be what makes them fail. A reference must itself be an absolute length: a percentage or
        // an unknown unit will not do, and a size of zero cannot be divided by.
        measure reference;
    } cases[] = {
        {{unitNone, 5}, unitPoint, twelvePoints},
        {{unitPoint, 5}, unitNone, twelvePoints},
        {{unitPoint, 5}, unitFontSizeStep, twelvePoints}, // unit 8 is never a target
        {{unitPoint, 5}, 17, twelvePoints},
        {{99, 5}, unitPoint, twelvePoints},
        {{unitPercent, 150}, unitPoint, none},              // no reference
        {{unitPercent, 150}, unitPoint, {unitPercent, 50}}, // relative reference
        {{unitPercent, 150}, unitPoint, {99, 12}},          // reference without a length
        {{unitPoint, 18}, unitPercent, none},
        {{unitPoint, 18}, unitPercent, {unitPoint, 0}}, // zero reference size
        {{unitPoint, 18}, unitPercent, {unit240th, 240}},
        {{99, 18}, unitPercent, twelvePoints},
        {{unitPoint, 18}, unitPercent, {99, 1}},
        {{unitPoint, INT_MAX}, unitEmu, none}, // beyond 32 bits
        {{unitPoint, INT_MIN}, unitTwip, none},
        {{unitPercent, INT_MAX}, unit240th, none},
        {{unitLarger, INT_MIN}, unitPercent, none},
        {{unitPoint, 1000000000}, unitPercent, {unitTwip, 1}},
        // intermediate products beyond 64 bits fail like results beyond 32 bits
        {{unit240th, INT_MAX}, unitPoint, {unitThousandthInch, INT_MAX}},
        {{unit240th, INT_MAX}, unitEmu, {unitPica, INT_MAX}},
    };
    for (const Case& c : cases)
    {
        measure m = c.from;
        EXPECT_FALSE(ConvertMeasureInPlace(m, c.toUnit, 96, c.reference))
            << c.from.Unit << "/" << c.from.Value << " to " << c.toUnit;
        // Checks unit and value together, so a conversion that had already switched the unit
        // before it failed would show up here.
        EXPECT_EQ(m, c.from);
    }

    measure empty{};
    EXPECT_TRUE(ConvertMeasureInPlace(empty, unitNone, 96, none)); // to its own unit, even none
    // No unit has the number 42, yet the conversion succeeds: equal units are settled before the
    // unit is looked at. To a different unit an unknown one fails, as 99 does above.
    measure odd{42, 7};
    EXPECT_TRUE(ConvertMeasureInPlace(odd, 42, 96, none));
    EXPECT_EQ(odd, (measure{42, 7}));
}

TEST(MeasureConversion, Rounding)
{
    EXPECT_EQ(RoundRational(5, 2), 3);
    // Halves go up, towards positive infinity, not away from zero: -2.5 gives -2 and -3.5 gives
    // -3. The table above depends on this for its negative rows.
    EXPECT_EQ(RoundRational(-5, 2), -2);
    EXPECT_EQ(RoundRational(-7, 2), -3);
    // The extremes of 64 bits must come back unchanged, so the rounding may not pass through a
    // 64-bit sum such as 2 * n + d, which would overflow.
    EXPECT_EQ(RoundRational(INT64_MAX, 1), INT64_MAX);
    EXPECT_EQ(RoundRational(INT64_MIN, 1), INT64_MIN);
    EXPECT_EQ(RoundToInt(2.5), 3);
    // Differs from RoundRational, which takes the same -2.5 to -2: here halves go away from zero.
    // The two cannot be swapped for negative values.
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(66.67), 67);
    // Values outside the range of int are held at its ends. A plain cast of such a double would be
    // undefined behaviour. ConvertMeasureInPlace, in contrast, answers false when a result does
    // not fit.
    EXPECT_EQ(RoundToInt(1e12), INT_MAX);
    EXPECT_EQ(RoundToInt(-1e12), INT_MIN);
}

TEST(MeasureConversion, BrokenPreconditionsAreInternalErrors)
{
    // Starts as true so that the check further down shows MeasureToPoints setting it to false.
    bool ok = true;
    // These two functions need a real resolution for pixels and do not turn to the screen for it.
    // A resolution of 0 is accepted one level up, by ConvertMeasureInPlace, as the next test
    // shows.
    EXPECT_THROW(MeasureToPoints({unitPixel, 96}, ok, 0, {}), Korv::CInternalError);
    EXPECT_THROW(PointsToMeasure(unitPixel, ok, 0, Korv::rational(12)), Korv::CInternalError);
    measure m{unitPoint, 3};
    // Points are an absolute unit, and this function accepts just the relative ones; being called
    // with another is an error of the caller, not a failed conversion.
    EXPECT_THROW(NormalizeRelativeMeasure(m), Korv::CInternalError);
    // The value 240 would be fine, as it is 100 percent in unit 9. What breaks the precondition is
    // the target, an absolute unit.
    EXPECT_THROW(RelativeFromUnit9(240, unitTwip), Korv::CInternalError);

    // Without a reference the relative measure has no size. The -1 that comes back could also be a
    // real length, since negative measures are allowed, so a caller has to go by the flag.
    EXPECT_EQ(MeasureToPoints({unit240th, 120}, ok, 96, {}), Korv::rational(-1));
    EXPECT_FALSE(ok);
    // A step below the range counts as the lowest one: -5 gives 7.5 points, the same as step 0 in
    // the table, where it is 150 twips. The flag is set back to true, so it needs no reset between
    // calls.
    EXPECT_EQ(MeasureToPoints({unitFontSizeStep, -5}, ok, 96, {}), Korv::rational(15, 2));
    EXPECT_TRUE(ok);
}

TEST(MeasureConversion, ScreenResolution)
{
    // No provider is registered: the platform's screen.
    EXPECT_EQ(GetScreenResolution(), 96);
    measure m{unitPixel, 96};
    // A resolution of 0 means that of the screen: 96 pixels at 96 dpi are one inch, 72 points.
    EXPECT_TRUE(ConvertMeasureInPlace(m, unitPoint, 0, {}));
    EXPECT_EQ(m, (measure{unitPoint, 72}));

    Korv::RegisterClass<CFixedDpi>(systemParametersInfoClassName);
    // At 120 dpi these pixels are one inch again; at 96 dpi they would be 90 points. The earlier
    // calls already used 96, so the test also fails if that resolution is remembered.
    m = {unitPixel, 120};
    bool converted = ConvertMeasureInPlace(m, unitPoint, 0, {});
    // The result is kept in a variable so that the provider is gone before the checks run,
    // whatever they find. Left registered, it would give later tests in the same process 120 dpi.
    Korv::UnregisterCreateObjectFunction(typeid(CFixedDpi));
    EXPECT_TRUE(converted);
    EXPECT_EQ(m, (measure{unitPoint, 72}));
}
