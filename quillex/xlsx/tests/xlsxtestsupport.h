// What the SpreadsheetML tests share: part files written into a temporary folder and hand-made
// packages built from a table of part texts.
#pragma once

#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"

#include "xlsx/xlsxattributes.h"
#include "xlsx/xlsxfilter.h"
#include "xlsx/xlsxtools.h"

#include <packwell/ziparchive.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/position.h>
#include <text/table.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace XlsxTests
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;
using CParts = std::map<std::string, std::string>;

inline const std::string mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const std::string rNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const std::string relsNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// A part in the main namespace (default) with r bound.
inline std::string Part(const std::string& root, const std::string& content, const std::string& attributes = {})
{
    // The attributes are spliced in right after the namespace declarations, so they must begin
    // with a space. Nothing is escaped: content and attributes have to be well-formed XML already,
    // with single quotes as the delimiter.
    return "<" + root + " xmlns='" + mainNs + "' xmlns:r='" + rNs + "'" + attributes + ">" + content + "</" + root +
           ">";
}

// Ids are given by position, rId1 for the first pair, so a caller that names an id elsewhere must
// keep the order of its list. A type that begins with "http" is used whole; any other is taken as
// the last segment after the officeDocument relationships namespace.
inline std::string Rels(const std::vector<std::pair<std::string, std::string>>& typeAndTarget)
{
    std::string xml = "<Relationships xmlns='" + relsNs + "'>";
    int id = 1;
    for (const auto& [type, target] : typeAndTarget)
        xml += "<Relationship Id='rId" + std::to_string(id++) + "' Type='" +
               (type.starts_with("http") ? type : rNs + "/" + type) + "' Target='" + target + "'/>";
    return xml + "</Relationships>";
}

inline CUnicodeString WriteText(const CTempFolder& folder, const CUnicodeString& name, const std::string& text)
{
    return folder.Write(name, Korv::CString(text));
}

// Entries go into the archive in the map's key order, whatever order the test filled them in. The
// archive is closed before the path is returned, so that the caller opens a finished file.
inline CUnicodeString WritePackage(const CTempFolder& folder, const CParts& parts, const CUnicodeString& name = u"t.xlsx")
{
    const CUnicodeString target = folder.File(name);
    Zlib::CZipArchive zip;
    zip.Create(target);
    for (const auto& [entry, text] : parts)
        zip.AddData(CUnicodeString::FromUtf8(entry), Korv::CString(text));
    zip.Close();
    return target;
}

// The least workbook: the sheets given as (name, worksheet part XML); shared strings and styles
// when not empty.
inline CParts Workbook(const std::vector<std::pair<std::string, std::string>>& sheets, const std::string& sharedStrings = {},
                       const std::string& styles = {})
{
    CParts parts;
    std::string overrides =
        "<Override PartName='/xl/workbook.xml' "
        "ContentType='application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml'/>";
    std::vector<std::pair<std::string, std::string>> rels;
    std::string list;
    for (size_t i = 0; i < sheets.size(); ++i)
    {
        const std::string name = "sheet" + std::to_string(i + 1) + ".xml";
        // The worksheets must be the first relationships, because the sheet list below computes
        // their ids from the index. With two sheets they are rId1 and rId2, and shared strings and
        // styles then take rId3 and rId4 without moving them.
        rels.push_back({"worksheet", "worksheets/" + name});
        list += "<sheet name='" + sheets[i].first + "' sheetId='" + std::to_string(i + 1) + "' r:id='rId" +
                std::to_string(i + 1) + "'/>";
        parts["xl/worksheets/" + name] = sheets[i].second;
        overrides += "<Override PartName='/xl/worksheets/" + name +
                     "' ContentType='application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml'/>";
    }
    if (!sharedStrings.empty())
    {
        rels.push_back({"sharedStrings", "sharedStrings.xml"});
        parts["xl/sharedStrings.xml"] = sharedStrings;
        overrides += "<Override PartName='/xl/sharedStrings.xml' "
                     "ContentType='application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml'/>";
    }
    if (!styles.empty())
    {
        rels.push_back({"styles", "styles.xml"});
        parts["xl/styles.xml"] = styles;
    }
    // The content types and the workbook's relationships are put together last, when every sheet
    // and optional part has added its entry.
    parts["[Content_Types].xml"] =
        "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
        "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
        "<Default Extension='xml' ContentType='application/xml'/>" +
        overrides + "</Types>";
    parts["_rels/.rels"] = Rels({{"officeDocument", "xl/workbook.xml"}});
    parts["xl/_rels/workbook.xml.rels"] = Rels(rels);
    parts["xl/workbook.xml"] = Part("workbook", "<sheets>" + list + "</sheets>");
    return parts;
}

