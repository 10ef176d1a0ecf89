#include "doc/wordoletools.h"

#include <iterator>

namespace Doc
{
namespace
{
const Korv::CMessageText wordOleMessages[] = {
    {ERR_QLX_WORD_OLE_NOT_INSTALLED.Id(), u"Microsoft Word is not installed, so the document could not be converted by it."},
    {ERR_QLX_WORD_OLE_VERSION_IS_INCOMPATIBLE.Id(), u"The installed Microsoft Word is too old to convert the document."},
    {ERR_QLX_COMPATIBLE_WORD_OLE_NOT_FOUND_LAST_TIME.Id(),
     u"No compatible Microsoft Word was found the last time, so the document was not converted by it."},
};
} // namespace

void CWordOleTools::ResaveAsDoc(const Korv::CUnicodeString&, const Korv::CUnicodeString&)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state == stateNotFound)
            Korv::GenerateCheck(ERR_QLX_COMPATIBLE_WORD_OLE_NOT_FOUND_LAST_TIME);
        m_state = stateNotFound;
    }
    Korv::GenerateCheck(ERR_QLX_WORD_OLE_NOT_INSTALLED);
}

int CWordOleTools::GetState() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void AddWordOleMessages()
{
    Korv::AddMessageTexts(wordOleMessages, std::size(wordOleMessages));
}

void RemoveWordOleMessages()
{
    Korv::RemoveMessageTexts(wordOleMessages, std::size(wordOleMessages));
}
} // namespace Doc
