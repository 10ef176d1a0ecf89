/*
 * Turns an HTML page into plain paragraphs of a text document and holds the file loading for it.
 * The file is decoded by its byte-order mark or, failing that, by code page, passed through the
 * markup guard, converted to UTF-8 and parsed into a node tree. Import then replaces the
 * document's body and walks the tree once. Tags and line breaks decide where a paragraph starts,
 * and text goes to the writer's current paragraph. The tag table is shared by all importers and
 * must be filled before a walk in any mode but 1.
 */
#include "htmlonlibxml/htmlonlibxmlplaintextimporter.h"

#include "general/treewriter.h"

#include <html/markupguard.h>
#include <sharedtools.h>

#include <quillex/progress.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>

#include <korv/exception.h>
#include <korv/utf8.h>

#include <string>
#include <unordered_map>
#include <vector>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
enum TBreakKind
{
    breakParagraph = 1,
    breakLine = 2,
};

// Names are in lower case because BreakAtTag lowers the element's name before the lookup.
constexpr const char16_t* paragraphTags[] = {
    u"ol",   u"ul",      u"dl",     u"li",     u"dt",     u"dd",     u"table",    u"thead", u"tbody", u"tr",
    u"td",   u"th",      u"h1",     u"h2",     u"h3",     u"h4",     u"h5",       u"h6",    u"p",     u"input",
    u"div",  u"noscript", u"frame", u"iframe", u"form",   u"button", u"label",    u"select", u"option", u"id",
    u"pre",  u"xmp",     u"address", u"img",   u"title",  u"html",   u"link",     u"meta",  u"body",  u"head"};

// Null until InitPlainTextBlockTags and again after the Term call; BreakAtTag treats null as an
// internal error.
std::unique_ptr<std::unordered_map<CUnicodeString, int>> g_blockTags;

bool IsLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\u0085' || c == Text::lineSeparator || c == Text::paragraphMark;
}
} // namespace

void InitPlainTextBlockTags()
{
    // Filled in a local and moved at the end, so an exception while filling leaves the global
    // table as it was.
    auto tags = std::make_unique<std::unordered_map<CUnicodeString, int>>();
    tags->emplace(u"br", breakLine);
    for (const char16_t* name : paragraphTags)
        tags->emplace(name, breakParagraph);
    g_blockTags = std::move(tags);
}

void TermPlainTextBlockTags()
{
    g_blockTags.reset();
}

// ---- loading

CUnicodeString ReadCodePageText(Korv::CBaseFile& file, int length, int codePage)
{
    Korv::CString bytes;
    bytes.SetLength(length);
    file.ReadExact(bytes.Buffer(), length);
    // UTF-16 found without a mark: its zero bytes are half of its characters, so the NULs to
    // replace are the decoded ones.
    if (codePage == 1200 || codePage == 1201)
    {
        // Two bytes make one UTF-16 unit, so an odd length cannot be whole text.
        if (length % 2 != 0)
            Korv::GenerateCheck(Korv::ERR_BAD_TEXT_FILE, file.GetFileName());
        CUnicodeString text = bytes.CreateUnicodeString(codePage);
        text.Replace(u'\0', u' ');
        return text;
    }
    // Here NULs are replaced before decoding, byte for byte, so the length stays the same.
    for (char& c : bytes.Std())
        if (c == '\0')
            c = ' ';
    return bytes.CreateUnicodeString(codePage);
}

// Expects the file at its start. On false the position is at the start again, so that another
// reader can try.
bool ReadUtf16Text(Korv::CBaseFile& file, CUnicodeString& text)
{
    const int length = file.GetLength32();
    if (length < 2)
        return false;
    unsigned char mark[2];
    file.ReadExact(mark, 2);
    const bool little = mark[0] == 0xFF && mark[1] == 0xFE;
    const bool big = mark[0] == 0xFE && mark[1] == 0xFF;
    if (!little && !big)
    {
        file.Seek(0, Korv::CBaseFile::begin);
        return false;
    }
    if (length % 2 != 0)
        Korv::GenerateCheck(Korv::ERR_BAD_TEXT_FILE, file.GetFileName());
    // The mark takes one unit: a file of 10 bytes has 4 units of text, and one of 2 bytes gives an
    // empty text and true.
    const int units = length / 2 - 1;
    std::vector<unsigned char> bytes(static_cast<size_t>(units) * 2);
    if (units > 0)
        file.ReadExact(bytes.data(), units * 2);
    std::u16string out(static_cast<size_t>(units), u' ');
    for (int i = 0; i < units; ++i)
    {
        const unsigned char a = bytes[2 * static_cast<size_t>(i)];
        const unsigned char b = bytes[2 * static_cast<size_t>(i) + 1];
        // The bytes 41 00 after a little-endian mark give 0x0041; after a big-endian mark the same
        // unit is stored as 00 41.
        const char16_t unit = little ? static_cast<char16_t>(a | (b << 8)) : static_cast<char16_t>(b | (a << 8));
        out[static_cast<size_t>(i)] = unit == 0 ? u' ' : unit;
    }
    text = CUnicodeString(std::move(out));
    return true;
}

