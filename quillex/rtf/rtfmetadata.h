// The document properties of an RTF file's info group as metadata: over the stretch of the file
// the importer found the group in, or over a whole file, stopping at the group's end.
#pragma once

#include "general/metadatainfo.h"

#include <korv/file.h>
#include <korv/object.h>
#include <korv/string.h>

#include <cstdint>
#include <optional>

namespace Rtf
{
class CParser;
struct CHandlerKey;
} // namespace Rtf

namespace MetadataFormats
{
class CRtfMetadata
{
public:
    CRtfMetadata();
    virtual ~CRtfMetadata();
    CRtfMetadata(const CRtfMetadata&) = delete;
    CRtfMetadata& operator=(const CRtfMetadata&) = delete;

    // Starts reading at the parser's "info" word.
    void Register(Rtf::CParser& parser);
    Korv::CPtr<Quillex::CMetadataInfo> GetMetadataInfo() const { return m_info; }

protected:
    virtual void OnInfoGroupEnd(Rtf::CParser& parser) = 0;
    // Stores the property that a group close ends.
    virtual void OnPropertyEnd(Rtf::CParser& parser);
    void RegisterPropertyHandlers(Rtf::CParser& parser);
    void UnregisterPropertyHandlers(Rtf::CParser& parser);

private:
    struct CProperty
    {
        Korv::CUnicodeString name;
        Korv::CUnicodeString text;
        std::optional<int> year, month, day, hour, minute;
        std::int64_t duration = 0;
        bool HasDatePart() const { return year || month || day || hour || minute; }
    };

    void OnInfo(const Rtf::CHandlerKey& event, Rtf::CParser& parser);
    void OnInfoEnd(const Rtf::CHandlerKey& event, Rtf::CParser& parser);
    void OnGroupClose(const Rtf::CHandlerKey& event, Rtf::CParser& parser);
    void OnText(const Rtf::CHandlerKey& event, Rtf::CParser& parser);
    void OnControlWord(const Rtf::CHandlerKey& event, Rtf::CParser& parser);

    Korv::CPtr<Quillex::CMetadataInfo> m_info;
    CProperty m_property;
    // The group depth of the \ud group being read: its properties replace the 8-bit ones.
    std::optional<int> m_unicodeFormDepth;
};

// The importer's reader: the byte range of the info group, after the document was read.
class CRtfMetadataOnParserImport : public CRtfMetadata
{
public:
    // The file's position is kept. A range outside the file reads nothing.
    void ReadRange(Korv::CBaseFile* file, std::int64_t start, std::int64_t length);
    // The code page the range's text is in: the document's, as the whole file's parse found it.
    void SetDocumentCodePage(int codePage) { m_documentCodePage = codePage; }
    // The custom properties of a "userprops" group's content ({\propname name}\proptypeN
    // {\staticval value} pairs), each as "user:" and its name, whatever its type, in the
    // document's code page. A damaged group keeps the pairs before the damage.
    void ReadUserProperties(const Korv::CString& content);

protected:
    void OnInfoGroupEnd(Rtf::CParser&) override {}
    void OnPropertyEnd(Rtf::CParser& parser) override;

private:
    std::int64_t m_end = 0;
    std::optional<int> m_documentCodePage;
};

// The metadata filter's reader: a whole file, up to the end of its info group.
class CRtfMetadataFileParseImport : public CRtfMetadata
{
public:
    Korv::CPtr<Quillex::CMetadataInfo> ReadFile(const Korv::CUnicodeString& path);

protected:
    void OnInfoGroupEnd(Rtf::CParser& parser) override;
};

// A date as the decimal tick count since 1601; empty before 1601 or beyond the tick range.
// Out-of-range parts carry over as the base library's time constructor does.
Korv::CUnicodeString FormatRtfDate(int year, int month, int day, int hour, int minute);
} // namespace MetadataFormats
