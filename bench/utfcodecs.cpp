// UTF-8 <-> UTF-16 conversions against glibc's iconv on the same ~1 MB texts, in the same run.
// The repetitions of all benchmarks are interleaved and the medians compared; at the end each
// conversion's speed is printed as a ratio to iconv's.
#include <glyphery/utf.h>

#include <benchmark/benchmark.h>

#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr size_t sampleBytes = 1 << 20;

std::string Repeat(const std::string& line)
{
    // Whole lines are added until the size is reached, so no multi-byte character is cut and the
    // text exceeds 1 MiB by less than one line. The line must not be empty, or the loop would not
    // end.
    std::string text;
    while (text.size() < sampleBytes)
        text += line;
    return text;
}

// Each sample is UTF-8 text of about a megabyte.
const std::map<std::string, std::string>& Samples()
{
    // Built on the first call and kept until the program exits. The keys become part of the
    // benchmark names and have to match the sample names in the goals table.
    static const std::map<std::string, std::string> samples = {
        // English prose with now and then a letter or a sign outside ASCII.
        {"ascii", Repeat("The quick brown fox jumps over the lazy dog; the caf\xC3\xA9 opens at 9, "
                         "and a ticket costs 12 \xE2\x82\xAC. Nobody expected the results of the survey "
                         "to be published before the end of the month, least of all the committee.\n")},
        {"cyrillic", Repeat("\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89\xD1\x91 "
                            "\xD1\x8D\xD1\x82\xD0\xB8\xD1\x85 \xD0\xBC\xD1\x8F\xD0\xB3\xD0\xBA\xD0\xB8\xD1\x85 "
                            "\xD1\x84\xD1\x80\xD0\xB0\xD0\xBD\xD1\x86\xD1\x83\xD0\xB7\xD1\x81\xD0\xBA\xD0\xB8"
                            "\xD1\x85 \xD0\xB1\xD1\x83\xD0\xBB\xD0\xBE\xD0\xBA, \xD0\xB4\xD0\xB0 \xD0\xB2\xD1\x8B"
                            "\xD0\xBF\xD0\xB5\xD0\xB9 \xD1\x87\xD0\xB0\xD1\x8E.\n")},
        {"cjk", Repeat("\xE6\x88\x91\xE4\xBB\xAC\xE7\x9A\x84\xE6\x96\x87\xE6\x9C\xAC\xE8\xBD\xAC\xE6\x8D\xA2"
                       "\xE7\xA8\x8B\xE5\xBA\x8F\xE6\x8A\x8A\xE6\xAF\x8F\xE4\xB8\xAA\xE5\xAD\x97\xE7\xAC\xA6"
                       "\xE9\x83\xBD\xE8\xAF\xBB\xE4\xB8\x80\xE9\x81\x8D\xE3\x80\x82\xE6\x97\xA5\xE6\x9C\xAC"
                       "\xE8\xAA\x9E\xE3\x81\xAE\xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C\xE3\x81\xAA\xE3\x80\x81"
                       "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\n")},
        // Lines of English, Russian, Chinese and emoji in turn.
        {"mixed", Repeat("Report 2026: \xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xD0\xB7\xD0\xB0 \xD0\xB3"
                         "\xD0\xBE\xD0\xB4, \xE5\xB9\xB4\xE5\xBA\xA6\xE6\x8A\xA5\xE5\x91\x8A \xF0\x9F\x98\x80 "
                         "and na\xC3\xAFve r\xC3\xA9sum\xC3\xA9s \xE2\x80\x94 done.\n")},
    };
    return samples;
}

// A fair peer: one descriptor and one output buffer for all iterations.
class CIconv
{
public:
    CIconv(const char* to, const char* from, size_t room) : m_cd(iconv_open(to, from)), m_out(room)
    {
        // A failed iconv_open returns -1 cast to the handle type, so a test for null would miss
        // it.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv_open failed");
    }
    ~CIconv() { iconv_close(m_cd); }
    // A copy would hold the same descriptor, and both destructors would close it.
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    // The length is in bytes, also for UTF-16 input. It is passed by value because iconv counts it
    // down while it reads.
    size_t Convert(const void* data, size_t length)
    {
        // Resets the descriptor to its initial state, so one iteration does not depend on the one
        // before.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(static_cast<const char*>(data));
        char* dst = m_out.data();
        size_t dstLeft = m_out.size();
        // A full output buffer gives -1 just as malformed input does, so the callers must pass
        // enough room for the worst case.
        if (iconv(m_cd, &src, &length, &dst, &dstLeft) == static_cast<size_t>(-1))
            throw std::runtime_error("iconv failed");
        // The bytes written: the room given less the room left.
        return m_out.size() - dstLeft;
    }

private:
    iconv_t m_cd;
    std::vector<char> m_out;
};

// Prepares the UTF-16 input of both the library's row and iconv's, outside the timed loops, so the
// two convert the same text.
Korv::CUnicodeString AsUtf16(const std::string& utf8)
{
    Korv::CUnicodeString text;
    Unicode::Utf8ToUtf16(Korv::CString(utf8), text);
    return text;
}

void Utf8ToUtf16Ours(benchmark::State& state, const std::string& sample)
{
    const Korv::CString utf8(sample);
    // Declared outside the loop, so every iteration writes into the same string, as the peer does
    // with its buffer.
    Korv::CUnicodeString out;
    for (auto _ : state)
    {
        Unicode::Utf8ToUtf16(utf8, out);
        benchmark::DoNotOptimize(out.Str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.size()));
}

