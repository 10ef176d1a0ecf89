// Pictures, text boxes, WordArt and chart texts on import, and how they are written back: files
// made by LibreOffice and python3-docx (tests/fixtures/docx) and small hand-made packages. Also the
// symbol run element, whose font lasts for its one character.
#include "docx/docxdocumentinfo.h"
#include "docx/docxfilters.h"
#include "docx/docximageexporter.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmldrawingtext.h"
#include "docx/wmlimportcontext.h"
#include "docx/wmlpicture.h"
#include "general/imagefetcher.h"
#include "general/storagefunctions.h"
#include "oxml/packagefiles.h"

#include "docxtestsupport.h"
#include "exportertestsupport.h"
#include "importtestsupport.h"
#include "textfiltertestsupport.h"

#include <quillex/errors.h>
#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>
#include <xmltools/xmlcommonimpl.h>

#include <packwell/ziparchive.h>
#include <testsupport/command.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// Complete relationship types, as Relationship writes its type argument without adding a prefix.
const std::string imageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const std::string chartType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";

// A picture file: the smallest PNG LibreOffice's fixtures were made with, and the same picture
// with a text chunk that tells it apart.
std::string RedPng()
{
    return FrameworkTests::ReadFile(FrameworkTests::Fixture("docx/red.png")).Std();
}

// The red picture with a marker in it. The word CANARY lies uncompressed in the file, so a plain
// search in the bytes of an exported package shows whether this picture got in.
std::string CanaryPng()
{
    std::string png = RedPng();
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum. The length is
    // 6 for CANARY, so the first literal has 4 + 4 + 6 = 14 bytes. The sizes are passed explicitly
    // because a string made from the bare literal would end at its first zero byte.
    const std::string chunk = std::string("\0\0\0\x06tEXtCANARY", 14) + std::string("\0\0\0\0", 4);
    // Offset 33 is the end of the header chunk: 8 bytes of signature, then 4 + 4 + 13 + 4 bytes of
    // length, type, data and checksum.
    return png.insert(33, chunk); // after the header chunk; readers skip ancillary chunks
}

// A further entry of the zip. The name is the entry name from the package root without a leading
// slash, such as word/media/p.png, and the bytes may be binary.
struct CPart
{
    const char16_t* name;
    std::string bytes;
};

// The target is written as given and unescaped. The external flag adds TargetMode='External',
// which says that the target is not a part of the package; the test of outside files uses both
// modes with the same path.
std::string Relationship(const std::string& id, const std::string& type, const std::string& target,
                         bool external = false)
{
    return "<Relationship Id='" + id + "' Type='" + type + "' Target='" + target + "'" +
           (external ? " TargetMode='External'" : "") + "/>";
}

// A zip package whose main part holds the body content, with the main part's relationships and
// further parts.
CUnicodeString WritePackage(const CTempFolder& folder, const std::string& body,
                            const std::string& relationships, const std::vector<CPart>& parts = {})
{
    const std::string types =
        "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
        "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
        "<Default Extension='xml' ContentType='application/xml'/>"
        "<Default Extension='png' ContentType='image/png'/>"
        "<Override PartName='/word/document.xml' "
        "ContentType='application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'/></"
        "Types>";
    // The root declares the prefixes that the body fragments in this file use, so Drawing,
    // VmlPicture and TextBox can leave out their own declarations. A fragment with a new prefix
    // needs it added here, or the main part is not well formed.
    const std::string main =
        "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
        "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships' "
        "xmlns:wp='http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing' "
        "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main' "
        "xmlns:pic='http://schemas.openxmlformats.org/drawingml/2006/picture' "
        "xmlns:c='http://schemas.openxmlformats.org/drawingml/2006/chart' "
        "xmlns:v='urn:schemas-microsoft-com:vml' "
        "xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006' "
        "xmlns:wps='http://schemas.microsoft.com/office/word/2010/wordprocessingShape'><w:body>" +
        body + "</w:body></w:document>";
    // The name is fixed, so a second call with the same folder replaces the first package.
    const CUnicodeString target = folder.File(u"t.docx");
    Zlib::CZipArchive zip;
    zip.Create(target);
    zip.AddData(u"[Content_Types].xml", Korv::CString(types));
    zip.AddData(
        u"_rels/.rels",
        Korv::CString("<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>" +
                      Relationship("rId1",
                                   "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                   "officeDocument",
                                   "word/document.xml") +
                      "</Relationships>"));
    zip.AddData(u"word/document.xml", Korv::CString(main));
    zip.AddData(
        u"word/_rels/document.xml.rels",
        Korv::CString("<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>" +
                      relationships + "</Relationships>"));
    for (const CPart& part : parts)
        zip.AddData(part.name, Korv::CString(part.bytes));
    // Closed before the path is returned, so that the file is complete when a caller opens it.
    zip.Close();
    return target;
}

// Without id, a blip that names no image.
std::string Drawing(const std::string& id, const std::string& extent = "<wp:extent cx='1270' cy='2540'/>")
{
    // The default extent is tiny and has different width and height, so swapped sizes would show
    // in a test. An empty extent leaves the size out altogether.
    return "<w:drawing><wp:inline>" + extent +
           "<a:graphic><a:graphicData "
           "uri='http://schemas.openxmlformats.org/drawingml/2006/picture'><pic:pic>"
           "<pic:blipFill><a:blip" +
           (id.empty() ? "" : " r:embed='" + id + "'") +
           "/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>";
}

// The default style mixes two units on purpose. 72pt is read as {3, 72} and 0.5in as {2, 500}, the
// values the tests below expect for a picture made with it.
std::string VmlPicture(const std::string& id, const std::string& style = "width:72pt;height:0.5in")
{
    return "<w:pict><v:shape style='" + style + "'><v:imagedata r:id='" + id + "'/></v:shape></w:pict>";
}

std::string TextBox(const std::string& text)
{
    return "<v:textbox><w:txbxContent><w:p><w:r><w:t>" + text +
           "</w:t></w:r></w:p></w:txbxContent></v:textbox>";
}

std::string InRun(const std::string& content)
{
    return "<w:p><w:r>" + content + "</w:r></w:p>";
}

Korv::CPtr<Text::ITextDocument> Import(const CUnicodeString& path)
{
    auto document = FrameworkTests::NewDocument();
    Quillex::CreateDocxFilter()->Import(document.Get(), path, nullptr, nullptr);
    return document;
}

