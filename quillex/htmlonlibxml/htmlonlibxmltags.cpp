/*
 * Turns the attributes of single HTML elements into formats, blocks, links, bookmarks, pictures
 * and metadata of the document behind the shared writer. A Start here sets a Mask bit beside each
 * format field it fills and then hands the formats to its base, while work that needs the
 * element's content or its end position waits for End. Blocks steer what follows through the
 * writer's current container and paragraph, so the order of Start, content and End decides where
 * text lands. Head and img call their base first, since they build on what it sets up.
 */
#include "htmlonlibxml/htmlonlibxmltags.h"

#include "htmlonlibxml/htmlonlibxmlstylecollection.h"
#include "htmlonlibxml/htmlonlibxmlvalues.h"

#include "general/metadatainfo.h"
#include "general/outlinelevel.h"
#include "general/rangedexport.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "general/treewriter.h"

#include <metadata/htmlmetadata.h>

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/flags.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{

// An empty default font name leaves FontName and its Mask bit alone, so the format then says
// nothing about the font. Shared by pre, xmp and the inline fixed-pitch elements.
void ApplyFixedPitchFont(Text::ITextDocument* document, Text::CCharFormat& charFormat)
{
    const CUnicodeString font = document->GetDefaultCharFormat(1).FontName;
    if (font.IsEmpty())
        return;
    charFormat.FontName = font;
    charFormat.Mask |= Text::cfFontName;
}

// A value that does not parse leaves the colour and its Mask bit alone; setting the bit regardless
// would turn such text black, the meaning of the initial 0.
void ApplyTextColor(const CUnicodeString& value, Text::CCharFormat& charFormat)
{
    COLORREF color = 0;
    if (!ParseCssColor(value, color))
        return;
    charFormat.TextColor = color;
    charFormat.Mask |= Text::cfTextColor;
}
} // namespace

// ---- the document frame

Korv::CPtr<Text::IBlock> CHtmlOnLibxmlTag_Html::CreateBlock()
{
    // The document already has its body, so nothing is created or appended. Making it the writer's
    // container puts the blocks that follow inside it.
    Text::IBlock* body = writer->document->GetBody();
    if (!body)
        KORV_INTERNAL_ERROR();
    writer->SetContainer(body);
    return Korv::CPtr<Text::IBlock>(body);
}

void CHtmlOnLibxmlTag_Head::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    // The base goes first here: it creates the head block, which becomes the writer's container,
    // so the placeholder below lands inside it.
    CHtmlOnLibxmlTagCommonBlock::Start(charFormat, blockFormat);
    // The page's own declarations are not kept: the export writes UTF-8 and says so here.
    Korv::CPtr<CHtmlOnLibxmlTagStorage> declaration(new CHtmlOnLibxmlTagStorage());
    declaration->tagName = u"meta";
    declaration->nodeKind = itemElement;
    declaration->standAlone = true;
    declaration->attributes.Add(CHtmlOnLibxmlAttributeStorage(u"http-equiv", u"content-type"));
    declaration->attributes.Add(CHtmlOnLibxmlAttributeStorage(u"content", u"text/html; charset=UTF-8"));
    // The positions taken before and after the append enclose exactly the one U+FFFC, which gives
    // the attribute a range to sit on. ImportsText is false for head, but this text goes straight
    // to the writer.
    Korv::CPtr<Text::ITextPosition> from = writer->GetEndPosition();
    writer->AppendText(CUnicodeString::FromChar(Text::objectReplacementChar));
    Korv::CPtr<Text::ITextPosition> to = writer->GetEndPosition();
    writer->document->AddObjectAttribute(Quillex::rangedAttributeName, declaration.Get(), from.Get(), to.Get());
}

