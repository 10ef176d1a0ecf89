// The importers of elements that become blocks: the page's body and head, divisions, headings,
// paragraphs, preformatted text and lists.
#include "general/outlinelevel.h"
#include "htmlfilter/htmldocumentinfo.h"
#include "htmlfilter/htmlstorages.h"
#include "htmlfilter/htmlstyleindex.h"
#include "htmlfilter/htmltag.h"

#include "general/listnumbering.h"
#include "general/rangedexport.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "general/treewriter.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/flags.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

namespace Html
{
namespace
{
// Class of the blocks that need no behaviour of their own: divisions, the block inside an aux
// body, and list items that stand outside a list.
constexpr const char16_t* plainBlockClassName = u"ZVK.Text.Block";

// A factory is a plain function pointer and cannot carry state, so the importer class is a
// template argument and each class gets its own function.
template <class T> std::unique_ptr<CHTMLTagImporter> Create(const CTagImportContext& context)
{
    return std::make_unique<T>(context);
}

// Base of the elements that become a plain block. Derived importers fill in the formats first and
// then call OnEnter here, because that call hands the formats on; what is set after it comes too
// late.
class CHTMLImporter_CommonBlock : public CHTMLNodeTag
{
public:
    using CHTMLNodeTag::CHTMLNodeTag;

protected:
    Korv::CPtr<Text::IBlock> CreateBlock() override { return AppendBlock(plainBlockClassName); }
};

// The page itself: its tag and style go to the main body.
class CHTMLImporter_Html : public CHTMLNodeTag
{
public:
    using CHTMLNodeTag::CHTMLNodeTag;

protected:
    Korv::CPtr<Text::IBlock> CreateBlock() override
    {
        // No block is created: the document's existing body is returned as this element's block.
        Korv::CPtr<Text::IBlock> body(m_context.writer->document->GetBody());
        m_context.writer->SetContainer(body.Get());
        return body;
    }
    // The body has no parent: what follows goes to the body again.
    void FinishBlock() override { m_context.writer->SetContainer(m_context.writer->document->GetBody()); }
};

// HEAD and NOFRAMES: their content goes to a marked aux body and nothing opened inside them stays
// open after them.
class CHTMLAuxBlock : public CHTMLNodeTag
{
public:
    using CHTMLNodeTag::CHTMLNodeTag;
    bool ClosesInner() override { return true; }

protected:
    // Hangs an aux body on the anchor and moves the writer into a fresh block inside it, so the
    // content that follows stays out of the main text. The caller chooses the anchor and the
    // format. The returned block must remain a direct child of the aux body, since FinishBlock
    // finds its way back through the parent.
    Korv::CPtr<Text::IBlock> CreateAuxBlock(Text::IBlock* anchor, const Text::CBlockFormat& format)
    {
        Text::IAuxBody* aux = anchor->CreateAuxBody();
        KORV_ASSERT(aux);
        aux->SetBlockFormat(format);
        Quillex::SetMarkAttribute(true, aux, htmlAuxMarkName);
        Korv::CPtr<Text::IBlock> block = Korv::CreateObject<Text::IBlock>(plainBlockClassName);
        aux->AppendChild(block.Get());
        m_context.writer->SetContainer(block.Get());
        return block;
    }
    void FinishBlock() override
    {
        // The way out is read from the tree, not from a saved container. A block whose parent is
        // no aux body, or an aux body without an anchor paragraph, is an internal error.
        auto* aux = dynamic_cast<Text::IAuxBody*>(GetBlock()->GetParent());
        if (!aux || !aux->GetAnchorParagraph())
            KORV_INTERNAL_ERROR();
        m_context.writer->SetContainer(aux->GetAnchorParagraph());
    }
};

class CHTMLImporter_Head : public CHTMLAuxBlock
{
public:
    using CHTMLAuxBlock::CHTMLAuxBlock;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        // Must come first: it creates the aux block and moves the writer there, so the object
        // character below lands in the head and not in the main text.
        CHTMLNodeTag::OnEnter(charFormat, blockFormat);
        // The export writes UTF-8 and says so; the page's own declaration is dropped.
        Korv::CPtr<Text::ITextPosition> start = m_context.writer->GetEndPosition();
        m_context.writer->AppendText(Text::objectReplacementText);
        // Taken after the character is appended, so that start and end enclose exactly that one
        // character and the META storage is attached to it alone.
        Korv::CPtr<Text::ITextPosition> end = m_context.writer->GetEndPosition();
        Korv::CPtr<CStandaloneTagStorage> charset(new CStandaloneTagStorage(
            u"<META http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">", GetSourceIndex()));
        m_context.writer->document->AddObjectAttribute(Quillex::rangedAttributeName, charset.Get(), start.Get(),
                                                       end.Get());
    }

protected:
    Korv::CPtr<Text::IBlock> CreateBlock() override
    {
        // The head hangs on the main body, whatever container the writer has at the moment.
        Text::IBlock* body = m_context.writer->document->GetBody();
        return CreateAuxBlock(body, body->GetBlockFormat(false));
    }
};

class CHTMLImporter_NoFrames : public CHTMLAuxBlock
{
public:
    using CHTMLAuxBlock::CHTMLAuxBlock;

protected:
    Korv::CPtr<Text::IBlock> CreateBlock() override
    {
        // Unlike HEAD, this hangs on the place where it occurs, and on the main body only when the
        // writer has no container yet.
        Text::IBlock* anchor = m_context.writer->container ? m_context.writer->container.Get()
                                                           : m_context.writer->document->GetBody();
        return CreateAuxBlock(anchor, anchor->GetBlockFormat(true));
    }
};

class CHTMLImporter_Body : public CHTMLImporter_CommonBlock
{
public:
    using CHTMLImporter_CommonBlock::CHTMLImporter_CommonBlock;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        ApplyBackground(GetAttributeColor(u"bgColor"), charFormat, blockFormat);
        // A colour that is absent or cannot be read is null. The mask bit then stays clear, so the
        // format does not claim to define a text colour.
        const CNullableColor text = GetAttributeColor(u"Text");
        if (!text.IsNull())
        {
            charFormat.TextColor = text.GetValue();
            charFormat.Mask |= Text::cfTextColor;
        }
        // The link colour is no part of the body's own formats. It goes to the style index.
        const CNullableColor link = GetAttributeColor(u"Link");
        if (!link.IsNull())
            m_context.styleIndex->SetHyperlinkColor(link.GetValue());
        CHTMLImporter_CommonBlock::OnEnter(charFormat, blockFormat);
    }
};

class CHTMLImporter_Center : public CHTMLImporter_CommonBlock
{
public:
    using CHTMLImporter_CommonBlock::CHTMLImporter_CommonBlock;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        // The value counts only together with its mask bit, which marks the alignment as defined
        // by this element.
        blockFormat.Alignment = Text::alignCenter;
        blockFormat.Mask |= Text::bfAlignment;
        CHTMLImporter_CommonBlock::OnEnter(charFormat, blockFormat);
    }
    // Does nothing, so an element without a scope leaves no empty block behind and makes no step
    // in the style index.
    void OnNoScope() override {}
};

class CHTMLImporter_Address : public CHTMLImporter_CommonBlock
{
public:
    using CHTMLImporter_CommonBlock::CHTMLImporter_CommonBlock;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        // The same bit is set twice with different meanings: in Flags it turns italic on, in Mask
        // it says that italic is defined here. Without the mask bit the flag would not count as
        // defined.
        charFormat.Flags |= Text::cfItalic;
        charFormat.Mask |= Text::cfItalic;
        CHTMLImporter_CommonBlock::OnEnter(charFormat, blockFormat);
    }
};

