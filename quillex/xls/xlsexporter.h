// Writes a document that the workbook import made back into its kept workbook: the kept compound
// file is copied without its "Workbook" stream, which is rewritten record by record from the
// source stream. Only what carries text is replaced (shared strings and the LABELSST records that
// point at them, fonts, XF records, sheet names, text boxes, shape texts, chart series texts) and
// the stream positions the rewrite shifts are moved; every other record and stream is copied.
#pragma once

#include "xls/xlsformats.h"
#include "xls/xlsuniquerecordtable.h"

#include <quillex/progress.h>
#include <text/document.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Xls
{
class CExporter
{
public:
    // A document without the kept formats is an internal error.
    explicit CExporter(Text::ITextDocument* document);
    ~CExporter();

    // A cancel or a failure leaves the target untouched and raises; once the target is replaced
    // nothing is raised.
    void Export(const Korv::CUnicodeString& path, IProgressCallback* progress);

private:
    void Collect(Text::IBlock* block);
    void CollectTextBox(Text::IAuxBody* body);
    void CollectCell(Text::IBlock* cell);
    int GetFontIndex(Text::ITextPosition* position);

    void RewriteStream();
    void RewriteSubstream(int depth);
    void RewriteGlobals();
    void RewriteBoundSheet(const CRecordHeader& header);
    // Reads the records of a substream up to its EOF; nested substreams are rewritten, every
    // other record goes to handle.
    void RewriteRecords(int depth, const std::function<void(const CRecordHeader&)>& handle);
    void RewriteWorksheet(int depth);
    void RewriteChart(int depth);
    void CopySubstream(int depth);
    void RewriteLabelSst(const CRecordHeader& header);
    void RewriteIndex(const CRecordHeader& header);
    void RewriteTxo(const CRecordHeader& header);
    void RewriteDrawing(const CRecordHeader& header);
    void SetShapeTexts(Quillex::CRecord& record, Text::IBlock*& block);
    int CountDrawingRecords();
    void CopyRecord(const CRecordHeader& header);
    void WriteHeader(int type, int size);
    void Report();

    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CPtr<CFormatStorage> m_formats;
    bool m_noCell = true;
    std::unique_ptr<QlxUtils::CProgressStage> m_progress;
    std::map<std::int64_t, Text::IAuxBody*> m_drawings;
    std::unique_ptr<Quillex::CRecord> m_drawing;
    Quillex::CRecord* m_nextDrawingRecord = nullptr;
    struct CFixUp
    {
        std::int64_t position;  // of a BOUNDSHEET's lbPlyPos in the new stream
        std::int64_t oldOffset; // its value in the source
    };
    std::vector<CFixUp> m_fixUps;
    CSstTable m_strings;
    std::unique_ptr<CFontTable> m_fonts;
    std::unique_ptr<CXfTable> m_xfs;
    std::map<std::int64_t, Korv::CUnicodeString> m_sheetNames;
    std::map<std::int64_t, CSstEntry> m_textBoxes;
    Korv::CArchive* m_source = nullptr;
    Korv::CArchive* m_target = nullptr;
};
} // namespace Xls
