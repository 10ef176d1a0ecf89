/*
 * Imports presentations built in memory and checks the document that results: block trees,
 * attributes, header and comment strings, progress reports and the errors of damaged files.
 * OneSlide, Style and Pf put together the records, WritePpt makes a file of them, and ImportPpt
 * runs it through the filter. Tree then turns the blocks into a short string that a table can
 * compare. The damage test works one level lower and alters the finished streams before the file
 * is written.
 */
#include "ppttestsupport.h"

#include "general/texttools.h"

#include <quillex/errors.h>
#include <testsupport/checks.h>

#include <gtest/gtest.h>

#include <text/list.h>

#include <chrono>
#include <cstring>
#include <functional>

using namespace PptTests;

namespace
{
// A presentation of one slide whose outline texts follow its persist atom.
CPptSpec OneSlide(std::initializer_list<std::string> texts, std::string masterChildren = {})
{
    CPptSpec spec;
    // Persist ids 1 and 2 belong to the document and the master, so the slide takes 3. The same 3
    // must key its record below, since the persist atom finds the slide through it.
    spec.slideListChildren.push_back(SlidePersist(3, 256));
    spec.slideListChildren.insert(spec.slideListChildren.end(), texts.begin(), texts.end());
    // The slide has to stay the first of the objects; the damage test replaces it as objects[0].
    spec.objects.push_back({3, SlideRecord(masterSlideId, 0)});
    spec.masterChildren = std::move(masterChildren);
    return spec;
}

// The slide's content block.
Text::IBlock* Content(Text::ITextDocument* document)
{
    // Null when there is no slide or the slide has no children, so callers assert on it before
    // they walk the tree.
    Text::IBlock* slide = document->GetBody()->GetFirstChild();
    return slide ? slide->GetFirstChild() : nullptr;
}

// The block tree under a block as text: "B" blocks, "L<type>" lists, "I" items, paragraphs in quotes.
std::string Tree(Text::IBlock* block)
{
    std::string out;
    for (Text::IBlock* child : Children(block))
    {
        if (dynamic_cast<Text::IParagraph*>(child))
        {
            // The text ends with the paragraph's own mark as "\n", which is cut off to keep the
            // expected strings short.
            std::string text = BlockText(child);
            text.pop_back();
            out += "'" + text + "'";
        }
        else if (dynamic_cast<Text::IList*>(child))
            out += "L" + std::to_string(child->GetBlockFormat(false).ListType) + "(" + Tree(child) + ")";
        else if (dynamic_cast<Text::IListItem*>(child))
            out += "I(" + Tree(child) + ")";
        else
            out += "B(" + Tree(child) + ")";
    }
    return out;
}

// The masks say which fields follow, so the caller must pass exactly the bytes they announce: 0x1
// here takes one 16-bit value, and masks of 0 take none.
std::string Pf(std::uint32_t masks, const std::string& fields = {})
{
    return U32(masks) + fields;
}
// A style atom: paragraph runs {count, indent, PF}, then character runs {count, CF}.
std::string Style(const std::vector<std::tuple<std::uint32_t, std::uint16_t, std::string>>& paragraphs,
                  const std::vector<std::pair<std::uint32_t, std::string>>& characters)
{
    std::string body;
    for (const auto& [count, indent, pf] : paragraphs)
        body += U32(count) + U16(indent) + pf;
    // Both lists of runs must cover the text and its final mark. For "a\rb" that is 3 characters
    // and the mark, hence the counts of 4 in the tables below.
    for (const auto& [count, cf] : characters)
        body += U32(count) + cf;
    return Atom(Ppt::RecordType::styleTextPropAtom, body);
}
const std::string bullet = Pf(0x1, U16(1));
// The mask bit is set with a value of 0, which switches the bullet off explicitly; masks of 0
// would leave it unspecified.
const std::string noBullet = Pf(0x1, U16(0));
const std::string noCF = U32(0);

// A bulleted 'x' inside eight levels of lists of type 0.
std::string NineLevels()
{
    // Level 8 is the ninth level counting from 0: the bulleted list of type 6 is innermost and the
    // loop wraps eight plain ones around it.
    std::string tree = "L6(I('x'))";
    for (int i = 0; i < 8; ++i)
        tree = "L0(I(" + tree + "))";
    return "B(" + tree + ")";
}
} // namespace

