// An archive that names one of the library's registered classes without an archive form is a
// damaged archive, not a fault of ours.
#include <korv/archive.h>
#include <korv/object.h>

#include <testsupport/archives.h>

#include <gtest/gtest.h>

TEST(ArchiveForm, StyleToolsCannotBeLoaded)
{
    ASSERT_TRUE(Korv::IsRegisteredClassName(u"ZVK.Text.StyleTools"));
    EXPECT_FALSE(Korv::IsLoadableClassName(u"ZVK.Text.StyleTools"));
    const std::string bytes =
        TestSupport::Store([](Korv::CArchive& ar) { ar << Korv::CUnicodeString(u"ZVK.Text.StyleTools"); });
    try
    {
        TestSupport::Load(bytes, [](Korv::CArchive& ar) { ar.ReadObject(); });
        ADD_FAILURE() << "loaded";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_TRUE(e.Is(Korv::ERR_BAD_ARCHIVE)) << e.Describe();
    }
}