void CHtmlOnLibxmlTag_Body::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    ApplyBgColor(charFormat, blockFormat);
    ApplyTextColor(item.GetAttributeValue(u"Text"), charFormat);
    // The link colour formats nothing in this element; it goes to the shared style collection, and
    // only if it parses.
    COLORREF link = 0;
    if (ParseCssColor(item.GetAttributeValue(u"Link"), link))
        styles->AddHyperlinkColor(link);
    CHtmlOnLibxmlTagCommonBlock::Start(charFormat, blockFormat);
}

namespace
{
// The document's metadata information, made on first use.
Quillex::IMetadataInfo& DocumentMetadata(Text::ITextDocument* document)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    // The cast gives null both for a missing attribute and for an object of another type; in
    // either case a new object is set under the name.
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(Quillex::metadataInfoClassName));
    if (!info)
    {
        // This local pointer is gone on return, so the reference handed out relies on the document
        // holding the object as its attribute.
        Korv::CPtr<Quillex::IMetadataInfo> created(new Quillex::CMetadataInfo);
        document->SetAttribute(Quillex::metadataInfoClassName, created.Get());
        info = created.Get();
    }
    return *info;
}
} // namespace

void CHtmlOnLibxmlTag_Title::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    // ImportsText is false for title, so its text is gathered here for End. Only direct text
    // children count: text inside a nested element is left out, and several text nodes are joined
    // in order.
    CHtmlItem child;
    for (bool more = item.GetFirstChild(child); more; more = item.GetNextChild(child, child))
    {
        CUnicodeString text;
        if (child.GetType() == itemText && child.GetText(text))
            titleText += text;
    }
    CHtmlOnLibxmlTagCommonBlock::Start(charFormat, blockFormat);
}

void CHtmlOnLibxmlTag_Title::End()
{
    CHtmlOnLibxmlTagCommonBlock::End();
    // The aux string keeps the text with its outer whitespace; only the copy for the metadata is
    // trimmed.
    if (block && !titleText.IsEmpty())
        Quillex::AddAuxString(block.Get(), MakeAuxStringName(nodeNumber, u"documentTitle"), titleText);
    // The page's title is the document's too, so that the writers of other formats have it; the
    // kept markup above writes it back into a page.
    CUnicodeString title = titleText;
    title.TrimLeft().TrimRight();
    Quillex::IMetadataInfo& info = DocumentMetadata(writer->document.Get());
    // A non-empty title already in the metadata wins, so with two title elements, "A" and then
    // "B", the document stays "A". A title of whitespace alone sets nothing.
    if (CUnicodeString known; !title.IsEmpty() && !(info.GetValue(u"title", known) && !known.IsEmpty()))
        info.SetValue(u"title", title);
}

void CHtmlOnLibxmlTag_Meta::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    // Both readers fill the same metadata object, before the base deals with the element as kept
    // markup.
    Quillex::IMetadataInfo* info = &DocumentMetadata(writer->document.Get());
    MetadataFormats::ReadHtmlMetadata(item, info);
    MetadataFormats::AddHtmlMetaProperty(item.GetAttributeValue(u"name"), item.GetAttributeValue(u"content"), info);
    CHtmlOnLibxmlFormatTag::Start(charFormat, blockFormat);
}

// The presence of the attribute decides, not its value: an http-equiv of "refresh" is not kept
// either, while an element with just name and content is. Start reads the metadata in both cases.
Korv::CPtr<CHtmlOnLibxmlTagStorage> CHtmlOnLibxmlTag_Meta::CreateStorage()
{
    // A kept character-set declaration, in either form, would contradict the one the export
    // writes.
    if (item.HasAttribute(u"httpEquiv") || item.HasAttribute(u"http-equiv") || item.HasAttribute(u"charset"))
        return {};
    return CHtmlOnLibxmlFormatTag::CreateStorage();
}

// ---- blocks

void CHtmlOnLibxmlTag_P::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    ApplyAlign(blockFormat);
    CHtmlOnLibxmlTreeNodeTag::Start(charFormat, blockFormat);
}

