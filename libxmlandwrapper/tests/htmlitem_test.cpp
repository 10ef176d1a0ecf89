/*
 * Feeds page bytes to the libxml2 wrapper through in-memory files and checks the tree that comes
 * back through item handles. The fixture cases flatten a whole tree into an indented outline and
 * compare it with a stored one, so a change in node kind, order, nesting or text shows up as a
 * text difference. The other cases build small pages inline and check chunked reading, reloading,
 * silence on standard error, attributes, sibling walks and deep nesting. Outline relies on the
 * same first-child and next-child calls that the item tests check on their own.
 */
#include <libxmlandwrapper/htmlitem.h>

#include <korv/file.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using HtmlOnLibxml::CHtmlDocument;
using HtmlOnLibxml::CHtmlItem;
using Korv::CUnicodeString;

namespace
{
// A file that cannot be opened gives an empty string, not an error, so a caller that needs the
// content must check for that. Binary mode keeps the bytes exact.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A memory file that counts the reads that returned bytes.
class CCountingFile : public Korv::CMemoryFile
{
public:
    CCountingFile(const std::string& bytes) : Korv::CMemoryFile(bytes.data(), static_cast<int>(bytes.size())) {}
    int Read(void* buffer, int count) override
    {
        const int read = Korv::CMemoryFile::Read(buffer, count);
        // A read that returns 0 at the end of the data is left out, so the list does not depend on
        // whether the loader makes one more call to find the end.
        if (read > 0)
            chunks.push_back(read);
        return read;
    }
    std::vector<int> chunks;
};

// ASSERT_TRUE needs a function returning void. On failure it leaves only this helper, and the
// calling test goes on.
void Load(CHtmlDocument& document, const std::string& bytes)
{
    Korv::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(document.Load(file));
}

// Writes the text as a quoted JSON string, working on UTF-8 bytes. Line breaks are escaped, so one
// node stays on one line of the outline; bytes from 0x80 up pass through unchanged.
std::string Json(const CUnicodeString& text)
{
    std::string out = "\"";
    for (char c : text.ToUtf8())
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would be escaped as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
            {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                out += buf;
            }
            else
                out += c;
        }
    }
    return out + "\"";
}

// The outline that outline.py makes of xmllint's reading of the same bytes.
std::string Outline(const CHtmlItem& root)
{
    std::string out;
    int lines = 0;
    // An explicit stack replaces recursion, so the depth of a page does not use up the call stack.
    std::vector<std::pair<CHtmlItem, int>> stack{{root, 0}};
    while (!stack.empty())
    {
        // The pair is copied out, because pop_back destroys the element a reference would point
        // to.
        auto [item, depth] = stack.back();
        stack.pop_back();
        out += std::string(2 * depth, ' ');
        CUnicodeString name;
        CUnicodeString text;
        item.GetName(name);
        item.GetText(text);
        switch (item.GetType())
        {
        case HtmlOnLibxml::itemElement: out += "element " + name.ToUtf8(); break;
        case HtmlOnLibxml::itemText: out += "text " + Json(text); break;
        case HtmlOnLibxml::itemComment: out += "comment " + Json(text); break;
        case HtmlOnLibxml::itemCData: out += "cdata " + Json(text); break;
        case HtmlOnLibxml::itemProcessingInstruction: out += "pi " + name.ToUtf8(); break;
        default: out += "other";
        }
        out += "\n";
        ++lines;
        std::vector<CHtmlItem> children;
        CHtmlItem child;
        // The same handle is passed as the current child and as the result, so GetNextChild has to
        // read the first before it writes the second.
        for (bool more = item.GetFirstChild(child); more; more = item.GetNextChild(child, child))
            children.push_back(child);
        // Pushed in reverse, because the stack hands back the last one first: children a, b, c go
        // in as c, b, a and come out in document order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, depth + 1});
    }
    return out + "count " + std::to_string(lines) + "\n";
}

class FixtureOutline : public testing::TestWithParam<const char*>
{
};

TEST_P(FixtureOutline, NodesAndCountAsLibxml2SeesThePage)
{
    const std::string dir = QUILLEX_FIXTURES;
    CHtmlDocument document;
    Load(document, ReadFile(dir + "/html/" + GetParam() + ".html"));
    const std::string expected = ReadFile(dir + "/htmlonlibxml/" + GetParam() + ".outline");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Outline(document), expected);
    // Searches from the end, since the page's own text may also contain "count ". The 6 skips that
    // word and its space, and stoi stops at the line end.
    const std::string countLine = expected.substr(expected.rfind("count ") + 6);
    EXPECT_EQ(document.CountNodes(), std::stoi(countLine));
}

