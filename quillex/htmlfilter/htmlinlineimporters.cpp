// The importers of elements that cover characters: formatting tags, anchors, line breaks,
// pictures, the head's title, meta data and other kept markup.
#include "htmlfilter/htmlattributes.h"
#include "htmlfilter/htmlstorages.h"
#include "htmlfilter/htmlstyleindex.h"
#include "htmlfilter/htmltag.h"

#include "general/metadatainfo.h"
#include "metadata/htmlmetadata.h"
#include "general/treewriter.h"

#include <internetbase.h>

#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>
#include <korv/filesystem.h>

#include <iterator>
#include <optional>

namespace Html
{
namespace
{
// One instantiation for each importer class gives a plain function that inlineEntries can point
// to.
template <class T> std::unique_ptr<CHTMLTagImporter> Create(const CTagImportContext& context)
{
    return std::make_unique<T>(context);
}

// Turns on one character flag for the element's range. The bit is set in Flags and in Mask, as the
// mask tells which parts of the format are meant. The base is called last so that it receives the
// changed format.
class CHTMLImporter_OneBitFeature : public CHTMLTagBase
{
public:
    CHTMLImporter_OneBitFeature(const CTagImportContext& context, std::uint32_t bit) : CHTMLTagBase(context), m_bit(bit)
    {
    }
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        charFormat.Flags |= m_bit;
        charFormat.Mask |= m_bit;
        CHTMLTagBase::OnEnter(charFormat, blockFormat);
    }
    void OnNoScope() override {}

private:
    std::uint32_t m_bit;
};

template <std::uint32_t bit> std::unique_ptr<CHTMLTagImporter> CreateOneBit(const CTagImportContext& context)
{
    return std::make_unique<CHTMLImporter_OneBitFeature>(context, bit);
}

// Shared by TT, KBD, CODE and SAMP. Unlike the one-bit importer it leaves OnNoScope to the base.
class CHTMLImporter_Tt : public CHTMLTagBase
{
public:
    using CHTMLTagBase::CHTMLTagBase;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        ApplyFixedPitchFont(charFormat);
        CHTMLTagBase::OnEnter(charFormat, blockFormat);
    }
};

// BIG and SMALL: only the tag is kept.
class CHTMLImporter_KeptOnly : public CHTMLTagBase
{
public:
    using CHTMLTagBase::CHTMLTagBase;
    void OnNoScope() override {}
};

// Each attribute works on its own: a FONT with only a color sets TextColor and its mask bit, and
// leaves the size and its mask bit as they came in. Value and mask bit have to be set together.
class CHTMLImporter_Font : public CHTMLTagBase
{
public:
    using CHTMLTagBase::CHTMLTagBase;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        ApplyFontFace(GetAttributeString(u"face"), charFormat);
        const CNullableLength size = GetAttributeLength(u"size");
        if (!size.IsNull())
        {
            charFormat.Size = size.GetValue();
            charFormat.Mask |= Text::cfSize;
        }
        const CNullableColor color = GetAttributeColor(u"color");
        if (!color.IsNull())
        {
            charFormat.TextColor = color.GetValue();
            charFormat.Mask |= Text::cfTextColor;
        }
        CHTMLTagBase::OnEnter(charFormat, blockFormat);
    }
    void OnNoScope() override {}
};

// A named anchor becomes a bookmark unless the document holds the name already.
class CHTMLImporter_Span : public CHTMLTagBase
{
public:
    using CHTMLTagBase::CHTMLTagBase;
    // Works at the exit because the bookmark needs both ends of the range. With no id, or with an
    // id the document already holds, the element takes the base's exit instead, so of two SPAN
    // elements with the same id only the first gets a bookmark.
    void OnExit() override
    {
        const Korv::CUnicodeString id = GetAttributeText(u"id");
        Text::ITextDocument* document = m_context.writer->document.Get();
        if (id.IsEmpty() || document->HasNamedObject(id))
        {
            CHTMLTagBase::OnExit();
            return;
        }
        Korv::CPtr<Text::ITextPosition> end = GetRangeEnd();
        // Calls the root class on purpose and goes past CHTMLTagBase::OnExit: on this path the tag
        // is kept on the bookmark by the next line.
        CHTMLTagImporter::OnExit();
        KeepTagOnObject(document->CreateBookmark(GetStart(), end.Get(), id));
        AddAltAndTitleAuxStrings(GetStart(), end.Get());
    }
};

