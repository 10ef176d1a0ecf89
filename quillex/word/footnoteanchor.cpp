/*
 * Saves and loads a note mark's two fields in one fixed order, and registers its class by name and
 * unregisters it by type.
 */
#include "word/footnoteanchor.h"

#include <korv/archive.h>
#include <korv/object.h>

#include <typeinfo>

namespace Quillex
{
void CFootnoteAnchor::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_noteNumber << m_automatic;
    else
        ar >> m_noteNumber >> m_automatic;
}

void RegisterFootnoteAnchor()
{
    Korv::RegisterClass<CFootnoteAnchor>(footnoteAnchorClassName);
}

void UnregisterFootnoteAnchor()
{
    Korv::UnregisterCreateObjectFunction(typeid(CFootnoteAnchor));
}
} // namespace Quillex
