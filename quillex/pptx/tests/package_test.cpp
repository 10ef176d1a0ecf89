// The package as the presentation part loads it: part ids, base slides, themes, shape entries and
// placeholder lookup, and the structural faults that refuse a package.
#include "pptxtestsupport.h"

#include "oxml/oxmlcommon.h"
#include "pptx/presentationpart.h"

#include <quillex/errors.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

namespace
{
using namespace PptxTests;

// The test builds two lists side by side: the ids the parts report, and the ids they should have
// if numbering runs without gaps from 0. The comparison at the end then fails on a wrong order, a
// skipped id or a repeated one.
TEST(PptxPackage, PartIdsFollowMastersLayoutsSlidesThenNotes)
{
    OXml::CPptxPackage package(FrameworkTests::Fixture("pptx/sample.pptx"), OXml::CPackage::zipKind);
    const OXml::CPresentationPart& presentation = package.GetPresentationPart();
    std::vector<OXml::CMasterSlide*> masters;
    presentation.GetMasters(masters);
    ASSERT_EQ(masters.size(), 2u);
    // The two masters take 0 and 1 and the notes master takes 2. With no handout master to number,
    // the first layout gets 3, which is where the counter below starts.
    std::vector<int> expected{0, 1};
    ASSERT_NE(presentation.GetNotesMaster(), nullptr);
    expected.push_back(2);
    EXPECT_EQ(presentation.GetHandoutMaster(), nullptr);
    std::vector<int> ids{masters[0]->GetPartId(), masters[1]->GetPartId(), presentation.GetNotesMaster()->GetPartId()};
    int next = 3;
    for (OXml::CMasterSlide* master : masters)
    {
        // A master without layouts would pass the inner loop with nothing checked.
        ASSERT_FALSE(master->GetLayouts().empty());
        for (OXml::CLayoutSlide* layout : master->GetLayouts())
        {
            ids.push_back(layout->GetPartId());
            expected.push_back(next++);
            EXPECT_EQ(layout->GetBaseSlide(), master);
        }
    }
    std::vector<OXml::CPresentationSlide*> slides;
    presentation.GetSlides(slides);
    ASSERT_EQ(slides.size(), 3u);
    for (OXml::CPresentationSlide* slide : slides)
    {
        ids.push_back(slide->GetPartId());
        expected.push_back(next++);
    }
    // Notes are numbered in a second pass over the slides, after the last slide has its id, so
    // this loop can't be merged with the one above.
    for (OXml::CPresentationSlide* slide : slides)
        if (OXml::CNotesSlide* notes = slide->GetNotesSlide())
        {
            ids.push_back(notes->GetPartId());
            expected.push_back(next++);
            EXPECT_EQ(notes->GetBaseSlide(), presentation.GetNotesMaster());
        }
    EXPECT_EQ(ids, expected);
    // Ids start at 0, so the counter, now one past the last id, must equal the number of parts.
    EXPECT_EQ(presentation.GetPartCount(), next);
    // The second slide uses the second master; each master has a theme of its own.
    EXPECT_EQ(slides[1]->GetMaster(), masters[1]);
    EXPECT_NE(masters[0]->GetTheme(), nullptr);
    EXPECT_NE(masters[0]->GetTheme(), masters[1]->GetTheme());
    EXPECT_NE(slides[0]->GetCommentsPart(), nullptr);
    EXPECT_EQ(slides[1]->GetCommentsPart(), nullptr);
    // Valid ids run from 0 to the part count less one. The nearest value on each side must throw.
    EXPECT_THROW(presentation.GetPart(-1), Korv::CInternalError);
    EXPECT_THROW(presentation.GetPart(presentation.GetPartCount()), Korv::CInternalError);
}

// Both masters reach the theme through targets that are spelled differently, so sharing has to go
// by the resolved part name. Comparing the pointers shows that there is one theme object, not two
// equal ones.
TEST(PptxPackage, MastersNamingOneThemeShareIt)
{
    CTempFolder folder;
    CParts parts = Presentation({Shape(2, "x")});
    parts["ppt/slideMasters/slideMaster2.xml"] = SlideXml("sldMaster", "");
    const std::string theme = FrameworkTests::ReadFile(FrameworkTests::Fixture("oxml/theme-pptx.xml")).Std();
    parts["ppt/theme/theme1.xml"] = theme;
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] =
        Rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"}, {"theme", "../theme/theme1.xml"}});
    // Taken from ppt/slideMasters, this resolves to ppt/theme/theme1.xml, the same part the first
    // master names.
    parts["ppt/slideMasters/_rels/slideMaster2.xml.rels"] = Rels({{"theme", "../theme/../theme/theme1.xml"}});
    std::string& presentationXml = parts["ppt/presentation.xml"];
    // The relationship id used here must match the record added by hand below; without that record
    // the second master could not be found.
    presentationXml.insert(presentationXml.find("</p:sldMasterIdLst>"), "<p:sldMasterId id='2147483650' r:id='rId9'/>");
    parts["ppt/_rels/presentation.xml.rels"] = Rels({{"slideMaster", "slideMasters/slideMaster1.xml"},
                                                     {"slide", "slides/slide1.xml"}});
    parts["ppt/_rels/presentation.xml.rels"].insert(
        parts["ppt/_rels/presentation.xml.rels"].find("</Relationships>"),
        "<Relationship Id='rId9' Type='" + rNs + "/slideMaster' Target='slideMasters/slideMaster2.xml'/>");
    OXml::CPptxPackage package(WritePackage(folder, parts), OXml::CPackage::zipKind);
    std::vector<OXml::CMasterSlide*> masters;
    package.GetPresentationPart().GetMasters(masters);
    ASSERT_EQ(masters.size(), 2u);
    // Two null themes would also compare equal, so the next check means something only after this
    // one.
    EXPECT_NE(masters[0]->GetTheme(), nullptr);
    EXPECT_EQ(masters[0]->GetTheme(), masters[1]->GetTheme());
    // The presentation's own relationships name two masters and a slide but no theme, and a theme
    // reached through a master does not count as the main one.
    EXPECT_EQ(package.GetPresentationPart().GetMainTheme(), nullptr);
}