class CHTMLImporter_Hn : public CHTMLImporter_CommonBlock
{
public:
    using CHTMLImporter_CommonBlock::CHTMLImporter_CommonBlock;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        // One class serves H1 to H6 and takes the level from the last character of the tag name.
        // Any other ending, or an empty name, is an internal error, so this importer may only be
        // registered for those six names.
        const Korv::CUnicodeString tag = GetTagName();
        const char16_t digit = tag.IsEmpty() ? u'0' : tag[tag.Length() - 1];
        if (digit < u'1' || digit > u'6')
            KORV_INTERNAL_ERROR();
        // The size is 7 minus the level, in font size steps: H1 gets 6, H3 gets 4 and H6 gets 1.
        charFormat.Flags |= Text::cfBold;
        charFormat.Mask |= Text::cfBold | Text::cfSize;
        // H1 is the largest step of the FONT scale but one.
        charFormat.Size = Text::measure{Text::unitFontSizeStep, 7 - (digit - u'0')};
        CHTMLImporter_CommonBlock::OnEnter(charFormat, blockFormat);
    }
    void OnNoScope() override {}

    // The heading's paragraphs carry its level: the block around them may not outlive the import.
    void OnExit() override
    {
        // OnEnter has already refused names without a final digit from 1 to 6, so the level set
        // here is that digit: H2 sets 2. The paragraphs are collected only now, at the end of the
        // element, when its content has been read.
        const Korv::CUnicodeString tag = GetTagName();
        Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
        Quillex::CollectParagraphs(GetBlock(), paragraphs);
        for (const auto& paragraph : paragraphs)
            Quillex::SetOutlineLevel(paragraph.Get(), tag.IsEmpty() ? 0 : tag[tag.Length() - 1] - u'0');
        CHTMLImporter_CommonBlock::OnExit();
    }
};

