// What the workbook tests share: record bytes written by hand, workbook streams with their globals
// and sheets put together with the right offsets, and compound files around them.
#pragma once

#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"
#include "xlsxtestsupport.h"

#include "xls/xlsfilter.h"
#include "xls/xlsrecords.h"

#include <ole/compoundfile.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/position.h>
#include <text/table.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace XlsTests
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;
namespace RT = Xls::RecordType;

inline std::string U16(int v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

inline std::string U32(std::uint32_t v)
{
    return U16(static_cast<int>(v & 0xFFFF)) + U16(static_cast<int>(v >> 16));
}

inline std::string U8(int v)
{
    return std::string(1, static_cast<char>(v));
}

inline std::string Record(int type, const std::string& body)
{
    return U16(type) + U16(static_cast<int>(body.size())) + body;
}

// The header of a record whose size says more than its body.
inline std::string Header(int type, int size)
{
    return U16(type) + U16(size);
}

inline std::string Bof(int kind)
{
    return Record(RT::BOF, U16(0x0600) + U16(kind) + std::string(12, '\0'));
}

inline std::string Eof()
{
    return Record(RT::EOF_, "");
}

// 1-byte characters (all at most 0xFF) or 2-byte ones, behind the flags byte.
inline std::string Chars(const std::u16string& text)
{
    bool wide = false;
    for (char16_t c : text)
        wide = wide || c > 0xFF;
    std::string out = U8(wide ? 1 : 0);
    for (char16_t c : text)
        out += wide ? U16(c) : U8(c);
    return out;
}

inline std::string ShortString(const std::u16string& text)
{
    return U8(static_cast<int>(text.size())) + Chars(text);
}

inline std::string Font(const std::u16string& name, int height = 200, int weight = 400, int options = 0, int color = 0x7FFF)
{
    return Record(RT::FONT, U16(height) + U16(options) + U16(color) + U16(weight) + U16(0) + U8(0) + U8(0) + U8(0) +
                                U8(0) + ShortString(name));
}

// An XF record: font, format id, parent (0xFFF none), alignment byte; lines and colours zero.
inline std::string XfBody(int font, int format = 0, int parent = 0xFFF, int alignment = 0, std::uint32_t lines = 0,
                          std::uint32_t colors = 0, int fill = 0)
{
    return U16(font) + U16(format) + U16(parent << 4) + U8(alignment) + U8(0) + U8(0) + U8(0) + U32(lines) +
           U32(colors) + U16(fill);
}

// Five fonts (index 4 is never used, so the file holds four) and sixteen plain XFs.
inline std::string StandardFormats()
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += Font(u"Arial");
    out += Font(u"Arial", 240, 700); // font index 5: bold
    for (int i = 0; i < 16; ++i)
        out += Record(RT::XF, XfBody(0));
    return out;
}

inline std::string Sst(const std::vector<std::u16string>& texts)
{
    std::string body = U32(static_cast<std::uint32_t>(texts.size())) + U32(static_cast<std::uint32_t>(texts.size()));
    for (const std::u16string& text : texts)
        body += U16(static_cast<int>(text.size())) + Chars(text);
    return Record(RT::SST, body);
}

inline std::string LabelSst(int row, int column, int xf, std::uint32_t index)
{
    return Record(RT::LABELSST, U16(row) + U16(column) + U16(xf) + U32(index));
}

inline std::string Number(int row, int column, double value, int xf = 0)
{
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);
    return Record(RT::NUMBER, U16(row) + U16(column) + U16(xf) + bytes);
}

struct CSheet
{
    std::u16string name;
    std::string records; // between the BOF and the EOF
    int kind = Xls::substreamWorksheet;
};

// The globals (formats and shared strings given, BOUNDSHEETs made here) and the sheets, each
// BOUNDSHEET pointing at its sheet's BOF.
inline std::string Workbook(const std::string& globals, const std::vector<CSheet>& sheets, bool nameSheets = true)
{
    std::string boundSheets;
    auto bound = [&](std::uint32_t offset) {
        std::string out;
        for (const CSheet& sheet : sheets)
        {
            out += Record(RT::BOUNDSHEET, U32(offset) + U8(0) + U8(sheet.kind == Xls::substreamChart ? 2 : 0) + ShortString(sheet.name));
            offset += static_cast<std::uint32_t>(Bof(sheet.kind).size() + sheet.records.size() + Eof().size());
        }
        return out;
    };
    const std::string head = Bof(Xls::substreamGlobals) + globals;
    const size_t globalsSize = head.size() + (nameSheets ? bound(0).size() : 0) + Eof().size();
    std::string stream = head + (nameSheets ? bound(static_cast<std::uint32_t>(globalsSize)) : "") + Eof();
    for (const CSheet& sheet : sheets)
        stream += Bof(sheet.kind) + sheet.records + Eof();
    return stream;
}

inline CUnicodeString WriteCompoundFile(const CTempFolder& folder, const std::string& workbook,
                                        const CUnicodeString& name = u"t.xls", const char16_t* stream = u"Workbook")
{
    const CUnicodeString path = folder.File(name);
    Ole::CCompoundWriter writer(path);
    writer.Root().WriteStream(stream, Korv::CString(workbook));
    writer.Commit();
    return path;
}

inline Korv::CPtr<Text::ITextDocument> ImportXls(const CUnicodeString& path, IProgressCallback* progress = nullptr)
{
    auto document = FrameworkTests::NewDocument();
    Quillex::CreateXlsFilter()->Import(document.Get(), path, progress, nullptr);
    return document;
}

using XlsxTests::Tables;
using XlsxTests::TextOf;

// The cell at a grid place of a table, or null.
inline Text::ITableCell* CellAt(Text::ITable* table, int column, int row)
{
    for (Text::IBlock* r = table->GetFirstChild(); r; r = r->GetNext())
        for (Text::IBlock* child = r->GetFirstChild(); child; child = child->GetNext())
            if (auto* cell = dynamic_cast<Text::ITableCell*>(child); cell && cell->GetPosition() == Korv::CPoint(column, row))
                return cell;
    return nullptr;
}

// The cells of a table, counted through the engine (grouping blocks walked through).
inline int CountCells(Text::IBlock* block)
{
    int count = 0;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        count += dynamic_cast<Text::ITableCell*>(child) ? 1 : CountCells(child);
    return count;
}

// Reads bytes through a loading archive, as the readers see the stream.
class CBytesArchive
{
public:
    explicit CBytesArchive(const std::string& bytes) : m_bytes(bytes), m_file(m_bytes.data(), static_cast<int>(m_bytes.size())), ar(&m_file, Korv::CArchive::load) {}

private:
    std::string m_bytes;
    Korv::CMemoryFile m_file;

public:
    Korv::CArchive ar;
};
} // namespace XlsTests
