// The 300-page DOCX that the DOCX benchmarks import: pandoc makes it from generated Markdown with
// headings, formatted runs, lists, tables and footnotes, a page break after each chapter.
#pragma once

#include <filesystem>

namespace Bench
{
constexpr int docxPages = 300;

// The document in the folder, made there on the first call (needs pandoc). Empty, after a message
// on standard output, when pandoc could not make it.
std::filesystem::path MakeDocxPages(const std::filesystem::path& folder);
} // namespace Bench
