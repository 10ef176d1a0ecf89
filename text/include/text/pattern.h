// Detached descriptions of how text looks and what it carries: a format pattern holds a character
// style and format; an attribute pattern adds the data, string and object values met per
// attribute name and the unnamed objects (aux bodies) anchored to the characters. Every getter
// that fills an array empties it first unless it says it appends. No getter adds a reference to
// a plain pointer it returns.
#pragma once

#include <text/api.h>
#include <text/formats.h>

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

#include <vector>

namespace Text
{
class IBookmark;
class IHyperLink;
class IPicture;
class IStyle;
class ITextDocument;

class TEXT_API IFormatPattern : public virtual Korv::IObject
{
public:
    // The style, or null.
    virtual IStyle* GetStyle() const = 0;
    // Empty unless a format was stored.
    virtual CCharFormat GetCharFormat() const = 0;
};

class TEXT_API IAttributePattern : public virtual IFormatPattern
{
public:
    // A name with several values is listed once per value.
    virtual void GetDataAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) const = 0;
    virtual void GetDataAttributeValues(Korv::CArray<int>& values, const Korv::CUnicodeString& name) const = 0;
    virtual void GetStringAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) const = 0;
    virtual void GetStringAttributeValues(Korv::CArray<Korv::CUnicodeString>& values,
                                          const Korv::CUnicodeString& name) const = 0;
    // Leaves out the names of hyperlinks, pictures and bookmarks (exactly as spelled).
    virtual void GetObjectAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) const = 0;
    virtual void GetObjectAttributeValues(Korv::CArray<Korv::CPtr<Korv::IObject>>& values,
                                          const Korv::CUnicodeString& name) const = 0;
    virtual void GetObjectAttributeValues(std::vector<Korv::CPtr<Korv::IObject>>& values,
                                          const Korv::CUnicodeString& name) const = 0;
    // The first picture, or null.
    virtual IPicture* GetPicture() const = 0;
    // Appends the unnamed objects.
    virtual void GetObjects(std::vector<Korv::CPtr<Korv::IObject>>& objects) const = 0;
    // Makes the array a copy of the unnamed objects.
    virtual void GetObjects(Korv::CArray<Korv::CPtr<Korv::IObject>>& objects) const = 0;
    virtual void GetHyperLinks(Korv::CArray<Korv::CPtr<IHyperLink>>& links) const = 0;
    virtual void GetHyperLinks(std::vector<Korv::CPtr<IHyperLink>>& links) const = 0;
    virtual void GetBookmarks(Korv::CArray<Korv::CPtr<IBookmark>>& bookmarks) const = 0;
    virtual void GetBookmarks(std::vector<Korv::CPtr<IBookmark>>& bookmarks) const = 0;
};

// What each of two places has that the other lacks.
class TEXT_API IDiffAttributePattern : public virtual Korv::IObject
{
public:
    virtual IAttributePattern* GetFirstOnly() const = 0;
    virtual IAttributePattern* GetSecondOnly() const = 0;
};

// Which documents a pattern may be applied in.
class TEXT_API IPatternValidateCallback
{
public:
    virtual bool IsValidFor(ITextDocument* document) = 0;

protected:
    ~IPatternValidateCallback() = default;
};
} // namespace Text
