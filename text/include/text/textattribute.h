// Objects stored as attribute values that decide themselves how they are copied, carried along,
// compared and named. Every operation has a default that implementations inherit. The defaults
// live here, inline, so that libraries which see only these headers can implement the interface.
#pragma once

#include <text/api.h>

#include <korv/object.h>
#include <korv/string.h>

namespace Text
{
class ITextDocument;
class ITextPosition;

class TEXT_API ITextAttribute : public virtual Korv::IObject
{
public:
    // The copy for another place or document. Default: a copy through serialization, which
    // must again be a text attribute.
    virtual Korv::CPtr<Korv::IObject> Duplicate()
    {
        Korv::CPtr<Korv::IObject> copy = Korv::DuplicateObject(this);
        KORV_ASSERT(dynamic_cast<ITextAttribute*>(copy.Get()) != nullptr);
        return copy;
    }
    // The object to use where the attribute is carried along without copying. Default: itself.
    virtual Korv::CPtr<Korv::IObject> Share()
    {
        return Korv::CPtr<Korv::IObject>(this);
    }
    // Whether touching runs of equal attributes are joined after two paragraphs merge.
    virtual bool SpansLevels()
    {
        return false;
    }
    // The value that text inserted with a pattern takes in this attribute's place; null: none.
    virtual Korv::CPtr<Korv::IObject> GetValueForInsertedText(ITextDocument* /*document*/, ITextPosition* /*start*/,
                                                              ITextPosition* /*end*/)
    {
        return nullptr;
    }
    // Named attributes are registered by name in their document.
    virtual bool IsNamed()
    {
        return false;
    }
    virtual Korv::CUnicodeString GetName()
    {
        return {};
    }
    // Default: both serialize to the same bytes; the document is not used.
    virtual bool IsEqual(ITextDocument* /*document*/, const ITextAttribute* other)
    {
        return Korv::IsEqualBySerialization(this, other);
    }
    virtual bool IsMergeable()
    {
        return true;
    }
};
} // namespace Text
