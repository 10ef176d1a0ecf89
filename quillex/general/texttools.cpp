#include "general/texttools.h"

#include <korv/object.h>

#include <mutex>

namespace Quillex
{
namespace
{
std::mutex styleToolsLock;
Korv::CPtr<Text::IStyleTools>& CachedStyleTools()
{
    static Korv::CPtr<Text::IStyleTools> tools;
    return tools;
}
} // namespace

Text::IStyleTools* GetStyleTools()
{
    std::lock_guard<std::mutex> lock(styleToolsLock);
    Korv::CPtr<Text::IStyleTools>& tools = CachedStyleTools();
    if (!tools)
        tools = Korv::CreateObject<Text::IStyleTools>(Text::styleToolsClassName);
    return tools.Get();
}

void ReleaseStyleTools()
{
    std::lock_guard<std::mutex> lock(styleToolsLock);
    CachedStyleTools() = nullptr;
}

int ConvertMeasure(const Text::measure& m, int toUnit)
{
    Text::measure converted = m;
    if (!GetStyleTools()->ConvertMeasure(converted, toUnit, 0, Text::measure{Text::unitPoint, 12}))
        KORV_INTERNAL_ERROR();
    return converted.Value;
}

int ConvertMeasureOr(const Text::measure& m, int toUnit, int fallback)
{
    if (m.Unit == Text::unitNone)
        return fallback;
    Text::measure converted = m;
    if (!GetStyleTools()->ConvertMeasure(converted, toUnit, 0, Text::measure{}))
        return fallback;
    return converted.Value;
}
} // namespace Quillex
