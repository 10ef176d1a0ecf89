/*
 * Forwards both directions to whichever repeat-object collection is current at the call, keeping
 * no state here.
 */
#include "tools/objectvaluetraits.h"

#include "engine/repeatobjectcollection.h"

namespace Text
{
void WriteSharedObject(Korv::CArchive& ar, Korv::IObject* object)
{
    CRepeatObjectCollection::Current().WriteObject(ar, object);
}

Korv::CPtr<Korv::IObject> ReadSharedObject(Korv::CArchive& ar)
{
    return CRepeatObjectCollection::Current().ReadObject(ar);
}
} // namespace Text
