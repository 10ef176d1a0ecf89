// A DOCX with ten large pictures (32.5 MB, the text about 0.1 MB) and the same text without them:
// "WordDocXFilter" imports each and writes plain text, in one run. Reports the time of the pictured
// file against the plain one (goal: at most 1.2x), and the bytes that the conversions of the
// pictured file to .txt and to .docx write to disk (the process's write_bytes in /proc/self/io:
// what reaches the file system, memory-only files left out) against their output (goal: at most
// the output and 1 MB). Not part of ./test.
//
// Run: build/bench/bench/bench_docxpictures [folder]
#include "benchruns.h"
#include "docxpages.h"

#include "docx/docxfilters.h"
#include "plaintext/plaintextfilter.h"
#include "library/startup.h"

#include <packwell/ziparchive.h>
#include <text/document.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr int runs = 3;
constexpr int pictures = 10;
constexpr int pictureBytes = 3250 * 1000;
constexpr int paragraphs = 1500;
const char benchHandle = 0;

const std::string relationshipsNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Paragraph(int i)
{
    return "<w:p><w:r><w:t>Paragraph " + std::to_string(i) +
           " holds a sentence of ordinary length, so that the text weighs what a page does.</w:t></w:r></w:p>";
}

std::string Drawing(int picture)
{
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx='914400' cy='914400'/><wp:docPr id='" +
           std::to_string(picture + 1) +
           "' name='Picture'/><a:graphic><a:graphicData "
           "uri='http://schemas.openxmlformats.org/drawingml/2006/picture'><pic:pic><pic:nvPicPr><pic:cNvPr id='" +
           std::to_string(picture + 1) +
           "' name='p'/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed='rIdPicture" +
           std::to_string(picture) +
           "'/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// The package at path; with pictures, ten of them between the paragraphs, their bytes stored as
// they are (random, as compressed pictures are).
void MakePackage(const fs::path& path, bool withPictures)
{
    std::string body;
    for (int i = 0; i < paragraphs; ++i)
    {
        body += Paragraph(i);
        if (withPictures && i % (paragraphs / pictures) == 0 && i / (paragraphs / pictures) < pictures)
            body += Drawing(i / (paragraphs / pictures));
    }
    const std::string main =
        "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
        "xmlns:wp='http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing' "
        "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main' "
        "xmlns:pic='http://schemas.openxmlformats.org/drawingml/2006/picture' xmlns:r='" +
        relationshipsNamespace.substr(0, relationshipsNamespace.size() - 1) + "'><w:body>" + body +
        "</w:body></w:document>";
    std::string mainRelationships;
    for (int i = 0; withPictures && i < pictures; ++i)
        mainRelationships += "<Relationship Id='rIdPicture" + std::to_string(i) + "' Type='" + relationshipsNamespace +
                             "image' Target='media/image" + std::to_string(i + 1) + ".png'/>";
    Zlib::CZipArchive zip;
    Bench::StartDocxPackage(zip, path, "<Default Extension='png' ContentType='image/png'/>", mainRelationships);
    zip.AddData(u"word/document.xml", Korv::CString(main));
    std::mt19937 random(42);
    for (int i = 0; withPictures && i < pictures; ++i)
    {
        std::string bytes = "\x89PNG\r\n\x1a\n";
        while (bytes.size() < pictureBytes)
            bytes += static_cast<char>(random());
        zip.AddData(u"word/media/image" + Korv::UnicodeStr(i + 1) + u".png", Korv::CString(bytes),
                    Zlib::CZipArchive::stored);
    }
    zip.Close();
}

// The bytes this process has had written to the file system so far.
long long WrittenToDisk()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "write_bytes:")
            return value;
    return -1;
}

void Convert(Quillex::ITextFormatFilter& reader, Quillex::ITextFormatFilter& writer, const fs::path& from,
             const fs::path& to)
{
    Korv::CPtr<Text::ITextDocument> document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    reader.Import(document.Get(), Korv::CUnicodeString::FromUtf8(from.string()), nullptr, nullptr);
    writer.Export(document.Get(), Korv::CUnicodeString::FromUtf8(to.string()), nullptr, nullptr);
}

// The bytes written to disk by one conversion, against the output's size.
int ReportDiskBytes(const char* what, const std::function<void()>& convert, const fs::path& output)
{
    ::sync();
    const long long before = WrittenToDisk();
    convert();
    ::sync();
    const long long written = WrittenToDisk() - before;
    if (before < 0)
    {
        std::printf("/proc/self/io is not readable: no disk figures\n");
        return 0;
    }
    const long long out = static_cast<long long>(fs::file_size(output));
    std::printf("bytes written to disk, %s: %.1f MB for %.2f MB of output (goal: at most the output and 1 MB, %s)\n",
                what, written / 1e6, out / 1e6, written <= out + 1000 * 1000 ? "met" : "missed");
    return 0;
}

int Compare(int argc, char** argv)
{
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : "bench-docx");
    fs::create_directories(folder);
    const fs::path pictured = folder / "pictures.docx", plain = folder / "nopictures.docx";
    MakePackage(pictured, true);
    MakePackage(plain, false);
    std::printf("%s: %.1f MB with %d pictures; %s: %.2f MB, the same text\n", pictured.c_str(),
                fs::file_size(pictured) / 1e6, pictures, plain.c_str(), fs::file_size(plain) / 1e6);

    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-docxpictures", &benchHandle);
    Korv::CPtr<Quillex::ITextFormatFilter> docx = Quillex::CreateDocxFilter();
    Quillex::CPlainTextFilter text;
    const double withPictures = Bench::BestOf(runs, [&] { Convert(*docx, text, pictured, folder / "pictures.txt"); });
    const double without = Bench::BestOf(runs, [&] { Convert(*docx, text, plain, folder / "nopictures.txt"); });
    std::printf("to text (best of %d): %.3f s with pictures, %.3f s without: %.2fx (goal: at most 1.2x, %s)\n", runs,
                withPictures, without, withPictures / without, withPictures / without <= 1.2 ? "met" : "missed");

    ReportDiskBytes("DOCX with ten pictures -> .txt",
                    [&] { Convert(*docx, text, pictured, folder / "pictures.txt"); }, folder / "pictures.txt");
    ReportDiskBytes("DOCX with ten pictures -> .docx",
                    [&] { Convert(*docx, *docx, pictured, folder / "pictures-out.docx"); },
                    folder / "pictures-out.docx");
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(Compare, argc, argv);
}
