// Text as the words a reader sees, for comparing what different programs make of one document.
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport
{
// The words of UTF-8 text (a leading byte-order mark dropped), without list labels ("•", "1.",
// "a.", "iv."): some writers show them as text and others keep them as list formats.
inline std::vector<std::string> WordsWithoutListLabels(std::string text)
{
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    static const std::regex label("^(\xE2\x80\xA2|[0-9]+\\.|[a-zA-Z]\\.|[ivxIVX]+\\.)$");
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        if (!std::regex_match(w, label))
            words.push_back(w);
    return words;
}
} // namespace TestSupport
