// Listener sources: typed sources for one listener interface, and the generic source whose
// listeners are told once that the source goes away. Sources hold no references on their
// listeners; a listener removes itself before it is destroyed.
#pragma once

#include <text/api.h>

#include <korv/object.h>

namespace Text
{
template <class T> class TEXT_API INotifySource : public virtual Korv::IObject
{
public:
    // Adding a listener twice is an internal error.
    virtual void AddListener(T* listener) = 0;
    // A listener that was never added is ignored.
    virtual void RemoveListener(T* listener) = 0;
};

// What a generic listener implements.
class TEXT_API IGenericNotifyListener : public virtual Korv::IObject
{
public:
    // Called once with the source while the source's owner is destroyed.
    virtual void OnSourceReleased(Korv::IObject* source) = 0;
};

class TEXT_API IGenericNotifySource : public virtual Korv::IObject
{
public:
    // The listener must be an IGenericNotifyListener (internal error otherwise).
    virtual void AddListener(Korv::IObject* listener) = 0;
    virtual void RemoveListener(Korv::IObject* listener) = 0;
};
} // namespace Text
