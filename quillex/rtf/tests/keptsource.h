// The kept source of an imported RTF file against our export of the unchanged document, both read
// as raw bytes apart from our reader.
#pragma once

#include "rtfimporttest.h"

#include "rtf/rtfexporter.h"
#include "rtf/rtfstorage.h"

#include <text/body.h>

#include <korv/file.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace KeptSource
{
// Braces, and control words with their parameter.
struct CRawToken
{
    char brace = 0; // '{' or '}', else a control word
    std::string name;
    std::string parameter;
    size_t offset = 0;
};

inline bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline std::vector<CRawToken> Tokenize(const std::string& rtf)
{
    std::vector<CRawToken> tokens;
    for (size_t i = 0; i < rtf.size(); ++i)
    {
        if (rtf[i] == '{' || rtf[i] == '}')
        {
            tokens.push_back({rtf[i], {}, {}, i});
            continue;
        }
        if (rtf[i] != '\\' || i + 1 >= rtf.size())
            continue;
        if (!IsLetter(rtf[i + 1]))
        {
            ++i; // a control symbol: "\{" and "\}" are no braces
            continue;
        }
        size_t end = i + 1;
        while (end < rtf.size() && IsLetter(rtf[end]))
            ++end;
        CRawToken word{0, rtf.substr(i + 1, end - i - 1), {}, i};
        const size_t parameterStart = end;
        if (end < rtf.size() && (rtf[end] == '-' || IsDigit(rtf[end])))
            for (++end; end < rtf.size() && IsDigit(rtf[end]);)
                ++end;
        word.parameter = rtf.substr(parameterStart, end - parameterStart);
        // Binary data may hold braces.
        if (word.name == "bin" && !word.parameter.empty())
            end += (end < rtf.size() && rtf[end] == ' ') + std::stoul(word.parameter);
        tokens.push_back(word);
        i = end - 1;
    }
    return tokens;
}

// A group inside the outer one: its depth (2 directly inside), its destination word and what
// follows that word and its delimiting space.
struct CRawGroup
{
    size_t depth = 0;
    std::string name;
    std::string inner;
};

struct CRawScan
{
    std::vector<CRawGroup> groups; // in the order they close
    std::vector<std::string> words; // the control words outside every inner group
};

inline CRawScan Scan(const std::string& rtf)
{
    CRawScan scan;
    std::vector<size_t> open;
    const std::vector<CRawToken> tokens = Tokenize(rtf);
    for (size_t t = 0; t < tokens.size(); ++t)
    {
        const CRawToken& token = tokens[t];
        if (token.brace == '{')
            open.push_back(t);
        else if (token.brace == '}' && !open.empty())
        {
            const size_t start = open.back();
            open.pop_back();
            if (open.empty())
                continue;
            CRawGroup group;
            group.depth = open.size() + 1;
            size_t inner = tokens[start].offset + 1;
            if (rtf.compare(inner, 2, "\\*") == 0)
                inner += 2;
            if (start + 1 < t && !tokens[start + 1].brace && tokens[start + 1].offset == inner)
            {
                group.name = tokens[start + 1].name;
                inner += 1 + group.name.size() + tokens[start + 1].parameter.size();
                if (rtf[inner] == ' ')
                    ++inner;
            }
            group.inner = rtf.substr(inner, token.offset - inner);
            scan.groups.push_back(group);
        }
        else if (!token.brace && open.size() == 1)
            scan.words.push_back("\\" + token.name + token.parameter);
    }
    return scan;
}

// What follows the word in each group of that destination, at the depth given or at any (0).
inline std::vector<std::string> GroupsNamed(const CRawScan& scan, const std::string& name, size_t depth = 0)
{
    std::vector<std::string> inner;
    for (const CRawGroup& group : scan.groups)
        if (group.name == name && (depth == 0 || group.depth == depth))
            inner.push_back(group.inner);
    return inner;
}

// The parameters of every control word of that name in the text.
inline std::set<std::string> Numbers(const std::string& text, const std::string& word)
{
    std::set<std::string> numbers;
    for (const CRawToken& token : Tokenize(text))
        if (!token.brace && token.name == word)
            numbers.insert(token.parameter);
    return numbers;
}

// The words whose name is in the set, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& words, const std::set<std::string>& names)
{
    std::vector<std::string> kept;
    for (const std::string& word : words)
    {
        size_t end = 1;
        while (end < word.size() && IsLetter(word[end]))
            ++end;
        if (names.count(word.substr(1, end - 1)))
            kept.push_back(word);
    }
    return kept;
}

// Imports the source, exports the document unchanged and compares: each kept header destination
// byte for byte; each regenerated table with the source's text first and after it only entries of
// new numbers; the header settings and document words in their source order; the kept groups of
// comments in their order.
inline void ExpectUnchangedExportKeepsTheSource(const std::string& source)
{
    // The word that numbers an entry of each regenerated table.
    const std::map<std::string, std::vector<std::string>> tables = {{"fonttbl", {"f"}},
                                                                    {"colortbl", {}},
                                                                    {"stylesheet", {"s", "cs", "ds", "ts"}},
                                                                    {"listtable", {"listid"}},
                                                                    {"listoverridetable", {"ls"}}};
    RtfTest::CImportedDocument imported(source);
    Korv::CMemoryFile out;
    Rtf::ExportRtf(imported.document.Get(), &out, nullptr);
    const std::string written = out.ToString().Str();
    auto* kept =
        dynamic_cast<Rtf::CHeaderStorage*>(imported.document->GetBody()->GetAttribute(Rtf::headerStorageClassName));
    ASSERT_NE(kept, nullptr);

    const CRawScan from = Scan(source);
    const CRawScan back = Scan(written);
    std::map<std::string, size_t> occurrences;
    for (const Rtf::CDestinationRecord& record : kept->destinations)
    {
        const std::string name = record.name.ToUtf8();
        const size_t occurrence = occurrences[name]++;
        const std::vector<std::string> original = GroupsNamed(from, name, 2);
        const std::vector<std::string> ours = GroupsNamed(back, name, 2);
        ASSERT_LT(occurrence, original.size()) << name;
        ASSERT_LT(occurrence, ours.size()) << name;
        const std::string& a = original[occurrence];
        const std::string& b = ours[occurrence];
        const auto table = tables.find(name);
        if (table == tables.end())
        {
            EXPECT_EQ(b, a) << name;
            continue;
        }
        ASSERT_EQ(b.substr(0, a.size()), a) << name;
        const std::string added = b.substr(a.size());
        for (const std::string& word : table->second)
            for (const std::string& number : Numbers(added, word))
                EXPECT_EQ(Numbers(a, word).count(number), 0U) << name << " declares \\" << word << number << " again";
    }
    std::set<std::string> names;
    for (const Rtf::CStoredProperties* words : {&kept->headerSettings, &kept->documentProperties})
        for (const Korv::CUnicodeString& word : words->names)
            names.insert(word.ToUtf8());
    EXPECT_FALSE(names.empty());
    EXPECT_EQ(Only(back.words, names), Only(from.words, names));
    for (const char* property : {"atnid", "atnauthor", "atntime", "atnicn", "atndate", "atnref"})
        EXPECT_EQ(GroupsNamed(back, property), GroupsNamed(from, property)) << property;
}
} // namespace KeptSource
