// The code pages' identity and the translations between them and UTF-16.
#include "codepagerecords.h"
#include "codepagetables.h"

#include <glyphery/codepages.h>
#include <glyphery/utf.h>

#include <cstring>
#include <string>

using Glyphery::CCodePageInfo;
using Glyphery::GetCodePage;

namespace
{
// Wide names are encoded through this page before the lookup, and GetNameW decodes through it, so
// the two directions must use the same page.
constexpr unsigned namesCodePage = 1251;
constexpr unsigned lastUserCodePage = 5009;
// Compared only in the two Ext functions, which hand this id to the UTF-8 converters before any
// table lookup; every other function looks it up like any other id.
constexpr unsigned utf8CodePage = 65001;

// A wide name in code page 1251, one byte per character; a character without a byte there is
// the caller's error.
std::string NameBytes(const char16_t* name)
{
    if (!name)
        KORV_INTERNAL_ERROR();
    const CCodePageInfo& names = GetCodePage(namesCodePage);
    std::string out;
    for (const char16_t* p = name; *p; ++p)
    {
        const char* b = Glyphery::EncodeExact(names, *p);
        if (!b)
            KORV_INTERNAL_ERROR();
        out += b[0];
    }
    return out;
}

// The cast to unsigned char makes bytes from 0x80 up index the tables as 128 to 255 instead of as
// negative numbers.
int Decode(const CCodePageInfo& info, const char* src, char16_t* dst, int count)
{
    return Glyphery::DecodeText(Glyphery::DecodeTable(info), reinterpret_cast<const unsigned char*>(src), count, dst);
}

using TableOf = const Glyphery::CEncodeTable& (*)(const CCodePageInfo&);

// Fills exactly count places in dst and writes no terminator. The lookup goes by UTF-16 unit, so a
// surrogate pair takes two places. Passing the table getter lets the exact and nearest variants
// share this loop, with the table fetched once per run.
bool EncodeRun(const char16_t* src, char* dst, int count, unsigned id, TableOf tableOf)
{
    if (!src || !dst || count < 0)
        KORV_INTERNAL_ERROR();
    const CCodePageInfo& info = GetCodePage(id);
    const Glyphery::CEncodeTable& table = tableOf(info);
    bool exact = true;
    for (int i = 0; i < count; ++i)
    {
        // One byte per character: a two-byte encoding counts as none.
        const Glyphery::CEncodeEntry& e = table[src[i]];
        // Keeping output position equal to input position is why a two-byte character becomes the
        // default here, although EncodeString would write both of its bytes.
        if (e.Length == 1)
        {
            dst[i] = e.Bytes[0];
            continue;
        }
        dst[i] = info.DefaultChar[0];
        exact = false;
    }
    return exact;
}

bool EncodeString(const Korv::CUnicodeString& text, Korv::CString& out, unsigned id, TableOf tableOf)
{
    const CCodePageInfo& info = GetCodePage(id);
    const size_t count = static_cast<size_t>(text.Length());
    // The extra byte is needed in multi-byte pages, where EncodeText stores two bytes even for a
    // one-byte character. Five characters at two bytes each get 11 bytes: if all are two-byte, 10
    // are used, and the resize below trims to the count reported.
    std::string bytes(count * static_cast<size_t>(info.MaxCharBytes) + 1, '\0');
    // Must start true, since EncodeText only ever clears it. With the nearest table a substitute
    // leaves it true; only a default character clears it.
    bool exact = true;
    bytes.resize(Glyphery::EncodeText(tableOf(info), text.Str(), count, info.DefaultChar[0], bytes.data(), exact));
    out = Korv::CString(std::move(bytes));
    return exact;
}
} // namespace

