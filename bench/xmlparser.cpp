// The XML parser and the DOM load against libxml2 alone, on the same bytes, in the same run.
//
// The body is generated in memory: paragraphs of runs with w: attributes, as a word processor
// writes them, under the few namespaces such a part declares. After Google Benchmark's own runs,
// the program times each pair interleaved, several rounds, and prints the medians and the ratio
// of our time to libxml2's.
#include <xmltools/xmlnamespacesmap.h>
#include <xmltools/xmlparser.h>

#include <korv/file.h>
#include <xmlplatform/dom.h>

#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Both libraries get the same string from Body(), through four functions that share the signature
// void(const std::string&): two call libxml2 directly and two go through CXMLParser and
// CDomDocument. That signature lets Run loop them under Google Benchmark and lets Seconds time
// them singly for Compare. Body() builds its text on the first call and keeps it, so a caller that
// measures time needs the text to exist beforehand.
const CXMLNamespace g_pairs[] = {
    {u"w", u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {u"r", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {u"wp", u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {u"a", u"http://schemas.openxmlformats.org/drawingml/2006/main"},
    {u"mc", u"http://schemas.openxmlformats.org/markup-compatibility/2006"},
};
// The 5 is the number of entries in g_pairs and has to change with it. The body also declares the
// w14 prefix, which has no entry here.
const CXMLNamespacesMap g_map(Korv::CUnicodeString(), g_pairs, 5);

// 50,331,648 bytes. The size is cast to int further down, so it has to stay below 2 GB.
constexpr size_t bodyBytes = 48u << 20;
constexpr int chunkSize = 64 * 1024; // as the parser reads its input

// The size is a minimum: it is tested only between paragraphs, so the last paragraph and the
// closing tags go past it.
std::string MakeBody(size_t size)
{
    // The last three words hold multi-byte UTF-8, so the text is not pure ASCII. No word needs XML
    // escaping.
    static const char* const words[] = {
        "the",  "quick",     "brown", "fox",         "jumps",        "over",
        "lazy", "dog",       "Lorem", "ipsum",       "dolor",        "sit",
        "amet", "paragraph", "run",   "caf\xC3\xA9", "na\xC3\xAFve", "\xD0\xBC\xD0\xB8\xD1\x80"};
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" mc:Ignorable=\"w14\"><w:body>";
    unsigned seed = 12345;
    // Unsigned overflow wraps by definition, and the comma stores the new seed before its upper
    // bits are taken. Results run from 0 to 32767; the first is 21468.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    char rsid[16];
    while (xml.size() < size)
    {
        // The product can exceed six hex digits, so the mask trims it: 21468 * 977 = 20974236
        // becomes 00400A9C. Eight characters and the terminator fit in rsid.
        std::snprintf(rsid, sizeof rsid, "00%06X", next() * 977u & 0xFFFFFF);
        xml += "<w:p w:rsidR=\"";
        xml += rsid;
        xml +=
            "\" w:rsidRDefault=\"00C81F2A\" w14:paraId=\"1A2B3C4D\"><w:pPr><w:pStyle w:val=\"Normal\"/>"
            "<w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/><w:jc w:val=\"both\"/></w:pPr>";
        if (next() % 8 == 0)
            xml += "<w:bookmarkStart w:id=\"" + std::to_string(next()) + "\" w:name=\"_Toc" +
                   std::to_string(next()) + "\"/>";
        // One to five runs, which all repeat the paragraph's rsid.
        for (unsigned runs = 1 + next() % 5; runs > 0; --runs)
        {
            xml += "<w:r w:rsidRPr=\"";
            xml += rsid;
            xml += "\"><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Times New Roman\"/>";
            if (next() % 3 == 0)
                xml += "<w:b/><w:bCs/>";
            if (next() % 4 == 0)
                xml += "<w:i/>";
            xml += "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:lang w:val=\"en-US\" w:eastAsia=\"en-US\"/>"
                   "</w:rPr><w:t xml:space=\"preserve\">";
            for (unsigned n = 2 + next() % 12; n > 0; --n)
            {
                xml += words[next() % std::size(words)];
                // The last word gets punctuation and a space, so each text ends in whitespace.
                xml += n > 1 ? " " : (next() % 2 ? ". " : ", ");
            }
            xml += "</w:t></w:r>";
        }
        xml += "</w:p>";
    }
    xml += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    return xml;
}

// The static is built once, during whichever call comes first.
const std::string& Body()
{
    static const std::string body = MakeBody(bodyBytes);
    return body;
}

// ---- libxml2 alone: its SAX2 push parser with callbacks that do nothing, fed as ours is.

void NoStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
             const xmlChar**)
{
}
void NoEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void NoCharacters(void*, const xmlChar*, int) {}
// Takes libxml2's error reports, which would otherwise go to its default handler.
void NoError(void*, xmlErrorPtr) {}

void RawSaxParse(const std::string& xml)
{
    xmlSAXHandler sax;
    // Callbacks left null are skipped, so no tree is built from the elements.
    std::memset(&sax, 0, sizeof sax);
    // Without this mark libxml2 ignores the namespace-aware element callbacks.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = NoStart;
    sax.endElementNs = NoEnd;
    sax.characters = NoCharacters;
    sax.ignorableWhitespace = NoCharacters;
    sax.serror = NoError;
    // The first four bytes go in here for encoding detection, which is why the loop starts at
    // offset 4.
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, xml.data(), 4, nullptr);
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
    for (size_t done = 4; done < xml.size(); done += chunkSize)
        xmlParseChunk(ctxt, xml.data() + done,
                      static_cast<int>(std::min<size_t>(chunkSize, xml.size() - done)), 0);
    // The terminating call lets libxml2 detect a truncated document, so wellFormed is final only
    // after it.
    xmlParseChunk(ctxt, nullptr, 0, 1);
    if (!ctxt->wellFormed)
        std::abort();
    // xmlFreeParserCtxt does not free myDoc.
    if (ctxt->myDoc)
        xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
}

// The measured time covers both building the tree and freeing it.
void RawDomLoad(const std::string& xml)
{
    xmlDocPtr doc =
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc)
        std::abort();
    xmlFreeDoc(doc);
}

