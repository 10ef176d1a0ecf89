// The document information of "WordDocXFilter": header and footer bodies per page of a section,
// and the aux bodies a position refers to, all found through the attributes the importer left.
#pragma once

#include "docx/docxfilters.h"
#include "general/auxbodyindex.h"
#include "general/documentinfo.h"
#include "word/wordstorymarks.h"

#include <cstdint>

namespace OXml
{
inline constexpr const char16_t* docxInfoClassName = u"ZVK.Qlx.Docx.DocxInfo";
inline constexpr const char16_t* auxNameAttributeName = u"ZVK.Qlx.Docx.AuxName";

class CDocxDocumentInfo : public Quillex::CDocumentInfo
{
public:
    CDocxDocumentInfo() : Quillex::CDocumentInfo(Quillex::docxFilterName) {}

    // No fallback: a page whose kind the section lacks gets none.
    Text::IBlock* GetPageHeader(Text::IBlock* block, int page) const override;
    Text::IBlock* GetPageFooter(Text::IBlock* block, int page) const override;
    // First the text-box bodies of a drawing at the position, then the note or comment bodies its
    // reference character names.
    void GetAnchoredAuxBodies(Text::ITextPosition* position, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                              Text::IAttributePattern* pattern) const override;

private:
    struct CAuxNameOf
    {
        bool operator()(Text::IAuxBody* body, Korv::CUnicodeString& name) const;
    };
    // Story type and note id in one key.
    struct CNoteKeyOf
    {
        bool operator()(Text::IAuxBody* body, std::uint64_t& key) const;
    };
    static std::uint64_t NoteKey(int story, int id);

    Quillex::CAuxBodyIndex<Korv::CUnicodeString, CAuxNameOf> m_byName{CAuxNameOf()};
    Quillex::CAuxBodyIndex<std::uint64_t, CNoteKeyOf> m_notes{CNoteKeyOf()};
};

void RegisterDocxDocumentInfo();
void UnregisterDocxDocumentInfo();
} // namespace OXml
