// DOCX documents written as RTF: the notes, comments, headers and footers that the DOCX import
// tags its own way, the document properties and the list labels come back when our RTF is read
// again. And document properties of a document without RTF source are written as an info group.
#include "rtf/rtfexporter.h"

#include "docx/docxdocumentinfo.h"
#include "docx/docxfilters.h"
#include "general/metadatainfo.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "plaintext/plaintextwriter.h"
#include "word/wordstorages.h"

#include "exporttree_fakes.h"
#include "rtfimporttest.h"

#include <text/body.h>
#include <text/document.h>

#include <korv/file.h>
#include <korv/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <map>
#include <string>
#include <vector>

namespace
{
// What a document holds beside its main text, each part as its text.
struct CParts
{
    std::vector<std::string> footnotes, endnotes, comments;
    // "section N header default: text", sorted.
    std::vector<std::string> headersFooters;
    std::map<std::string, std::string> properties;
    // The plain text writer's lines, list labels included.
    std::string plainText;
};

std::string TextOf(Text::ITextDocument* document, Text::IBlock* body)
{
    Korv::CPtr<Text::ITextRange> range = body->GetRange();
    Korv::CUnicodeString text = document->GetText(range->GetStart(), range->GetEnd(), 0);
    text.Remove(u'\uFFFC');
    text.Replace(u"\u2029", u"\n");
    std::string utf8 = text.ToUtf8();
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == ' '))
        utf8.pop_back();
    // A note's text may start after the number's place.
    utf8.erase(0, utf8.find_first_not_of(' '));
    return utf8;
}

int StoredInt(Text::IAttributedObject* object, const char16_t* name)
{
    int value = -1;
    return Quillex::TryGetStoredValue(object, name, value) ? value : -1;
}

int AuxPartKind(Text::IAuxBody* body, const char16_t* name)
{
    auto* part = dynamic_cast<Quillex::CAuxPartStorage*>(body->GetAttribute(name));
    return part ? part->GetPartKind() : -1;
}

std::string PlainText(Text::ITextDocument* document)
{
    Korv::CMemoryFile out;
    Quillex::CPlainTextWriter writer(out, *document, nullptr);
    writer.WriteDocument();
    writer.Close();
    const Korv::CString bytes = out.ToString();
    std::u16string text;
    for (int i = 0; i + 1 < bytes.Length(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes.Bytes()[i]) |
                                             static_cast<unsigned char>(bytes.Bytes()[i + 1]) << 8));
    if (!text.empty() && text[0] == u'\uFEFF')
        text.erase(0, 1);
    Korv::CUnicodeString result(text);
    result.Replace(u"\r\n", u"\n");
    // RTF ends a body with a paragraph even after a table.
    std::string utf8 = result.ToUtf8();
    while (!utf8.empty() && utf8.back() == '\n')
        utf8.pop_back();
    return utf8;
}

// The keys of the properties that an info group holds; dates to the minute, which is what the
// group keeps of them.
void CollectProperties(Text::ITextDocument* document, CParts& parts)
{
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(u"ZVK.Qlx.MetadataInfo"));
    if (!info)
        return;
    for (const char16_t* key : {u"title", u"subject", u"creator", u"manager", u"company", u"lastauthor",
                                u"category", u"keywords", u"revisionnumber", u"pagecount", u"wordcount",
                                u"charcount", u"characterswithspaces", u"created", u"lastsaved", u"lastprinted",
                                u"edittime"})
    {
        Korv::CUnicodeString value;
        // The RTF reader keeps no edit time of 0.
        if (!info->GetValue(key, value) || value.IsEmpty() || (Korv::CUnicodeString(key) == u"edittime" && value == u"0"))
            continue;
        const Korv::CUnicodeString k(key);
        long long ticks = 0;
        if ((k == u"created" || k == u"lastsaved" || k == u"lastprinted" || k == u"edittime") && value.Value(ticks))
            value = Korv::UnicodeStr(ticks / Korv::CTimeSpan::ticksPerMinute);
        parts.properties[k.ToUtf8()] = value.ToUtf8();
    }
}

const char* const slotNames[] = {"default", "even", "first"};

