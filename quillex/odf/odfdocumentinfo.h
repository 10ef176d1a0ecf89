// The document information of the OpenDocument filters: the importing filter's name, the aux
// bodies that belong to a block or a character (notes, master pages, headers and footers, shapes,
// covered cells), and a sheet's name.
#pragma once

#include "general/documentinfo.h"

namespace Odf
{
inline constexpr const char16_t* odfInfoClassName = u"ZVK.Qlx.Odf.OdfInfo";

class CDocumentInfo : public Quillex::CDocumentInfo
{
public:
    CDocumentInfo() = default;
    explicit CDocumentInfo(Korv::CUnicodeString filterName) : Quillex::CDocumentInfo(std::move(filterName)) {}

    void GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const override;
    void GetAnchoredAuxBodies(Text::ITextPosition* position, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                              Text::IAttributePattern* pattern) const override;
    Korv::CUnicodeString GetSheetName(Text::IBlock* table) const override;
};

// The aux body of the main body that carries the id; null when a host deleted it.
Text::IAuxBody* FindAuxBodyById(Text::ITextDocument* document, int id);

void RegisterOdfDocumentInfo();
void UnregisterOdfDocumentInfo();
} // namespace Odf
