// The info group as metadata: through the importer's range read and through a whole file.
#include "rtfimporttest.h"

#include "rtf/rtfmetadata.h"

#include <quillex/metadatainfo.h>
#include <testsupport/tempfolder.h>

#include <korv/time.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
using TValues = std::map<std::string, std::string>;

TValues ValuesOf(Korv::IObject* object)
{
    TValues values;
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(object);
    if (!info)
        return {{"<none>", ""}};
    Korv::CArray<Korv::CUnicodeString> keys;
    info->GetKeys(keys);
    for (const Korv::CUnicodeString& key : keys)
    {
        Korv::CUnicodeString value;
        info->GetValue(key, value);
        values[key.ToUtf8()] = value.ToUtf8();
    }
    return values;
}

std::string Ticks(int year, int month, int day, int hour, int minute)
{
    return std::to_string(Korv::CTime::CreateFromTimeGmt(year, month, day, hour, minute).GetTicks());
}

struct CInfoCase
{
    const char* info;
    TValues values;
};

TEST(RtfMetadata, InfoGroupsBecomeKeysOfTheVocabulary)
{
    const CInfoCase cases[] = {
        {R"({\title Report}{\author Ann}{\operator Bob}{\subject Sums})",
         {{"title", "Report"}, {"creator", "Ann"}, {"lastauthor", "Bob"}, {"subject", "Sums"}}},
        {R"({\nofpages3}{\nofwords120}{\version7}{\vern57})",
         {{"pagecount", "3"}, {"wordcount", "120"}, {"revisionnumber", "7"}, {"appversion", "57"}}},
        {R"({\creatim\yr2024\mo2\dy29\hr13\min45\sec10})", {{"created", Ticks(2024, 2, 29, 13, 45)}}},
        // Parts out of range carry over; a date before 1601 or beyond any tick count stores nothing.
        {R"({\revtim\yr2023\mo13\dy32})", {{"lastsaved", Ticks(2024, 2, 1, 0, 0)}}},
        {R"({\printim\yr1500\mo1\dy1})", {{"lastprinted", ""}}},
        {R"({\printim\yr2147483647})", {{"lastprinted", ""}}},
        {R"({\creatim\min-1})", {{"created", ""}}},
        {R"({\creatim\hr1})", {{"created", Ticks(1601, 1, 1, 1, 0)}}},
        {R"({\edmins90})", {{"edittime", std::to_string(90LL * 600000000)}}},
        {R"({\edmins-5})", {{"edittime", ""}}},
        // The Unicode form after the 8-bit one replaces it; a starred company group is read.
        {R"({\upr{\title Old}{\*\ud{\title New}}}{\*\company Acme})", {{"title", "New"}, {"company", "Acme"}}},
        // LibreOffice names its last saver with a second \author: the first is the author.
        {R"({\author Ann}{\creatim\yr2024}{\author Bob})", {{"creator", "Ann"}, {"created", Ticks(2024, 1, 1, 0, 0)}}},
        {R"({\upr{\author Old}{\*\ud{\author New}}}{\author Later})", {{"creator", "New"}}},
        {R"({\title})", {}},
        {R"(\uc1)", {}},
    };
    for (const CInfoCase& c : cases)
    {
        RtfTest::CImportedDocument imported(std::string("{\\rtf1{\\info") + c.info + "}body}");
        EXPECT_EQ(ValuesOf(imported.document->GetAttribute(u"ZVK.Qlx.MetadataInfo")), c.values) << c.info;
        EXPECT_EQ(imported.Dump(), "S('body')") << c.info;
    }
}

TEST(RtfMetadata, ADocumentWithoutInfoGetsAnEmptyInformation)
{
    RtfTest::CImportedDocument imported("{\\rtf1 a}");
    EXPECT_EQ(ValuesOf(imported.document->GetAttribute(u"ZVK.Qlx.MetadataInfo")), TValues{});
}

TEST(RtfMetadata, AWholeFileIsReadUpToTheEndOfItsInfoGroup)
{
    TestSupport::CTempFolder folder;
    MetadataFormats::CRtfMetadataFileParseImport reader;
    const auto path = Korv::CUnicodeString::FromUtf8(
        folder.Write("m.rtf", "{\\rtf1{\\info{\\title T}{\\nofpages2}}{\\title not info}\\bin99999 x}"));
    EXPECT_EQ(ValuesOf(reader.ReadFile(path).Get()), (TValues{{"title", "T"}, {"pagecount", "2"}}));

    const auto none = Korv::CUnicodeString::FromUtf8(folder.Write("n.rtf", "{\\rtf1 a}"));
    EXPECT_EQ(ValuesOf(MetadataFormats::CRtfMetadataFileParseImport().ReadFile(none).Get()), TValues{});
    const auto bad = Korv::CUnicodeString::FromUtf8(folder.Write("b.rtf", "{\\rtx1 a}"));
    EXPECT_TRUE(RtfTest::RaisesCheck([&] { MetadataFormats::CRtfMetadataFileParseImport().ReadFile(bad); }));
}

// Info texts are in the document's code page, not the default font's: a Japanese title under a
// Western default font, as bytes and as Unicode escapes, through the import and the whole-file read.
TEST(RtfMetadata, InfoTextsTakeTheDocumentsCodePage)
{
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}}"
                            "{\\info{\\title \\'83^\\'83C\\'83g\\'83\\'8b}{\\subject \\uc1\\u12479?\\u12452?}}"
                            "\\f0 body}";
    const TValues expected{{"title", "\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB"},
                           {"subject", "\xE3\x82\xBF\xE3\x82\xA4"}};
    RtfTest::CImportedDocument imported(rtf);
    EXPECT_EQ(ValuesOf(imported.document->GetAttribute(u"ZVK.Qlx.MetadataInfo")), expected);

    TestSupport::CTempFolder folder;
    const auto path = Korv::CUnicodeString::FromUtf8(folder.Write("j.rtf", rtf));
    EXPECT_EQ(ValuesOf(MetadataFormats::CRtfMetadataFileParseImport().ReadFile(path).Get()), expected);
}

// LibreOffice writes its unset dates as year 0, before the origin: they store the empty text.
TEST(RtfMetadata, LibreOfficesInfoGroup)
{
    RtfTest::CImportedDocument imported(RtfTest::ReadFixture("rtf/sample.rtf"));
    EXPECT_EQ(ValuesOf(imported.document->GetAttribute(u"ZVK.Qlx.MetadataInfo")),
              (TValues{{"created", ""}, {"lastsaved", ""}, {"lastprinted", ""}}));
}
} // namespace
