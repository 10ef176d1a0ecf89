// A .doc file into a text document: the parser's events build the body, headers, notes, comments
// and text boxes through the Word tree builder; what the model does not hold stays in the .doc
// attribute objects, with the source file less its text streams.
#pragma once

#include "doc/docparser.h"
#include "doc/docpropertyconversion.h"
#include "doc/docstorage.h"
#include "general/progresscallbacks.h"

#include "word/texttreegenerator.h"

#include <quillex/metadatainfo.h>
#include <quillex/progress.h>
#include <text/document.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace Doc
{
// Sprms of revision marks, property revisions and rsids, never kept for rewriting the source.
const std::unordered_set<std::uint16_t>& GetRevisionSprmSet();
void BuildRevisionSprmSet();
void DestroyRevisionSprmSet();
CByteList RemoveRevisionSprms(const CByteList& sprms);
// A run's character sprms as kept: without the data, language, hint and symbol sprms, the picture
// location unless the run is an object, sprmCFSpec when asked, and the revision sprms.
CByteList FilterCharSprms(const CByteList& sprms, bool isObject, bool dropSpec);

// Fields and reply chains nest no deeper than this.
inline constexpr int maxNesting = 64;

class CImporter : public INotificationsHandler, public Quillex::IListTable
{
public:
    CImporter(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress);
    CImporter(Text::ITextDocument* document, Ole::CCompoundReader file, IProgressCallback* progress);
    ~CImporter() override;

    // A cancel empties the main body and raises the user exception; other failures pass.
    void Import();

    void OnMark(std::int32_t cp) override;
    void BeginPart(int kind, int itemCount) override;
    void EndPart() override;
    void BeginItem(int index) override;
    void EndItem(int index) override;
    void OnText(std::int32_t cp, const Korv::CUnicodeString& text, const CByteList& properties) override;
    void OnSpecialChar(std::uint32_t code, const CByteList& properties) override;

    int GetLevelNumberFormat(int listNumber, int level) override;
    Quillex::CListLevelNumbering GetLevelNumbering(int listNumber, int level) override;

private:
    void ImportStyles();
    void SetDefaultFormats();
    Text::IStyle* GetStyle(int istd) const;
    void CloseParagraph();
    void EndSection();

    // A run of text; in a symbol-charset font each character keeps its low byte.
    void AddRun(const Korv::CUnicodeString& text, const CCharProperties& properties, const CByteList& sprms);
    // The text as it is, with the run's kept sprms; none when the builder took it in no range.
    Korv::CPtr<Text::ITextRange> InsertRun(const Korv::CUnicodeString& text, const CCharProperties& properties,
                                           const CByteList& sprms);
    void OnSpecialCharInRun(char16_t c, std::int32_t cp, const CCharProperties& properties, const CByteList& sprms);
    void AddSpecialCharacter(char16_t code, const CCharProperties& properties, const CByteList& sprms);
    void AttachFormatting(Text::ITextPosition* start, Text::ITextPosition* end, const CByteList& sprms, bool isObject);
    void BeginField(std::int32_t cp);
    void SeparateField(const CByteList& sprms);
    void EndField(std::int32_t cp);
    void AddShape(std::int32_t cp, const CCharProperties& properties, const CByteList& sprms);
    void AddInlinePicture(std::int32_t cp, const CCharProperties& properties, const CByteList& sprms);
    Text::IPicture* AddPictureCharacter(const CCharProperties& properties, const CByteList& sprms);

    const CPapx& FindParagraphMark() const;
    CParagraphProperties ReadParagraphProperties(const CPapx& papx) const;
    void OnParagraphMark(const CByteList& sprms);
    void OnCellMark(const CByteList& sprms);
    void OnPageOrSectionBreak(const CByteList& sprms);
    void EndParagraph(const CParagraphProperties& properties, const CPapx& papx, const CByteList& sprms);
    void EndRow(const CPapx& papx, bool deleted);

    // A mark the parser reported, or none when no reported range reached the CP.
    Korv::CPtr<Text::ITextPosition> MarkPosition(std::int32_t cp) const;
    void ImportBookmarks();
    void ImportNoteAnchors();
    void ImportComments();
    void StoreSourceFile();
    void ImportMetadata();

    Korv::CPtr<Text::ITextDocument> m_document;
    CParser m_parser;
    Quillex::CWordTextTreeGenerator m_generator;
    // Every report passes through the scope, so that the loops without a callback of their own (the
    // pages of the bin tables) ask with the percent last shown.
    QlxUtils::CCancelScope m_cancel;
    QlxUtils::CProgressStage m_progress;
    QlxUtils::CProgressStage m_readStage;
    int m_partKind = partMainText;
    Korv::CPtr<CShapeAnchor> m_lastShape;
    std::int32_t m_lastShapeCp = -1;
    std::unordered_map<std::int32_t, Quillex::CBlockOffset> m_marks;
    std::vector<Text::IStyle*> m_styles;
};
} // namespace Doc
