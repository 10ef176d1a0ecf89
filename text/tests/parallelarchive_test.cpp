// The parallel text's archive: fragments once each in chain order, both documents, the text's own
// attributes; damaged archives are refused with a check error, never a crash.
#include "parallel_helpers.h"

#include "engine/repeatobjectcollection.h"

#include <testsupport/archives.h>

using namespace Text;
using namespace TextTests;
using TestSupport::Load;
using TestSupport::Store;
using namespace std::string_literals;

namespace
{
struct CParallelArchive : CParallelFixture
{
    void SetUp() override
    {
        Korv::CPtr<Korv::IObject> mark = FillThreeFragments();
        text->SetAttribute(u"own", mark.Get());
        ASSERT_EQ(Chain(), "ab/|x/ cd/| ef/|yz/");
    }
    std::string StoreText(CParallelText& t)
    {
        return Store([&](Korv::CArchive& ar) { t.Serialize(ar); });
    }
    void LoadText(const std::string& bytes, CParallelText& t)
    {
        Load(bytes, [&](Korv::CArchive& ar) { t.Serialize(ar); });
    }
};

TEST_F(CParallelArchive, RoundTripKeepsTheChainAlignmentAndAttributes)
{
    const std::string bytes = StoreText(*text);
    Korv::CPtr<CParallelText> loaded = MakeParallelText();
    CChainTrace trace;
    loaded->AddListener(&trace);
    LoadText(bytes, *loaded);
    loaded->RemoveListener(&trace);
    // The fragment the new text had leaves with its notification.
    EXPECT_EQ(trace.trace, std::vector<std::string>{"removed"});
    std::swap(text, loaded);
    EXPECT_EQ(Chain(), "ab/|x/ cd/| ef/|yz/");
    ExpectWhole();
    EXPECT_NE(Fr(1)->GetAttribute(u"note"), nullptr);
    EXPECT_EQ(Fr(0)->GetAttribute(u"note"), nullptr);
    EXPECT_NE(text->GetAttribute(u"own"), nullptr);
    EXPECT_EQ(StoreText(*text), bytes);
}

TEST_F(CParallelArchive, EachFragmentIsWrittenOnceAndItsCharactersReferToItsKey)
{
    const std::string bytes = StoreText(*text);
    auto count = [&](const std::string& name)
    {
        size_t n = 0;
        for (size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1))
            ++n;
        return n;
    };
    // Four fragment records (the chain and the note one of them carries), their class names in
    // UTF-16, and the attribute name once, as an 8-bit string: the documents refer to it and to
    // the fragments by index and key.
    EXPECT_EQ(count("Z\0V\0K\0.\0T\0e\0x\0t\0.\0F\0r\0"s), 4u);
    EXPECT_EQ(count("\x0BZVK.Text.Fr"s), 1u);
}

TEST_F(CParallelArchive, TextWithoutFragmentsRoundTrips)
{
    Korv::CPtr<CParallelText> bare(new CParallelText(false));
    const std::string bytes = StoreText(*bare);
    Korv::CPtr<CParallelText> loaded(new CParallelText(false));
    LoadText(bytes, *loaded);
    EXPECT_EQ(loaded->GetFragmentCount(), 0);
    EXPECT_EQ(loaded->GetFirstFragment(), nullptr);
}

TEST_F(CParallelArchive, CharactersOutOfChainOrderAreNotIntegral)
{
    // Side 0's first two paragraphs swap their fragments without the ranges knowing.
    auto ps = Paragraphs(0);
    ps[0]->SetObject(fragmentAttributeName, Fr(1), 0, 3);
    ps[1]->SetObject(fragmentAttributeName, Fr(0), 0, 3);
    const std::string bytes = StoreText(*text);
    Korv::CPtr<CParallelText> loaded = MakeParallelText();
    try
    {
        LoadText(bytes, *loaded);
        ADD_FAILURE() << "loaded";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_TRUE(e.Is(ERR_PARALLEL_TEXT_IS_NOT_INTEGRAL));
    }
}

TEST_F(CParallelArchive, DamagedArchivesAreRefusedWithACheckError)
{
    const std::string good = StoreText(*text);
    auto int32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // A chain naming an object that is no fragment, and the same fragment twice.
    const std::string notFragment = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection operation;
            ar << std::int32_t{1};
            Korv::CPtr<Korv::IObject> document(static_cast<ITextDocument*>(new CTextDocument()));
            operation.WriteObject(ar, document.Get());
        });
    const std::string twice = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection operation;
            ar << std::int32_t{2};
            operation.WriteObject(ar, static_cast<IParallelFragment*>(Fr(0)));
            operation.WriteObject(ar, static_cast<IParallelFragment*>(Fr(0)));
        });
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"negative count", int32(-1) + good.substr(4)},
        {"count beyond the bytes", int32(0x7FFFFFFF) + good.substr(4)},
        {"not a fragment", notFragment},
        {"a fragment twice", twice},
    };
    auto expectRefused = [&](const std::string& bytes, const std::string& what)
    {
        Korv::CPtr<CParallelText> loaded = MakeParallelText();
        try
        {
            LoadText(bytes, *loaded);
            ADD_FAILURE() << what << ": loaded";
        }
        catch (const Korv::CCheckException& e)
        {
            EXPECT_TRUE(e.Is(Korv::ERR_BAD_ARCHIVE)) << what << ": " << e.Describe();
        }
        catch (const Korv::CException& e)
        {
            ADD_FAILURE() << what << ": " << e.Describe();
        }
    };
    for (const Case& c : cases)
        expectRefused(c.bytes, c.what);
    // Cut short anywhere.
    for (size_t n = 0; n < good.size(); ++n)
        expectRefused(good.substr(0, n), "cut at " + std::to_string(n));
}
} // namespace
