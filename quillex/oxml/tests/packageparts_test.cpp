// Content types and relationships of an unpacked package folder.
#include "oxml/contenttypes.h"
#include "oxml/relationships.h"

#include "frameworktestsupport.h"

#include <quillex/errors.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

namespace
{
using Korv::CUnicodeString;
using FrameworkTests::ExpectCheck;
namespace FS = Korv::FileSystem;

// Both heads leave the root element open. A case adds its entries and the closing tag, and a case
// that passes the bare head is deliberately unclosed XML.
const char* const typesHead = "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>";
const char* const relsHead = "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>";
const char16_t* const mainType = u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
const char16_t* const imageType = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// GoogleTest builds a new fixture for each test, so files written by one test are not seen by the
// next. Cases looped inside one test share the folder and must rewrite the same file on each turn.
class PackageParts : public ::testing::Test
{
protected:
    // The name may hold folders, as in word/_rels/document.xml.rels, so the directory is made
    // before the file is written.
    CUnicodeString Write(const CUnicodeString& name, const std::string& text)
    {
        const CUnicodeString path = folder.File(name);
        FS::MakeDir(FS::GetDrivePath(path));
        folder.Write(name, Korv::CString(text));
        return path;
    }
    // Gives a path only. The part need not exist on disk: the content type tests ask about parts
    // that were never written.
    CUnicodeString Part(const char16_t* name) const { return folder.File(name); }
    FrameworkTests::CTempFolder folder;
};

TEST_F(PackageParts, ContentTypesLookups)
{
    // The letter case is mixed on purpose. Extensions match in any case, so 'XML' serves b.Xml,
    // but part names match exactly: the override for /Word/document.xml does not apply to
    // word/document.xml, which falls back to the default for its extension.
    Write(u"[Content_Types].xml", std::string(typesHead) +
                                      "<Default Extension='XML' ContentType='application/xml'/>"
                                      "<Override PartName='/Word/document.xml' ContentType='x/override'/>"
                                      "<Override PartName='/word/styles.xml' ContentType='x/styles'/></Types>");
    OXml::CContentTypes types(folder.Path());
    EXPECT_EQ(types.GetPartContentType(Part(u"word/document.xml")), u"application/xml");
    EXPECT_EQ(types.GetPartContentType(Part(u"a/b.Xml")), u"application/xml");
    EXPECT_EQ(types.GetPartContentType(Part(u"word/styles.xml")), u"x/styles");
    // A name without an extension can match no default, and the plain lookup reports that as an
    // empty string. The .rels part below gets the same answer because a file that was read gains
    // no built-in defaults.
    EXPECT_EQ(types.GetPartContentType(Part(u"word/media/image1")), u"");
    EXPECT_EQ(types.GetPartContentType(Part(u"_rels/.rels")), u"");
    // The required lookup treats the same gap as a corrupt file instead of returning an empty
    // string.
    ExpectCheck([&] { types.GetRequiredPartContentType(Part(u"word/media/image1.png")); }, Quillex::ERR_QLX_FILE_CORRUPT);
}

TEST_F(PackageParts, ContentTypesOfANewPackage)
{
    // No [Content_Types].xml has been written here, so the object starts with defaults of its own
    // for xml and rels. It has none for png, hence the error below.
    OXml::CContentTypes types(folder.Path());
    EXPECT_EQ(types.GetPartContentType(Part(u"word/document.xml")), u"application/xml");
    EXPECT_EQ(types.GetPartContentType(Part(u"word/_rels/document.xml.rels")),
              u"application/vnd.openxmlformats-package.relationships+xml");
    ExpectCheck([&] { types.GetRequiredPartContentType(Part(u"media/a.png")); }, Quillex::ERR_QLX_FILE_CORRUPT);

    types.SetPartContentType(Part(u"word/other.xml"), u"application/xml"); // resolves already: nothing
    // Setting a type twice must replace the first override. Were both kept, the saved file would
    // name the part twice, which the reader refuses as corrupt.
    types.SetPartContentType(Part(u"word/document.xml"), u"x/first");
    types.SetPartContentType(Part(u"word/document.xml"), mainType);
    types.Save();
    const std::string saved = FrameworkTests::ReadFile(Part(u"[Content_Types].xml")).Std();
    EXPECT_EQ(saved.find("other.xml"), std::string::npos);
    EXPECT_EQ(saved.find("x/first"), std::string::npos);
    OXml::CContentTypes again(folder.Path());
    EXPECT_EQ(again.GetPartContentType(Part(u"word/document.xml")), mainType);
    // The last Default is compared with the first Override, so this one check proves that all
    // defaults come before all overrides.
    EXPECT_LT(saved.rfind("<Default"), saved.find("<Override"));
}

TEST_F(PackageParts, ContentTypesSaveKeepsOnlyDefaultsAndOverrides)
{
    // Saving writes the file anew from the records that were read, so comments and unknown
    // elements are lost while the png default survives.
    Write(u"[Content_Types].xml", std::string(typesHead) +
                                      "<!-- note --><Other/><Default Extension='png' ContentType='image/png'/></Types>");
    OXml::CContentTypes(folder.Path()).Save();
    const std::string saved = FrameworkTests::ReadFile(Part(u"[Content_Types].xml")).Std();
    EXPECT_EQ(saved.find("Other"), std::string::npos);
    EXPECT_EQ(saved.find("note"), std::string::npos);
    EXPECT_NE(saved.find("image/png"), std::string::npos);
}

TEST_F(PackageParts, BadContentTypes)
{
    // Two kinds of failure are kept apart. Well-formed XML with a wrong root or a repeated key is
    // a corrupt file, while a missing attribute or an unclosed root is an XML error. 'png' and
    // 'PNG' collide because extensions ignore case, and a repeated override is refused even when
    // both entries give the same type.
    struct Case
    {
        std::string xml;
        const Korv::CError& error;
    } cases[] = {
        {"<Types xmlns='urn:other'/>", Quillex::ERR_QLX_FILE_CORRUPT},
        {std::string(relsHead) + "</Relationships>", Quillex::ERR_QLX_FILE_CORRUPT},
        {std::string(typesHead) + "<Default Extension='png' ContentType='a'/><Default Extension='PNG' ContentType='b'/></Types>",
         Quillex::ERR_QLX_FILE_CORRUPT},
        {std::string(typesHead) + "<Override PartName='/a.xml' ContentType='a'/><Override PartName='/a.xml' ContentType='a'/></Types>",
         Quillex::ERR_QLX_FILE_CORRUPT},
        {std::string(typesHead) + "<Default Extension='png'/></Types>", ERR_XML_ERROR},
        {std::string(typesHead) + "<Override ContentType='a'/></Types>", ERR_XML_ERROR},
        {std::string(typesHead), ERR_XML_ERROR},
    };
    for (const Case& c : cases)
    {
        Write(u"[Content_Types].xml", c.xml);
        // Reading happens in the constructor, so building the object is the whole operation under
        // test.
        ExpectCheck([&] { OXml::CContentTypes types(folder.Path()); }, c.error);
    }
}

TEST_F(PackageParts, NewIdentifiers)
{
    // The expected identifiers fit a search that starts at the record count plus one and moves up
    // past those in use. With rId1 and rId3 it starts at 3, finds it taken and gives rId4. With
    // rId2 and rId5 it also starts at 3, which is free, so the gap at rId1 is not filled and rId6
    // is not reached.
    struct Case
    {
        std::vector<const char*> ids;
        const char16_t* next;
    } cases[] = {{{}, u"rId1"}, {{"rId1", "rId3"}, u"rId4"}, {{"rId2", "rId5"}, u"rId3"}, {{"rId1", "rId2"}, u"rId3"}};
    for (const Case& c : cases)
    {
        std::string xml = relsHead;
        for (const char* id : c.ids)
            xml += std::string("<Relationship Id='") + id + "' Type='t' Target='x.png'/>";
        Write(u"word/_rels/document.xml.rels", xml + "</Relationships>");
        // A fresh object per case reads just the records written above. The added one is never
        // saved, so it cannot leak into the next case.
        OXml::CRelationships relationships(Part(u"word/document.xml"), OXml::CRelationships::partLevel, folder.Path());
        EXPECT_EQ(relationships.AddExternalRelationship(u"t", u"http://example.org/"), c.next);
    }
}

TEST_F(PackageParts, TargetsAreResolvedInsideThePackage)
{
    Write(u"word/_rels/document.xml.rels",
          std::string(relsHead) +
              "<Relationship Id='rId1' Type='image' Target='media/image1.png'/>"
              "<Relationship Id='rId2' Type='up' Target='../docProps/core.xml'/>"
              "<Relationship Id='rId3' Type='root' Target='/word/theme/theme1.xml'/>"
              "<Relationship Id='rId4' Type='climb' Target='../../x'/>"
              "<Relationship Id='rId5' Type='climb' Target='/etc/passwd'/>"
              "<Relationship Id='rId6' Type='climb' Target='/../../etc/passwd'/>"
              "<Relationship Id='rId7' Type='link' Target='file:///etc/passwd' TargetMode='External'/>"
              "<Relationship Id='rId8' Type='lower' Target='a%20b.png' TargetMode='external'/>"
              "<Relationship Id='rId9' Type='climb' Target='media/image1.png'/>"
              "</Relationships>");
    OXml::CRelationships relationships(Part(u"word/document.xml"), OXml::CRelationships::partLevel, folder.Path());
    // Resolved targets come back in canonical form, so the expected paths are built on the
    // canonical root. The same folder spelled another way would not compare equal.
    const CUnicodeString root = FS::CanonicalizePath(folder.Path());
    // Relative targets start at the folder of the source part, word, and those with a leading
    // slash at the package root. '../../x' goes from word to the root and then out of it, so it
    // resolves to an empty string. The external target is kept as written, and %20 is not decoded.
    struct Case
    {
        const char16_t* id;
        CUnicodeString target;
    } cases[] = {
        {u"rId1", root + u"/word/media/image1.png"},
        {u"rId2", root + u"/docProps/core.xml"},
        {u"rId3", root + u"/word/theme/theme1.xml"},
        {u"rId4", u""},
        {u"rId5", root + u"/etc/passwd"}, // a part name from the package root, not the system's
        {u"rId6", u""},
        {u"rId7", u"file:///etc/passwd"},
        {u"rId8", root + u"/word/a%20b.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relationships.GetRelationship(c.id).Target, c.target) << CUnicodeString(c.id).ToUtf8();
    EXPECT_TRUE(relationships.GetRelationship(u"rId7").external);
    // The mode is matched by exact case, so 'external' leaves rId8 an internal target that is
    // resolved like the others.
    EXPECT_FALSE(relationships.GetRelationship(u"rId8").external);
    // An outside target names no file: FindTargetByType passes over it to the next one.
    EXPECT_EQ(relationships.FindTargetByType(u"climb"), root + u"/etc/passwd");
    // When the type agrees but the target lies outside, the result is empty rather than an error.
    // A wrong type or an unknown identifier, as below, means a corrupt file.
    EXPECT_EQ(relationships.GetTarget(u"rId4", u"climb"), u"");
    EXPECT_EQ(relationships.FindTargetByType(u"none"), u"");
    ExpectCheck([&] { relationships.GetTarget(u"rId1", u"other"); }, Quillex::ERR_QLX_FILE_CORRUPT);
    ExpectCheck([&] { relationships.GetRelationship(u"rId99"); }, Quillex::ERR_QLX_FILE_CORRUPT);

    // Written back, the outside records are kept as they were.
    EXPECT_EQ(relationships.AddRelationship(imageType, Part(u"word/image2.png")), u"rId10");
    relationships.Save();
    const std::string saved = FrameworkTests::ReadFile(Part(u"word/_rels/document.xml.rels")).Std();
    // The raw target has to survive loading, because the resolved form of rId4 is empty and could
    // not be written back.
    EXPECT_NE(saved.find("Target=\"../../x\""), std::string::npos);
    // An added part is stored relative to the folder of its source: word/image2.png seen from
    // word/document.xml becomes image2.png. Reading it again below must give the full path back.
    EXPECT_NE(saved.find("Target=\"image2.png\""), std::string::npos);
    OXml::CRelationships again(Part(u"word/document.xml"), OXml::CRelationships::partLevel, folder.Path());
    EXPECT_EQ(again.GetTarget(u"rId10", imageType), root + u"/word/image2.png");
}

TEST_F(PackageParts, PackageRelationshipsWithoutAFile)
{
    // At package level the first argument is the package folder itself, not a part, and the
    // records belong in _rels/.rels. A missing file counts as an empty list.
    OXml::CRelationships relationships(folder.Path(), OXml::CRelationships::packageLevel);
    EXPECT_EQ(relationships.FindTargetByType(imageType), u"");
    relationships.Save();
    // Saving an empty list creates no file. The first added record makes the next save create it,
    // along with its folder.
    EXPECT_FALSE(FS::AccessFile(Part(u"_rels/.rels")));
    relationships.AddRelationship(imageType, Part(u"word/document.xml"));
    relationships.Save();
    EXPECT_TRUE(FS::AccessFile(Part(u"_rels/.rels")));
    // An unknown level is a mistake of the caller, so it raises an internal error and not the
    // corrupt file error.
    EXPECT_THROW(OXml::CRelationships(folder.Path(), 2), Korv::CInternalError);
}

TEST_F(PackageParts, BadRelationships)
{
    // Identifiers must be unique even when the targets differ. Id and Target are required
    // attributes, and leaving one out is reported as an XML error.
    struct Case
    {
        std::string xml;
        const Korv::CError& error;
    } cases[] = {
        {"<Relationships xmlns='urn:other'/>", Quillex::ERR_QLX_FILE_CORRUPT},
        {std::string(relsHead) + "<Relationship Id='a' Type='t' Target='x'/><Relationship Id='a' Type='t' Target='y'/>"
                                 "</Relationships>",
         Quillex::ERR_QLX_FILE_CORRUPT},
        {std::string(relsHead) + "<Relationship Id='a' Type='t'/></Relationships>", ERR_XML_ERROR},
        {std::string(relsHead) + "<Relationship Type='t' Target='x'/></Relationships>", ERR_XML_ERROR},
    };
    for (const Case& c : cases)
    {
        Write(u"_rels/.rels", c.xml);
        ExpectCheck([&] { OXml::CRelationships relationships(folder.Path(), OXml::CRelationships::packageLevel); },
                    c.error);
    }
}
} // namespace
