// Text of imported documents as the plain text filter writes it, and LibreOffice's text of a
// fixture to compare it with.
#pragma once

#include "frameworktestsupport.h"
#include "general/plaintextfilter.h"

#include <text/document.h>

#include <string>

namespace DocxTests
{
// The document as the plain text filter writes it, in UTF-8 with LF line ends and without U+FFFC,
// each paragraph ended.
inline std::string PlainText(Text::ITextDocument& document)
{
    FrameworkTests::CTempFolder folder;
    const Korv::CUnicodeString path = folder.File(u"out.txt");
    Quillex::CreatePlainTextFilter()->Export(&document, path, nullptr, nullptr);
    const Korv::CString bytes = FrameworkTests::ReadFile(path);
    std::u16string text;
    for (int i = 2; i + 1 < bytes.Length(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes.Bytes()[i]) |
                                             static_cast<unsigned char>(bytes.Bytes()[i + 1]) << 8));
    Korv::CUnicodeString result(text);
    result.Replace(u"\r\n", u"\n");
    result.Replace(u"\uFFFC", u"");
    // The writer puts line ends between paragraphs, LibreOffice after each.
    return result.ToUtf8() + "\n";
}

// LibreOffice's text export: UTF-8 with a byte-order mark.
inline std::string ReferenceText(const char* fixture)
{
    const Korv::CString bytes = FrameworkTests::ReadFile(FrameworkTests::Fixture(fixture));
    std::string text(reinterpret_cast<const char*>(bytes.Bytes()), static_cast<std::size_t>(bytes.Length()));
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    std::string normalized;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            normalized.push_back(text[i]);
    return normalized;
}
} // namespace DocxTests
