// An optional provider of system parameters that a host may register as
// "ZVK.SystemParametersInfo"; the engine asks it for the screen resolution.
#pragma once

#include <text/api.h>

#include <korv/object.h>

namespace Text
{
inline constexpr const char16_t* systemParametersInfoClassName = u"ZVK.SystemParametersInfo";

class TEXT_API ISystemParametersInfo : public virtual Korv::IObject
{
public:
    // Dots per inch of the screen.
    virtual int GetScreenDpi() = 0;
};
} // namespace Text
