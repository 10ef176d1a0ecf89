/*
 * Collects the properties of an RTF info group into one metadata object. Parser events fill a
 * single pending property with a name, text, date parts or a duration, and each group close stores
 * it under its metadata key and starts an empty one. One reader parses a byte range that the
 * importer has located, the other a whole file from its info word on. Both end the parse early by
 * throwing a user exception that they catch themselves, so what was stored before it is the
 * result. User properties go through a separate collector into the same object.
 */
#include "rtf/rtfmetadata.h"

#include "general/metadatainfo.h"
#include "metadata/metadatavocabulary.h"
#include "rtf/rtfparser.h"

#include <korv/exception.h>
#include <korv/time.h>

#include <cstdlib>
#include <string>

namespace MetadataFormats
{
namespace
{
// A tick is 100 nanoseconds: 600,000,000 a minute is 10,000,000 a second.
constexpr std::int64_t ticksPerMinute = 600000000;
// Years the base library's time constructor takes without leaving its tick range.
constexpr long long maxYears = 25000;

bool IsDateProperty(const Korv::CUnicodeString& name)
{
    return name == u"creatim" || name == u"revtim" || name == u"printim";
}

// Unicode grouping and escapes: never names or date parts.
bool IsIgnoredWord(const Korv::CUnicodeString& word)
{
    return word == u"upr" || word == u"u" || word == u"ud" || word == u"uc" || word == u"'";
}
} // namespace

Korv::CUnicodeString FormatRtfDate(int year, int month, int day, int hour, int minute)
{
    // Months are counted from zero, so that a month out of range carries into the year: year 2023
    // with month 14 gives 24289, which is year 2024 and remainder 1, February.
    const long long months = static_cast<long long>(year) * 12 + (static_cast<long long>(month) - 1);
    if (std::llabs(months) > maxYears * 12)
        return {};
    long long y = months / 12;
    long long m = months % 12;
    // Division truncates toward zero, so a negative count leaves a negative remainder: -1 gives
    // year 0 and month -1, which becomes year -1 and month 11, December.
    if (m < 0)
        m += 12, --y;
    const Korv::CTime monthStart =
        Korv::CTime::CreateFromTimeGmt(static_cast<int>(y), static_cast<int>(m) + 1, 1);
    // The sum is taken in 128 bits because an int count of days times the ticks of a day can
    // exceed 64 bits. The day is an offset from the month's first, so day 0 is the last day of the
    // month before.
    const __int128 ticks = static_cast<__int128>(monthStart.GetTicks()) +
                           (static_cast<__int128>(day) - 1) * (24 * 60 * ticksPerMinute) +
                           static_cast<__int128>(hour) * (60 * ticksPerMinute) +
                           static_cast<__int128>(minute) * ticksPerMinute;
    if (ticks > INT64_MAX || ticks < 0)
        return {};
    Korv::CUnicodeString text;
    Quillex::FormatTimeAsNumber(Korv::CTime(static_cast<std::int64_t>(ticks)), text);
    return text;
}

CRtfMetadata::CRtfMetadata() : m_info(new Quillex::CMetadataInfo) {}

CRtfMetadata::~CRtfMetadata() = default;

void CRtfMetadata::Register(Rtf::CParser& parser)
{
    parser.AddHandler(Rtf::CHandlerKey::Word(u"info"), this, &CRtfMetadata::OnInfo);
}

void CRtfMetadata::OnInfo(const Rtf::CHandlerKey&, Rtf::CParser& parser)
{
    parser.AddHandler(Rtf::CHandlerKey(Rtf::ET_GroupEndAtDepth), this, &CRtfMetadata::OnInfoEnd);
    RegisterPropertyHandlers(parser);
    // Property texts are in the document's code page, whatever the default font's charset says.
    parser.SetFixedTextCodePage(parser.GetDocumentCodePage());
}

// The code page is released before the virtual call, because an override may throw to end the
// parse and nothing after the call would then run.
void CRtfMetadata::OnInfoEnd(const Rtf::CHandlerKey&, Rtf::CParser& parser)
{
    parser.SetFixedTextCodePage(std::nullopt);
    OnInfoGroupEnd(parser);
}

void CRtfMetadata::RegisterPropertyHandlers(Rtf::CParser& parser)
{
    parser.AddHandler(Rtf::CHandlerKey(Rtf::ET_GroupEnd), this, &CRtfMetadata::OnGroupClose);
    parser.AddHandler(Rtf::CHandlerKey(Rtf::ET_Text), this, &CRtfMetadata::OnText);
    parser.AddListener(this, &CRtfMetadata::OnControlWord);
}

// Mirrors RegisterPropertyHandlers: a handler added there has to be removed here too.
void CRtfMetadata::UnregisterPropertyHandlers(Rtf::CParser& parser)
{
    parser.RemoveHandler(Rtf::CHandlerKey(Rtf::ET_GroupEnd), this, &CRtfMetadata::OnGroupClose);
    parser.RemoveHandler(Rtf::CHandlerKey(Rtf::ET_Text), this, &CRtfMetadata::OnText);
    parser.RemoveListener(this, &CRtfMetadata::OnControlWord);
}

void CRtfMetadata::OnGroupClose(const Rtf::CHandlerKey&, Rtf::CParser& parser)
{
    OnPropertyEnd(parser);
    if (m_unicodeFormDepth && parser.GetDepth() < *m_unicodeFormDepth)
        m_unicodeFormDepth.reset();
}

void CRtfMetadata::OnText(const Rtf::CHandlerKey& event, Rtf::CParser&)
{
    m_property.text += event.keyword;
}

void CRtfMetadata::OnControlWord(const Rtf::CHandlerKey& event, Rtf::CParser& parser)
{
    const Korv::CUnicodeString& word = event.keyword;
    if (word == u"ud")
        m_unicodeFormDepth = parser.GetDepth();
    if (IsIgnoredWord(word))
        return;
    // An escaped brace or backslash arrives as text too; it names no property.
    if (word == u"{" || word == u"}" || word == u"\\")
        return;
    // A word without a parameter names the property, and a later one replaces it. Text gathered so
    // far is kept.
    if (!event.hasParameter)
    {
        m_property.name = word;
        return;
    }
    const int n = event.parameter;
    // The date's name has to come before its parts, as in {\creatim\yr2020\mo5}. Inside a date any
    // other word with a parameter, such as \sec30, is dropped instead of becoming the name.
    if (IsDateProperty(m_property.name))
    {
        if (word == u"yr")
            m_property.year = n;
        else if (word == u"mo")
            m_property.month = n;
        else if (word == u"dy")
            m_property.day = n;
        else if (word == u"hr")
            m_property.hour = n;
        else if (word == u"min")
            m_property.minute = n;
        return;
    }
    // Minutes are added up as ticks: \edmins90 adds 54,000,000,000.
    if (word == u"edmins")
    {
        m_property.name = word;
        // Wraps like the counter it is rather than overflowing.
        m_property.duration = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_property.duration) +
                                                        static_cast<std::uint64_t>(static_cast<std::int64_t>(n) * ticksPerMinute));
        return;
    }
    // Any other word with a number is name and value in one: \nofpages12 becomes "nofpages" with
    // the text "12", replacing text gathered before.
    m_property.name = word;
    m_property.text = Korv::UnicodeStr(n);
}