// Goes depth first through the child blocks and appends each paragraph, so the result is in text
// order. It looks inside paragraphs too, and it does not clear the vector, which a caller using it
// twice must do. Auxiliary bodies are not looked up here: a test passes such a body as the block
// itself.
void CollectParagraphs(Text::IBlock* block, std::vector<Text::IParagraph*>& paragraphs)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* paragraph = dynamic_cast<Text::IParagraph*>(child))
            paragraphs.push_back(paragraph);
        CollectParagraphs(child, paragraphs);
    }
}

// The positions of the main text's object characters, in order.
std::vector<Korv::CPtr<Text::ITextPosition>> ObjectPositions(Text::ITextDocument& document)
{
    std::vector<Text::IParagraph*> paragraphs;
    CollectParagraphs(document.GetBody(), paragraphs);
    std::vector<Korv::CPtr<Text::ITextPosition>> positions;
    for (Text::IParagraph* paragraph : paragraphs)
    {
        // The length less one leaves out the paragraph mark. The text starts at offset 0 of the
        // paragraph, so index i in it is also the offset for CreatePosition below.
        const auto start = document.CreatePosition(paragraph, 0);
        const CUnicodeString text = document.GetTextByLength(start.Get(), paragraph->GetLength() - 1, 0);
        // U+FFFC is the object replacement character, which holds the place of a picture or other
        // object in the text.
        for (int i = 0; i < text.Length(); ++i)
            if (text[i] == u'\uFFFC')
                positions.push_back(document.CreatePosition(paragraph, i));
    }
    return positions;
}

// Null has two causes here: there is no picture at the position, or the picture has no image of
// the DOCX class. Tests that care about the difference check GetPicture as well.
OXml::CWmlImageStorage* ImageAt(Text::ITextDocument& document, Text::ITextPosition* position)
{
    Text::IPicture* picture = document.GetPicture(position);
    return picture ? dynamic_cast<OXml::CWmlImageStorage*>(picture->GetImage()) : nullptr;
}

// The kept element shares its attribute name with other ranged objects, so the values are filtered
// by their class. The first match is returned, and null if the character carries none.
OXml::CObjectAttribute* KeptObjectAt(Text::ITextDocument& document, Text::ITextPosition* position)
{
    const auto pattern = document.GetAttributePatternAt(position);
    std::vector<Korv::CPtr<Korv::IObject>> values;
    pattern->GetObjectAttributeValues(values, u"ZVK.Qlx.Word.Ranged");
    for (const auto& value : values)
        if (auto* object = dynamic_cast<OXml::CObjectAttribute*>(value.Get()))
            return object;
    return nullptr;
}

// The body's text without its last paragraph mark, paragraphs ended by "|".
std::string TextOf(Text::IBlock* body)
{
    // The end moves back by one position to leave out the last paragraph mark, so a body with the
    // single paragraph "Hello" gives "Hello" and not "Hello|".
    Korv::CPtr<Text::ITextRange> range = body->GetRange();
    range->GetEnd()->Move(-1, 0);
    CUnicodeString text = body->GetDocument()->GetText(range->GetStart(), range->GetEnd(), 0);
    // Both characters that can end a paragraph in the text are mapped to the same sign, so
    // expected strings need not know which was used.
    text.Replace(u"\u2029", u"|");
    text.Replace(u"\r", u"|");
    return text.ToUtf8();
}

// The bodies the document information finds at the position, as "name=text" pairs.
std::vector<std::string> AnchoredBodies(Text::ITextPosition* position)
{
    const OXml::CDocxDocumentInfo info;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    info.GetAnchoredAuxBodies(position, bodies, nullptr);
    std::vector<std::string> result;
    for (int i = 0; i < bodies.GetSize(); ++i)
        result.push_back(Quillex::GetStringAttribute(bodies[i].Get(), OXml::auxNameAttributeName).ToUtf8() +
                         "=" + TextOf(bodies[i].Get()));
    return result;
}

// A PNG image of that size.
void ExpectPng(OXml::CWmlImageStorage* image, Text::measure width, Text::measure height)
{
    // A failed ASSERT leaves just this helper and not the test that called it. A test that goes on
    // to use the image has to check for null itself.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageType(), Quillex::imagePng);
    EXPECT_EQ(image->GetWidth(), width);
    EXPECT_EQ(image->GetHeight(), height);
}

// Reads the number after the prefix. stoi stops at the first character that is no digit, so
// "TextBox.ID.3=Inside the box" gives 3 and a bare name works as well. A wrong prefix is only
// recorded as a failure, and stoi may then throw on what follows.
int NameNumber(const std::string& pair, const std::string& prefix)
{
    EXPECT_EQ(pair.rfind(prefix, 0), 0u) << pair;
    return std::stoi(pair.substr(prefix.size()));
}

CUnicodeString Export(Text::ITextDocument& document, const CTempFolder& folder,
                      const char16_t* name = u"out.docx")
{
    const CUnicodeString path = folder.File(name);
    Quillex::CreateDocxFilter()->Export(&document, path, nullptr, nullptr);
    return path;
}

// The entries come from a map, so the names are in sorted order and can be compared with a fixed
// list.
std::vector<std::string> MediaEntries(const std::map<std::string, std::string>& entries)
{
    std::vector<std::string> media;
    for (const auto& [name, bytes] : entries)
        if (name.starts_with("word/media/"))
            media.push_back(name);
    return media;
}

// Follows one fixture through the import: the text, the two object characters, the image with its
// size and bytes, the drawing kept for the writer, and the text box that became an auxiliary body
// anchored at the second object.
TEST(DocxPictures, LibreOfficePictureAndTextBox)
{
    const auto document = Import(FrameworkTests::Fixture("docx/pictures.docx"));
    EXPECT_EQ(DocxTests::PlainText(*document), DocxTests::ReferenceText("docx/pictures.txt"));
    const auto objects = ObjectPositions(*document);
    ASSERT_EQ(objects.size(), 2u);

    OXml::CWmlImageStorage* image = ImageAt(*document, objects[0].Get());
    // An inch is 914400 EMU, so the picture is 1.5 inches wide and 1 inch high.
    ExpectPng(image, {Text::unitEmu, 1371600}, {Text::unitEmu, 914400});
    ASSERT_NE(image, nullptr);
    std::string bytes;
    const Korv::CArray<unsigned char>& inflated = image->GetBytes(); // pictures inflate when asked
    for (int i = 0; i < inflated.GetSize(); ++i)
        bytes += static_cast<char>(inflated[i]);
    EXPECT_EQ(bytes, RedPng());
    OXml::CObjectAttribute* drawing = KeptObjectAt(*document, objects[0].Get());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->level, 2);
    // rfind with start 0 can match at the very beginning alone, so this tests that the kept XML
    // starts with the drawing.
    EXPECT_EQ(drawing->elementXml.ToUtf8().rfind("<w:drawing", 0), 0u);
    // The kept XML still has the relationship id it was read with. On export this id ties the
    // drawing to its image part, so it must not change on import.
    EXPECT_NE(drawing->elementXml.ToUtf8().find("r:embed=\"rId2\""), std::string::npos);
    EXPECT_TRUE(AnchoredBodies(objects[0].Get()).empty());

    // The text frame: its VML form (the markup-compatibility fallback), a picture without image.
    EXPECT_EQ(ImageAt(*document, objects[1].Get()), nullptr);
    const std::vector<std::string> boxes = AnchoredBodies(objects[1].Get());
    ASSERT_EQ(boxes.size(), 1u);
    // The part after the equals sign is compared separately, because the number in the name comes
    // from a counter shared by all imports in this process and depends on the tests that ran
    // before.
    EXPECT_EQ(boxes[0].substr(boxes[0].find('=')), "=Inside the box");
    NameNumber(boxes[0], "TextBox.ID.");
    Text::IAuxBody* box = document->GetBody()->GetAuxBody(0);
    int story = 0;
    ASSERT_TRUE(Quillex::TryGetStoredValue(box, Quillex::docxStoryTypeAttributeName, story));
    EXPECT_EQ(story, 7);
}

