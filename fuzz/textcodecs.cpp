// Decodes arbitrary bytes as UTF-8 and, chosen by the first byte, as one of the code pages, then
// encodes the result back.
#include <glyphery/codepages.h>
#include <glyphery/utf.h>

#include <korv/containers.h>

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
    const Korv::CString bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    try
    {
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
    }
    catch (const Korv::CException&)
    {
    }
    return 0;
}
