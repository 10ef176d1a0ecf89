// Named attributes and kept raw XML on the text engine's objects and ranges.
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include "general/storage.h"
#include "frameworktestsupport.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>

#include <korv/exception.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using Korv::CUnicodeString;

const std::u16string drawingml = u"http://schemas.openxmlformats.org/drawingml/2006/main";

// Each test runs on a fresh fixture, so attributes kept by one test never reach the next. The
// source document parses the XML to be kept and the target receives what is read back, so
// replacing the target's root leaves the source element untouched for comparison.
struct KeptXml : testing::Test
{
    Korv::CPtr<Text::ITextDocument> document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Korv::CPtr<Text::IParagraph> paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    // The source's own prefixes; what is kept is named with the map's.
    CXMLMemoryDocument source{OXml::WordprocessingMLNamespaces};
    CXMLMemoryDocument target{OXml::WordprocessingMLNamespaces};

    void SetUp() override
    {
        document->GetBody()->AppendChild(paragraph.Get());
        Korv::CPtr<Text::ITextPosition> at = At(0);
        // Start and end are the same position, so this replaces nothing and only inserts. Each
        // digit then sits at its own offset: a range from 3 to 7 covers "3456".
        document->ReplaceText(u"0123456789", at.Get(), at.Get(), nullptr, 0);
    }
    Korv::CPtr<Text::ITextPosition> At(int offset) { return document->CreatePosition(paragraph.Get(), offset); }
    // Every call loads into the one source document, so finish with an earlier element before
    // asking for the next, as the tests below do.
    CXMLElement Element(const std::u16string& xml) { return source.LoadXml(CUnicodeString(xml)); }
    // The prefix is deliberately d, where the namespace map has a, so a test can tell which of the
    // two names the kept attribute. The alignment tells two kept elements apart, and the child
    // shows that content survives too.
    CXMLElement ParagraphProperties(const char16_t* alignment)
    {
        return Element(u"<d:pPr xmlns:d='" + drawingml + u"' algn='" + alignment + u"'><d:lnSpc/></d:pPr>");
    }
};

TEST_F(KeptXml, NamedAttributes)
{
    OXml::SetIntAttribute(-7, paragraph.Get(), u"id");
    // The value needs more than 32 bits: cut down to an int it would come back as 0.
    OXml::SetInt64Attribute(1LL << 40, paragraph.Get(), u"big");
    OXml::SetStringAttribute(paragraph.Get(), u"rel", u"rId3");
    OXml::SetStringAttribute(paragraph.Get(), u"rel", u"rId4");
    int id = 0;
    long long big = 0;
    EXPECT_TRUE(OXml::GetIntAttribute(paragraph.Get(), u"id", id));
    EXPECT_EQ(id, -7);
    EXPECT_TRUE(OXml::GetInt64Attribute(paragraph.Get(), u"big", big));
    EXPECT_EQ(big, 1LL << 40);
    EXPECT_EQ(OXml::GetStringAttribute(paragraph.Get(), u"rel"), u"rId4") << "the second replaces the first";
    // Looks beneath the getters at the storage object itself, because its copyable flag cannot be
    // seen through them.
    auto* stored = dynamic_cast<Quillex::CObjectStorage<int>*>(paragraph->GetAttribute(u"id"));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->copyable);

    EXPECT_FALSE(OXml::GetIntAttribute(paragraph.Get(), u"absent", id));
    EXPECT_FALSE(OXml::GetInt64Attribute(paragraph.Get(), u"absent", big));
    EXPECT_TRUE(OXml::GetStringAttribute(paragraph.Get(), u"absent").IsEmpty());
    // A failed read leaves the caller's variable alone, so id still holds the -7 read earlier.
    EXPECT_EQ(id, -7);

    Text::IAttributedObject* p = paragraph.Get();
    const struct
    {
        const char* what;
        // The calls are wrapped so that each runs inside its own EXPECT_THROW in the loop. They
        // capture by reference and must not outlive this test.
        std::function<void()> call;
    } misuse[] = {
        {"int on a string", [&] { OXml::GetIntAttribute(p, u"rel", id); }},
        {"int64 on an int", [&] { OXml::GetInt64Attribute(p, u"id", big); }},
        {"string on an int", [&] { OXml::GetStringAttribute(p, u"id"); }},
        {"null object", [&] { OXml::SetIntAttribute(1, nullptr, u"x"); }},
        {"empty name", [&] { OXml::SetInt64Attribute(1, p, u""); }},
        {"empty value", [&] { OXml::SetStringAttribute(p, u"x", u""); }},
        {"empty name read", [&] { OXml::GetIntAttribute(p, u"", id); }},
    };
    for (const auto& m : misuse)
        EXPECT_THROW(m.call(), Korv::CInternalError) << m.what;
    // The row with an empty value used the name x on this paragraph, so a null here shows that the
    // value was refused before anything was stored.
    EXPECT_EQ(paragraph->GetAttribute(u"x"), nullptr) << "nothing stored";
}

