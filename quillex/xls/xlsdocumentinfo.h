// The document information of "XlsFilter": the text boxes, drawings and chart series texts kept
// beside a block, and the sheet name of a table.
#pragma once

#include "general/documentinfo.h"
#include "xls/xlsfilter.h"

namespace Xls
{
inline constexpr const char16_t* documentInfoClassName = u"ZVK.Qlx.Xls.XlsInfo";

class CDocumentInfo : public Quillex::CDocumentInfo
{
public:
    CDocumentInfo() : Quillex::CDocumentInfo(Quillex::xlsFilterName) {}

    void GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const override;
    // A block that is no table, or a table without its sheet name, is an internal error.
    Korv::CUnicodeString GetSheetName(Text::IBlock* table) const override;
};

void RegisterDocumentInfo();
void UnregisterDocumentInfo();
} // namespace Xls