INSTANTIATE_TEST_SUITE_P(Pages, FixtureOutline,
                         testing::Values("sample", "writer", "japanese.utf8", "russian.utf8", "lying.utf8",
                                         "unmarked.utf8"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "japanese.utf8" becomes "japaneseutf8".
                             std::string name = info.param;
                             std::erase(name, '.');
                             return name;
                         });

TEST(HtmlDocument, ChunksOfTenThousandBytes)
{
    struct CCase
    {
        int size;
        std::vector<int> chunks;
    };
    const CCase cases[] = {{0, {}}, {10000, {10000}}, {10001, {10000, 1}}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.size);
        std::string page;
        if (c.size > 0)
        {
            page = "<p>";
            // The three bytes of "<p>" and the final "y" make up the 4: for 10,001 bytes that is 3
            // + 9,997 + 1. The text node is then 3 shorter than the page.
            page += std::string(static_cast<size_t>(c.size) - 4, 'x');
            page += "y";
        }
        CCountingFile file(page);
        CHtmlDocument document;
        EXPECT_TRUE(document.Load(file));
        EXPECT_EQ(file.chunks, c.chunks);
        if (c.size == 0)
        {
            EXPECT_EQ(document.GetType(), HtmlOnLibxml::itemEmpty);
            continue;
        }
        // The last byte, in the second chunk for 10,001 bytes, reached the tree.
        CHtmlItem body, p, text;
        ASSERT_TRUE(document.GetFirstChild(body));
        ASSERT_TRUE(body.GetFirstChild(p));
        ASSERT_TRUE(p.GetFirstChild(text));
        CUnicodeString content;
        ASSERT_TRUE(text.GetText(content));
        EXPECT_EQ(content.Length(), c.size - 3);
        EXPECT_EQ(content.Last(), u'y');
    }
}

// The empty load must drop the first page, and the third must work on a document that was just
// emptied. Nodes left over from "one" would raise the final count.
TEST(HtmlDocument, LoadingAgainReplacesThePage)
{
    CHtmlDocument document;
    Load(document, "<p>one</p>");
    Load(document, "");
    EXPECT_EQ(document.GetType(), HtmlOnLibxml::itemEmpty);
    Load(document, "<p>two</p><p>three</p>");
    EXPECT_EQ(document.CountNodes(), 6); // html, body, two p, two texts
}

TEST(HtmlDocument, ParsingWritesNothingToStandardError)
{
    // Sends out what is already buffered, so that earlier output does not land in the temporary
    // file.
    fflush(stderr);
    char path[] = "/tmp/htmlitem-stderr-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const int saved = dup(2);
    dup2(fd, 2);
    {
        // The document lives in its own block, so anything its destructor might print is caught
        // too.
        CHtmlDocument document;
        Load(document, "<header><p><b>unclosed<i></x></p></tbody>&bogus; <a b\"c=d>");
    }
    // Must come before descriptor 2 is restored, or buffered output would miss the file.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    const std::string written = ReadFile(path);
    close(fd);
    unlink(path);
    EXPECT_EQ(written, "");
}

