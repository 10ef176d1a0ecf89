/*
 * Carries the common life of the tag importers: entering an element registers it with the style
 * index and sets the writer's text style, and leaving it restores the style of the elements still
 * open. Node tags also make a block and work inside it until exit, while range tags remember where
 * their text starts and attach the kept tag to that stretch of text. Both keep their block or
 * start position in m_anchor, so exit depends on a completed entry. A sorted table maps tag names
 * to the functions that create importers, and must be set up before it is asked.
 */
#include "htmlfilter/htmltag.h"

#include "htmlfilter/htmlattributes.h"
#include "htmlfilter/htmlmarkupimporter.h"
#include "htmlfilter/htmlstorages.h"
#include "htmlfilter/htmlstyleindex.h"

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

#include <algorithm>
#include <vector>

namespace Html
{
namespace
{
std::unique_ptr<CHtmlTagTable> g_tagTable;

std::optional<Korv::CUnicodeString> ReadAttribute(const CTagImportContext& context, const Korv::CUnicodeString& name)
{
    return GetElementAttribute(*context.page, context.element, name, 0);
}

// A missing attribute leaves the value as it was constructed, which the callers test with IsNull.
template <class T> T ParseAttribute(const CTagImportContext& context, const Korv::CUnicodeString& name)
{
    T value;
    if (std::optional<Korv::CUnicodeString> text = ReadAttribute(context, name))
        value.SetFromText(*text);
    return value;
}

// A writer without an end position is an internal error, so callers can use the result unchecked.
Korv::CPtr<Text::ITextPosition> EndPosition(Quillex::CTextTreeWriter* writer)
{
    Korv::CPtr<Text::ITextPosition> end = writer->GetEndPosition();
    if (!end)
        KORV_INTERNAL_ERROR();
    return end;
}
} // namespace

CHTMLTagImporter::CHTMLTagImporter(const CTagImportContext& context) : m_context(context)
{
    if (!context.styleIndex || !context.page || !context.writer)
        KORV_INTERNAL_ERROR();
}

CHTMLTagImporter::~CHTMLTagImporter() = default;

// The index answers two styles: own belongs to this element alone and may be null, composite
// covers all open elements and is what the writer gives to following text. Derived classes must
// put their tag's formatting into the two formats before calling this.
void CHTMLTagImporter::OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    Text::IStyle* own = nullptr;
    Text::IStyle* composite = m_context.styleIndex->EnterElement(m_context, charFormat, blockFormat, own);
    m_elementStyle = own;
    m_context.writer->charStyle = composite;
}

// Every OnEnter needs its OnExit. Otherwise the index would go on counting the element as open and
// its style would reach the text after it.
void CHTMLTagImporter::OnExit()
{
    m_context.writer->charStyle = m_context.styleIndex->ExitElement(m_context);
}

// Enters and leaves at once with fresh formats. Both calls are virtual, so a derived class's own
// entry and exit steps run as well.
void CHTMLTagImporter::OnNoScope()
{
    Text::CCharFormat charFormat;
    Text::CBlockFormat blockFormat;
    OnEnter(charFormat, blockFormat);
    OnExit();
}

CNullableString CHTMLTagImporter::GetAttributeString(const Korv::CUnicodeString& name) const
{
    CNullableString value;
    value.SetFromBstrNormalized(ReadAttribute(m_context, name));
    return value;
}

// A missing attribute and an empty one look the same here. Callers that must tell them apart use
// GetAttributeString.
Korv::CUnicodeString CHTMLTagImporter::GetAttributeText(const Korv::CUnicodeString& name) const
{
    const CNullableString value = GetAttributeString(name);
    return value.IsNull() ? Korv::CUnicodeString() : value.GetValue();
}

CNullableColor CHTMLTagImporter::GetAttributeColor(const Korv::CUnicodeString& name) const
{
    return ParseAttribute<CNullableColor>(m_context, name);
}

CNullableLength CHTMLTagImporter::GetAttributeLength(const Korv::CUnicodeString& name) const
{
    return ParseAttribute<CNullableLength>(m_context, name);
}

