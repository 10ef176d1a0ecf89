// A detached copy of a stretch of text with its per-character attributes, read from outside the
// engine: which attributes its characters carry and over which runs, each run a range of the
// document the copy was taken from.
#pragma once

#include <text/api.h>

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

namespace Text
{
class IAuxBody;
class IBookmark;
class IHyperLink;
class IPicture;
class ITextAttribute;
class ITextRange;

using CTextRanges = Korv::CArray<Korv::CPtr<ITextRange>>;
using CObjectValues = Korv::CArray<Korv::CPtr<Korv::IObject>>;

class TEXT_API IAttributedRange : public virtual Korv::IObject
{
public:
    virtual int GetLength() = 0;
    virtual void GetDataAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) = 0;
    virtual void GetDataAttributeRuns(const Korv::CUnicodeString& name, Korv::CArray<int>& values,
                                      CTextRanges& ranges) = 0;
    virtual void GetStringAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) = 0;
    virtual void GetStringAttributeRuns(const Korv::CUnicodeString& name, Korv::CArray<Korv::CUnicodeString>& values,
                                        CTextRanges& ranges) = 0;
    // Without the pictures, hyperlinks and bookmarks, which have queries of their own.
    virtual void GetObjectAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) = 0;
    virtual void GetObjectAttributeRuns(const Korv::CUnicodeString& name, CObjectValues& values,
                                        CTextRanges& ranges) = 0;
    // Values that are not text attributes are reported as null.
    virtual void GetObjectAttributeRuns(const Korv::CUnicodeString& name,
                                        Korv::CArray<Korv::CPtr<ITextAttribute>>& values, CTextRanges& ranges) = 0;
    virtual void GetPictures(Korv::CArray<Korv::CPtr<IPicture>>& pictures, CTextRanges& ranges) = 0;
    virtual void GetPictures(CObjectValues& pictures, CTextRanges& ranges) = 0;
    // The aux bodies anchored in the range, with their anchor runs.
    virtual void GetReferencedObjects(Korv::CArray<Korv::CPtr<IAuxBody>>& objects, CTextRanges& ranges) = 0;
    virtual void GetReferencedObjects(CObjectValues& objects, CTextRanges& ranges) = 0;
    virtual void GetHyperLinks(Korv::CArray<Korv::CPtr<IHyperLink>>& links, CTextRanges& ranges) = 0;
    virtual void GetHyperLinks(CObjectValues& links, CTextRanges& ranges) = 0;
    virtual void GetBookmarks(Korv::CArray<Korv::CPtr<IBookmark>>& bookmarks, CTextRanges& ranges) = 0;
    virtual void GetBookmarks(CObjectValues& bookmarks, CTextRanges& ranges) = 0;
};
} // namespace Text
