// The text engine at 1,000, 10,000 and 100,000 paragraphs of styled text (a character style on
// each paragraph's first word, a bookmark every ten paragraphs, an aux body every hundred): the
// time to build the document, to replace one word in every hundred, to insert 500 paragraphs with
// one ReplaceText in the middle, to find every occurrence of a word case-insensitively, to store
// the document archive and to load it back, beside a plain std::u16string scan of the same text in
// the same run. Each size runs in a process of its own,
// so that its peak memory is its own. Run build/bench/bench/bench_textengine [repetitions [paragraphs]].
#include "childrun.h"

#include "engine/attributeobjects.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/textposition.h"

#include <text/attributeobjects.h>
#include <text/flags.h>
#include <text/style.h>

#include <korv/archive.h>
#include <korv/file.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Korv::CPtr;
using Text::CParagraph;
using Text::CTextDocument;

constexpr int sizes[] = {1000, 10000, 100000};
constexpr int wordsPerParagraph = 10;
// The word searched for stands in every third paragraph, in three spellings.
constexpr const char16_t* searched = u"falcon";
const char16_t* const spellings[] = {u"falcon", u"Falcon", u"FALCON"};
const char16_t* const vocabulary[] = {u"lorem", u"ipsum", u"dolor", u"sit",  u"amet",
                                      u"elit",  u"sed",   u"magna", u"nisi", u"velit"};

struct CFigures
{
    double build = 0, replace = 0, insert = 0, find = 0, scan = 0, store = 0, load = 0; // seconds
    long long textBytes = 0, archiveBytes = 0;
    int found = 0, scanned = 0, replaced = 0;
    long peakKb = 0, baseKb = 0, builtKb = 0;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long CurrentPeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::u16string ParagraphText(int index)
{
    std::u16string text;
    for (int w = 0; w < wordsPerParagraph; ++w)
    {
        if (!text.empty())
            text += u' ';
        text += (w == 5 && index % 3 == 0) ? spellings[(index / 3) % 3] : vocabulary[(w + index) % 10];
    }
    text += u'.';
    return text;
}

CPtr<Text::ITextPosition> At(CParagraph* paragraph, int offset)
{
    return CPtr<Text::ITextPosition>(new Text::CTextPosition(paragraph, offset));
}

CFigures Run(int n)
{
    CFigures f;
    f.baseKb = CurrentPeakKb();
    auto t = std::chrono::steady_clock::now();
    CPtr<CTextDocument> document(new CTextDocument());
    Text::CBodyItem* body = document->GetMainBody();
    Text::IStyle* emphasis = body->GetStyleCollection()->CreateStyle(u"Emphasis");
    std::vector<CParagraph*> paragraphs;
    paragraphs.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        CPtr<CParagraph> paragraph(new CParagraph());
        body->AppendChild(paragraph.Get());
        paragraph->ReplaceText(0, 0, Korv::CUnicodeString(ParagraphText(i)), nullptr, 0);
        paragraph->SetCharStyle(emphasis, 0, 5, 0);
        if (i % 10 == 0)
        {
            const std::string number = std::to_string(i);
            CPtr<Text::CBookmark> mark(new Text::CBookmark(
                document.Get(), Korv::CUnicodeString(u"bm" + std::u16string(number.begin(), number.end()))));
            paragraph->SetObject(Text::bookmarkClassName, mark.Get(), 0, 5);
        }
        paragraphs.push_back(paragraph.Get());
    }
    for (int i = 0; i < n; i += 100)
    {
        Text::IAuxBody* aux =
            document->CreateAuxBody(At(paragraphs[size_t(i)], 6).Get(), At(paragraphs[size_t(i)], 11).Get());
        CPtr<CParagraph> note(new CParagraph());
        Text::CBlock::FromInterface(aux)->AppendChild(note.Get());
        note->ReplaceText(0, 0, Korv::CUnicodeString(u"a note on this paragraph"), nullptr, 0);
    }
    f.build = Seconds(t);
    f.builtKb = CurrentPeakKb();
    for (CParagraph* p : paragraphs)
        f.textBytes += 2LL * p->GetLength();

    // One word in every hundred: the first word of every tenth paragraph.
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i += 100 / wordsPerParagraph)
    {
        CParagraph* p = paragraphs[size_t(i)];
        document->ReplaceText(Korv::CUnicodeString(u"verbum"), At(p, 0).Get(), At(p, 5).Get(), nullptr, 0);
        ++f.replaced;
    }
    f.replace = Seconds(t);

    // 500 paragraphs in one call, into the middle of a paragraph in the middle of the document.
    {
        std::u16string many;
        for (int k = 0; k < 500; ++k)
            many += u"an inserted paragraph^p";
        CParagraph* p = paragraphs[paragraphs.size() / 2];
        t = std::chrono::steady_clock::now();
        document->ReplaceText(Korv::CUnicodeString(many), At(p, 6).Get(), At(p, 6).Get(), nullptr,
                              Text::replaceBreakMarkers);
        f.insert = Seconds(t);
    }

    t = std::chrono::steady_clock::now();
    CPtr<Text::ITextPosition> from = document->GetStart();
    for (;;)
    {
        CPtr<Text::ITextRange> hit = document->Find(Korv::CUnicodeString(searched), from.Get(), 0, 0);
        if (!hit)
            break;
        ++f.found;
        from = hit->GetEnd()->Clone();
    }
    f.find = Seconds(t);

    // The same text as one string, each paragraph ending in its mark, scanned the plain way.
    {
        std::u16string all;
        all.reserve(static_cast<size_t>(f.textBytes / 2) + 1);
        for (CParagraph* p : paragraphs)
            all += p->GetTextRef().Std();
        t = std::chrono::steady_clock::now();
        std::u16string folded(all);
        for (char16_t& c : folded)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
        const std::u16string word(searched);
        for (size_t at = folded.find(word); at != std::u16string::npos;
             at = folded.find(word, at + word.size()))
            ++f.scanned;
        f.scan = Seconds(t);
    }

    // The archive stays in its memory file, which the load reads from the start.
    Korv::CMemoryFile file;
    file.SetFileName(u"bench archive");
    t = std::chrono::steady_clock::now();
    {
        Korv::CArchive ar(&file, Korv::CArchive::store);
        document->Serialize(ar);
    }
    f.store = Seconds(t);
    f.archiveBytes = file.GetLength();

    // Loaded in place of the document stored, as a program reading its archive would.
    const int paragraphCount = document->GetParagraphCount();
    paragraphs.clear();
    document.Reset();
    file.Seek(0, Korv::CBaseFile::begin);
    CPtr<CTextDocument> loaded(new CTextDocument());
    t = std::chrono::steady_clock::now();
    {
        Korv::CArchive ar(&file, Korv::CArchive::load);
        loaded->Serialize(ar);
    }
    f.load = Seconds(t);
    if (loaded->GetParagraphCount() != paragraphCount)
        std::fprintf(stderr, "loaded %d paragraphs of %d\n", loaded->GetParagraphCount(), paragraphCount);
    return f;
}