CNullableInt CHTMLTagImporter::GetAttributeInt(const Korv::CUnicodeString& name) const
{
    return ParseAttribute<CNullableInt>(m_context, name);
}

CNullableListType CHTMLTagImporter::GetAttributeListType(const Korv::CUnicodeString& name) const
{
    return ParseAttribute<CNullableListType>(m_context, name);
}

CNullableTableFrame CHTMLTagImporter::GetAttributeTableFrame(const Korv::CUnicodeString& name) const
{
    return ParseAttribute<CNullableTableFrame>(m_context, name);
}

CNullableTableRules CHTMLTagImporter::GetAttributeTableRules(const Korv::CUnicodeString& name) const
{
    return ParseAttribute<CNullableTableRules>(m_context, name);
}

CNullableAlignment CHTMLTagImporter::GetAttributeAlignment(const Korv::CUnicodeString&) const
{
    // Alignment attributes are not taken: the page's own style sheets carry what it shows.
    return {};
}

// Answers 0 for a missing attribute as well as for a written 0.
int CHTMLTagImporter::GetIntProperty(const Korv::CUnicodeString& name) const
{
    const CNullableInt value = GetAttributeInt(name);
    return value.IsNull() ? 0 : value.GetValue();
}

Korv::CUnicodeString CHTMLTagImporter::GetOuterHtml() const
{
    return m_context.page->GetOuterHtml(m_context.element);
}

// The name and its mask bit are set together, since the mask tells which members of the format
// count. If the document has no such default font, charFormat stays as it is.
void CHTMLTagImporter::ApplyFixedPitchFont(Text::CCharFormat& charFormat) const
{
    const Korv::CUnicodeString font = m_context.writer->document->GetDefaultCharFormat(1).FontName;
    if (font.IsEmpty())
        return;
    charFormat.FontName = font;
    charFormat.Mask |= Text::cfFontName;
}

// A null alignment leaves both the value and the mask bit as they came, so it does not override
// what style rules say.
void CHTMLTagImporter::ApplyAlignment(Text::CBlockFormat& blockFormat) const
{
    const CNullableAlignment alignment = GetAttributeAlignment(u"align");
    if (alignment.IsNull())
        return;
    blockFormat.Alignment = alignment.GetValue();
    blockFormat.Mask |= Text::bfAlignment;
}

// The storage records the name of the element's own style, which is known only after
// CHTMLTagImporter::OnEnter. Called earlier, or for an element to which no style applies, it
// records an empty name.
Korv::CPtr<CTagStorage> CHTMLTagImporter::MakeTagStorage() const
{
    const std::unique_ptr<CAttributePair> attributes = ReadElementAttributes(*m_context.page, m_context.element);
    return Korv::CPtr<CTagStorage>(new CTagStorage(GetTagName(), attributes.get(), GetSourceIndex(),
                                                   m_elementStyle ? m_elementStyle->GetName() : Korv::CUnicodeString()));
}

void CHTMLTagImporter::KeepTagOnObject(Text::IAttributedObject* object) const
{
    KORV_ASSERT(object);
    object->SetAttribute(Quillex::rangedAttributeName, MakeTagStorage().Get());
}

// The order matters. The base call fills m_elementStyle, which both the block format and the kept
// tag need, and CreateBlock must run before m_anchor can hold the block. Derived classes change
// the kind of block through CreateBlock, not here.
void CHTMLNodeTag::OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    CHTMLTagImporter::OnEnter(charFormat, blockFormat);
    Korv::CPtr<Text::IBlock> block = CreateBlock();
    KORV_ASSERT(block);
    m_anchor = Korv::CPtr<Korv::IObject>(block.Get());
    // Without an own style the block keeps the format it was created with.
    if (m_elementStyle)
    {
        // Element styles stand alone; a base would be applied twice.
        KORV_ASSERT(!m_elementStyle->GetBaseStyle());
        block->SetBlockFormat(m_elementStyle->GetBlockFormat(false));
    }
    block->SetAttribute(Quillex::rangedAttributeName, MakeTagStorage().Get());
    const CNullableString title = GetAttributeString(u"title");
    if (!title.IsNull())
        Quillex::AddAuxString(block.Get(), MakeAuxStringName(GetSourceIndex(), u"title"), title.GetValue());
}

