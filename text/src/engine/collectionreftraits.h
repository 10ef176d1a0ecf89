// How the per-character containers compare and archive collection references: by the identity of
// the object held, and through the current repeat-object collection (internal error when none),
// reached through the same entry point as the other object values.
// A loaded object of another kind than I gives an empty reference. The collection link is the
// holder's business and is not archived.
#pragma once

#include "engine/objectcollection.h"
#include "tools/objectvaluetraits.h"

#include <korv/archive.h>

namespace Text
{
template <class T> struct CRleValueTraits;

template <class I> struct CRleValueTraits<CCollectionRef<I>>
{
    static bool Equal(const CCollectionRef<I>& a, const CCollectionRef<I>& b) { return a.Get() == b.Get(); }
    static void Store(Korv::CArchive& ar, const CCollectionRef<I>& v)
    {
        WriteSharedObject(ar, v.Get());
    }
    static void Load(Korv::CArchive& ar, CCollectionRef<I>& v)
    {
        Korv::CPtr<Korv::IObject> read = ReadSharedObject(ar);
        v.SetObject(dynamic_cast<I*>(read.Get()));
    }
    static constexpr int minArchiveSize = 4;
};
} // namespace Text
