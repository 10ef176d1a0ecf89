// What an importing filter knows of its document, attached to the imported document as the object
// attribute "Qlx.DocumentInfo.1".
#pragma once

#include <quillex/api.h>

#include <korv/containers.h>
#include <korv/object.h>

namespace Text
{
class IBlock;
class IAuxBody;
class ITextPosition;
class IAttributePattern;
} // namespace Text

namespace Quillex
{
// The attribute name under which a filter attaches its document information.
inline constexpr const char16_t* documentInfoAttributeName = u"Qlx.DocumentInfo.1";

class QUILLEX_API IDocumentInfo : public virtual Korv::IObject
{
public:
    virtual Korv::CUnicodeString GetFilterName() const = 0;
    // The header or footer body of the section holding the block, for a 1-based page; or null.
    virtual Text::IBlock* GetPageHeader(Text::IBlock* block, int page) const = 0;
    virtual Text::IBlock* GetPageFooter(Text::IBlock* block, int page) const = 0;
    virtual void GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const = 0;
    virtual void GetAnchoredAuxBodies(Text::ITextPosition* position, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                                      Text::IAttributePattern* pattern) const = 0;
    // Only for tables of spreadsheet documents.
    virtual Korv::CUnicodeString GetSheetName(Text::IBlock* table) const = 0;
};
} // namespace Quillex
