// Aux bodies at 3,000 and 30,000 (or the counts given): the time to anchor that many notes, one
// per paragraph of a body, in reading order; to find each again by its anchor and to take each
// one's anchor range; to walk every body from the first paragraph to the last; to add as many
// block-anchored bodies with text of their own; to delete them all; and to import and export
// through the RTF filter a comment with a chain of that many replies, and a text with that many
// footnotes and comments; and, for that text as RTF imported it and as a DOCX export of it imports
// again, to ask the document information for the aux bodies at every place of the text.
// Not part of ./test. Run build/bench/bench/bench_auxbodies [count...].
#include "docx/docxfilters.h"
#include "library/startup.h"
#include "rtf/rtffilter.h"

#include <quillex/documentinfo.h>

#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/textposition.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>

#include <korv/exception.h>
#include <korv/tempfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using Korv::CPtr;
using Text::CParagraph;
using Text::CTextDocument;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const char benchHandle = 0;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

CPtr<Text::ITextPosition> At(CParagraph* paragraph, int offset)
{
    return CPtr<Text::ITextPosition>(new Text::CTextPosition(paragraph, offset));
}

void Engine(int n)
{
    CPtr<CTextDocument> document(new CTextDocument());
    Text::CBodyItem* body = document->GetMainBody();
    std::vector<CParagraph*> paragraphs;
    for (int i = 0; i < n; ++i)
    {
        CPtr<CParagraph> paragraph(new CParagraph());
        body->AppendChild(paragraph.Get());
        paragraph->ReplaceText(0, 0, Korv::CUnicodeString(u"a paragraph of text"), nullptr, 0);
        paragraphs.push_back(paragraph.Get());
    }
    auto t = Clock::now();
    for (int i = 0; i < n; ++i)
    {
        Text::IAuxBody* aux =
            document->CreateAuxBody(At(paragraphs[size_t(i)], 2).Get(), At(paragraphs[size_t(i)], 11).Get());
        CPtr<CParagraph> note(new CParagraph());
        Text::CBlock::FromInterface(aux)->AppendChild(note.Get());
        document->ReplaceText(Korv::CUnicodeString(u"a note"), At(note.Get(), 0).Get(), At(note.Get(), 0).Get(),
                              nullptr, 0);
    }
    const double anchor = Seconds(t);

    t = Clock::now();
    int found = 0;
    for (int i = 0; i < n; ++i)
    {
        CPtr<Text::ITextPosition> at = At(paragraphs[size_t(i)], 5);
        if (document->GetAuxBodyCountAt(at.Get()) == 1 &&
            document->GetAuxBodyAt(at.Get(), 0) == document->GetAuxBody(i))
            ++found;
    }
    const double lookup = Seconds(t);

    t = Clock::now();
    int ranged = 0;
    for (int i = 0; i < n; ++i)
        if (CPtr<Text::ITextRange> range = document->GetAuxBody(i)->GetAnchorRange();
            range && range->GetStart()->GetParagraph() == paragraphs[size_t(i)])
            ++ranged;
    const double ranges = Seconds(t);

    t = Clock::now();
    int walked = 0;
    CPtr<Text::ITextPosition> end = document->GetEnd();
    for (CPtr<Text::ITextPosition> p = document->GetStart(); p && !p->IsEqual(end.Get());
         p = document->CreateMovedPosition(p.Get(), 64))
        ++walked;
    const double walk = Seconds(t);

    t = Clock::now();
    for (int i = 0; i < n; ++i)
    {
        Text::IAuxBody* aux = body->CreateAuxBody();
        CPtr<CParagraph> text(new CParagraph());
        Text::CBlock::FromInterface(aux)->AppendChild(text.Get());
        document->ReplaceText(Korv::CUnicodeString(u"a comment"), At(text.Get(), 0).Get(), At(text.Get(), 0).Get(),
                              nullptr, 0);
    }
    const double blocks = Seconds(t);
    t = Clock::now();
    document->DeleteAllAuxBodies();
    const double deleted = Seconds(t);
    std::printf("%6d aux bodies: anchor %.3f s, find by anchor %.3f s (%d found), anchor ranges %.3f s (%d right), "
                "walk %.3f s (%d steps), block-anchored %.3f s, delete all %.3f s\n",
                n, anchor, lookup, found, ranges, ranged, walk, walked, blocks, deleted);
}

