// Paragraph content from small hand-made content.xml texts: white space, the special characters,
// spans, links, fields, objects, ruby, skipped and transparent elements, notes, marks and bookmarks,
// with the errors of misplaced or incomplete elements.
#include "odftestsupport.h"

#include "odf/elementimporter.h"

#include <quillex/errors.h>
#include <text/attributeobjects.h>
#include <text/style.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

namespace
{
using namespace OdfTests;

// Every body here ends up as one paragraph, so the table gives the text without its end and the
// loop adds the newline. White space collapses across element borders: in "a <text:span> b" the
// space before the span and the one inside it become one. Spaces made by text:s take no part in
// that, so "a<text:s/> b" keeps two, one from the element and one from the character data.
TEST(OdfParagraphs, CharacterDataAndSpecialCharacters)
{
    struct
    {
        // Elements for the document body, with the prefixes that ImportContent is expected to have
        // bound; a case with a foreign element binds its own prefix.
        const char* body;
        // The expected text as UTF-8. U+FFFC is the object replacement character, which stands for
        // something in the text that has no characters of its own, such as a note, an empty field
        // or an empty link.
        const char* text;
    } const cases[] = {
        // ODF's white-space rule: tab, CR and LF are spaces, runs collapse, a leading space goes.
        {"<text:p>  a  b\n\t c</text:p>", "a b c"},
        {"<text:p>a <text:span> b</text:span>  c</text:p>", "a b c"},
        {"<text:p>a<text:s text:c='3'/>b</text:p>", "a   b"},
        {"<text:p>a<text:s text:c='0'/>b</text:p>", "ab"},
        {"<text:p>a<text:s/> b</text:p>", "a  b"},
        {"<text:p><text:tab/> x</text:p>", "\t x"},
        {"<text:p>a<text:line-break/>b</text:p>", "a\u2028b"},
        {"<text:p>a<text:soft-page-break/>b<text:change text:change-id='c1'/></text:p>", "ab"},
        {"<text:p>a<x:y xmlns:x='urn:x' office:process-content='false'>hidden<text:span>too</text:span></x:y>b</text:p>", "ab"},
        {"<text:p>a<x:y xmlns:x='urn:x'>shown</x:y>b</text:p>", "ashownb"},
        {"<text:p><text:ruby><text:ruby-base>base</text:ruby-base><text:ruby-text>note</text:ruby-text></text:ruby></text:p>",
         "base"},
        // A page number's text is kept, as every field's (an empty one is one object character).
        {"<text:p>p<text:page-number text:select-page='current'>3</text:page-number></text:p>", "p3"},
        {"<text:p>Page <text:page-number>1</text:page-number> of <text:page-count>1</text:page-count>.</text:p>",
         "Page 1 of 1."},
        {"<text:p>p<text:page-number/></text:p>", "p\uFFFC"},
        {"<text:p>a<text:span text:style-name='S'/>b</text:p>", "ab"},
        {"<text:p><text:a xlink:href='x'/></text:p>", "\uFFFC"},
        {"<text:p><text:date>1 May</text:date></text:p>", "1 May"},
        {"<text:p>abc<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>n</text:p>"
         "</text:note-body></text:note>def</text:p>",
         "abc\uFFFCdef"},
        {"<office:drawing><text:p>inside</text:p></office:drawing>", "inside"},
        {"<text:tracked-changes><text:changed-region><text:p>gone</text:p></text:changed-region></text:tracked-changes>"
         "<text:p>kept</text:p>",
         "kept"},
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop, so each case writes its package to a folder of its own.
        CTempFolder folder;
        auto document = ImportContent(folder, c.body);
        EXPECT_EQ(BodyText(*document), std::string(c.text) + "\n") << c.body;
    }
}

// The expected error tells two kinds of input apart. Well-formed elements in a wrong place, or
// with a count that is too large, give the corrupt file error. A missing required attribute, such
// as the target of a link or the name of a bookmark, gives the XML error, as does text that ends
// before its elements are closed.
TEST(OdfParagraphs, MisplacedAndIncompleteElements)
{
    struct
    {
        const char* body;
        // Points to one of the global error objects. The loop dereferences it without a test, so
        // each entry must name an error.
        const Korv::CError* error;
    } const cases[] = {
        {"<text:p><text:s text:c='2000000000'/></text:p>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<text:p><text:s text:c='65537'/></text:p>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<text:list-item><text:p>x</text:p></text:list-item>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<text:list><text:page-number/></text:list>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<text:list><text:list><text:list-item/></text:list></text:list>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<text:p><text:span><text:p>inner</text:p></text:span></text:p>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<text:p><table:table/></text:p>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<text:s/>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<text:p><text:a>no target</text:a></text:p>", &ERR_XML_ERROR},
        {"<text:p><text:bookmark-start/></text:p>", &ERR_XML_ERROR},
        {"<text:p>unclosed", &ERR_XML_ERROR},
    };
    for (const auto& c : cases)
    {
        CTempFolder folder;
        // ExpectCheck is not given the body, so the trace is what names the case when a check
        // inside it fails.
        SCOPED_TRACE(c.body);
        FrameworkTests::ExpectCheck([&] { ImportContent(folder, c.body); }, *c.error);
    }
    // Together with the 65537 case in the table this pins the limit from both sides: the last
    // accepted count and the first refused one.
    CTempFolder folder;
    // 65,536 spaces are still a count the file may ask for.
    auto document = ImportContent(folder, "<text:p><text:s text:c='65536'/></text:p>");
    // 65,536 spaces and the newline of the paragraph end; each is one byte in UTF-8, so the byte
    // count equals the character count.
    EXPECT_EQ(BodyText(*document).size(), 65537u);
}

// Offsets count from the start of the document, and an object character counts as one. Callers
// pass the Get() of the returned pointer straight into another call: the temporary lives to the
// end of that full expression, so the raw position must not be stored for later use.
Korv::CPtr<Text::ITextPosition> At(Text::ITextDocument& document, int offset)
{
    return document.CreateMovedPosition(document.GetStart().Get(), offset);
}

// Gives null both where there is no mark attribute and where the attribute is of another type,
// since dynamic_cast turns either into null. The caller does not own the result, and must keep the
// document while using it.
Odf::CMarkData* MarkAt(Text::ITextDocument& document, int offset)
{
    return dynamic_cast<Odf::CMarkData*>(document.GetObjectAttribute(Odf::markDataAttributeName, At(document, offset).Get()));
}

// An end mark is paired with the most recent open start of the same name. Both starts here are
// named r, so the first end closes the second start and the mark covers "c", at offset 2; "b", at
// offset 1, is covered by nothing.
TEST(OdfParagraphs, MarksCloseTheLatestStartOfTheirKey)
{
    CTempFolder folder;
    // Offsets in the result: a, b, c and d are 0 to 3, the toc mark whose start and end touch is
    // 4, and the index mark is 5.
    auto document = ImportContent(
        folder, "<text:p>a<text:reference-mark-start text:name='r'/>b<text:reference-mark-start text:name='r'/>c"
                "<text:reference-mark-end text:name='r'/>d<text:reference-mark-end text:name='other'/>"
                "<text:toc-mark-start text:id='t'/><text:toc-mark-end text:id='t'/>"
                "<text:alphabetical-index-mark text:string-value='k'/></text:p>");
    // The end named "other" has no start and adds no character. A start and end with nothing
    // between them, and a mark that is a single point, each need one object character to carry
    // their data.
    EXPECT_EQ(BodyText(*document), "abcd\uFFFC\uFFFC\n");
    EXPECT_EQ(MarkAt(*document, 1), nullptr) << "the earlier start stays pending and leaves nothing";
    Odf::CMarkData* mark = MarkAt(*document, 2);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->StartData && mark->EndData);
    // The range stops before the end mark, so "d" is outside it.
    EXPECT_EQ(MarkAt(*document, 3), nullptr);
    Odf::CMarkData* empty = MarkAt(*document, 4);
    ASSERT_NE(empty, nullptr);
    // The data keeps the name of the start element, which tells a toc mark from a reference mark.
    EXPECT_EQ(empty->StartData->ElementName, u"text:toc-mark-start");
    Odf::CMarkData* point = MarkAt(*document, 5);
    ASSERT_NE(point, nullptr);
    // Missing end data is what sets a point mark apart from a start and end pair around nothing.
    EXPECT_FALSE(point->EndData);
    EXPECT_NE(point->ObjectName, empty->ObjectName);
}

