/*
 * Checks how shapes, pictures, text boxes and WordArt survive an import, mostly by comparing
 * strings. An imported document is described twice: once as its block tree and once by
 * DumpObjects, which walks the picture characters, then the tagged auxiliary bodies, then the
 * auxiliary strings. The kept source of a shape has a zero byte wherever something was cut out of
 * it, and the list of cuts says what belongs there. Further tests expect malformed groups to be
 * refused, compare a LibreOffice file with its plain text, and send documents through the filter
 * and back.
 */
#include "rtfimporttest.h"

#include "rtf/rtffilter.h"

#include "general/storagefunctions.h"
#include "rtf/rtfdocumentinfo.h"
#include "rtf/rtfstorage.h"
#include "word/wordstorages.h"

#include <text/attributeobjects.h>
#include <text/body.h>

#include <testsupport/tempfolder.h>

#include <gtest/gtest.h>

#include <regex>

namespace
{
using RtfTest::CImportedDocument;

// Kept bytes with each placeholder byte shown as '@'.
std::string Bytes(const Rtf::CByteArray& data)
{
    std::string out;
    for (std::uint8_t b : data)
        out += b == 0 ? '@' : static_cast<char>(b);
    return out;
}

// The WordArt part is written as id, then byte offset of the cut. In
// "\wmetafile8{\*\picprop{\sp{\sn gtextUNICODE}{\sv @}}} 41" the placeholder is byte 49 counted
// from zero, so the first text of a document gives "wa0@49".
std::string DescribePicture(const Rtf::CPictureStorage* picture)
{
    std::string out = "pict[" + Bytes(picture->data) + "]";
    if (picture->cutKind == Rtf::ckWordArt)
        out += " wa" + std::to_string(picture->wordArtId) + "@" + std::to_string(picture->cutPosition);
    return out;
}

// A picture character's image: a shape with its cuts (kind/id) and picture, or a picture.
std::string DescribeImage(Korv::IObject* image)
{
    // The order of the casts matters further down: a dual picture is also a CPictureStorage, so
    // testing for the plain picture first would match it and lose its alternative.
    if (auto* shape = dynamic_cast<Rtf::CShapeStorage*>(image))
    {
        std::string out = "shape[" + Bytes(shape->data) + "]";
        for (const Rtf::CShapeCut& cut : shape->cuts)
        {
            // A cut has to point at a placeholder inside the kept bytes. The range is tested
            // first, so that a wrong position is never used as an index. The expected strings
            // contain no "bad-cut", so such a cut makes the comparison fail.
            if (cut.position < 0 || cut.position >= shape->data.GetSize() || shape->data[cut.position] != 0)
                out += " bad-cut";
            // In the expected strings kind 1 is a text box and kind 2 a WordArt string, with the
            // id being the index of its text. Kind 0 is the shape's picture, which has no index
            // and shows as "0/-1".
            out += " " + std::to_string(cut.kind) + "/" + std::to_string(cut.id);
        }
        if (shape->picture)
            out += " " + DescribePicture(shape->picture.Get());
        return out;
    }
    // The alternative is optional: a dual picture without one is described by its main picture
    // alone.
    if (auto* dual = dynamic_cast<Rtf::CDualPictureStorage*>(image))
        return "dual " + DescribePicture(dual) + (dual->alternative ? " alt " + DescribePicture(dual->alternative.Get()) : "");
    if (auto* picture = dynamic_cast<Rtf::CPictureStorage*>(image))
        return DescribePicture(picture);
    // Also the result for a null image, since each cast then gives null.
    return "?";
}

// The document's pictures, its shape-text bodies with their part tags and its WordArt strings.
std::string DumpObjects(const CImportedDocument& imported)
{
    Text::ITextDocument* document = imported.document.Get();
    std::string out;
    const std::string text = imported.Text();
    // Measured on the document's own string and not on its UTF-8 form, where one character can
    // take several bytes and the offsets would run past the end.
    const int length = static_cast<int>(document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Length());
    for (int offset = 0; offset < length; ++offset)
    {
        // The walk covers the auxiliary bodies as well as the main text, so a picture inside a
        // text box is listed after the shape that holds the box: "<shape[...] 1/0><pict[...]>".
        Korv::CPtr<Text::ITextPosition> at = document->CreateMovedPosition(document->GetStart().Get(), offset);
        if (Text::IPicture* picture = document->GetPicture(at.Get()))
            out += "<" + DescribeImage(picture->GetImage()) + ">";
    }
    Text::IBody* body = document->GetBody();
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
    {
        // Not every auxiliary body is a shape text. WordArt strings and notes have bodies too, but
        // without this part tag; the cast then gives null and they are passed over. They still
        // show in the tree dump.
        Text::IAuxBody* aux = body->GetAuxBody(i);
        if (auto* part = dynamic_cast<Quillex::CAuxPartStorage*>(aux->GetAttribute(Quillex::commentPartAttributeName)))
            out += " text" + std::to_string(part->GetPartKind()) + "/" + std::to_string(part->GetIndex()) + ":" +
                   WordTests::Dump(document, aux);
    }
    // WordArt strings are found by name, and the number at the end of the name is the id in the
    // matching cut: "2/0" goes with "ZVK.Qlx.Rtf.WA.0".
    Korv::CArray<Korv::CUnicodeString> names;
    Quillex::GetAuxStringNamesIn(body, names);
    for (const Korv::CUnicodeString& name : names)
        out += " " + name.ToUtf8() + "=" + Quillex::GetAuxStringTextIn(body, name).ToUtf8();
    return out;
}

// Small documents against the tree and the kept objects: each picture character's image, the
// shape-text bodies tagged {6, index} and the WordArt strings.
TEST(RtfShapes, SmallDocumentsAgainstDumps)
{
    // Text boxes and WordArt strings are numbered separately, and both counts go on from one shape
    // to the next. Take a shape with box x and WordArt A, followed by one with WordArt B and box
    // y: the cuts are "1/0 2/0" and then "2/1 1/1". For a box inside another box's text the inner
    // one has index 0 and the outer one 1.
    struct
    {
        const char* what;
        // Picture data appears in the results as the hexadecimal digits written here: "41" stays
        // "41" and does not become the letter A.
        const char* rtf;
        // S(...) holds the main text with '#' for a picture character, and each {...} after it is
        // an auxiliary body. Every paragraph has its own quotes, so 'box''two' is two paragraphs.
        const char* tree;
        // Each <...> is one picture character: the kept source in brackets, then the cuts, then
        // the picture if there is one. An empty string means that nothing was kept as an object,
        // as for shape words outside a shape.
        const char* objects;
    } cases[] = {
        {"a shape is kept whole and its properties stay in its source",
         "{\\rtf1 a{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn fillColor}{\\sv 255}}}{\\shprslt x}}b\\par}", "S('a#b')",
         "<shape[{\\shp {\\*\\shpinst\\shpleft0{\\sp{\\sn fillColor}{\\sv 255}}}{\\shprslt x}}]>"},
        {"a text box becomes an aux body cut out of the shape",
         "{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt box\\par two}}}b\\par}", "S('a#b'){'box''two'}",
         "<shape[{\\shp {\\*\\shpinst{\\shptxt @}}}] 1/0> text6/0:'box''two'"},
        {"a text box ending with its paragraph mark gets no empty paragraph",
         "{\\rtf1 {\\shp{\\*\\shpinst{\\shptxt \\pard box\\par\\pard}}}\\par}", "S('#'){'box'}",
         "<shape[{\\shp {\\*\\shpinst{\\shptxt @}}}] 1/0> text6/0:'box'"},
        {"WordArt text is an aux string with a placeholder in its place",
         "{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn gtextUNICODE}{\\sv Hello}}{\\sp{\\sn gtextFont}{\\sv Arial}}}}b\\par}",
         "S('a#b'){'Hello'}",
         "<shape[{\\shp {\\*\\shpinst{\\sp{\\sn gtextUNICODE}{\\sv @}}{\\sp{\\sn gtextFont}{\\sv Arial}}}}] 2/0> "
         "ZVK.Qlx.Rtf.WA.0=Hello"},
        {"a group of shapes is one storage holding the inner shapes and both texts",
         "{\\rtf1 {\\shpgrp{\\*\\shpinst{\\shp{\\*\\shpinst{\\shptxt x}}}{\\shp{\\*\\shpinst{\\shptxt y}}}}}\\par}",
         "S('#'){'x'}{'y'}",
         "<shape[{\\shpgrp {\\*\\shpinst{\\shp{\\*\\shpinst{\\shptxt @}}}{\\shp{\\*\\shpinst{\\shptxt @}}}}}] 1/0 1/1> "
         "text6/0:'x' text6/1:'y'"},
        {"the counters run across shapes",
         "{\\rtf1 {\\shp{\\*\\shpinst{\\shptxt x}{\\sp{\\sn gtextUNICODE}{\\sv A}}}}"
         "{\\shp{\\*\\shpinst{\\sp{\\sn gtextUNICODE}{\\sv B}}{\\shptxt y}}}\\par}",
         "S('##'){'x'}{'A'}{'B'}{'y'}",
         "<shape[{\\shp {\\*\\shpinst{\\shptxt @}{\\sp{\\sn gtextUNICODE}{\\sv @}}}}] 1/0 2/0>"
         "<shape[{\\shp {\\*\\shpinst{\\sp{\\sn gtextUNICODE}{\\sv @}}{\\shptxt @}}}] 2/1 1/1> text6/0:'x' "
         "text6/1:'y' ZVK.Qlx.Rtf.WA.0=A ZVK.Qlx.Rtf.WA.1=B"},
        {"a picture in the shape instance is the shape's picture",
         "{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picwgoal20 41}}}}}\\par}", "S('#')",
         "<shape[{\\shp {\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict@}}}}}] 0/-1 pict[\\pngblip\\picwgoal20 41]>"},
        {"a second picture stays in the shape's source",
         "{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip 41}}}{\\sp{\\sn fillBlip}{\\sv {\\pict\\jpegblip 42}}}}}\\par}",
         "S('#')",
         "<shape[{\\shp {\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict@}}}{\\sp{\\sn fillBlip}{\\sv {\\pict\\jpegblip 42}}}}}] "
         "0/-1 pict[\\pngblip 41]>"},
        {"a picture inside a text box is a picture of the box",
         "{\\rtf1 {\\shp{\\*\\shpinst{\\shptxt a{\\pict\\pngblip 41}b}}}\\par}", "S('#'){'a#b'}",
         "<shape[{\\shp {\\*\\shpinst{\\shptxt @}}}] 1/0><pict[\\pngblip 41]> text6/0:'a#b'"},
        {"WordArt text of a picture is cut from the picture",
         "{\\rtf1 {\\pict\\wmetafile8{\\*\\picprop{\\sp{\\sn gtextUNICODE}{\\sv Hi}}} 41}\\par}", "S('#'){'Hi'}",
         "<pict[\\wmetafile8{\\*\\picprop{\\sp{\\sn gtextUNICODE}{\\sv @}}} 41] wa0@49> ZVK.Qlx.Rtf.WA.0=Hi"},
        {"a picture keeps one WordArt text; a further one stays in its source",
         "{\\rtf1 {\\pict\\wmetafile8{\\*\\picprop{\\sp{\\sn gtextUNICODE}{\\sv A}}{\\sp{\\sn gtextUNICODE}{\\sv B}}} 41}\\par}",
         "S('#'){'A'}",
         "<pict[\\wmetafile8{\\*\\picprop{\\sp{\\sn gtextUNICODE}{\\sv @}}{\\sp{\\sn gtextUNICODE}{\\sv B}}} 41] wa0@49> "
         "ZVK.Qlx.Rtf.WA.0=A"},
        {"a dual picture inside a shape stays in its source",
         "{\\rtf1 {\\shp{\\*\\shpinst{\\*\\shppict{\\pict\\pngblip 41}}}}\\par}", "S('#')",
         "<shape[{\\shp {\\*\\shpinst{\\*\\shppict{\\pict@}}}}] 0/-1 pict[\\pngblip 41]>"},
        {"a picture in its alternative's own group is still the alternative",
         "{\\rtf1 {\\*\\shppict\\pict\\pngblip 41}{\\nonshppict\\pict\\wmetafile8 42}\\par}", "S('#')",
         "<dual pict[\\pngblip 41] alt pict[\\wmetafile8 42]>"},
        {"shape properties outside a shape are plain text",
         "{\\rtf1 {\\sp{\\sn gtextUNICODE}{\\sv x}}\\par}", "S('gtextUNICODEx')", ""},
        {"a WordArt name read in a shape does not cut a value after it",
         "{\\rtf1 {\\shp{\\sp{\\sn gtextUNICODE}}}{\\sv x}\\par}", "S('#x')",
         "<shape[{\\shp {\\sp{\\sn gtextUNICODE}}}]>"},
        {"a text box word outside a shape leaves the text in the flow", "{\\rtf1 a{\\shptxt b}c\\par}",
         "S('abc')", ""},
        {"a shape in a text box is a shape of the box's text",
         "{\\rtf1 {\\shp{\\*\\shpinst{\\shptxt a{\\shp{\\*\\shpinst{\\sp{\\sn x}{\\sv 7}}{\\shptxt b}}}c}}}\\par}",
         "S('#'){'a#c'}{'b'}",
         "<shape[{\\shp {\\*\\shpinst{\\shptxt @}}}] 1/1><shape[{\\shp {\\*\\shpinst{\\sp{\\sn x}{\\sv 7}}{\\shptxt @}}}] 1/0> "
         "text6/1:'a#c' text6/0:'b'"},
        {"a note in a text box is a note of the box's text",
         "{\\rtf1 {\\shp{\\*\\shpinst{\\shptxt a{\\footnote b}}}}\\par}", "S('#'){'a'}{'b'}",
         "<shape[{\\shp {\\*\\shpinst{\\shptxt @}}}] 1/0> text6/0:'a'"},
        {"a shape in a deleted run is not inserted",
         "{\\rtf1 a{\\deleted{\\shp{\\*\\shpinst}}}b\\par}", "S('ab')", ""},
    };
    for (const auto& c : cases)
    {
        // A new document for each case, so its indices start from 0 again.
        CImportedDocument imported(c.rtf);
        // The two dumps complement each other. A note inside a text box shows as {'b'} in the tree
        // but is absent from the objects, while the bytes kept for a shape show only in the
        // objects.
        EXPECT_EQ(imported.Dump(), c.tree) << c.what;
        EXPECT_EQ(DumpObjects(imported), c.objects) << c.what;
    }
}

// Shape groups that do not nest as a shape's source must end as damaged files.
TEST(RtfShapes, DamagedShapeGroupsAreDamagedFiles)
{
    // In several of these the text to be cut out has no group of its own inside the shape: in
    // "{\shp\shptxt a}" the box would end only with the shape itself. In others one cut begins
    // inside another, as in "{\shptxt a{\shptxt b}}". A box within a box's text is accepted when
    // it comes with its own \shp group, as the test above shows.
    const char* cases[] = {
        "{\\rtf1{\\shp\\shptxt a}}",
        "{\\rtf1{\\shp{\\shptxt a{\\shptxt b}}}}",
        "{\\rtf1{\\shp{\\pict{\\shptxt a}}}}",
        "{\\rtf1{\\shp{\\sn a{\\sn b}}}}",
        "{\\rtf1{\\shp{\\sn gtextUNICODE}{\\sv a{\\sn b}}}}",
        "{\\rtf1{\\shp\\sn a}}",
        "{\\rtf1{\\shp{\\sn gtextUNICODE}{\\sv\\pict 41}}}",
        "{\\rtf1{\\shp{\\shptxt{\\trowd\\cellx100\\intbl\\itap2 a\\nestcell}}}}",
        // A section end inside the text box.
        "{\\rtf1 a{\\shp{\\shptxt b\\sect c}}}",
        // A shape in its text box's own group.
        "{\\rtf1 a{\\shp{\\shptxt b\\shp c}}}",
        // A note ending out of turn with a text box.
        "{\\rtf1 a{\\shp{\\shptxt b\\footnote c}}}",
        "{\\rtf1 a{\\shp{\\footnote \\shptxt b}}}",
    };
    for (const char* rtf : cases)
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { CImportedDocument imported(rtf); })) << rtf;
}

