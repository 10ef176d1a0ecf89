/*
 * Generates a flat OpenDocument text and has soffice turn it into the RTF file that a benchmark
 * reads. MakeRtfPages picks the place for the page count and shape, returns at once if the RTF is
 * there, and otherwise writes the source and runs the conversion on it.
 */
#include "rtfpages.h"

#include "benchruns.h"

#include <fstream>
#include <string>

namespace Bench
{
namespace fs = std::filesystem;

namespace
{
// A bulleted list style of nine levels, three bullet characters taking turns.
void WriteBulletListStyle(std::ofstream& out, int number)
{
    out << "  <text:list-style style:name=\"L" << number << "\">";
    // Levels 1, 4 and 7 get the first character, 2, 5 and 8 the second, 3, 6 and 9 the third.
    for (int level = 1; level <= 9; ++level)
        out << "<text:list-level-style-bullet text:level=\"" << level << "\" text:bullet-char=\""
            << (level % 3 == 1 ? "\u2022" : level % 3 == 2 ? "\u25E6" : "\u25AA")
            << "\"><style:list-level-properties text:min-label-width=\"0.25in\"/></text:list-level-style-bullet>";
    out << "</text:list-style>\n";
}
} // namespace

void WriteRtfPagesSource(const fs::path& path, int pages, TRtfPagesShape shape)
{
    const bool listed = shape == TRtfPagesShape::listed;
    std::ofstream out(path);
    out << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
  xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="Break" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
  <style:style style:name="Bold" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
)";
    // Styles are named L1 up to the page count, and the body's lists refer to them by the same
    // page + 1, so both loops must number alike.
    for (int page = 0; listed && page < pages; ++page)
        WriteBulletListStyle(out, page + 1);
    out << R"( </office:automatic-styles>
 <office:body><office:text>
)";
    // Holds no markup characters, so it can go into the XML unescaped.
    const std::string words = "The quick brown fox jumps over the lazy dog while the committee reviews the "
                              "quarterly figures and the weather stays mild for the season. ";
    for (int page = 0; page < pages; ++page)
    {
        out << "<text:h text:style-name=\"Break\" text:outline-level=\"1\">Chapter " << page + 1 << "</text:h>\n";
        for (int p = 0; p < 12; ++p)
            out << "<text:p>Paragraph " << p + 1 << ": " << words << "<text:span text:style-name=\"Bold\">"
                << words << "</text:span>" << words << "</text:p>\n";
        if (listed)
        {
            out << "<text:list text:style-name=\"L" << page + 1 << "\">";
            for (int item = 0; item < 3; ++item)
                out << "<text:list-item><text:p>Item " << item + 1 << ": " << words << "</text:p></text:list-item>";
            out << "</text:list>\n";
        }
        // Pages count from zero here, so tables follow chapters 1, 11, 21 and so on: 30 of them in
        // 300 pages.
        if (page % 10 == 0)
            out << "<table:table><table:table-column table:number-columns-repeated=\"3\"/>"
                   "<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell>"
                   "<table:table-cell><text:p>b</text:p></table:table-cell>"
                   "<table:table-cell><text:p>c</text:p></table:table-cell></table:table-row></table:table>\n";
    }
    out << "</office:text></office:body></office:document>\n";
}

bool MakeRtfPages(const fs::path& folder, int pages, fs::path& rtf, TRtfPagesShape shape)
{
    const fs::path place =
        folder / (std::to_string(pages) + (shape == TRtfPagesShape::listed ? "-lists" : ""));
    // Set before anything can fail, so that callers can name the file in their message when the
    // result is false.
    rtf = place / "pages.rtf";
    // An existing file is taken as it is, so a change to the generated source shows only once the
    // old RTF is deleted.
    if (fs::exists(rtf))
        return true;
    fs::create_directories(place);
    WriteRtfPagesSource(place / "pages.fodt", pages, shape);
    // HOME inside the working folder keeps soffice's profile apart from the user's. The output
    // takes the source's base name, which is why pages.fodt must match pages.rtf, and the file's
    // presence is checked as well as the command's result.
    return RunQuiet("HOME=" + Quoted(folder / "home") + " soffice --headless --convert-to rtf --outdir " +
                    Quoted(place) + " " + Quoted(place / "pages.fodt")) &&
           fs::exists(rtf);
}
} // namespace Bench