// Opens the archive for reading just for this one entry, which keeps the read apart from the
// package code under test.
std::string ReadZipEntry(const CUnicodeString& zip, const char16_t* entry)
{
    return Zlib::CZipArchive(zip, Zlib::CZipArchive::openRead).ExtractToMemory(entry).Std();
}

// What the folder holds, folders included, relative to it.
std::vector<std::string> FolderNames(const CTempFolder& folder)
{
    namespace FS = Korv::FileSystem;
    // Folders are asked for as well as files, so an unpacking folder left behind empty would still
    // show up in the list.
    const Korv::CArray<CUnicodeString> found =
        FS::GetFilesInDirEx(folder.Path(), u"*", FS::filesFlag | FS::foldersFlag | FS::recursiveFlag);
    std::vector<std::string> names;
    for (int i = 0; i < found.GetSize(); ++i)
        names.push_back(FS::RelativePath(folder.Path(), found[i]).ToUtf8());
    return names;
}

// TMPDIR points into a folder of the test while it lives.
class CPrivateTmpdir
{
public:
    // m_folder is made before this body runs, so the folder itself still lies under the old
    // TMPDIR. What is created in temporary folders afterwards lands inside it.
    CPrivateTmpdir()
    {
        const char* saved = std::getenv("TMPDIR");
        // The value is copied at once, because the pointer from getenv may become invalid when
        // setenv changes the variable. An empty optional records that the variable was not set,
        // which differs from being set to an empty text.
        m_saved = saved ? std::optional<std::string>(saved) : std::nullopt;
        setenv("TMPDIR", m_folder.Path().ToUtf8().c_str(), 1);
    }
    // Puts the environment back before m_folder is destroyed, so no later code in the process is
    // left with a TMPDIR that points to a removed folder.
    ~CPrivateTmpdir()
    {
        if (m_saved)
            setenv("TMPDIR", m_saved->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    const CTempFolder& Folder() const { return m_folder; }

private:
    CTempFolder m_folder;
    // Without a value if TMPDIR was not set at the start; the destructor then removes the variable
    // instead of setting it.
    std::optional<std::string> m_saved;
};

// A text export reads the text parts in place: no picture is inflated, and nothing but the output
// is written under TMPDIR. The picture is still there for a package written again.
TEST(DocxPictures, ATextExportInflatesNoPictureAndWritesOnlyItsOutput)
{
    std::vector<std::string> inflated;
    // The hook is a static of the package code, and this one writes to a local vector. It must be
    // taken off before that vector is gone.
    OXml::CPackageFiles::inflationHook = [&](const CUnicodeString& entry) { inflated.push_back(entry.ToUtf8()); };
    // Takes the hook off on every way out of the test, a failed ASSERT included. It is declared
    // after the vector, so it is destroyed first and the hook can never reach a dead vector.
    struct CUnhook
    {
        ~CUnhook() { OXml::CPackageFiles::inflationHook = nullptr; }
    } unhook;
    const CPrivateTmpdir tmp;
    const CUnicodeString source = FrameworkTests::Fixture("docx/pictures.docx");
    // Makes sure that the fixture does have a picture, or the check that none was inflated would
    // pass for the wrong reason.
    ASSERT_NE(ReadZipEntry(source, u"word/media/image1.png"), "");
    {
        // The block ends the document's life before the folder is listed, so the list shows what
        // stays behind and not what a living document might still hold.
        const auto document = Import(source);
        Quillex::CreatePlainTextFilter()->Export(document.Get(), tmp.Folder().File(u"out.txt"), nullptr, nullptr);
    }
    EXPECT_EQ(FolderNames(tmp.Folder()), std::vector<std::string>{"out.txt"});
    // Proof that the hook was called at all. With an empty list the loop below would pass without
    // testing anything.
    EXPECT_NE(std::find(inflated.begin(), inflated.end(), "word/document.xml"), inflated.end());
    for (const std::string& entry : inflated)
        EXPECT_EQ(entry.find("media/"), std::string::npos) << entry;

    // Made after the folder was listed, since this folder and the files of the second import may
    // themselves lie under the private TMPDIR.
    const CTempFolder out;
    const CUnicodeString written = out.File(u"out.docx");
    Quillex::CreateDocxFilter()->Export(Import(source).Get(), written, nullptr, nullptr);
    EXPECT_EQ(ReadZipEntry(written, u"word/media/image1.png"), RedPng());
}

// One object character stands for the whole drawing, so both boxes hang on the same position.
// Their order has to be that of the drawing, because the writer finds each box again through the
// list of names in the kept object.
TEST(DocxPictures, ADrawingWithTwoTextBoxesAnchorsBothBodiesInOrder)
{
    const auto document = Import(FrameworkTests::Fixture("docx/twoboxes.docx"));
    EXPECT_EQ(DocxTests::PlainText(*document), DocxTests::ReferenceText("docx/twoboxes.txt"));
    const auto objects = ObjectPositions(*document);
    ASSERT_EQ(objects.size(), 1u);
    const std::vector<std::string> boxes = AnchoredBodies(objects[0].Get());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].substr(boxes[0].find('=')), "=First box");
    EXPECT_EQ(boxes[1].substr(boxes[1].find('=')), "=Second box");
    // The names are drawn from the counter in reading order, so the second box has the number
    // right after the first. This holds as no other import runs at the same time.
    EXPECT_EQ(NameNumber(boxes[1], "TextBox.ID."), NameNumber(boxes[0], "TextBox.ID.") + 1);
    OXml::CObjectAttribute* object = KeptObjectAt(*document, objects[0].Get());
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->auxNames.GetSize(), 2);
    EXPECT_EQ(object->GetAuxName(0).ToUtf8(), boxes[0].substr(0, boxes[0].find('=')));
}