TEST(PptTextImport, TextsBecomeBlocksParagraphsAndLists)
{
    // A meta character atom holds a position in its text. In "Page *" position 5 is the asterisk,
    // which the import replaces with the object character U+FFFC.
    const std::string slideNumber = Atom(0x0FD8, U32(5));
    // Levels become nested lists, and an item is continued as long as deeper paragraphs follow.
    // With levels 0, 1, 1, 0, b and c share a list inside the item of a, and d is the second item
    // of the outer list. Level 2 without a bullet still needs three lists, one each for levels 0,
    // 1 and 2, whereas level 0 without a bullet needs none.
    const struct
    {
        const char* name;
        CPptSpec spec;
        std::string tree;
    } cases[] = {
        {"one word as a title, no style", OneSlide({TextHeader(0), Chars(u"Hello")}), "B('Hello')"},
        {"two paragraphs of one run", OneSlide({TextHeader(1), Chars(u"a\rb"), Style({{4, 0, Pf(0)}}, {{4, noCF}})}), "B('a''b')"},
        {"a vertical tab is a line break", OneSlide({TextHeader(4), Chars(u"x\x0By")}), "B('x\u2028y')"},
        {"a slide number at 5 of six characters", OneSlide({TextHeader(4), Chars(u"Page *"), slideNumber}), "B('Page \uFFFC')"},
        {"bullets at levels 0, 1, 1, 0",
         OneSlide({TextHeader(1), Chars(u"a\rb\rc\rd"), Style({{2, 0, bullet}, {2, 1, bullet}, {2, 1, bullet}, {2, 0, bullet}}, {{8, noCF}})}),
         "B(L6(I('a'L6(I('b')I('c')))I('d')))"},
        {"a bulleted empty paragraph stays in the block",
         OneSlide({TextHeader(1), Chars(u"a\r"), Style({{2, 0, bullet}, {1, 0, bullet}}, {{3, noCF}})}), "B(L6(I('a'))'')"},
        {"level 2 without bullet nests lists of type 0",
         OneSlide({TextHeader(1), Chars(u"deep"), Style({{5, 2, noBullet}}, {{5, noCF}})}), "B(L0(I(L0(I(L0(I('deep')))))))"},
        {"an indent level of 65,535 counts as 8",
         OneSlide({TextHeader(1), Chars(u"x"), Style({{2, 65535, bullet}}, {{2, noCF}})}), NineLevels()},
        {"a meta character at 10,000 is passed over", OneSlide({TextHeader(4), Chars(u"ab"), Atom(0x0FD8, U32(10000))}), "B('ab')"},
        {"a meta character on a paragraph mark is passed over", OneSlide({TextHeader(4), Chars(u"a\rb"), Atom(0x0FD8, U32(1))}), "B('a''b')"},
        {"an empty text makes no block", OneSlide({TextHeader(4), TextHeader(4), Chars(u"second")}), "B('second')"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        Korv::CPtr<Text::ITextDocument> document;
        ASSERT_NO_THROW(document = ImportPpt(WritePpt(folder, c.spec)));
        ASSERT_NE(Content(document.Get()), nullptr);
        EXPECT_EQ(Tree(Content(document.Get())), c.tree);
    }
}

TEST(PptTextImport, BlocksCarryTheirSizesIndexesAndRecords)
{
    CTempFolder folder;
    // The master holds no style records, so the sizes and the alignment checked below follow from
    // the text types 0 and 7 alone.
    auto document = ImportPpt(WritePpt(folder, OneSlide({TextHeader(0), Chars(u"Title"), TextHeader(4), TextHeader(7),
                                                          Chars(u"Page *"), Atom(0x0FD8, U32(5))})));
    const std::vector<Text::IBlock*> texts = Children(Content(document.Get()));
    ASSERT_EQ(texts.size(), 2u);
    // A title is 44 points and centred; the empty text in between still takes index 1.
    EXPECT_EQ(texts[0]->GetCharFormat(false).Size, (Text::measure{Text::unitPoint, 44}));
    EXPECT_EQ(texts[0]->GetBlockFormat(false).Alignment, Text::alignCenter);
    EXPECT_EQ(IntAttribute(texts[0], Ppt::Attr::textIdx), 0);
    EXPECT_EQ(texts[1]->GetCharFormat(false).Size, (Text::measure{Text::unitPoint, 16}));
    // The index counts text headers and not blocks: the second block comes from the third header.
    EXPECT_EQ(IntAttribute(texts[1], Ppt::Attr::textIdx), 2);
    Text::IBlock* paragraph = texts[0]->GetFirstChild();
    // The indent is set even though the text has no style atom, while the paragraph properties are
    // attached only when there are some.
    EXPECT_EQ(IntAttribute(paragraph, Ppt::Attr::indent), 0);
    EXPECT_EQ(paragraph->GetAttribute(Ppt::Attr::pf), nullptr);
    // The field's character carries a copy of its record.
    Korv::CPtr<Text::ITextPosition> at = document->CreateMovedPosition(texts[1]->GetRange()->GetStart(), 5);
    auto* kept = dynamic_cast<Ppt::CRecordStorage*>(document->GetObjectAttribute(Ppt::Attr::rec, at.Get()));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetRecord()->GetType(), 0x0FD8);
    // One character back, at the space, there must be no record: the attribute covers the field's
    // character alone and does not spread to the text beside it.
    at->Move(-1, 0);
    EXPECT_EQ(document->GetObjectAttribute(Ppt::Attr::rec, at.Get()), nullptr);
}

