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
template <class T> struct CStripValueTraits;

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

// Strips of collection references (the aux-body anchors of paragraphs) hold no value as an empty
// reference.
template <class I> struct CStripValueTraits<CCollectionRef<I>> : CRleValueTraits<CCollectionRef<I>>
{
    static CCollectionRef<I> EmptyValue() { return {}; }
};

// Strips of attribute values (the object strips of paragraphs); a loaded value is held without
// a collection until its owner registers it.
template <> struct CStripValueTraits<CNamedCollectionRef>
{
    static CNamedCollectionRef EmptyValue() { return {}; }
    static bool Equal(const CNamedCollectionRef& a, const CNamedCollectionRef& b) { return a.Get() == b.Get(); }
    static void Store(Korv::CArchive& ar, const CNamedCollectionRef& v)
    {
        WriteSharedObject(ar, v.Get());
    }
    static void Load(Korv::CArchive& ar, CNamedCollectionRef& v)
    {
        Korv::CPtr<Korv::IObject> read = ReadSharedObject(ar);
        v.Assign(read.Get(), nullptr);
    }
    static constexpr int minArchiveSize = 4;
};
} // namespace Text
