// Small operations the OpenDocument element importers share.
#pragma once

#include "odf/importcontext.h"

#include <text/cachedcast.h>
#include <text/position.h>

#include <korv/exception.h>

namespace Odf
{
// Inserts before the paragraph's mark, unformatted; the range of the new characters.
Korv::CPtr<Text::ITextRange> AppendTextToParagraph(Text::IParagraph* paragraph, const Korv::CUnicodeString& text);
// Just before the paragraph's mark.
Korv::CPtr<Text::ITextPosition> GetParagraphEndPosition(Text::IParagraph* paragraph);
// Character data of an element with text: white space (tab, CR, LF, space) collapses to one space,
// and a space at the paragraph's start goes. Without a current paragraph "ERR_QLX_FILE_CORRUPT".
void AppendCharacterData(COdfImportContext& context, const Korv::CUnicodeString& text);
// Characters that keep what they are (text:s, text:tab, text:line-break, object characters).
Korv::CPtr<Text::ITextRange> AppendKeptCharacters(COdfImportContext& context, const Korv::CUnicodeString& text);

// Whether some paragraph below holds text, or some block below carries element data or kept
// children.
bool HasKeptContent(Text::IBlock* block);
bool HasText(Text::IBlock* block);
Text::IStyle* GetOrCreateOdfStyle(Text::IStyleCollection* styles, int family, const Korv::CUnicodeString& name);
// Office styles first, then the automatic styles of content.xml, then those of styles.xml.
CListStyleRecord* FindListStyle(CStylesExtraData* data, const Korv::CUnicodeString& name);
CColumnStyleRecord* FindColumnStyle(CStylesExtraData* data, const Korv::CUnicodeString& name);
void AddExtraChild(Text::IBlock* block, int auxId);

// A new block of a registered class, cast to the interface.
template <class I> Korv::CPtr<I> NewBlock(const char16_t* className)
{
    return Korv::CreateObject<I>(className);
}
// The same through a creation function looked up once (the context's).
template <class I> Korv::CPtr<I> NewBlock(Korv::CreateObjectFunction create)
{
    if (!create)
        KORV_INTERNAL_ERROR();
    const Korv::CPtr<Korv::IObject> object = create();
    Korv::CPtr<I> block(Text::CachedCast<I>(object.Get()));
    if (!block)
        KORV_INTERNAL_ERROR();
    return block;
}
// Defines the block's 0x10 option (kept when emptied when clear) with the value.
void SetKeepOption(Text::IBlock* block, bool value);
Korv::CPtr<CContainerElementData> GetContainerElementData(Text::IAttributedObject* object);
} // namespace Odf
