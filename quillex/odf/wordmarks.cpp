/*
 * Puts Word-family attributes on the aux blocks and reference characters that an OpenDocument
 * import makes of notes, annotations, headers and footers. A note or annotation is marked twice
 * with the same aux id, on its block and over its reference range in the document, and that id
 * joins the two. Required pointers are checked before a mark is set, so a null one raises an
 * internal error with nothing half marked.
 */
#include "odf/wordmarks.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "odf/elementdata.h"
#include "word/footnoteanchor.h"
#include "word/wordstorages.h"

#include <korv/exception.h>

#include <iterator>
#include <utility>

namespace Odf
{
// The array has a fixed size, so an entry dropped without lowering wordBodyMarkCount would leave a
// null name at its end. The anchor attributes are absent because they lie on the document's text,
// not on an aux block.
const char16_t* const wordBodyMarkNames[wordBodyMarkCount] = {
    Quillex::auxPartStorageClassName,      Quillex::commentPartAttributeName,
    Quillex::headerFooterSlotAttributeName, Quillex::commentAuthorAttributeName,
    Quillex::commentInitialsAttributeName, Quillex::commentDateAttributeName};

void MarkWordCommentProperties(Text::IBlock* auxBlock, const Korv::CArray<CXMLElement>& prelude)
{
    if (!auxBlock)
        KORV_INTERNAL_ERROR();
    static constexpr std::pair<const char16_t*, const char16_t*> properties[] = {
        {u"dc:creator", Quillex::commentAuthorAttributeName},
        {u"meta:creator-initials", Quillex::commentInitialsAttributeName},
        {u"dc:date", Quillex::commentDateAttributeName}};
    // Text that is empty after trimming sets no attribute, so a blank dc:creator does not give the
    // block an empty author.
    for (const CXMLElement& element : prelude)
        for (const auto& [elementName, attributeName] : properties)
            if (element.GetName() == elementName)
                if (const Korv::CUnicodeString value = element.GetText().Trim(); !value.IsEmpty())
                    auxBlock->SetAttribute(attributeName, Korv::MakeObject<Quillex::CStringStorage>(value, true).Get());
}

void MarkWordNote(Text::ITextDocument* document, Text::IBlock* auxBlock, const CContainerElementData& element,
                  int auxId, Text::ITextPosition* start, Text::ITextPosition* end)
{
    if (!document || !auxBlock || !start || !end)
        KORV_INTERNAL_ERROR();
    if (element.ElementName != u"text:note")
    {
        auxBlock->SetAttribute(Quillex::commentPartAttributeName,
                               Korv::MakeObject<Quillex::CAuxPartStorage>(Quillex::wordPartComment, auxId).Get());
        document->AddObjectAttribute(Quillex::commentAnchorAttributeName,
                                     Korv::MakeObject<Quillex::CIntStorage>(auxId, false).Get(), start, end);
        return;
    }
    Korv::CUnicodeString noteClass;
    // A missing class or a value other than endnote makes a footnote. The same choice picks the
    // part kind and the anchor attribute below, which have to agree.
    const bool endnote = element.Attributes.FindAttribute(u"text:note-class", noteClass) && noteClass == u"endnote";
    auxBlock->SetAttribute(Quillex::auxPartStorageClassName,
                           Korv::MakeObject<Quillex::CAuxPartStorage>(
                               endnote ? Quillex::wordPartEndnote : Quillex::wordPartFootnote, auxId)
                               .Get());
    // The citation the file shows is kept with the element; the writers number the note themselves.
    document->AddObjectAttribute(endnote ? Quillex::endnoteAnchorAttributeName : Quillex::footnoteAnchorClassName,
                                 Korv::MakeObject<Quillex::CFootnoteAnchor>(auxId, 1).Get(), start, end);
    document->AddObjectAttribute(Quillex::noteMarkAttributeName,
                                 Korv::MakeObject<Quillex::CCharStorage>(u'\u0002', true).Get(), start, end);
}

// The kind indexes slots, so the order there has to match the kinds that callers pass. Kind 3,
// style:footer-left, gives wordEvenFooter and turns facing pages on; kind 5, style:footer-first,
// gives wordFirstFooter and leaves that setting alone.
void MarkWordHeaderFooter(Text::ITextDocument* document, Text::IBlock* auxBlock, int kind)
{
    // "style:header", "style:header-left", "style:footer", "style:footer-left", "style:header-first",
    // "style:footer-first".
    static constexpr int slots[] = {Quillex::wordHeader,     Quillex::wordEvenHeader,  Quillex::wordFooter,
                                    Quillex::wordEvenFooter, Quillex::wordFirstHeader, Quillex::wordFirstFooter};
    if (!document || !auxBlock || kind < 0 || kind >= static_cast<int>(std::size(slots)))
        KORV_INTERNAL_ERROR();
    auxBlock->SetAttribute(Quillex::headerFooterSlotAttributeName,
                           Korv::MakeObject<Quillex::CIntStorage>(slots[kind], true).Get());
    if (kind == 1 || kind == 3)
        Quillex::SetMarkAttribute(true, document, Quillex::facingPagesAttributeName);
}
} // namespace Odf