// The DOCX import's own tags.
CParts DocxParts(Text::ITextDocument* document)
{
    CParts parts;
    Text::IBody* body = document->GetBody();
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = body->GetAuxBody(i);
        switch (StoredInt(aux, Quillex::docxStoryTypeAttributeName))
        {
        case Rtf::docxFootnote:
            parts.footnotes.push_back(TextOf(document, aux));
            break;
        case Rtf::docxEndnote:
            parts.endnotes.push_back(TextOf(document, aux));
            break;
        case Rtf::docxComment:
            parts.comments.push_back(TextOf(document, aux));
            break;
        default:
            break;
        }
    }
    int section = 0;
    for (Text::IBlock* block = body->GetFirstChild(); block; block = block->GetNext())
    {
        bool any = false;
        for (int i = 0; i < block->GetAuxBodyCount(); ++i)
        {
            Text::IAuxBody* aux = block->GetAuxBody(i);
            const int kind = StoredInt(aux, Quillex::docxStoryTypeAttributeName);
            const int slot = StoredInt(aux, Quillex::docxHeaderFooterTypeAttributeName);
            if ((kind != Rtf::docxHeader && kind != Rtf::docxFooter) || slot < 0 || slot > 2)
                continue;
            any = true;
            parts.headersFooters.push_back("section " + std::to_string(section) +
                                           (kind == Rtf::docxHeader ? " header " : " footer ") + slotNames[slot] +
                                           ": " + TextOf(document, aux));
        }
        section += any ? 1 : 0;
    }
    std::sort(parts.headersFooters.begin(), parts.headersFooters.end());
    CollectProperties(document, parts);
    parts.plainText = PlainText(document);
    return parts;
}

// The RTF import's tags: header slots 0 to 5 are even, default and first of headers and footers.
CParts RtfParts(Text::ITextDocument* document)
{
    CParts parts;
    Text::IBody* body = document->GetBody();
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = body->GetAuxBody(i);
        if (const int kind = AuxPartKind(aux, u"ZVK.Qlx.Doc.Aux"); kind == 3)
            parts.footnotes.push_back(TextOf(document, aux));
        else if (kind == 5)
            parts.endnotes.push_back(TextOf(document, aux));
        else if (AuxPartKind(aux, u"ZVK.Qlx.Rtf.Aux") == 4)
            parts.comments.push_back(TextOf(document, aux));
    }
    const struct
    {
        const char* kind;
        int slot;
    } slots[] = {{" header ", 1}, {" header ", 0}, {" footer ", 1}, {" footer ", 0}, {" header ", 2}, {" footer ", 2}};
    int section = 0;
    for (Text::IBlock* block = body->GetFirstChild(); block; block = block->GetNext())
    {
        bool any = false;
        for (int i = 0; i < block->GetAuxBodyCount(); ++i)
        {
            Text::IAuxBody* aux = block->GetAuxBody(i);
            const int index = StoredInt(aux, u"ZVK.Qlx.Doc.HdrIndex");
            if (index < 0 || index > 5)
                continue;
            any = true;
            parts.headersFooters.push_back("section " + std::to_string(section) + slots[index].kind +
                                           slotNames[slots[index].slot] + ": " + TextOf(document, aux));
        }
        section += any ? 1 : 0;
    }
    std::sort(parts.headersFooters.begin(), parts.headersFooters.end());
    CollectProperties(document, parts);
    parts.plainText = PlainText(document);
    return parts;
}

std::string ExportToRtf(Text::ITextDocument* document)
{
    Korv::CMemoryFile out;
    Rtf::ExportRtf(document, &out, nullptr);
    return out.ToString().Str();
}

// Every style a paragraph names with "\\s" is declared as a paragraph style, not with "\\cs":
// readers otherwise drop the paragraph's list label.
void ExpectParagraphStylesDeclaredAsSuch(const std::string& rtf)
{
    const std::regex named(R"(\n\\pard\\plain[^ ]*?\\s(\d+)[\\ ])");
    std::set<std::string> numbers;
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), named); it != std::sregex_iterator(); ++it)
        numbers.insert((*it)[1]);
    for (const std::string& n : numbers)
        EXPECT_TRUE(std::regex_search(rtf, std::regex("\\{\\\\s" + n + "[\\\\ ]"))) << "style " << n;
}