TEST(DocxPictures, PythonDocxInlinePicture)
{
    const auto document = Import(FrameworkTests::Fixture("docx/inline.docx"));
    const auto objects = ObjectPositions(*document);
    ASSERT_EQ(objects.size(), 1u);
    // At 914400 EMU to the inch this is 1 inch by 0.75 inch.
    ExpectPng(ImageAt(*document, objects[0].Get()), {Text::unitEmu, 914400}, {Text::unitEmu, 685800});
    EXPECT_EQ(DocxTests::PlainText(*document), DocxTests::ReferenceText("docx/inline.txt"));
}

// Replaces the body's text, its last paragraph mark left alone.
void SetText(Text::IBlock* body, const CUnicodeString& text)
{
    // The range runs over the whole body and its end is moved back by one position, so the
    // replacement cannot touch the last paragraph mark. An empty text is allowed and empties the
    // body.
    Korv::CPtr<Text::ITextRange> range = body->GetRange();
    range->GetEnd()->Move(-1, 0);
    body->GetDocument()->ReplaceText(text, range->GetStart(), range->GetEnd(), nullptr, 0);
}

// A paragraph with the picture element given, then one with a chart whose title is "Sales".
Korv::CPtr<Text::ITextDocument> ImportWithChart(const CTempFolder& folder, const std::string& picture)
{
    // The least a chart part needs here: one title with one run of text. Its root declares its own
    // namespaces, because it is a separate part and gets nothing from the root of the main part.
    const std::string chart =
        "<c:chartSpace xmlns:c='http://schemas.openxmlformats.org/drawingml/2006/chart' "
        "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'><c:chart><c:title><c:tx><c:rich>"
        "<a:bodyPr/><a:p><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title></c:chart></"
        "c:chartSpace>";
    // The caller's picture comes first, so its bodies have lower indexes than the chart's. The
    // chart is reached through rId7, the one relationship passed below, so the picture element
    // given must not need an id of its own.
    const std::string body =
        InRun(picture) + InRun("<w:drawing><wp:inline><wp:extent cx='1' cy='1'/><a:graphic><a:graphicData "
                               "uri='http://schemas.openxmlformats.org/drawingml/2006/chart'><c:chart "
                               "r:id='rId7'/></a:graphicData>"
                               "</a:graphic></wp:inline></w:drawing>");
    return Import(WritePackage(folder, body, Relationship("rId7", chartType, "charts/chart1.xml"),
                               {{u"word/charts/chart1.xml", chart}}));
}

// Edits a text box, exports and imports again, to show that a kept drawing is written with the
// current text of its box while the picture in it stays linked to the same image part. The same
// document is then sent through the single-file form.
TEST(DocxPictures, KeptDrawingsAreWrittenBackWithTheirEditedTextBoxes)
{
    const auto document = Import(FrameworkTests::Fixture("docx/pictures.docx"));
    ASSERT_EQ(document->GetBody()->GetAuxBodyCount(), 1);
    SetText(document->GetBody()->GetAuxBody(0), u"Edited box");
    CTempFolder folder;
    const CUnicodeString path = Export(*document, folder);
    const auto entries = DocxTests::ZipEntries(path, false);
    // The picture goes back as its kept drawing, on the image part it came with.
    EXPECT_EQ(MediaEntries(entries), std::vector<std::string>{"word/media/image1.png"});
    const std::string& main = entries.at("word/document.xml");
    // The drawing is written with its old relationship id, and the media list above has one entry.
    // Together they show that the picture was not exported a second time as a new part.
    EXPECT_NE(main.find("r:embed=\"rId2\""), std::string::npos);
    EXPECT_NE(main.find("Edited box"), std::string::npos);
    EXPECT_EQ(main.find("Inside the box"), std::string::npos);

    const auto again = Import(path);
    const auto objects = ObjectPositions(*again);
    ASSERT_EQ(objects.size(), 2u);
    ExpectPng(ImageAt(*again, objects[0].Get()), {Text::unitEmu, 1371600}, {Text::unitEmu, 914400});
    const std::vector<std::string> boxes = AnchoredBodies(objects[1].Get());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].substr(boxes[0].find('=')), "=Edited box");
    // The reference is the text of the unedited file and still matches, so PlainText does not
    // cover the text in boxes. That is why the box is checked separately above.
    EXPECT_EQ(DocxTests::PlainText(*again), DocxTests::ReferenceText("docx/pictures.txt"));

    // The single-file form carries the image part inside the XML.
    const CUnicodeString flat = folder.File(u"out.xml");
    Quillex::CreateDocxXmlFilter()->Export(document.Get(), flat, nullptr, nullptr);
    const auto fromFlat = FrameworkTests::NewDocument();
    Quillex::CreateDocxXmlFilter()->Import(fromFlat.Get(), flat, nullptr, nullptr);
    const auto flatObjects = ObjectPositions(*fromFlat);
    ASSERT_EQ(flatObjects.size(), 2u);
    ASSERT_NE(ImageAt(*fromFlat, flatObjects[0].Get()), nullptr);
    // The sizes alone are compared here: the image bytes went through the text of the XML file and
    // must come back with the same length.
    EXPECT_EQ(ImageAt(*fromFlat, flatObjects[0].Get())->file.bytes.GetSize(),
              static_cast<int>(RedPng().size()));
    ASSERT_EQ(fromFlat->GetBody()->GetAuxBodyCount(), 1);
    EXPECT_EQ(TextOf(fromFlat->GetBody()->GetAuxBody(0)), "Edited box");
}

