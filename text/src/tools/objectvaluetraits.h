// How the per-character containers compare and archive object references: by identity, and
// through the current repeat-object collection (internal error when none), so that an object met
// in many places is stored once. A loaded object of another kind than I gives null.
//
// The containers reach the repeat-object collection only through these traits; the two functions
// below are its one entry point for them.
#pragma once

#include <text/api.h>

#include <korv/archive.h>
#include <korv/object.h>

namespace Text
{
TEXT_API void WriteSharedObject(Korv::CArchive& ar, Korv::IObject* object);
TEXT_API Korv::CPtr<Korv::IObject> ReadSharedObject(Korv::CArchive& ar);

template <class I> struct CObjectValueTraits
{
    static bool Equal(const Korv::CPtr<I>& a, const Korv::CPtr<I>& b) { return a.Get() == b.Get(); }
    static void Store(Korv::CArchive& ar, const Korv::CPtr<I>& v) { WriteSharedObject(ar, v.Get()); }
    static void Load(Korv::CArchive& ar, Korv::CPtr<I>& v)
    {
        Korv::CPtr<Korv::IObject> read = ReadSharedObject(ar);
        v = dynamic_cast<I*>(read.Get());
    }
    static constexpr int minArchiveSize = 4;
};
} // namespace Text
