// Property elements written anew, recorded by what they are built from, so that a run or a
// paragraph formatted like an earlier one costs a lookup instead of a DOM loaded, merged and
// walked. The cache lives for one export; it holds a bounded number of entries.
#pragma once

#include <text/formats.h>
#include <xmlplatform/recording.h>

#include <korv/string.h>

#include <cstddef>
#include <functional>
#include <unordered_map>

namespace Text
{
class IStyle;
}

namespace OXml
{
// What a w:rPr written anew is made of: the element kept at import, the run's own format and its
// character style.
struct CWmlRunPropertiesKey
{
    Korv::CUnicodeString kept;
    Text::CCharFormat format;
    Text::IStyle* style = nullptr;
    friend bool operator==(const CWmlRunPropertiesKey&, const CWmlRunPropertiesKey&) = default;
};

// What a w:pPr written anew is made of, when it closes no section: the kept element, the
// paragraph's format and style, the numbering it is given (numbered false: none written) and the
// properties of its paragraph mark.
struct CWmlParagraphPropertiesKey
{
    Korv::CUnicodeString kept;
    Text::CBlockFormat format;
    Text::IStyle* style = nullptr;
    bool mainStory = false;
    bool numbered = false;
    int numberingId = 0;
    int numberingLevel = 0;
    int outlineLevel = 0; // 1 to 9 when the paragraph itself must carry it, else 0
    CWmlRunPropertiesKey mark;
    friend bool operator==(const CWmlParagraphPropertiesKey&, const CWmlParagraphPropertiesKey&) = default;
};

struct CWmlPropertiesKeyHash
{
    std::size_t operator()(const CWmlRunPropertiesKey& key) const;
    std::size_t operator()(const CWmlParagraphPropertiesKey& key) const;
};

// Recordings by key. An entry is made by the caller's function, which records into it; one that
// fails leaves no entry behind.
template <class Key> class CWmlRecordingCache
{
public:
    // Past this, the cache starts again empty, so that a document whose every run differs holds
    // no more than this many recordings.
    static constexpr std::size_t maxEntries = 1024;

    const XmlPlatform::CEventRecording& Get(const Key& key,
                                            const std::function<void(XmlPlatform::CEventRecording&)>& make)
    {
        if (const auto found = m_entries.find(key); found != m_entries.end())
            return found->second;
        if (m_entries.size() >= maxEntries)
            m_entries.clear();
        XmlPlatform::CEventRecording recording;
        make(recording);
        return m_entries.emplace(key, std::move(recording)).first->second;
    }

private:
    std::unordered_map<Key, XmlPlatform::CEventRecording, CWmlPropertiesKeyHash> m_entries;
};

struct CWmlPropertiesCache
{
    CWmlRecordingCache<CWmlRunPropertiesKey> runs;
    CWmlRecordingCache<CWmlParagraphPropertiesKey> paragraphs;
};
} // namespace OXml
