/*
 * Turns errors into exceptions and exceptions into user-readable text. The exceptions carry ids
 * and parameters; the text is looked up in a shared catalogue only when GetMessageText is called,
 * and %1 to %3 are then filled in. Errors that cannot be thrown, such as those in destructors, go
 * to Warning, which passes them to one replaceable hook. The catalogue and the hook have a lock
 * each, and any thread may use them.
 */
#include <korv/exception.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace Korv
{
namespace
{
// Ids are copied but texts are kept as pointers, so a table's texts must stay in place until
// RemoveMessageTexts has taken them out.
struct Catalogue
{
    std::mutex lock;
    std::unordered_map<std::u16string, const char16_t*> texts;
};

Catalogue& GetCatalogue()
{
    // Built on first use, so static initialisers elsewhere can add texts whatever order they run
    // in.
    static Catalogue c;
    return c;
}

std::mutex& HookLock()
{
    static std::mutex m;
    return m;
}

WarningHook& Hook()
{
    static WarningHook h;
    return h;
}

// A count rather than a flag, since a hook may itself raise a warning; per thread, so that one
// thread's warning does not show in another.
thread_local int t_warningDepth = 0;

// One pass over the text, so that a marker inside a parameter (a name with "%20") stays as it is.
CUnicodeString Substitute(const CUnicodeString& text, const CUnicodeString* params)
{
    CUnicodeString out;
    for (int i = 0; i < text.Length(); ++i)
    {
        // Only %1 to %3 are markers: "%4" or a percent sign at the end is copied unchanged.
        if (text[i] == u'%' && i + 1 < text.Length() && text[i + 1] >= u'1' && text[i + 1] <= u'3')
        {
            out += params[text[i + 1] - u'1'];
            ++i;
        }
        else
            out += text[i];
    }
    return out;
}
} // namespace

void AddMessageTexts(const CMessageText* texts, size_t count)
{
    Catalogue& c = GetCatalogue();
    std::lock_guard g(c.lock);
    // An id that is already present takes the new text.
    for (size_t i = 0; i < count; ++i)
        c.texts[texts[i].id] = texts[i].text;
}

void RemoveMessageTexts(const CMessageText* texts, size_t count)
{
    Catalogue& c = GetCatalogue();
    std::lock_guard g(c.lock);
    for (size_t i = 0; i < count; ++i)
    {
        auto it = c.texts.find(texts[i].id);
        // Compares the pointers, not the characters: if another table has since replaced the text,
        // that one stays.
        if (it != c.texts.end() && it->second == texts[i].text)
            c.texts.erase(it);
    }
}

CUnicodeString GetMessageText(const CUnicodeString& id)
{
    Catalogue& c = GetCatalogue();
    std::lock_guard g(c.lock);
    auto it = c.texts.find(id.Std());
    // An unknown id is answered as its own text, so a missing entry still shows something.
    return it == c.texts.end() ? id : CUnicodeString(it->second);
}

CUnicodeString CMessage::UnicodeStr() const
{
    return GetMessageText(CUnicodeString(m_id));
}

CException::~CException() = default;

CUnicodeString CMemoryException::GetMessageText() const
{
    return Korv::GetMessageText(u"ERR_OUT_OF_MEMORY");
}
CUnicodeString CUserException::GetMessageText() const
{
    return Korv::GetMessageText(u"ERR_USER_CANCEL");
}

CUnicodeString CInternalError::GetMessageText() const
{
    CUnicodeString text = Korv::GetMessageText(u"ERR_INTERNAL");
    CUnicodeString params[3] = {CUnicodeString::FromUtf8(m_file), Korv::UnicodeStr(m_line),
                                Korv::UnicodeStr(static_cast<long long>(m_lastError))};
    // Getting the id back means the catalogue has no such text. The fallback keeps the file and
    // line, which the bare id would lose.
    if (text == u"ERR_INTERNAL")
        return u"Internal error at " + params[0] + u":" + params[1];
    return Substitute(text, params);
}

bool CCheckException::HasParameters() const
{
    return !m_params[0].IsEmpty() || !m_params[1].IsEmpty() || !m_params[2].IsEmpty();
}

CUnicodeString CCheckException::GetMessageText() const
{
    return Substitute(Korv::GetMessageText(m_id), m_params);
}

// Several errors share a kind, as EACCES and EROFS are both accessDenied; whatever is not listed
// becomes generic.
CFileException::TType CFileException::KindFromErrno(int err)
{
    switch (err)
    {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENAMETOOLONG:
    case ENOTDIR:
    case EINVAL:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    case ETXTBSY:
    case EBUSY:
        return sharingViolation;
    case ENOSPC:
    case EDQUOT:
        return diskFull;
    case EEXIST:
        return alreadyExists;
    default:
        return generic;
    }
}

CUnicodeString CFileException::GetMessageText() const
{
    // Indexed by the value of m_kind, so the order must follow TType. A new kind needs an entry
    // here and a higher bound in the test below, or it reads as generic.
    static const char16_t* const ids[] = {u"ERR_FILE_NONE",           u"ERR_FILE_GENERIC",
                                          u"ERR_FILE_NOT_FOUND",      u"ERR_FILE_BAD_PATH",
                                          u"ERR_FILE_TOO_MANY_OPEN",  u"ERR_FILE_ACCESS_DENIED",
                                          u"ERR_FILE_INVALID",        u"ERR_FILE_REMOVE_CURRENT_DIR",
                                          u"ERR_FILE_DIRECTORY_FULL", u"ERR_FILE_BAD_SEEK",
                                          u"ERR_FILE_HARD_IO",        u"ERR_FILE_SHARING_VIOLATION",
                                          u"ERR_FILE_LOCK_VIOLATION", u"ERR_FILE_DISK_FULL",
                                          u"ERR_FILE_END_OF_FILE",    u"ERR_FILE_ALREADY_EXISTS"};
    int k = static_cast<int>(m_kind);
    CUnicodeString params[3] = {m_fileName, Korv::UnicodeStr(static_cast<long long>(m_code)), {}};
    CUnicodeString id = k >= 0 && k < 16 ? ids[k] : u"ERR_FILE_GENERIC";
    if (m_ofFolder && m_kind == fileNotFound)
        id = u"ERR_FOLDER_NOT_FOUND";
    return Substitute(Korv::GetMessageText(id), params);
}

CUnicodeString CCOMException::GetMessageText() const
{
    // Printed as eight hexadecimal digits, the usual form: E_FAIL shows as 0x80004005.
    CUnicodeString params[3] = {FormatString("0x%08X", static_cast<unsigned>(m_hr)), m_interface, {}};
    return Substitute(Korv::GetMessageText(u"ERR_COM"), params);
}

CUnicodeString CLastErrorException::GetMessageText() const
{
    CUnicodeString params[3] = {Korv::UnicodeStr(static_cast<long long>(m_code)),
                                CUnicodeString::FromUtf8(std::strerror(static_cast<int>(m_code))),
                                {}};
    return Substitute(Korv::GetMessageText(u"ERR_SYSTEM"), params);
}

void GenerateInternalError(const char* file, int line)
{
    throw CInternalError(file, line);
}
void GenerateInternalErrorWithCode(const char* file, int line, long lastError)
{
    throw CInternalError(file, line, lastError);
}

void GenerateCheck(const CError& error, const CUnicodeString& p1, const CUnicodeString& p2,
                   const CUnicodeString& p3)
{
    throw CCheckException(error, p1, p2, p3);
}

// Throws for every value, success codes included, so the caller tests hr first. Lack of memory and
// cancelling get their own types, to be caught as such wherever they arise.
void GenerateCheckHRESULT(HRESULT hr)
{
    if (hr == E_OUTOFMEMORY)
        throw CMemoryException();
    if (hr == E_ABORT)
        throw CUserException();
    throw CCOMException(hr);
}

void GenerateCheckLastError()
{
    // Read before anything else can change it; for the same reason, call this directly after the
    // call that failed.
    int err = errno;
    if (err == ENOMEM)
        throw CMemoryException();
    throw CLastErrorException(err);
}

void ThrowMemoryException()
{
    throw CMemoryException();
}
void ThrowUserException()
{
    throw CUserException();
}
void ThrowFileException(CFileException::TType kind, const CUnicodeString& fileName, long code)
{
    throw CFileException(kind, fileName, code);
}

void Warning(const CException& e)
{
    // Destructors call this on their way out, also when memory ran out: copying the hook may need
    // memory, and without it the warning is dropped rather than raised.
    WarningHook hook;
    try
    {
        std::lock_guard g(HookLock());
        // Copied under the lock but run outside it, so a hook may call Warning or SetWarningHook
        // without a deadlock.
        hook = Hook();
    }
    catch (...)
    {
        return;
    }
    if (!hook)
        return;
    ++t_warningDepth;
    try
    {
        hook(e);
    }
    catch (...)
    {
        // A failing hook must not turn a warning into an error.
    }
    // Reached also after a failing hook, as the handler above swallows everything; the count stays
    // balanced.
    --t_warningDepth;
}

// Lets code that runs within a hook hold back warnings of its own, as the destructor of
// CTempExportFile does.
bool IsInsideWarning()
{
    return t_warningDepth > 0;
}

// Answers the previous hook, so that a caller can put it back later. An empty hook turns warnings
// off.
WarningHook SetWarningHook(WarningHook hook)
{
    std::lock_guard g(HookLock());
    std::swap(Hook(), hook);
    return hook;
}
} // namespace Korv