// The entries form a flat list in document order. Shapes inside a group appear in the group's
// place, while the group itself (id 10) and the connector (id 20) get no entry.
TEST(PptxPackage, ShapeEntries)
{
    CTempFolder folder;
    // The group's large offset and its 1 to 2 scale are there to be ignored: shape 11 must keep
    // its own position, 127000 / 12700 = 10 and 254000 / 12700 = 20. Applying the group's
    // transform would give other numbers.
    const std::string group = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id='10' name='g'/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                              "<p:grpSpPr><a:xfrm><a:off x='999999' y='999999'/><a:ext cx='1' cy='1'/>"
                              "<a:chOff x='0' y='0'/><a:chExt cx='2' cy='2'/></a:xfrm></p:grpSpPr>" +
                              Shape(11, "a", {}, "127000 254000") + Shape(12, "b") + "</p:grpSp>";
    const std::string connector = "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id='20' name='c'/><p:cNvCxnSpPr/><p:nvPr/>"
                                  "</p:nvCxnSpPr><p:spPr/></p:cxnSp>";
    // Positions come out in points, at 12700 units each: 1270000 gives 100, and -6350, which is
    // minus half a point, must give 0 and not -1. Shape 2 names neither type nor index and shape 4
    // names an unknown type; both are expected as type 8, index 0.
    const std::string shapes = Shape(2, "t", "<p:ph/>", "1270000 -6350") + group + connector +
                               Shape(3, "u", "<p:ph type='sldNum' idx='7'/>") + Shape(4, "v", "<p:ph type='nosuch'/>");
    OXml::CPptxPackage package(WritePackage(folder, Presentation({shapes})), OXml::CPackage::zipKind);
    std::vector<OXml::CPresentationSlide*> slides;
    package.GetPresentationPart().GetSlides(slides);
    const std::vector<OXml::CShapeEntry>& entries = slides.at(0)->GetShapes();
    struct
    {
        long long id;
        bool placeholder;
        // The type and index are compared for placeholders alone, so the values in the rows for
        // shapes 11 and 12 are mere filler.
        int type;
        long long index;
        int x, y;
    } const expected[] = {{2, true, 8, 0, 100, 0}, {11, false, 8, 0, 10, 20}, {12, false, 8, 0, 0, 0},
                          {3, true, 5, 7, 0, 0},   {4, true, 8, 0, 0, 0}};
    // The loop runs over the entries and indexes the expected rows with the same counter, so a
    // longer list has to stop the test here.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].shapeId, expected[i].id);
        EXPECT_EQ(entries[i].hasPlaceholder, expected[i].placeholder);
        if (expected[i].placeholder)
        {
            EXPECT_EQ(entries[i].placeholderType, expected[i].type);
            EXPECT_EQ(entries[i].placeholderIndex, expected[i].index);
        }
        EXPECT_EQ(entries[i].x, expected[i].x);
        EXPECT_EQ(entries[i].y, expected[i].y);
    }
    // Lookup goes by shape id, not by position, and reaches a shape inside a group. An id that is
    // not on the slide throws.
    EXPECT_EQ(slides[0]->GetShape(11).shapeId, 11);
    EXPECT_THROW(slides[0]->GetShape(99), Korv::CInternalError);
}

