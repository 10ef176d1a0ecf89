/*
 * Makes the benchmark documents in a working folder and reuses them on later runs. PrepareOdtPages
 * goes through PrepareOfficePages to PrepareDocxPages and MakeDocxPages, which has WritePage
 * generate the Markdown that pandoc converts; soffice then converts the DOCX. A document that
 * exists is taken by name alone, so a change to the generated text or the page count shows only
 * after the old documents are deleted. StartDocxPackage is separate: it writes the opening parts
 * of a package directly, without pandoc.
 */
#include <packwell/ziparchive.h>
#include "docxpages.h"

#include "benchruns.h"

#include <korv/exception.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace Bench
{
namespace
{
namespace fs = std::filesystem;

// Holds no Markdown markup of its own, so it can stand between asterisks, in a list or in a
// footnote unchanged.
const char* const sentence = "The quick brown fox jumps over the lazy dog while the committee reviews the "
                             "quarterly figures and the weather stays mild for the season.";

// A page: a heading, four paragraphs with bold and italic runs and two footnotes, a bullet
// list with a nested level, a numbered list, and a table on every third page.
void WritePage(std::ofstream& out, int page)
{
    const std::string n = std::to_string(page);
    out << "# Chapter " << n << "\n\n";
    for (int p = 1; p <= 4; ++p)
    {
        out << "Paragraph " << p << ": " << sentence << " **" << sentence << "** *" << sentence << "*";
        // Footnote labels must be unique in the whole document, hence the page number: page 7
        // refers to [^7-2] and [^7-4], which the definitions further down must match.
        if (p == 2 || p == 4)
            out << "[^" << n << "-" << p << "]";
        out << "\n\n";
    }
    // The four spaces put the nested point under the second one.
    out << "- A first point of chapter " << n << ": " << sentence << "\n"
        << "- A second point with **bold** words\n"
        << "    - A nested point: " << sentence << "\n"
        << "- A third point\n\n"
        << "1. First step\n2. Second step: " << sentence << "\n3. Third step\n\n";
    if (page % 3 == 0)
    {
        out << "| Item | Quantity | Remark |\n|------|---------:|--------|\n";
        // The quantity differs by page and row: page 6 gives 6, 12, 18 and 24.
        for (int row = 1; row <= 4; ++row)
            out << "| Row " << row << " of " << n << " | " << row * page << " | the weather stays mild |\n";
        out << "\n";
    }
    out << "[^" << n << "-2]: A footnote of chapter " << n << ": " << sentence << "\n\n"
        << "[^" << n << "-4]: Another footnote, in *italics*.\n\n";
    // pandoc copies a raw openxml block into the DOCX as it is. The last page gets no break, as it
    // would add an empty page at the end.
    if (page < docxPages)
        out << "```{=openxml}\n<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>\n```\n\n";
}
} // namespace

fs::path MakeDocxPages(const fs::path& folder)
{
    const fs::path docx = folder / "pages.docx";
    if (fs::exists(docx))
        return docx;
    const fs::path markdown = folder / "pages.md";
    {
        // The inner scope closes the stream, so that all the text is on disk before pandoc reads
        // it.
        std::ofstream out(markdown);
        for (int page = 1; page <= docxPages; ++page)
            WritePage(out, page);
    }
    const fs::path made = folder / "pages.docx.part";
    // The name ends in .part, so the format has to be given with -t docx; pandoc could not tell it
    // from the extension.
    if (!RunQuiet("pandoc -f markdown -t docx -o " + Quoted(made) + " " + Quoted(markdown)) || !fs::exists(made))
    {
        std::printf("pandoc could not make %s\n", docx.c_str());
        return {};
    }
    // Renamed only when whole, so that an interrupted run does not leave half a file to reuse.
    fs::rename(made, docx);
    return docx;
}

bool PrepareDocxPages(int argc, char** argv, fs::path& folder, fs::path& docx, int& status)
{
    status = 0;
    if (!HasCommand("pandoc"))
    {
        std::printf("pandoc is not installed: there is no document to measure with.\n");
        return false;
    }
    folder = fs::absolute(argc > 1 ? argv[1] : "bench-docx");
    fs::create_directories(folder);
    docx = MakeDocxPages(folder);
    // An empty path is the sign of failure, and MakeDocxPages has already printed the message.
    status = docx.empty() ? 1 : 0;
    return !docx.empty();
}

bool PrepareOfficePages(int argc, char** argv, const std::string& extension, fs::path& folder, fs::path& made,
                        std::string& home, int& status)
{
    fs::path docx;
    if (!PrepareDocxPages(argc, argv, folder, docx, status))
        return false;
    // soffice names its output after the source: pages.docx with "odt" becomes pages.odt in the
    // same folder.
    made = folder / (docx.stem().string() + "." + extension);
    // Set before the test for an existing file, since callers need it for their own soffice runs
    // too. The closing space lets a command follow directly.
    home = "HOME=" + Quoted(folder / "home") + " ";
    if (!fs::exists(made) &&
        !RunQuiet(home + "soffice --headless --convert-to " + extension + " --outdir " + Quoted(folder) + " " + Quoted(docx)))
    {
        std::printf("soffice failed to make %s\n", made.c_str());
        status = 1;
        return false;
    }
    return true;
}

bool PrepareOdtPages(int argc, char** argv, fs::path& folder, fs::path& odt, std::string& home, int& status)
{
    return PrepareOfficePages(argc, argv, "odt", folder, odt, home, status);
}

// Catches the library's exceptions alone; others pass through to the caller. Otherwise the status
// is what compare returns.
int RunReportingErrors(int (*compare)(int, char**), int argc, char** argv)
{
    try
    {
        return compare(argc, argv);
    }
    catch (const Korv::CException& e)
    {
        std::fprintf(stderr, "%s\n", e.Describe().c_str());
        return 1;
    }
}
void StartDocxPackage(Zlib::CZipArchive& zip, const std::filesystem::path& path, const std::string& defaults,
                      const std::string& mainRelationships)
{
    // Only the opening tag, shared by both relationship parts; each adds its own closing tag.
    const std::string relationships = "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>";
    zip.Create(Korv::CUnicodeString::FromUtf8(path.string()));
    // The Override gives the main part its own type, where the Default for xml would make it plain
    // application/xml. The defaults go in unescaped, so they must be well-formed elements.
    zip.AddData(u"[Content_Types].xml",
                Korv::CString("<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                              "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package."
                              "relationships+xml'/><Default Extension='xml' ContentType='application/xml'/>" +
                              defaults +
                              "<Override PartName='/word/document.xml' ContentType='application/vnd."
                              "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"));
    zip.AddData(u"_rels/.rels",
                Korv::CString(relationships +
                              "<Relationship Id='rId1' Type='http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/officeDocument' Target='word/document.xml'/></Relationships>"));
    // Targets here are relative to the word folder: media/image1.png means word/media/image1.png.
    zip.AddData(u"word/_rels/document.xml.rels", Korv::CString(relationships + mainRelationships + "</Relationships>"));
}
} // namespace Bench
