// The fallback that lets the word processor itself resave a file the .doc reader refused. No such
// program runs here, and none other stands in for it (it would open untrusted files), so the
// fallback always takes its "not installed" path and remembers that it did.
#pragma once

#include <korv/exception.h>
#include <korv/string.h>

#include <mutex>

namespace Doc
{
inline constexpr Korv::CError ERR_QLX_WORD_OLE_NOT_INSTALLED{u"ERR_QLX_WORD_OLE_NOT_INSTALLED"};
inline constexpr Korv::CError ERR_QLX_WORD_OLE_VERSION_IS_INCOMPATIBLE{u"ERR_QLX_WORD_OLE_VERSION_IS_INCOMPATIBLE"};
inline constexpr Korv::CError ERR_QLX_COMPATIBLE_WORD_OLE_NOT_FOUND_LAST_TIME{u"ERR_QLX_COMPATIBLE_WORD_OLE_NOT_FOUND_LAST_TIME"};

class CWordOleTools
{
public:
    enum TState
    {
        stateUnknown = 0,
        stateFound = 1,
        stateNotFound = 2,
    };

    virtual ~CWordOleTools() = default;

    // Resaves source at target as a Word 97-2003 document, or raises: after an earlier failure to
    // find the program "ERR_QLX_COMPATIBLE_WORD_OLE_NOT_FOUND_LAST_TIME", else
    // "ERR_QLX_WORD_OLE_NOT_INSTALLED", after which every later call fails the first way.
    void ResaveAsDoc(const Korv::CUnicodeString& source, const Korv::CUnicodeString& target);

    int GetState() const;

private:
    mutable std::mutex m_mutex;
    int m_state = stateUnknown;
};

} // namespace Doc