// Same contract as ReadUtf16Text: true with the text after the mark, or false with the file at its
// start.
bool ReadUtf8BomText(Korv::CBaseFile& file, CUnicodeString& text)
{
    const int length = file.GetLength32();
    if (length <= 2)
        return false;
    unsigned char mark[3];
    file.ReadExact(mark, 3);
    if (mark[0] != 0xEF || mark[1] != 0xBB || mark[2] != 0xBF)
    {
        file.Seek(0, Korv::CBaseFile::begin);
        return false;
    }
    text = ReadCodePageText(file, length - 3, 65001);
    return true;
}

CUnicodeString LoadTextFile(Korv::CBaseFile& file, int codePage)
{
    CUnicodeString text;
    // A mark wins over the codePage argument. The order of the calls relies on each reader
    // rewinding when it finds no mark of its own.
    if (ReadUtf16Text(file, text) || ReadUtf8BomText(file, text))
        return text;
    return ReadCodePageText(file, file.GetLength32(), codePage);
}

void CollapseDoubledTabs(CUnicodeString& text)
{
    std::u16string& s = text.Std();
    std::u16string out;
    out.reserve(s.size());
    // Compares with the last character kept, not the last one read, so a run of any length shrinks
    // in one pass: "a\t\t\tb" becomes "a\tb".
    for (char16_t c : s)
        if (!(c == u'\t' && !out.empty() && out.back() == u'\t'))
            out += c;
    s = std::move(out);
}

void CollapseWhitespace(CUnicodeString& text)
{
    // In place, in one pass: each run of tabs and line ends becomes one space.
    std::u16string& s = text.Std();
    size_t out = 0;
    bool inRun = false;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const char16_t c = s[i];
        const bool collapsed = c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
        // Only the first character of a run is written, so "a\r\n\tb" becomes "a b". An ordinary
        // space is not part of a run: "a \nb" keeps its space and gets another for the line feed.
        // The write position never passes the read position, which makes working in place
        // possible.
        if (!collapsed || !inRun)
            s[out++] = collapsed ? u' ' : c;
        inRun = collapsed;
    }
    s.resize(out);
}

void LoadHtmlPage(Korv::CBaseFile& file, int codePage, CHtmlDocument& page)
{
    file.Seek(0, Korv::CBaseFile::begin);
    if (codePage == 0)
        codePage = DetectFileCodePage(file);
    // Detection may have moved the position, and the readers in LoadTextFile start from where the
    // file stands.
    file.Seek(0, Korv::CBaseFile::begin);
    const CUnicodeString text = HtmlEngine::GuardMarkup(LoadTextFile(file, codePage));
    std::string utf8;
    Korv::Utf16ToUtf8Lenient(text.Std(), utf8);
    Korv::CMemoryFile bytes;
    bytes.Attach(utf8.data(), static_cast<int>(utf8.size()));
    page.Load(bytes);
}

// ---- the importer

CHtmlOnLibxmlPlainTextImporter::CHtmlOnLibxmlPlainTextImporter(Text::ITextDocument* document, Korv::CBaseFile* file,
                                                               int, IProgressCallback* progress)
    : m_document(document), m_file(file), m_progress(progress)
{
    // Only the document is checked here; a null file is refused by Import.
    if (!document)
        KORV_INTERNAL_ERROR();
}

CHtmlOnLibxmlPlainTextImporter::~CHtmlOnLibxmlPlainTextImporter() = default;

void CHtmlOnLibxmlPlainTextImporter::Import(int mode)
{
    if (mode == 0 || !m_file)
        KORV_INTERNAL_ERROR();
    m_mode = mode;
    CHtmlDocument page;
    // The page is loaded before the document is touched, so a file that fails to decode or parse
    // leaves the old body in place.
    LoadHtmlPage(*m_file, m_codePage, page);
    m_total = page.CountNodes();
    m_document->CreateBody();
    m_writer = std::make_unique<Quillex::CTextTreeWriter>(m_document.Get());
    try
    {
        ImportNodes(page);
    }
    catch (const Korv::CUserException&)
    {
        // The writer still refers to the paragraphs of the half-filled body, so it is released
        // before that body is replaced by an empty one. Only user exceptions are handled this way;
        // others pass through with the body as far as it was filled.
        m_writer.reset();
        m_document->CreateBody();
        m_document->Normalize();
        throw;
    }
    m_document->Normalize();
}