Korv::CPtr<Text::IBlock> CHtmlOnLibxmlTag_P::CreateBlock()
{
    Korv::CPtr<Text::IParagraph> paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    if (!paragraph)
        KORV_INTERNAL_ERROR();
    // Without an open container the paragraph goes directly into the body. The paragraph becomes
    // the writer's current one but not its container, so the container is the same after the
    // element.
    Text::IBlock* container = writer->container ? writer->container.Get() : writer->document->GetBody();
    container->AppendChild(paragraph.Get());
    writer->SetParagraph(paragraph.Get());
    return Korv::CPtr<Text::IBlock>(paragraph.Get());
}

void CHtmlOnLibxmlTag_P::End()
{
    CHtmlOnLibxmlTreeNodeTag::End();
    // Text after the element starts a paragraph of its own.
    writer->SetParagraph(nullptr);
}

void CHtmlOnLibxmlTag_Hn::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    CUnicodeString name;
    item.GetName(name);
    if (name.IsEmpty())
        KORV_INTERNAL_ERROR();
    // The level is the last character of the name, so "h3" and "H3" both give 3. The tag table
    // uses this class for h1 to h6 only; another name ending outside 1 to 6 is an internal error.
    const int level = name[name.Length() - 1] - u'0';
    if (level < 1 || level > 6)
        KORV_INTERNAL_ERROR();
    m_level = level;
    charFormat.Flags |= Text::cfBold;
    charFormat.Mask |= Text::cfBold | Text::cfSize;
    // The size runs against the level: h1 gets step 6, h3 step 4 and h6 step 1.
    charFormat.Size = Text::measure{Text::unitFontSizeStep, 7 - level};
    CHtmlOnLibxmlTagCommonBlock::Start(charFormat, blockFormat);
}

void CHtmlOnLibxmlTag_Hn::End()
{
    // This waits for End because the heading's paragraphs exist only once its content has been
    // imported.
    if (block)
    {
        Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
        Quillex::CollectParagraphs(block.Get(), paragraphs);
        for (const auto& paragraph : paragraphs)
            Quillex::SetOutlineLevel(paragraph.Get(), m_level);
    }
    CHtmlOnLibxmlTagCommonBlock::End();
}

void CHtmlOnLibxmlTag_Pre::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    ApplyFixedPitchFont(writer->document.Get(), charFormat);
    CHtmlOnLibxmlTagCommonBlock::Start(charFormat, blockFormat);
}

void CHtmlOnLibxmlTag_Pre::End()
{
    // The block's line ends stay inside its paragraphs as line separators. The parser hands
    // over line feeds, so a lone line feed counts as much as the carriage-return forms.
    if (block)
        if (Korv::CPtr<Text::ITextRange> range = block->GetRange())
        {
            Text::ITextDocument* document = writer->document.Get();
            // The pair must come first: "a\r\nb" then gets one separator, whereas replacing "\r"
            // on its own first would leave the "\n" to become a second one. Each pattern starts
            // again from the beginning of the block.
            for (const char16_t* pattern : {u"\r\n", u"\r", u"\n"})
            {
                Korv::CPtr<Text::ITextPosition> from(range->GetStart());
                // The search resumes at the position ReplaceText returns and ends when Find gives
                // null.
                while (Korv::CPtr<Text::ITextRange> hit =
                           document->Find(pattern, from.Get(), Text::findParagraphBreaks, 0))
                    from = document->ReplaceText(Text::lineSeparatorText, hit->GetStart(), hit->GetEnd(), nullptr, 0);
            }
        }
    CHtmlOnLibxmlTagCommonBlock::End();
}

void CHtmlOnLibxmlTag_Address::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    // The flag gives the value and the mask says that it is set, so both need the bit.
    charFormat.Flags |= Text::cfItalic;
    charFormat.Mask |= Text::cfItalic;
    CHtmlOnLibxmlTagCommonBlock::Start(charFormat, blockFormat);
}

