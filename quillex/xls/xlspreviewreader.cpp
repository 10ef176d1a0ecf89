/*
 * Turns the workbook stream into tab-separated text in one forward pass that stops once enough
 * characters are gathered. Each record is offered to the globals first, because the sheets depend
 * on the names, number formats and shared strings kept there. A worksheet's BOF hands the archive
 * to the sheet loop, which gives it back after that sheet's EOF or when the text is full. Output
 * and current place are members, and each cell moves the place forward before its text is added.
 */
#include "xls/xlspreviewreader.h"

#include "general/compoundfile.h"
#include "xls/xlsattributes.h"

#include <quillex/errors.h>

#include <korv/exception.h>

namespace Xls
{
using Korv::CUnicodeString;

namespace
{
constexpr const char16_t* lineEnd = u"\r\n";

// A line feed inside a cell would look like the end of a row in the preview, so it is dropped
// without a substitute: "a\nb" becomes "ab".
CUnicodeString WithoutLineFeeds(const CUnicodeString& text)
{
    CUnicodeString result;
    for (const char16_t c : text.Std())
        if (c != u'\n')
            result += c;
    return result;
}
} // namespace

CUnicodeString CPreviewReader::ReadPreviewText(const CUnicodeString& path, int maxLength)
{
    Quillex::CCompoundFile compound(path, Quillex::CCompoundFile::accessRead);
    std::unique_ptr<Quillex::CCompoundStreamFile> stream = compound.OpenStream(workbookStreamName, Quillex::CCompoundFile::accessRead);
    Korv::CArchive ar(stream.get(), Korv::CArchive::load, 4096);
    return ReadPreviewText(ar, maxLength);
}

CUnicodeString CPreviewReader::ReadPreviewText(Korv::CArchive& ar, int maxLength)
{
    m_output.Empty();
    m_globals = {};
    m_column = m_row = 0;
    while (ar.BytesRemaining() > 0 && !IsFull(maxLength))
    {
        const CRecordHeader header = ReadRecordHeader(ar);
        if (header.type == 0)
            break;
        const std::int64_t end = ar.GetPosition() + header.size;
        // A true result means that the globals have dealt with the record, which is why the loop
        // goes on without seeking to its end.
        if (m_globals.ReadRecord(header, ar))
            continue;
        if (header.type == RecordType::BOF)
        {
            CheckData(header.size >= bofBodySize);
            std::uint8_t bof[bofBodySize];
            ar.Read(bof, bofBodySize);
            ar.Seek(end);
            // The offset passed is that of the BOF record's header, which is what the sheet name
            // is looked up by. With a 16-byte body starting at 1004, end is 1020 and the offset is
            // 1000.
            if ((bof[2] | bof[3] << 8) == substreamWorksheet)
                ReadSheet(ar, end - header.size - recordHeaderSize, maxLength);
            continue;
        }
        ar.Seek(end);
    }
    // Fullness is tested between records, so the last cell can run past the limit and is cut here.
    return m_output.Left(maxLength);
}

void CPreviewReader::StepTo(int row, int column)
{
    // Cells have to come in row and column order, as text already written cannot be gone back
    // over. From row 0, column 2 to row 2, column 1 the loops add two line ends and then one tab.
    CheckData(row > m_row || (row == m_row && column >= m_column));
    for (; m_row < row; ++m_row)
    {
        m_output += lineEnd;
        m_column = 0;
    }
    for (; m_column < column; ++m_column)
        m_output += u'\t';
}

void CPreviewReader::ReadSheet(Korv::CArchive& ar, std::int64_t bofOffset, int maxLength)
{
    m_output += m_globals.GetSheetName(bofOffset);
    m_output += lineEnd;
    m_column = m_row = 0;
    while (!IsFull(maxLength))
    {
        const CRecordHeader header = ReadRecordHeader(ar);
        const std::int64_t end = ar.GetPosition() + header.size;
        int remaining = header.size;
        if (header.type == RecordType::EOF_)
        {
            ar.Seek(end);
            break;
        }
        switch (header.type)
        {
        case RecordType::FORMULA:
        case RecordType::NUMBER:
        case RecordType::RK:
        case RecordType::BOOLERR:
        case RecordType::LABELSST:
        {
            const int row = ReadU16(ar, remaining);
            const int column = ReadU16(ar, remaining);
            const int xf = ReadU16(ar, remaining);
            m_globals.GetNumberFormat(xf); // an XF index outside the table is damage whatever the cell holds
            CUnicodeString text;
            if (header.type == RecordType::FORMULA)
                text = GetFormulaValueText(remaining, m_globals.GetNumberFormat(xf), ar);
            else if (header.type == RecordType::NUMBER)
            {
                CheckData(remaining >= 8);
                double value = 0;
                ar >> value;
                text = Quillex::FormatSpreadsheetValue(m_globals.GetNumberFormat(xf), value);
            }
            else if (header.type == RecordType::RK)
                text = GetRkValueText(ReadU32(ar, remaining), m_globals.GetNumberFormat(xf));
            else if (header.type == RecordType::BOOLERR)
            {
                const int value = ReadU8(ar, remaining);
                text = ReadU8(ar, remaining) != 0 ? GetErrorText() : GetBooleanText(value != 0);
            }
            else
            {
                const std::uint32_t index = ReadU32(ar, remaining);
                CheckData(index < m_globals.strings.size());
                text = WithoutLineFeeds(m_globals.strings[index].text);
            }
            StepTo(row, column);
            m_output += text;
            break;
        }
        case RecordType::MULRK:
        {
            const int row = ReadU16(ar, remaining);
            const int first = ReadU16(ar, remaining);
            // Row, first column and last column take 6 bytes together, and each cell takes 6 more
            // (XF index and RK number). A body of 18 bytes thus holds 2 cells.
            const int count = (header.size - 6) / 6;
            for (int i = 0; i < count; ++i)
            {
                const int xf = ReadU16(ar, remaining);
                const CUnicodeString text = GetRkValueText(ReadU32(ar, remaining), m_globals.GetNumberFormat(xf));
                StepTo(row, first + i);
                m_output += text;
            }
            CheckData(ReadU16(ar, remaining) == first + count - 1);
            break;
        }
        case RecordType::BOF:
            ar.Skip(header.size);
            SkipSubstream(ar, 2);
            continue;
        default:
            break;
        }
        // A formula with a string result leaves the archive behind the STRING record that follows
        // it. Seeking back to the formula's own end would undo that.
        if (ar.GetPosition() < end || header.type != RecordType::FORMULA)
            ar.Seek(end);
    }
    // A sheet without cells already ends with the line end after its name and gets no second one.
    if (m_output.Last() != u'\n')
        m_output += lineEnd;
}
} // namespace Xls
