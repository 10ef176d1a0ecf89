// The engine's attribute objects: bookmarks, hyperlinks and pictures. Each class's registered
// name is also the per-character object-attribute name under which the document attaches it.
#pragma once

#include <text/api.h>
#include <text/attributedobject.h>
#include <text/textattribute.h>

#include <korv/object.h>

namespace Text
{
class ITextPosition;
class ITextRange;

inline constexpr const char16_t* bookmarkClassName = u"ZVK.Text.BM";
inline constexpr const char16_t* hyperLinkClassName = u"ZVK.Text.HREF";
inline constexpr const char16_t* pictureClassName = u"ZVK.Text.Pct";

class TEXT_API IBookmark : public virtual ITextAttribute, public virtual IAttributedObject
{
public:
    Korv::CUnicodeString GetName() override = 0;
    // The first run of characters carrying this bookmark; null when none does.
    virtual Korv::CPtr<ITextRange> GetRange() = 0;
};

class TEXT_API IHyperLink : public virtual ITextAttribute, public virtual IAttributedObject
{
public:
    virtual Korv::CUnicodeString GetTarget() = 0;
    virtual void SetTarget(const Korv::CUnicodeString& target) = 0;
    // The first run at or after from (the document start when null) carrying this link.
    virtual Korv::CPtr<ITextRange> GetRange(ITextPosition* from) = 0;
};

class TEXT_API IPicture : public virtual ITextAttribute, public virtual IAttributedObject
{
public:
    // Opaque to the engine. No reference is added.
    virtual Korv::IObject* GetImage() = 0;
    virtual void SetImage(Korv::IObject* image) = 0;
};
} // namespace Text
