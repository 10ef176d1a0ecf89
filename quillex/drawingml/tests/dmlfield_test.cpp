// DrawingML fields: their archive form and equality.
#include "drawingml/dmlfield.h"

#include <korv/archive.h>
#include <testsupport/archives.h>

#include <gtest/gtest.h>

namespace
{
using OXml::CDMLField;

Korv::CPtr<CDMLField> RoundTrip(const CDMLField& field)
{
    const std::string bytes = TestSupport::Store([&](Korv::CArchive& ar) { ar.WriteObject(&field); });
    Korv::CPtr<CDMLField> loaded;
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
    CDMLField otherType(u"{B1A5}", u"datetime1", u"<a:pPr algn=\"r\"/>");
    EXPECT_FALSE(otherType.IsEqual(nullptr, &field));
}
} // namespace
