// Any archivable object kept as bytes: written once into an image in memory (compressed when
// flags bit 0 is set) and read back as a new object as often as asked. The holder archives its
// image without recreating the object.
#pragma once

#include <text/api.h>

#include <korv/object.h>
#include <korv/string.h>

namespace Text
{
inline constexpr const char16_t* serializedObjectClassName = u"ZVK.Text.SerializedObject";

class TEXT_API ISerializedObject : public virtual Korv::IObject
{
public:
    // A new object read from the image; null when nothing is stored.
    virtual Korv::CPtr<Korv::IObject> Load() = 0;
    // Replaces the image and the name; a null object is an internal error.
    virtual void Store(Korv::IObject* object, int flags, const Korv::CUnicodeString& name) = 0;
    virtual Korv::CUnicodeString GetName() = 0;
};
} // namespace Text
