#include "rtfpages.h"

#include "benchruns.h"

#include <fstream>
#include <string>

namespace Bench
{
namespace fs = std::filesystem;

void WriteRtfPagesSource(const fs::path& path, int pages)
{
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
 </office:automatic-styles>
 <office:body><office:text>
)";
    const std::string words = "The quick brown fox jumps over the lazy dog while the committee reviews the "
                              "quarterly figures and the weather stays mild for the season. ";
    for (int page = 0; page < pages; ++page)
    {
        out << "<text:h text:style-name=\"Break\" text:outline-level=\"1\">Chapter " << page + 1 << "</text:h>\n";
        for (int p = 0; p < 12; ++p)
            out << "<text:p>Paragraph " << p + 1 << ": " << words << "<text:span text:style-name=\"Bold\">"
                << words << "</text:span>" << words << "</text:p>\n";
        if (page % 10 == 0)
            out << "<table:table><table:table-column table:number-columns-repeated=\"3\"/>"
                   "<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell>"
                   "<table:table-cell><text:p>b</text:p></table:table-cell>"
                   "<table:table-cell><text:p>c</text:p></table:table-cell></table:table-row></table:table>\n";
    }
    out << "</office:text></office:body></office:document>\n";
}

bool MakeRtfPages(const fs::path& folder, int pages, fs::path& rtf)
{
    const fs::path place = folder / std::to_string(pages);
    rtf = place / "pages.rtf";
    if (fs::exists(rtf))
        return true;
    fs::create_directories(place);
    WriteRtfPagesSource(place / "pages.fodt", pages);
    return RunQuiet("HOME=" + Quoted(folder / "home") + " soffice --headless --convert-to rtf --outdir " +
                    Quoted(place) + " " + Quoted(place / "pages.fodt")) &&
           fs::exists(rtf);
}
} // namespace Bench