// The document information asked for the aux bodies at every place of every paragraph of the
// main body; prints the time and how many it handed out.
void AskEveryPlace(Text::ITextDocument* document, const char* what, int n)
{
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(document->GetAttribute(Quillex::documentInfoAttributeName));
    if (!info)
    {
        std::printf("%6d %s: no document information\n", n, what);
        return;
    }
    const auto t = Clock::now();
    long long handed = 0;
    Korv::CArray<CPtr<Text::IAuxBody>> bodies;
    CPtr<Text::ITextPosition> end = document->GetEnd();
    for (CPtr<Text::ITextPosition> p = document->GetStart(); p && !p->IsEqual(end.Get());
         p = document->CreateMovedPosition(p.Get(), 1))
    {
        info->GetAnchoredAuxBodies(p.Get(), bodies, nullptr);
        handed += bodies.GetSize();
    }
    std::printf("%6d %s: aux bodies at every place %.3f s (%lld handed out)\n", n, what, Seconds(t), handed);
}

void RtfFile(const fs::path& source, const fs::path& target, const char* what, int n, bool ask)
{
    Quillex::CRtfFilter filter;
    CPtr<Text::ITextDocument> document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    auto t = Clock::now();
    filter.Import(document.Get(), Korv::CUnicodeString::FromUtf8(source.string()), nullptr, nullptr);
    const double import = Seconds(t);
    t = Clock::now();
    filter.Export(document.Get(), Korv::CUnicodeString::FromUtf8(target.string()), nullptr, nullptr);
    const double exported = Seconds(t);
    std::printf("%6d %s: RTF import %.3f s (%d aux bodies), export %.3f s (%lld bytes)\n", n, what, import,
                document->GetAuxBodyCount(), exported, static_cast<long long>(fs::file_size(target)));
    if (!ask)
        return;
    AskEveryPlace(document.Get(), "RTF import", n);
    const fs::path docx = fs::path(target).replace_extension(".docx");
    Korv::CPtr<Quillex::ITextFormatFilter> docxFilter = Quillex::CreateDocxFilter();
    docxFilter->Export(document.Get(), Korv::CUnicodeString::FromUtf8(docx.string()), nullptr, nullptr);
    CPtr<Text::ITextDocument> again = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    docxFilter->Import(again.Get(), Korv::CUnicodeString::FromUtf8(docx.string()), nullptr, nullptr);
    AskEveryPlace(again.Get(), "DOCX import", n);
}

// An RTF file of a head, a piece n times, and the closing brace; converted there and back.
void RtfRepeated(const fs::path& folder, const std::string& stem, int n, const char* head, const char* piece,
                 const char* what, bool ask = false)
{
    const std::string name = stem + "-" + std::to_string(n);
    {
        std::ofstream out(folder / (name + ".rtf"));
        out << head;
        for (int i = 0; i < n; ++i)
            out << piece;
        out << "}";
    }
    RtfFile(folder / (name + ".rtf"), folder / (name + "-out.rtf"), what, n, ask);
}

void Rtf(int n, const fs::path& folder)
{
    RtfRepeated(folder, "replies", n, R"({\rtf1 text{\*\atnid AB}{\*\atnauthor Ann}{\*\annotation first}more)",
                R"({\*\atnauthor Bob}{\*\annotation{\*\atnparent -1}reply}{\*\atnauthor Bob})", "replies");
    // Each note and comment of the export is looked up by its index among the aux bodies.
    RtfRepeated(folder, "notes", n, R"({\rtf1 )",
                R"(word{\footnote note}, {\*\atnid A}{\*\atnauthor Ann}{\*\annotation comment}\par )",
                "notes and comments", true);
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {3000, 30000};
    try
    {
        std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-auxbodies", &benchHandle);
        // Removed with everything in it when the run ends, however it ends.
        const Korv::CTemporaryFolder temporary(u"bench-auxbodies");
        const fs::path folder = temporary.Path().ToUtf8();
        for (int n : counts)
        {
            Engine(n);
            Rtf(n, folder);
        }
    }
    catch (const Korv::CException& e)
    {
        std::fprintf(stderr, "%s\n", e.Describe().c_str());
        return 1;
    }
    return 0;
}