// Uses two WordArt shapes and a chart, which become three auxiliary bodies in document order: 0 is
// Hello, 1 is Keep and 2 is the chart title. WordArt text goes back into an attribute of the main
// part, chart text into the chart's own part.
TEST(DocxPictures, EditedWordArtAndChartTextsAreWrittenBack)
{
    CTempFolder folder;
    const auto document = ImportWithChart(folder, "<w:pict><v:shape><v:textpath string='Hello'/></v:shape>"
                                                  "<v:shape><v:textpath string='Keep'/></v:shape></w:pict>");
    Text::IBody* main = document->GetBody();
    ASSERT_EQ(main->GetAuxBodyCount(), 3);
    SetText(main->GetAuxBody(0), u"Bye");
    SetText(main->GetAuxBody(1), u""); // an emptied string keeps the value it came with
    SetText(main->GetAuxBody(2), u"Costs");
    const auto entries = DocxTests::ZipEntries(Export(*document, folder), false);
    const std::string& part = entries.at("word/document.xml");
    EXPECT_NE(part.find("string=\"Bye\""), std::string::npos) << part;
    EXPECT_NE(part.find("string=\"Keep\""), std::string::npos) << part;
    // The old texts are looked for too, because a writer that added the new text beside the old
    // one would pass the other checks.
    EXPECT_EQ(part.find("Hello"), std::string::npos) << part;
    const std::string& written = entries.at("word/charts/chart1.xml");
    EXPECT_NE(written.find("Costs"), std::string::npos) << written;
    EXPECT_EQ(written.find("Sales"), std::string::npos) << written;
}

