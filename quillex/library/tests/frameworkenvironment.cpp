// The framework's tests run in a process without libquillex: they start the same sequence here.
#include "library/startup.h"

#include <gtest/gtest.h>

namespace
{
const char testHandle = 0;

class CFrameworkEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_startup = Quillex::StartLibrary("quillex-tests", &testHandle);
        ASSERT_FALSE(m_startup->Failed());
    }
    void TearDown() override { m_startup.reset(); }

private:
    std::unique_ptr<Korv::CLibraryStartup> m_startup;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new CFrameworkEnvironment);
} // namespace
