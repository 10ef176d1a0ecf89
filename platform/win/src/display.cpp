#include <win/platform.h>

namespace Platform
{
namespace
{
constexpr std::uint32_t Rgb(unsigned r, unsigned g, unsigned b)
{
    return r | g << 8 | b << 16;
}

// The classic desktop scheme, by system colour index.
constexpr std::uint32_t classicColors[31] = {
    Rgb(212, 208, 200), // scroll bar
    Rgb(58, 110, 165),  // desktop background
    Rgb(10, 36, 106),   // active caption
    Rgb(128, 128, 128), // inactive caption
    Rgb(212, 208, 200), // menu
    Rgb(255, 255, 255), // window
    Rgb(0, 0, 0),       // window frame
    Rgb(0, 0, 0),       // menu text
    Rgb(0, 0, 0),       // window text
    Rgb(255, 255, 255), // caption text
    Rgb(212, 208, 200), // active border
    Rgb(212, 208, 200), // inactive border
    Rgb(128, 128, 128), // application workspace
    Rgb(10, 36, 106),   // highlight
    Rgb(255, 255, 255), // highlight text
    Rgb(212, 208, 200), // button face
    Rgb(128, 128, 128), // button shadow
    Rgb(128, 128, 128), // grey text
    Rgb(0, 0, 0),       // button text
    Rgb(212, 208, 200), // inactive caption text
    Rgb(255, 255, 255), // button highlight
    Rgb(64, 64, 64),    // 3-D dark shadow
    Rgb(212, 208, 200), // 3-D light
    Rgb(0, 0, 0),       // tooltip text
    Rgb(255, 255, 225), // tooltip background
    Rgb(181, 181, 181), // alternate button face
    Rgb(0, 0, 128),     // hot-tracked item
    Rgb(166, 202, 240), // active caption gradient
    Rgb(192, 192, 192), // inactive caption gradient
    Rgb(10, 36, 106),   // menu highlight (flat menus take the highlight colour)
    Rgb(212, 208, 200), // menu bar (the menu colour)
};
} // namespace

int GetScreenDpi()
{
    return 96;
}

std::uint32_t GetSysColor(int index)
{
    if (index < 0 || index >= static_cast<int>(sizeof classicColors / sizeof classicColors[0]))
        return 0;
    return classicColors[index];
}
} // namespace Platform
