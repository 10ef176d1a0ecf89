// The plain text and .mltd filters on a 300-page text (and ten times that, for the growth), in
// 1251 and in UTF-8, against the peers that do the raw part of their work, in the same run: iconv
// converting the same bytes to UTF-16 (glibc's iconv(3), as the iconv program does), and gzip -6
// compressing the same archive bytes (zlib's deflate at level 6 with the gzip wrapper, as gzip does).
//
// Rows: Import (the file into a new document), ReadLines (its reading, decoding and splitting
// alone), Export (plain text), MltdSave, MltdLoad, Iconv,
// Gzip6, each at 300 and 3000 pages. After them the program prints the goals' ratios, from the
// medians of CPU time when run with repetitions (the rows are single-threaded; CPU time keeps
// other work on the machine out of them), e.g.
//   bench_textfilters --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "mltd/mltdfilter.h"
#include "plaintext/plaintextfilter.h"
#include "plaintext/plaintextreader.h"
#include "library/startup.h"
#include "ratioreporter.h"

#include <quillex/plaintext.h>
#include <text/document.h>

#include <korv/archive.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/object.h>
#include <korv/tempfile.h>

#include <benchmark/benchmark.h>

#include <iconv.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// At 40 lines a page the two sizes give 12,000 and 120,000 lines, empty ones included.
constexpr int linesPerPage = 40;
// PrintRatios() divides the time of the second size by that of the first, so the order matters:
// smaller first, and a factor of ten between them.
constexpr int pageSizes[] = {300, 3000};

// One encoding under its three names: the label in row and file names, the number the library
// takes, and the name iconv_open takes. The registered benchmarks keep pointers to the entries of
// the array below, so it has to live as long as they run.
struct CEncoding
{
    const char* name;
    int codePage;
    const char* iconvName;
};
const CEncoding encodings[] = {{"1251", 1251, "CP1251"}, {"utf8", 65001, "UTF-8"}};

// Russian prose-like text: words of Cyrillic letters, now and then a number or punctuation, lines
// of about 70 characters, an empty line between paragraphs. The same on every run.
Korv::CUnicodeString SampleText(int pages)
{
    unsigned seed = 4711;
    // A linear congruential step whose unsigned arithmetic wraps by definition. The result comes
    // from the upper 16 bits because the low bits of such a generator repeat in short cycles. The
    // argument must not be zero, and the result is below it.
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    Korv::CUnicodeString text;
    for (int line = 0; line < pages * linesPerPage; ++line)
    {
        // About one line in eight is left empty, and it counts towards the page like a full one.
        if (next(8) == 0)
        {
            text += u'\n';
            continue;
        }
        int length = 0;
        // A word adds 3 to 11 to the count, its 2 to 10 letters and the space, so a line stops
        // with a count from 65 to 75. The comma after some words is not counted.
        while (length < 65)
        {
            const unsigned n = 2 + next(9);
            // Adding 0 to 31 to 0x0410 or 0x0430 stays within the 32 basic capital or small
            // Cyrillic letters, and about one word in six gets a capital. Each of these letters is
            // one byte in 1251 and two in UTF-8, so both encodings can hold the whole text.
            for (unsigned i = 0; i < n; ++i)
                text += static_cast<char16_t>((i == 0 && next(6) == 0 ? 0x0410 : 0x0430) + next(32));
            text += next(10) == 0 ? u", " : u" ";
            length += static_cast<int>(n) + 1;
        }
        text += u".\n";
    }
    return text;
}

// What the rows of one encoding and size share. Sample() fills all four fields together, so the
// peers work on the same bytes as the filters.
struct CSample
{
    std::string bytes; // the file
    Korv::CUnicodeString path;
    Korv::CPtr<Text::ITextDocument> document;
    std::string archive; // the document's archive, uncompressed
};

