// The 300-page DOCX that the DOCX benchmarks import: pandoc makes it from generated Markdown with
// headings, formatted runs, lists, tables and footnotes, a page break after each chapter.
#pragma once

#include <filesystem>
#include <string>

namespace Zlib
{
class CZipArchive;
}

namespace Bench
{
constexpr int docxPages = 300;

// The document in the folder, made there on the first call (needs pandoc). Empty, after a message
// on standard output, when pandoc could not make it.
std::filesystem::path MakeDocxPages(const std::filesystem::path& folder);

// What both DOCX benchmarks start with: the folder named on the command line (default
// "bench-docx", made when missing) and the document in it. False, with the exit status, after a
// message when pandoc is missing (0: nothing to measure) or failed (1).
bool PrepareDocxPages(int argc, char** argv, std::filesystem::path& folder, std::filesystem::path& docx,
                      int& status);

// The same document converted by LibreOffice into the format of the extension ("odt", "doc"),
// made beside it on the first call (needs soffice); `home` is the HOME LibreOffice runs with, as
// a command prefix.
bool PrepareOfficePages(int argc, char** argv, const std::string& extension, std::filesystem::path& folder,
                        std::filesystem::path& made, std::string& home, int& status);
// The same as an OpenDocument text.
bool PrepareOdtPages(int argc, char** argv, std::filesystem::path& folder, std::filesystem::path& odt,
                     std::string& home, int& status);

// Starts a new package at path: its content types (with the extra Default elements given) and the
// relationships of the package and of word/document.xml (the Relationship elements given); the
// caller adds the main part and what it relates, then closes the archive.
void StartDocxPackage(Zlib::CZipArchive& zip, const std::filesystem::path& path, const std::string& defaults,
                      const std::string& mainRelationships);

// Runs the benchmark, reporting a failure of the library on standard error (status 1).
int RunReportingErrors(int (*compare)(int, char**), int argc, char** argv);
} // namespace Bench