class CHTMLImporter_P : public CHTMLNodeTag
{
public:
    using CHTMLNodeTag::CHTMLNodeTag;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        ApplyAlignment(blockFormat);
        CHTMLNodeTag::OnEnter(charFormat, blockFormat);
    }

protected:
    // The paragraph itself serves as the element's block, with no plain block around it. It is
    // appended to the container before the writer is pointed at it, so text goes straight into a
    // paragraph that is part of the document.
    Korv::CPtr<Text::IBlock> CreateBlock() override
    {
        Quillex::CTextTreeWriter* writer = m_context.writer;
        // A paragraph can come before anything has set a container; the main body then takes it.
        if (!writer->container)
            writer->SetContainer(writer->document->GetBody());
        Korv::CPtr<Text::IParagraph> paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        writer->container->AppendChild(paragraph.Get());
        writer->SetParagraph(paragraph.Get());
        return Korv::CPtr<Text::IBlock>(paragraph.Get());
    }
    // Text after the paragraph starts a new one.
    void FinishBlock() override { m_context.writer->SetParagraph(nullptr); }
};

class CHTMLImporter_Pre : public CHTMLImporter_CommonBlock
{
public:
    using CHTMLImporter_CommonBlock::CHTMLImporter_CommonBlock;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        ApplyFixedPitchFont(charFormat);
        CHTMLImporter_CommonBlock::OnEnter(charFormat, blockFormat);
    }
    void OnExit() override
    {
        // Calls the root importer's exit directly, passing over that of CHTMLNodeTag, and
        // therefore has to finish the block itself. Both must be done before the line ends are
        // replaced, so the replacement works on finished content.
        CHTMLTagImporter::OnExit();
        FinishBlock();
        // The block's line ends stay within its one paragraph, as line separators.
        Text::ITextDocument* document = m_context.writer->document.Get();
        Korv::CPtr<Text::ITextRange> range = GetBlock()->GetRange();
        // A block without a range has no text in which to replace anything.
        if (!range)
            return;
        // The pair must go before the single character. In "a\r\nb\rc" the first pass replaces the
        // pair and the second the lone "\r", which leaves two separators. The other way round, the
        // "\r" of the pair would be replaced alone and its "\n" would stay in the text.
        for (const char16_t* pattern : {u"\r\n", u"\r"})
        {
            Korv::CPtr<Text::ITextPosition> from(range->GetStart());
            // Each search goes on from the position ReplaceText returned, and the pass ends when
            // Find has no further hit.
            while (Korv::CPtr<Text::ITextRange> hit = document->Find(pattern, from.Get(), Text::findParagraphBreaks, 0))
                from = document->ReplaceText(Text::lineSeparatorText, hit->GetStart(), hit->GetEnd(), nullptr, 0);
        }
    }
};

