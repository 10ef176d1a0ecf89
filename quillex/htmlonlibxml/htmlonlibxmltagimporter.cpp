/*
 * Carries single HTML nodes into the text document. For an element, Start pushes its style and End
 * pops it, with the element's content written in between, so each Start needs its End in nesting
 * order. Tree-node tags stand for a block and hang the stored tag on it, while format tags stand
 * for a stretch of text and attach the tag to the range between two positions. Nodes without
 * formatting of their own, handled by the last class, leave one placeholder character that carries
 * them. The node number goes into the stored tag and into the names of the auxiliary strings,
 * which ties the two together.
 */
#include "htmlonlibxml/htmlonlibxmltagimporter.h"

#include "htmlonlibxml/htmlonlibxmlstylecollection.h"
#include "htmlonlibxml/htmlonlibxmlvalues.h"

#include "general/rangedexport.h"
#include "general/storagefunctions.h"
#include "general/treewriter.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>

#include <korv/exception.h>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
constexpr const char16_t* commonBlockClassName = u"ZVK.Text.Block";
} // namespace

CUnicodeString MakeAuxStringName(int nodeNumber, const CUnicodeString& attributeName)
{
    // The number comes directly before the attribute name: node 12 with "title" gives the prefix
    // followed by "12title". The number is what keeps the titles of two elements apart.
    return auxStringPrefix + Korv::UnicodeStr(nodeNumber) + attributeName;
}

// ---- the base

CHtmlOnLibxmlTagImporter::CHtmlOnLibxmlTagImporter(const CHtmlItem& element, int number,
                                                   Quillex::CTextTreeWriter* treeWriter,
                                                   CHtmlOnLibxmlStyleCollection* styleCollection)
    : nodeNumber(number), styles(styleCollection), writer(treeWriter), item(element)
{
    // Start and End use both pointers without testing them, so a missing one is reported here.
    if (!styles)
        KORV_INTERNAL_ERROR();
    if (!writer)
        KORV_INTERNAL_ERROR();
}

void CHtmlOnLibxmlTagImporter::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    // The formats must hold all attribute formatting by now, which is why derived classes fill
    // them in before they call this method.
    Korv::CPtr<Text::IStyle> style = styles->PushElementStyle(item, charFormat, blockFormat);
    writer->charStyle = style;
    // The name is kept now because End has already put the enclosing style into the writer when
    // CreateStorage needs it.
    styleName = style ? style->GetName() : CUnicodeString();
}

void CHtmlOnLibxmlTagImporter::End()
{
    // Text that follows the element gets the enclosing style again, or none after the outermost
    // element.
    writer->charStyle = styles->PopElementStyle();
}

Korv::CPtr<CHtmlOnLibxmlTagStorage> CHtmlOnLibxmlTagImporter::CreateStorage()
{
    return Korv::CPtr<CHtmlOnLibxmlTagStorage>(new CHtmlOnLibxmlTagStorage(item, styleName, nodeNumber));
}

// ---- tree-node tags

void CHtmlOnLibxmlTreeNodeTag::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    CHtmlOnLibxmlTagImporter::Start(charFormat, blockFormat);
    // The style is pushed first, so the writer already holds this element's style when the block
    // is made. CreateBlock is chosen by the derived class and may give no block, which the code
    // below and End allow for.
    block = CreateBlock();
    if (block && writer->charStyle)
        block->SetStyle(writer->charStyle.Get());
}

void CHtmlOnLibxmlTreeNodeTag::End()
{
    // This comes before the test for a block: the style was pushed in any case and must be popped
    // even when no block was made.
    CHtmlOnLibxmlTagImporter::End();
    if (!block)
        return;
    if (Korv::CPtr<CHtmlOnLibxmlTagStorage> storage = CreateStorage())
    {
        block->SetAttribute(Quillex::rangedAttributeName, storage.Get());
        // The strings are named by the node number, which the storage holds too, so they are kept
        // only together with a stored tag.
        KeepAttributes();
    }
    // The main body has no parent; the writer then goes on in the main body.
    Text::IBlock* parent = block->GetParent();
    writer->SetContainer(parent ? parent : writer->document->GetBody());
}