// Keeps one descriptor and one output buffer for all iterations, so that opening and allocating
// stay out of the measured time.
class CIconv
{
public:
    CIconv(const char* to, const char* from, size_t room) : m_cd(iconv_open(to, from)), m_out(room)
    {
        // iconv_open reports failure as -1 cast to the handle type, not as a null pointer.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            std::abort();
    }
    ~CIconv() { iconv_close(m_cd); }
    size_t Convert(const std::string& bytes)
    {
        // With null buffers this call only puts the descriptor back into its initial state, so
        // that each conversion starts afresh whatever the one before left behind.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // iconv wants a pointer to non-const characters, though it only reads the input.
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size(), outLeft = m_out.size();
        char* out = m_out.data();
        // The result is -1 for malformed or cut-off input and also for a full output buffer.
        // Stopping here keeps a partial conversion from being timed as a whole one.
        if (iconv(m_cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
            std::abort();
        return m_out.size() - outLeft;
    }

private:
    iconv_t m_cd;
    std::vector<char> m_out;
};

Korv::CPtr<Text::ITextDocument> NewDocument()
{
    return Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
}

Korv::CPtr<Quillex::IPlainTextFilterParameters> Parameters(int codePage)
{
    auto parameters = Korv::CreateObject<Quillex::IPlainTextFilterParameters>(u"Quillex.PlainTextFilterParameters");
    parameters->SetCodePage(codePage);
    return parameters;
}

std::string ArchiveOf(Text::ITextDocument& document)
{
    // The memory file outlives the archive that writes to it: the inner block closes and destroys
    // the archive before the bytes are taken out.
    Korv::CMemoryFile file;
    {
        Korv::CArchive archive(&file, Korv::CArchive::store);
        document.Serialize(archive);
        archive.Close();
    }
    return file.ToString().Std();
}

Korv::CUnicodeString Folder()
{
    // Made on the first call and the same from then on, so samples and outputs share one folder,
    // which main() deletes at the end.
    static const Korv::CUnicodeString folder = Korv::TempFile::NewDir(u"bench-textfilters");
    return folder;
}

// Emptied before the library's start-up is undone: the documents go first.
std::map<std::pair<int, int>, std::unique_ptr<CSample>> samples;

CSample& Sample(const CEncoding& encoding, int pages)
{
    // Indexing inserts an empty pointer for a new key, which marks the sample as not built yet.
    // Later calls with the same code page and size find it filled, so repetitions and other rows
    // reuse it.
    std::unique_ptr<CSample>& s = samples[{encoding.codePage, pages}];
    if (!s)
    {
        s = std::make_unique<CSample>();
        const Korv::CUnicodeString text = SampleText(pages);
        s->bytes = encoding.codePage == 65001 ? text.ToUtf8() : text.CreateString(encoding.codePage).Std();
        s->path = Korv::FileSystem::CombinePath(
            Folder(), Korv::CUnicodeString::FromUtf8(std::string(encoding.name) + "-" + std::to_string(pages) + ".txt"));
        Korv::CFile(s->path, Korv::CFile::modeCreateWrite).Write(s->bytes.data(), static_cast<int>(s->bytes.size()));
        s->document = NewDocument();
        // The document comes from importing the file just written, so the export and .mltd rows
        // work on what the filter itself produced.
        Quillex::CPlainTextFilter().Import(s->document.Get(), s->path, nullptr, Parameters(encoding.codePage).Get());
        s->archive = ArchiveOf(*s->document);
    }
    return *s;
}

Korv::CUnicodeString Output(const char* name)
{
    return Korv::FileSystem::CombinePath(Folder(), Korv::CUnicodeString::FromUtf8(name));
}

// Destroying the document is no part of reading it.
void ReleaseUntimed(benchmark::State& state, Korv::CPtr<Text::ITextDocument>& document)
{
    // Left to the end of the loop body, the release would happen with the clock running. Stopping
    // it around the assignment keeps it out of the import and load times.
    state.PauseTiming();
    document = nullptr;
    state.ResumeTiming();
}

void Import(benchmark::State& state, const CEncoding* encoding, int pages)
{
    // The sample is built, if need be, before the loop starts the clock, so making the text and
    // file is not measured. The other rows rely on the same order.
    CSample& s = Sample(*encoding, pages);
    const auto parameters = Parameters(encoding->codePage);
    Quillex::CPlainTextFilter filter;
    for (auto _ : state)
    {
        // A new document for each iteration, so that no import adds to the text of the one before.
        // Creating it is part of the measured time.
        auto document = NewDocument();
        filter.Import(document.Get(), s.path, nullptr, parameters.Get());
        ReleaseUntimed(state, document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

// The import's own part before the document: reading, decoding and splitting into lines.
void ReadLines(benchmark::State& state, const CEncoding* encoding, int pages)
{
    CSample& s = Sample(*encoding, pages);
    for (auto _ : state)
    {
        // The file is opened inside the loop, as Import also starts from a path. The lines are
        // destroyed at the end of the body, so that is timed here too.
        Korv::CFile file(s.path, Korv::CFile::modeReadShared);
        Korv::CArray<Korv::CUnicodeString> lines;
        Quillex::SplitLines(Quillex::ReadPlainText(file, -1, encoding->codePage), lines, nullptr);
        benchmark::DoNotOptimize(lines.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void Export(benchmark::State& state, const CEncoding* encoding, int pages)
{
    CSample& s = Sample(*encoding, pages);
    Quillex::CPlainTextFilter filter;
    const Korv::CUnicodeString out = Output("export.txt");
    for (auto _ : state)
        filter.Export(s.document.Get(), out, nullptr, nullptr);
    // The rate counts the bytes of the sample file, not of the exported one.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void MltdSave(benchmark::State& state, const CEncoding* encoding, int pages)
{
    CSample& s = Sample(*encoding, pages);
    Quillex::CMonolingualDocumentFilter filter;
    const Korv::CUnicodeString out = Output("save.mltd");
    for (auto _ : state)
        filter.Export(s.document.Get(), out, nullptr, nullptr);
    // Counted in uncompressed archive bytes, as in Gzip6, so the two rates can be compared
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.archive.size()));
}

void MltdLoad(benchmark::State& state, const CEncoding* encoding, int pages)
{
    CSample& s = Sample(*encoding, pages);
    Quillex::CMonolingualDocumentFilter filter;
    const Korv::CUnicodeString in = Output("load.mltd");
    // Written once before the clock starts and under a name of its own, so this row works even
    // when MltdSave is filtered out or runs later.
    filter.Export(s.document.Get(), in, nullptr, nullptr);
    for (auto _ : state)
    {
        auto document = NewDocument();
        filter.Import(document.Get(), in, nullptr, nullptr);
        ReleaseUntimed(state, document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.archive.size()));
}

void Iconv(benchmark::State& state, const CEncoding* encoding, int pages)
{
    CSample& s = Sample(*encoding, pages);
    // Two output bytes for each input byte are enough: a 1251 byte becomes one 2-byte unit, and
    // UTF-8 spends at least one byte on each unit. For 1,000 bytes the room is 2,016.
    CIconv cd("UTF-16LE", encoding->iconvName, s.bytes.size() * 2 + 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(cd.Convert(s.bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void Gzip6(benchmark::State& state, const CEncoding* encoding, int pages)
{
    CSample& s = Sample(*encoding, pages);
    // Without a stream deflateBound gives a conservative bound, and the 64 bytes on top leave room
    // for the gzip wrapper. The buffer is allocated once, outside the loop.
    std::vector<unsigned char> out(deflateBound(nullptr, static_cast<uLong>(s.archive.size())) + 64);
    for (auto _ : state)
    {
        z_stream z = {};
        // 15 is the window of 32 KB, and adding 16 asks for a gzip header and trailer instead of
        // the zlib ones. Setting up the compressor is timed with each iteration.
        if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            std::abort();
        z.next_in = reinterpret_cast<Bytef*>(s.archive.data());
        z.avail_in = static_cast<uInt>(s.archive.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        // The whole input goes through in one call, so only Z_STREAM_END means that all of it was
        // compressed and fitted into the buffer.
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            std::abort();
        benchmark::DoNotOptimize(z.total_out);
        deflateEnd(&z);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.archive.size()));
}

std::string Key(const char* row, const CEncoding& encoding, int pages)
{
    // Gives names such as "Import/1251/300". Registration and PrintRatios() both build them here,
    // which is how the ratios find their rows.
    return std::string(row) + "/" + encoding.name + "/" + std::to_string(pages);
}

void PrintRatios(const CRowTimesReporter& times)
{
    const auto print = [&](const std::string& row, const std::string& base, const char* what) {
        double ratio;
        // A pair without a ratio prints nothing, so a run limited to some of the rows still ends
        // with a short table.
        if (times.Ratio(row, base, ratio))
            std::printf("  %-22s %6.2f %s\n", row.c_str(), ratio, what);
    };
    std::printf("\nGoals: import within 2x iconv, .mltd save within 1.5x gzip -6, "
                "3000 pages at most 11x the time of 300.\n");
    for (const CEncoding& e : encodings)
        for (const int pages : pageSizes)
        {
            print(Key("Import", e, pages), Key("Iconv", e, pages), "x iconv");
            print(Key("ReadLines", e, pages), Key("Iconv", e, pages), "x iconv (reading and splitting only)");
            print(Key("MltdSave", e, pages), Key("Gzip6", e, pages), "x gzip -6");
        }
    // Growth from 300 to 3000 pages: time in proportion to the size would show as about 10, just
    // under the goal of 11.
    for (const CEncoding& e : encodings)
        for (const char* row : {"Import", "ReadLines", "Export", "MltdSave", "MltdLoad", "Iconv", "Gzip6"})
            print(Key(row, e, pageSizes[1]), Key(row, e, pageSizes[0]), "x the time of 300 pages");
}

const char testHandle = 0;
} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it is destroyed last, after everything in main() that uses the
    // library.
    const auto startup = Quillex::StartLibrary("bench-textfilters", &testHandle);
    if (startup->Failed())
        return 1;
    for (const CEncoding& e : encodings)
        for (const int pages : pageSizes)
        {
            const auto add = [&](const char* row, void (*f)(benchmark::State&, const CEncoding*, int)) {
                // The benchmarks run long after this loop has ended. The pointer stays good
                // because it refers to an entry of the static array, not to a local copy.
                benchmark::RegisterBenchmark(Key(row, e, pages).c_str(), f, &e, pages)->Unit(benchmark::kMillisecond);
            };
            add("Import", &Import);
            add("ReadLines", &ReadLines);
            add("Iconv", &Iconv);
            add("Export", &Export);
            add("MltdSave", &MltdSave);
            add("Gzip6", &Gzip6);
            add("MltdLoad", &MltdLoad);
        }
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows; whatever is left is reported and ends the program
    // before any sample is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRowTimesReporter reporter(CRowTimesReporter::cpuTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    // Otherwise the global map would be destroyed after main() returns, when the start-up object
    // is already gone.
    samples.clear();
    Korv::TempFile::DeleteDir(Folder());
    return 0;
}
