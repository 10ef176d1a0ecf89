// The style half of an OpenDocument export: the name every written element gives as its style,
// the automatic styles the document's formatting needs (shared when equal), and the style sections
// of styles.xml and content.xml with the styles, list and column styles that import kept.
#pragma once

#include "odf/elementdata.h"
#include "odf/odfbodywriter.h"

#include <text/formats.h>

#include <korv/string.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

class CXMLWriter;
class CXMLElement;

namespace Text
{
class IBlock;
class IStyle;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace Odf
{
class COdfBodyWriter;
struct COdfExportContext;
class IExportItem;

struct CStyleEntry
{
    int family = 0;
    Korv::CPtr<CAtomElementData> kept;
    Text::CBlockFormat blockFormat;
    Text::CCharFormat charFormat;
    Korv::CUnicodeString name;
    Korv::CUnicodeString displayName;
    Korv::CUnicodeString parentName;
    Korv::CUnicodeString nextName;
    // "style:master-page-name": the page a paragraph of this style begins.
    Korv::CUnicodeString masterPageName;
};

// Style entries in insertion order, indexed by (family, name).
class CStyleTable
{
public:
    void Add(const CStyleEntry& entry);
    bool Contains(int family, const Korv::CUnicodeString& name) const;
    // The newest equal entry's name, or empty.
    Korv::CUnicodeString FindEquivalent(const CStyleEntry& entry) const;
    const std::vector<CStyleEntry>& Entries() const { return m_entries; }

private:
    std::vector<CStyleEntry> m_entries;
    std::map<std::pair<int, std::u16string>, size_t> m_index;
};

class COdfStylesExporter
{
public:
    explicit COdfStylesExporter(Text::ITextDocument* document);

    // Files every style of the document under its place.
    void CollectStyles();
    // The kept master pages' trees, built once; their automatic, list and column styles go to
    // styles.xml. A document with none gets one master page for the headers and footers that
    // another importer left.
    void BuildMasterPages(COdfBodyWriter& bodies, const COdfExportContext& context);

    Korv::CUnicodeString GetParagraphStyleName(Text::IBlock* paragraph);
    // The paragraph style of that name (automatic, common or none) that also begins the master
    // page named.
    Korv::CUnicodeString GetMasterPageStyleName(const Korv::CUnicodeString& paragraphStyle,
                                                const Korv::CUnicodeString& masterPage);
    // With the first paragraph, the formats of the cell's deepest first descendant join the cell's
    // (spreadsheets name no paragraph styles).
    Korv::CUnicodeString GetCellStyleName(Text::IBlock* cell, bool withFirstParagraph = false);
    Korv::CUnicodeString GetTextStyleName(Text::ITextPosition* position);
    Korv::CUnicodeString GetListStyleName(Text::IBlock* list, int level);
    Korv::CUnicodeString GetColumnStyleName(const Text::measure& width);
    // The name of an automatic data style ("number:date-style" or "number:time-style") with these
    // children, made once for each.
    Korv::CUnicodeString GetDataStyleName(const Korv::CUnicodeString& element, const Korv::CUnicodeString& children);

    void WriteFontFaceDecls(CXMLWriter& writer);
    void WriteCommonStyles(CXMLWriter& writer);
    void WriteStylesAutomaticStyles(CXMLWriter& writer);
    // The master pages, then the kept records of the master section.
    void WriteMasterStyles(CXMLWriter& writer);
    void WriteContentAutomaticStyles(CXMLWriter& writer);

private:
    Korv::CUnicodeString GetAutomaticStyleName(int family, Text::IStyle* style, const Text::CCharFormat& charFormat,
                                               const Text::CBlockFormat& blockFormat);
    // GetAutomaticStyleName without its remembered answers.
    Korv::CUnicodeString FindAutomaticStyleName(int family, Text::IStyle* style,
                                                const Text::CCharFormat& charFormat,
                                                const Text::CBlockFormat& blockFormat);
    Korv::CUnicodeString MakeAutomaticName(int family);
    bool IsListStyleNameTaken(const Korv::CUnicodeString& name) const;
    bool IsColumnStyleNameTaken(const Korv::CUnicodeString& name) const;
    CStyleEntry MakeStyleEntry(Text::IStyle* style);
    CStyleTable& Table(int place);
    void WriteTable(CXMLWriter& writer, const CStyleTable& table);
    void WriteRecordSet(CXMLWriter& writer, const CStyleSection& section);

    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CPtr<CStylesExtraData> m_kept;
    std::map<Text::IStyle*, COdfStyleKey> m_styleNames;
    CStyleTable m_tables[3]; // content automatic, styles automatic, common
    CStyleSection m_records[4];
    int m_place = 0;
    std::map<std::pair<int, int>, Korv::CUnicodeString> m_listStyleNames;
    std::map<std::tuple<int, int, int>, Korv::CUnicodeString> m_columnStyleNames;
    std::map<int, int> m_counters;
    int m_listCounter = 0;
    std::map<std::tuple<int, std::u16string, std::u16string>, Korv::CUnicodeString> m_dataStyleNames;
    int m_columnCounter = 0;
    std::vector<std::unique_ptr<IExportItem>> m_masterPages;
    bool m_masterPagesBuilt = false;
    // The last answers of GetAutomaticStyleName for exactly these arguments: cells and runs in a
    // row repeat a few, and the answer for the same arguments stays the same once the styles are
    // collected, since an entry is added only when no equivalent one is there.
    struct CAnswer
    {
        int place = 0;
        int family = 0;
        Text::IStyle* style = nullptr;
        Text::CCharFormat charFormat;
        Text::CBlockFormat blockFormat;
        Korv::CUnicodeString name;
    };
    std::vector<CAnswer> m_answers;
    size_t m_nextAnswer = 0;
    // The page layouts that the master pages made for another importer's sections name.
    std::vector<COdfBodyWriter::CPageLayout> m_foreignPageLayouts;
};

// The property elements of one style entry, added to its element.
void WriteStyleProperties(const CStyleEntry& entry, CXMLElement& element);
} // namespace Odf
