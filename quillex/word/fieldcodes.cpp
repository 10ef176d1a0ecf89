/*
 * Splits a field code into words, reads the link target out of a HYPERLINK code and writes such a
 * code from a target. Splitting leaves escape pairs in the words as they stand, and Unescape
 * resolves them only once a word has been picked out. The writer escapes the same two characters
 * that Unescape undoes, so a target survives the way out and back.
 */
#include "word/fieldcodes.h"

namespace Quillex
{
namespace
{
bool IsEscapable(char16_t ch)
{
    return ch == u'\\' || ch == u'"';
}

Korv::CUnicodeString Unescape(const Korv::CUnicodeString& word)
{
    Korv::CUnicodeString out;
    for (int i = 0; i < word.Length(); ++i)
    {
        // Steps over the backslash and takes the next character as it is, so four backslashes give
        // two. A backslash before anything else, as in \l, stays.
        if (word[i] == u'\\' && i + 1 < word.Length() && IsEscapable(word[i + 1]))
            ++i;
        out += word[i];
    }
    return out;
}
} // namespace

void SplitFieldCode(const Korv::CUnicodeString& code, Korv::CArray<Korv::CUnicodeString>& words)
{
    words.RemoveAll();
    Korv::CUnicodeString word;
    bool quoted = false;
    for (int i = 0; i < code.Length(); ++i)
    {
        const char16_t ch = code[i];
        if (ch == u'\\' && i + 1 < code.Length() && IsEscapable(code[i + 1]))
        {
            word += ch;
            word += code[++i];
        }
        else if (ch == u'"')
        {
            // A closing quote adds its word even when empty; an opening one only ends the unquoted
            // word before it.
            if (quoted || !word.IsEmpty())
                words.Add(word);
            word.Empty();
            quoted = !quoted;
        }
        else if (ch == u' ' && !quoted)
        {
            if (!word.IsEmpty())
                words.Add(word);
            word.Empty();
        }
        else
            word += ch;
    }
    if (!word.IsEmpty() || quoted)
        words.Add(word);
}

Korv::CUnicodeString HyperlinkTargetFromFieldCode(const Korv::CUnicodeString& code)
{
    Korv::CArray<Korv::CUnicodeString> words;
    SplitFieldCode(code, words);
    if (words.GetSize() < 2 || words[0] != u"HYPERLINK")
        return {};
    if (words[1] == u"\\l" && words.GetSize() > 2)
        return u"#" + Unescape(words[2]);
    return Unescape(words[1]);
}

Korv::CUnicodeString BuildHyperlinkFieldCode(const Korv::CUnicodeString& target)
{
    Korv::CUnicodeString code = u"HYPERLINK ";
    Korv::CUnicodeString rest = target;
    // The # gives way to the \l switch: #a b becomes HYPERLINK \l "a b".
    if (rest.StartsWith(u"#"))
    {
        rest.Delete(0);
        code += u"\\l ";
    }
    Korv::CUnicodeString escaped;
    bool needsQuotes = rest.IsEmpty();
    for (int i = 0; i < rest.Length(); ++i)
    {
        const char16_t ch = rest[i];
        needsQuotes = needsQuotes || ch == u' ' || ch == u'"';
        if (IsEscapable(ch))
            escaped += u'\\';
        escaped += ch;
    }
    if (needsQuotes)
        return code + u"\"" + escaped + u"\"";
    return code + escaped;
}

bool IsExportableLinkTarget(const Korv::CUnicodeString& target)
{
    Korv::CUnicodeString trimmed = target;
    trimmed.TrimLeft();
    if (trimmed.IsEmpty())
        return false;
    return !trimmed.Left(10).CompareNoCase(u"javascript");
}
} // namespace Quillex