void CHtmlOnLibxmlPlainTextImporter::ReportProgress(int counter)
{
    // The counter is the walk's node number, measured against the node count taken before the
    // walk.
    QlxUtils::CProgressStage(m_progress).Report(counter, m_total);
}

// Depth first in document order, without recursion; the counter numbers the nodes visited.
void CHtmlOnLibxmlPlainTextImporter::ImportNodes(const CHtmlItem& root)
{
    int counter = 0;
    CHtmlItem node = root;
    for (;;)
    {
        ReportProgress(counter);
        bool descend = false;
        switch (node.GetType())
        {
        case itemElement:
        case itemProcessingInstruction:
            // Mode 1 ignores names, so it also works without the tag table. Breaks are made on
            // entering an element only: in mode 2 the "b" of "<div>a</div>b" joins the paragraph
            // of "a".
            if (m_mode != 1)
                BreakAtTag(node);
            descend = true;
            break;
        case itemText: ImportText(node); break;
        default: break; // comments, CDATA (script and style content) and empty handles
        }
        CHtmlItem next;
        if (descend && node.GetFirstChild(next))
        {
            ++counter;
            node = next;
            continue;
        }
        // The next sibling, else that of the nearest ancestor below the root that has one.
        for (;;)
        {
            // Back at the root, the whole tree has been visited. This also ends the walk at once
            // for an empty handle.
            if (node.IsEmpty() || node.IsSameNode(root))
                return;
            CHtmlItem parent;
            node.GetParent(parent);
            // In "<p>a</p><p>b</p>" the text "a" has no sibling, so the climb goes to the first p,
            // whose parent then yields the second. Climbing leaves the counter alone, so no node
            // is numbered twice.
            if (parent.GetNextChild(node, next))
            {
                ++counter;
                node = next;
                break;
            }
            node = parent;
        }
    }
}

void CHtmlOnLibxmlPlainTextImporter::BreakAtTag(const CHtmlItem& element)
{
    CUnicodeString name;
    if (!element.GetName(name))
        return;
    name.MakeLower();
    if (!g_blockTags)
        KORV_INTERNAL_ERROR();
    auto found = g_blockTags->find(name);
    if (found == g_blockTags->end())
        return;
    if (found->second == breakParagraph)
        StartParagraph();
    else
        AppendLineBreak();
}

void CHtmlOnLibxmlPlainTextImporter::StartParagraph()
{
    // Length 1 means that nothing has been written to the paragraph yet. It is reused, so
    // "<div><ul><li>x" starts one paragraph and not three.
    if (m_writer->paragraph && m_writer->paragraph->GetLength() == 1)
        return;
    Korv::CPtr<Text::IParagraph> paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    if (!paragraph)
        KORV_INTERNAL_ERROR();
    // Without a container set in the writer, the paragraph goes straight into the main body.
    Text::IBlock* container = m_writer->container ? m_writer->container.Get() : m_document->GetBody();
    container->AppendChild(paragraph.Get());
    m_writer->SetParagraph(paragraph.Get());
}

void CHtmlOnLibxmlPlainTextImporter::AppendLineBreak()
{
    // The separator stays inside the current paragraph, which is then no longer empty, so a block
    // element after a br starts a new one.
    m_writer->AppendText(Text::lineSeparatorText);
}

void CHtmlOnLibxmlPlainTextImporter::ImportText(const CHtmlItem& textNode)
{
    CUnicodeString text;
    if (!textNode.GetText(text))
        return;
    if (m_mode == 2)
    {
        CollapseWhitespace(text);
        m_writer->AppendText(text);
        return;
    }
    // Import refuses mode 0 only; any other unknown mode is stopped here, at the first text.
    if (m_mode != 1 && m_mode != 3)
        KORV_INTERNAL_ERROR();
    int pos = 0;
    for (int i = 0; i < text.Length(); ++i)
    {
        if (!IsLineBreak(text[i]))
            continue;
        // Empty pieces start nothing. In "a\r\nb" the \r writes "a" and starts a paragraph, the \n
        // finds i equal to pos and is skipped, and "b" follows after the loop. A text node of line
        // breaks alone therefore adds nothing.
        if (i > pos)
        {
            m_writer->AppendText(text.Mid(pos, i - pos));
            StartParagraph();
        }
        pos = i + 1;
    }
    if (pos < text.Length())
        m_writer->AppendText(text.Mid(pos));
}
} // namespace HtmlOnLibxml
