// The recordings of property elements by what they are built from: each kind is built once, and
// a cache that has started again after its bound still answers each key with its own recording.
#include "docx/wmlpropertiescache.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
using OXml::CWmlRecordingCache;
using OXml::CWmlRunPropertiesKey;

CWmlRunPropertiesKey Key(int size)
{
    CWmlRunPropertiesKey key;
    key.format.Mask = Text::cfSize;
    key.format.Size = Text::measure{Text::unitHalfPoint, size};
    return key;
}

// A recording that names the key it was made for.
void Record(XmlPlatform::CEventRecording& recording, int size)
{
    recording.Characters(Korv::UnicodeStr(size));
}

std::string TextOf(const XmlPlatform::CEventRecording& recording)
{
    struct CText : XmlPlatform::CEventRecording
    {
        std::string text;
        void Characters(const Korv::CUnicodeString& t) override { text += t.ToUtf8(); }
    } sink;
    recording.SendTo(sink);
    return sink.text;
}
} // namespace

TEST(WmlPropertiesCache, BuildsEachKindOnceAndAnswersEachKeyWithItsOwnAfterStartingAgain)
{
    CWmlRecordingCache<CWmlRunPropertiesKey> cache;
    const int sizes = static_cast<int>(CWmlRecordingCache<CWmlRunPropertiesKey>::maxEntries) + 10;
    for (int round = 0; round < 2; ++round)
        for (int size = 1; size <= sizes; ++size)
        {
            const auto& recording = cache.Get(Key(size), [&](XmlPlatform::CEventRecording& r) { Record(r, size); });
            ASSERT_EQ(TextOf(recording), std::to_string(size));
        }
    // The last key is still held: it is not built again.
    EXPECT_EQ(TextOf(cache.Get(Key(sizes), [](XmlPlatform::CEventRecording& r) { Record(r, 0); })),
              std::to_string(sizes));

    // A key that differs in the style or the kept element only is another kind.
    CWmlRunPropertiesKey styled = Key(1), kept = Key(1);
    int somewhere = 0;
    styled.style = reinterpret_cast<Text::IStyle*>(&somewhere);
    kept.kept = u"<w:rPr/>";
    for (const CWmlRunPropertiesKey& other : {styled, kept})
        EXPECT_EQ(TextOf(cache.Get(other, [](XmlPlatform::CEventRecording& r) { Record(r, -1); })), "-1");
}

TEST(WmlPropertiesCache, AFailedBuildLeavesNoEntry)
{
    CWmlRecordingCache<CWmlRunPropertiesKey> cache;
    EXPECT_THROW(cache.Get(Key(7), [](XmlPlatform::CEventRecording&) { throw std::runtime_error("failed"); }),
                 std::runtime_error);
    EXPECT_EQ(TextOf(cache.Get(Key(7), [](XmlPlatform::CEventRecording& r) { Record(r, 7); })), "7");
}
