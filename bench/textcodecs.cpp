// Glyphery's code-page conversions against glibc's iconv on the same text, in the same run.
//
// Each page has a decode and an encode row for each side over the same ~1 MB of text; iconv keeps
// its descriptor and output buffer across iterations, as a caller converting many texts would.
// After the rows the program prints each ratio (iconv's time over ours: above 1 means we are
// faster), from the medians when run with repetitions, e.g.
//   bench_textcodecs --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include "ratioreporter.h"

#include <glyphery/codepages.h>

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
struct CPage
{
    unsigned id;
    const char* iconvName;
    // The non-ASCII characters the text is made of, the commonest first.
    std::vector<std::pair<char16_t, char16_t>> ranges;
    // Alphabetic text: words between spaces, this many in ten of the page's letters, the rest
    // ASCII. Otherwise CJK text: sentences without spaces, an ASCII word now and then.
    int nativeWords;
};

constexpr int cjkText = -1;

const std::vector<CPage>& Pages()
{
    static const std::vector<CPage> pages = {
        {1252, "CP1252", {{0xC0, 0xFF}}, 3},
        {1251, "CP1251", {{0x0410, 0x044F}}, 8},
        {936, "CP936", {{0x4E00, 0x9FA5}}, cjkText},
        {932, "CP932", {{0x3041, 0x3093}, {0x30A1, 0x30F6}, {0x4E00, 0x9FA0}}, cjkText},
    };
    return pages;
}

// About 1 MB of text in the page's bytes, the same on every run. Characters are drawn with a
// skew towards the first of the page's list, as real text uses some characters far more than
// others.
std::string SampleBytes(const CPage& page)
{
    const Korv::CUnicodeSet& symbols = CodePages::GetSymbols(page.id);
    std::vector<char16_t> native;
    for (auto [first, last] : page.ranges)
        for (char16_t c = first; c <= last; ++c)
            if (symbols.Has(c))
                native.push_back(c);
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto nativeChar = [&] {
        double u = next(1u << 15) / double(1u << 15);
        return native[static_cast<size_t>(u * u * u * static_cast<double>(native.size()))];
    };
    auto asciiWord = [&](Korv::CUnicodeString& text) {
        for (unsigned i = 0, n = 2 + next(7); i < n; ++i)
            text += static_cast<char16_t>(u'a' + next(26));
    };
    Korv::CUnicodeString text;
    std::string bytes;
    while (bytes.size() < (1u << 20))
    {
        text.Empty();
        for (int part = 0; part < 64; ++part)
        {
            if (page.nativeWords == cjkText)
            {
                for (unsigned i = 0, n = 10 + next(30); i < n; ++i)
                {
                    if (next(40) == 0)
                        asciiWord(text);
                    text += nativeChar();
                }
                text += part % 3 == 2 ? u"\u3002\r\n" : u"\u3002";
                continue;
            }
            if (static_cast<int>(next(10)) < page.nativeWords)
                for (unsigned i = 0, n = 2 + next(7); i < n; ++i)
                    text += nativeChar();
            else
                asciiWord(text);
            text += part % 16 == 15 ? u"\r\n" : part % 5 == 4 ? u", " : u" ";
        }
        Korv::CString encoded;
        if (!Unicode::TranslateUnicodeToChar(text, encoded, page.id))
            std::fprintf(stderr, "%u: the sample has a character the page lacks\n", page.id);
        bytes += encoded.Std();
    }
    return bytes;
}

struct CSample
{
    std::string bytes;
    Korv::CString text8;
    Korv::CUnicodeString text16;
};

const CSample& Sample(const CPage& page)
{
    static std::map<unsigned, CSample> samples;
    auto [it, fresh] = samples.try_emplace(page.id);
    if (fresh)
    {
        it->second.bytes = SampleBytes(page);
        it->second.text8 = Korv::CString(it->second.bytes);
        it->second.text16 = Unicode::TranslateCharToUnicode(it->second.text8, page.id);
    }
    return it->second;
}