void CHtmlOnLibxmlTag_Center::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    // Set directly, without reading an "align" attribute.
    blockFormat.Alignment = Text::alignCenter;
    blockFormat.Mask |= Text::bfAlignment;
    CHtmlOnLibxmlTagCommonBlock::Start(charFormat, blockFormat);
}

// ---- inline elements

void CHtmlOnLibxmlTag_A::End()
{
    // The target as written in the page: a relative link stays relative.
    const CUnicodeString href = item.GetAttributeValue(u"href");
    // A non-empty href takes precedence: an anchor with both attributes becomes a hyperlink and
    // its name makes no bookmark. With neither, no object is made and the tag is not kept.
    const CUnicodeString name = item.GetAttributeValue(u"name");
    Text::ITextDocument* document = writer->document.Get();
    // A second anchor of the same name makes no bookmark: the document holds one per name.
    const bool bookmark = href.IsEmpty() && !name.IsEmpty() && !document->HasNamedObject(name);
    if (!href.IsEmpty() || bookmark)
    {
        Korv::CPtr<Text::ITextPosition> end = writer->GetEndPosition();
        // An anchor without content has an empty range, so it gets a U+FFFC for the link or
        // bookmark to cover. The end must be read again, as the old one lies before that
        // character.
        if (start->IsEqual(end.Get()))
        {
            writer->AppendText(CUnicodeString::FromChar(Text::objectReplacementChar));
            end = writer->GetEndPosition();
        }
        Text::IAttributedObject* target = nullptr;
        if (!href.IsEmpty())
        {
            Text::IHyperLink* link = document->CreateHyperLink(start.Get(), end.Get());
            if (!link)
                KORV_INTERNAL_ERROR();
            link->SetTarget(href);
            target = link;
        }
        else
        {
            Text::IBookmark* mark = document->CreateBookmark(start.Get(), end.Get(), name);
            if (!mark)
                KORV_INTERNAL_ERROR();
            target = mark;
        }
        // The call names the base class because this class's own CreateStorage returns null, which
        // keeps the tag from being stored a second time on the text range.
        target->SetAttribute(Quillex::rangedAttributeName, CHtmlOnLibxmlFormatTag::CreateStorage().Get());
    }
    CHtmlOnLibxmlFormatTag::End();
}

void CHtmlOnLibxmlTag_Br::End()
{
    // The separator goes in before the base closes the element, so that it belongs to the
    // element's range.
    writer->AppendText(Text::lineSeparatorText);
    CHtmlOnLibxmlFormatTag::End();
}

void CHtmlOnLibxmlTag_Font::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    ApplyFontFace(item, charFormat);
    ApplyFontSize(item, charFormat);
    // Colour names and codes that do not parse leave the text colour unset, as for body.
    ApplyTextColor(item.GetAttributeValue(u"color"), charFormat);
    CHtmlOnLibxmlFormatTag::Start(charFormat, blockFormat);
}

void CHtmlOnLibxmlTag_Tt::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    ApplyFixedPitchFont(writer->document.Get(), charFormat);
    CHtmlOnLibxmlFormatTag::Start(charFormat, blockFormat);
}

void CHtmlOnLibxmlTag_Img::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    // The base must run first, since the picture is inserted at the start position it records.
    CHtmlOnLibxmlFormatTag::Start(charFormat, blockFormat);
    Text::IPicture* picture = writer->document->InsertPicture(start.Get());
    if (!picture)
        KORV_INTERNAL_ERROR();
    // The storage is both the kept element and the picture's image source, which is why
    // CreateStorage returns null for img. It takes pageFolder now, so the walk has to set that
    // before Start.
    Korv::CPtr<CHtmlOnLibxmlImageTagStorage> image(
        new CHtmlOnLibxmlImageTagStorage(item, styleName, nodeNumber, pageFolder));
    picture->SetImage(static_cast<Quillex::IImageFetcher*>(image.Get()));
}
} // namespace HtmlOnLibxml
