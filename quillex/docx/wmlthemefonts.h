// The theme part's font scheme as the formatting context asks for it.
#pragma once

#include "docx/wmlformat.h"
#include "drawingml/themepart.h"

namespace OXml
{
class CWmlThemeFonts : public IWmlThemeFonts
{
public:
    explicit CWmlThemeFonts(const Korv::CUnicodeString& path) : m_theme(path) {}
    Korv::CUnicodeString GetFontTypeface(int themeFont) const override { return m_theme.GetFontTypeface(themeFont); }

private:
    CThemePart m_theme;
};
} // namespace OXml
