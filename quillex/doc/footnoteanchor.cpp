/*
 * Saves and restores a footnote anchor's two fields in one fixed order, and registers or
 * unregisters its class with the archive library.
 */
#include "doc/footnoteanchor.h"

#include <korv/archive.h>
#include <korv/object.h>

#include <typeinfo>

namespace Doc
{
void CFootnoteAnchor::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_noteNumber << m_automatic;
    else
        ar >> m_noteNumber >> m_automatic;
}

void RegisterDocStorages()
{
    Korv::RegisterClass<CFootnoteAnchor>(footnoteAnchorClassName);
}

void UnregisterDocStorages()
{
    Korv::UnregisterCreateObjectFunction(typeid(CFootnoteAnchor));
}
} // namespace Doc