void Utf8ToUtf16Iconv(benchmark::State& state, const std::string& sample)
{
    // UTF-16 takes at most two bytes for each UTF-8 byte. ASCII is the worst case with 1 to 2, a
    // three-byte character gives 2 and a four-byte one 4.
    CIconv iconv("UTF-16LE", "UTF-8", sample.size() * 2 + 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(iconv.Convert(sample.data(), sample.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.size()));
}

void Utf16ToUtf8Ours(benchmark::State& state, const std::string& sample)
{
    const Korv::CUnicodeString text = AsUtf16(sample);
    Korv::CString out;
    for (auto _ : state)
    {
        Unicode::Utf16ToUtf8(text, out);
        benchmark::DoNotOptimize(out.Str());
    }
    // The rate counts input bytes, two for each UTF-16 unit. Casting the iteration count first
    // keeps the whole product in 64 bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.Length() * 2);
}

void Utf16ToUtf8Iconv(benchmark::State& state, const std::string& sample)
{
    const Korv::CUnicodeString text = AsUtf16(sample);
    // A single UTF-16 unit gives at most three UTF-8 bytes, and a surrogate pair gives four for
    // its two units, so three for each unit is enough.
    CIconv iconv("UTF-8", "UTF-16LE", static_cast<size_t>(text.Length()) * 3 + 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(iconv.Convert(text.Str(), static_cast<size_t>(text.Length()) * 2));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.Length() * 2);
}

// The first two fields joined by a slash are the start of a benchmark name, and the ratio is the
// least speed-up over iconv that counts as met.
struct CGoal
{
    const char* conversion;
    const char* sample;
    double ratio;
};

// Ours against iconv; "ascii" is the ASCII-heavy text.
const CGoal goals[] = {
    {"utf8_to_utf16", "ascii", 3.0},    {"utf8_to_utf16", "cyrillic", 1.5}, {"utf8_to_utf16", "cjk", 1.5},
    {"utf8_to_utf16", "mixed", 1.5},    {"utf16_to_utf8", "ascii", 1.5},    {"utf16_to_utf8", "cyrillic", 1.5},
    {"utf16_to_utf8", "cjk", 1.5},      {"utf16_to_utf8", "mixed", 1.5},
};

// Keeps the median CPU time of every benchmark (or its only run without repetitions).
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, as the library's own reporter does.
    CRatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class still prints its usual table; the override only collects times besides.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            // With repetitions the library hands over several aggregates, such as mean and
            // deviation, and only the median is kept. Single repetitions are passed over by the
            // next test, so they cannot overwrite it.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                m_times[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }

    void PrintRatios() const
    {
        std::printf("\nSpeed against iconv (median CPU time of iconv / ours):\n");
        for (const CGoal& goal : goals)
        {
            const std::string key = std::string(goal.conversion) + "/" + goal.sample;
            auto ours = m_times.find(key + "/ours"), peer = m_times.find(key + "/iconv");
            // A pair with either half missing, for example after a benchmark filter, is left out
            // instead of being divided.
            if (ours == m_times.end() || peer == m_times.end())
                continue;
            // iconv's time is on top, so above 1 means the library is faster: 3.0 against 1.0
            // gives 3.00x. The goal is tested on the unrounded value, so 1.499 prints as 1.50x and
            // still misses 1.5.
            const double ratio = peer->second / ours->second;
            std::printf("  %-24s %5.2fx   goal %.1fx  %s\n", key.c_str(), ratio, goal.ratio,
                        ratio >= goal.ratio ? "met" : "MISSED");
        }
    }

private:
    std::map<std::string, double> m_times;
};
} // namespace

int main(int argc, char** argv)
{
    // Interleaved repetitions by default, since the machine may be busy with other work.
    std::vector<char*> args(argv, argv + argc);
    // The argument list holds pointers into these strings, so they have to outlive the parsing.
    std::string repetitions = "--benchmark_repetitions=7", interleave = "--benchmark_enable_random_interleaving=true",
                aggregates = "--benchmark_report_aggregates_only=true";
    // The defaults go after the program name but before the caller's own arguments. A flag given
    // on the command line is therefore parsed later and wins.
    args.insert(args.begin() + 1, {repetitions.data(), interleave.data(), aggregates.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    for (const auto& [name, sample] : Samples())
    {
        const std::string& text = sample;
        // These names must keep the form conversion/sample/ours and conversion/sample/iconv, since
        // PrintRatios() looks them up by it.
        benchmark::RegisterBenchmark(("utf8_to_utf16/" + name + "/ours").c_str(), Utf8ToUtf16Ours, text);
        benchmark::RegisterBenchmark(("utf8_to_utf16/" + name + "/iconv").c_str(), Utf8ToUtf16Iconv, text);
        benchmark::RegisterBenchmark(("utf16_to_utf8/" + name + "/ours").c_str(), Utf16ToUtf8Ours, text);
        benchmark::RegisterBenchmark(("utf16_to_utf8/" + name + "/iconv").c_str(), Utf16ToUtf8Iconv, text);
    }
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Needs the times collected during the run, so it comes after it. A missed goal shows only in
    // the printed line; the exit code stays 0.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