std::vector<std::string> DocxFixtures()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QUILLEX_FIXTURES) + "/docx"))
        if (entry.path().extension() == ".docx")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RtfCrossFormat, DocxPartsComeBackFromOurRtf)
{
    bool sawNote = false, sawEndnote = false, sawComment = false, sawEvenOrFirst = false, sawTitle = false;
    for (const std::string& name : DocxFixtures())
    {
        SCOPED_TRACE(name);
        Quillex::CDocxFilter filter;
        Korv::CPtr<Text::ITextDocument> source = RtfTest::NewDocument();
        filter.Import(source.Get(), Korv::CUnicodeString::FromUtf8(std::string(QUILLEX_FIXTURES) + "/docx/" + name),
                      nullptr, nullptr);
        const CParts expected = DocxParts(source.Get());
        const std::string rtf = ExportToRtf(source.Get());
        ExpectParagraphStylesDeclaredAsSuch(rtf);
        RtfTest::CImportedDocument back(rtf);
        const CParts got = RtfParts(back.document.Get());
        EXPECT_EQ(got.footnotes, expected.footnotes);
        EXPECT_EQ(got.endnotes, expected.endnotes);
        EXPECT_EQ(got.comments, expected.comments);
        EXPECT_EQ(got.headersFooters, expected.headersFooters);
        EXPECT_EQ(got.properties, expected.properties);
        EXPECT_EQ(got.plainText, expected.plainText);
        sawNote = sawNote || !expected.footnotes.empty();
        sawEndnote = sawEndnote || !expected.endnotes.empty();
        sawComment = sawComment || !expected.comments.empty();
        sawTitle = sawTitle || expected.properties.contains("title");
        for (const std::string& part : expected.headersFooters)
        {
            sawEvenOrFirst = sawEvenOrFirst || part.find(" default: ") == std::string::npos;
            // Readers take even-page and first-page ones only with these words.
            if (part.find(" even: ") != std::string::npos)
            {
                EXPECT_NE(rtf.find("\\facingp"), std::string::npos) << part;
            }
            if (part.find(" first: ") != std::string::npos)
            {
                EXPECT_NE(rtf.find("\\titlepg"), std::string::npos) << part;
            }
        }
    }
    // The fixtures hold each kind of part, so none of the comparisons above is empty throughout.
    EXPECT_TRUE(sawNote && sawEndnote && sawComment && sawEvenOrFirst && sawTitle);
}

class RtfInfoGroup : public testing::Test, protected ExportTreeFakes::CBlockMaker
{
protected:
    void SetUp() override
    {
        document->GetBody()->RemoveAllChildren();
        Paragraph(document->GetBody(), u"Text");
    }
};

// Properties that no kept RTF source carries are written in the group's words, dates to the second
// and the edit time in minutes; a value a number word cannot hold is left out.
TEST_F(RtfInfoGroup, PropertiesWithoutSourceAreWrittenAsInfo)
{
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    info->SetValue(u"title", u"Caf\u00e9 {notes}");
    info->SetValue(u"creator", u"Ann");
    info->SetValue(u"revisionnumber", u"3");
    info->SetValue(u"pagecount", u"many");
    Korv::CUnicodeString created;
    Quillex::FormatTimeAsNumber(Korv::CTime::CreateFromTimeGmt(2024, 1, 2, 3, 4, 5), created);
    info->SetValue(u"created", created);
    info->SetValue(u"edittime", Korv::UnicodeStr(static_cast<long long>(90 * Korv::CTimeSpan::ticksPerMinute)));
    document->SetAttribute(u"ZVK.Qlx.MetadataInfo", info.Get());
    const std::string rtf = ExportToRtf(document.Get());
    EXPECT_NE(rtf.find("{\\info{\\title Caf\\'e9 \\{notes\\}}{\\author Ann}{\\version3}{\\edmins90}"
                       "{\\creatim\\yr2024\\mo1\\dy2\\hr3\\min4\\sec5}}\n"),
              std::string::npos)
        << rtf;
    EXPECT_EQ(rtf.find("nofpages"), std::string::npos);

    RtfTest::CImportedDocument back(rtf);
    auto* read = dynamic_cast<Quillex::IMetadataInfo*>(back.document->GetAttribute(u"ZVK.Qlx.MetadataInfo"));
    ASSERT_NE(read, nullptr);
    Korv::CUnicodeString title;
    EXPECT_TRUE(read->GetValue(u"title", title));
    EXPECT_EQ(title.ToUtf8(), "Caf\xc3\xa9 {notes}");
}

// A description reaches \doccomm whichever key its reader gave it: the OLE sets' comments and
// RTF's own doccomm.
TEST_F(RtfInfoGroup, CommentsOfOtherReadersAreWrittenAsTheDescription)
{
    for (const char16_t* key : {u"description", u"comments", u"doccomm"})
    {
        Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
        info->SetValue(key, u"Notes");
        document->SetAttribute(u"ZVK.Qlx.MetadataInfo", info.Get());
        EXPECT_NE(ExportToRtf(document.Get()).find("{\\info{\\doccomm Notes}}"), std::string::npos)
            << Korv::CUnicodeString(key).ToUtf8();
    }
}

