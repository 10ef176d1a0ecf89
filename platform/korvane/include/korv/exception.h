// The exception hierarchy of the base library, error and message ids, and the warning hook.
//
// Exceptions are thrown by value and caught by reference. CMemoryException also derives from
// std::bad_alloc, so a failing operator new (whose handler the base library installs) and our own
// raise are caught alike. Out-of-memory always propagates: CallWarningOnException and every loop
// that hands errors to Warning let it through.
//
// A check error's text is its catalogue text with %1, %2 and %3 replaced by its parameters. An
// internal error carries our own __FILE__ and __LINE__. A file error carries its kind and errno as
// its code; its text names the file (%1) and gives the code (%2).
#pragma once

#include <korv/base.h>
#include <korv/string.h>

#include <functional>
#include <new>

namespace Korv
{
using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
// A code of 0 or below is returned unchanged.
constexpr HRESULT HRESULT_FROM_WIN32(long code)
{
    return code <= 0 ? static_cast<HRESULT>(code)
                     : static_cast<HRESULT>((static_cast<std::uint32_t>(code) & 0xFFFFu) | 0x80070000u);
}

// An error id, raised as a check ("ERR_QLX_FILE_CORRUPT"). The text lives in the catalogue.
class CError
{
public:
    constexpr explicit CError(const char16_t* id) : m_id(id) {}
    const char16_t* Id() const { return m_id; }

private:
    const char16_t* m_id;
};

// A user-visible text id ("MSG_..."), resolved at the time of use.
class CMessage
{
public:
    constexpr explicit CMessage(const char16_t* id) : m_id(id) {}
    const char16_t* Id() const { return m_id; }
    KORV_API CUnicodeString UnicodeStr() const;

private:
    const char16_t* m_id;
};

inline constexpr CError ERR_BAD_ARCHIVE{u"ERR_BAD_ARCHIVE"};
inline constexpr CError ERR_BAD_TEXT_FILE{u"ERR_BAD_TEXT_FILE"};
// A path that names a folder, or a device, pipe or socket, where a file to read was wanted (%1).
inline constexpr CError ERR_FILE_IS_FOLDER{u"ERR_FILE_IS_FOLDER"};
inline constexpr CError ERR_FILE_NOT_REGULAR{u"ERR_FILE_NOT_REGULAR"};

class KORV_API CException
{
public:
    virtual ~CException();
    virtual CUnicodeString GetMessageText() const = 0;
    // UTF-8 form of GetMessageText, for diagnostics.
    std::string Describe() const { return GetMessageText().ToUtf8(); }
};

class KORV_API CMemoryException : public CException, public std::bad_alloc
{
public:
    CUnicodeString GetMessageText() const override;
    const char* what() const noexcept override { return "out of memory"; }
};

// Cancel, or the silent abort that ends a parse early.
class KORV_API CUserException : public CException
{
public:
    CUnicodeString GetMessageText() const override;
};

class KORV_API CInternalError : public CException
{
public:
    CInternalError(const char* file, int line, long lastError = 0)
        : m_file(file ? file : ""), m_line(line), m_lastError(lastError)
    {
    }
    CUnicodeString GetMessageText() const override;
    const std::string& File() const { return m_file; }
    int Line() const { return m_line; }
    long LastError() const { return m_lastError; }

private:
    std::string m_file;
    int m_line;
    long m_lastError;
};

class KORV_API CCheckException : public CException
{
public:
    CCheckException(const CError& error, CUnicodeString p1 = {}, CUnicodeString p2 = {},
                    CUnicodeString p3 = {})
        : m_id(error.Id()), m_params{std::move(p1), std::move(p2), std::move(p3)}
    {
    }
    CUnicodeString GetMessageText() const override;
    const CUnicodeString& ErrorId() const { return m_id; }
    bool Is(const CError& e) const { return m_id == e.Id(); }
    const CUnicodeString& Param(int i) const { return m_params[i]; }
    bool HasParameters() const;

private:
    CUnicodeString m_id;
    CUnicodeString m_params[3];
};

class KORV_API CFileException : public CException
{
public:
    enum TType
    {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
        alreadyExists = 15,
    };
    // ofFolder: the name is a folder's (a missing folder of a path is called a folder).
    CFileException(TType kind, CUnicodeString fileName, long code = 0, bool ofFolder = false)
        : m_kind(kind), m_fileName(std::move(fileName)), m_code(code), m_ofFolder(ofFolder)
    {
    }
    CUnicodeString GetMessageText() const override;
    TType Kind() const { return m_kind; }
    const CUnicodeString& FileName() const { return m_fileName; }
    long Code() const { return m_code; } // errno, 0 when none
    bool OfFolder() const { return m_ofFolder; }
    // The kind that an errno value stands for.
    static TType KindFromErrno(int err);

private:
    TType m_kind;
    CUnicodeString m_fileName;
    long m_code;
    bool m_ofFolder;
};

class KORV_API CCOMException : public CException
{
public:
    explicit CCOMException(HRESULT hr, CUnicodeString interfaceId = {})
        : m_hr(hr), m_interface(std::move(interfaceId))
    {
    }
    CUnicodeString GetMessageText() const override;
    HRESULT Result() const { return m_hr; }
    const CUnicodeString& InterfaceId() const { return m_interface; }

private:
    HRESULT m_hr;
    CUnicodeString m_interface;
};

class KORV_API CLastErrorException : public CException
{
public:
    explicit CLastErrorException(long code) : m_code(code) {}
    CUnicodeString GetMessageText() const override;
    long Code() const { return m_code; }

private:
    long m_code;
};

[[noreturn]] KORV_API void GenerateCheck(const CError& error, const CUnicodeString& p1 = {},
                                         const CUnicodeString& p2 = {}, const CUnicodeString& p3 = {});
[[noreturn]] KORV_API void GenerateCheckHRESULT(HRESULT hr);
// From errno; ENOMEM gives the memory exception.
[[noreturn]] KORV_API void GenerateCheckLastError();
[[noreturn]] KORV_API void GenerateInternalErrorWithCode(const char* file, int line, long lastError);
[[noreturn]] KORV_API void ThrowMemoryException();
[[noreturn]] KORV_API void ThrowUserException();
[[noreturn]] KORV_API void ThrowFileException(CFileException::TType kind, const CUnicodeString& fileName,
                                              long code = 0);

// Non-fatal exceptions go here and are dropped. Nothing is logged unless a hook is set.
using WarningHook = std::function<void(const CException&)>;
KORV_API void Warning(const CException& e);
KORV_API bool IsInsideWarning();
KORV_API WarningHook SetWarningHook(WarningHook hook); // answers the previous hook

// Runs f; a CException other than the memory exception goes to Warning. Memory always propagates.
template <class F> void CallWarningOnException(F&& f)
{
    try
    {
        f();
    }
    catch (const CMemoryException&)
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const CException& e)
    {
        Warning(e);
    }
}

// The English message catalogue. Each module adds its texts at start-up; an unknown id
// resolves to the id itself. Texts may hold %1, %2, %3 for a check error's parameters.
struct CMessageText
{
    const char16_t* id;
    const char16_t* text;
};
KORV_API void AddMessageTexts(const CMessageText* texts, size_t count);
KORV_API void RemoveMessageTexts(const CMessageText* texts, size_t count);
KORV_API CUnicodeString GetMessageText(const CUnicodeString& id);
} // namespace Korv
