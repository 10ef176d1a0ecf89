// Style definitions from hand-made styles.xml texts: character and block formats, bases and next
// styles, list, column and kept styles, master pages with their headers and footers.
#include "odftestsupport.h"

#include "general/storage.h"
#include "odf/odfdocumentinfo.h"
#include "odf/odffilters.h"
#include "word/wordstorages.h"

#include <quillex/errors.h>
#include <text/style.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using namespace OdfTests;

// The body is one empty paragraph, so what the tests find comes from the given styles and master
// pages.
Korv::CPtr<Text::ITextDocument> ImportStyles(const CTempFolder& folder, const std::string& styles,
                                             const std::string& masters = "")
{
    return ImportOdt(WritePackage(folder, Content("<text:p/>"), {}, Styles(styles, masters)));
}

// Imported styles are named "odf:", the family, a colon and the name in the file, so S of the text
// family is odf:text:S. The check is an EXPECT because ASSERT cannot be used in a function that
// returns a value; a missing style is reported and null is still returned.
Text::IStyle* Find(Text::ITextDocument& document, const char16_t* name)
{
    Text::IStyle* style = document.GetBody()->GetStyleCollection()->FindStyle(name);
    EXPECT_NE(style, nullptr) << CUnicodeString(name).ToUtf8();
    return style;
}

// The argument is put inside the tag of the properties element, so it must be a list of
// attributes. The style's name is fixed, and the tests look it up as odf:text:S.
std::string TextStyle(const std::string& properties)
{
    return "<style:style style:name='S' style:family='text'><style:text-properties " + properties +
           "/></style:style>";
}

// Mask tells which properties a style defines and Flags gives their values. A weight of 600 is
// therefore mask 1 and flags 0: the style says "not bold", which differs from saying nothing. 700
// is the lowest weight here that counts as bold, and "Bold" with a capital does not count, since
// values are compared with their case.
TEST(OdfStyles, CharacterFormats)
{
    struct
    {
        const char* properties;
        // Both are compared as a whole, so a property must not touch any other bits. Text position
        // uses two bits: super sets 0x20, a negative offset sets 0x10, and an offset of 0% defines
        // both and sets neither.
        std::uint32_t mask, flags;
    } const effects[] = {
        {"fo:font-weight='600'", 0x1, 0},
        {"fo:font-weight='700'", 0x1, 0x1},
        {"fo:font-weight='bold'", 0x1, 0x1},
        {"fo:font-weight='Bold'", 0x1, 0},
        {"fo:font-style='oblique'", 0x2, 0x2},
        {"style:text-underline-style='none'", 0x4, 0},
        {"style:text-underline-style='solid'", 0x4, 0x4},
        {"style:text-position='super 58%'", 0x30, 0x20},
        {"style:text-position='-33% 58%'", 0x30, 0x10},
        {"style:text-position='0% 100%'", 0x30, 0},
        {"text:display='none'", 0x40, 0x40},
        {"fo:text-transform='uppercase'", 0x80, 0x80},
    };
    for (const auto& c : effects)
    {
        CTempFolder folder;
        auto document = ImportStyles(folder, TextStyle(c.properties));
        const Text::CCharFormat format = Find(*document, u"odf:text:S")->GetCharFormat(false);
        EXPECT_EQ(format.Mask, c.mask) << c.properties;
        EXPECT_EQ(format.Flags, c.flags) << c.properties;
    }
    // The colour is stored with red in the lowest byte: #fffffe has blue fe, which ends up as
    // 0x00FEFFFF. A colour given by name is ignored and leaves the property undefined.
    struct
    {
        const char* properties;
        bool defined;
        std::uint32_t color;
    } const colors[] = {
        {"fo:color='#FFFFFF'", true, 0x00FFFFFF}, // white stays white
        {"fo:color='#fffffe'", true, 0x00FEFFFF},
        {"fo:color='white'", false, 0},
    };
    for (const auto& c : colors)
    {
        CTempFolder folder;
        auto document = ImportStyles(folder, TextStyle(c.properties));
        const Text::CCharFormat format = Find(*document, u"odf:text:S")->GetCharFormat(false);
        EXPECT_EQ(format.Defines(0x4000000), c.defined) << c.properties;
        // The colour is compared just where the style defines one.
        if (c.defined)
        {
            EXPECT_EQ(format.TextColor, c.color) << c.properties;
        }
    }
    CTempFolder folder;
    // The style F is in content.xml while the font it names is declared in styles.xml, so the
    // declarations of one part have to serve the other. The replace swaps the root's opening tag
    // for the same tag followed by the font declarations; it relies on the text from Styles
    // beginning with exactly that tag.
    auto document = ImportOdt(WritePackage(
        folder,
        Content("<text:p/>", "<style:style style:name='F' style:family='text'><style:text-properties "
                             "style:font-name='Face'/></style:style><style:style style:name='U' style:family='text'>"
                             "<style:text-properties style:font-name='Unknown'/></style:style>"),
        {},
        Styles(TextStyle("fo:font-family=\"'Liberation Serif', serif\" fo:font-size='0.423cm'")) .replace(
            0, std::string("<office:document-styles" + namespaces + ">").size(),
            "<office:document-styles" + namespaces + "><office:font-face-decls><style:font-face style:name='Face' "
            "svg:font-family='&quot;DejaVu Sans&quot;'/></office:font-face-decls>")));
    Text::CCharFormat format = Find(*document, u"odf:text:S")->GetCharFormat(false);
    // The first family of the list is taken, without its quotes.
    EXPECT_EQ(format.FontName, u"Liberation Serif");
    // The size stays in the unit of the file, 0.423 cm as 423 thousandths, and is not rounded to
    // another unit.
    EXPECT_EQ(format.Size, (Text::measure{Text::unitThousandthCm, 423}));
    EXPECT_EQ(Find(*document, u"odf:text:F")->GetCharFormat(false).FontName, u"DejaVu Sans");
    // A font name without a declaration leaves the font undefined; the name itself is not used as
    // a family.
    EXPECT_FALSE(Find(*document, u"odf:text:U")->GetCharFormat(false).Defines(0x1000000));
}

