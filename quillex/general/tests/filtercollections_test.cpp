/*
 * Checks the filter slot tables against full lists of names, then the collections of the entry
 * object against those tables, so an expected order passes from the literals to the slots to the
 * built objects. A second group fills a collection by hand with CTestFilter objects to try its
 * rules for adding, finding and swapping without any real filter. The last tests cover how
 * extensions are listed and matched against a path.
 */
#include "frameworktestsupport.h"

#include "general/fileprobes.h"
#include "general/filtercollections.h"

#include <korv/object.h>

namespace
{
using FrameworkTests::CTestFilter;
using Korv::CUnicodeString;

// Returns an owning pointer, while Add takes a raw one. Where a test passes Filter(...).Get()
// straight to Add, the temporary owner is gone after that statement, so the later lookups work
// only because the collection keeps a reference of its own. The extension is filler: no test that
// uses this helper reads it.
Korv::CPtr<CTestFilter> Filter(const char16_t* name)
{
    return Korv::MakeObject<CTestFilter>(name, std::vector<CUnicodeString>{u"x"});
}

TEST(FilterTables, FixedPlacesFollowTheCollectionOrder)
{
    // Both lists are complete and ordered, so a slot that is added, dropped or moved fails here
    // until the list is changed with it.
    const std::vector<CUnicodeString> text = {
        u"RtfFilter",  u"WordDocFilter", u"WordDocXFilter", u"DocxXmlFilter", u"PlainTextFilter",
        u"PptFilter",  u"PptxFilter",    u"PptxXmlFilter",  u"XlsFilter",     u"XlsxFilter",
        u"OdtFilter",  u"OdpFilter",     u"OdsFilter",      u"MonolingualDocumentFilter", u"HtmlFilter"};
    const std::vector<CUnicodeString> metadata = {
        u"DocMetadataFilter",  u"RtfMetadataFilter",  u"XlsMetadataFilter", u"PptMetadataFilter",
        u"DocxMetadataFilter", u"XlsxMetadataFilter", u"PptxMetadataFilter", u"OdtMetadataFilter",
        u"OdpMetadataFilter",  u"OdsMetadataFilter"};
    std::vector<CUnicodeString> textSlots, metadataSlots;
    for (const auto& slot : Quillex::GetTextFilterSlots())
        textSlots.push_back(slot.name);
    for (const auto& slot : Quillex::GetMetadataFilterSlots())
        metadataSlots.push_back(slot.name);
    EXPECT_EQ(textSlots, text);
    EXPECT_EQ(metadataSlots, metadata);
    const auto replacing = Quillex::GetReplacingFilterSlots();
    // Stops the test on a wrong size, since the next line indexes the first element.
    ASSERT_EQ(replacing.size(), 1u);
    EXPECT_EQ(CUnicodeString(replacing[0].name), u"HtmlOnLibxmlFilter");
}

TEST(FilterTables, TheEntryObjectHoldsTheBuiltFiltersInTheirOrder)
{
    auto quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    // A slot with no create function stands for a filter that is not built. The collection must
    // hold the other slots' names in table order and closed up, so an index into the table need
    // not be an index into the collection.
    const auto check = [](auto slots, const auto* collection) {
        std::vector<CUnicodeString> built, held;
        for (const auto& slot : slots)
            if (slot.create)
                built.push_back(slot.name);
        for (int i = 0; i < collection->GetCount(); ++i)
            held.push_back(collection->GetFilter(i)->GetName());
        EXPECT_EQ(held, built);
        // The valid range is 0 to GetCount() - 1; both neighbours of it must raise the internal
        // error.
        EXPECT_THROW(collection->GetFilter(collection->GetCount()), Korv::CInternalError);
        EXPECT_THROW(collection->GetFilter(-1), Korv::CInternalError);
        for (const auto& slot : slots)
            if (!slot.create)
            {
                EXPECT_EQ(collection->FindFilter(slot.name), nullptr) << "not built: answers as for an unknown name";
            }
    };
    check(Quillex::GetTextFilterSlots(), quillex->GetTextFormatFilters());
    check(Quillex::GetMetadataFilterSlots(), quillex->GetMetadataFormatFilters());
    // The libxml2 filter is built: it takes the default HTML filter's place, and gives it back.
    Quillex::ITextFormatFilterCollection* filters = quillex->GetTextFormatFilters();
    int place = -1;
    // The index is searched for rather than taken from the slot table, because slots that are not
    // built leave no gap in the collection.
    for (int i = 0; i < filters->GetCount(); ++i)
        if (filters->GetFilter(i)->GetName() == u"HtmlFilter")
            place = i;
    ASSERT_GE(place, 0);
    EXPECT_TRUE(filters->SelectHtmlFilter(u"HtmlOnLibxmlFilter"));
    EXPECT_EQ(filters->GetFilter(place)->GetName(), u"HtmlOnLibxmlFilter");
    EXPECT_EQ(filters->FindFilter(u"HtmlFilter"), nullptr);
    EXPECT_TRUE(filters->SelectHtmlFilter(u"HtmlFilter"));
    EXPECT_EQ(filters->GetFilter(place)->GetName(), u"HtmlFilter");
}

TEST(FilterCollection, AddRefusesNullDuplicatesAndRepeatedNames)
{
    // Three kinds of refusal: null, the same object again, and another object whose name is
    // already held. The count of 2 afterwards shows that an Add that throws leaves the collection
    // as it was.
    Quillex::CTextFormatFilterCollection collection;
    const auto rtf = Filter(u"RtfFilter");
    collection.Add(rtf.Get());
    collection.Add(Filter(u"HtmlFilter").Get());
    EXPECT_THROW(collection.Add(nullptr), Korv::CInternalError);
    EXPECT_THROW(collection.Add(rtf.Get()), Korv::CInternalError);
    EXPECT_THROW(collection.Add(Filter(u"RtfFilter").Get()), Korv::CInternalError);
    EXPECT_EQ(collection.GetCount(), 2);
    // Compares pointers, not names: the filter added first must still be the one that answers to
    // the name.
    EXPECT_EQ(collection.FindFilter(u"RtfFilter"), rtf.Get());
    EXPECT_EQ(collection.FindFilter(u"htmlfilter"), nullptr) << "names compare exactly";
    EXPECT_EQ(collection.GetFilter(1)->GetName(), u"HtmlFilter");
    EXPECT_THROW(collection.GetFilter(2), Korv::CInternalError);
}

TEST(FilterCollection, SelectHtmlFilterSwapsInPlace)
{
    // Lambdas without captures convert to plain function pointers, the form in which the
    // collection takes its makers.
    Korv::CPtr<Quillex::ITextFormatFilter> (*makeSystem)() = [] {
        return Korv::CPtr<Quillex::ITextFormatFilter>(Filter(u"HtmlFilter").Get());
    };
    Korv::CPtr<Quillex::ITextFormatFilter> (*makeLibxml)() = [] {
        return Korv::CPtr<Quillex::ITextFormatFilter>(Filter(u"HtmlOnLibxmlFilter").Get());
    };
    // The pairs given here are only candidates. None of them counts as a held filter, so after the
    // three Add calls the count is 3.
    Quillex::CTextFormatFilterCollection collection({{u"HtmlFilter", makeSystem}, {u"HtmlOnLibxmlFilter", makeLibxml}});
    collection.Add(Filter(u"RtfFilter").Get());
    collection.Add(makeSystem().Get());
    collection.Add(Filter(u"PlainTextFilter").Get());

    // False means nothing was swapped: the name is selected already, is held but is no HTML
    // candidate, or is unknown.
    EXPECT_FALSE(collection.SelectHtmlFilter(u"HtmlFilter")) << "already selected";
    EXPECT_FALSE(collection.SelectHtmlFilter(u"RtfFilter"));
    EXPECT_FALSE(collection.SelectHtmlFilter(u""));
    EXPECT_TRUE(collection.SelectHtmlFilter(u"HtmlOnLibxmlFilter"));
    EXPECT_EQ(collection.GetCount(), 3);
    EXPECT_EQ(collection.GetFilter(1)->GetName(), u"HtmlOnLibxmlFilter");
    EXPECT_EQ(collection.FindFilter(u"HtmlFilter"), nullptr);
    EXPECT_EQ(collection.GetFilter(2)->GetName(), u"PlainTextFilter");
    EXPECT_FALSE(collection.SelectHtmlFilter(u"HtmlOnLibxmlFilter"));
    Quillex::ITextFormatFilter* libxml = collection.GetFilter(1);
    EXPECT_TRUE(collection.SelectHtmlFilter(u"HtmlFilter"));
    // Selecting the first name again puts a different object at index 1; the neighbours keep their
    // places.
    EXPECT_NE(collection.GetFilter(1), libxml);
    EXPECT_EQ(collection.GetFilter(1)->GetName(), u"HtmlFilter");
}

TEST(FilterCollection, GetExtensionsAppends)
{
    // One entry is there beforehand and the filter adds two, so the count is 3 and "htm" lands at
    // index 2. An implementation that cleared the array would lose "first".
    const auto filter = Korv::MakeObject<CTestFilter>(u"HtmlFilter", std::vector<CUnicodeString>{u"html", u"htm"});
    Korv::CArray<CUnicodeString> extensions;
    extensions.Add(u"first");
    filter->GetExtensions(extensions);
    ASSERT_EQ(extensions.Count(), 3);
    EXPECT_EQ(extensions[0], u"first");
    EXPECT_EQ(extensions[2], u"htm");
}

TEST(ExtensionTest, ComparesTheLastExtensionWithoutCase)
{
    // No CanRead function is given, so this filter's CanReadFile answers false; each accepted path
    // is accepted by its extension alone.
    const auto filter = Korv::MakeObject<CTestFilter>(u"PlainTextFilter", std::vector<CUnicodeString>{u"txt"});
    const struct
    {
        // Only what follows the last dot of the file name counts: "notes.txt.bak" is a "bak", the
        // dot in "/a.txt/notes" belongs to the folder, and "notes." has nothing after its dot.
        const char16_t* path;
        bool accepted;
    } cases[] = {
        {u"/a/notes.txt", true}, {u"/a/NOTES.TXT", true},  {u"notes.Txt", true},      {u"/a/notes", false},
        {u"/a/notes.txt.bak", false}, {u"/a.txt/notes", false}, {u"/a/notes.", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quillex::CanReadFileByExtension(c.path, filter.Get()), c.accepted) << CUnicodeString(c.path).ToUtf8();
    EXPECT_THROW(Quillex::CanReadFileByExtension(u"a.txt", nullptr), Korv::CInternalError);
}
} // namespace