// The picture character is formatted like the run it stands in.
TEST(RtfShapes, PictureCharacterTakesTheRunFormat)
{
    for (const char* rtf : {"{\\rtf1 a{\\b\\ul {\\pict\\pngblip 41}}b\\par}",
                            "{\\rtf1 a{\\b\\ul {\\shp{\\*\\shpinst}}}b\\par}"})
    {
        CImportedDocument imported(rtf);
        // The offsets below hold only for this layout, so a different one ends the test here.
        ASSERT_EQ(imported.Dump(), "S('a#b')") << rtf;
        Text::ITextDocument* document = imported.document.Get();
        // The flag serves for two checks: the character at offset 1 is the only bold one and also
        // the only one that carries a storage object. The neighbours show that neither spreads to
        // the text around it.
        for (const auto& [offset, bold] : {std::pair{0, false}, std::pair{1, true}, std::pair{2, false}})
        {
            Korv::CPtr<Text::ITextPosition> at = document->CreateMovedPosition(document->GetStart().Get(), offset);
            const Text::CCharFormat format = document->GetCharFormat(at.Get(), false);
            // Bold has to be both defined by the format and switched on; a format that leaves it
            // undefined counts as not bold.
            EXPECT_EQ(format.Defines(Text::cfBold) && (format.Flags & Text::cfBold) != 0, bold) << rtf << " at " << offset;
            EXPECT_EQ(imported.ObjectAt(Rtf::tagStorageClassName, offset) != nullptr, bold) << rtf << " at " << offset;
        }
    }
}
// LibreOffice's text of its file holds neither the shapes' characters nor their texts; ours
// equals it once those characters are left out and white space is normalised.
std::string NormalizedMainText(std::string text)
{
    // The byte sequences are the UTF-8 forms of U+FFFC, which stands for an object, and U+FEFF,
    // the byte order mark. They are written as alternatives and not as a character class, because
    // the expression works on single bytes. Dropping \r turns \r\n into \n.
    text = std::regex_replace(text, std::regex("\xEF\xBF\xBC|\xEF\xBB\xBF|\r"), "");
    // U+2029, the paragraph separator, becomes a line break. This has to come before the line
    // breaks are folded below.
    text = std::regex_replace(text, std::regex("\xE2\x80\xA9"), "\n");
    text = std::regex_replace(text, std::regex("[ \t]+"), " ");
    // Folds line breaks together with the spaces beside them: "a \n\n b" becomes "a\nb".
    text = std::regex_replace(text, std::regex(" *\n+ *"), "\n");
    return std::regex_replace(text, std::regex("^\n+|\n+$"), "");
}