// The style sets its background and left border in both the paragraph and the cell properties, and
// the paragraph's values must win. The vertical alignment is set for the cell alone, so it must
// still come through.
TEST(OdfStyles, BlockFormatsPreferTheParagraphsOverTheCells)
{
    CTempFolder folder;
    auto document = ImportStyles(
        folder, "<style:style style:name='P' style:family='paragraph'>"
                "<style:paragraph-properties fo:background-color='#00ff00' fo:text-align='end' fo:line-height='150%'"
                " fo:border='0.5pt solid #ff0000' fo:border-top='none'/>"
                "<style:table-cell-properties fo:background-color='#0000ff' fo:border-left='thick double'"
                " style:vertical-align='middle'/></style:style>");
    const Text::CBlockFormat format = Find(*document, u"odf:paragraph:P")->GetBlockFormat(false);
    EXPECT_EQ(format.BackgroundColor, 0x0000FF00u);
    EXPECT_EQ(format.Alignment, Text::alignRight);
    EXPECT_EQ(format.LineSpacingRule, Text::lineSpacingExactly);
    // The percentage is kept as a percentage and not turned into a length.
    EXPECT_EQ(format.LineSpacing, (Text::measure{Text::unitPercent, 150}));
    EXPECT_EQ(format.Borders[Text::borderTop].Style, 1) << "a single word is no border value";
    // The top border keeps what fo:border gave all sides: 0.5 pt at 20 twips a point is 10 twips,
    // and #ff0000 is 0x000000FF with red in the lowest byte.
    EXPECT_EQ(format.Borders[Text::borderTop].Width, (Text::measure{Text::unitTwip, 10}));
    EXPECT_EQ(format.Borders[Text::borderTop].Color, 0x000000FFu);
    EXPECT_EQ(format.Borders[Text::borderLeft].Style, 1) << "the paragraph's border wins";
    // The middle alignment from the cell properties defines all three bits of this group and sets
    // one of them, so the other two are known to be off.
    EXPECT_TRUE(format.Defines(0xE));
    EXPECT_EQ(format.Flags & 0xE, 0x4u);
}