// The figures of one size from a child process, with the child's peak memory.
bool RunInChild(int n, CFigures& figures)
{
    return Bench::RunInChild([n] { return Run(n); }, figures, figures.peakKb);
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}
} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // One size in this process, for profiling.
    if (argc > 2)
    {
        const CFigures f = Run(std::atoi(argv[2]));
        std::printf("build %.4f replace %.4f insert %.4f find %.4f scan %.4f store %.4f load %.4f s\n",
                    f.build, f.replace, f.insert, f.find, f.scan, f.store, f.load);
        return 0;
    }
    std::vector<CFigures> best;
    for (int n : sizes)
    {
        // The fastest of the repetitions for each step; the largest peak.
        CFigures b;
        for (int r = 0; r < repetitions; ++r)
        {
            CFigures f;
            if (!RunInChild(n, f))
            {
                std::fprintf(stderr, "the run at %d paragraphs failed\n", n);
                return 1;
            }
            if (r == 0)
                b = f;
            b.build = std::min(b.build, f.build);
            b.replace = std::min(b.replace, f.replace);
            b.insert = std::min(b.insert, f.insert);
            b.find = std::min(b.find, f.find);
            b.scan = std::min(b.scan, f.scan);
            b.store = std::min(b.store, f.store);
            b.load = std::min(b.load, f.load);
            b.peakKb = std::max(b.peakKb, f.peakKb);
        }
        best.push_back(b);
    }

    std::printf("%10s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n", "paragraphs", "build s", "replace s",
                "insert s", "find s", "scan s", "store s", "load s", "find/scan", "text MB", "doc/text",
                "peak/text");
    for (size_t i = 0; i < best.size(); ++i)
    {
        const CFigures& f = best[i];
        const double textMb = f.textBytes / 1048576.0;
        const double peakMb = (f.peakKb - f.baseKb) / 1024.0;
        const double builtMb = (f.builtKb - f.baseKb) / 1024.0;
        std::printf("%10d %9.4f %9.4f %9.4f %9.4f %9.4f %9.4f %9.4f %9.2f %9.2f %9.1f %9.1f\n", sizes[i],
                    f.build, f.replace, f.insert, f.find, f.scan, f.store, f.load, f.find / f.scan, textMb,
                    builtMb / textMb, peakMb / textMb);
        std::printf(
            "%10s found %d (scan %d), replaced %d, archive %.2f MB, document built %.1f MB, process peak "
            "%.1f MB\n",
            "", f.found, f.scanned, f.replaced, f.archiveBytes / 1048576.0, builtMb, f.peakKb / 1024.0);
    }
    std::printf("\ngoals: each step at most 12x per tenfold size; 500 paragraphs inserted in at most 2 s; "
                "the document at most 8x its text (12x at peak); find at most 3x the scan\n");
    for (size_t i = 1; i < best.size(); ++i)
    {
        const CFigures& a = best[i - 1];
        const CFigures& b = best[i];
        const double steps[][2] = {{a.build, b.build}, {a.replace, b.replace}, {a.find, b.find},
                                   {a.store, b.store}, {a.load, b.load}};
        const char* names[] = {"build", "replace", "find", "store", "load"};
        std::printf("%d -> %d:", sizes[i - 1], sizes[i]);
        for (size_t k = 0; k < 5; ++k)
        {
            const double ratio = steps[k][1] / steps[k][0];
            std::printf(" %s %.1fx (%s)", names[k], ratio, Verdict(ratio <= 12));
        }
        const double memory = double(b.peakKb - b.baseKb) / double(a.peakKb - a.baseKb);
        std::printf(" memory %.1fx (%s)\n", memory, Verdict(memory <= 12));
    }
    for (size_t i = 0; i < best.size(); ++i)
    {
        const CFigures& f = best[i];
        const double textMb = f.textBytes / 1048576.0;
        const double peakMb = (f.peakKb - f.baseKb) / 1024.0;
        const double builtMb = (f.builtKb - f.baseKb) / 1024.0;
        std::printf("%d: insert %s, document %s, peak %s, find %s\n", sizes[i], Verdict(f.insert <= 2),
                    Verdict(builtMb <= 8 * textMb), Verdict(peakMb <= 12 * textMb), Verdict(f.find <= 3 * f.scan));
    }
    return 0;
}
