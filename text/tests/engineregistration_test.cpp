// What the engine registers when it loads: its creatable classes by name and the English texts
// of its error ids.
#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/serializedobject.h>
#include <text/style.h>
#include <text/styletools.h>
#include <text/table.h>
#include <text/textobject.h>
#include <text/textpositionsindex.h>

#include <korv/exception.h>
#include <korv/object.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Text;

namespace
{
// The pointer form of dynamic_cast answers null instead of throwing, so a wrong class and a null
// object both come out as false.
template <class I> bool Is(Korv::IObject* object)
{
    return dynamic_cast<I*>(object) != nullptr;
}

// One row of the table: the name given to the factory, and an instance of Is that tells whether
// the object created under it implements the expected interface. The name is a bare pointer, which
// the string literals below keep valid.
struct CRegistration
{
    const char16_t* name;
    std::function<bool(Korv::IObject*)> isInterface;
};
} // namespace

// Parallel fragments and parallel texts register themselves with their own classes.
TEST(EngineRegistration, EachNameCreatesItsClass)
{
    const std::vector<CRegistration> names = {
        {u"ZVK.Text.SerializedObject", Is<ISerializedObject>},
        {u"ZVK.Text.TextPositionsIndex", Is<ITextPositionsIndex>},
        {u"ZVK.Text.Aux", Is<IAuxBody>},
        {u"ZVK.Text.Block", Is<IBlock>},
        {u"ZVK.Text.Body", Is<IBody>},
        {u"ZVK.Text.BM", Is<IBookmark>},
        {u"ZVK.Text.TextDocument", Is<ITextDocument>},
        {u"ZVK.Text.Frame", Is<IFrame>},
        {u"ZVK.Text.HREF", Is<IHyperLink>},
        {u"ZVK.Text.List", Is<IList>},
        {u"ZVK.Text.ListItem", Is<IListItem>},
        {u"ZVK.Text.Paragraph", Is<IParagraph>},
        {u"ZVK.Text.Pct", Is<IPicture>},
        {u"ZVK.Text.TableCell", Is<ITableCell>},
        {u"ZVK.Text.Table", Is<ITable>},
        {u"ZVK.Text.TextObject", Is<ITextObject>},
        {u"ZVK.Text.Style", Is<IStyle>},
        {u"ZVK.Text.StyleTools", Is<IStyleTools>},
    };
    for (const CRegistration& r : names)
    {
        Korv::CPtr<Korv::IObject> object = Korv::DoCreateObject(r.name);
        // A name that creates nothing ends the test here, so the names after it go untried. A
        // wrong interface in the next check is only recorded, and the loop goes on.
        ASSERT_NE(object, nullptr) << Korv::CUnicodeString(r.name).ToUtf8();
        EXPECT_TRUE(r.isInterface(object.Get())) << Korv::CUnicodeString(r.name).ToUtf8();
    }
    // Creating by one name twice must give two documents with bodies of their own, not a shared
    // instance.
    Korv::CPtr<ITextDocument> a = Korv::CreateObject<ITextDocument>(textDocumentClassName);
    Korv::CPtr<ITextDocument> b = Korv::CreateObject<ITextDocument>(textDocumentClassName);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_NE(a->GetBody(), b->GetBody());
}

TEST(EngineRegistration, ErrorIdsHaveEnglishTexts)
{
    for (const char16_t* id :
         {u"ERR_TEXT_FRD_NOT_WHOLE_WORD", u"ERR_TEXT_TOO_LARGE", u"ERR_PARALLEL_TEXT_IS_NOT_INTEGRAL"})
    {
        const Korv::CUnicodeString text = Korv::GetMessageText(id);
        EXPECT_FALSE(text.IsEmpty()) << Korv::CUnicodeString(id).ToUtf8();
        // A lookup that handed back the id for an unknown message would pass the check for an
        // empty text, so the text must also differ from the id.
        EXPECT_NE(text, Korv::CUnicodeString(id));
    }
}