// Importer of ordered and unordered lists. They differ only in the default label type and in that
// an ordered list also reads its start number.
class CHTMLImporter_List : public CHTMLNodeTag
{
public:
    CHTMLImporter_List(const CTagImportContext& context, bool ordered) : CHTMLNodeTag(context), m_ordered(ordered) {}
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        const CNullableListType type = GetAttributeListType(u"type");
        blockFormat.Mask |= Text::bfListType | Text::bfListLevel;
        // A type attribute that could be read decides for either kind of list. Without one, an
        // ordered list gets decimal numbers and any other gets bullets.
        blockFormat.ListType = !type.IsNull() ? type.GetValue() : m_ordered ? Text::listDecimal : Text::listBullet;
        // The element's own style wins over the attribute, as in a browser.
        const HtmlEngine::CStyleDeclaration& style = m_context.Element().style;
        // The later property wins: when both give a known type, "list-style-type" replaces what
        // "list-style" chose. A value that is not recognised gives a negative result and keeps the
        // type found so far.
        for (const char16_t* property : {u"list-style", u"list-style-type"})
            if (const HtmlEngine::COptionalText value = style.GetValue(property))
                if (const int cssType = FindCssListStyleType(*value); cssType >= 0)
                    blockFormat.ListType = cssType;
        // Not yet known: the block does not exist before this call.
        blockFormat.ListLevel = -1;
        // Creates the block, which the numbering below needs through GetBlock.
        CHTMLNodeTag::OnEnter(charFormat, blockFormat);
        // Where the labels start, for the writers of other formats.
        if (int start = 1; m_ordered && ParseListStart(GetAttributeText(u"start"), start))
            Quillex::SetListNumbering(*GetBlock(), {}, start, {});
    }

protected:
    Korv::CPtr<Text::IBlock> CreateBlock() override { return AppendBlock(Text::listClassName); }

private:
    bool m_ordered;
};

// The kind of list is a template argument for the same reason as the class in Create: the table's
// function pointer has no room for a second parameter.
template <bool ordered> std::unique_ptr<CHTMLTagImporter> CreateList(const CTagImportContext& context)
{
    return std::make_unique<CHTMLImporter_List>(context, ordered);
}

class CHTMLImporter_Li : public CHTMLNodeTag
{
public:
    using CHTMLNodeTag::CHTMLNodeTag;

protected:
    Korv::CPtr<Text::IBlock> CreateBlock() override
    {
        // Only a direct child of a list becomes a list item. An LI straight in the body, or one
        // met while the writer has no container, becomes a plain block and its text is kept.
        Text::IBlock* container = m_context.writer->container.Get();
        return AppendBlock(container && Quillex::IsDirectlyInList(container) ? Text::listItemClassName
                                                                             : plainBlockClassName);
    }
};

// Tag names with the factories of their importers; many names share one class. DL counts as an
// unordered list, and DT and DD use the importer of LI, so they follow the same rule about
// standing directly in a list.
const CHtmlTagEntry blockEntries[] = {
    {u"HTML", &Create<CHTMLImporter_Html>},
    {u"HEAD", &Create<CHTMLImporter_Head>},
    {u"BODY", &Create<CHTMLImporter_Body>},
    {u"DIV", &Create<CHTMLImporter_CommonBlock>},
    {u"BLOCKQUOTE", &Create<CHTMLImporter_CommonBlock>},
    {u"MARQUEE", &Create<CHTMLImporter_CommonBlock>},
    {u"TBODY", &Create<CHTMLImporter_CommonBlock>},
    {u"FORM", &Create<CHTMLImporter_CommonBlock>},
    {u"SELECT", &Create<CHTMLImporter_CommonBlock>},
    {u"OPTION", &Create<CHTMLImporter_CommonBlock>},
    {u"NOSCRIPT", &Create<CHTMLImporter_CommonBlock>},
    {u"CENTER", &Create<CHTMLImporter_Center>},
    {u"ADDRESS", &Create<CHTMLImporter_Address>},
    {u"H1", &Create<CHTMLImporter_Hn>},
    {u"H2", &Create<CHTMLImporter_Hn>},
    {u"H3", &Create<CHTMLImporter_Hn>},
    {u"H4", &Create<CHTMLImporter_Hn>},
    {u"H5", &Create<CHTMLImporter_Hn>},
    {u"H6", &Create<CHTMLImporter_Hn>},
    {u"P", &Create<CHTMLImporter_P>},
    {u"PRE", &Create<CHTMLImporter_Pre>},
    {u"OL", &CreateList<true>},
    {u"UL", &CreateList<false>},
    {u"DIR", &CreateList<false>},
    {u"MENU", &CreateList<false>},
    {u"DL", &CreateList<false>},
    {u"LI", &Create<CHTMLImporter_Li>},
    {u"DT", &Create<CHTMLImporter_Li>},
    {u"DD", &Create<CHTMLImporter_Li>},
    {u"NOFRAMES", &Create<CHTMLImporter_NoFrames>},
};
} // namespace

// The span refers to a constant table with static lifetime, so callers may keep it without copying
// the rows.
std::span<const CHtmlTagEntry> GetBlockTagEntries()
{
    return blockEntries;
}
} // namespace Html