// A names Later as its next style before Later is defined, and Later names A as its parent.
// Neither order of definition would satisfy both, so the names must be resolved once both styles
// exist.
TEST(OdfStyles, BasesNextStylesAndKeptElements)
{
    CTempFolder folder;
    auto document = ImportStyles(
        folder, "<style:default-style style:family='paragraph'/>"
                "<style:style style:name='default' style:family='paragraph'/>"
                "<style:style style:name='A' style:family='paragraph' style:display-name='Alpha'"
                " style:next-style-name='Later'/>"
                "<style:style style:name='Later' style:family='paragraph' style:parent-style-name='A'/>"
                "<style:style style:name='Tb' style:family='table'/>"
                "<style:style style:name='co' style:family='table-column'><style:table-column-properties"
                " style:column-width='1in'/></style:style>"
                "<number:number-style xmlns:number='urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0'"
                " style:name='N0'/>"
                "<text:list-style style:name='L'><text:list-level-style-number text:level='1' style:num-format='1'/>"
                "<text:list-level-style-number text:level='2' style:num-format=''/>"
                "<text:list-level-style-bullet text:level='1' text:bullet-char='\u25A0'/></text:list-style>");
    Text::IStyle* a = Find(*document, u"odf:paragraph:A");
    EXPECT_EQ(a->GetDisplayName(), u"Alpha");
    ASSERT_NE(a->GetBaseStyle(), nullptr);
    // A has no parent in the file and is therefore based on the default style of its family.
    EXPECT_EQ(a->GetBaseStyle()->GetName(), u"odf:paragraph:default");
    EXPECT_EQ(a->GetNextStyle()->GetName(), u"odf:paragraph:Later");
    EXPECT_EQ(Find(*document, u"odf:paragraph:Later")->GetBaseStyle(), a);
    EXPECT_EQ(Find(*document, u"odf:paragraph:default")->GetBaseStyle(), nullptr) << "no base of itself";
    // A table style does not become a style of the document; it is kept as XML, which is checked
    // below.
    EXPECT_EQ(document->GetBody()->GetStyleCollection()->FindStyle(u"odf:table:Tb"), nullptr);

    auto* data = dynamic_cast<Odf::CStylesExtraData*>(document->GetAttribute(Odf::stylesExtraDataAttributeName));
    ASSERT_NE(data, nullptr);
    Odf::CStyleSection& common = data->GetSection(2);
    // The two kept elements are the table style and the number style, in file order. The column
    // and list styles are not among them, as they have lists of their own.
    ASSERT_EQ(common.KeptStyleXml.GetSize(), 2);
    EXPECT_TRUE(common.KeptStyleXml[0].StartsWith(u"<style:style"));
    ASSERT_EQ(common.ColumnStyles.GetSize(), 1);
    // One inch is 1000 thousandths, again in the unit of the file.
    EXPECT_EQ(common.ColumnStyles[0].Width, (Text::measure{Text::unitThousandthInch, 1000}));
    EXPECT_EQ(common.ColumnStyles[0].ParentName, u"default");
    ASSERT_EQ(common.ListStyles.GetSize(), 1);
    // Level 1 is given twice, as a number and as a bullet, and the bullet is what remains.
    EXPECT_EQ(common.ListStyles[0].LevelTypes, (std::map<int, int>{{1, Text::listHyphenBullet}, {2, Text::listNone}}))
        << "bullets are read after numbers";
    // Starts at a value that is no section, so the comparison with 2 shows that the call has set
    // it.
    int section = -1;
    // The lookup takes the family and the name as the file has it, without the "odf:paragraph:" in
    // front.
    EXPECT_TRUE(data->FindStyleSection(Odf::familyParagraph, u"A", section));
    EXPECT_EQ(section, 2);
}

// A missing family, name, level or bullet character is an XML error, and so is a family that is
// not known. The last case has the attribute but no usable character in it, and that is a corrupt
// file instead.
TEST(OdfStyles, StyleErrors)
{
    struct
    {
        const char* styles;
        const Korv::CError* error;
    } const cases[] = {
        {"<style:style style:name='x'/>", &ERR_XML_ERROR},
        {"<style:style style:name='x' style:family='nofamily'/>", &ERR_XML_ERROR},
        {"<style:style style:family='paragraph'/>", &ERR_XML_ERROR},
        {"<text:list-style><text:list-level-style-number style:num-format='1'/></text:list-style>", &ERR_XML_ERROR},
        {"<text:list-style><text:list-level-style-bullet text:level='1'/></text:list-style>", &ERR_XML_ERROR},
        {"<text:list-style><text:list-level-style-bullet text:level='1' text:bullet-char=''/></text:list-style>",
         &Quillex::ERR_QLX_FILE_CORRUPT},
    };
    for (const auto& c : cases)
    {
        CTempFolder folder;
        SCOPED_TRACE(c.styles);
        FrameworkTests::ExpectCheck([&] { ImportStyles(folder, c.styles); }, *c.error);
    }
}