TEST_F(KeptXml, RangeStrings)
{
    OXml::SetRangeStringAttribute(At(3).Get(), At(7).Get(), u"fld", u"PAGE");
    // The range is half open: 3 and 6 are the first and last offsets inside it, 2 and 7 the
    // nearest ones outside.
    for (int offset : {3, 6})
        EXPECT_EQ(OXml::GetRangeStringAttribute(At(offset).Get(), u"fld"), u"PAGE") << offset;
    for (int offset : {2, 7})
        EXPECT_TRUE(OXml::GetRangeStringAttribute(At(offset).Get(), u"fld").IsEmpty()) << offset;
    // Overlaps the tail of the first range: PAGE remains on 3 and 4, and DATE takes over from 5
    // on.
    OXml::SetRangeStringAttribute(At(5).Get(), At(9).Get(), u"fld", u"DATE");
    EXPECT_EQ(OXml::GetRangeStringAttribute(At(4).Get(), u"fld"), u"PAGE");
    EXPECT_EQ(OXml::GetRangeStringAttribute(At(5).Get(), u"fld"), u"DATE") << "replaced over its range";

    // Stores an int directly through the document, so that the string getter meets a value of the
    // wrong type.
    document->SetObjectAttribute(u"num", Korv::CPtr<Quillex::CObjectStorage<int>>(new Quillex::CObjectStorage<int>(1, true)).Get(),
                                 At(0).Get(), At(2).Get());
    EXPECT_THROW(OXml::GetRangeStringAttribute(At(1).Get(), u"num"), Korv::CInternalError);
    EXPECT_THROW(OXml::SetRangeStringAttribute(At(4).Get(), At(4).Get(), u"e", u"v"), Korv::CInternalError)
        << "an empty range is misuse";
    EXPECT_THROW(OXml::SetRangeStringAttribute(nullptr, At(4).Get(), u"e", u"v"), Korv::CInternalError);
    EXPECT_THROW(OXml::SetRangeStringAttribute(At(1).Get(), At(4).Get(), u"e", u""), Korv::CInternalError);
    // Offset 1 lies inside the range of the last refused call, so an empty answer shows that it
    // stored nothing.
    EXPECT_TRUE(OXml::GetRangeStringAttribute(At(1).Get(), u"e").IsEmpty());
}