// The rows cover the order of the lookup: a match on type and index comes first, then the last
// shape of that type whatever its index, and some types are looked up as another one.
TEST(PptxPackage, FindPlaceholder)
{
    CTempFolder folder;
    const std::string layout = Shape(2, "", "<p:ph type='body' idx='1'/>") + Shape(3, "", "<p:ph type='body' idx='2'/>") +
                               Shape(4, "", "<p:ph type='title'/>");
    OXml::CPptxPackage package(WritePackage(folder, Presentation({Shape(9, "x")}, {}, layout)), OXml::CPackage::zipKind);
    std::vector<OXml::CMasterSlide*> masters;
    package.GetPresentationPart().GetMasters(masters);
    // The lookup runs on the layout, whose shapes are the three above. The slide's own shape 9
    // takes no part in it.
    const OXml::CSlidePart& part = *masters.at(0)->GetLayouts().at(0);
    struct
    {
        int type;
        long long index;
        // Zero can stand for no match because the layout's shape ids are 2, 3 and 4.
        long long found; // 0: none
    } const cases[] = {
        {8, 1, 2},  // obj looks for body, same index
        {1, 2, 3},  // exact match
        {1, 5, 3},  // no index match: the last body
        {3, 1, 4},  // a subtitle falls back to the title
        {2, 0, 4},  // so does a centred title
        {6, 0, 0},  // no footer
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // A missing placeholder is reported as a null pointer, unlike GetShape, which throws for
        // an unknown id.
        const OXml::CShapeEntry* entry = part.FindPlaceholder(c.type, c.index);
        EXPECT_EQ(entry ? entry->shapeId : 0, c.found);
    }
}

