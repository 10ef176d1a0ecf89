// Imported RTF written back through the filter and read again: the text and the block tree come
// back, and writing that again gives the same bytes. (tables.rtf is left out: LibreOffice never
// ends its outer row, so it does not import.)
#include "rtfimporttest.h"

#include "rtf/rtfexporter.h"
#include "rtf/rtffilter.h"
#include "rtf/rtfstorage.h"

#include <testsupport/tempfolder.h>
#include <text/body.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
std::string TextOf(Text::ITextDocument* document)
{
    return document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).ToUtf8();
}

const char* const importedFixtures[] = {"sample.rtf", "headers.rtf", "stylesheet.rtf",
                                        "pandoc.rtf", "abiword.rtf",  "picture.rtf"};

// RTF bytes read plainly, apart from our reader: braces, and control words with their parameter.
struct CRawToken
{
    char brace = 0; // '{' or '}', else a control word
    std::string name;
    std::string parameter;
    size_t offset = 0;
};

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::vector<CRawToken> Tokenize(const std::string& rtf)
{
    std::vector<CRawToken> tokens;
    for (size_t i = 0; i < rtf.size(); ++i)
    {
        if (rtf[i] == '{' || rtf[i] == '}')
        {
            tokens.push_back({rtf[i], {}, {}, i});
            continue;
        }
        if (rtf[i] != '\\' || i + 1 >= rtf.size())
            continue;
        if (!IsLetter(rtf[i + 1]))
        {
            ++i; // a control symbol: "\{" and "\}" are no braces
            continue;
        }
        size_t end = i + 1;
        while (end < rtf.size() && IsLetter(rtf[end]))
            ++end;
        CRawToken word{0, rtf.substr(i + 1, end - i - 1), {}, i};
        const size_t parameterStart = end;
        if (end < rtf.size() && (rtf[end] == '-' || IsDigit(rtf[end])))
            for (++end; end < rtf.size() && IsDigit(rtf[end]);)
                ++end;
        word.parameter = rtf.substr(parameterStart, end - parameterStart);
        // Binary data may hold braces.
        if (word.name == "bin" && !word.parameter.empty())
            end += (end < rtf.size() && rtf[end] == ' ') + std::stoul(word.parameter);
        tokens.push_back(word);
        i = end - 1;
    }
    return tokens;
}

// The groups directly inside the outer group, by destination word, with what follows that word
// and its delimiting space; and the control words standing outside every inner group.
struct CRawGroup
{
    std::string name;
    std::string inner;
};

struct CRawScan
{
    std::vector<CRawGroup> groups;
    std::vector<std::string> words;
};

CRawScan ScanOuterGroup(const std::string& rtf)
{
    CRawScan scan;
    int depth = 0;
    size_t open = 0;
    std::vector<CRawToken> tokens = Tokenize(rtf);
    for (size_t t = 0; t < tokens.size(); ++t)
    {
        const CRawToken& token = tokens[t];
        if (token.brace == '{' && ++depth == 2)
            open = t;
        else if (token.brace == '}' && depth-- == 2)
        {
            const size_t word = open + 1; // "\\*" is no token
            CRawGroup group;
            size_t innerStart = tokens[open].offset + 1;
            if (rtf.compare(innerStart, 2, "\\*") == 0)
                innerStart += 2;
            if (word < t && !tokens[word].brace && tokens[word].offset == innerStart)
            {
                group.name = tokens[word].name;
                innerStart += 1 + group.name.size() + tokens[word].parameter.size();
                if (rtf[innerStart] == ' ')
                    ++innerStart;
            }
            group.inner = rtf.substr(innerStart, token.offset - innerStart);
            scan.groups.push_back(group);
        }
        else if (!token.brace && depth == 1)
            scan.words.push_back("\\" + token.name + token.parameter);
    }
    return scan;
}

const CRawGroup* FindGroup(const CRawScan& scan, const std::string& name, int occurrence)
{
    for (const CRawGroup& group : scan.groups)
        if (group.name == name && occurrence-- == 0)
            return &group;
    return nullptr;
}

// The parameters of every control word of that name in the text.
std::set<std::string> Numbers(const std::string& text, const std::string& word)
{
    std::set<std::string> numbers;
    for (const CRawToken& token : Tokenize(text))
        if (!token.brace && token.name == word)
            numbers.insert(token.parameter);
    return numbers;
}

// The words whose name is in the set, in order.
std::vector<std::string> Only(const std::vector<std::string>& words, const std::set<std::string>& names)
{
    std::vector<std::string> kept;
    for (const std::string& word : words)
    {
        size_t end = 1;
        while (end < word.size() && IsLetter(word[end]))
            ++end;
        if (names.count(word.substr(1, end - 1)))
            kept.push_back(word);
    }
    return kept;
}

