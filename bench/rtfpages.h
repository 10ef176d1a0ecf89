// The RTF documents that the RTF benchmarks read: soffice makes them from generated OpenDocument
// text of a heading and twelve paragraphs with a bold run a page, a table every tenth page, each
// page after a break.
#pragma once

#include <filesystem>

namespace Bench
{
// The OpenDocument flat file of that many pages.
void WriteRtfPagesSource(const std::filesystem::path& path, int pages);

// "<folder>/<pages>/pages.rtf", made by soffice when it is not there yet; false when soffice could
// not make it.
bool MakeRtfPages(const std::filesystem::path& folder, int pages, std::filesystem::path& rtf);
} // namespace Bench