// Each hostile package ends in its error, or imports without the part it cannot reach; nothing
// outside the package is read or written.
TEST(PptxPackage, HostilePackages)
{
    const std::string slideRels = "ppt/slides/_rels/slide1.xml.rels";
    const std::string presentationRels = "ppt/_rels/presentation.xml.rels";
    // The master's record is written back unchanged, so the slide's target is the one thing wrong
    // with the package.
    const auto withSlideTarget = [&](CParts& parts, const std::string& target) {
        parts[presentationRels] = Rels({{"slideMaster", "slideMasters/slideMaster1.xml"}, {"slide", target}});
    };
    struct
    {
        const char* what;
        // Each change works on a freshly built package. The lambdas capture the names above by
        // reference, which holds because the table is used within this function.
        std::function<void(CParts&)> change;
        // True means the import must fail with the file-corrupt error; false means it must succeed
        // with the slide's text intact.
        bool corrupt;
    } const cases[] = {
        {"one slide named twice in two spellings",
         [&](CParts& parts) {
             // Both targets resolve to ppt/slides/slide1.xml, so the repeat shows only once the
             // names have been resolved.
             parts[presentationRels] = Rels({{"slideMaster", "slideMasters/slideMaster1.xml"},
                                             {"slide", "slides/slide1.xml"},
                                             {"slide", "./slides/../slides/slide1.xml"}});
             parts["ppt/presentation.xml"].insert(parts["ppt/presentation.xml"].find("</p:sldIdLst>"),
                                                  "<p:sldId id='300' r:id='rId3'/>");
         },
         true},
        {"a layout relationship to a master",
         [&](CParts& parts) { parts[slideRels] = Rels({{"slideLayout", "../slideMasters/slideMaster1.xml"}}); }, true},
        {"a slide target climbing out", [&](CParts& parts) { withSlideTarget(parts, "../../x"); }, true},
        {"an absolute slide target", [&](CParts& parts) { withSlideTarget(parts, "/etc/passwd"); }, true},
        {"a missing slide part", [&](CParts& parts) { parts.erase("ppt/slides/slide1.xml"); }, true},
        {"a paragraph level beyond nine",
         [&](CParts& parts) {
             // Levels count from 0, so the nine levels are 0 to 8 and a value of 9 asks for a
             // tenth.
             std::string& slide = parts["ppt/slides/slide1.xml"];
             slide.replace(slide.find("<a:p>"), 5, "<a:p><a:pPr lvl='9'/>");
         },
         true},
        {"a slide relationship of another type",
         [&](CParts& parts) {
             // The target exists and really is a slide; the type of the relationship alone has to
             // refuse it.
             parts[presentationRels] = Rels({{"slideMaster", "slideMasters/slideMaster1.xml"}, {"notesSlide", "slides/slide1.xml"}});
         },
         true},
        {"a main part that is not a presentation",
         [&](CParts& parts) { parts["ppt/presentation.xml"] = SlideXml("sld", ""); }, true},
        {"two slides sharing one comments part",
         [&](CParts& parts) {
             parts[presentationRels] = Rels({{"slideMaster", "slideMasters/slideMaster1.xml"},
                                             {"slide", "slides/slide1.xml"},
                                             {"slide", "slides/slide2.xml"}});
             parts["ppt/presentation.xml"].insert(parts["ppt/presentation.xml"].find("</p:sldIdLst>"),
                                                  "<p:sldId id='300' r:id='rId3'/>");
             // The copy has a part name of its own, so the two slides are distinct and the
             // comments part is all they share.
             parts["ppt/slides/slide2.xml"] = parts["ppt/slides/slide1.xml"];
             parts["ppt/comments/comment1.xml"] = "<p:cmLst xmlns:p='" + pNs + "'/>";
             parts[slideRels] = Rels({{"comments", "../comments/comment1.xml"}});
             // Resolves to the same comments part as the first slide's target, again in another
             // spelling.
             parts["ppt/slides/_rels/slide2.xml.rels"] = Rels({{"comments", "../comments/../comments/comment1.xml"}});
         },
         true},
        {"a notes slide outside the package",
         [&](CParts& parts) { parts[slideRels] = Rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"}, {"notesSlide", "../../../canary.txt"}}); },
         false},
        {"a comments part outside the package",
         [&](CParts& parts) { parts[slideRels] = Rels({{"comments", "/../../canary.txt"}}); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps one case's files out of the next.
        CTempFolder folder;
        // The file lies beside the package. The notes target climbs three levels from ppt/slides,
        // which is one above the package root.
        const CUnicodeString canary = folder.Write(u"canary.txt", Korv::CString("<p:notes>canary</p:notes>"));
        CParts parts = Presentation({Shape(2, "Text")});
        c.change(parts);
        const CUnicodeString path = WritePackage(folder, parts);
        if (c.corrupt)
        {
            FrameworkTests::ExpectCheck([&] { ImportPptx(path); }, Quillex::ERR_QLX_FILE_CORRUPT);
            continue;
        }
        auto document = ImportPptx(path);
        EXPECT_EQ(BlockText(document->GetBody()), "Text\n");
        // Exporting as well puts the writer, not just the reader, under the check that follows.
        Quillex::CreatePptxFilter()->Export(document.Get(), folder.File(u"out.pptx"), nullptr, nullptr);
        EXPECT_EQ(FrameworkTests::ReadFile(canary).Std(), "<p:notes>canary</p:notes>");
    }
}
} // namespace