TEST(PptTextImport, StringsCommentsAndSlidesWithoutText)
{
    CTempFolder folder;
    CPptSpec spec;
    // Texts belong to the persist atom they follow, so "body" goes to the second slide and the
    // first one has none.
    spec.slideListChildren = {SlidePersist(3, 256), SlidePersist(4, 257), TextHeader(4), Chars(u"body")};
    // Comments 7, 8 and 9 stand side by side, then an atom of type 0x0FBA breaks the row before
    // comment 10. Number 8 has no string. That leaves 7 and 9 to be imported.
    const std::string comments =
        Container(0x1388, {Container(0x138A, {CString(u"___PPT10", 0),
                                              Rec(0, 0, 0x138B, Container(0x2EE0, {Atom(0x2EE1, U32(7) + std::string(24, '\0')), CString(u"first", 1)}) +
                                                                    Container(0x2EE0, {Atom(0x2EE1, U32(8) + std::string(24, '\0'))}) +
                                                                    Container(0x2EE0, {Atom(0x2EE1, U32(9) + std::string(24, '\0')), CString(u"third", 1)}) +
                                                                    Atom(0x0FBA, "") +
                                                                    Container(0x2EE0, {Atom(0x2EE1, U32(10) + std::string(24, '\0')), CString(u"after", 1)}))})});
    spec.objects = {{3, SlideRecord(masterSlideId, 0, {Container(0x0FD9, {CString(u"only footer", 2)}, 3), comments})},
                    {4, SlideRecord(masterSlideId, 0)}};
    auto document = ImportPpt(WritePpt(folder, spec));
    const std::vector<Text::IBlock*> slides = Children(document->GetBody());
    ASSERT_EQ(slides.size(), 2u);
    // The first slide has no text: no content block, an aux body with its ids, the strings there.
    for (Text::IBlock* child : Children(slides[0]))
        EXPECT_EQ(child->GetAttribute(Ppt::Attr::slideId), nullptr);
    Text::IAuxBody* aux = nullptr;
    // Attr::slideId holds the persist id, here 3, while the slide's own id of 256 is in Attr::sid.
    // The two are easy to mix up.
    for (int i = 0; i < document->GetAuxBodyCount(); ++i)
        if (IntAttribute(document->GetAuxBody(i), Ppt::Attr::slideId) == 3)
            aux = document->GetAuxBody(i);
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(IntAttribute(aux, Ppt::Attr::sid), 256);
    std::vector<std::string> strings;
    for (int i = 0; i < aux->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* string = aux->GetAuxBody(i);
        // A missing attribute shows as -1, the fallback of IntAttribute. The footer has the type
        // 2, from the instance of its string, and no comment index; the comments have an index and
        // no type.
        strings.push_back(std::to_string(IntAttribute(string, Ppt::Attr::hfType)) + "/" +
                          std::to_string(IntAttribute(string, Ppt::Attr::commentIdx)) + " " + BlockText(string));
    }
    // Comments run over consecutive containers only; one without text is skipped.
    EXPECT_EQ(strings, (std::vector<std::string>{"2/-1 only footer\n", "-1/7 first\n", "-1/9 third\n"}));
    // The outer B is the content block and the inner one the text block, because the tree is taken
    // from the slide and not from its content.
    EXPECT_EQ(Tree(slides[1]), "B(B('body'))");
}

