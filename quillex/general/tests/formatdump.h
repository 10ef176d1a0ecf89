// The character formats of a document's main text word by word, one line a word: what a cascade
// of style rules gave each piece of text, to hold against a committed file.
#pragma once

#include <testsupport/tempfolder.h>

#include <text/body.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/position.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace FrameworkTests
{
inline std::string FormatsByWord(Text::ITextDocument* document)
{
    Korv::CPtr<Text::ITextRange> range = document->GetBody()->GetRange();
    const std::u16string text = document->GetText(range->GetStart(), range->GetEnd(), 0).Std();
    const auto isGap = [](char16_t c) {
        return c <= u' ' || c == u'\u00A0' || c == u'\u2028' || c == u'\u2029' || c == u'\uFFFC';
    };
    std::string out;
    for (size_t at = 0; at < text.size();)
    {
        if (isGap(text[at]))
        {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !isGap(text[end]))
            ++end;
        Korv::CPtr<Text::ITextPosition> position =
            document->CreateMovedPosition(range->GetStart(), static_cast<int>(at));
        const Text::CCharFormat f = document->GetCharFormat(position.Get(), true);
        char line[200];
        std::snprintf(line, sizeof line, " effects=%02x/%02x size=%d:%d color=%08x bg=%08x font=", f.Flags & f.Mask & 0xFF,
                      f.Mask & 0xFF, f.Defines(Text::cfSize) ? f.Size.Unit : -1, f.Defines(Text::cfSize) ? f.Size.Value : 0,
                      f.Defines(Text::cfTextColor) ? f.TextColor : 0xFFFFFFFFu,
                      f.Defines(Text::cfBackgroundColor) ? f.BackgroundColor : 0xFFFFFFFFu);
        out += Korv::CUnicodeString(text.substr(at, end - at)).ToUtf8() + line +
               (f.Defines(Text::cfFontName) ? f.FontName.ToUtf8() : std::string("-")) + "\n";
        at = end;
    }
    return out;
}

// The text against the committed file; QUILLEX_UPDATE_GOLDENS=1 writes the file first.
inline void ExpectGoldenText(const std::string& path, const std::string& actual)
{
    if (std::getenv("QUILLEX_UPDATE_GOLDENS"))
        TestSupport::WriteFile(path, actual);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(actual, TestSupport::ReadFile(path)) << path;
}
} // namespace FrameworkTests