namespace CodePages
{
unsigned GetNamesCodePageId() { return namesCodePage; }

unsigned GetLastUserCodePage() { return lastUserCodePage; }

bool IsValidId(unsigned id) { return Glyphery::FindCodePage(id) != nullptr; }

void GetValidIds(Korv::CArray<unsigned int>& ids)
{
    ids.RemoveAll();
    ids.Reserve(Glyphery::codePageCount);
    for (int i = 0; i < Glyphery::codePageCount; ++i)
        ids.Add(Glyphery::CodePageInOrder(i).Id);
}

const Korv::CUnicodeSet& GetSymbols(unsigned id) { return Glyphery::CodePageSymbols(GetCodePage(id)); }

char GetDefaultChar(unsigned id) { return GetCodePage(id).DefaultChar[0]; }

unsigned char GetDefaultCharSetCode(unsigned id) { return GetCodePage(id).CharSetCode; }

Korv::CUnicodeString GetDisplayName(unsigned id) { return GetCodePage(id).DisplayName.UnicodeStr(); }

bool CheckCodePageType(unsigned id, TCodePageType type)
{
    // The enumerator is a bit position, not a mask: for type value 3, Types 01001 shifted right by
    // 3 leaves 1, so the answer is true. A page can have several types. The mask keeps the shift
    // count below 32.
    unsigned bit = static_cast<unsigned>(type) & 31;
    return (GetCodePage(id).Types >> bit & 1) != 0;
}

Korv::CString GetName(unsigned id) { return GetCodePage(id).Name; }

Korv::CUnicodeString GetNameW(unsigned id)
{
    Korv::CString name = GetName(id);
    return Unicode::TranslateCharToUnicode(name, namesCodePage);
}

unsigned GetId(const char* name)
{
    const CCodePageInfo* info = Glyphery::FindCodePageByName(name);
    if (!info)
        KORV_INTERNAL_ERROR();
    return info->Id;
}

unsigned GetId(const char16_t* name) { return GetId(NameBytes(name).c_str()); }

bool IsValidName(const char* name) { return Glyphery::FindCodePageByName(name) != nullptr; }

bool IsValidName(const char16_t* name) { return IsValidName(NameBytes(name).c_str()); }

bool IsMultiByte(unsigned id) { return GetMaxMultiByteLength(id) > 1; }

int GetMaxMultiByteLength(unsigned id) { return GetCodePage(id).MaxCharBytes; }

// Walks the decoding tree from the root, one level per byte, until a character is complete or a
// byte has no value. The zero terminator ends the walk, so a string cut short is not read past its
// end.
int GetMultiByteLength(const char* bytes, unsigned id)
{
    if (!bytes)
        KORV_INTERNAL_ERROR();
    const Glyphery::CByteTreeNode* node = &GetCodePage(id).Data->Decoder;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    int counted = 0;
    for (int i = 0; p[i] != 0; ++i)
    {
        unsigned b = p[i];
        if (b < node->First || b > node->Last)
            break;
        std::uint16_t v = node->Values[b - node->First];
        if (v == 0)
            break;
        // Counted before the lead-byte test, so a lead byte without a valid trail byte answers 1,
        // a complete pair 2, and an undefined first byte 0.
        counted = i + 1;
        if (v != Glyphery::leadByteValue)
            break;
        node = &node->Children[node->ChildIndex[b - node->First]];
    }
    return counted;
}

Korv::CString TranslateToCodePage(const Korv::CString& text, unsigned from, unsigned to)
{
    // Both lookups are made for their check alone: an unknown id raises the internal error even
    // when the text is empty or the ids are equal.
    GetCodePage(from);
    GetCodePage(to);
    if (text.IsEmpty() || from == to)
        return text;
    // The route is through UTF-16. Decoding stops at the first byte sequence that is no character,
    // so the rest of the text is dropped there, not replaced.
    return Unicode::TranslateUnicodeToNearestChar(Unicode::TranslateCharToUnicode(text, from), to);
}
} // namespace CodePages