TEST(RtfShapes, LibreOfficeFileKeepsItsShapeAndTextBox)
{
    CImportedDocument imported(RtfTest::ReadFixture("rtf/shapes.rtf"));
    // Only the body's own range is read. Text() goes to the end of the document and would bring in
    // the texts of the shapes, which the reference text lacks.
    Korv::CPtr<Text::ITextRange> main = imported.document->GetBody()->GetRange();
    const std::string text = imported.document->GetText(main->GetStart(), main->GetEnd(), 0).ToUtf8();
    EXPECT_EQ(NormalizedMainText(text), NormalizedMainText(RtfTest::ReadFixture("rtf/shapes.txt")));
    const std::string objects = DumpObjects(imported);
    // The rectangle's text is a WordArt string; the frame's two paragraphs are a shape text.
    EXPECT_EQ(std::regex_replace(objects, std::regex("<shape\\[[^>]*\\] "), "<"),
              "<2/0><1/0> text6/0:'Inside the text box''Second line of the box' "
              "ZVK.Qlx.Rtf.WA.0=Text in the rectangle")
        << objects;
    // The source removed above is checked here in two places: the placeholder has to stand exactly
    // where the WordArt value and the text of the box were, with the neighbouring properties
    // untouched.
    EXPECT_NE(objects.find("{\\sp{\\sn wzName}{\\sv Box}}{\\sp{\\sn gtextUNICODE}{\\sv @}}"), std::string::npos);
    EXPECT_NE(objects.find("{\\sp{\\sn lineWidth}{\\sv 635}}{\\shptxt@}}}"), std::string::npos);
}

