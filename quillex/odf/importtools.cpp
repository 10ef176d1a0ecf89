/*
 * Appends text to paragraphs, tells whether a block holds content, and finds or makes the styles
 * and attributes importers ask for. Character data and kept characters meet in the context's
 * AfterSpace flag, which each leaves as the next piece of character data needs it. Several tests
 * rest on the paragraph mark counting as one character, so that an empty paragraph has length 1.
 */
#include "odf/importtools.h"

#include "general/texttools.h"
#include "odf/odfnamespaces.h"
#include "oxml/oxmlcommon.h"

#include <quillex/errors.h>

#include <text/cachedcast.h>

#include <korv/exception.h>

namespace Odf
{
namespace
{
// A no-break space is not among these, so it stays in the text as an ordinary character.
bool IsCollapsible(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
}

template <class Record, class Find>
Record* FindInSections(CStylesExtraData* data, const Korv::CUnicodeString& name, Find find)
{
    if (!data)
        KORV_INTERNAL_ERROR();
    // The first section with the name wins: a name in sections 1 and 2 gives the record of section
    // 2.
    for (const int section : {2, 0, 1})
        if (Record* record = find(data->GetSection(section), name))
            return record;
    return nullptr;
}
} // namespace

Korv::CPtr<Text::ITextRange> AppendTextToParagraph(Text::IParagraph* paragraph, const Korv::CUnicodeString& text)
{
    Korv::CPtr<Text::ITextPosition> start = GetParagraphEndPosition(paragraph);
    Text::ITextDocument* document = paragraph->GetDocument();
    Korv::CPtr<Text::ITextPosition> end = document->InsertTextWithFormat(text, start.Get(), Text::CCharFormat(), nullptr);
    Korv::CPtr<Text::ITextRange> range = document->CreateRange(start.Get(), end.Get());
    if (!range)
        KORV_INTERNAL_ERROR();
    return range;
}

Korv::CPtr<Text::ITextPosition> GetParagraphEndPosition(Text::IParagraph* paragraph)
{
    if (!paragraph || !paragraph->GetDocument())
        KORV_INTERNAL_ERROR();
    // The length counts the mark: "abc" has length 4 and gives position 3, an empty paragraph
    // gives 0.
    Korv::CPtr<Text::ITextPosition> position =
        paragraph->GetDocument()->CreatePosition(paragraph, paragraph->GetLength() - 1);
    if (!position)
        KORV_INTERNAL_ERROR();
    return position;
}

void AppendCharacterData(COdfImportContext& context, const Korv::CUnicodeString& text)
{
    CheckFileData(context.CurrentParagraph != nullptr);
    Korv::CUnicodeString collapsed;
    collapsed.Reserve(text.Length());
    // The flag carries over from call to call: after "a ", the text " b\n\tc" adds "b c", as its
    // first space falls to the one already there and the line feed and tab make one.
    bool afterSpace = context.AfterSpace;
    for (int i = 0; i < text.Length(); ++i)
    {
        if (IsCollapsible(text[i]))
        {
            if (!afterSpace)
                collapsed += u' ';
            afterSpace = true;
            continue;
        }
        collapsed += text[i];
        afterSpace = false;
    }
    context.AfterSpace = afterSpace;
    if (collapsed.IsEmpty())
        return;
    // Without the range of the new characters, which nobody asks for here.
    Text::IParagraph* paragraph = context.CurrentParagraph.Get();
    Korv::CPtr<Text::ITextPosition> start = GetParagraphEndPosition(paragraph);
    paragraph->GetDocument()->InsertTextWithFormat(collapsed, start.Get(), Text::CCharFormat(), nullptr);
}

Korv::CPtr<Text::ITextRange> AppendKeptCharacters(COdfImportContext& context, const Korv::CUnicodeString& text)
{
    CheckFileData(context.CurrentParagraph != nullptr);
    // Set even when the kept text is itself a space, so that it does not swallow what follows: a
    // kept space and then the character data " b" give two spaces before the b.
    context.AfterSpace = false;
    return AppendTextToParagraph(context.CurrentParagraph.Get(), text);
}

bool HasKeptContent(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        auto* paragraph = Text::CachedCast<Text::IParagraph>(child);
        // A leaf paragraph counts by its length alone. Any other child counts by its element data,
        // its kept children or what lies below it, so an empty block with element data is enough.
        if (child->GetFirstChild() || !paragraph)
        {
            if (child->GetAttribute(ElementDataName()) || child->GetAttribute(ExtraChildrenName()) ||
                HasKeptContent(child))
                return true;
        }
        else if (paragraph->GetLength() != 1)
            return true;
    }
    return false;
}

bool HasText(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    Quillex::CollectParagraphs(block, paragraphs);
    // An object character counts as text here, as it lengthens the paragraph; element data on
    // blocks does not.
    for (const auto& paragraph : paragraphs)
        if (paragraph->GetLength() != 1)
            return true;
    return false;
}

Text::IStyle* GetOrCreateOdfStyle(Text::IStyleCollection* styles, int family, const Korv::CUnicodeString& name)
{
    if (!styles)
        KORV_INTERNAL_ERROR();
    const Korv::CUnicodeString styleName = MakeOdfStyleName({family, name});
    // Looking first lets a style be named before its definition is read: whoever asks first
    // creates it, and later calls with the same family and name find it.
    Text::IStyle* style = styles->FindStyle(styleName);
    if (!style)
        style = styles->CreateStyle(styleName);
    if (!style)
        KORV_INTERNAL_ERROR();
    return style;
}

CListStyleRecord* FindListStyle(CStylesExtraData* data, const Korv::CUnicodeString& name)
{
    return FindInSections<CListStyleRecord>(
        data, name, [](CStyleSection& s, const Korv::CUnicodeString& n) { return FindListStyleRecord(s.ListStyles, n); });
}

CColumnStyleRecord* FindColumnStyle(CStylesExtraData* data, const Korv::CUnicodeString& name)
{
    return FindInSections<CColumnStyleRecord>(
        data, name, [](CStyleSection& s, const Korv::CUnicodeString& n) { return s.FindColumnStyle(n); });
}

void AddExtraChild(Text::IBlock* block, int auxId)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<CAuxData> data = GetAttributeAs<CAuxData>(block, extraChildrenAttributeName);
    if (!data)
    {
        data = Korv::MakeObject<CAuxData>();
        block->SetAttribute(extraChildrenAttributeName, data.Get());
    }
    data->AuxIds.Add(auxId);
}

void SetKeepOption(Text::IBlock* block, bool value)
{
    Text::CBlockFormat format = block->GetBlockFormat(false);
    // The mask bit is set for either value, so that false is a defined off and not an option left
    // open. Flags of 0x13 become 0x03 for false; the other bits stay.
    format.Mask |= Text::bfFlag10;
    if (value)
        format.Flags |= Text::bfFlag10;
    else
        format.Flags &= ~Text::bfFlag10;
    block->SetBlockFormat(format);
}

Korv::CPtr<CContainerElementData> GetContainerElementData(Text::IAttributedObject* object)
{
    return object ? GetAttributeAs<CContainerElementData>(object, ElementDataName())
                  : Korv::CPtr<CContainerElementData>();
}
} // namespace Odf
