// The export: exact pages for the small cases, the kept markup written back, and round trips
// through our import, libxml2's parser and clipboard HTML.
#include "htmlonlibxmltestfilter.h"

#include "frameworktestsupport.h"

#include "general/treewriter.h"

#include <html/htmlfilter.h>

#include <text/attributeobjects.h>

#include <korv/file.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <string>

using namespace HtmlOnLibxmlTests;
using Korv::CUnicodeString;

namespace
{
const std::string docType = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\r\n"
                            "\t\"http://www.w3.org/TR/REC-html40/loose.dtd\">\r\n";

std::string ExportPage(Text::ITextDocument* document, Korv::IObject* parameters = nullptr)
{
    TestSupport::CTempFolder folder("htmlonlibxml-export");
    const CUnicodeString path = CUnicodeString::FromUtf8(folder / "out.html");
    Quillex::CHtmlOnLibxmlFilter().Export(document, path, nullptr, parameters);
    return FrameworkTests::ReadFile(path).Std();
}

// The text libxml2's own HTML parser reads from the page, whitespace runs as one space.
std::string ParsedText(const std::string& page)
{
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc)
        return "(no document)";
    xmlNodePtr body = xmlDocGetRootElement(doc);
    xmlChar* content = xmlNodeGetContent(body);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    xmlFreeDoc(doc);
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!out.empty() && out.back() != ' '))
            out += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    return out;
}

