// Bookmarks, hyperlinks and pictures: the engine's attribute objects. Each carries a bag of named
// attributes, whose document is the object's document, and is copied for another document by its own
// Duplicate, within the current repeat-object operation.
//
// Archives: the own field (bookmark name, hyperlink target, picture image written as a whole
// object), then the attribute bag. A loaded object takes the operation's target document.
#pragma once

#include "engine/attributedobjectimpl.h"

#include <text/attributeobjects.h>

namespace Text
{
class TEXT_API CBookmark : public virtual IBookmark, public CAttributedObject
{
public:
    CBookmark() = default;
    CBookmark(ITextDocument* document, const Korv::CUnicodeString& name);

    Korv::CPtr<Korv::IObject> Duplicate() override;
    bool IsNamed() override { return true; }
    Korv::CUnicodeString GetName() override { return m_name; }
    // By name, exactly; the other must be a bookmark (internal error otherwise).
    bool IsEqual(ITextDocument* document, const ITextAttribute* other) override;
    Korv::CPtr<ITextRange> GetRange() override;
    void Serialize(Korv::CArchive& ar) override;

private:
    Korv::CUnicodeString m_name;
};

class TEXT_API CHyperLink : public virtual IHyperLink, public CAttributedObject
{
public:
    CHyperLink() = default;
    explicit CHyperLink(ITextDocument* document) : CAttributedObject(document) {}

    Korv::CPtr<Korv::IObject> Duplicate() override;
    Korv::CUnicodeString GetTarget() override { return m_target; }
    void SetTarget(const Korv::CUnicodeString& target) override { m_target = target; }
    Korv::CPtr<ITextRange> GetRange(ITextPosition* from) override;
    void Serialize(Korv::CArchive& ar) override;

private:
    Korv::CUnicodeString m_target;
};

class TEXT_API CPicture : public virtual IPicture, public CAttributedObject
{
public:
    CPicture() = default;
    explicit CPicture(ITextDocument* document) : CAttributedObject(document) {}

    Korv::CPtr<Korv::IObject> Duplicate() override;
    Korv::IObject* GetImage() override { return m_image.Get(); }
    void SetImage(Korv::IObject* image) override { m_image = image; }
    void Serialize(Korv::CArchive& ar) override;

private:
    Korv::CPtr<Korv::IObject> m_image;
};
} // namespace Text