TEST(RtfRoundTrip, FixturesComeBackThroughTheFilter)
{
    for (const char* name : importedFixtures)
    {
        SCOPED_TRACE(name);
        TestSupport::CTempFolder folder;
        Quillex::CRtfFilter filter;
        const auto source = Korv::CUnicodeString::FromUtf8(
            folder.Write("source.rtf", RtfTest::ReadFixture(std::string("rtf/") + name)));
        const auto first = Korv::CUnicodeString::FromUtf8((folder.Path() + "/first.rtf"));
        const auto second = Korv::CUnicodeString::FromUtf8((folder.Path() + "/second.rtf"));

        Korv::CPtr<Text::ITextDocument> imported = RtfTest::NewDocument();
        Korv::CPtr<Text::ITextDocument> again = RtfTest::NewDocument();
        try
        {
            filter.Import(imported.Get(), source, nullptr, nullptr);
            filter.Export(imported.Get(), first, nullptr, nullptr);
            filter.Import(again.Get(), first, nullptr, nullptr);
            filter.Export(again.Get(), second, nullptr, nullptr);
        }
        catch (const Korv::CException& e)
        {
            FAIL() << e.Describe();
        }
        EXPECT_EQ(TextOf(again.Get()), TextOf(imported.Get()));
        EXPECT_EQ(WordTests::DumpBody(again.Get()), WordTests::DumpBody(imported.Get()));
        // Exporting what came back gives the first export's bytes.
        EXPECT_EQ(TestSupport::ReadFile(folder / "second.rtf"), TestSupport::ReadFile(folder / "first.rtf"));
    }
}

// What an imported file's header keeps comes back from an unchanged export as the source had it,
// compared on the raw bytes of both: each kept destination byte for byte, each regenerated table
// with the source's text first and after it only entries of new numbers, and the header settings
// and document words in their source order.
TEST(RtfRoundTrip, UnchangedExportGivesBackTheKeptHeader)
{
    // The word that numbers an entry of each regenerated table.
    const std::map<std::string, std::vector<std::string>> tables = {{"fonttbl", {"f"}},
                                                                    {"colortbl", {}},
                                                                    {"stylesheet", {"s", "cs", "ds", "ts"}},
                                                                    {"listtable", {"listid"}},
                                                                    {"listoverridetable", {"ls"}}};
    for (const char* name : importedFixtures)
    {
        SCOPED_TRACE(name);
        const std::string source = RtfTest::ReadFixture(std::string("rtf/") + name);
        RtfTest::CImportedDocument imported(source);
        Korv::CMemoryFile out;
        Rtf::ExportRtf(imported.document.Get(), &out, nullptr);
        const std::string written = out.ToString().Str();
        auto* kept =
            dynamic_cast<Rtf::CHeaderStorage*>(imported.document->GetBody()->GetAttribute(Rtf::headerStorageClassName));
        ASSERT_NE(kept, nullptr);

        const CRawScan from = ScanOuterGroup(source);
        const CRawScan back = ScanOuterGroup(written);
        std::map<std::string, int> occurrences;
        for (const Rtf::CDestinationRecord& record : kept->destinations)
        {
            const std::string destination = record.name.ToUtf8();
            const int occurrence = occurrences[destination]++;
            const CRawGroup* original = FindGroup(from, destination, occurrence);
            const CRawGroup* written = FindGroup(back, destination, occurrence);
            ASSERT_TRUE(original && written) << destination;
            const auto table = tables.find(destination);
            if (table == tables.end())
            {
                EXPECT_EQ(written->inner, original->inner) << destination;
                continue;
            }
            ASSERT_EQ(written->inner.substr(0, original->inner.size()), original->inner) << destination;
            const std::string added = written->inner.substr(original->inner.size());
            for (const std::string& word : table->second)
                for (const std::string& number : Numbers(added, word))
                    EXPECT_EQ(Numbers(original->inner, word).count(number), 0U)
                        << destination << " declares \\" << word << number << " again";
        }
        std::set<std::string> names;
        for (const Rtf::CStoredProperties* words : {&kept->headerSettings, &kept->documentProperties})
            for (const Korv::CUnicodeString& word : words->names)
                names.insert(word.ToUtf8());
        EXPECT_FALSE(names.empty());
        EXPECT_EQ(Only(back.words, names), Only(from.words, names));
    }
}

