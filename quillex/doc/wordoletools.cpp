/*
 * Refuses every resave by raising; a state behind a mutex tells the first call from later ones.
 */
#include "doc/wordoletools.h"

#include <iterator>

namespace Doc
{
void CWordOleTools::ResaveAsDoc(const Korv::CUnicodeString&, const Korv::CUnicodeString&)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state == stateNotFound)
            Korv::GenerateCheck(ERR_QLX_COMPATIBLE_WORD_OLE_NOT_FOUND_LAST_TIME);
        // Set before the raise, so the next call sees it.
        m_state = stateNotFound;
    }
    Korv::GenerateCheck(ERR_QLX_WORD_OLE_NOT_INSTALLED);
}

int CWordOleTools::GetState() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

} // namespace Doc
