// Named paragraph and character styles and the per-frame collections that make and list them.
#pragma once

#include <text/api.h>
#include <text/attributedobject.h>
#include <text/formats.h>

#include <korv/containers.h>
#include <korv/object.h>

namespace Text
{
inline constexpr const char16_t* styleClassName = u"ZVK.Text.Style";

class TEXT_API IStyle : public virtual IAttributedObject
{
public:
    virtual Korv::CUnicodeString GetName() const = 0;
    virtual Korv::CUnicodeString GetDisplayName() const = 0;
    virtual void SetDisplayName(const Korv::CUnicodeString& name) = 0;
    // No reference is added; null when there is none.
    virtual IStyle* GetBaseStyle() const = 0;
    // Null clears it; the style must belong to the same collection.
    virtual void SetBaseStyle(IStyle* style) = 0;
    // Equal effective character and block formats.
    virtual bool HasSameFormats(IStyle* other) const = 0;
    // false: the style's own record (empty when it has none); true: the effective record along
    // its base chain.
    virtual CCharFormat GetCharFormat(bool effective) const = 0;
    virtual void SetCharFormat(const CCharFormat& format) = 0;
    virtual CBlockFormat GetBlockFormat(bool effective) const = 0;
    virtual void SetBlockFormat(const CBlockFormat& format) = 0;
    virtual IStyle* GetNextStyle() const = 0;
    virtual void SetNextStyle(IStyle* style) = 0;
};

class TEXT_API IStyleCollection : public virtual Korv::IObject
{
public:
    // The array is emptied, then every style is appended with a reference.
    virtual void GetStyles(Korv::CArray<Korv::CPtr<IStyle>>& styles) = 0;
    virtual void GetConstStyles(Korv::CArray<Korv::CPtr<const IStyle>>& styles) const = 0;
    // No reference is added; null when no style has the name.
    virtual IStyle* FindStyle(const Korv::CUnicodeString& name) const = 0;
    // A missing name is an internal error.
    virtual IStyle* GetStyle(const Korv::CUnicodeString& name) const = 0;
    // A new style under the name, in place of one listed there before.
    virtual IStyle* CreateStyle(const Korv::CUnicodeString& name) = 0;
    // A missing name is an internal error.
    virtual void DeleteStyle(const Korv::CUnicodeString& name) = 0;
};

class TEXT_API IStyleCollectionNotification
{
public:
    virtual void OnStyleAdded(IStyleCollection* collection, IStyle* style) = 0;
    virtual void OnStyleDeleted(IStyleCollection* collection, IStyle* style) = 0;
    virtual void OnStyleChanged(IStyleCollection* collection, IStyle* style) = 0;

protected:
    ~IStyleCollectionNotification() = default;
};
} // namespace Text
