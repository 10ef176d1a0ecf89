/*
 * Chooses the importer for an HTML element by its name. A static array pairs lower-case names with
 * plain factory functions, and InitHtmlOnLibxmlTagTables indexes it in a hash map that the lookups
 * share until TermHtmlOnLibxmlTagTables drops it. CreateTagImporter lowers the element's name,
 * looks it up and calls the factory found, or falls back to the unknown-tag importer. A second map
 * lists, per element, further attributes to keep. Lookups outside the span between Init and Term
 * are internal errors.
 */
#include "htmlonlibxml/htmlonlibxmltagstable.h"

#include "htmlonlibxml/htmlonlibxmltags.h"

#include <korv/exception.h>

#include <memory>
#include <unordered_map>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
// Gives a constructor the form of a plain function, so that the table can hold a pointer to it. It
// fits importers that take just the four common arguments; the templates below bind one more.
template <class T>
std::unique_ptr<CHtmlOnLibxmlTagImporter> Create(const CHtmlItem& item, int number, Quillex::CTextTreeWriter* writer,
                                                 CHtmlOnLibxmlStyleCollection* styles)
{
    return std::make_unique<T>(item, number, writer, styles);
}

// The list type is a template argument because a plain function pointer cannot carry a value: each
// type gets a function of its own.
template <int Type>
std::unique_ptr<CHtmlOnLibxmlTagImporter> CreateList(const CHtmlItem& item, int number, Quillex::CTextTreeWriter* writer,
                                                     CHtmlOnLibxmlStyleCollection* styles)
{
    return std::make_unique<CHtmlOnLibxmlTagList>(item, number, writer, styles, Type);
}

// True only for dd, whose item starts with a U+FFFC; li and dt pass false.
template <bool Placeholder>
std::unique_ptr<CHtmlOnLibxmlTagImporter> CreateListItem(const CHtmlItem& item, int number,
                                                         Quillex::CTextTreeWriter* writer,
                                                         CHtmlOnLibxmlStyleCollection* styles)
{
    return std::make_unique<CHtmlOnLibxmlTagListItem>(item, number, writer, styles, Placeholder);
}

// One importer class serves both cell elements; td passes false and th true.
template <bool Header>
std::unique_ptr<CHtmlOnLibxmlTagImporter> CreateCell(const CHtmlItem& item, int number, Quillex::CTextTreeWriter* writer,
                                                     CHtmlOnLibxmlStyleCollection* styles)
{
    return std::make_unique<CHtmlOnLibxmlTagCell>(item, number, writer, styles, Header);
}

// Elements with the same look share one instance, as b and strong do with the bold bit.
template <std::uint32_t Bits>
std::unique_ptr<CHtmlOnLibxmlTagImporter> CreateTextFormat(const CHtmlItem& item, int number,
                                                           Quillex::CTextTreeWriter* writer,
                                                           CHtmlOnLibxmlStyleCollection* styles)
{
    return std::make_unique<CHtmlOnLibxmlTagTextFormat>(item, number, writer, styles, Bits);
}

// One row of the tag table. The index keeps pointers to these rows, so they must live as long as
// it does; the static array sees to that.
struct CTagEntry
{
    // Must be lower case, since CreateTagImporter lowers the element's name before an exact
    // lookup.
    const char16_t* name;
    TagImporterFactory create;
};

// Named once for the many elements that need no behaviour beyond a plain block.
constexpr TagImporterFactory commonBlock = &Create<CHtmlOnLibxmlTagCommonBlock>;

