/*
 * Checks how errors become message texts and how failures travel to the caller as exceptions.
 * Texts are looked up by id in a catalogue that can be extended and reduced at run time, and
 * parameters then replace the numbered markers. Other tests call the allocation handler, the
 * HRESULT check and the warning wrapper directly and look at what is thrown. The catalogue and the
 * warning hook are shared state, so a test that changes them puts them back.
 */
#include <korv/exception.h>
#include <korv/file.h>

#include <gtest/gtest.h>

#include <new>
#include <vector>

using namespace Korv;

TEST(Messages, CatalogueTextsAndParameters)
{
    // The base library's own ids have texts from its start-up; an unknown id shows as itself.
    EXPECT_NE(GetMessageText(u"ERR_BAD_ARCHIVE"), u"ERR_BAD_ARCHIVE");
    EXPECT_EQ(GetMessageText(u"MSG_NOBODY_KNOWS"), u"MSG_NOBODY_KNOWS");
    EXPECT_EQ(CMessage(u"MSG_NOBODY_KNOWS").UnicodeStr(), u"MSG_NOBODY_KNOWS");

    CCheckException bad(ERR_BAD_ARCHIVE, u"doc.mltd");
    EXPECT_TRUE(bad.Is(ERR_BAD_ARCHIVE));
    EXPECT_TRUE(bad.HasParameters());
    // The text has a %1 marker that the file name replaces, in quotes; the next check makes sure
    // that no marker is left over.
    EXPECT_NE(bad.GetMessageText().Find(u"\"doc.mltd\""), -1);
    EXPECT_EQ(bad.GetMessageText().Find(u"%1"), -1);

    // The markers stand in reverse order, so a, b, c must give c-b-a. That shows parameters are
    // chosen by number and not by position.
    static const CMessageText texts[] = {{u"ERR_T_THREE", u"%3-%2-%1"}};
    AddMessageTexts(texts, 1);
    EXPECT_EQ(CCheckException(CError(u"ERR_T_THREE"), u"a", u"b", u"c").GetMessageText(), u"c-b-a");
    // A parameter is inserted as it is: markers inside it (an escaped "%20" in a name) stay text.
    EXPECT_EQ(CCheckException(CError(u"ERR_T_THREE"), u"a%20b", u"%3", u"c").GetMessageText(), u"c-%3-a%20b");
    EXPECT_FALSE(CCheckException(CError(u"ERR_T_THREE")).HasParameters());
    RemoveMessageTexts(texts, 1);
    EXPECT_EQ(GetMessageText(u"ERR_T_THREE"), u"ERR_T_THREE");

    // Every file error kind has a text of its own, naming the file.
    for (int kind = 0; kind <= CFileException::alreadyExists; ++kind)
    {
        CFileException e(static_cast<CFileException::TType>(kind), u"/x/y.doc", 2);
        // An id without a text is shown as itself, so finding ERR_ here would mean that this kind
        // has no text.
        EXPECT_EQ(e.GetMessageText().Find(u"ERR_"), -1) << kind;
    }
    CInternalError internal("rtflexer.cpp", 60);
    EXPECT_NE(internal.GetMessageText().Find(u"rtflexer.cpp"), -1);
    EXPECT_NE(internal.GetMessageText().Find(u"60"), -1);
    EXPECT_EQ(CMemoryException().GetMessageText().Find(u"ERR_"), -1);
    EXPECT_EQ(CUserException().GetMessageText().Find(u"ERR_"), -1);
    EXPECT_NE(CCOMException(E_FAIL).GetMessageText().Find(u"0x80004005"), -1);
    EXPECT_NE(CLastErrorException(2).GetMessageText().Find(u"2"), -1);
}

TEST(Messages, FailedAllocationRaisesTheMemoryException)
{
    // The handler the base library installed turns a failed new into CMemoryException.
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    // Calling the handler directly tests the conversion without having to exhaust memory.
    EXPECT_THROW(handler(), CMemoryException);
    // Running out of memory and a user abort have exception types of their own; E_ACCESSDENIED
    // below arrives as a CCOMException that carries the code.
    EXPECT_THROW(GenerateCheckHRESULT(E_OUTOFMEMORY), CMemoryException);
    EXPECT_THROW(GenerateCheckHRESULT(E_ABORT), CUserException);
    try
    {
        GenerateCheckHRESULT(E_ACCESSDENIED);
    }
    catch (const CCOMException& e)
    {
        EXPECT_EQ(e.Result(), E_ACCESSDENIED);
    }
    // A nonzero Win32 code goes into the low 16 bits below the failure bit and facility 7, so 2
    // becomes 0x80070002. Zero stays 0, which means success.
    EXPECT_EQ(HRESULT_FROM_WIN32(2), static_cast<HRESULT>(0x80070002u));
    EXPECT_EQ(HRESULT_FROM_WIN32(0), 0);
}

TEST(Messages, WarningsGoToTheHookAndMemoryAlwaysPropagates)
{
    std::vector<std::string> seen;
    bool inside = false;
    WarningHook previous = SetWarningHook(
        [&](const CException& e)
        {
            // The flag has to be read while the hook runs, because it is false again once the
            // warning is over.
            inside = IsInsideWarning();
            seen.push_back(e.Describe());
        });
    CallWarningOnException([] { ThrowUserException(); });
    CallWarningOnException([] { ThrowFileException(CFileException::accessDenied, u"f"); });
    EXPECT_THROW(CallWarningOnException([] { ThrowMemoryException(); }), CMemoryException);
    EXPECT_THROW(CallWarningOnException([] { throw std::bad_alloc(); }), std::bad_alloc);
    // Four calls were made, but the two memory failures went through to the caller without
    // reaching the hook.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(IsInsideWarning());
    // The hook refers to locals of this test, so it must be replaced before they go out of scope.
    SetWarningHook(previous);
}