void CRtfMetadata::OnPropertyEnd(Rtf::CParser&)
{
    // The pending property is emptied before any return below, so nothing leaks into the next
    // group. The close of an enclosing group then finds no name and stores nothing.
    CProperty property = std::move(m_property);
    m_property = CProperty();
    if (property.name.IsEmpty())
        return;
    // A name alone is no property. \edmins0 is left out as well, while \nofpages0 has the text "0"
    // and is stored.
    if (property.text.IsEmpty() && !property.HasDatePart() && property.duration == 0)
        return;
    // Parts that are missing fall back to the start of 1601: year 2020 and month 5 alone give May
    // 1, 2020 at 0:00.
    if (IsDateProperty(property.name))
        property.text = FormatRtfDate(property.year.value_or(1601), property.month.value_or(1),
                                      property.day.value_or(1), property.hour.value_or(0), property.minute.value_or(0));
    else if (property.name == u"edmins")
        Quillex::FormatTimeAsNumber(Korv::CTime(property.duration), property.text);
    // Without a name map, or for a word it lacks, the RTF word itself is the key.
    Korv::CUnicodeString key;
    // The document's comments are the description that every other format's writer reads.
    if (property.name == u"doccomm")
        key = u"description";
    else if (!RtfInfoNameMap || !FindPropertyKey(*RtfInfoNameMap, property.name, key))
        key = property.name;
    // LibreOffice writes \author twice, the second time for whoever saved last: the first is the
    // author. Only the Unicode form of a \upr group replaces it.
    if (Korv::CUnicodeString first; property.name == u"author" && !m_unicodeFormDepth && m_info->GetValue(key, first))
        return;
    m_info->SetValue(key, property.text);
}

