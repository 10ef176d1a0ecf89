// Decodes arbitrary bytes as UTF-8 and as UTF-16 under both policies and on both paths, which must
// agree; then, chosen by the first byte, as one of the code pages, and encodes the result back.
// Nothing is caught: hostile text makes a conversion stop or replace, never raise, so any
// exception is a fault for the fuzzer to report.
#include <glyphery/codepages.h>
#include <glyphery/utf.h>

#include <korv/containers.h>
#include <korv/utf8.h>

#include <cstdlib>
#include <cstring>

namespace
{
using Korv::TEncodedSurrogates;
using Korv::TUtfPath;

void Expect(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckUtf8(std::string_view bytes)
{
    std::u16string strict[2];
    size_t consumed[2];
    const TEncodedSurrogates policies[] = {TEncodedSurrogates::Refuse, TEncodedSurrogates::Keep};
    for (int i = 0; i < 2; ++i)
    {
        std::u16string scalar;
        consumed[i] = Korv::Utf8ToUtf16Strict(bytes, strict[i], policies[i], TUtfPath::Fast);
        Expect(Korv::Utf8ToUtf16Strict(bytes, scalar, policies[i], TUtfPath::Scalar) == consumed[i]);
        Expect(scalar == strict[i] && consumed[i] <= bytes.size());
    }
    std::u16string lenient, lenientScalar;
    Korv::Utf8ToUtf16Lenient(bytes, lenient, TUtfPath::Fast);
    Korv::Utf8ToUtf16Lenient(bytes, lenientScalar, TUtfPath::Scalar);
    Expect(lenient == lenientScalar);

    // On valid input the policies agree, and encoding gives the bytes back.
    const bool valid = Korv::ValidateUtf8(bytes);
    Expect(valid == (consumed[0] == bytes.size()));
    if (valid)
    {
        Expect(lenient == strict[0] && strict[1] == strict[0]);
        std::string back;
        Expect(Korv::Utf16ToUtf8Strict(lenient, back) == lenient.size() && back == bytes);
    }
    else
        Expect(lenient.size() > strict[0].size() && lenient.compare(0, strict[0].size(), strict[0]) == 0);

    // Glyphery's conversion is the strict one that keeps encoded surrogates.
    Korv::CUnicodeString text;
    Expect(Unicode::Utf8ToUtf16(Korv::CString(bytes), text) == static_cast<int>(consumed[1]));
    Expect(text.Std() == strict[1]);
}

void CheckUtf16(const std::uint8_t* data, size_t size)
{
    std::u16string units(size / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * 2);
    std::string fast, scalar, lenient, lenientScalar;
    const size_t consumed = Korv::Utf16ToUtf8Strict(units, fast, TUtfPath::Fast);
    Expect(Korv::Utf16ToUtf8Strict(units, scalar, TUtfPath::Scalar) == consumed && fast == scalar);
    Korv::Utf16ToUtf8Lenient(units, lenient, TUtfPath::Fast);
    Korv::Utf16ToUtf8Lenient(units, lenientScalar, TUtfPath::Scalar);
    Expect(lenient == lenientScalar && lenient.compare(0, fast.size(), fast) == 0);
    Expect(Korv::ValidateUtf8(lenient));
    if (consumed == units.size())
    {
        Expect(lenient == fast);
        std::u16string back;
        Expect(Korv::Utf8ToUtf16Strict(fast, back) == fast.size() && back == units);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const Korv::CArray<unsigned> ids = [] {
        Korv::CArray<unsigned> all;
        CodePages::GetValidIds(all);
        return all;
    }();
    const unsigned id = ids[data[0] % ids.GetSize()];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckUtf8(input);
    CheckUtf16(data + 1, size - 1);

    const Korv::CString bytes(input);
    Korv::CUnicodeString text;
    Unicode::Utf8ToUtf16(bytes, text);
    Unicode::CUtf32Array wide;
    Unicode::Utf16ToUtf32(text, wide);
    Korv::CString back;
    Unicode::Utf32ToUtf8(wide, back);

    Korv::CUnicodeString decoded = Unicode::TranslateCharToUnicode(bytes, id);
    Korv::CString encoded;
    Unicode::TranslateUnicodeToChar(decoded, encoded, id);
    Unicode::TranslateUnicodeToNearestChar(decoded, id);
    return 0;
}
