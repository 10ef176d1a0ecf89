// The document information of "XlsxFilter": a table's drawing body, a cell's comment bodies and
// the sheet name of a table.
#pragma once

#include "general/documentinfo.h"
#include "xlsx/xlsxfilter.h"

namespace OXml
{
inline constexpr const char16_t* xlsxInfoClassName = u"ZVK.Qlx.Xlsx.XlsxInfo";

class CXlsxDocumentInfo : public Quillex::CDocumentInfo
{
public:
    CXlsxDocumentInfo() : Quillex::CDocumentInfo(Quillex::xlsxFilterName) {}

    // A null block or aux body is an internal error, as is a drawing mark of another class.
    void GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const override;
    // A block that is no worksheet table is an internal error.
    Korv::CUnicodeString GetSheetName(Text::IBlock* table) const override;
};

void RegisterXlsxDocumentInfo();
void UnregisterXlsxDocumentInfo();
} // namespace OXml
