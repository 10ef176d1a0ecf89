/*
 * Finds the screen's dots per inch, from a registered provider object if there is one and
 * otherwise from the platform layer or a fixed 96.
 */
#include "format/screenresolution.h"

#include <text/systemparametersinfo.h>

#if __has_include(<win/platform.h>)
#include <win/platform.h>
#define TEXT_HAVE_PLATFORM_SCREEN 1
#endif

namespace Text
{
namespace
{
int PlatformScreenDpi()
{
#ifdef TEXT_HAVE_PLATFORM_SCREEN
    return Platform::GetScreenDpi();
#else
    return 96; // the platform layer's answer, until it is linked
#endif
}
} // namespace

int GetScreenResolution()
{
    // Tested first, so that an object is created only under a registered name.
    if (Korv::IsRegisteredClassName(systemParametersInfoClassName))
    {
        Korv::CPtr<ISystemParametersInfo> info =
            Korv::CreateObject<ISystemParametersInfo>(systemParametersInfoClassName);
        return info->GetScreenDpi();
    }
    return PlatformScreenDpi();
}
} // namespace Text