void CRtfMetadataOnParserImport::ReadRange(Korv::CBaseFile* file, std::int64_t start, std::int64_t length)
{
    // The length is compared with what remains after the start, since adding start and length
    // could overflow.
    if (start < 0 || length <= 0 || start > file->GetLength() || length > file->GetLength() - start)
        return;
    // The range holds the group's content and its closing brace: read behind an opening brace of
    // its own, the group levels balance.
    std::string bytes(static_cast<std::size_t>(length) + 1, '{');
    const std::int64_t saved = file->GetPosition();
    file->Seek(start, Korv::CBaseFile::begin);
    const int read = file->Read(bytes.data() + 1, static_cast<int>(length));
    file->Seek(saved, Korv::CBaseFile::begin);
    bytes.resize(static_cast<std::size_t>(read) + 1);
    Korv::CMemoryFile range(bytes.data(), static_cast<int>(bytes.size()));
    // The end counts the added brace, as the parser's positions in this buffer do: 100 bytes read
    // give 101.
    m_end = static_cast<std::int64_t>(bytes.size());
    try
    {
        Rtf::CParser parser;
        RegisterPropertyHandlers(parser);
        parser.SetFixedTextCodePage(m_documentCodePage);
        // Text runs whole, so that the bytes of a multi-byte character are decoded together.
        parser.ParseFragment(&range, Rtf::documentTextTokenLimit);
    }
    catch (const Korv::CUserException&)
    {
        // The end of the range.
    }
}

void CRtfMetadataOnParserImport::OnPropertyEnd(Rtf::CParser& parser)
{
    CRtfMetadata::OnPropertyEnd(parser);
    // Checked after storing, so that the last property is kept when the range ends with its group.
    if (parser.GetPosition() >= m_end)
        Korv::ThrowUserException();
}

namespace
{
// Gathers the name and value texts of a "userprops" group; a value's group end stores the pair.
class CUserPropertiesCollector
{
public:
    explicit CUserPropertiesCollector(Quillex::CMetadataInfo& info) : m_info(&info) {}
    void Register(Rtf::CParser& parser)
    {
        parser.AddHandler(Rtf::CHandlerKey::Word(u"propname"), this, &CUserPropertiesCollector::OnName);
        parser.AddHandler(Rtf::CHandlerKey::Word(u"staticval"), this, &CUserPropertiesCollector::OnValue);
        parser.AddHandler(Rtf::CHandlerKey(Rtf::ET_Text), this, &CUserPropertiesCollector::OnText);
        parser.AddHandler(Rtf::CHandlerKey(Rtf::ET_GroupEnd), this, &CUserPropertiesCollector::OnGroupEnd);
    }

private:
    void OnName(const Rtf::CHandlerKey&, Rtf::CParser&)
    {
        m_name = {};
        m_target = &m_name;
    }
    void OnValue(const Rtf::CHandlerKey&, Rtf::CParser&)
    {
        m_value = {};
        m_target = &m_value;
    }
    void OnText(const Rtf::CHandlerKey& event, Rtf::CParser&)
    {
        if (m_target)
            *m_target += event.keyword;
    }
    // In {\propname Client}{\staticval Blue} the first close only ends the name; the second stores
    // "user:Client" with "Blue". Clearing the name keeps a further value without a name of its own
    // from being stored under the old one.
    void OnGroupEnd(const Rtf::CHandlerKey&, Rtf::CParser&)
    {
        if (m_target == &m_value)
        {
            m_name.Trim();
            if (!m_name.IsEmpty() && !m_value.IsEmpty())
                m_info->SetValue(Quillex::userPropertyPrefix + m_name, m_value);
            m_name = {};
        }
        m_target = nullptr;
    }

    Quillex::CMetadataInfo* m_info;
    Korv::CUnicodeString m_name;
    Korv::CUnicodeString m_value;
    // Points at m_name or m_value, or is null between groups, where text is dropped. A copied
    // collector would still point into the original.
    Korv::CUnicodeString* m_target = nullptr;
};
} // namespace

void CRtfMetadataOnParserImport::ReadUserProperties(const Korv::CString& content)
{
    Korv::CMemoryFile input(content.Std().data(), content.Length());
    // The reference outlasts the temporary pointer it comes from, because the base class holds the
    // object too.
    Quillex::CMetadataInfo& info = *GetMetadataInfo();
    try
    {
        Rtf::CParser parser;
        CUserPropertiesCollector collector(info);
        collector.Register(parser);
        parser.SetFixedTextCodePage(m_documentCodePage);
        parser.ParseFragment(&input, Rtf::documentTextTokenLimit);
    }
    catch (const Korv::CCheckException&)
    {
        // Damage ends the group.
    }
}

Korv::CPtr<Quillex::CMetadataInfo> CRtfMetadataFileParseImport::ReadFile(const Korv::CUnicodeString& path)
{
    Korv::CFile file(path, Korv::CFile::modeReadShared);
    Rtf::CParser parser;
    Register(parser);
    try
    {
        parser.Parse(&file, nullptr);
    }
    catch (const Korv::CUserException&)
    {
        // The end of the info group.
    }
    return GetMetadataInfo();
}

void CRtfMetadataFileParseImport::OnInfoGroupEnd(Rtf::CParser& parser)
{
    // The handlers go first, as the throw leaves this function; ReadFile catches it and returns
    // the metadata.
    UnregisterPropertyHandlers(parser);
    Korv::ThrowUserException();
}
} // namespace MetadataFormats
