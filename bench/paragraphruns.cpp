// One paragraph of n alternately bold runs at 1,000, 10,000 and 100,000 runs: the DOCX import of a
// generated package (the path that appends a run at the paragraph's end), the walk of the
// paragraph's format runs that the writers share, and the DOCX and RTF exports that walk it, beside
// the floor (the same words and runs in a std::u16string and a vector, appended and walked) and,
// when it is installed, LibreOffice converting the same package to text, in one run. Then the same
// runs as one paragraph of a slide, written back by the PPTX writer, and as a DOCX paragraph whose
// every tenth run is a field and every tenth a commented range, written by the DOCX, RTF and HTML
// writers. The goal is linear growth: ten times the runs at most twelve times the time, for every
// step.
//
// Run: build/bench/bench/bench_paragraphruns [folder]   (default: a folder in the working directory)
#include "benchruns.h"
#include "docxpages.h"

#include "docx/docxfilters.h"
#include "general/texttools.h"
#include "htmlfilter/htmlfilter.h"
#include "library/startup.h"
#include "pptx/pptxfilter.h"
#include "rtf/rtffilter.h"

#include <packwell/ziparchive.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Each size is ten times the one before, which is what lets Compare hold neighbouring sizes to the
// single limit of twelve. The closing summary names sizes[2] as the largest, so a change in the
// number of sizes needs a change there too.
constexpr int sizes[] = {1000, 10000, 100000};
constexpr int times = 3;
constexpr int sofficeLimit = 900; // seconds
const char benchHandle = 0;

// What Measure finds at one size and Compare prints as one row of the table, in CPU seconds.
// Compare keeps the rows in order of size and divides each by the one before to get the growth.
struct CFigures
{
    // Here soffice doubles as a state: -1 means it was not run, -2 that the command did not
    // succeed, and zero or more is its time.
    double import = 0, walk = 0, docx = 0, rtf = 0, floor = 0, soffice = 0;
    double pptx = 0, marksDocx = 0, marksRtf = 0, marksHtml = 0;
    // The format runs met in the last pass of the walk; a count, not a time.
    int walked = 0;
};

// The trailing space is part of the word, so the packages mark the text xml:space='preserve' in
// WordprocessingML. Word(12) gives "w12 ", four characters, so run lengths grow slowly with the
// index.
std::string Word(int i)
{
    return "w" + std::to_string(i) + " ";
}