// A worksheet part with sheetData and what follows it.
inline std::string Sheet(const std::string& rows, const std::string& after = {}, const std::string& before = {})
{
    // The parameters are not in document order: before goes ahead of sheetData, and after behind
    // it. Elements given there must respect the order a worksheet prescribes.
    return Part("worksheet", before + "<sheetData>" + rows + "</sheetData>" + after);
}
inline Korv::CPtr<Text::ITextDocument> ImportXlsx(const CUnicodeString& path, IProgressCallback* progress = nullptr)
{
    // Each import gets a new document and a new filter, so nothing carries over between calls. An
    // exception from the import passes to the test, which can wrap the call in Refused.
    auto document = FrameworkTests::NewDocument();
    Quillex::CreateXlsxFilter()->Import(document.Get(), path, progress, nullptr);
    return document;
}

inline std::vector<Text::ITable*> Tables(Text::ITextDocument& document)
{
    // Only direct children of the body are looked at, so a table nested in a cell is not listed.
    // The pointers are raw and are usable only while the document keeps its tables.
    std::vector<Text::ITable*> tables;
    for (Text::IBlock* child = document.GetBody()->GetFirstChild(); child; child = child->GetNext())
        if (auto* table = dynamic_cast<Text::ITable*>(child))
            tables.push_back(table);
    return tables;
}

// A block's text without its final paragraph marks, as the workbook holds it: without the
// reference character of a cell's comment.
inline std::string TextOf(Text::IBlock* block)
{
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    if (!range)
        return {};
    // The object character is removed wherever it stands, not just at the start. Then all trailing
    // paragraph marks go, so empty paragraphs at the end vanish too, while marks between
    // paragraphs stay.
    CUnicodeString text = block->GetDocument()->GetText(range->GetStart(), range->GetEnd(), 0);
    text.Remove(u'\uFFFC');
    while (text.EndsWith(u"\u2029"))
        text = text.Left(text.Length() - 1);
    return text.ToUtf8();
}

// The cell of a worksheet table that shows the sheet cell of the reference, or null.
inline Text::ITableCell* SheetCell(Text::ITable* table, const std::string& ref)
{
    auto* properties = dynamic_cast<OXml::CSheetProperties*>(table->GetAttribute(OXml::sheetPropertiesName));
    Korv::CPoint point;
    if (!properties || !OXml::ParseCellReference(CUnicodeString::FromUtf8(ref), point))
        return nullptr;
    // The table need not begin at A1, so the sheet position is shifted by its origin: with the
    // origin at 1, 2 the reference C5, which is 2, 4, is looked up at 1, 2. Only a cell's own
    // position is compared, and a place where no cell begins gives null.
    const Korv::CPoint position(point.x - properties->Origin.x, point.y - properties->Origin.y);
    for (Text::IBlock* row = table->GetFirstChild(); row; row = row->GetNext())
        for (Text::IBlock* child = row->GetFirstChild(); child; child = child->GetNext())
            if (auto* cell = dynamic_cast<Text::ITableCell*>(child); cell && cell->GetPosition() == position)
                return cell;
    return nullptr;
}

// What a command prints; empty when it could not run.
inline std::string CommandOutput(const std::string& command)
{
    // The command goes through the shell with its error output thrown away. The exit status is not
    // looked at, so a command that fails midway still returns what it had printed.
    std::string out;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[4096];
        // A read of zero bytes ends the loop, at the end of the output or on an error. Appending
        // by count keeps zero bytes in the output.
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Whether the step was refused as hostile input may be; any other exception passes on.
inline bool Refused(const std::function<void()>& step)
{
    // Only these two exception types count as a refusal, and a step that finishes normally gives
    // false. A test can therefore accept either outcome and still fail on anything else.
    try
    {
        step();
    }
    catch (const Korv::CCheckException&)
    {
        return true;
    }
    catch (const Korv::CFileException&)
    {
        return true;
    }
    return false;
}
} // namespace XlsxTests