// LibreOffice opens what the writer made of its own files: the picture and the (edited) box texts
// are there. Skips without LibreOffice.
TEST(DocxPictures, LibreOfficeReadsTheWrittenPicturesAndBoxes)
{
    if (!TestSupport::CanRun("soffice --version"))
        GTEST_SKIP() << "LibreOffice is not installed: the written files are not opened";
    // One row for each fixture: whether the converted file must hold the red picture, and the
    // texts that must be in its content. The texts include some from the main body, so a file that
    // lost it would not pass.
    const struct
    {
        const char* fixture;
        bool picture;
        std::vector<std::string> texts;
    } cases[] = {
        {"docx/pictures.docx", true, {"Edited 0", "Before the picture"}},
        {"docx/twoboxes.docx", false, {"Edited 0", "Edited 1", "Shapes"}},
        {"docx/inline.docx", true, {"Below the picture"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        const auto document = Import(FrameworkTests::Fixture(c.fixture));
        Text::IBody* body = document->GetBody();
        // Each box gets its own index as text, "Edited 0" and "Edited 1" for the two boxes, so a
        // lost or doubled box can be told from the others. A document without boxes skips the
        // loop.
        for (int i = 0; i < body->GetAuxBodyCount(); ++i)
            SetText(body->GetAuxBody(i), u"Edited " + Korv::UnicodeStr(i));
        CTempFolder folder;
        const std::string written = Export(*document, folder).ToUtf8();
        // Starts as a failure, so a conversion that never sets the status cannot pass for a
        // success.
        int status = -1;
        // The path is put in single quotes because the text becomes part of a command line.
        DocxTests::ConvertWithLibreOffice(folder, "odt", " '" + written + "'", status);
        ASSERT_EQ(status, 0);
        const auto entries = DocxTests::ZipEntries(folder.File(u"office/out.odt"), false);
        ASSERT_TRUE(entries.contains("content.xml"));
        const std::string& content = entries.at("content.xml");
        for (const std::string& text : c.texts)
            EXPECT_NE(content.find(text), std::string::npos) << text;
        bool picture = false;
        // The name of the picture in the converted file is not known beforehand, so any entry
        // under Pictures/ with exactly the same bytes counts.
        for (const auto& [name, bytes] : entries)
            picture = picture || (name.starts_with("Pictures/") && bytes == RedPng());
        // Compared with the flag and not just tested for true, so a picture that turns up in the
        // text box fixture is a failure as well.
        EXPECT_EQ(picture, c.picture);
    }
}

// Only a DOCX picture whose character still carries its kept element is left to that element.
TEST(DocxPictures, ImageExporterLeavesOutOnlyPicturesWrittenAsKeptElements)
{
    // The exporter must leave out a picture in one combination alone: an image of the DOCX class
    // together with a kept element on its character. Written twice or not at all would be the
    // result of a wrong answer, so each near miss has its own row.
    const struct
    {
        const char* name;
        bool docxImage;
        int ranged; // 0 none, 1 a kept element, 2 another ranged object
        bool exported;
    } cases[] = {
        {"picture from another importer", false, 1, true},
        {"DOCX picture with its kept element", true, 1, false},
        {"DOCX picture whose kept element stayed behind", true, 0, true},
        {"DOCX picture under another ranged object", true, 2, true},
    };
    for (const auto& c : cases)
    {
        const auto document = FrameworkTests::NewDocument();
        auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        // The paragraph has to be in the body before positions are made in it and the picture is
        // inserted there.
        document->GetBody()->AppendChild(paragraph.Get());
        const auto start = document->CreatePosition(paragraph.Get(), 0);
        // CWmlImageStorage derives from CImageStorage, so both branches fit one pointer and the
        // class of the object alone tells the two importers apart.
        Korv::CPtr<Quillex::CImageStorage> image(c.docxImage ? new OXml::CWmlImageStorage
                                                             : new Quillex::CImageStorage);
        document->InsertPicture(start.Get())->SetImage(image.Get());
        // The inserted picture takes one character, so the range from 0 to 1 covers exactly that
        // character.
        const auto end = document->CreatePosition(paragraph.Get(), 1);
        Korv::CPtr<Korv::IObject> ranged;
        if (c.ranged == 1)
            ranged = new OXml::CObjectAttribute(2, u"<w:drawing/>", {});
        else if (c.ranged == 2)
            ranged = new OXml::CCrossLevelRangeAttribute(1, u"<w:bookmarkStart/>", u"w:bookmarkEnd", 1);
        // Both kinds of ranged object go under the same attribute name. The exporter therefore has
        // to look at the class of the value, as finding some value there is not enough.
        if (ranged)
            document->SetObjectAttribute(u"ZVK.Qlx.Word.Ranged", ranged.Get(), start.Get(), end.Get());
        EXPECT_EQ(OXml::IsExportablePicture(image.Get(), start.Get()), c.exported) << c.name;
    }
}

// The expected size is a pair of unit and number, checked only when an image is expected; the rows
// without one leave it empty.
struct CPictureCase
{
    const char* name;
    std::string body;
    std::string relationships;
    bool image; // false: a picture without image
    Text::measure width;
    Text::measure height;
};

// Each row puts one picture into the text and expects one object character for it. The size comes
// from the extent of a drawing or the style of a VML shape: cx 1270 gives {16, 1270}, while a
// missing or unusable size gives {0, 0} and still keeps the image.
TEST(DocxPictures, ImagesComeFromImageParts)
{
    const std::string png = Relationship("rId5", imageType, "media/p.png");
    // Some rows hide a trap. 99999999in in thousandths and 3000000000 both exceed an int and give
    // {0, 0}. Q.PNG is in the package, yet its upper-case extension gives no image. In the
    // alternate content, the choice names a missing part, so an image shows that the fallback was
    // read.
    const CPictureCase cases[] = {
        {"drawing with extent", InRun(Drawing("rId5")), png, true, {16, 1270}, {16, 2540}},
        {"drawing without extent", InRun(Drawing("rId5", "")), png, true, {0, 0}, {0, 0}},
        {"anchored drawing",
         InRun("<w:drawing><wp:anchor><wp:extent cx='5' cy='6'/><a:graphic><a:graphicData uri='u'><pic:pic>"
               "<pic:blipFill><a:blip r:embed='rId5'/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
               "</wp:anchor></w:drawing>"),
         png,
         true,
         {16, 5},
         {16, 6}},
        {"VML image data", InRun(VmlPicture("rId5")), png, true, {3, 72}, {2, 500}},
        {"VML lengths outside int",
         InRun(VmlPicture("rId5", "width:99999999in;height:3000000000")),
         png,
         true,
         {0, 0},
         {0, 0}},
        {"VML object",
         InRun("<w:object><v:shape><v:imagedata r:id='rId5'/></v:shape></w:object>"),
         png,
         true,
         {0, 0},
         {0, 0}},
        {"upper-case extension",
         InRun(Drawing("rId5")),
         Relationship("rId5", imageType, "media/Q.PNG"),
         false,
         {},
         {}},
        {"missing image part",
         InRun(Drawing("rId5")),
         Relationship("rId5", imageType, "media/none.png"),
         false,
         {},
         {}},
        {"blip without id", InRun(Drawing("")), png, false, {}, {}},
        {"shape without image data",
         InRun("<w:pict><v:shape style='width:1pt'/></w:pict>"),
         png,
         false,
         {},
         {}},
        {"fallback of alternate content",
         InRun("<mc:AlternateContent><mc:Choice Requires='wps'>" + Drawing("rId6") +
               "</mc:Choice><mc:Fallback>" + VmlPicture("rId5") + "</mc:Fallback></mc:AlternateContent>"),
         png + Relationship("rId6", imageType, "media/none.png"),
         true,
         {3, 72},
         {2, 500}},
    };
    for (const CPictureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        // Both image files are in every package, so a row without an image fails to find one
        // because of its own reference and not because the package is empty.
        const auto document =
            Import(WritePackage(folder, c.body, c.relationships,
                                {{u"word/media/p.png", RedPng()}, {u"word/media/Q.PNG", RedPng()}}));
        const auto objects = ObjectPositions(*document);
        ASSERT_EQ(objects.size(), 1u);
        // Also required in the rows without an image: a missing image part must leave a picture
        // and its kept element in place, so that the character is not lost and the element can be
        // written back.
        ASSERT_NE(document->GetPicture(objects[0].Get()), nullptr);
        OXml::CWmlImageStorage* image = ImageAt(*document, objects[0].Get());
        ASSERT_NE(KeptObjectAt(*document, objects[0].Get()), nullptr);
        if (c.image)
            ExpectPng(image, c.width, c.height);
        else
            EXPECT_EQ(image, nullptr);
    }
}

// Sets the limit to the test above. A relationship whose part is missing is tolerated, but an id
// that no relationship has, or one of the wrong type, makes the whole import fail.
TEST(DocxPictures, BrokenReferencesFail)
{
    const std::string png = Relationship("rId5", imageType, "media/p.png");
    // Damaged references and a text box inside a text box are reported as a corrupt file, while an
    // extent that lacks its cy attribute is an XML error.
    const struct
    {
        const char* name;
        std::string body;
        std::string relationships;
        Korv::CError error;
    } cases[] = {
        {"unknown id", InRun(Drawing("rId9")), png, Quillex::ERR_QLX_FILE_CORRUPT},
        {"not an image relationship", InRun(VmlPicture("rId5")),
         Relationship("rId5", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
                      "media/p.png"),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"extent without cy", InRun(Drawing("rId5", "<wp:extent cx='1'/>")), png, ERR_XML_ERROR},
        {"text box in a text box",
         InRun("<w:pict><v:shape>" + std::string("<v:textbox><w:txbxContent><w:p><w:r><w:pict><v:shape>") +
               TextBox("inner") +
               "</v:shape></w:pict></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict>"),
         png, Quillex::ERR_QLX_FILE_CORRUPT},
    };
    for (const auto& c : cases)
    {
        CTempFolder folder;
        const CUnicodeString path =
            WritePackage(folder, c.body, c.relationships, {{u"word/media/p.png", RedPng()}});
        SCOPED_TRACE(c.name);
        // The import runs inside the lambda, so the package was written without trouble before and
        // the error can come from reading it alone.
        FrameworkTests::ExpectCheck([&] { Import(path); }, c.error);
    }
}

// A picture file beside the package, named by every kind of target that leads out of it.
TEST(DocxPictures, NoFileOutsideThePackageIsEverRead)
{
    CTempFolder folder;
    const CUnicodeString canary = folder.Write(u"canary.png", Korv::CString(CanaryPng()));
    const std::string absolute = canary.ToUtf8();
    // Forty steps up are more than the depth of the folder needs, and steps above the root stay at
    // the root. The first slash of the absolute path is dropped because the last step already ends
    // in one.
    std::string climbing;
    for (int i = 0; i < 40; ++i)
        climbing += "../";
    climbing += absolute.substr(1);
    // The same file is named as an absolute path and as a climbing one, in both target modes, and
    // as a file URL. The short climbing target is meant to lead from word/ to a place beside the
    // package root.
    const std::string targets[][2] = {
        {absolute, "external"}, {"file://" + absolute, "external"}, {climbing, "internal"},
        {absolute, "internal"}, {"../../canary.png", "internal"},
    };
    for (const auto& [target, mode] : targets)
    {
        SCOPED_TRACE(target + " " + mode);
        const std::string relationships = Relationship("rId5", imageType, target, mode == "external");
        // The body names the target once through a drawing and once through VML, as the two take
        // their id from different attributes. The package is written anew in the same folder each
        // time, next to the marked picture.
        const CUnicodeString path =
            WritePackage(folder, InRun(Drawing("rId5")) + InRun(VmlPicture("rId5")), relationships);
        const auto document = Import(path);
        const auto objects = ObjectPositions(*document);
        ASSERT_EQ(objects.size(), 2u);
        for (const auto& object : objects)
        {
            ASSERT_NE(document->GetPicture(object.Get()), nullptr);
            // The import has to succeed and keep the picture in the text, just without an image.
            EXPECT_EQ(ImageAt(*document, object.Get()), nullptr);
        }
        CTempFolder out;
        // Looks in every entry of the exported package, as a file that was read would not have to
        // end up under word/media/.
        for (const auto& [name, bytes] : DocxTests::ZipEntries(Export(*document, out), false))
            EXPECT_EQ(bytes.find("CANARY"), std::string::npos) << name;
    }
}

TEST(DocxPictures, WordArtAndChartTextsBecomeMarkedAuxBodies)
{
    CTempFolder folder;
    // The second text path has no string, so it must not produce an empty body: one body is
    // expected for the two elements.
    const auto document = ImportWithChart(
        folder, "<w:pict><v:shape><v:textpath string='Hello'/><v:textpath/></v:shape></w:pict>");
    const auto objects = ObjectPositions(*document);
    ASSERT_EQ(objects.size(), 2u);
    const std::vector<std::string> wordArt = AnchoredBodies(objects[0].Get());
    ASSERT_EQ(wordArt.size(), 1u);
    EXPECT_EQ(wordArt[0].substr(wordArt[0].find('=')), "=Hello");
    NameNumber(wordArt[0], "WordArt.ID.");
    const std::vector<std::string> graphic = AnchoredBodies(objects[1].Get());
    ASSERT_EQ(graphic.size(), 1u);
    // The text is searched for and not compared whole, so this check leaves open what else the
    // body of a chart may contain.
    EXPECT_NE(graphic[0].find("Sales"), std::string::npos) << graphic[0];
    NameNumber(graphic[0], "GraphicObject.ID.");
    Text::IBody* main = document->GetBody();
    ASSERT_EQ(main->GetAuxBodyCount(), 2);
    // The marks are what tells the two kinds of body apart later. Index 0 is the WordArt and 1 the
    // chart, in document order.
    EXPECT_TRUE(Quillex::HasMarkAttribute(main->GetAuxBody(0), u"ZVK.Qlx.Docx.WordArtAux"));
    EXPECT_TRUE(Quillex::HasMarkAttribute(main->GetAuxBody(1), u"ZVK.Qlx.Docx.GraphicObjectAux"));
}

// A header's pictures come through the header part's relationships; its text boxes still go to
// the main body, and both are written back into the header.
TEST(DocxPictures, PicturesInAHeaderUseTheHeadersRelationships)
{
    // The header uses rId1 for its picture, and the main part has an rId1 as well.
    const std::string header =
        "<w:hdr xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
        "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships' "
        "xmlns:v='urn:schemas-microsoft-com:vml'><w:p><w:r>" +
        VmlPicture("rId1") + "<w:pict><v:shape>" + TextBox("in header") +
        "</v:shape></w:pict></w:r></w:p></w:hdr>";
    const std::string headerRelationships =
        "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>" +
        Relationship("rId1", imageType, "media/h.png") + "</Relationships>";
    CTempFolder folder;
    // In the main part rId1 leads to a file that is not there. An import that looked up the
    // header's id in the wrong relationships would find no image, so the check of the picture
    // below would fail.
    const auto document = Import(WritePackage(
        folder, "<w:p/><w:sectPr><w:headerReference w:type='default' r:id='rId3'/></w:sectPr>",
        Relationship("rId3", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header",
                     "header1.xml") +
            Relationship("rId1", imageType, "media/none.png"),
        {{u"word/header1.xml", header},
         {u"word/_rels/header1.xml.rels", headerRelationships},
         {u"word/media/h.png", RedPng()}}));
    Text::IBlock* section = document->GetBody()->GetFirstChild();
    ASSERT_NE(section, nullptr);
    // The header is an auxiliary body of the section, while the text box inside the header is one
    // of the main body, so each is counted in its own place.
    ASSERT_EQ(section->GetAuxBodyCount(), 1);
    std::vector<Text::IParagraph*> paragraphs;
    CollectParagraphs(section->GetAuxBody(0), paragraphs);
    ASSERT_EQ(paragraphs.size(), 1u);
    // The picture is the first thing in the header's run, so its character is at offset 0.
    const auto picture = document->CreatePosition(paragraphs[0], 0);
    ExpectPng(ImageAt(*document, picture.Get()), {3, 72}, {2, 500});
    ASSERT_EQ(document->GetBody()->GetAuxBodyCount(), 1);
    EXPECT_EQ(TextOf(document->GetBody()->GetAuxBody(0)), "in header");

    // Written back into the header part, edited, and read again.
    SetText(document->GetBody()->GetAuxBody(0), u"edited");
    const auto again = Import(Export(*document, folder));
    section = again->GetBody()->GetFirstChild();
    ASSERT_EQ(section->GetAuxBodyCount(), 1);
    // CollectParagraphs appends, and the pointers still in the vector belong to the first
    // document.
    paragraphs.clear();
    CollectParagraphs(section->GetAuxBody(0), paragraphs);
    ASSERT_EQ(paragraphs.size(), 1u);
    ExpectPng(ImageAt(*again, again->CreatePosition(paragraphs[0], 0).Get()), {3, 72}, {2, 500});
    ASSERT_EQ(again->GetBody()->GetAuxBodyCount(), 1);
    EXPECT_EQ(TextOf(again->GetBody()->GetAuxBody(0)), "edited");
}

TEST(DocxPictures, APictureInAFieldCodeLeavesNothing)
{
    CTempFolder folder;
    // The picture and the text box stand between the begin and separate marks, which is the code
    // of the field. The result after the separate mark is the text 1, and that is what the
    // document must show.
    const std::string body =
        "<w:p><w:r><w:fldChar w:fldCharType='begin'/></w:r><w:r><w:instrText>PAGE</w:instrText>" +
        VmlPicture("rId5") + "<w:pict><v:shape>" + TextBox("box") + "</v:shape></w:pict>" +
        "</w:r><w:r><w:fldChar w:fldCharType='separate'/></w:r><w:r><w:t>1</w:t></w:r>"
        "<w:r><w:fldChar w:fldCharType='end'/></w:r></w:p>";
    const auto document = Import(WritePackage(folder, body, Relationship("rId5", imageType, "media/p.png"),
                                              {{u"word/media/p.png", RedPng()}}));
    EXPECT_TRUE(ObjectPositions(*document).empty());
    EXPECT_EQ(DocxTests::PlainText(*document), "1\n");
    // The text box must leave no body behind either, because no object character is there to
    // anchor it.
    EXPECT_EQ(document->GetBody()->GetAuxBodyCount(), 0);
}

TEST(DocxPictures, VmlLengths)
{
    // The units have different scales: 0.5in gives 500 and 1.25em gives 125, while points are
    // rounded to whole numbers with halves away from zero, so 2.5pt is 3 and -2.5pt is -3. Upper
    // case is accepted, as in 1.5MM.
    const struct
    {
        const char* text;
        // A number without a unit has unit 6, and so has one followed by something unknown. "3 pt"
        // counts among these because of the space, and so does "1e3pt", where the number ends
        // before the e and gives 1.
        Text::measure length;
    } cases[] = {
        {"72pt", {3, 72}},      {"0.5in", {2, 500}},     {"1.5MM", {1, 1500}},
        {"2cm", {10, 2000}},    {"12", {6, 12}},         {"12px", {6, 12}},
        {"50%", {7, 50}},       {"3pc", {11, 3}},        {"1.25em", {14, 125}},
        {"2ex", {15, 200}},     {"2.5pt", {3, 3}},       {"-2.5pt", {3, -3}},
        {"3 pt", {6, 3}},       {"7furlong", {6, 7}},    {"pt", {0, 0}},
        {"", {0, 0}},           {"1,5pt", {0, 0}},       {"2147483647", {6, 2147483647}},
        {"2147483648", {0, 0}}, {"-99999999in", {0, 0}}, {"1e3pt", {6, 1}},
    };
    // The result is {0, 0} when no number can be read, as for "pt" and "1,5pt", or when it does
    // not fit an int: 2147483647 still passes and 2147483648 does not. The limit applies after
    // scaling, so -99999999in fails at a thousand times its number.
    for (const auto& c : cases)
        EXPECT_EQ(OXml::ParseVmlLength(CUnicodeString::FromUtf8(c.text)), c.length) << c.text;
    // The height comes before the width here, so the lookup cannot depend on the order. The key is
    // given with its colon, case matters in it, and a key that is not in the style gives {0, 0}.
    const CUnicodeString style = u"position:absolute;height:1in;width:2cm";
    EXPECT_EQ(OXml::FindVmlStyleLength(u"width:", style), (Text::measure{10, 2000}));
    EXPECT_EQ(OXml::FindVmlStyleLength(u"height:", style), (Text::measure{2, 1000}));
    EXPECT_EQ(OXml::FindVmlStyleLength(u"margin-left:", style), (Text::measure{0, 0}));
    EXPECT_EQ(OXml::FindVmlStyleLength(u"Width:", style), (Text::measure{0, 0}));
}

TEST(DocxPictures, UsableImageFiles)
{
    // The two picture files have the same content, so the extension alone makes the difference
    // between them. A path without a file and the bare word NULL must give false and not an
    // exception.
    CTempFolder folder;
    const CUnicodeString png = folder.Write(u"a.png", Korv::CString(RedPng()));
    const CUnicodeString upper = folder.Write(u"b.PNG", Korv::CString(RedPng()));
    const CUnicodeString text = folder.Write(u"c.txt", Korv::CString("x"));
    EXPECT_TRUE(OXml::IsUsableImageFile(png));
    EXPECT_FALSE(OXml::IsUsableImageFile(upper));
    EXPECT_FALSE(OXml::IsUsableImageFile(text));
    EXPECT_FALSE(OXml::IsUsableImageFile(folder.File(u"missing.png")));
    EXPECT_FALSE(OXml::IsUsableImageFile(u"NULL"));
}
TEST(DocxRuns, ASymbolHasItsFontForItsCharacterOnly)
{
    CTempFolder folder;
    // Three symbols follow different rules. The first has blanks around its font name, which must
    // be trimmed. The second has a char value that is no hexadecimal number and the third has
    // none, so neither may add a character. What remains is a, U+F0E0 and b.
    const std::string body =
        "<w:p><w:r><w:rPr><w:rFonts w:ascii='Arial' w:hAnsi='Arial'/></w:rPr><w:t>a</w:t>"
        "<w:sym w:font=' Wingdings ' w:char='F0E0'/><w:t>b</w:t><w:sym w:char='zz'/>"
        "<w:sym w:font='Symbol'/></w:r></w:p>";
    const auto document = Import(WritePackage(folder, body, ""));
    Text::IParagraph* paragraph = OXml::FindLastParagraph(document->GetBody());
    const auto start = document->CreatePosition(paragraph, 0);
    EXPECT_EQ(document->GetTextByLength(start.Get(), paragraph->GetLength() - 1, 0), u"a\uF0E0b");
    // One font for each character. The b after the symbol must be back in Arial, the font of the
    // run, so the symbol's font may not leak into the text that follows it.
    const char16_t* const fonts[] = {u"Arial", u"Wingdings", u"Arial"};
    for (int i = 0; i < 3; ++i)
    {
        const auto at = document->CreatePosition(paragraph, i);
        const Text::CCharFormat format = document->GetCharFormatAt(at.Get());
        EXPECT_TRUE(format.Defines(Text::cfFontName)) << i;
        EXPECT_EQ(format.FontName, CUnicodeString(fonts[i])) << i;
    }
}
// Imports on several threads share the counters and still get distinct names.
TEST(DocxPictures, AuxNamesStayUniqueAcrossThreads)
{
    using Maker = CUnicodeString (*)();
    // Each kind of name goes through the same test. The function pointers are converted to one
    // type, so the list can hold all three.
    for (Maker make : {Maker(&OXml::MakeTextBoxAuxName), Maker(&OXml::MakeWordArtAuxName),
                       Maker(&OXml::MakeGraphicObjectAuxName)})
    {
        constexpr int threads = 4;
        constexpr int perThread = 2000;
        // There is one list for each worker, and all lists exist before the first thread starts.
        // No thread touches another's list, so the test needs no lock and the counters in the name
        // makers are the only thing shared.
        std::vector<std::vector<CUnicodeString>> names(threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back(
                [&, t]
                {
                    for (int i = 0; i < perThread; ++i)
                        names[static_cast<size_t>(t)].push_back(make());
                });
        // The lists may be read only after every worker has finished.
        for (std::thread& worker : workers)
            worker.join();
        std::set<std::u16string> distinct;
        for (const auto& list : names)
            for (const CUnicodeString& name : list)
                distinct.insert(name.Std());
        // A set drops repeated names, so 4 threads with 2000 names each must leave 8000. One name
        // handed out twice would make it fewer.
        EXPECT_EQ(distinct.size(), static_cast<size_t>(threads * perThread)) << names[0][0].ToUtf8();
    }
    // With no other thread running, two calls in a row must differ by exactly 1. The first name is
    // stored beforehand, so the order of the two calls does not depend on how the arguments below
    // are evaluated.
    const std::string first = OXml::MakeWordArtAuxName().ToUtf8();
    EXPECT_EQ(NameNumber(OXml::MakeWordArtAuxName().ToUtf8(), "WordArt.ID."),
              NameNumber(first, "WordArt.ID.") + 1);
}
} // namespace