class CHTMLImporter_A : public CHTMLTagBase
{
public:
    using CHTMLTagBase::CHTMLTagBase;
    // The href decides first: an element with both attributes becomes a hyperlink, and its name is
    // looked at only when href is empty. With neither, the base's exit handles it like a plain
    // tag.
    void OnExit() override
    {
        Text::ITextDocument* document = m_context.writer->document.Get();
        // The target as written: a relative link stays relative.
        const Korv::CUnicodeString href = GetAttributeText(u"href");
        const Korv::CUnicodeString name = GetAttributeText(u"name");
        if (href.IsEmpty() && name.IsEmpty())
        {
            CHTMLTagBase::OnExit();
            return;
        }
        Korv::CPtr<Text::ITextPosition> end = GetRangeEnd();
        // As with SPAN, the base's own exit is passed over because the tag goes onto the link or
        // bookmark made below. The end position is taken before this call and then serves for the
        // object and for the alt and title strings.
        CHTMLTagImporter::OnExit();
        if (!href.IsEmpty())
        {
            Text::IHyperLink* link = document->CreateHyperLink(GetStart(), end.Get());
            if (!link)
                KORV_INTERNAL_ERROR();
            link->SetTarget(href);
            KeepTagOnObject(link);
        }
        else if (!document->HasNamedObject(name))
            KeepTagOnObject(document->CreateBookmark(GetStart(), end.Get(), name));
        AddAltAndTitleAuxStrings(GetStart(), end.Get());
    }
};

// Elements handled whole where they start; their end does nothing.
class CHTMLAtStart : public CHTMLTagBase
{
public:
    using CHTMLTagBase::CHTMLTagBase;
    // Forwards to the virtual OnNoScope, so a derived class writes one method and it runs for
    // either call. The formats are ignored.
    void OnEnter(Text::CCharFormat&, Text::CBlockFormat&) override { OnNoScope(); }
    void OnExit() override {}
};

class CHTMLImporter_Br : public CHTMLAtStart
{
public:
    using CHTMLAtStart::CHTMLAtStart;
    void OnNoScope() override
    {
        // CompareNoCase is true on a match here. A bare br in any letter case becomes a line
        // separator; one with attributes, such as clear, goes to the base so that its markup is
        // not reduced to a plain break.
        if (GetOuterHtml().CompareNoCase(u"<br>"))
            m_context.writer->AppendText(Text::lineSeparatorText);
        else
            CHTMLTagBase::OnNoScope();
    }
};

// Inserts a picture at the end of the text and gives it an image object that holds the tag's
// markup, its size and, where there is one, a file path or decoded data. A picture without a
// usable path is still inserted, with an empty path.
class CHTMLImporter_Img : public CHTMLAtStart
{
public:
    using CHTMLAtStart::CHTMLAtStart;
    void OnNoScope() override
    {
        const Korv::CUnicodeString outer = GetOuterHtml();
        if (outer.IsEmpty() || m_context.Element().nodeName != u"IMG")
            return;
        Text::ITextDocument* document = m_context.writer->document.Get();
        // Taken before the insertion, as the end is taken after it: the two positions enclose just
        // the picture, and the alt and title strings are put on that range.
        Korv::CPtr<Text::ITextPosition> start = m_context.writer->GetEndPosition();
        Text::IPicture* picture = document->InsertPicture(start.Get());
        KORV_ASSERT(picture);
        Korv::CPtr<Text::ITextPosition> end = m_context.writer->GetEndPosition();
        AddAltAndTitleAuxStrings(start.Get(), end.Get());
        const std::optional<Korv::CUnicodeString> src = m_context.page->GetAttribute(GetSourceIndex(), u"src");
        // A data URL carries the picture itself, so no file path is looked up for it and the
        // decoded content is stored in the image object before the picture receives it.
        const bool data = src && IsDataUrl(*src);
        Korv::CPtr<CImageTagStorage> image(new CImageTagStorage(outer, GetSourceIndex(),
                                                                data ? Korv::CUnicodeString() : GetPicturePath(),
                                                                GetIntProperty(u"width"), GetIntProperty(u"height")));
        if (data)
            image->dataPicture = DecodeDataPicture(*src);
        picture->SetImage(image.Get());
    }

private:
    // A picture's file only inside the page's folder: a page may not make the export copy
    // files from elsewhere.
    Korv::CUnicodeString GetPicturePath() const
    {
        // Without a picture folder there is nothing to compare with, so no file is accepted at
        // all.
        if (m_context.pictureFolder.IsEmpty())
            return {};
        // The page resolves the address of the image first; one that is not a file URL, such as an
        // http address, comes back as an empty path and is refused by the next test.
        const Korv::CUnicodeString path = GetLocalFilePathOfUrl(m_context.page->GetImageHref(GetSourceIndex()));
        if (path.IsEmpty() || !Korv::FileSystem::IsInsideFolder(m_context.pictureFolder, path))
            return {};
        return Korv::FileSystem::CanonicalizePath(path);
    }
};