// The order of the rows has no effect, but a name should appear once: the index would keep only
// the first row of a repeated name, while GetTagCount would count both.
const CTagEntry tagEntries[] = {
    // lists (ol: decimal; ul, dl: disc; dd with a leading U+FFFC)
    {u"ol", &CreateList<Text::listDecimal>}, {u"ul", &CreateList<Text::listBullet>},
    {u"dl", &CreateList<Text::listBullet>}, {u"li", &CreateListItem<false>}, {u"dt", &CreateListItem<false>},
    {u"dd", &CreateListItem<true>},
    // tables and plain blocks
    {u"table", &Create<CHtmlOnLibxmlTag_Table>}, {u"thead", commonBlock}, {u"tbody", commonBlock},
    {u"div", commonBlock}, {u"noscript", commonBlock}, {u"frame", commonBlock}, {u"iframe", commonBlock},
    {u"form", commonBlock}, {u"button", commonBlock}, {u"label", commonBlock}, {u"select", commonBlock},
    {u"option", commonBlock}, {u"id", commonBlock}, {u"tr", &Create<CHtmlOnLibxmlTag_Tr>},
    {u"td", &CreateCell<false>}, {u"th", &CreateCell<true>},
    // headings, paragraphs and other blocks
    {u"h1", &Create<CHtmlOnLibxmlTag_Hn>}, {u"h2", &Create<CHtmlOnLibxmlTag_Hn>},
    {u"h3", &Create<CHtmlOnLibxmlTag_Hn>}, {u"h4", &Create<CHtmlOnLibxmlTag_Hn>},
    {u"h5", &Create<CHtmlOnLibxmlTag_Hn>}, {u"h6", &Create<CHtmlOnLibxmlTag_Hn>},
    {u"a", &Create<CHtmlOnLibxmlTag_A>}, {u"p", &Create<CHtmlOnLibxmlTag_P>},
    {u"input", &Create<CHtmlOnLibxmlTag_Input>}, {u"pre", &Create<CHtmlOnLibxmlTag_Pre>},
    {u"xmp", &Create<CHtmlOnLibxmlTag_Pre>}, {u"br", &Create<CHtmlOnLibxmlTag_Br>},
    {u"address", &Create<CHtmlOnLibxmlTag_Address>}, {u"center", &Create<CHtmlOnLibxmlTag_Center>},
    {u"font", &Create<CHtmlOnLibxmlTag_Font>},
    // one style bit each
    {u"b", &CreateTextFormat<Text::cfBold>}, {u"strong", &CreateTextFormat<Text::cfBold>},
    {u"i", &CreateTextFormat<Text::cfItalic>}, {u"dfn", &CreateTextFormat<Text::cfItalic>},
    {u"cite", &CreateTextFormat<Text::cfItalic>}, {u"em", &CreateTextFormat<Text::cfItalic>},
    {u"var", &CreateTextFormat<Text::cfItalic>}, {u"u", &CreateTextFormat<Text::cfUnderline>},
    {u"ins", &CreateTextFormat<Text::cfUnderline>}, {u"strike", &CreateTextFormat<Text::cfStrikeThrough>},
    {u"s", &CreateTextFormat<Text::cfStrikeThrough>}, {u"del", &CreateTextFormat<Text::cfStrikeThrough>},
    {u"sub", &CreateTextFormat<Text::cfSubscript>}, {u"sup", &CreateTextFormat<Text::cfSuperscript>},
    // fixed pitch, pictures and the document frame
    {u"tt", &Create<CHtmlOnLibxmlTag_Tt>}, {u"kbd", &Create<CHtmlOnLibxmlTag_Tt>},
    {u"code", &Create<CHtmlOnLibxmlTag_Tt>}, {u"samp", &Create<CHtmlOnLibxmlTag_Tt>},
    {u"img", &Create<CHtmlOnLibxmlTag_Img>}, {u"title", &Create<CHtmlOnLibxmlTag_Title>},
    {u"html", &Create<CHtmlOnLibxmlTag_Html>}, {u"link", &Create<CHtmlOnLibxmlTagNoTextImport>},
    {u"meta", &Create<CHtmlOnLibxmlTag_Meta>}, {u"body", &Create<CHtmlOnLibxmlTag_Body>},
    {u"head", &Create<CHtmlOnLibxmlTag_Head>},
};

// An element may have several rows, one per attribute, because the index is a multimap.
struct CKeptAttribute
{
    const char16_t* element;
    const char16_t* attribute;
};
constexpr CKeptAttribute extraKeptAttributes[] = {{u"table", u"summary"}, {u"input", u"value"}};

// Both are null before Init and after Term. This one owns the index but not the rows it points to.
std::unique_ptr<std::unordered_map<CUnicodeString, const CTagEntry*>> g_tags;
std::unique_ptr<std::unordered_multimap<CUnicodeString, CUnicodeString>> g_keptAttributes;

// The name is compared as given, without lowering it. Null means that the table has no such
// element.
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
    // Both maps are filled as locals and moved into the globals at the end, so an exception on the
    // way leaves the globals as they were. The 61 is a minimum number of buckets, not a limit on
    // entries, so new rows need no change here.
    auto tags = std::make_unique<std::unordered_map<CUnicodeString, const CTagEntry*>>(61);
    for (const CTagEntry& entry : tagEntries)
        tags->emplace(entry.name, &entry);
    auto kept = std::make_unique<std::unordered_multimap<CUnicodeString, CUnicodeString>>();
    for (const CKeptAttribute& k : extraKeptAttributes)
        kept->emplace(k.element, k.attribute);
    g_tags = std::move(tags);
    g_keptAttributes = std::move(kept);
}

// Calling this twice does no harm, as resetting a null pointer does nothing. Importers already
// made do not refer to the maps.
void TermHtmlOnLibxmlTagTables()
{
    g_keptAttributes.reset();
    g_tags.reset();
}

std::unique_ptr<CHtmlOnLibxmlTagImporter>
CHtmlOnLibxmlTagsImportTable::CreateTagImporter(const CHtmlItem& item, int nodeNumber, Quillex::CTextTreeWriter* writer,
                                                CHtmlOnLibxmlStyleCollection* styles) const
{
    // Only this copy of the name is lowered; the importer gets the item itself. "TABLE" is found
    // as "table", while "span", which has no row, gets the unknown-tag importer, so the result is
    // never null.
    CUnicodeString name;
    item.GetName(name);
    name.MakeLower();
    const CTagEntry* entry = FindEntry(name);
    if (entry)
        return entry->create(item, nodeNumber, writer, styles);
    return std::make_unique<CHtmlOnLibxmlUnknownTag>(item, nodeNumber, writer, styles);
}

// Expects a lower-case name: "div" gives true but "DIV" false, although CreateTagImporter accepts
// both.
bool CHtmlOnLibxmlTagsImportTable::HasTag(const CUnicodeString& name)
{
    return FindEntry(name) != nullptr;
}

int CHtmlOnLibxmlTagsImportTable::GetTagCount()
{
    // Counts the array and not the index, so it also works before Init and after Term.
    return static_cast<int>(std::size(tagEntries));
}

void GetExtraKeptAttributes(const CUnicodeString& elementName, Korv::CArray<CUnicodeString>& names)
{
    if (!g_keptAttributes)
        KORV_INTERNAL_ERROR();
    // The names are appended to what the caller's array already holds: "table" adds "summary" and
    // "input" adds "value". For an element without rows both ends of the range are equal and
    // nothing is added. The element name must be lower case here too.
    auto [first, last] = g_keptAttributes->equal_range(elementName);
    for (auto it = first; it != last; ++it)
        names.Add(it->second);
}
} // namespace HtmlOnLibxml
