// Glyphery's conversions against glibc's iconv on the same text, in the same run.
#include <glyphery/codepages.h>
#include <glyphery/utf.h>

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <string>

namespace
{
// About 1 MB of Cyrillic and Latin text in code page 1251.
std::string Sample1251()
{
    std::string line;
    for (int c = 0xC0; c <= 0xFF; ++c)
        line += static_cast<char>(c);
    line += " The quick brown fox jumps over the lazy dog. 0123456789\r\n";
    std::string text;
    while (text.size() < (1u << 20))
        text += line;
    return text;
}

std::string Iconv(const char* to, const char* from, const std::string& in)
{
    iconv_t cd = iconv_open(to, from);
    std::string out(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

void DecodeCp1251Glyphery(benchmark::State& state)
{
    const std::string text = Sample1251();
    for (auto _ : state)
        benchmark::DoNotOptimize(Unicode::TranslateCharToUnicode(text.data(), static_cast<int>(text.size()), 1251));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void DecodeCp1251Iconv(benchmark::State& state)
{
    const std::string text = Sample1251();
    for (auto _ : state)
        benchmark::DoNotOptimize(Iconv("UTF-16LE", "CP1251", text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Utf8ToUtf16Glyphery(benchmark::State& state)
{
    const Korv::CString utf8(Iconv("UTF-8", "CP1251", Sample1251()));
    for (auto _ : state)
    {
        Korv::CUnicodeString out;
        Unicode::Utf8ToUtf16(utf8, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * utf8.Length());
}

void Utf8ToUtf16Iconv(benchmark::State& state)
{
    const std::string utf8 = Iconv("UTF-8", "CP1251", Sample1251());
    for (auto _ : state)
        benchmark::DoNotOptimize(Iconv("UTF-16LE", "UTF-8", utf8));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
} // namespace

BENCHMARK(DecodeCp1251Glyphery);
BENCHMARK(DecodeCp1251Iconv);
BENCHMARK(Utf8ToUtf16Glyphery);
BENCHMARK(Utf8ToUtf16Iconv);