// An attribute without a value: libxml2 gives HTML's boolean attributes (nowrap) their own name
// as value and leaves others (flag) without one.
TEST(HtmlItem, AttributesWithAndWithoutValue)
{
    CHtmlDocument document;
    // The order matters below: nowrap, flag and Class are attributes 0, 1 and 2.
    Load(document, "<table><tr><td nowrap flag Class=\"a\">x</td></tr></table>");
    CHtmlItem body, table, tr, td;
    ASSERT_TRUE(document.GetFirstChild(body));
    ASSERT_TRUE(body.GetFirstChild(table));
    ASSERT_TRUE(table.GetFirstChild(tr));
    ASSERT_TRUE(tr.GetFirstChild(td));
    CUnicodeString name;
    ASSERT_TRUE(td.GetName(name));
    // Guards the chain of first children: with a tbody between table and tr, it would have ended
    // at the tr.
    ASSERT_EQ(name, u"td");

    EXPECT_TRUE(td.HasAttribute(u"NOWRAP"));
    EXPECT_EQ(td.GetAttributeValue(u"nowrap"), u"nowrap");
    EXPECT_TRUE(td.HasAttribute(u"FLAG"));
    Korv::CArray<CUnicodeString> values;
    // False here means no value, not no attribute. GetAttributeValue gives an empty string in both
    // cases, so only HasAttribute tells flag from the absent width.
    EXPECT_FALSE(td.FindAttribute(u"flag", values));
    EXPECT_EQ(values.GetSize(), 0);
    EXPECT_EQ(td.GetAttributeValue(u"flag"), u"");
    EXPECT_EQ(td.GetAttributeValue(u"CLASS"), u"a");
    EXPECT_FALSE(td.HasAttribute(u"width"));
    EXPECT_EQ(td.GetAttributeValue(u"width"), u"");

    Korv::CArray<HtmlOnLibxml::CHtmlAttribute> attributes;
    td.GetAttributes(attributes);
    ASSERT_EQ(attributes.GetSize(), 3);
    Korv::CArray<CUnicodeString> pieces;
    EXPECT_FALSE(attributes[1].GetValues(pieces));
    EXPECT_TRUE(attributes[2].GetValues(pieces));
    ASSERT_EQ(pieces.GetSize(), 1);
    EXPECT_EQ(pieces[0], u"a");
    EXPECT_TRUE(attributes[2].GetName(name));
    EXPECT_EQ(name, u"class");

    // A text node has no attributes.
    CHtmlItem text;
    ASSERT_TRUE(td.GetFirstChild(text));
    EXPECT_FALSE(text.HasAttribute(u"nowrap"));
}

TEST(HtmlItem, WalkingChildrenBothWays)
{
    CHtmlDocument document;
    Load(document, "<ul><li>a</li><li>b</li><li>c</li></ul><p></p>");
    CHtmlItem body, ul, last, previous, none;
    ASSERT_TRUE(document.GetFirstChild(body));
    ASSERT_TRUE(body.GetFirstChild(ul));
    ASSERT_TRUE(ul.GetLastChild(last));
    CHtmlItem text;
    ASSERT_TRUE(last.GetFirstChild(text));
    CUnicodeString content;
    ASSERT_TRUE(text.GetText(content));
    EXPECT_EQ(content, u"c");
    EXPECT_FALSE(text.GetLastChild(none));
    ASSERT_TRUE(ul.GetPreviousChild(last, previous));
    // Steps from b to a with one handle as input and output. The next call finds nothing before a
    // and leaves the handle empty.
    ASSERT_TRUE(ul.GetPreviousChild(previous, previous));
    EXPECT_FALSE(ul.GetPreviousChild(previous, previous));
    EXPECT_TRUE(previous.IsEmpty());
    // An element with two text children counts 3; an empty handle counts 1.
    EXPECT_EQ(last.CountNodes(), 2);
    EXPECT_EQ(CHtmlItem().CountNodes(), 1);
    // A child of another node is an internal error, not a wrong answer.
    CHtmlItem p;
    ASSERT_TRUE(body.GetLastChild(p));
    EXPECT_THROW(p.GetNextChild(last, none), Korv::CException);
    // The root's parent is the document node, of no walked kind.
    CHtmlItem top;
    ASSERT_TRUE(document.GetParent(top));
    EXPECT_EQ(top.GetType(), HtmlOnLibxml::itemOther);
    EXPECT_TRUE(ul.IsSameNode(ul));
    EXPECT_FALSE(ul.IsSameNode(body));
    EXPECT_THROW(ul.IsSameNode(CHtmlItem()), Korv::CException);
}

TEST(HtmlItem, DeepPagesLoadAndCount)
{
    std::string page;
    // Far deeper than the parser's limit, yet Load must still succeed with the part of the tree
    // that was built.
    for (int i = 0; i < 20000; ++i)
        page += "<span>";
    page += "x";
    CHtmlDocument document;
    Load(document, page);
    // libxml2 stops at a depth of 256 and keeps the nodes above it: html, body, 255 spans.
    EXPECT_EQ(document.CountNodes(), 257);
}

TEST(HtmlItem, EmptyElementsByLibxml2sDescription)
{
    EXPECT_TRUE(HtmlOnLibxml::IsEmptyHtmlElement(u"input"));
    EXPECT_TRUE(HtmlOnLibxml::IsEmptyHtmlElement(u"br"));
    EXPECT_TRUE(HtmlOnLibxml::IsEmptyHtmlElement(u"img"));
    EXPECT_FALSE(HtmlOnLibxml::IsEmptyHtmlElement(u"span"));
    // An unknown name gives the same false as a known element that may have content.
    EXPECT_FALSE(HtmlOnLibxml::IsEmptyHtmlElement(u"nosuchtag"));
}
} // namespace