void CHtmlOnLibxmlTreeNodeTag::KeepAttributes()
{
    if (!block)
        KORV_INTERNAL_ERROR();
    // Derived classes call this first and then add their own, such as "value" for an input.
    KeepAttributeAsAuxString(u"title");
}

void CHtmlOnLibxmlTreeNodeTag::KeepAttributeAsAuxString(const CUnicodeString& name)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    const CUnicodeString value = item.GetAttributeValue(name);
    // An absent attribute and an empty one are treated alike and leave no string.
    if (!value.IsEmpty())
        Quillex::AddAuxString(block.Get(), MakeAuxStringName(nodeNumber, name), value);
}

Korv::CPtr<Text::IBlock> CHtmlOnLibxmlTreeNodeTag::CreateCommonBlock()
{
    Korv::CPtr<Text::IBlock> created = Korv::CreateObject<Text::IBlock>(commonBlockClassName);
    if (!created)
        KORV_INTERNAL_ERROR();
    writer->AppendChild(created.Get());
    return created;
}

void CHtmlOnLibxmlTreeNodeTag::ApplyAlign(Text::CBlockFormat& blockFormat) const
{
    const CUnicodeString value = item.GetAttributeValue(u"align");
    static constexpr const char16_t* names[] = {u"left", u"center", u"right", u"justify"};
    // The index is itself the alignment code, so the order of the names must not change: "right"
    // is found at 2 and gives alignment 2. Any other value leaves the format and its mask as they
    // were.
    for (int i = 0; i < 4; ++i)
        if (value.CompareNoCase(names[i]))
        {
            blockFormat.Alignment = i;
            blockFormat.Mask |= Text::bfAlignment;
            return;
        }
}

void CHtmlOnLibxmlTreeNodeTag::ApplyBgColor(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) const
{
    COLORREF color = 0;
    if (!ParseCssColor(item.GetAttributeValue(u"bgColor"), color))
        return;
    // The colour is stated for the text and for the block, as ApplyCssProperties does for a CSS
    // background.
    charFormat.BackgroundColor = color;
    charFormat.Mask |= Text::cfBackgroundColor;
    blockFormat.BackgroundColor = color;
    blockFormat.Mask |= Text::bfBackgroundColor;
}

void CHtmlOnLibxmlTreeNodeTag::ApplyBorderColor(Text::CBlockFormat& blockFormat) const
{
    COLORREF color = 0;
    if (!ParseCssColor(item.GetAttributeValue(u"borderColor"), color))
        return;
    // Just the colour of each record changes; style and width stay as earlier steps left them.
    for (int side = Text::borderTop; side <= Text::borderRight; ++side)
        blockFormat.Borders[side].Color = color;
}

void ApplyFontFace(const CHtmlItem& item, Text::CCharFormat& charFormat)
{
    const CUnicodeString face = item.GetAttributeValue(u"face");
    if (face.IsEmpty())
        return;
    charFormat.FontName = face;
    charFormat.Mask |= Text::cfFontName;
}

void ApplyFontSize(const CHtmlItem& item, Text::CCharFormat& charFormat)
{
    Text::measure size;
    if (!ParseCssLength(item.GetAttributeValue(u"size"), size))
        return;
    charFormat.Size = size;
    charFormat.Mask |= Text::cfSize;
}

void ApplyBorder(const CHtmlItem& item, Text::CBlockFormat& blockFormat)
{
    const CUnicodeString value = item.GetAttributeValue(u"border");
    int pixels = 0;
    // "0" is a valid number and sets a width of 0 pixels, while an absent or unreadable border
    // leaves the widths alone.
    if (value.IsEmpty() || !value.Value(pixels, 10))
        return;
    for (int side = Text::borderTop; side <= Text::borderRight; ++side)
        blockFormat.Borders[side].Width = Text::measure{Text::unitPixel, pixels};
}

void CHtmlOnLibxmlTag_Input::KeepAttributes()
{
    CHtmlOnLibxmlTreeNodeTag::KeepAttributes();
    KeepAttributeAsAuxString(u"value");
}

