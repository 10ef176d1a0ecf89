// The metadata information object ("ZVK.Qlx.MetadataInfo") and the conversions of the sources'
// time notations into its values.
#pragma once

#include <quillex/metadatainfo.h>

#include <korv/hashmap.h>
#include <korv/time.h>

#include <utility>
#include <vector>

namespace Quillex
{
// The class of document properties, and the document attribute an import keeps them under.
inline constexpr const char16_t* metadataInfoClassName = u"ZVK.Qlx.MetadataInfo";

class CMetadataInfo : public IMetadataInfo
{
public:
    CMetadataInfo();
    void SetValue(const Korv::CUnicodeString& key, const Korv::CUnicodeString& value) override;
    bool GetValue(const Korv::CUnicodeString& key, Korv::CUnicodeString& value) const override;
    void GetKeys(Korv::CArray<Korv::CUnicodeString>& keys) const override;
    bool GetKeyDisplayName(const Korv::CUnicodeString& key, Korv::CUnicodeString& name) const override;
    bool RemoveValue(const Korv::CUnicodeString& key) override;
    void RemoveAll() override;
    void Serialize(Korv::CArchive& ar) override;

private:
    Korv::CHashMap<Korv::CUnicodeString, Korv::CUnicodeString> m_values;
};

// A custom (user-defined) property is kept under this prefix followed by its name.
inline constexpr const char16_t* userPropertyPrefix = u"user:";
// The custom properties of the info as (name, value), sorted by name; empty names and values are
// left out.
std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>> GetUserProperties(const IMetadataInfo& info);

// The number of keys of the vocabulary and the message id of a key's display name (null outside it).
int GetMetadataKeyCount();
const char16_t* FindMetadataKeyMessage(const Korv::CUnicodeString& key);

// A key's value for a writer: "description" falls back to the comments the OLE property sets
// ("comments") and RTF ("doccomm") name differently, so a description reaches every format.
bool GetWrittenMetadataValue(const IMetadataInfo& info, const Korv::CUnicodeString& key, Korv::CUnicodeString& value);

// The decimal tick count of the time; a time before the origin gives the empty text and false.
bool FormatTimeAsNumber(const Korv::CTime& time, Korv::CUnicodeString& text);
// An ISO 8601 duration ("P1Y2M3DT4H5M6.5S") as a span counted from the zero time. False for
// malformed text; the span may then hold the parts added before the fault.
bool ParseIsoDuration(const Korv::CUnicodeString& text, bool& negative, Korv::CTime& span);
} // namespace Quillex
