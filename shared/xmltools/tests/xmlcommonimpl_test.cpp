/*
 * Checks the helpers that convert values to and from XML text and those that turn exceptions into
 * result codes. Most tests run a table of cases through one function. Error handling has two
 * layers: ExceptionToHResult picks the code, and HandleComException also publishes a message that
 * GetComErrorText reads back. That message outlives the call, so the test clears it before it
 * starts.
 */
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

using Korv::CUnicodeString;

TEST(XmlValueText, ParseXmlBoolIsExact)
{
    struct Case
    {
        const char16_t* text;
        bool ok;
        bool value;
    } cases[] = {{u"1", true, true},      {u"true", true, true},  {u"0", true, false},
                 {u"false", true, false}, {u"True", false, true}, {u" true", false, true},
                 {u"yes", false, true},   {u"", false, true}};
    for (const Case& c : cases)
    {
        // Set to true for each case: a refused text must leave it alone, which is why the rows
        // with ok false expect true.
        bool value = true;
        EXPECT_EQ(ParseXmlBool(c.text, value), c.ok) << CUnicodeString(c.text).ToUtf8();
        EXPECT_EQ(value, c.value) << CUnicodeString(c.text).ToUtf8();
    }
    EXPECT_EQ(BoolToXmlString(false), CUnicodeString(u"false"));
    EXPECT_EQ(Int64ToXmlString(-9000000000LL), CUnicodeString(u"-9000000000"));
    EXPECT_EQ(DoubleToXmlString(0.1), CUnicodeString(u"0.1"));
    EXPECT_EQ(MakeString(nullptr, 5), CUnicodeString());
    EXPECT_EQ(MakeString(u"abcdef", 3), CUnicodeString(u"abc"));
    // A length of -1 means up to the terminating zero; -2 is refused.
    EXPECT_EQ(MakeString(u"abc", -1), CUnicodeString(u"abc"));
    EXPECT_THROW(MakeString(u"abc", -2), Korv::CInternalError);
}

TEST(XmlValueText, CharactersXmlCannotCarryAreLeftOut)
{
    struct Case
    {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"a\tb\nc\rd", u"a\tb\nc\rd"},
        {u"a\u0001b\u000Bc", u"abc"},
        {u"\uFFFE\uFFFFx\uFFFD", u"x\uFFFD"},
        {u"\U0001F600", u"\U0001F600"},                                // a pair stays whole
        {std::u16string(u"a") + char16_t(0xD800) + u"b", u"ab"},       // lone high surrogate
        {std::u16string(u"a") + char16_t(0xDC00), u"a"},               // lone low surrogate
        {std::u16string(1, char16_t(0xDC00)) + char16_t(0xD800), u""}, // reversed pair
    };
    // Despite the function's name, bad characters are dropped without a substitute: U+0001 and
    // U+000B vanish, while tab, line feed and carriage return stay.
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceInvalidXmlChars(CUnicodeString(c.in)).Std(), c.out);
}

TEST(XmlResultCodes, ExceptionsMapToResultCodes)
{
    struct Case
    {
        // A reference keeps the derived type, which a copy would slice off. Brace initialization
        // extends the life of each temporary to that of the array.
        const Korv::CException& e;
        Korv::HRESULT hr;
    } cases[] = {
        {Korv::CUserException(), Korv::E_ABORT},
        {Korv::CInternalError(__FILE__, __LINE__), Korv::E_UNEXPECTED},
        {Korv::CCOMException(static_cast<Korv::HRESULT>(0x80070020u)),
         static_cast<Korv::HRESULT>(0x80070020u)},
        {Korv::CFileException(Korv::CFileException::fileNotFound, u"/x", 2),
         static_cast<Korv::HRESULT>(0x80070002u)},
        {Korv::CFileException(Korv::CFileException::generic, u"/x", 0), Korv::E_FAIL},
        {Korv::CLastErrorException(5), static_cast<Korv::HRESULT>(0x80070005u)},
        {Korv::CCheckException(ERR_XML_ERROR), Korv::E_FAIL},
    };
    // System error numbers land in the low 16 bits of 0x80070000, so 5 gives 0x80070005. A file
    // exception with error 0 has no number to pass on and gives E_FAIL.
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionToHResult(c.e), c.hr) << c.e.Describe();
}

TEST(XmlResultCodes, HandlingPublishesTheMessage)
{
    ClearComErrorText();
    // Running out of memory yields its code but publishes no text.
    EXPECT_EQ(HandleComException(Korv::CMemoryException()), Korv::E_OUTOFMEMORY);
    EXPECT_TRUE(GetComErrorText().IsEmpty());

    Korv::CCheckException check(ERR_XML_ERROR);
    EXPECT_EQ(HandleComException(check), Korv::E_FAIL);
    EXPECT_EQ(GetComErrorText(), check.GetMessageText());

    Korv::CFileException file(Korv::CFileException::fileNotFound, u"/data/a.xml", 2);
    HandleComException(file);
    // For a file exception the path follows the message, after a tab and in parentheses.
    EXPECT_EQ(GetComErrorText(), file.GetMessageText() + u"\t(/data/a.xml)");

    try
    {
        throw std::runtime_error("not ours");
    }
    catch (...)
    {
        // Takes no argument and works on the exception being handled, so it has to be called
        // inside the catch block.
        EXPECT_EQ(HandleCurrentComException(), Korv::E_UNEXPECTED);
    }
}