// An iconv converter with its output buffer, both kept across conversions.
class CIconv
{
public:
    CIconv(const char* to, const char* from, size_t room) : m_cd(iconv_open(to, from)), m_out(room)
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            std::fprintf(stderr, "iconv has no converter from %s to %s\n", from, to);
    }
    ~CIconv()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    // The number of bytes written, or 0 when the converter is missing or fails.
    size_t Convert(const void* in, size_t length)
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return 0;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(static_cast<const char*>(in));
        char* dst = m_out.data();
        size_t srcLeft = length, dstLeft = m_out.size();
        if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1))
            return 0;
        return m_out.size() - dstLeft;
    }
    const char* Output() const { return m_out.data(); }

private:
    iconv_t m_cd;
    std::vector<char> m_out;
};

// Both sides must turn the sample into the same thing, or the comparison means nothing.
void CheckAgreement(const CPage& page)
{
    const CSample& s = Sample(page);
    CIconv decoder("UTF-16LE", page.iconvName, s.bytes.size() * 2 + 16);
    size_t n = decoder.Convert(s.bytes.data(), s.bytes.size());
    if (n != static_cast<size_t>(s.text16.Length()) * 2 || std::memcmp(decoder.Output(), s.text16.Str(), n) != 0)
        std::fprintf(stderr, "%u: iconv decodes the sample differently\n", page.id);
    CIconv encoder(page.iconvName, "UTF-16LE", s.bytes.size() + 16);
    n = encoder.Convert(s.text16.Str(), static_cast<size_t>(s.text16.Length()) * 2);
    if (n != s.bytes.size() || std::memcmp(encoder.Output(), s.bytes.data(), n) != 0)
        std::fprintf(stderr, "%u: iconv encodes the sample differently\n", page.id);
}

void DecodeGlyphery(benchmark::State& state, const CPage* page)
{
    const CSample& s = Sample(*page);
    for (auto _ : state)
        benchmark::DoNotOptimize(Unicode::TranslateCharToUnicode(s.text8, page->id));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void DecodeIconv(benchmark::State& state, const CPage* page)
{
    const CSample& s = Sample(*page);
    CIconv cd("UTF-16LE", page->iconvName, s.bytes.size() * 2 + 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(cd.Convert(s.bytes.data(), s.bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void EncodeGlyphery(benchmark::State& state, const CPage* page)
{
    const CSample& s = Sample(*page);
    for (auto _ : state)
    {
        Korv::CString out;
        benchmark::DoNotOptimize(Unicode::TranslateUnicodeToChar(s.text16, out, page->id));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void EncodeIconv(benchmark::State& state, const CPage* page)
{
    const CSample& s = Sample(*page);
    CIconv cd(page->iconvName, "UTF-16LE", s.bytes.size() + 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(cd.Convert(s.text16.Str(), static_cast<size_t>(s.text16.Length()) * 2));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void PrintRatios(const CRowTimesReporter& times)
{
    std::printf("\nRatios (iconv time / Glyphery time; the goal is 2 or more):\n");
    for (const CPage& page : Pages())
        for (const char* way : {"Decode", "Encode"})
        {
            const std::string key = std::string(way) + "/" + std::to_string(page.id);
            double ratio;
            if (times.Ratio(key + "/iconv", key + "/Glyphery", ratio))
                std::printf("  %-12s %5.2f\n", key.c_str(), ratio);
        }
}
} // namespace

int main(int argc, char** argv)
{
    for (const CPage& page : Pages())
    {
        CheckAgreement(page);
        const std::string id = std::to_string(page.id);
        benchmark::RegisterBenchmark(("Decode/" + id + "/Glyphery").c_str(), DecodeGlyphery, &page);
        benchmark::RegisterBenchmark(("Decode/" + id + "/iconv").c_str(), DecodeIconv, &page);
        benchmark::RegisterBenchmark(("Encode/" + id + "/Glyphery").c_str(), EncodeGlyphery, &page);
        benchmark::RegisterBenchmark(("Encode/" + id + "/iconv").c_str(), EncodeIconv, &page);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRowTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