namespace Unicode
{
// The result points into the page's shared table, so the caller must not free it, and it ends with
// FreeCodePageEncoders. It is null for U+0000 and for a character the page lacks.
const char* TranslateUnicodeToChar(char16_t c, unsigned id) { return Glyphery::EncodeExact(GetCodePage(id), c); }

const char* TranslateUnicodeToNearestChar(char16_t c, unsigned id)
{
    const CCodePageInfo& info = GetCodePage(id);
    const char* encoded = Glyphery::EncodeNearest(info, c);
    // Never null: without an exact or substitute encoding the answer is the record's own default
    // character.
    return encoded ? encoded : info.DefaultChar;
}

char16_t TranslateCharToUnicode(char b, unsigned id)
{
    const Glyphery::CByteTreeNode& root = GetCodePage(id).Data->Decoder;
    // Indexing without subtracting First relies on the root node covering all bytes from 0 to
    // 0xFF, which FlattenTree asserts.
    std::uint16_t v = root.Values[static_cast<unsigned char>(b)];
    // A lead byte alone is no character, so it answers 0 just like an undefined byte.
    return v == Glyphery::leadByteValue ? 0 : v;
}

bool TranslateUnicodeToChar(const char16_t* src, char* dst, int count, unsigned id)
{
    return EncodeRun(src, dst, count, id, Glyphery::ExactTable);
}

void TranslateUnicodeToNearestChar(const char16_t* src, char* dst, int count, unsigned id)
{
    // The flag is dropped, so the caller can't learn from this call whether defaults were written.
    EncodeRun(src, dst, count, id, Glyphery::NearestTable);
}

bool TranslateUnicodeToChar(const Korv::CUnicodeString& text, Korv::CString& out, unsigned id)
{
    return EncodeString(text, out, id, Glyphery::ExactTable);
}

Korv::CString TranslateUnicodeToNearestChar(const Korv::CUnicodeString& text, unsigned id)
{
    Korv::CString out;
    EncodeString(text, out, id, Glyphery::NearestTable);
    return out;
}

// Answers the number of UTF-16 units written, which falls below count when pairs are decoded or
// decoding stops early. No terminator is added to dst.
int TranslateCharToUnicode(const char* src, char16_t* dst, int count, unsigned id)
{
    if (!src || !dst || count < 0)
        KORV_INTERNAL_ERROR();
    return Decode(GetCodePage(id), src, dst, count);
}

Korv::CUnicodeString TranslateCharToUnicode(const char* src, int count, unsigned id)
{
    if (!src || count < 0)
        KORV_INTERNAL_ERROR();
    const CCodePageInfo& info = GetCodePage(id);
    // Decoding ends at a zero byte, so only the bytes before it are read and need room: a count
    // far beyond the text reserves nothing for it. Every character takes at least one byte.
    const int length = static_cast<int>(::strnlen(src, static_cast<size_t>(count)));
    Korv::CUnicodeString text;
    text.SetLength(length);
    // Shrinks the text to what was decoded: six bytes forming three pairs get room for six units
    // and end with a length of 3.
    text.SetLength(Decode(info, src, text.Buffer(), length));
    return text;
}

Korv::CUnicodeString TranslateCharToUnicode(const Korv::CString& text, unsigned id)
{
    return TranslateCharToUnicode(text.Str(), text.Length(), id);
}

Korv::CUnicodeString TranslateCharToUnicodeExt(const Korv::CString& text, unsigned id)
{
    if (id != utf8CodePage)
        return TranslateCharToUnicode(text, id);
    Korv::CUnicodeString out;
    Utf8ToUtf16(text, out);
    return out;
}

// The output is filled even when the answer is false for a table page, with the default character
// in place of each one the page lacks.
bool TranslateUnicodeToCharExt(const Korv::CUnicodeString& text, Korv::CString& out, unsigned id)
{
    if (id != utf8CodePage)
        return TranslateUnicodeToChar(text, out, id);
    // An unpaired surrogate ends the UTF-8 text; that is reported like a replaced character.
    return Utf16ToUtf8(text, out) == text.Length();
}
} // namespace Unicode