// Offsets in the result: "abc" is 0 to 2, the empty pair e is 3, the second b is 4 and p is 5.
TEST(OdfParagraphs, Bookmarks)
{
    CTempFolder folder;
    auto document = ImportContent(
        folder, "<text:p><text:bookmark-start text:name='b'/>abc<text:bookmark-end text:name='b'/>"
                "<text:bookmark-start text:name='e'/><text:bookmark-end text:name='e'/>"
                "<text:bookmark text:name='b'/><text:bookmark text:name='p'/></text:p>");
    EXPECT_EQ(BodyText(*document), "abc\uFFFC\uFFFC\uFFFC\n");
    // Gives the text that the bookmark at an offset covers. "none" stands for no bookmark and
    // cannot be mistaken for a covered text, as the document does not contain that word.
    const auto rangeText = [&](int offset) {
        Text::IBookmark* bookmark = document->GetBookmark(At(*document, offset).Get());
        if (!bookmark)
            return std::string("none");
        // The range is held here while its two ends are in use.
        Korv::CPtr<Text::ITextRange> range = bookmark->GetRange();
        return document->GetText(range->GetStart(), range->GetEnd(), 0).ToUtf8();
    };
    EXPECT_EQ(rangeText(0), "abc");
    // An empty pair is given an object character, and its bookmark covers that character.
    EXPECT_EQ(rangeText(3), "\uFFFC");
    // The repeated name still leaves its object character in the text; just the bookmark is left
    // out.
    EXPECT_EQ(rangeText(4), "none") << "a second bookmark named b is not made";
    EXPECT_TRUE(document->HasNamedObject(u"p"));
}

