// Documents imported from RTF text in memory, with a compact dump of their block tree.
#pragma once

#include "generatortestsupport.h"
#include "rtftestsupport.h"

#include "rtf/rtfimporter.h"

#include <text/document.h>
#include <text/table.h>

#include <string>
#include <vector>

namespace RtfTest
{
inline Korv::CPtr<Text::ITextDocument> NewDocument()
{
    return Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
}

struct CImportedDocument
{
    explicit CImportedDocument(const std::string& rtf) : document(NewDocument())
    {
        CMemoryInput input(rtf);
        Rtf::CRtfImporter importer(document.Get());
        importer.Import(&input.file, nullptr);
    }
    std::string Dump() const { return WordTests::DumpBody(document.Get()); }
    std::string Text() const
    {
        return document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).ToUtf8();
    }
    // The object attribute of that name over the character at the offset from the start.
    Korv::IObject* ObjectAt(const Korv::CUnicodeString& name, int offset) const
    {
        Korv::CPtr<Text::ITextPosition> at = document->CreateMovedPosition(document->GetStart().Get(), offset);
        return document->GetObjectAttribute(name, at.Get());
    }
    // The widths of the cells of the first table, in document order.
    std::vector<int> CellWidths() const
    {
        std::vector<int> widths;
        Collect(document->GetBody(), widths);
        return widths;
    }

    Korv::CPtr<Text::ITextDocument> document;

private:
    static void Collect(Text::IBlock* block, std::vector<int>& widths)
    {
        if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
            widths.push_back(cell->GetWidth().Value);
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            Collect(child, widths);
    }
};
} // namespace RtfTest