// ---- format tags

void CHtmlOnLibxmlFormatTag::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    CHtmlOnLibxmlTagImporter::Start(charFormat, blockFormat);
    // Marks where the element's content begins, before any of it is written; End compares this
    // with the position it finds.
    start = writer->GetEndPosition();
}

void CHtmlOnLibxmlFormatTag::End()
{
    CHtmlOnLibxmlTagImporter::End();
    Korv::CPtr<Text::ITextPosition> end = writer->GetEndPosition();
    if (Korv::CPtr<CHtmlOnLibxmlTagStorage> storage = CreateStorage())
    {
        // A range needs at least one character to carry the tag, so an element without content
        // gets a placeholder. The base End has already run, so it is written with the enclosing
        // style.
        if (start->IsEqual(end.Get()))
        {
            writer->AppendText(CUnicodeString::FromChar(Text::objectReplacementChar));
            // The position taken before is still equal to the start and would give an empty range.
            end = writer->GetEndPosition();
        }
        writer->document->AddObjectAttribute(Quillex::rangedAttributeName, storage.Get(), start.Get(), end.Get());
    }
    // Runs even without a storage, and gets the end that includes the placeholder if one was
    // added.
    KeepAttributes(end.Get());
}

void CHtmlOnLibxmlFormatTag::KeepAttributes(Text::ITextPosition* end)
{
    if (!end)
        KORV_INTERNAL_ERROR();
    if (!start)
        KORV_INTERNAL_ERROR();
    // An element that kept no markup and held no text (an empty anchor without a target, a meta
    // element that declares the character set) covers no character: nothing would carry its
    // texts, and nothing writes them back.
    if (start->IsEqual(end))
        return;
    // A range can carry both texts, since the attribute name is part of each string's name.
    for (const char16_t* name : {u"alt", u"title"})
    {
        const CUnicodeString value = item.GetAttributeValue(name);
        if (!value.IsEmpty())
            Quillex::AddAuxStringAt(start.Get(), end, MakeAuxStringName(nodeNumber, name), value);
    }
}

void CHtmlOnLibxmlTagTextFormat::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    // The bits are added to what the caller passed in, and before the base call, which makes the
    // style out of them.
    charFormat.Flags |= styleBits;
    charFormat.Mask |= styleBits;
    CHtmlOnLibxmlFormatTag::Start(charFormat, blockFormat);
}

// ---- comments and CDATA sections

CHtmlOnLibxmlTagLibxmlItem::CHtmlOnLibxmlTagLibxmlItem(int number, Quillex::CTextTreeWriter* treeWriter,
                                                       const CHtmlItem& node)
    : nodeNumber(number), writer(treeWriter), item(node)
{
    if (!writer)
        KORV_INTERNAL_ERROR();
}

Korv::CPtr<CHtmlOnLibxmlTagStorage> CHtmlOnLibxmlTagLibxmlItem::CreateStorage()
{
    Korv::CPtr<CHtmlOnLibxmlTagStorage> storage(new CHtmlOnLibxmlTagStorage());
    // The kind tells what sort of node the text came from, since there is no element or style name
    // to store here.
    storage->nodeKind = item.GetType();
    storage->nodeNumber = nodeNumber;
    item.GetText(storage->text);
    return storage;
}

void CHtmlOnLibxmlTagLibxmlItem::Import()
{
    Korv::CPtr<CHtmlOnLibxmlTagStorage> storage = CreateStorage();
    // The two positions are taken around the placeholder, so the range covers just that character.
    // No style is pushed, so there is nothing to close, and the node's own text goes into the
    // storage and not into the document.
    Korv::CPtr<Text::ITextPosition> from = writer->GetEndPosition();
    writer->AppendText(CUnicodeString::FromChar(Text::objectReplacementChar));
    Korv::CPtr<Text::ITextPosition> to = writer->GetEndPosition();
    writer->document->AddObjectAttribute(Quillex::rangedAttributeName, storage.Get(), from.Get(), to.Get());
}
} // namespace HtmlOnLibxml