// The text is "d1d2slink", so the fields start at 0 and 2, the span is at 4 and the link starts at
// 5. The positions below depend on these lengths.
TEST(OdfParagraphs, FieldsSpansAndLinks)
{
    CTempFolder folder;
    auto document = ImportContent(
        folder, "<text:p><text:date>d1</text:date><text:date>d2</text:date><text:span>s</text:span>"
                "<text:a xlink:href='https://example.org/'><office:event-listeners/>link</text:a></text:p>");
    auto* first = dynamic_cast<Odf::CElementData*>(document->GetObjectAttribute(Odf::elementDataAttributeName, At(*document, 0).Get()));
    auto* second = dynamic_cast<Odf::CElementData*>(document->GetObjectAttribute(Odf::elementDataAttributeName, At(*document, 2).Get()));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->ElementName, u"text:date");
    EXPECT_TRUE(first->ObjectName.StartsWith(u"odf.obj."));
    // The two fields have the same element and touch each other, yet each has a name of its own.
    EXPECT_NE(first->ObjectName, second->ObjectName);
    Text::IStyle* style = document->GetCharStyle(At(*document, 4).Get());
    ASSERT_NE(style, nullptr);
    // A span without a style name gets the default style of the text family.
    EXPECT_EQ(style->GetName(), u"odf:text:default");
    Text::IHyperLink* link = document->GetHyperLink(At(*document, 5).Get());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetTarget(), u"https://example.org/");
    // The link element's own data hangs on the hyperlink, not on the characters it covers.
    auto* data = dynamic_cast<Odf::CContainerElementData*>(link->GetAttribute(Odf::elementDataAttributeName));
    ASSERT_NE(data, nullptr);
    // The event listeners come before the link's content. They add nothing to the text and are
    // kept as XML in the prelude.
    ASSERT_EQ(data->PreludeChildrenXml.GetSize(), 1);
}

// The heading's text:number is kept with the element as prelude XML, so the text is "Title" and
// not "2.1Title". A paragraph without a style name gets the default paragraph style.
TEST(OdfParagraphs, ParagraphsKeepTheirElementAndStyle)
{
    CTempFolder folder;
    auto document = ImportContent(folder, "<text:h text:outline-level='2' text:style-name='H'>"
                                          "<text:number>2.1</text:number>Title</text:h><text:p>x</text:p>");
    const auto children = Children(document->GetBody());
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(BlockText(children[0]), "Title\n");
    auto data = Korv::DynamicCast<Odf::CContainerElementData>(ElementDataOf(children[0]));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ElementName, u"text:h");
    EXPECT_EQ(data->Attributes.GetValueOrDefault(u"text:outline-level", u""), u"2");
    ASSERT_EQ(data->PreludeChildrenXml.GetSize(), 1);
    EXPECT_EQ(children[0]->GetStyle()->GetName(), u"odf:paragraph:H");
    EXPECT_EQ(children[1]->GetStyle()->GetName(), u"odf:paragraph:default");
}