// ---- ours

void ParserParse(const std::string& xml)
{
    Korv::CMemoryFile file;
    file.Attach(xml.data(), static_cast<int>(xml.size()));
    Korv::CPtr<CXMLParserDefaultContentHandler> handler(new CXMLParserDefaultContentHandler());
    CXMLParser parser(handler.Get(), &g_map);
    parser.Parse(file);
}

void DomLoad(const std::string& xml)
{
    Korv::CPtr<XmlPlatform::CDomDocument> document(new XmlPlatform::CDomDocument());
    document->Load(xml.data(), xml.size(), false);
}

void Run(benchmark::State& state, void (*parse)(const std::string&))
{
    // Fetched before the loop, so generating the text is not timed.
    const std::string& xml = Body();
    for (auto _ : state)
        parse(xml);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}

void SaxLibxml2(benchmark::State& state)
{
    Run(state, RawSaxParse);
}
void SaxCXMLParser(benchmark::State& state)
{
    Run(state, ParserParse);
}
void DomLibxml2(benchmark::State& state)
{
    Run(state, RawDomLoad);
}
void DomCDomDocument(benchmark::State& state)
{
    Run(state, DomLoad);
}
// Real time makes the rates follow the wall clock, as Seconds does.
BENCHMARK(SaxLibxml2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaxCXMLParser)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DomLibxml2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DomCDomDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

double Seconds(void (*parse)(const std::string&))
{
    auto start = std::chrono::steady_clock::now();
    parse(Body());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. Nine values give index 4, the fifth
// smallest; an even count gives the upper middle one. The vector must not be empty.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Peer and ours take turns, so that a busy machine slows both alike.
void Compare(const char* what, void (*peer)(const std::string&), void (*ours)(const std::string&), int rounds)
{
    std::vector<double> peerTimes, ourTimes;
    for (int i = 0; i < rounds; ++i)
    {
        peerTimes.push_back(Seconds(peer));
        ourTimes.push_back(Seconds(ours));
    }
    double mb = static_cast<double>(Body().size()) / 1e6;
    // A ratio below 1 means ours is faster: medians of 0.5 s for the peer and 0.25 s for ours
    // print 0.50.
    double p = Median(peerTimes), o = Median(ourTimes);
    std::printf("%-4s libxml2 %7.1f MB/s   ours %7.1f MB/s   time ours/libxml2 %.2f\n", what, mb / p, mb / o,
                o / p);
}
} // namespace

int main(int argc, char** argv)
{
    // Removes the flags it knows from argv; whatever remains is rejected next.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Body() is called here before Compare, so the text exists even if a filter ran no benchmark,
    // and the first timed round does not include building it.
    std::printf("\nInterleaved medians of 9 rounds on %.1f MB:\n", static_cast<double>(Body().size()) / 1e6);
    Compare("SAX", RawSaxParse, ParserParse, 9);
    Compare("DOM", RawDomLoad, DomLoad, 9);
    return 0;
}