TEST(PptTextImport, ProgressIsReportedPerSlide)
{
    CTempFolder folder;
    CPptSpec spec;
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        spec.slideListChildren.push_back(SlidePersist(3 + i, 256 + i));
        spec.objects.push_back({3 + i, SlideRecord(masterSlideId, 0)});
    }
    FrameworkTests::CRecordingProgress progress;
    ImportPpt(WritePpt(folder, spec), &progress);
    // The slides' stage runs from 10 to 90, a third of it after each slide.
    const auto inSlides = std::count_if(progress.reported.begin(), progress.reported.end(), [](int p) { return p > 10 && p <= 90; });
    EXPECT_EQ(inSlides, 3);
    EXPECT_TRUE(std::is_sorted(progress.reported.begin(), progress.reported.end()));
    EXPECT_EQ(progress.reported.back(), 100);
}

TEST(PptTextImport, HostileFilesFailFastWithTheirError)
{
    // Streams with one damage each.
    const auto stream = [](const CPptSpec& spec, const std::function<void(std::string&, std::uint32_t&)>& damage) {
        std::uint32_t edit = 0;
        std::string bytes = DocumentStream(PptObjects(spec), edit);
        // The damage runs before the Current User atom is built, so a function that changes the
        // edit offset also redirects that stream.
        damage(bytes, edit);
        return std::make_pair(CurrentUser(edit), bytes);
    };
    // Overwrites as many bytes as the value has; the stream keeps its length and all other offsets
    // stay right.
    const auto at = [](std::string& bytes, size_t offset, const std::string& value) { bytes.replace(offset, value.size(), value); };
    const CPptSpec plain = OneSlide({TextHeader(4), Chars(u"x")});
    std::string deep = Atom(0x0FA8, "x");
    // Each round adds a header of 8 bytes, so a stack of 1,000 containers takes only about 8 KB of
    // file.
    for (int i = 0; i < 1000; ++i)
        deep = Rec(0xF, 0, 0x1234, deep);
    CPptSpec deepSpec = plain;
    // No slide refers to id 9. The case still has to fail, so objects that are merely listed in
    // the directory are read too.
    deepSpec.objects.push_back({9, deep});
    CPptSpec wideSpec = plain;
    wideSpec.objects.push_back({9, Atom(0x0FA8, std::string(100000, 'x'))});
    CPptSpec badMaster = plain;
    // Instance 5 numbers its levels; the atom announces 2 of them and then gives the first the
    // number 7.
    badMaster.masterChildren = Atom(0x0FA3, U16(2) + U16(7) + U32(0) + U32(0), 5);
    CPptSpec noSlideAtom = plain;
    noSlideAtom.objects[0].second = Rec(0xF, 0, 0x03EE, TextHeader(1));
    CPptSpec noMaster = plain;
    // The document lists its single master under 0x80000001, so 0x80000009 leads nowhere.
    noMaster.objects[0].second = SlideRecord(0x80000009, 0);
    const auto edit28 = 8u + 8u; // where offsetLastEdit stands in the edit atom
    const struct
    {
        const char* name;
        // Broken counts are tried in both directions. The character runs of 2, 0 and 0 stay one
        // short of the 3 that "xy" and its mark need, and the user name claims 65,535 bytes where
        // the atom has only a few.
        std::pair<std::string, std::string> streams; // Current User, PowerPoint Document
        const Korv::CError& error;
    } cases[] = {
        {"an edit chain that loops", stream(plain, [&](std::string& b, std::uint32_t& e) { at(b, e + edit28, U32(e)); }), Quillex::ERR_QLX_FILE_CORRUPT},
        {"a current edit past the stream", stream(plain, [](std::string& b, std::uint32_t& e) { e = static_cast<std::uint32_t>(b.size()) + 4; }),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"a directory past the stream", stream(plain, [&](std::string& b, std::uint32_t& e) { at(b, e + edit28 + 4, U32(0x7FFFFFF0)); }),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"a persist offset past the stream",
         stream(plain, [&](std::string& b, std::uint32_t& e) {
             std::uint32_t directory = 0;
             // The directory's offset stands 20 bytes into the edit atom: 8 of header, 8 of
             // leading fields and 4 of offsetLastEdit. In the directory itself, 8 bytes of header
             // and 4 of id and count come before the first offset, which is the one overwritten.
             std::memcpy(&directory, b.data() + e + edit28 + 4, 4);
             at(b, directory + 8 + 4, U32(0xFFFFFF00));
         }),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"100,000 ids on one large record",
         stream(wideSpec, [&](std::string& b, std::uint32_t& e) {
             std::string entries;
             // An entry packs its first id into 20 bits and its count into 12, so one entry can
             // hold at most 4,095 offsets. Hence 25 entries of 4,000, with ids from 10 to 100,009.
             for (std::uint32_t first = 10; first < 100010; first += 4000)
             {
                 entries += U32(first | (4000u << 20));
                 // The search finds the body of the large record, and 8 bytes before it is its
                 // header. Reading 100,008 bytes for every id would come to about 10 GB, so the
                 // import has to refuse long before that.
                 for (int i = 0; i < 4000; ++i)
                     entries += U32(static_cast<std::uint32_t>(b.find(std::string(100, 'x')) - 8));
             }
             const auto offset = static_cast<std::uint32_t>(b.size());
             b += Atom(0x1772, entries);
             // The new edit names the former one as its predecessor, which keeps the original
             // document, master and slide reachable; only the extra ids are at fault.
             const std::uint32_t older = e;
             e = static_cast<std::uint32_t>(b.size());
             b += Atom(0x0FF5, U32(256) + U16(0) + U16(0x303) + U32(older) + U32(offset) + U32(1) + U32(10) + U16(1) + U16(0));
         }),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"a paragraph run of count 0", stream(OneSlide({TextHeader(4), Chars(u"x"), Atom(0x0FA1, U32(0) + U16(0) + U32(0))}), [](std::string&, std::uint32_t&) {}),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"character runs one short", stream(OneSlide({TextHeader(4), Chars(u"xy"), Style({{3, 0, Pf(0)}}, {{2, noCF}, {0, noCF}, {0, noCF}})}), [](std::string&, std::uint32_t&) {}),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"master level 7 of 2", stream(badMaster, [](std::string&, std::uint32_t&) {}), Quillex::ERR_QLX_FILE_CORRUPT},
        {"a user name of 65,535 bytes",
         {Atom(0x0FF6, U32(20) + U32(0xE391C05F) + U32(0) + U16(65535) + U16(1012) + U16(3) + U16(0) + "Ada" + U32(8)), stream(plain, [](std::string&, std::uint32_t&) {}).second},
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"containers 1,000 deep", stream(deepSpec, [](std::string&, std::uint32_t&) {}), Quillex::ERR_QLX_FILE_CORRUPT},
        {"a slide without its slide atom", stream(noSlideAtom, [](std::string&, std::uint32_t&) {}), Quillex::ERR_QLX_FILE_CORRUPT},
        {"a slide whose master is not listed", stream(noMaster, [](std::string&, std::uint32_t&) {}), Quillex::ERR_QLX_FILE_CORRUPT},
        {"an older Current User", {U32(8) + "12345678", stream(plain, [](std::string&, std::uint32_t&) {}).second},
         Quillex::ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION},
        {"an encrypted current edit",
         stream(plain, [&](std::string& b, std::uint32_t& e) {
             // The 36 bytes are the header and the 28-byte body. The replacement has a 32-byte
             // body whose last field, the encryption reference, is 5 and not 0. The edit is the
             // last record of the stream, so its growth moves nothing else.
             b.replace(e, 36, Atom(0x0FF5, b.substr(e + 8, 28) + U32(5)));
         }),
         Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        const CUnicodeString path =
            WriteCompound(folder, u"hostile.ppt", {{u"Current User", c.streams.first}, {u"PowerPoint Document", c.streams.second}});
        const auto start = std::chrono::steady_clock::now();
        auto document = FrameworkTests::NewDocument();
        EXPECT_TRUE(TestSupport::RaisesCheck([&] { Quillex::CreatePptFilter()->Import(document.Get(), path, nullptr, nullptr); }, c.error));
        // A failed import must not leave its document information behind in the caller's document.
        EXPECT_EQ(document->GetAttribute(u"Qlx.DocumentInfo.1"), nullptr);
        // The limit catches an import that ends with the right error but only after reading the
        // same data over and over.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}