// Writes a package whose body is a single paragraph, built as one string in memory. Even runs
// carry no properties and odd ones are bold, so no two neighbours share a format and none can be
// merged into one; Measure relies on this when it demands at least n format runs from the walk.
fs::path MakeRuns(const fs::path& folder, int n)
{
    const fs::path path = folder / ("runs" + std::to_string(n) + ".docx");
    std::string main = "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body><w:p>";
    for (int i = 0; i < n; ++i)
        main += std::string("<w:r>") + (i % 2 ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space='preserve'>" +
                Word(i) + "</w:t></w:r>";
    main += "</w:p></w:body></w:document>";
    Zlib::CZipArchive zip;
    // The two empty strings are the places where MakeMarks passes its extra content type and
    // relationship; this package needs neither.
    Bench::StartDocxPackage(zip, path, "", "");
    zip.AddData(u"word/document.xml", Korv::CString(main));
    // The archive is closed before the path is handed back, because a zip's directory is written
    // at its end and the import opens the file by name.
    zip.Close();
    return path;
}

// The same runs as the one paragraph of a slide's one shape.
fs::path MakeSlideRuns(const fs::path& folder, int n)
{
    const fs::path path = folder / ("runs" + std::to_string(n) + ".pptx");
    // The lambdas below capture these namespace strings by reference, and r also serves as the
    // prefix of every relationship type.
    const std::string p = "http://schemas.openxmlformats.org/presentationml/2006/main";
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string rels = "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>";
    // For example, relationship(2, "slide", "slides/slide1.xml") gives rId2 with the type r +
    // "/slide". The id must equal the r:id that the owning part uses to refer to the target.
    auto relationship = [&](int id, const std::string& type, const std::string& target) {
        return "<Relationship Id='rId" + std::to_string(id) + "' Type='" + r + "/" + type + "' Target='" + target + "'/>";
    };
    // Slide, layout and master share this frame and differ in the root name, the shapes and what
    // follows p:cSld. The extra markup goes after p:cSld because the master's layout list belongs
    // there in the schema's order.
    auto tree = [&](const std::string& root, const std::string& shapes, const std::string& extra) {
        return "<p:" + root + " xmlns:p='" + p + "' xmlns:a='" + a + "' xmlns:r='" + r + "'><p:cSld><p:spTree>" +
               shapes + "</p:spTree></p:cSld>" + extra + "</p:" + root + ">";
    };
    // Bold alternates as in MakeRuns, here as the attribute b='1' on a:rPr instead of an element
    // of its own.
    std::string paragraph = "<a:p>";
    for (int i = 0; i < n; ++i)
        paragraph += std::string("<a:r><a:rPr lang='en-US'") + (i % 2 ? " b='1'" : "") + "/><a:t>" + Word(i) +
                     "</a:t></a:r>";
    paragraph += "</a:p>";
    const std::string shape = "<p:sp><p:nvSpPr><p:cNvPr id='2' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/>"
                              "<p:txBody><a:bodyPr/><a:lstStyle/>" + paragraph + "</p:txBody></p:sp>";
    Zlib::CZipArchive zip;
    zip.Create(Korv::CUnicodeString::FromUtf8(path.string()));
    auto add = [&](const char16_t* name, const std::string& text) { zip.AddData(name, Korv::CString(text)); };
    // Only the presentation has an Override. The slide, layout and master fall under the plain xml
    // Default, so what they are is told by the relationship types alone.
    add(u"[Content_Types].xml",
        "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'><Default Extension='rels' "
        "ContentType='application/vnd.openxmlformats-package.relationships+xml'/><Default Extension='xml' "
        "ContentType='application/xml'/><Override PartName='/ppt/presentation.xml' ContentType='application/"
        "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml'/></Types>");
    add(u"_rels/.rels", rels + relationship(1, "officeDocument", "ppt/presentation.xml") + "</Relationships>");
    // rId1 and rId2 are resolved through the presentation's .rels part added next: rId1 leads to
    // the master, rId2 to the slide.
    add(u"ppt/presentation.xml", "<p:presentation xmlns:p='" + p + "' xmlns:r='" + r +
                                     "'><p:sldMasterIdLst><p:sldMasterId id='2147483648' r:id='rId1'/>"
                                     "</p:sldMasterIdLst><p:sldIdLst><p:sldId id='256' r:id='rId2'/></p:sldIdLst>"
                                     "</p:presentation>");
    add(u"ppt/_rels/presentation.xml.rels", rels + relationship(1, "slideMaster", "slideMasters/slideMaster1.xml") +
                                                relationship(2, "slide", "slides/slide1.xml") + "</Relationships>");
    // The master lists the layout and the layout's relationships point back to the master, while
    // the slide names only its layout. A reader thus gets from slide to layout to master, and all
    // three must be present even though the latter two have no shapes.
    add(u"ppt/slideMasters/slideMaster1.xml",
        tree("sldMaster", "", "<p:sldLayoutIdLst><p:sldLayoutId id='2147483649' r:id='rId1'/></p:sldLayoutIdLst>"));
    // Targets are relative to the folder of the part that owns them, so from ppt/slideMasters the
    // ".." leads to ppt/slideLayouts/slideLayout1.xml.
    add(u"ppt/slideMasters/_rels/slideMaster1.xml.rels",
        rels + relationship(1, "slideLayout", "../slideLayouts/slideLayout1.xml") + "</Relationships>");
    add(u"ppt/slideLayouts/slideLayout1.xml", tree("sldLayout", "", ""));
    add(u"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
        rels + relationship(1, "slideMaster", "../slideMasters/slideMaster1.xml") + "</Relationships>");
    add(u"ppt/slides/slide1.xml", tree("sld", shape, ""));
    add(u"ppt/slides/_rels/slide1.xml.rels",
        rels + relationship(1, "slideLayout", "../slideLayouts/slideLayout1.xml") + "</Relationships>");
    zip.Close();
    return path;
}

// The same runs in one DOCX paragraph, every tenth a page field and every tenth (five runs on) the
// range of a comment of its own.
fs::path MakeMarks(const fs::path& folder, int n)
{
    // At 1,000 runs this gives 100 fields and 100 comments. The document and the comments part are
    // built side by side in one loop, so that their ids agree.
    const fs::path path = folder / ("marks" + std::to_string(n) + ".docx");
    const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    std::string main = "<w:document xmlns:w='" + w + "'><w:body><w:p>";
    std::string comments = "<w:comments xmlns:w='" + w + "'>";
    for (int i = 0; i < n; ++i)
    {
        const std::string run = std::string("<w:r>") + (i % 2 ? "<w:rPr><w:b/></w:rPr>" : "") +
                                "<w:t xml:space='preserve'>" + Word(i) + "</w:t></w:r>";
        // Unique for each comment, since one run in every ten takes that branch: run 5 gets id 0,
        // run 15 id 1, run 995 id 99.
        const std::string id = std::to_string(i / 10);
        // Fields fall on even indexes and are therefore never bold, while commented runs fall on
        // odd ones and always are.
        if (i % 10 == 0)
            main += "<w:fldSimple w:instr=' PAGE '>" + run + "</w:fldSimple>";
        else if (i % 10 == 5)
        {
            // The same id ties together the range's start, its end, the reference and the entry in
            // comments.xml. The reference sits in a run of its own after the range, so a commented
            // word adds two runs to the paragraph, not one.
            main += "<w:commentRangeStart w:id='" + id + "'/>" + run + "<w:commentRangeEnd w:id='" + id +
                    "'/><w:r><w:commentReference w:id='" + id + "'/></w:r>";
            comments += "<w:comment w:id='" + id + "' w:author='A'><w:p><w:r><w:t>c" + id + "</w:t></w:r></w:p></w:comment>";
        }
        else
            main += run;
    }
    main += "</w:p></w:body></w:document>";
    comments += "</w:comments>";
    Zlib::CZipArchive zip;
    // The comments part needs both its content type and the relationship from the main document;
    // without the relationship nothing would lead a reader from the document to it.
    Bench::StartDocxPackage(zip, path,
                            "<Override PartName='/word/comments.xml' ContentType='application/vnd.openxmlformats-"
                            "officedocument.wordprocessingml.comments+xml'/>",
                            "<Relationship Id='rId1' Type='http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships/comments' Target='comments.xml'/>");
    zip.AddData(u"word/document.xml", Korv::CString(main));
    zip.AddData(u"word/comments.xml", Korv::CString(comments));
    zip.Close();
    return path;
}

// What no conversion can go below: the text and its runs appended to plain containers, then
// walked once.
int Floor(int n)
{
    struct CRun
    {
        int length;
        bool bold;
    };
    std::u16string text;
    std::vector<CRun> runs;
    for (int i = 0; i < n; ++i)
    {
        const std::string word = Word(i);
        // Copying char by char into UTF-16 is right here because Word yields ASCII only.
        text.append(word.begin(), word.end());
        runs.push_back({static_cast<int>(word.size()), i % 2 == 1});
    }
    int walked = 0, at = 0;
    for (const CRun& run : runs)
    {
        at += run.length;
        walked += run.bold ? 1 : 0;
    }
    // The result is n / 2, the number of odd indexes, when the lengths add up to the text, and one
    // more when they do not. Measure compares it, which also keeps the work of both loops in use.
    return walked + (at == static_cast<int>(text.size()) ? 0 : 1);
}

// Each call fills a fresh document, so no pass appends to what an earlier one read. Measure calls
// it inside the clock for the DOCX import and outside it where only the export counts.
Korv::CPtr<Text::ITextDocument> Import(Quillex::ITextFormatFilter& filter, const fs::path& docx)
{
    Korv::CPtr<Text::ITextDocument> document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    filter.Import(document.Get(), Korv::CUnicodeString::FromUtf8(docx.string()), nullptr, nullptr);
    return document;
}

// Makes the input files for one size, times each step and keeps the best pass. False means that
// the floor or the walk gave an impossible count, and Compare then stops with exit code 1.
bool Measure(const fs::path& folder, int n, CFigures& f)
{
    const fs::path docx = MakeRuns(folder, n);
    Korv::CPtr<Quillex::ITextFormatFilter> filter = Quillex::CreateDocxFilter();
    Korv::CPtr<Quillex::ITextFormatFilter> rtf = Quillex::CreateRtfFilter();
    // Starting from the largest double lets the first pass always win the std::min below.
    f.import = f.walk = f.docx = f.rtf = f.floor = std::numeric_limits<double>::max();
    for (int run = 0; run < times; ++run)
    {
        // Declared outside the timed lambda, so the document outlives it for the walk and the
        // exports, and releasing it at the end of the pass is not counted in any step.
        Korv::CPtr<Text::ITextDocument> document;
        f.import = std::min(f.import, Bench::CpuElapsed([&] { document = Import(*filter, docx); }));
        Text::IBlock* paragraph = document->GetStart()->GetParagraph();
        f.walk = std::min(f.walk, Bench::CpuElapsed([&] {
            // Reset in each pass; otherwise the count would add up over the passes and the check
            // after the loop would pass too easily.
            f.walked = 0;
            Quillex::ForEachFormatRun(paragraph, [&](Text::ITextPosition*, Text::ITextPosition*) { ++f.walked; });
        }));
        const Korv::CUnicodeString written = Korv::CUnicodeString::FromUtf8((folder / "ours.docx").string());
        f.docx = std::min(f.docx, Bench::CpuElapsed([&] { filter->Export(document.Get(), written, nullptr, nullptr); }));
        const Korv::CUnicodeString rtfOut = Korv::CUnicodeString::FromUtf8((folder / "ours.rtf").string());
        f.rtf = std::min(f.rtf, Bench::CpuElapsed([&] { rtf->Export(document.Get(), rtfOut, nullptr, nullptr); }));
        int floorWalked = 0;
        f.floor = std::min(f.floor, Bench::CpuElapsed([&] { floorWalked = Floor(n); }));
        if (floorWalked != n / 2)
            return false;
    }
    // Fewer runs than were written would mean that neighbours were merged or lost, and the times
    // would then belong to a smaller paragraph than the row claims. More than n is accepted.
    if (f.walked < n)
    {
        std::printf("%d runs: the walk met only %d format runs\n", n, f.walked);
        return false;
    }
    const fs::path pptx = MakeSlideRuns(folder, n);
    const fs::path marks = MakeMarks(folder, n);
    Korv::CPtr<Quillex::ITextFormatFilter> slides = Quillex::CreatePptxFilter();
    Korv::CPtr<Quillex::ITextFormatFilter> html = Quillex::CreateHtmlFilter();
    f.pptx = f.marksDocx = f.marksRtf = f.marksHtml = std::numeric_limits<double>::max();
    for (int run = 0; run < times; ++run)
    {
        // The slide import stays outside the clock: the pptx column is the time of writing only,
        // as are the three marks columns below.
        Korv::CPtr<Text::ITextDocument> deck = Import(*slides, pptx);
        const Korv::CUnicodeString deckOut = Korv::CUnicodeString::FromUtf8((folder / "ours.pptx").string());
        f.pptx = std::min(f.pptx, Bench::CpuElapsed([&] { slides->Export(deck.Get(), deckOut, nullptr, nullptr); }));
        Korv::CPtr<Text::ITextDocument> document = Import(*filter, marks);
        auto out = [&](const char* name) { return Korv::CUnicodeString::FromUtf8((folder / name).string()); };
        f.marksDocx = std::min(f.marksDocx, Bench::CpuElapsed([&] {
            filter->Export(document.Get(), out("marks.docx"), nullptr, nullptr);
        }));
        f.marksRtf = std::min(f.marksRtf, Bench::CpuElapsed([&] {
            rtf->Export(document.Get(), out("marks.rtf"), nullptr, nullptr);
        }));
        f.marksHtml = std::min(f.marksHtml, Bench::CpuElapsed([&] {
            html->Export(document.Get(), out("marks.html"), nullptr, nullptr);
        }));
    }
    // LibreOffice needs minutes at the largest size; past its limit it counts as not finished.
    f.soffice = -1;
    // A single run, in contrast to the best of three for the other steps. The -1 stays when
    // soffice is not installed. The profile lives in the working folder, apart from the user's
    // own, and timeout ends the command with a failure status once the limit is reached.
    if (Bench::HasCommand("soffice") &&
        !Bench::CpuTimeCommand("timeout " + std::to_string(sofficeLimit) + " soffice -env:UserInstallation=file://" +
                                   (folder / "lo").string() + " --headless --convert-to txt --outdir " +
                                   Bench::Quoted(folder / "soffice") + " " + Bench::Quoted(docx),
                               1, f.soffice))
        f.soffice = -2;
    return true;
}

int Compare(int argc, char** argv)
{
    const fs::path folder = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path("paragraphruns-bench"));
    fs::create_directories(folder);
    // Held until Compare returns, so it outlives every filter and document that Measure creates.
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-paragraphruns", &benchHandle);
    std::vector<CFigures> all;
    std::printf("%8s %10s %10s %10s %10s %10s %10s %10s %10s %10s %10s  (CPU seconds, best of %d; soffice once)\n",
                "runs", "import", "walk", "docx out", "rtf out", "pptx out", "marks docx", "marks rtf", "marks html",
                "floor", "soffice", times);
    for (int n : sizes)
    {
        CFigures f;
        if (!Measure(folder, n, f))
            return 1;
        all.push_back(f);
        // The row is left open for the soffice column, which takes one of three forms. The floor
        // gets one decimal more than the rest, being the smallest figure.
        std::printf("%8d %10.4f %10.4f %10.4f %10.4f %10.4f %10.4f %10.4f %10.4f %10.5f ", n, f.import, f.walk,
                    f.docx, f.rtf, f.pptx, f.marksDocx, f.marksRtf, f.marksHtml, f.floor);
        // The exact comparison works because -1 is assigned as a constant, and it must come before
        // the test for negative values, which would catch it too.
        if (f.soffice == -1)
            std::printf("%10s\n", "-");
        else if (f.soffice < 0)
            std::printf("%10s\n", ("> " + std::to_string(sofficeLimit)).c_str());
        else
            std::printf("%10.3f\n", f.soffice);
        // Shows each row as soon as it is measured, even when the output is buffered through a
        // pipe, as the next size may take many minutes.
        std::fflush(stdout);
    }
    if (!Bench::HasCommand("soffice"))
        std::printf("soffice is not installed: no comparison with the office suite.\n");
    std::printf("\ngoal: ten times the runs at most twelve times the time, for every step\n");
    int status = 0;
    // Starts at 1 because each size is compared with the one before it, which gives two lines:
    // 1,000 to 10,000 and 10,000 to 100,000.
    for (size_t i = 1; i < all.size(); ++i)
    {
        const CFigures& a = all[i - 1];
        const CFigures& b = all[i];
        // The pairs must stay in the same order as the names below, since both are read with the
        // same index.
        const double steps[][2] = {{a.import, b.import},       {a.walk, b.walk},         {a.docx, b.docx},
                                   {a.rtf, b.rtf},             {a.pptx, b.pptx},         {a.marksDocx, b.marksDocx},
                                   {a.marksRtf, b.marksRtf},   {a.marksHtml, b.marksHtml}};
        const char* names[] = {"import", "walk", "docx out", "rtf out", "pptx out", "marks docx", "marks rtf",
                               "marks html"};
        std::printf("%d -> %d:", sizes[i - 1], sizes[i]);
        for (size_t k = 0; k < std::size(names); ++k)
        {
            // The lower bound avoids a division by zero when a step is too quick for the clock. A
            // step going from 0.010 to 0.115 seconds reports 11.5x and meets the goal; 0.125
            // seconds would be 12.5x and miss it.
            const double ratio = steps[k][1] / std::max(steps[k][0], 1e-6);
            std::printf(" %s %.1fx (%s)", names[k], ratio, ratio <= 12 ? "met" : "MISSED");
        }
        std::printf("\n");
    }
    const CFigures& last = all.back();
    // Adds up only the steps on the plain paragraph, DOCX and RTF being the two exports; the slide
    // and marks figures are left out.
    std::printf("%d runs: import, walk and both exports %.3f s, %.0fx the floor", sizes[2],
                last.import + last.walk + last.docx + last.rtf,
                (last.import + last.walk + last.docx + last.rtf) / std::max(last.floor, 1e-6));
    // Negative values are states rather than times, so the summary then says nothing about
    // soffice.
    if (last.soffice >= 0)
        std::printf("; soffice to text %.3f s", last.soffice);
    std::printf("\n");
    // Reached only after every size has been measured; when Measure fails, the earlier return
    // leaves the generated files in place.
    fs::remove_all(folder);
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(Compare, argc, argv);
}