// The text style goes back first, then FinishBlock closes the block. An override of FinishBlock
// must move the writer's container out itself, as the one below does, or later content would land
// inside the closed block.
void CHTMLNodeTag::OnExit()
{
    CHTMLTagImporter::OnExit();
    FinishBlock();
}

void CHTMLNodeTag::FinishBlock()
{
    // The parent is read from the tree rather than remembered, so it does not matter where content
    // in between has left the container.
    m_context.writer->SetContainer(GetBlock()->GetParent());
}

// Valid only once OnEnter has stored the block. Inside CreateBlock m_anchor is still empty and
// this would be an internal error.
Text::IBlock* CHTMLNodeTag::GetBlock() const
{
    auto* block = dynamic_cast<Text::IBlock*>(m_anchor.Get());
    if (!block)
        KORV_INTERNAL_ERROR();
    return block;
}

Korv::CPtr<Text::IBlock> CHTMLNodeTag::AppendBlock(const char16_t* className)
{
    Korv::CPtr<Text::IBlock> block = Korv::CreateObject<Text::IBlock>(className);
    m_context.writer->AppendChild(block.Get());
    return block;
}

// The end of the text so far is the start of this element's range, since its content is appended
// after it.
void CHTMLTagBase::OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    CHTMLTagImporter::OnEnter(charFormat, blockFormat);
    m_anchor = Korv::CPtr<Korv::IObject>(EndPosition(m_context.writer).Get());
}

// The tag is attached at exit because only then is the end of the range known.
void CHTMLTagBase::OnExit()
{
    // The character that stands for an empty element still takes the element's formatting.
    Korv::CPtr<Text::ITextPosition> end = GetRangeEnd();
    CHTMLTagImporter::OnExit();
    AddAltAndTitleAuxStrings(GetStart(), end.Get());
    m_context.writer->document->AddObjectAttribute(Quillex::rangedAttributeName, MakeTagStorage().Get(), GetStart(),
                                                   end.Get());
}

// Replaces the enter and exit of the base class: the element never reaches the style index, and
// its whole markup is kept as one text. Empty markup leaves no trace.
void CHTMLTagBase::OnNoScope()
{
    const Korv::CUnicodeString outer = GetOuterHtml();
    if (!outer.IsEmpty())
        KeepStandaloneTag(outer);
}

Text::ITextPosition* CHTMLTagBase::GetStart() const
{
    auto* start = dynamic_cast<Text::ITextPosition*>(m_anchor.Get());
    if (!start)
        KORV_INTERNAL_ERROR();
    return start;
}

// With start and end both at 10, one character is appended and the end is read again as 11. With
// an end at 15 nothing is added. The caller can therefore count on a range that is not empty.
Korv::CPtr<Text::ITextPosition> CHTMLTagBase::GetRangeEnd()
{
    Korv::CPtr<Text::ITextPosition> end = EndPosition(m_context.writer);
    if (end->IsEqual(GetStart()))
    {
        // An element without text still covers one character, which carries its markup.
        m_context.writer->AppendText(Text::objectReplacementText);
        end = EndPosition(m_context.writer);
    }
    return end;
}

void CHTMLTagBase::AddAltAndTitleAuxStrings(Text::ITextPosition* start, Text::ITextPosition* end)
{
    // The string's name is made from the source index and the attribute name, so the two texts of
    // one element are filed separately.
    for (const char16_t* name : {u"alt", u"title"})
    {
        const CNullableString value = GetAttributeString(name);
        if (!value.IsNull())
            Quillex::AddAuxStringAt(start, end, MakeAuxStringName(GetSourceIndex(), name), value.GetValue());
    }
}