std::string Squeezed(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool separator = text.compare(i, 3, "\u2028") == 0 || text[i] == '|' || std::isspace(static_cast<unsigned char>(text[i]));
        if (text.compare(i, 3, "\u2028") == 0)
            i += 2;
        if (separator)
        {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        }
        else
            out += text[i];
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

TEST(HtmlOnLibxmlExport, EmptyParagraphPage)
{
    Korv::CPtr<Text::ITextDocument> document = NewTextDocument();
    document->CreateBody();
    document->Normalize();
    EXPECT_EQ(ExportPage(document.Get()),
              docType + "<HTML><HEAD><META http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\"></HEAD>"
                        "<BODY>\n<P>\n</P></BODY></HTML>");
}

TEST(HtmlOnLibxmlExport, DefaultTableRows)
{
    // A table from outside this filter: default tags, rows written around the cells.
    Korv::CPtr<Text::ITextDocument> document = NewTextDocument();
    document->CreateBody();
    {
        Quillex::CTextTreeWriter writer(document.Get());
        Korv::CPtr<Text::IBlock> table = Korv::CreateObject<Text::IBlock>(Text::tableClassName);
        writer.AppendChild(table.Get());
        dynamic_cast<Text::ITable*>(table.Get())->SetSize(2, 2);
        const int cells[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& at : cells)
        {
            Korv::CPtr<Text::IBlock> cell = Korv::CreateObject<Text::IBlock>(Text::tableCellClassName);
            writer.SetContainer(table.Get());
            writer.AppendChild(cell.Get());
            dynamic_cast<Text::ITableCell*>(cell.Get())->SetPosition(at[0], at[1]);
            writer.AppendText(CUnicodeString(std::u16string(1, u'a' + static_cast<char16_t>(at[0] + 2 * at[1]))));
        }
    }
    document->Normalize();
    const std::string page = ExportPage(document.Get());
    const std::string td = "<TD colspan=\"1\" rowspan=\"1\" style=\"\">";
    const auto cell = [&](const char* text) { return td + "\n\t\t<P>" + text + "\n\t\t</P>\n\t</TD>"; };
    EXPECT_NE(page.find("<BODY>\n<TABLE width=\"100%\" cellspacing=\"0\" style=\"border-collapse: collapse\">\n\t<TR>" +
                        cell("a") + "\n\t" + cell("b") + "</TR>\n\t<TR>" + cell("c") + "\n\t" + cell("d") +
                        "</TR>\n</TABLE></BODY>"),
              std::string::npos)
        << page;
}

TEST(HtmlOnLibxmlExport, KeptMarkupWrittenBack)
{
    Korv::CPtr<Text::ITextDocument> document = ImportBytes(
        "<html><head><title>Report</title></head><body><p>a<br>b<!-- note --><b>bold</b> "
        "<span title='tip'>s</span> <img src='pic.png' alt='A' width=10 height=20></p>"
        "<table summary='Prices'><tr><td>x</td></tr></table><pre>a&lt;script&gt;\n&amp;b</pre>"
        "<script>if (a < b) run();</script></body></html>");
    const std::string page = ExportPage(document.Get());
    for (const char* expected :
         {"<TITLE>Report", "</TITLE>", "a<BR>b", "<!-- note -->", "<B>bold</B>", "<SPAN title=\"tip\">s</SPAN>",
          "<IMG src=\"pic.png\" alt=\"A\" width=\"10\" height=\"20\"/>", "summary=\"Prices\"",
          "<PRE>a&lt;script&gt;\r&amp;b", "<SCRIPT>if (a < b) run();</SCRIPT>",
          "<META http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\"/>"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    EXPECT_EQ(page.find("<script>"), std::string::npos) << "kept text never turns into markup";
}

TEST(HtmlOnLibxmlExport, RoundTrips)
{
    for (const char* fixture : {"html/sample.html", "html/writer.html", "html/japanese.utf8.html"})
    {
        Korv::CPtr<Text::ITextDocument> first = NewTextDocument();
        Quillex::CHtmlOnLibxmlFilter().Import(first.Get(), FrameworkTests::Fixture(fixture), nullptr, nullptr);
        const std::string page = ExportPage(first.Get());
        Korv::CPtr<Text::ITextDocument> second = ImportBytes(page);
        // The line layout adds whitespace between blocks, which reads back as blank paragraphs.
        EXPECT_EQ(Squeezed(BodyText(second.Get())), Squeezed(BodyText(first.Get()))) << fixture;
        // Elements the tag table does not know are inline ones, so a header around a heading is
        // written once per paragraph it covers and reads back as more blocks: trees only where
        // the page holds no such element.
        if (std::string(fixture) != "html/sample.html")
        {
            EXPECT_EQ(Tree(second->GetBody(), true), Tree(first->GetBody(), true)) << fixture;
        }
        EXPECT_EQ(ParsedText(page).find(Squeezed(BodyText(first.Get())).substr(0, 40)) != std::string::npos, true)
            << fixture << "\n" << ParsedText(page);
    }
}

TEST(HtmlOnLibxmlExport, PreWithEscapedMarkupRoundTrips)
{
    Korv::CPtr<Text::ITextDocument> first =
        ImportBytes("<html><body><pre>&lt;script&gt;alert(1)&lt;/script&gt;\nline</pre><xmp>x &amp; y</xmp></body></html>");
    const std::string page = ExportPage(first.Get());
    Korv::CPtr<Text::ITextDocument> second = ImportBytes(page);
    EXPECT_EQ(Squeezed(BodyText(second.Get())), Squeezed(BodyText(first.Get())));
    EXPECT_NE(BodyText(second.Get()).find("<script>alert(1)</script>\u2028line"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<XMP>"), std::string::npos) << "an xmp is written as a pre";
}

TEST(HtmlOnLibxmlExport, HostileDocumentsStayInsideTheirFolder)
{
    TestSupport::CTempFolder outside("htmlonlibxml-outside");
    outside.Write("secret.png", "\x89PNG\r\n\x1a\nnot really");
    struct CCase
    {
        const char* what;
        std::string page;
    } cases[] = {
        {"a picture outside the page's folder", "<html><body><p><img src='" + outside / "secret.png" + "'></p></body></html>"},
        {"a picture up the folder tree", "<html><body><p><img src='../../../../../../etc/passwd'></p></body></html>"},
    };
    for (const CCase& c : cases)
    {
        Korv::CPtr<Text::ITextDocument> document = ImportBytes(c.page);
        TestSupport::CTempFolder folder("htmlonlibxml-hostile");
        Quillex::CHtmlOnLibxmlFilter().Export(document.Get(), CUnicodeString::FromUtf8(folder / "out.html"), nullptr,
                                              nullptr);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.html"}) << c.what << ": no picture file is copied";
    }

    // A link made elsewhere whose target may not be exported: its text alone.
    Korv::CPtr<Text::ITextDocument> document = NewTextDocument();
    document->CreateBody();
    {
        Quillex::CTextTreeWriter writer(document.Get());
        writer.AppendText(u"click");
    }
    document->Normalize();
    Korv::CPtr<Text::ITextPosition> end = document->CreateMovedPosition(document->GetStart().Get(), 5);
    document->CreateHyperLink(document->GetStart().Get(), end.Get())->SetTarget(u"javascript:alert(1)");
    const std::string page = ExportPage(document.Get());
    EXPECT_EQ(page.find("javascript"), std::string::npos) << page;
    EXPECT_NE(page.find("click"), std::string::npos);
}

TEST(HtmlOnLibxmlExport, ClipboardHtml)
{
    Korv::CPtr<Text::ITextDocument> empty = NewTextDocument();
    empty->CreateBody();
    empty->Normalize();
    Korv::CMemoryFile file(1024);
    Quillex::CHtmlOnLibxmlFilter().ExportToFile(empty.Get(), &file, nullptr, nullptr);
    const std::string data = file.ToString().Std();
    EXPECT_EQ(data.substr(0, 92), "StartHTML:0000000092\r\nEndHTML:" + data.substr(30, 10) +
                                      "\r\nStartFragment:0000000114\r\nEndFragment:" + data.substr(80, 10) + "\r\n");
    EXPECT_EQ(data.substr(92, 22), "<!--StartFragment-->\r\n");
    EXPECT_EQ(data.substr(114, docType.size()), docType);

    // Our clipboard HTML reads back through both filters.
    Korv::CPtr<Text::ITextDocument> source = ImportBytes("<html><body><p>one</p><p>two &amp; three</p></body></html>");
    Korv::CMemoryFile clip(1024);
    Quillex::CHtmlOnLibxmlFilter().ExportToFile(source.Get(), &clip, nullptr, nullptr);
    for (int which = 0; which < 2; ++which)
    {
        clip.Seek(0, Korv::CBaseFile::begin);
        Korv::CPtr<Text::ITextDocument> back = NewTextDocument();
        if (which == 0)
            Quillex::CHtmlOnLibxmlFilter().ImportFromFile(back.Get(), &clip, nullptr, nullptr);
        else
            Quillex::CHTMLFilter().ImportFromFile(back.Get(), &clip, nullptr, nullptr);
        const std::string text = BodyText(back.Get());
        EXPECT_NE(text.find("one"), std::string::npos) << which << " " << text;
        EXPECT_NE(text.find("two & three"), std::string::npos) << which << " " << text;
    }
}
} // namespace
