// Objects stored as attribute values that decide themselves how they are copied, carried along,
// compared and named. Every operation has a default that implementations inherit.
#pragma once

#include <text/api.h>

#include <korv/object.h>

namespace Text
{
class ITextDocument;
class ITextPosition;

class TEXT_API ITextAttribute : public virtual Korv::IObject
{
public:
    // The copy for another place or document. Default: a copy through serialization, which
    // must again be a text attribute.
    virtual Korv::CPtr<Korv::IObject> Duplicate();
    // The object to use where the attribute is carried along without copying. Default: itself.
    virtual Korv::CPtr<Korv::IObject> Share();
    // Whether touching runs of equal attributes are joined after two paragraphs merge.
    virtual bool SpansLevels();
    // The value that text inserted with a pattern takes in this attribute's place; null: none.
    virtual Korv::CPtr<Korv::IObject> GetValueForInsertedText(ITextDocument* document, ITextPosition* start,
                                                              ITextPosition* end);
    // Named attributes are registered by name in their document.
    virtual bool IsNamed();
    virtual Korv::CUnicodeString GetName();
    // Default: both serialize to the same bytes; the document is not used.
    virtual bool IsEqual(ITextDocument* document, const ITextAttribute* other);
    virtual bool IsMergeable();
};
} // namespace Text
