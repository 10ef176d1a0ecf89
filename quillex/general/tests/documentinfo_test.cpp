/*
 * Stores a CDocumentInfo in a text document and checks that it comes back as an attribute that can
 * be duplicated and compared.
 */
#include "general/documentinfo.h"

#include <text/document.h>

#include <korv/object.h>

#include <gtest/gtest.h>

namespace
{
TEST(DocumentInfo, IsATextAttributeOfItsDocument)
{
    auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    // The CPtr ends with this statement; from then on the document's reference keeps the object
    // alive.
    document->SetAttribute(Quillex::documentInfoAttributeName,
                           Korv::CPtr<Quillex::CDocumentInfo>(new Quillex::CDocumentInfo(u"RtfFilter")).Get());
    auto* attribute = dynamic_cast<Text::ITextAttribute*>(document->GetAttribute(Quillex::documentInfoAttributeName));
    ASSERT_TRUE(attribute);

    Korv::CPtr<Korv::IObject> copy = attribute->Duplicate();
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(copy.Get());
    ASSERT_TRUE(info);
    // The copy must be an object of its own.
    EXPECT_NE(copy.Get(), static_cast<Korv::IObject*>(attribute));
    EXPECT_EQ(info->GetFilterName(), Korv::CUnicodeString(u"RtfFilter"));
    EXPECT_TRUE(attribute->IsEqual(document.Get(), dynamic_cast<Text::ITextAttribute*>(copy.Get())));
    // Equality follows the filter name, not the class.
    EXPECT_FALSE(attribute->IsEqual(document.Get(), Korv::CPtr<Quillex::CDocumentInfo>(new Quillex::CDocumentInfo(u"HtmlFilter")).Get()));
}
} // namespace
