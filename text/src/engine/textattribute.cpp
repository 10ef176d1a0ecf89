// The default behaviour of text attributes, inherited by every implementation.
#include <text/textattribute.h>

namespace Text
{
Korv::CPtr<Korv::IObject> ITextAttribute::Duplicate()
{
    Korv::CPtr<Korv::IObject> copy = Korv::DuplicateObject(this);
    KORV_ASSERT(dynamic_cast<ITextAttribute*>(copy.Get()) != nullptr);
    return copy;
}

Korv::CPtr<Korv::IObject> ITextAttribute::Share()
{
    return Korv::CPtr<Korv::IObject>(this);
}

bool ITextAttribute::SpansLevels()
{
    return false;
}

Korv::CPtr<Korv::IObject> ITextAttribute::GetValueForInsertedText(ITextDocument*, ITextPosition*,
                                                                  ITextPosition*)
{
    return nullptr;
}

bool ITextAttribute::IsNamed()
{
    return false;
}

Korv::CUnicodeString ITextAttribute::GetName()
{
    return {};
}

bool ITextAttribute::IsEqual(ITextDocument*, const ITextAttribute* other)
{
    return Korv::IsEqualBySerialization(this, other);
}

bool ITextAttribute::IsMergeable()
{
    return true;
}
} // namespace Text
