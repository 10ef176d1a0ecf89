#include "htmlonlibxml/htmlonlibxmltagstable.h"

#include <korv/exception.h>

#include <memory>
#include <unordered_map>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
template <class T>
std::unique_ptr<CHtmlOnLibxmlTagImporter> Create(const CHtmlItem& item, int number, Quillex::CTextTreeWriter* writer,
                                                 CHtmlOnLibxmlStyleCollection* styles)
{
    return std::make_unique<T>(item, number, writer, styles);
}

template <std::uint32_t Bits>
std::unique_ptr<CHtmlOnLibxmlTagImporter> CreateTextFormat(const CHtmlItem& item, int number,
                                                           Quillex::CTextTreeWriter* writer,
                                                           CHtmlOnLibxmlStyleCollection* styles)
{
    return std::make_unique<CHtmlOnLibxmlTagTextFormat>(item, number, writer, styles, Bits);
}

struct CTagEntry
{
    const char16_t* name;
    // Null while the element's own importer is not there: the element is then imported as an
    // unrecognised one, its content kept inside its kept tag.
    TagImporterFactory create;
};

constexpr TagImporterFactory commonBlock = &Create<CHtmlOnLibxmlTagCommonBlock>;

const CTagEntry tagEntries[] = {
    // lists (ol: decimal; ul, dl: disc; dd with a leading U+FFFC)
    {u"ol", nullptr}, {u"ul", nullptr}, {u"dl", nullptr}, {u"li", nullptr}, {u"dt", nullptr}, {u"dd", nullptr},
    // tables and plain blocks
    {u"table", nullptr}, {u"thead", commonBlock}, {u"tbody", commonBlock}, {u"div", commonBlock},
    {u"noscript", commonBlock}, {u"frame", commonBlock}, {u"iframe", commonBlock}, {u"form", commonBlock},
    {u"button", commonBlock}, {u"label", commonBlock}, {u"select", commonBlock}, {u"option", commonBlock},
    {u"id", commonBlock}, {u"tr", nullptr}, {u"td", nullptr}, {u"th", nullptr},
    // headings, paragraphs and other blocks
    {u"h1", nullptr}, {u"h2", nullptr}, {u"h3", nullptr}, {u"h4", nullptr}, {u"h5", nullptr}, {u"h6", nullptr},
    {u"a", nullptr}, {u"p", nullptr}, {u"input", &Create<CHtmlOnLibxmlTag_Input>}, {u"pre", nullptr},
    {u"xmp", nullptr}, {u"br", nullptr}, {u"address", nullptr}, {u"center", nullptr}, {u"font", nullptr},
    // one style bit each
    {u"b", &CreateTextFormat<Text::cfBold>}, {u"strong", &CreateTextFormat<Text::cfBold>},
    {u"i", &CreateTextFormat<Text::cfItalic>}, {u"dfn", &CreateTextFormat<Text::cfItalic>},
    {u"cite", &CreateTextFormat<Text::cfItalic>}, {u"em", &CreateTextFormat<Text::cfItalic>},
    {u"var", &CreateTextFormat<Text::cfItalic>}, {u"u", &CreateTextFormat<Text::cfUnderline>},
    {u"ins", &CreateTextFormat<Text::cfUnderline>}, {u"strike", &CreateTextFormat<Text::cfStrikeThrough>},
    {u"s", &CreateTextFormat<Text::cfStrikeThrough>}, {u"del", &CreateTextFormat<Text::cfStrikeThrough>},
    {u"sub", &CreateTextFormat<Text::cfSubscript>}, {u"sup", &CreateTextFormat<Text::cfSuperscript>},
    // fixed pitch, pictures and the document frame
    {u"tt", nullptr}, {u"kbd", nullptr}, {u"code", nullptr}, {u"samp", nullptr}, {u"img", nullptr},
    {u"title", nullptr}, {u"html", nullptr}, {u"link", &Create<CHtmlOnLibxmlTagNoTextImport>},
    {u"meta", nullptr}, {u"body", nullptr}, {u"head", nullptr},
};

struct CKeptAttribute
{
    const char16_t* element;
    const char16_t* attribute;
};
constexpr CKeptAttribute extraKeptAttributes[] = {{u"table", u"summary"}, {u"input", u"value"}};

std::unique_ptr<std::unordered_map<CUnicodeString, const CTagEntry*>> g_tags;
std::unique_ptr<std::unordered_multimap<CUnicodeString, CUnicodeString>> g_keptAttributes;

const CTagEntry* FindEntry(const CUnicodeString& name)
{
    if (!g_tags)
        KORV_INTERNAL_ERROR();
    auto found = g_tags->find(name);
    return found == g_tags->end() ? nullptr : found->second;
}
} // namespace

void InitHtmlOnLibxmlTagTables()
{
    auto tags = std::make_unique<std::unordered_map<CUnicodeString, const CTagEntry*>>(61);
    for (const CTagEntry& entry : tagEntries)
        tags->emplace(entry.name, &entry);
    auto kept = std::make_unique<std::unordered_multimap<CUnicodeString, CUnicodeString>>();
    for (const CKeptAttribute& k : extraKeptAttributes)
        kept->emplace(k.element, k.attribute);
    g_tags = std::move(tags);
    g_keptAttributes = std::move(kept);
}

void TermHtmlOnLibxmlTagTables()
{
    g_keptAttributes.reset();
    g_tags.reset();
}

std::unique_ptr<CHtmlOnLibxmlTagImporter>
CHtmlOnLibxmlTagsImportTable::CreateTagImporter(const CHtmlItem& item, int nodeNumber, Quillex::CTextTreeWriter* writer,
                                                CHtmlOnLibxmlStyleCollection* styles) const
{
    CUnicodeString name;
    item.GetName(name);
    name.MakeLower();
    const CTagEntry* entry = FindEntry(name);
    if (entry && entry->create)
        return entry->create(item, nodeNumber, writer, styles);
    return std::make_unique<CHtmlOnLibxmlUnknownTag>(item, nodeNumber, writer, styles);
}

bool CHtmlOnLibxmlTagsImportTable::HasTag(const CUnicodeString& name)
{
    return FindEntry(name) != nullptr;
}

int CHtmlOnLibxmlTagsImportTable::GetTagCount()
{
    return static_cast<int>(std::size(tagEntries));
}

void GetExtraKeptAttributes(const CUnicodeString& elementName, Korv::CArray<CUnicodeString>& names)
{
    if (!g_keptAttributes)
        KORV_INTERNAL_ERROR();
    auto [first, last] = g_keptAttributes->equal_range(elementName);
    for (auto it = first; it != last; ++it)
        names.Add(it->second);
}
} // namespace HtmlOnLibxml
