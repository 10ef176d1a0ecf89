// Reads one RTF document into a text document: the readers fill the header tables and the
// property sets while the parser walks the file, and the importer turns text runs, paragraph,
// cell, row and section ends into calls of the Word-family tree generator. What the model cannot
// hold stays on the document as RTF storages, for the writer to put back.
#pragma once

#include "rtf/rtfbasereaders.h"
#include "rtf/rtfbookmarkreader.h"
#include "rtf/rtfdestinationreaders.h"
#include "rtf/rtfdocumentpropertiesreader.h"
#include "rtf/rtfformatreader.h"
#include "rtf/rtffieldreader.h"
#include "rtf/rtfheaderreaders.h"
#include "rtf/rtfmetadata.h"
#include "rtf/rtfnotereaders.h"
#include "rtf/rtfparser.h"
#include "rtf/rtfshapesreader.h"
#include "rtf/rtfstorage.h"
#include "word/texttreegenerator.h"

#include <korv/containers.h>
#include <korv/file.h>

#include <memory>
#include <vector>

namespace Text
{
class ITextDocument;
class ITextPosition;
class IStyle;
} // namespace Text

namespace Rtf
{
class CRtfImporter : public Quillex::IListTable
{
public:
    explicit CRtfImporter(Text::ITextDocument* document);
    ~CRtfImporter() override;
    CRtfImporter(const CRtfImporter&) = delete;
    CRtfImporter& operator=(const CRtfImporter&) = delete;

    // A cancel through the progress callback leaves an empty main body and returns normally.
    void Import(Korv::CBaseFile* file, IProgressCallback* progress);

    int GetLevelNumberFormat(int listNumber, int level) override;
    Quillex::CListLevelNumbering GetLevelNumbering(int listNumber, int level) override;

private:
    // The first importer of a process registers its handlers in a table of its own, which every
    // later importer shares: an import's fixed cost stays small.
    CRtfImporter(Text::ITextDocument* document, const CSharedHandlerTable* shared);
    static const CSharedHandlerTable* SharedHandlers();
    void RegisterHandlers();

    void OnText(const CHandlerKey& event, CParser& parser);
    void OnParagraphEnd(const CHandlerKey& event, CParser& parser);
    void OnCell(const CHandlerKey& event, CParser& parser);
    void OnGroupEnd(const CHandlerKey& event, CParser& parser);
    void OnSection(const CHandlerKey& event, CParser& parser);
    void OnRowEnd(const CHandlerKey& event, CParser& parser);
    void OnStyleSheet(const CHandlerKey& event, CParser& parser);
    void OnStyleSheetEnd(const CHandlerKey& event, CParser& parser);
    void OnBreak(const CHandlerKey& event, CParser& parser);
    void OnFacingPages(const CHandlerKey& event, CParser& parser);
    void OnObjectReady(const CHandlerKey& event, CParser& parser);

    // Ends the row the table reader last defined; false when there was none to end.
    bool EndRow(bool aroundNestedTable);
    void EndRowsAroundNestedTables(int level);
    // The cells of the row being ended that have ended.
    int EndedCellCount() const;
    void AddText(const Korv::CUnicodeString& text);
    // A paragraph that ends a cell is in a table even without "\intbl".
    void EndParagraph(bool endsCell = false);
    // The list number of the paragraph that ends; 0 for none. A paragraph outside any list the
    // file defines gets its label text instead.
    int ResolveListNumber(Text::CBlockFormat& format);
    int LegacyListNumber(const CLegacyNumbering& numbering);
    void InsertLabel(const Korv::CUnicodeString& label);
    void FormatCharacters(Text::ITextPosition* start, Text::ITextPosition* end);
    // Tags the characters with their properties' tag objects; AttachPendingTags attaches what
    // waits for the run after it.
    void TagCharacters(Text::ITextPosition* start, Text::ITextPosition* end);
    void AttachPendingTags();
    Text::IStyle* LookUpStyle(const Korv::CUnicodeString& name, const CPropertySet& set) const;
    bool IsDeleted();
    void BuildStyles();

    Quillex::CWordTextTreeGenerator m_generator;
    Korv::CPtr<CHeaderStorage> m_header;
    Korv::CHashMap<Korv::CUnicodeString, Korv::CPtr<CTagStorage>> m_tagCache;
    struct CPendingTags
    {
        Korv::CPtr<Text::ITextPosition> start;
        Korv::CPtr<Text::ITextPosition> end;
        std::vector<Korv::CPtr<CTagStorage>> tags;
    };
    CPendingTags m_pendingTags;
    CParser m_parser;
    CBorderReader m_borderReader;
    CFormatReader m_formatReader;
    CColorTableReader m_colorTableReader;
    CFontTableReader m_fontTableReader;
    CStyleSheetReader m_styleSheetReader;
    CListTableReader m_listTableReader;
    CListOverrideTableReader m_listOverrideTableReader;
    CListLabelReader m_listLabelReader;
    CLegacyNumberingReader m_legacyNumberingReader;
    // The list numbers made up for numberings of the older form, by kind and list type.
    Korv::CHashMap<std::int64_t, std::int32_t> m_legacyLists;
    CTableReader m_tableReader;
    CDocumentPropertiesReader m_documentPropertiesReader;
    CBookmarksReader m_bookmarksReader;
    CXmlTagsReader m_xmlTagsReader;
    CFieldsReader m_fieldsReader;
    CFootersReader m_footersReader;
    CDestinationSkipper m_destinationSkipper;
    CShapesReader m_shapesReader;
    CFootnotesReader m_footnotesReader;
    CCommentsReader m_commentsReader;
    CStackedPropertyReader m_listLevel;
    CStackedPropertyReader m_listNumber;
    MetadataFormats::CRtfMetadataOnParserImport m_metadata;
};

// The character properties that the character format carries in full, so they get no tag.
bool IsUntaggedCharacterProperty(const Korv::CUnicodeString& name);
} // namespace Rtf
