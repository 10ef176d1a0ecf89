// The reference data (Unicode and code-page files) that table tests and generators read, and the
// freshness check of the committed generator output.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace TestSupport
{
// relative below QUILLEX_REFERENCE_DATA.
std::string ReferenceDataPath(const std::string& relative);
bool HaveReferenceData(const std::string& relative);
// "--data '<reference data>'", for generators that read it.
std::string ReferenceDataArgument();

// The exit status a generator gives when one of its inputs is not there.
constexpr int generatorInputMissing = 77;
// Runs QUILLEX_SOURCE_DIR/script --check with the arguments; answers its exit status (77 too when
// the system Python is missing) and sets output to what it printed.
int RunGeneratorCheck(const std::string& script, const std::string& arguments, std::string& output);
} // namespace TestSupport

// Skips the test, with a message, when a file of the reference data is absent.
#define SKIP_WITHOUT_REFERENCE_DATA(relative)                                                      \
    do                                                                                             \
    {                                                                                              \
        if (!::TestSupport::HaveReferenceData(relative))                                           \
            GTEST_SKIP() << ::TestSupport::ReferenceDataPath(relative) << " not found";            \
    } while (0)

// The generator reproduces its committed output; skipped when its inputs are absent.
#define EXPECT_GENERATOR_REPRODUCES_ITS_OUTPUT(script, arguments)                                  \
    do                                                                                             \
    {                                                                                              \
        std::string generatorOutput_;                                                              \
        const int status_ = ::TestSupport::RunGeneratorCheck(script, arguments, generatorOutput_); \
        if (status_ == ::TestSupport::generatorInputMissing)                                       \
            GTEST_SKIP() << script << ": an input is missing: " << generatorOutput_;               \
        EXPECT_EQ(status_, 0) << script << ":\n" << generatorOutput_;                              \
    } while (0)