void CHTMLTagBase::KeepStandaloneTag(const Korv::CUnicodeString& text)
{
    Korv::CPtr<CStandaloneTagStorage> storage(new CStandaloneTagStorage(text, GetSourceIndex()));
    Text::ITextDocument* document = m_context.writer->document.Get();
    // A tag without a parent element goes to the list kept on the body and adds no character to
    // the text. That list must be there beforehand. m_anchor is not set on this path, so GetStart
    // must not be called after it.
    if (m_context.Element().parent < 0)
    {
        auto* list = dynamic_cast<CTagStorageList*>(document->GetBody()->GetAttribute(htmlTagListName));
        if (!list)
            KORV_INTERNAL_ERROR();
        list->items.Add(storage);
        return;
    }
    // The end is read before and after the append, so the attribute covers just the replacement
    // character.
    Korv::CPtr<Text::ITextPosition> start = EndPosition(m_context.writer);
    m_context.writer->AppendText(Text::objectReplacementText);
    Korv::CPtr<Text::ITextPosition> end = EndPosition(m_context.writer);
    document->AddObjectAttribute(Quillex::rangedAttributeName, storage.Get(), start.Get(), end.Get());
    m_anchor = Korv::CPtr<Korv::IObject>(start.Get());
}

// Only the first family is taken: "Arial, Helvetica" gives "Arial". A missing or empty face
// changes nothing.
void ApplyFontFace(const CNullableString& face, Text::CCharFormat& charFormat)
{
    if (face.IsNull() || face.GetValue().IsEmpty())
        return;
    charFormat.FontName = GetFirstFontFamily(face.GetValue());
    charFormat.Mask |= Text::cfFontName;
}

// The colour goes to both formats, each with its own mask bit, so that the block and the text in
// it agree. A null colour leaves both untouched.
void ApplyBackground(const CNullableColor& color, Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    if (color.IsNull())
        return;
    blockFormat.BackgroundColor = color.GetValue();
    blockFormat.Mask |= Text::bfBackgroundColor;
    charFormat.BackgroundColor = color.GetValue();
    charFormat.Mask |= Text::cfBackgroundColor;
}

CHtmlTagTable::CHtmlTagTable(std::span<const CHtmlTagEntry> entries, TagImporterFactory unknown)
    : m_entries(entries.begin(), entries.end()), m_unknown(unknown)
{
    // Find searches by halves and needs this very order, so the comparison here and the one there
    // must stay the same.
    std::sort(m_entries.begin(), m_entries.end(), [](const CHtmlTagEntry& a, const CHtmlTagEntry& b)
              { return Korv::CUnicodeString(a.name).CmpNoCase(b.name) < 0; });
}

TagImporterFactory CHtmlTagTable::Find(const Korv::CUnicodeString& name) const
{
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), name, [](const CHtmlTagEntry& e, const Korv::CUnicodeString& n)
                               { return Korv::CUnicodeString(e.name).CmpNoCase(n) < 0; });
    // The search stops at the first entry not below the name, which may be a different tag:
    // between TD and TH, "TG" stops at TH. Only equality, ignoring case, counts as found;
    // otherwise the factory for unknown tags is answered.
    if (at != m_entries.end() && name.CmpNoCase(at->name) == 0)
        return at->create;
    return m_unknown;
}

// Asking before InitHtmlTagTable or after TermHtmlTagTable is an internal error.
const CHtmlTagTable& GetHtmlTagTable()
{
    if (!g_tagTable)
        KORV_INTERNAL_ERROR();
    return *g_tagTable;
}

// Joins the inline, block and table lists into one table. A second call replaces the table, so a
// reference from GetHtmlTagTable must not be held across it.
void InitHtmlTagTable()
{
    std::vector<CHtmlTagEntry> entries;
    for (std::span<const CHtmlTagEntry> part : {GetInlineTagEntries(), GetBlockTagEntries(), GetTableTagEntries()})
        entries.insert(entries.end(), part.begin(), part.end());
    g_tagTable = std::make_unique<CHtmlTagTable>(entries, &CreateUnknownTagImporter);
}

// Ends the table's life, and with it that of references handed out by GetHtmlTagTable.
// InitHtmlTagTable can set it up again.
void TermHtmlTagTable()
{
    g_tagTable.reset();
}
} // namespace Html