// The document's metadata information, made on first use.
Quillex::IMetadataInfo& DocumentMetadata(Text::ITextDocument* document)
{
    KORV_ASSERT(document);
    // The cast gives null both when the attribute is missing and when it holds an object of
    // another class; in either case a new object is set under the name.
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(Quillex::metadataInfoClassName));
    if (!info)
    {
        // The local pointer ends with this block while the reference returned below lives on, so
        // callers rely on the document holding the object.
        Korv::CPtr<Quillex::IMetadataInfo> created(new Quillex::CMetadataInfo);
        document->SetAttribute(Quillex::metadataInfoClassName, created.Get());
        info = created.Get();
    }
    return *info;
}

// Puts the title's text into the document itself, under the kept tag, and also records it as a
// metadata property.
class CHTMLImporter_Title : public CHTMLTagBase
{
public:
    using CHTMLTagBase::CHTMLTagBase;
    void OnNoScope() override
    {
        const Korv::CUnicodeString title = m_context.Element().nodeName == u"TITLE" ? m_context.Element().text
                                                                                    : Korv::CUnicodeString();
        if (title.IsEmpty())
            return;
        Text::CCharFormat charFormat;
        Text::CBlockFormat blockFormat;
        // OnEnter and OnExit are called by hand around the text, so that it becomes the element's
        // range. The two formats are fresh ones, apart from those of the surrounding text.
        OnEnter(charFormat, blockFormat);
        m_context.writer->AppendText(title);
        OnExit();
        // The page's title is the document's too, so that the writers of other formats have it;
        // the kept markup above writes it back into a page.
        Korv::CUnicodeString trimmed = title;
        // Trims in place, and only the metadata copy: a title with blanks around it enters the
        // text unchanged. A title of blanks alone sets no property, and a title already known is
        // not replaced, so the first of two wins.
        trimmed.TrimLeft().TrimRight();
        Quillex::IMetadataInfo& info = DocumentMetadata(m_context.writer->document.Get());
        if (Korv::CUnicodeString known; !trimmed.IsEmpty() && !(info.GetValue(u"title", known) && !known.IsEmpty()))
            info.SetValue(u"title", trimmed);
    }
};

// Does two independent things: keeps the tag, unless it declares a character set, and copies its
// attributes into the document's metadata. The second also happens for a tag that is not kept.
class CHTMLImporter_Meta : public CHTMLTagBase
{
public:
    using CHTMLTagBase::CHTMLTagBase;
    void OnNoScope() override
    {
        // The export declares its own character set: a page's declaration, in either form, would
        // contradict it.
        const CNullableString httpEquiv = GetAttributeString(u"httpEquiv");
        const bool declaresCharset = (!httpEquiv.IsNull() && httpEquiv.GetValue().CompareNoCase(u"content-type")) ||
                                     !GetAttributeString(u"charset").IsNull();
        if (!declaresCharset)
            CHTMLTagBase::OnNoScope();
        Quillex::IMetadataInfo* info = &DocumentMetadata(m_context.writer->document.Get());
        const std::unique_ptr<CAttributePair> attributes = ReadElementAttributes(*m_context.page, GetSourceIndex());
        Korv::CUnicodeString name, content;
        for (int i = 0; i < attributes->names.GetSize(); ++i)
        {
            // Names and values are parallel lists. For a META with name keywords and content tea
            // this stores html:name as keywords and html:content as tea; the prefix sets these raw
            // attributes apart from other properties. Pairs with an empty half are skipped.
            if (!attributes->names[i].IsEmpty() && !attributes->values[i].IsEmpty())
                info->SetValue(u"html:" + attributes->names[i], attributes->values[i]);
            if (attributes->names[i].CompareNoCase(u"name"))
                name = attributes->values[i];
            else if (attributes->names[i].CompareNoCase(u"content"))
                content = attributes->values[i];
        }
        // Runs after the loop because name and content may stand in either order in the tag.
        MetadataFormats::AddHtmlMetaProperty(name, content, info);
    }

};