// Import, export, import through the filter: the shapes, their texts and WordArt strings come back,
// and exporting again gives the same bytes.
TEST(RtfShapes, RoundTripThroughTheFilterKeepsShapesAndTheirTexts)
{
    const std::string sources[] = {
        RtfTest::ReadFixture("rtf/shapes.rtf"),
        "{\\rtf1 a{\\shpgrp{\\*\\shpinst{\\shp{\\*\\shpinst{\\sp{\\sn gtextUNICODE}{\\sv W\\u246?rd}}"
        "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picwgoal20 4142}}}}}{\\shp{\\*\\shpinst{\\shptxt \\pard one\\par two}}}}}b\\par}",
        "{\\rtf1 {\\shp{\\*\\shpinst{\\shptxt a{\\shp{\\*\\shpinst{\\sp{\\sn x}{\\sv 7}}{\\shptxt b}}}c}}}\\par}",
    };
    for (const std::string& rtf : sources)
    {
        // Sixty characters are enough to tell the sources apart; the first one is a whole file.
        SCOPED_TRACE(rtf.substr(0, 60));
        TestSupport::CTempFolder folder;
        Quillex::CRtfFilter filter;
        const auto source = Korv::CUnicodeString::FromUtf8(folder.Write("source.rtf", rtf));
        const auto first = Korv::CUnicodeString::FromUtf8(folder.Path() + "/first.rtf");
        const auto second = Korv::CUnicodeString::FromUtf8(folder.Path() + "/second.rtf");
        CImportedDocument imported(rtf);
        // Starts from an empty RTF document so that the same dump helpers can be used on it; the
        // filter's import below fills it.
        CImportedDocument again("{\\rtf1}");
        try
        {
            filter.Export(imported.document.Get(), first, nullptr, nullptr);
            filter.Import(again.document.Get(), first, nullptr, nullptr);
            filter.Export(again.document.Get(), second, nullptr, nullptr);
        }
        catch (const Korv::CException& e)
        {
            // Reports the exception's own description and leaves the test, so the sources after
            // this one are not tried.
            FAIL() << e.Describe();
        }
        EXPECT_EQ(again.Text(), imported.Text());
        EXPECT_EQ(again.Dump(), imported.Dump());
        // The dumps contain cut ids, part indices and string names, so the numbering has to come
        // back the same and not just the texts.
        EXPECT_EQ(DumpObjects(again), DumpObjects(imported));
        // The second export is held against the first and not against the source, whose layout the
        // writer does not reproduce.
        EXPECT_EQ(TestSupport::ReadFile(folder / "second.rtf"), TestSupport::ReadFile(folder / "first.rtf"));
    }
}
} // namespace