// An RTF source's own info group is given back as it was read, and not a second time from the
// properties the import made of it.
TEST_F(RtfInfoGroup, KeptInfoGroupIsWrittenOnce)
{
    RtfTest::CImportedDocument imported("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                                        "{\\info{\\title Kept}{\\author Ann}}\\pard Text\\par}");
    const std::string rtf = ExportToRtf(imported.document.Get());
    EXPECT_NE(rtf.find("{\\info {\\title Kept}{\\author Ann}}"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("{\\info"), rtf.rfind("{\\info")) << rtf;
}

// User-defined properties, as LibreOffice writes them, come back with the header.
TEST_F(RtfInfoGroup, UserPropertiesAreKept)
{
    const char* userProperties = "{\\*\\userprops{\\propname Project}\\proptype30{\\staticval Apollo}}";
    RtfTest::CImportedDocument imported(std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\info{\\title T}}") +
                                        userProperties + "\\pard Text\\par}");
    const std::string rtf = ExportToRtf(imported.document.Get());
    EXPECT_NE(rtf.find("{\\*\\userprops {\\propname Project}\\proptype30{\\staticval Apollo}}"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\userprops"), rtf.rfind("\\userprops")) << rtf;
}

// Custom properties ("user:" keys, as the other readers keep them) are written as user properties
// by name, and read back under the same keys, whatever type a file gives them.
TEST_F(RtfInfoGroup, CustomPropertiesAreWrittenAndReadBack)
{
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    info->SetValue(u"user:Project", u"Apollo {11}");
    info->SetValue(u"user:Budget", u"5");
    info->SetValue(u"user:Reviewer", u"Caf\u00e9 \U0001F9D0");
    info->SetValue(u"user:", u"no name");
    info->SetValue(u"user:Empty", u"");
    document->SetAttribute(u"ZVK.Qlx.MetadataInfo", info.Get());
    const std::string rtf = ExportToRtf(document.Get());
    EXPECT_NE(rtf.find("{\\*\\userprops {\\propname Budget}\\proptype30{\\staticval 5}"
                       "{\\propname Project}\\proptype30{\\staticval Apollo \\{11\\}}{\\propname Reviewer}"),
              std::string::npos)
        << rtf;

    RtfTest::CImportedDocument back(rtf);
    auto* read = dynamic_cast<Quillex::IMetadataInfo*>(back.document->GetAttribute(u"ZVK.Qlx.MetadataInfo"));
    ASSERT_NE(read, nullptr);
    const std::map<std::string, std::string> expected = {
        {"user:Budget", "5"}, {"user:Project", "Apollo {11}"}, {"user:Reviewer", "Caf\xc3\xa9 \xf0\x9f\xa7\x90"}};
    for (const auto& [key, value] : expected)
    {
        Korv::CUnicodeString text;
        EXPECT_TRUE(read->GetValue(Korv::CUnicodeString::FromUtf8(key), text)) << key;
        EXPECT_EQ(text.ToUtf8(), value) << key;
    }
    for (const char16_t* missing : {u"user:", u"user:Empty"})
    {
        Korv::CUnicodeString text;
        EXPECT_FALSE(read->GetValue(missing, text)) << Korv::CUnicodeString(missing).ToUtf8();
    }
}

// User properties as LibreOffice and Word write them: typed values, an empty group, and damage.
TEST_F(RtfInfoGroup, UserPropertiesAreRead)
{
    struct
    {
        const char* group;
        std::map<std::string, std::string> properties;
    } cases[] = {
        {"{\\*\\userprops}", {}},
        {"{\\*\\userprops {\\propname Count}\\proptype3{\\staticval 42}{\\propname Done}\\proptype11{\\staticval 1}}",
         {{"user:Count", "42"}, {"user:Done", "1"}}},
        {"{\\*\\userprops{\\propname Caf\\'e9}\\proptype30{\\staticval \\u8364\\'80}}", {{"user:Caf\xc3\xa9", "\xe2\x82\xac"}}},
        // A value without a name, and a name without a value, are no property.
        {"{\\*\\userprops{\\staticval lost}{\\propname Alone}}", {}},
    };
    for (const auto& c : cases)
    {
        RtfTest::CImportedDocument imported(std::string("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}") + c.group +
                                            "\\pard Text\\par}");
        auto* read = dynamic_cast<Quillex::IMetadataInfo*>(imported.document->GetAttribute(u"ZVK.Qlx.MetadataInfo"));
        ASSERT_NE(read, nullptr) << c.group;
        Korv::CArray<Korv::CUnicodeString> keys;
        read->GetKeys(keys);
        std::map<std::string, std::string> found;
        for (const Korv::CUnicodeString& key : keys)
            if (Korv::CUnicodeString value; read->GetValue(key, value))
                found[key.ToUtf8()] = value.ToUtf8();
        EXPECT_EQ(found, c.properties) << c.group;
    }
}

// RTF's document comments are the description that the other formats' writers read.
TEST_F(RtfInfoGroup, DocumentCommentsAreTheDescription)
{
    RtfTest::CImportedDocument imported("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                                        "{\\info{\\doccomm Notes}}\\pard Text\\par}");
    auto* read = dynamic_cast<Quillex::IMetadataInfo*>(imported.document->GetAttribute(u"ZVK.Qlx.MetadataInfo"));
    ASSERT_NE(read, nullptr);
    Korv::CUnicodeString value;
    EXPECT_TRUE(read->GetValue(u"description", value));
    EXPECT_EQ(value.ToUtf8(), "Notes");
    EXPECT_FALSE(read->GetValue(u"doccomm", value));
}
} // namespace
