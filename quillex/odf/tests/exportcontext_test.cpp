// What one export run shares: the aux bodies by their identifier, and the named objects that are
// written once however often the text meets them.
#include "odftestsupport.h"

#include "general/storage.h"
#include "odf/odfexportcontext.h"

#include <text/attributeobjects.h>

#include <gtest/gtest.h>

namespace
{
using namespace OdfTests;

// The bodies get the identifiers 7, 3 and 7, so the lookup of 7 has to give the third body and not
// the first. An identifier that no body has, such as 4, throws instead of returning null.
TEST(OdfExportContext, AuxBodiesByIdentifierTheLaterOneWins)
{
    auto document = FrameworkTests::NewDocument();
    Text::IBody* body = document->GetBody();
    std::vector<Text::IAuxBody*> aux;
    for (int id : {7, 3, 7})
    {
        aux.push_back(body->CreateAuxBody());
        aux.back()->SetAttribute(Odf::auxIdAttributeName, Korv::CPtr<Korv::IObject>(new Quillex::CIntStorage(id, false)).Get());
    }
    body->CreateAuxBody(); // without an identifier: not entered
    Odf::COdfExportContext context(0, document.Get(), nullptr);
    EXPECT_EQ(context.GetAuxBody(7), aux[2]);
    EXPECT_EQ(context.GetAuxBody(3), aux[1]);
    EXPECT_THROW(context.GetAuxBody(4), Korv::CInternalError);
}

TEST(OdfExportContext, NamedObjectsAreWrittenOnce)
{
    CTempFolder folder;
    auto document = ImportContent(folder, "<text:p>abc</text:p>");
    Text::IParagraph* paragraph = dynamic_cast<Text::IParagraph*>(document->GetBody()->GetFirstChild());
    ASSERT_NE(paragraph, nullptr);
    // The bookmark and the link cover the same characters, so only the kind of object can explain
    // their different answers.
    Korv::CPtr<Text::ITextPosition> a = document->CreatePosition(paragraph, 0);
    Korv::CPtr<Text::ITextPosition> c = document->CreatePosition(paragraph, 2);
    Text::IBookmark* bookmark = document->CreateBookmark(a.Get(), c.Get(), u"b");
    Text::IHyperLink* link = document->CreateHyperLink(a.Get(), c.Get());
    Odf::COdfExportContext context(0, document.Get(), nullptr);
    struct
    {
        const char* what;
        Korv::IObject* object;
        bool first;
        bool again;
    } const cases[] = {
        {"a bookmark is named", bookmark, true, false},
        {"a link is not", link, true, true},
        {"an object that is no text attribute", document.Get(), true, true},
    };
    // One context serves all cases and is asked twice about each object. The bookmark answers true
    // and then false, which tells a writer to skip it. The other two leave no mark and answer true
    // again.
    for (const auto& c : cases)
    {
        EXPECT_EQ(context.TryMarkWritten(c.object), c.first) << c.what;
        EXPECT_EQ(context.TryMarkWritten(c.object), c.again) << c.what;
    }
    // A null object counts as an error of the caller, not as something already written.
    EXPECT_THROW(context.TryMarkWritten(nullptr), Korv::CInternalError);
}
} // namespace