// The shipped sample converted to RTF cannot give back its own bytes: the writer has its own layout
// and regenerates what the reader does not keep. The converted file is committed beside the goldens
// (QUILLEX_UPDATE_GOLDEN=1 rewrites it), so that it shows as a diff against the sample, and each
// kind of difference is stated here with the sample's form and ours.
TEST(RtfRoundTrip, SampleComesBackInTheWritersOwnForm)
{
    TestSupport::CTempFolder folder;
    Quillex::CRtfFilter filter;
    const std::string sample = RtfTest::ReadFixture("rtf/sample.rtf");
    const auto source = Korv::CUnicodeString::FromUtf8(folder.Write("sample.rtf", sample));
    const auto target = Korv::CUnicodeString::FromUtf8(folder.Path() + "/out.rtf");
    Korv::CPtr<Text::ITextDocument> document = RtfTest::NewDocument();
    filter.Import(document.Get(), source, nullptr, nullptr);
    filter.Export(document.Get(), target, nullptr, nullptr);
    const std::string written = TestSupport::ReadFile(folder / "out.rtf");
    const std::string golden = std::string(QUILLEX_FIXTURES) + "/rtf/golden/sample.rtf";
    if (std::getenv("QUILLEX_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << written;
    else
        EXPECT_EQ(written, RtfTest::ReadFixture("rtf/golden/sample.rtf"));

    struct CDifference
    {
        const char* what;
        const char* sample;
        const char* ours; // null: nothing in its place
    };
    const CDifference differences[] = {
        {"a space after \\rtf1 and after the kept settings, where the sample starts a line",
         "{\\rtf1\\ansi\\deff3\\adeflang1025\n{\\fonttbl{", "{\\rtf1 \\ansi\\deff3\\adeflang1025 {\\fonttbl {"},
        {"fonts that the text uses get entries of their own in code page 1251, after the kept ones",
         "DejaVu Sans;}}\n{\\colortbl;",
         "DejaVu Sans;}{\\f6\\fcharset204\\cpg1251 DejaVu Serif;}\n{\\f7\\fcharset204\\cpg1251 DejaVu Sans;}\n"
         "{\\f8\\fcharset204\\cpg1251 Times New Roman;}\n}\n{\\colortbl ;"},
        {"each table ends its line", "Table Contents;}\n}{\\*\\listtable{", "Table Contents;}\n}\n{\\*\\listtable {"},
        {"the override table is written as an ignorable destination", "}{\\listoverridetable{",
         "}\n{\\*\\listoverridetable {"},
        {"destinations that the reader skips are not written", "{\\*\\generator LibreOffice", nullptr},
        {"destinations that the reader skips are not written", "{\\*\\userprops}", nullptr},
        {"destinations that the reader skips are not written", "{\\*\\pgdsctbl", nullptr},
        {"the footnote separator, read after \\sectd, goes with the header's kept destinations",
         "\\aftnnrlc\n{\\*\\ftnsep\\chftnsep}\\pgndec", "}{\\*\\ftnsep \\chftnsep}\\deftab709"},
        {"document words read after \\sectd go with the others, before the section", "\\margbsxn1134\\ftnbj",
         "\\margb1134\\ftnbj\\ftnstart1"},
        {"paragraph properties are those the reader keeps, then alignment and indent of the format",
         "\\pard\\plain \\s0\\rtlch\\af5\\afs24\\alang1081 \\ltrch", "\n\\pard\\plain\\s0\\nowidctlpar\\ql\\fi0 \\plain "},
        {"text runs follow \\plain and their properties instead of standing in groups",
         "{\\loch\nThe first paragraph has }{\\loch\\b\\loch\nbold words}",
         "\\plain \\cf0\\f3\\lang1033\\kerning1\\langfe2052\\fs24 The first paragraph has "
         "\\plain \\cf0\\f3\\lang1033\\kerning1\\langfe2052\\fs24\\b bold words"},
        {"characters of the font's code page are written as \\' escapes without \\u",
         "caf\\u233\\'e9, na\\u239\\'efve, \\u8364\\'80 5", "caf\\'e9, na\\'efve, \\'80 5"},
        {"a row's definition is written before its cells and again after them", "\\cellx5760\\pard\\plain",
         "\\cellx1440 \\cellx5760 \\intbl\\itap1\n\\pard\\plain\\intbl\\itap1"},
        {"a row's definition is written before its cells and again after them", "Value}\\cell\\row\\pard",
         "Value\\plain \\cf0\\f3\\lang1033\\kerning1\\langfe2052\\fs24 \\cell \n\\trowd "},
        {"the last section ends with \\pard", "Last line.}\n\\par }", "Last line.\\plain "},
    };
    for (const CDifference& d : differences)
    {
        SCOPED_TRACE(d.what);
        EXPECT_NE(sample.find(d.sample), std::string::npos) << d.sample;
        EXPECT_EQ(written.find(d.sample), std::string::npos) << d.sample;
        if (d.ours)
        {
            EXPECT_NE(written.find(d.ours), std::string::npos) << d.ours;
        }
    }
    EXPECT_TRUE(written.ends_with("\\fs24 \\par\\pard}"));
}
} // namespace