TEST_F(KeptXml, ElementsOnObjects)
{
    const CXMLElement kept = ParagraphProperties(u"ctr");
    OXml::KeepElementXml(paragraph.Get(), kept);
    const CUnicodeString text = OXml::GetStringAttribute(paragraph.Get(), u"ZVK.Qlx.OXml.a:pPr.XmlData");
    ASSERT_FALSE(text.IsEmpty()) << "named with the map's prefix, not the file's";
    EXPECT_EQ(text, kept.GetXml());

    CXMLElement back = OXml::GetKeptElementOrCreate(target, paragraph.Get(), u"a:pPr");
    EXPECT_EQ(back.GetName(), u"a:pPr");
    EXPECT_EQ(back.GetXml(), text);
    EXPECT_EQ(target.GetRoot(), back);

    // Nothing was kept under this name, so the element is created bare, its namespace found from
    // the prefix through the target's map.
    CXMLElement created = OXml::GetKeptElementOrCreate(target, paragraph.Get(), u"a:rPr");
    EXPECT_EQ(created.GetName(), u"a:rPr");
    EXPECT_EQ(created.GetNamespaceUri(), CUnicodeString(drawingml));
    EXPECT_EQ(created.GetFirstChildElement(), CXMLElement());
    EXPECT_EQ(target.GetRoot(), created) << "in place of the earlier element";

    OXml::KeepElementXml(paragraph.Get(), ParagraphProperties(u"r"));
    CUnicodeString alignment;
    EXPECT_TRUE(OXml::GetKeptElement(target, paragraph.Get(), u"a:pPr").FindAttribute(u"algn", alignment));
    EXPECT_EQ(alignment, u"r") << "the second replaces the first";
}

TEST_F(KeptXml, EmptyHandlesAndOtherNamespaces)
{
    OXml::KeepElementXml(paragraph.Get(), CXMLElement());
    // The range is empty as well, which throws for a real element. An empty handle therefore has
    // to be let through before the range is checked.
    OXml::KeepElementXmlOnRange(CXMLElement(), At(1).Get(), At(1).Get());
    // Gives the target a root that a lookup without a result must not replace, unlike the variant
    // that creates an element.
    target.CreateRoot(u"w:p");
    EXPECT_TRUE(OXml::GetKeptElement(target, paragraph.Get(), u"a:pPr").IsEmpty());
    EXPECT_EQ(target.GetRoot().GetName(), u"w:p") << "the document is left alone";

    // The map has no prefix for this namespace, so the part of the attribute name between the last
    // two dots stays empty, yet the XML is still kept.
    OXml::KeepElementXml(paragraph.Get(), Element(u"<x:ext xmlns:x='urn:unknown'/>"));
    EXPECT_FALSE(OXml::GetStringAttribute(paragraph.Get(), u"ZVK.Qlx.OXml..XmlData").IsEmpty());

    // Plants an unclosed tag under the very name the lookup reads. Text that does not parse must
    // raise the XML error, not pass for an element that was never kept.
    OXml::SetStringAttribute(paragraph.Get(), OXml::MakeXmlDataAttributeName(u"w:tblPr"), u"<w:tblPr");
    FrameworkTests::ExpectCheck([&] { OXml::GetKeptElement(target, paragraph.Get(), u"w:tblPr"); }, ERR_XML_ERROR);
}

TEST_F(KeptXml, ElementsOnRanges)
{
    const CXMLElement run = Element(u"<w:rPr xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
                                    u"<w:b/></w:rPr>");
    OXml::KeepElementXmlOnRange(run, At(3).Get(), At(7).Get());
    for (int offset : {3, 6})
    {
        CXMLElement back = OXml::GetKeptRangeElementOrCreate(target, At(offset).Get(), u"w:rPr");
        EXPECT_EQ(back.GetXml(), run.GetXml()) << offset;
    }
    // Offset 7 is the exclusive end of the range, so the lookup falls back to creating an element,
    // without the child the kept one has.
    CXMLElement fresh = OXml::GetKeptRangeElementOrCreate(target, At(7).Get(), u"w:rPr");
    EXPECT_EQ(fresh.GetName(), u"w:rPr");
    EXPECT_EQ(fresh.GetFirstChildElement(), CXMLElement()) << "nothing kept at the range's end";
    EXPECT_THROW(OXml::KeepElementXmlOnRange(run, At(2).Get(), At(2).Get()), Korv::CInternalError);
}
} // namespace
