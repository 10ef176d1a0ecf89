// The RTF documents that the RTF benchmarks read: soffice makes them from generated OpenDocument
// text of a heading and twelve paragraphs with a bold run a page, a table every tenth page, each
// page after a break. The listed shape adds a bulleted list to every page, each with a list style
// of its own as a word processor's numbering definitions become, so that soffice writes a list
// table of one list (nine bullet levels) a page.
#pragma once

#include <filesystem>

namespace Bench
{
enum class TRtfPagesShape
{
    plain,
    listed
};

// The OpenDocument flat file of that many pages.
void WriteRtfPagesSource(const std::filesystem::path& path, int pages, TRtfPagesShape shape = TRtfPagesShape::plain);

// "<folder>/<pages>/pages.rtf" ("<pages>-lists" for the listed shape), made by soffice when it is
// not there yet; false when soffice could not make it.
bool MakeRtfPages(const std::filesystem::path& folder, int pages, std::filesystem::path& rtf,
                  TRtfPagesShape shape = TRtfPagesShape::plain);
} // namespace Bench
