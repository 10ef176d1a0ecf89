// The paragraph's archive.
#include "engine/paragraphimpl.h"

#include <utility>

namespace Text
{
void CParagraph::Serialize(Korv::CArchive& ar)
{
    SerializeStorage(ar);
    CBlock::Serialize(ar);
}

void CParagraph::SerializeStorage(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        m_content.Serialize(ar);
        return;
    }
    // Read aside and checked whole before it replaces anything.
    CParagraphContent loaded;
    loaded.Serialize(ar);
    m_content = std::move(loaded);
    m_content.SetCollections(GetNamedCollectionIfAttached(), GetAuxCollectionIfAttached());
    NoteAnchors();
}
} // namespace Text