// The type of a list is looked up in its list style by nesting level, and a nested list without a
// style name takes that of the list around it.
TEST(OdfParagraphs, ListTypesComeFromTheListStyleOfTheLevel)
{
    // L defines levels 1 and 2, while One defines level 1 alone, so that a list three levels deep
    // in One has no entry of its own.
    const std::string styles =
        "<text:list-style style:name='L'><text:list-level-style-number text:level='1' style:num-format='I'/>"
        "<text:list-level-style-bullet text:level='2' text:bullet-char='\u25CB'/></text:list-style>"
        "<text:list-style style:name='One'><text:list-level-style-number text:level='1' style:num-format='a'/>"
        "</text:list-style>";
    CTempFolder folder;
    auto document = ImportContent(
        folder,
        "<text:list text:style-name='L'><text:list-item><text:p>a</text:p><text:list><text:list-item><text:p>b</text:p>"
        "</text:list-item></text:list></text:list-item></text:list>"
        "<text:list text:style-name='One'><text:list-item><text:list><text:list-item><text:list><text:list-header>"
        "<text:p>c</text:p></text:list-header></text:list></text:list-item></text:list></text:list-item></text:list>"
        "<text:list text:style-name='Missing'><text:list-item><text:p>d</text:p></text:list-item></text:list>",
        styles);
    // Outer lists come before the lists inside them: L gives entries 0 and 1, One gives 2, 3 and
    // 4, and the list with the undefined style is 5.
    std::vector<Text::IList*> lists;
    CollectBlocks(document->GetBody(), lists);
    ASSERT_EQ(lists.size(), 6u);
    // Joins level and type, so one comparison checks both and a failure shows both.
    const auto type = [](Text::IList* list) {
        const Text::CBlockFormat f = list->GetBlockFormat(false);
        return std::to_string(f.ListLevel) + ":" + std::to_string(f.ListType);
    };
    EXPECT_EQ(type(lists[0]), "1:5");
    EXPECT_EQ(type(lists[1]), "2:7");
    EXPECT_EQ(type(lists[4]), "3:2") << "level 3 takes the style's level 1";
    // A style name that is not defined is no error; the list gets type 1.
    EXPECT_EQ(type(lists[5]), "1:1");
    auto inner = Korv::DynamicCast<Odf::CContainerElementData>(ElementDataOf(lists[1]));
    // The inner element has no style name in the file, so this value was passed down from the
    // outer list.
    EXPECT_EQ(inner->Attributes.GetValueOrDefault(u"text:style-name", u""), u"L");
}
// An object directly in the body has no paragraph to stand in, so it is put into one inside a
// wrapping block; hence the text has a line with just the object character.
TEST(OdfParagraphs, ObjectsBetweenBlocksAndScriptsStayElements)
{
    CTempFolder folder;
    // The whole content.xml is spelled out because office:scripts stands beside office:body, not
    // in it.
    auto document = ImportOdt(WritePackage(
        folder, "<office:document-content" + namespaces +
                    "><office:scripts><office:script script:language='ooo:Basic' "
                    "xmlns:script='urn:oasis:names:tc:opendocument:xmlns:script:1.0'>Shell(\"x\")</office:script>"
                    "</office:scripts><office:body><office:text><draw:control draw:control='c1'/><text:p>after</text:p>"
                    "</office:text></office:body></office:document-content>"));
    EXPECT_EQ(BodyText(*document), "\uFFFC\nafter\n");
    const auto children = Children(document->GetBody());
    ASSERT_EQ(children.size(), 2u);
    Text::IBlock* paragraph = children[0]->GetFirstChild();
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(ElementDataOf(paragraph)->ElementName, u"draw:control");
    const Text::CBlockFormat format = children[0]->GetBlockFormat(false);
    // Defines tells whether the flag is set at all and Flags gives its value, so both are needed
    // to know that it is on.
    EXPECT_TRUE(format.Defines(Text::bfFlag10) && (format.Flags & Text::bfFlag10));
    auto* scripts = dynamic_cast<Odf::CAtomElementData*>(document->GetAttribute(Odf::scriptsDataAttributeName));
    ASSERT_NE(scripts, nullptr);
    // The script is kept as XML on the document and is not part of the body text checked above.
    // Find gives -1 when the text is absent.
    EXPECT_NE(scripts->Xml.Find(u"Shell"), -1);
}
// The file binds the prefixes o and t to the usual namespace URIs, and its elements are still
// recognised, since a name is matched by its URI and then written with the module's prefix. The
// local name is compared with its case, so t:P is unknown, and its loose text in the body adds
// nothing.
TEST(OdfParagraphs, NamesAreQualifiedThroughTheModulesPrefixesAndComparedExactly)
{
    CTempFolder folder;
    auto document = ImportOdt(WritePackage(
        folder, "<o:document-content xmlns:o='urn:oasis:names:tc:opendocument:xmlns:office:1.0'"
                " xmlns:t='urn:oasis:names:tc:opendocument:xmlns:text:1.0'><o:body><o:text><t:p>one<t:s t:c='2'/>two"
                "</t:p><t:P>unknown, so transparent</t:P></o:text></o:body></o:document-content>"));
    EXPECT_EQ(BodyText(*document), "one  two\n");
    // The factory is asked directly from here on, with names that are already qualified.
    Odf::COdfImportContext context(document.Get(), nullptr);
    EXPECT_TRUE(Odf::CreateElementImporter(u"text:p", &context));
    EXPECT_TRUE(Odf::CreateElementImporter(u"officeooo:annotation", &context));
    // One name differs in case, and t:p has a file's prefix instead of the module's.
    // office:drawing has no importer either, which is why the first test reads it as a transparent
    // element.
    for (const char16_t* none : {u"text:P", u"office:drawing", u"office:chart", u"office:image", u"t:p"})
        EXPECT_FALSE(Odf::CreateElementImporter(none, &context)) << CUnicodeString(none).ToUtf8();
}
} // namespace