// BASE keeps its tag on one character where it stands.
class CHTMLImporter_Base : public CHTMLTagBase
{
public:
    using CHTMLTagBase::CHTMLTagBase;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        CHTMLTagBase::OnEnter(charFormat, blockFormat);
        // Closes the range at once instead of at the element's end. The call is qualified because
        // this class's own OnExit is empty, which keeps the later exit from closing it a second
        // time.
        CHTMLTagBase::OnExit();
    }
    void OnExit() override {}
};

// Keeps markup that has no importer of its own. A comment without outer HTML falls back to its
// text, and if that is empty too, nothing is written.
class CHTMLImporter_UnknownTag : public CHTMLTagBase
{
public:
    using CHTMLTagBase::CHTMLTagBase;
    void OnNoScope() override
    {
        Korv::CUnicodeString text = GetOuterHtml();
        if (text.IsEmpty() && m_context.Element().isComment)
            text = m_context.Element().text;
        if (!text.IsEmpty())
            KeepStandaloneTag(text);
    }
};

// Pairs tag names, in upper case, with the functions that create their importers. Tags with the
// same effect share a creator, and LINK uses the base class directly as it needs nothing beyond
// keeping its tag.
const CHtmlTagEntry inlineEntries[] = {
    {u"B", &CreateOneBit<Text::cfBold>},
    {u"STRONG", &CreateOneBit<Text::cfBold>},
    {u"I", &CreateOneBit<Text::cfItalic>},
    {u"EM", &CreateOneBit<Text::cfItalic>},
    {u"DFN", &CreateOneBit<Text::cfItalic>},
    {u"CITE", &CreateOneBit<Text::cfItalic>},
    {u"VAR", &CreateOneBit<Text::cfItalic>},
    {u"U", &CreateOneBit<Text::cfUnderline>},
    {u"INS", &CreateOneBit<Text::cfUnderline>},
    {u"S", &CreateOneBit<Text::cfStrikeThrough>},
    {u"STRIKE", &CreateOneBit<Text::cfStrikeThrough>},
    {u"DEL", &CreateOneBit<Text::cfStrikeThrough>},
    {u"SUB", &CreateOneBit<Text::cfSubscript>},
    {u"SUP", &CreateOneBit<Text::cfSuperscript>},
    {u"TT", &Create<CHTMLImporter_Tt>},
    {u"KBD", &Create<CHTMLImporter_Tt>},
    {u"CODE", &Create<CHTMLImporter_Tt>},
    {u"SAMP", &Create<CHTMLImporter_Tt>},
    {u"BIG", &Create<CHTMLImporter_KeptOnly>},
    {u"SMALL", &Create<CHTMLImporter_KeptOnly>},
    {u"FONT", &Create<CHTMLImporter_Font>},
    {u"SPAN", &Create<CHTMLImporter_Span>},
    {u"A", &Create<CHTMLImporter_A>},
    {u"BR", &Create<CHTMLImporter_Br>},
    {u"IMG", &Create<CHTMLImporter_Img>},
    {u"TITLE", &Create<CHTMLImporter_Title>},
    {u"META", &Create<CHTMLImporter_Meta>},
    {u"LINK", &Create<CHTMLTagBase>},
    {u"BASE", &Create<CHTMLImporter_Base>},
};
} // namespace

// Gives the path of a file URL and an empty string for everything else: an address that cannot be
// canonicalized, one that cannot be split, or another scheme. Callers need to test only for
// emptiness.
Korv::CUnicodeString GetLocalFilePathOfUrl(const Korv::CUnicodeString& url)
{
    Korv::CUnicodeString canonical;
    // Decoding turns escapes such as %20 back into characters, and encoding is switched off,
    // because the result is used as a file name and not as an address.
    if (!Internet::CanonicalizeUrl(url, Internet::ICU_DECODE | Internet::ICU_NO_ENCODE | Internet::ICU_BROWSER_MODE,
                                   canonical))
        return {};
    Internet::CUrlComponents parts;
    try
    {
        parts.Crack(canonical);
    }
    catch (const Internet::CInternetException&)
    {
        return {};
    }
    return parts.schemeNumber == Internet::schemeFile ? parts.path : Korv::CUnicodeString();
}

std::span<const CHtmlTagEntry> GetInlineTagEntries()
{
    // The table has static storage, so the returned span stays valid after the call.
    return inlineEntries;
}

// Gives other code access to a class that is private to this unit, with the same signature as the
// creators in the table.
std::unique_ptr<CHTMLTagImporter> CreateUnknownTagImporter(const CTagImportContext& context)
{
    return std::make_unique<CHTMLImporter_UnknownTag>(context);
}
} // namespace Html