// The ids of a master page's parts are held by kind, so a second header of the same kind takes the
// place of the first. In this test the header is under key 0 and the left footer under key 3.
TEST(OdfStyles, MasterPagesKeepTheirLatestHeaderOfEachKind)
{
    CTempFolder folder;
    auto document = ImportStyles(folder, "",
                                 "<style:master-page style:name='M'><style:header><text:p>first</text:p></style:header>"
                                 "<style:header><text:p>second</text:p></style:header>"
                                 "<style:footer-left><text:p>left</text:p></style:footer-left></style:master-page>");
    auto* data = dynamic_cast<Odf::CStylesExtraData*>(document->GetAttribute(Odf::stylesExtraDataAttributeName));
    ASSERT_EQ(data->MasterPageAuxIds.GetSize(), 1);
    // The extra data holds ids and not pointers, so each part has to be looked up in the document.
    Text::IAuxBody* master = Odf::FindAuxBodyById(document.Get(), data->MasterPageAuxIds[0]);
    ASSERT_NE(master, nullptr);
    // The data about the parts is attached to the first block in the master page's body, not to
    // the body itself.
    auto* extra = dynamic_cast<Odf::CMasterPageExtraData*>(
        master->GetFirstChild()->GetAttribute(Odf::masterPageExtraDataAttributeName));
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(extra->HeaderFooterAuxIds.size(), 2u);
    EXPECT_EQ(BlockText(Odf::FindAuxBodyById(document.Get(), extra->HeaderFooterAuxIds.at(0))), "second\n");
    EXPECT_EQ(BlockText(Odf::FindAuxBodyById(document.Get(), extra->HeaderFooterAuxIds.at(3))), "left\n");
    // The first header's body still exists although no id leads to it: one master page, two
    // headers and one footer make four.
    EXPECT_EQ(document->GetBody()->GetAuxBodyCount(), 4) << "the master page and all three of its parts";
}

// A first page's header and footer are read like the others, marked for the other writers, and
// written back in the order the master page holds its parts.
TEST(OdfStyles, FirstPageHeaderAndFooterAreReadAndWrittenBackInPlace)
{
    CTempFolder folder;
    // The first-page parts stand between the ordinary ones, so writing all ordinary parts first
    // would give a different order and fail below.
    auto document = ImportStyles(folder, "",
                                 "<style:master-page style:name='M'><style:header><text:p>head</text:p></style:header>"
                                 "<style:header-first><text:p>first head</text:p></style:header-first>"
                                 "<style:footer><text:p>foot</text:p></style:footer>"
                                 "<style:footer-first><text:p>first foot</text:p></style:footer-first>"
                                 "</style:master-page>");
    std::map<int, std::string> slots;
    Text::IBody* body = document->GetBody();
    // A body without the slot attribute, or with one of another type, gives null in the cast and
    // is skipped.
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
        if (auto* slot = dynamic_cast<Quillex::CIntStorage*>(
                body->GetAuxBody(i)->GetAttribute(Quillex::headerFooterSlotAttributeName)))
            slots[slot->value] = BlockText(body->GetAuxBody(i));
    // The whole map is compared, so a missing slot or an additional one fails too.
    EXPECT_EQ(slots, (std::map<int, std::string>{{Quillex::wordHeader, "head\n"},
                                                 {Quillex::wordFooter, "foot\n"},
                                                 {Quillex::wordFirstHeader, "first head\n"},
                                                 {Quillex::wordFirstFooter, "first foot\n"}}));

    const CUnicodeString out = folder.File(u"out.odt");
    Quillex::CreateOdtFilter()->Export(document.Get(), out, nullptr, nullptr);
    const std::string styles = EntryData(ReadZip(out), "styles.xml");
    // The closing bracket belongs to the search text: without it "<style:header" would also match
    // the first-page header.
    const size_t header = styles.find("<style:header>"), headerFirst = styles.find("<style:header-first>"),
                 footer = styles.find("<style:footer>"), footerFirst = styles.find("<style:footer-first>");
    // A text that is not found gives npos, the largest size_t. With the last position known to be
    // found, the three comparisons below also fail if any of the others is missing.
    ASSERT_NE(footerFirst, std::string::npos) << styles;
    EXPECT_LT(header, headerFirst);
    EXPECT_LT(headerFirst, footer);
    EXPECT_LT(footer, footerFirst);
    // The search starts at the first-page header's tag, so text standing before that tag cannot
    // satisfy it.
    EXPECT_NE(styles.find("first head", headerFirst), std::string::npos);
}
} // namespace
