// DrawingML fields: their archive form, in a document archive too, and copied text.
#include "drawingml/dmlfield.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/archive.h>
#include <testsupport/archives.h>

#include <gtest/gtest.h>

namespace
{
using OXml::CDMLField;

// Checks that a CDMLField keeps its strings when it is stored and loaded, both alone and as an
// attribute inside a document archive, and that inserting one document into another leaves the
// field behind. RoundTrip covers the lone object through WriteObject and ReadObject. FieldDocument
// supplies the other tests with a paragraph whose last character carries a field, and they look
// for the field again at that character's offset.
Korv::CPtr<CDMLField> RoundTrip(const CDMLField& field)
{
    const std::string bytes = TestSupport::Store([&](Korv::CArchive& ar) { ar.WriteObject(&field); });
    Korv::CPtr<CDMLField> loaded;
    // A failed load is only recorded here, so the function still returns; the caller asserts the
    // pointer before reading through it.
    EXPECT_TRUE(TestSupport::Load(bytes, [&](Korv::CArchive& ar) { loaded = ar.ReadObject<CDMLField>(); }));
    return loaded;
}

TEST(DmlField, ArchiveRecreatesTheRegisteredClassWithItsStrings)
{
    const CDMLField field(u"{B1A5}", u"slidenum", u"<a:pPr algn=\"r\"/>");
    Korv::CPtr<CDMLField> loaded = RoundTrip(field);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetId(), u"{B1A5}");
    EXPECT_EQ(loaded->GetType(), u"slidenum");
    EXPECT_EQ(loaded->GetParagraphPropertiesXml(), u"<a:pPr algn=\"r\"/>");
    EXPECT_TRUE(loaded->GetReserved().IsEmpty());
    EXPECT_TRUE(loaded->IsEqual(nullptr, &field));
    // The type alone differs from the stored field, so IsEqual has to compare more than the id and
    // the paragraph properties.
    CDMLField otherType(u"{B1A5}", u"datetime1", u"<a:pPr algn=\"r\"/>");
    EXPECT_FALSE(otherType.IsEqual(nullptr, &field));
}
struct FieldDocument
{
    Korv::CPtr<Text::ITextDocument> document =
        Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Korv::CPtr<Text::IParagraph> paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);

    FieldDocument()
    {
        document->GetBody()->AppendChild(paragraph.Get());
        Korv::CPtr<Text::ITextPosition> at = At(0);
        document->ReplaceText(u"page 7", at.Get(), at.Get(), nullptr, 0);
        Korv::CPtr<CDMLField> field(new CDMLField(u"{1}", u"slidenum", u"<a:pPr/>"));
        // In "page 7" the letters and the blank take offsets 0 to 4, so the range from 5 to 6
        // covers just the 7. The tests below query offset 5 for this reason.
        document->SetObjectAttribute(OXml::dmlFieldName, field.Get(), At(5).Get(), At(6).Get());
    }
    Korv::CPtr<Text::ITextPosition> At(int offset)
    {
        return document->CreatePosition(paragraph.Get(), offset);
    }
};

TEST(DmlField, ADocumentArchiveRecreatesTheField)
{
    FieldDocument source;
    const std::string bytes = TestSupport::Store([&](Korv::CArchive& ar) { source.document->Serialize(ar); });
    auto loaded = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    TestSupport::Load(bytes, [&](Korv::CArchive& ar) { loaded->Serialize(ar); });
    auto* paragraph = dynamic_cast<Text::IParagraph*>(loaded->GetBody()->GetFirstChild());
    ASSERT_TRUE(paragraph);
    // The cast yields null unless the archive brought back the concrete class, so the assertion
    // below checks the type as well as the presence.
    auto* field = dynamic_cast<CDMLField*>(
        loaded->GetObjectAttribute(OXml::dmlFieldName, loaded->CreatePosition(paragraph, 5).Get()));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->GetId(), u"{1}");
    EXPECT_EQ(field->GetType(), u"slidenum");
    EXPECT_EQ(field->GetParagraphPropertiesXml(), u"<a:pPr/>");
    EXPECT_TRUE(field->GetReserved().IsEmpty());
}

TEST(DmlField, TextCopiedIntoAnotherDocumentCarriesNoField)
{
    FieldDocument source;
    auto copy = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    copy->GetBody()->AppendChild(paragraph.Get());
    Korv::CPtr<Text::ITextPosition> at = copy->CreatePosition(paragraph.Get(), 0);
    copy->InsertDocument(source.document.Get(), at.Get(), at.Get(), nullptr);
    auto* first = dynamic_cast<Text::IParagraph*>(copy->GetBody()->GetFirstChild());
    ASSERT_TRUE(first);
    // Six characters and the paragraph's closing position make 7, which the range from 0 to 6
    // below relies on.
    ASSERT_GE(first->GetLength(), 7);
    EXPECT_EQ(copy->GetText(copy->CreatePosition(first, 0).Get(), copy->CreatePosition(first, 6).Get(), 0),
              u"page 7");
    EXPECT_FALSE(copy->GetObjectAttribute(OXml::dmlFieldName, copy->CreatePosition(first, 5).Get()));
}
} // namespace
