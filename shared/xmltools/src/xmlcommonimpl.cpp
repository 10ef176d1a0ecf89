/*
 * Holds helpers for the other XML code: conversions between values and XML text, removal of
 * characters XML cannot carry, translation of exceptions into COM results, and start-up and
 * shutdown. HandleComException leaves its message in a text kept per thread, so GetComErrorText
 * has to be called on the thread where the error was handled. InitializeXmlTools registers the
 * text of the XML error and TerminateXmlTools takes it back.
 */
#include <xmltools/xmlcommonimpl.h>

#include <xmlplatform/limits.h>

#include <filesystem>
#include <system_error>

namespace
{
thread_local Korv::CUnicodeString t_comErrorText;

const Korv::CMessageText g_messages[] = {
    {u"ERR_XML_ERROR", u"The XML data is not valid."},
};

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}
} // namespace

// Callers count on this not returning. GetRequiredValue, for one, would otherwise hand back an
// empty string as if it were the value.
void ThrowXmlError()
{
    Korv::GenerateCheck(ERR_XML_ERROR, {}, {}, {});
}

Korv::CUnicodeString BoolToXmlString(bool value)
{
    return value ? u"true" : u"false";
}
Korv::CUnicodeString IntToXmlString(int value)
{
    return Korv::UnicodeStr(value, 10);
}
Korv::CUnicodeString Int64ToXmlString(long long value)
{
    return Korv::UnicodeStr(value, 10);
}
Korv::CUnicodeString DoubleToXmlString(double value)
{
    return Korv::UnicodeStr(value);
}

// The text is compared as it stands, without trimming, and value keeps its old content when false
// is returned.
bool ParseXmlBool(const Korv::CUnicodeString& text, bool& value)
{
    if (text == u"1" || text == u"true")
        value = true;
    else if (text == u"0" || text == u"false")
        value = false;
    else
        return false;
    return true;
}

// Length -1 means that the text ends at its null character. A null pointer gives an empty string
// whatever the length.
Korv::CUnicodeString MakeString(const char16_t* text, int length)
{
    if (!text)
        return {};
    if (length == -1)
        return Korv::CUnicodeString(text);
    KORV_ASSERT(length >= 0);
    return Korv::CUnicodeString(text, length);
}

bool IsXmlChar(char32_t ch)
{
    return ch == 0x9 || ch == 0xA || ch == 0xD || (ch >= 0x20 && ch <= 0xD7FF) ||
           (ch >= 0xE000 && ch <= 0xFFFD) || (ch >= 0x10000 && ch <= 0x10FFFF);
}

bool HasInvalidXmlChars(const Korv::CUnicodeString& text)
{
    for (char16_t c : text.Std())
        if (!IsXmlChar(c))
            return true;
    return false;
}

Korv::CUnicodeString ReplaceInvalidXmlChars(const Korv::CUnicodeString& text)
{
    const std::u16string& in = text.Std();
    size_t i = 0;
    while (i < in.size() && IsXmlChar(in[i]))
        ++i;
    if (i == in.size())
        return text; // the common case: nothing to leave out
    // The scan also stops at a surrogate pair, as each half alone fails IsXmlChar. The units a,
    // 0x01, 0xD83D, 0xDE00 come out as a, 0xD83D, 0xDE00: the control character is dropped and the
    // pair is kept whole.
    std::u16string out(in, 0, i);
    for (; i < in.size(); ++i)
    {
        char16_t c = in[i];
        if (IsHighSurrogate(c) && i + 1 < in.size() && IsLowSurrogate(in[i + 1]))
        {
            out += c;
            out += in[++i];
        }
        else if (IsXmlChar(c))
            out += c;
    }
    return Korv::CUnicodeString(std::move(out));
}

Korv::HRESULT ExceptionToHResult(const Korv::CException& exception)
{
    if (dynamic_cast<const Korv::CUserException*>(&exception))
        return Korv::E_ABORT;
    if (dynamic_cast<const Korv::CInternalError*>(&exception))
        return Korv::E_UNEXPECTED;
    if (auto* com = dynamic_cast<const Korv::CCOMException*>(&exception))
        return com->Result();
    // Without a code there is nothing to translate, so the exception goes on to the later tests.
    if (auto* file = dynamic_cast<const Korv::CFileException*>(&exception); file && file->Code() != 0)
        return Korv::HRESULT_FROM_WIN32(file->Code());
    if (auto* last = dynamic_cast<const Korv::CLastErrorException*>(&exception))
        return Korv::HRESULT_FROM_WIN32(last->Code());
    if (dynamic_cast<const Korv::CMemoryException*>(&exception))
        return Korv::E_OUTOFMEMORY;
    return Korv::E_FAIL;
}

Korv::HRESULT HandleComException(const Korv::CException& exception)
{
    // Out of memory is answered first, before any text is built, since that would need memory.
    if (dynamic_cast<const Korv::CMemoryException*>(&exception))
        return Korv::E_OUTOFMEMORY;
    try
    {
        Korv::HRESULT hr = ExceptionToHResult(exception);
        Korv::CUnicodeString text = exception.GetMessageText();
        if (auto* file = dynamic_cast<const Korv::CFileException*>(&exception))
            text += u"\t(" + file->FileName() + u")";
        SetComErrorText(text);
        return hr;
    }
    catch (const std::bad_alloc&)
    {
        return Korv::E_OUTOFMEMORY;
    }
    catch (const Korv::CException&)
    {
        return Korv::E_UNEXPECTED;
    }
}

Korv::HRESULT HandleCurrentComException()
{
    try
    {
        // Rethrows the exception being handled, so the function may be called only while a catch
        // block is running; elsewhere this ends the program.
        throw;
    }
    catch (const Korv::CException& e)
    {
        return HandleComException(e);
    }
    catch (const std::bad_alloc&)
    {
        return Korv::E_OUTOFMEMORY;
    }
    catch (...)
    {
        return Korv::E_UNEXPECTED;
    }
}

// An empty text leaves the earlier one in place.
void SetComErrorText(const Korv::CUnicodeString& text)
{
    if (!text.IsEmpty())
        t_comErrorText = text;
}

Korv::CUnicodeString GetComErrorText()
{
    return t_comErrorText;
}
void ClearComErrorText()
{
    t_comErrorText.Empty();
}

void MakeFolderOfPath(const Korv::CUnicodeString& path)
{
    std::filesystem::path folder = std::filesystem::path(path.ToUtf8()).parent_path();
    if (folder.empty())
        return;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return;
    // An error of the check above is not reported there; this call sets ec afresh and decides.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        Korv::ThrowFileException(Korv::CFileException::KindFromErrno(ec.value()),
                                 Korv::CUnicodeString::FromUtf8(folder.string()), ec.value());
}

void InitializeXmlTools()
{
    XmlPlatform::InitializeXmlPlatform();
    Korv::AddMessageTexts(g_messages, std::size(g_messages));
}

void TerminateXmlTools()
{
    // Undoes InitializeXmlTools in reverse order.
    Korv::RemoveMessageTexts(g_messages, std::size(g_messages));
    XmlPlatform::CleanupXmlPlatform();
}
